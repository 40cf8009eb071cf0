/*
 * Gives the input elements their stock pictures from a Qt resource registered on first use, and
 * makes a picture's corner colour transparent. Also stores pictures in streams as complete bitmap
 * file images. The reader takes exactly as many bytes as the image's header declares, so the
 * records that follow stay aligned.
 */
#include "panel/inputs/pictures.h"

#include <QBuffer>
#include <QtEndian>
#include <cstring>

#include "core/stream.h"

// The pictures live in this static library; their resources are registered at first use.
static bool LoadInputPictures() {
  Q_INIT_RESOURCE(input_pictures);
  return true;
}

QImage InputPicture(const QString& name) {
  // A function-local static is initialised once, so the resource is registered only on the first
  // call.
  static const bool loaded = LoadInputPictures();
  (void)loaded;
  return QImage(QStringLiteral(":/inputs/%1.png").arg(name));
}

QImage TransparentByCorner(const QImage& picture) {
  if (picture.isNull() || picture.width() == 0 || picture.height() == 0) return picture;
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced to opaque on both sides, so pixels are matched by their RGB alone; matches
  // become fully transparent.
  const QRgb key = result.pixel(0, 0) | 0xFF000000u;
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return result;
}

namespace {

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;

}  // namespace

QByteArray BmpFileImage(const QImage& picture) {
  QByteArray bytes;
  if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB32 drops the alpha channel, so the bitmap holds colour only.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    if (!bytes.isEmpty()) return bytes;
  }
  // A header-only bitmap of 0 x 0 pixels, 24 bits.
  bytes = QByteArray(kFileHeader + kInfoHeader, '\0');
  auto* d = reinterpret_cast<uchar*>(bytes.data());
  d[0] = 'B';
  d[1] = 'M';
  // Total file size at offset 2, and the pixel data offset, equal to the file size as there are no
  // pixels, at offset 10.
  qToLittleEndian<quint32>(quint32(bytes.size()), d + 2);
  qToLittleEndian<quint32>(quint32(bytes.size()), d + 10);
  // Info header size at 14, one plane at 26 and 24 bits per pixel at 28; width and height stay
  // zero.
  qToLittleEndian<quint32>(kInfoHeader, d + 14);
  qToLittleEndian<quint16>(1, d + 26);
  qToLittleEndian<quint16>(24, d + 28);
  return bytes;
}

void WriteBmp(TWriter& writer, const QImage& picture) {
  const QByteArray bytes = BmpFileImage(picture);
  writer.Write(bytes.constData(), bytes.size());
}

QImage ReadBmp(TReader& reader) {
  uchar header[kFileHeader];
  reader.Read(header, kFileHeader);
  if (header[0] != 'B' || header[1] != 'M') throw EReadError();
  const quint32 size = qFromLittleEndian<quint32>(header + 2);
  // Example: a declared size of 100 needs 86 more bytes after the header; with 80 left, this
  // throws.
  if (size < quint32(kFileHeader) || qint64(size) - kFileHeader > reader.Remaining())
    throw EReadError();
  QByteArray file(int(size), '\0');
  std::memcpy(file.data(), header, kFileHeader);
  if (size > quint32(kFileHeader)) reader.Read(file.data() + kFileHeader, size - kFileHeader);
  QImage picture;
  // A 0 x 0 bitmap, as BmpFileImage writes for an empty picture, reads back as an empty picture.
  if (!picture.loadFromData(file, "BMP") || picture.width() == 0 || picture.height() == 0)
    return QImage();
  return picture;
}
