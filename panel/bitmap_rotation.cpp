/*
 * Turns pictures by a quarter turn by rewriting the pixel array of an in-memory BMP file:
 * RotateBitmapLeft saves the QImage as BMP bytes, RotateBmpFileLeft checks the headers and copies
 * every pixel into a buffer with width and height exchanged, and the result is loaded back.
 * Pictures with alpha, and files the check rejects, are turned by QImage::transformed instead. The
 * right turn is a left turn followed by a half turn.
 */
#include "panel/bitmap_rotation.h"

#include <QBuffer>
#include <QTransform>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;

uint32_t Get32(const QByteArray& b, int at) {
  uint32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return qFromLittleEndian(v);
}

uint16_t Get16(const QByteArray& b, int at) {
  uint16_t v;
  std::memcpy(&v, b.constData() + at, 2);
  return qFromLittleEndian(v);
}

void Put32(QByteArray& b, int at, uint32_t v) {
  v = qToLittleEndian(v);
  std::memcpy(b.data() + at, &v, 4);
}

// Rows are padded to whole 32-bit words: 3 pixels of 24 bits take 72 bits, padded to 12 bytes; 10
// pixels of 1 bit take 4 bytes.
int64_t RowBytes(int64_t pixels, int64_t bits) { return (pixels * bits + 31) / 32 * 4; }

// Source row i (from the bottom), pixel j goes to result row j, pixel h - 1 - i.
void RotateRows8(const uint8_t* src, uint8_t* dst, int64_t w, int64_t h, int64_t bytes,
                 int64_t srcRow, int64_t dstRow) {
  for (int64_t i = 0; i < h; ++i) {
    for (int64_t j = 0; j < w; ++j) {
      std::memcpy(dst + j * dstRow + (h - 1 - i) * bytes, src + i * srcRow + j * bytes,
                  size_t(bytes));
    }
  }
}

// The same with pixels of 1, 2 or 4 bits, the leftmost pixel in the high bits of a byte.
void RotateRowsSub8(const uint8_t* src, uint8_t* dst, int64_t w, int64_t h, int64_t bits,
                    int64_t srcRow, int64_t dstRow) {
  // Example with 4 bits and j = 3: sb = 12 selects byte 1, shift 8 - 4 - 4 = 0, so the low nibble
  // is read.
  const uint8_t mask = uint8_t((1u << bits) - 1);
  for (int64_t i = 0; i < h; ++i) {
    for (int64_t j = 0; j < w; ++j) {
      const int64_t sb = j * bits;
      const int srcShift = int(8 - bits - sb % 8);
      const uint8_t value = uint8_t((src[i * srcRow + sb / 8] >> srcShift) & mask);
      const int64_t db = (h - 1 - i) * bits;
      const int dstShift = int(8 - bits - db % 8);
      uint8_t& out = dst[j * dstRow + db / 8];
      // The target bits are cleared before the new value is ORed in, so only this pixel's bits of
      // the shared byte change.
      out = uint8_t((out & ~(mask << dstShift)) | (value << dstShift));
    }
  }
}

}  // namespace

bool RotateBmpFileLeft(QByteArray& bmp) {
  if (bmp.size() < kFileHeader + kInfoHeader || bmp[0] != 'B' || bmp[1] != 'M') return false;
  const int64_t offset = Get32(bmp, 10);
  const uint32_t headerSize = Get32(bmp, kFileHeader);
  // Read as signed: a negative height, a top-down picture, is then refused by the h <= 0 test.
  const auto w = int64_t(int32_t(Get32(bmp, 18)));
  const auto h = int64_t(int32_t(Get32(bmp, 22)));
  const int64_t bits = Get16(bmp, 28);
  const uint32_t compression = Get32(bmp, 30);
  // Uncompressed bottom-up pictures only; bit fields (3) only describe the pixel layout.
  const bool knownDepth = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 ||
                          bits == 24 || bits == 32;
  if (headerSize < kInfoHeader || w <= 0 || h <= 0 || !knownDepth ||
      (compression != 0 && compression != 3) || offset < kFileHeader + headerSize) {
    return false;
  }
  const int64_t srcRow = RowBytes(w, bits), dstRow = RowBytes(h, bits);
  // The source pixels must lie inside the file, and the result must fit a signed 32-bit size for
  // QByteArray and the file size field.
  if (offset + srcRow * h > bmp.size() || offset + dstRow * w > INT32_MAX) return false;

  // Headers and palette up to the pixel offset are copied unchanged; row padding in the result
  // stays zero.
  QByteArray out(qsizetype(offset + dstRow * w), '\0');
  std::memcpy(out.data(), bmp.constData(), size_t(offset));
  const auto* src = reinterpret_cast<const uint8_t*>(bmp.constData() + offset);
  auto* dst = reinterpret_cast<uint8_t*>(out.data() + offset);
  // Depths of 16, 24 and 32 bits move 2, 3 or 4 whole bytes per pixel.
  if (bits >= 8) {
    RotateRows8(src, dst, w, h, bits / 8, srcRow, dstRow);
  } else {
    RotateRowsSub8(src, dst, w, h, bits, srcRow, dstRow);
  }
  // The file size, the exchanged width and height and an image size of 0, which uncompressed files
  // allow, are all the header changes.
  Put32(out, 2, uint32_t(out.size()));
  Put32(out, 18, uint32_t(h));
  Put32(out, 22, uint32_t(w));
  Put32(out, 34, 0);
  bmp = out;
  return true;
}

void RotateBitmapLeft(QImage& bitmap) {
  if (bitmap.isNull()) return;
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  QImage turned;
  // The bitmap file form keeps depth and palette; it has no alpha, so such pictures are
  // turned pixel by pixel.
  if (!bitmap.hasAlphaChannel() && bitmap.save(&buffer, "BMP") && RotateBmpFileLeft(bmp) &&
      turned.loadFromData(bmp, "BMP")) {
    bitmap = turned;
  } else {
    bitmap = bitmap.transformed(QTransform().rotate(-90));
  }
}

void RotateBitmapRight(QImage& bitmap) {
  RotateBitmapLeft(bitmap);
  RotateBitmap180(bitmap);
}

void RotateBitmap180(QImage& bitmap) { bitmap = bitmap.mirrored(true, true); }
