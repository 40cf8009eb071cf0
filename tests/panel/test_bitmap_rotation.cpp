/*
 * Tests the in-place left quarter turn of a bitmap file held in a byte array, and the left, right
 * and half turns of a QImage. MakeBmp builds an uncompressed, bottom-up file of any depth from a
 * pixel function. A turned file can then be checked byte for byte against one built directly from
 * the turned pixel function. Width and Height read the size fields back. The file tests cover
 * every depth, four turns restoring the picture, and refusal of malformed input, which must leave
 * the bytes untouched.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <functional>

#include "../support/qt_app.h"
#include "panel/bitmap_rotation.h"

namespace {

// A bottom-up bitmap file with a palette of 2^bits grey entries (bits <= 8) whose pixel
// (x, y from the top) holds value(x, y).
QByteArray MakeBmp(int w, int h, int bits, const std::function<int(int, int)>& value) {
  // Only depths up to 8 bits get a palette; at 16, 24 and 32 bits colors is 0, so the palette loop
  // below does nothing.
  const int colors = bits <= 8 ? 1 << bits : 0;
  // Rows are padded to whole 4-byte words: w 5 at 4 bits is 20 bits, which rounds to one 4-byte
  // row; at 24 bits, 120 bits round to 16 bytes.
  const int row = (w * bits + 31) / 32 * 4;
  // Pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry, e.g. 54 + 16 * 4 = 118 at 4 bits.
  const int offset = 14 + 40 + 4 * colors;
  // Zero-filled, so row padding is zero and the sub-byte OR below starts from clear bits.
  QByteArray b(offset + row * h, '\0');
  const auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, b.data() + at); };
  const auto put16 = [&](int at, uint16_t v) { qToLittleEndian(v, b.data() + at); };
  b[0] = 'B';
  b[1] = 'M';
  // Header fields by offset: file size, data offset, info-header size, width, height, one plane,
  // bit count, image size and palette count; the compression field at 30 stays 0, meaning
  // uncompressed.
  put32(2, uint32_t(b.size()));
  put32(10, uint32_t(offset));
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  put16(26, 1);
  put16(28, uint16_t(bits));
  put32(34, uint32_t(row * h));
  put32(46, uint32_t(colors));
  for (int i = 0; i < colors; ++i) {
    // An even grey ramp over the palette: with 2 bits the four entries are 0, 85, 170 and 255.
    const auto g = uint8_t(i * 255 / (colors - 1));
    put32(54 + 4 * i, uint32_t(g) | uint32_t(g) << 8 | uint32_t(g) << 16);
  }
  for (int y = 0; y < h; ++y) {
    // A positive height makes the file bottom-up, so row y from the top is stored at row h - 1 -
    // y.
    auto* line = reinterpret_cast<uint8_t*>(b.data() + offset + (h - 1 - y) * row);
    for (int x = 0; x < w; ++x) {
      const int v = value(x, y);
      if (bits >= 8) {
        // Pixels of 16 bits and more are stored little-endian, low byte first.
        for (int k = 0; k < bits / 8; ++k) line[x * bits / 8 + k] = uint8_t(v >> (8 * k));
      } else {
        // Below 8 bits, pixels fill each byte from its top bit: at 2 bits, x 1 is shifted by 8 - 2
        // - 2 = 4 into bits 4 and 5 of the first byte.
        line[x * bits / 8] |= uint8_t(v << (8 - bits - x * bits % 8));
      }
    }
  }
  return b;
}

int Width(const QByteArray& b) { return qFromLittleEndian<int32_t>(b.constData() + 18); }
int Height(const QByteArray& b) { return qFromLittleEndian<int32_t>(b.constData() + 22); }

TEST(BitmapRotation, QuarterTurnLeftMovesEveryPixelForEveryDepth) {
  for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
    // The mask keeps each value within the depth; at 32 bits every bit is kept, since 1 << 32 does
    // not fit an int.
    const int w = 5, h = 3;  // a width that is no multiple of the pixels per byte
    const int mask = bits >= 31 ? -1 : (1 << bits) - 1;
    const auto value = [&](int x, int y) { return (x * 7 + y * 3 + 1) * 0x010203 & mask; };
    QByteArray bmp = MakeBmp(w, h, bits, value);
    // The rotation changes the array in place and reports whether it accepted the file.
    ASSERT_TRUE(RotateBmpFileLeft(bmp)) << bits;
    // (x, y) of the W x H picture goes to (y, W - 1 - x) of the H x W one.
    const QByteArray expected =
        MakeBmp(h, w, bits, [&](int x, int y) { return value(w - 1 - y, x); });
    EXPECT_EQ(Width(bmp), h);
    EXPECT_EQ(Height(bmp), w);
    // After the turn the image-size field is 0, which uncompressed files allow. The comparison
    // from offset 38 skips the file-size field, which changes with the new row padding, and the
    // fields checked here.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bmp.constData() + 34), 0u) << "image size field";
    // Headers (apart from the fields above) and palette are copied unchanged.
    EXPECT_EQ(bmp.mid(38), expected.mid(38)) << bits << " bits";
  }
}

TEST(BitmapRotation, FourLeftTurnsRestoreThePicture) {
  for (int bits : {1, 4, 24}) {
    // At 1 and 4 bits, width 7 leaves a partly filled last byte per row, so the padding must
    // survive four turns.
    const QByteArray start = MakeBmp(7, 3, bits, [&](int x, int y) { return (x + 2 * y) % 2; });
    QByteArray bmp = start;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(RotateBmpFileLeft(bmp));
    EXPECT_EQ(bmp.mid(38), start.mid(38)) << bits;
  }
}

TEST(BitmapRotation, RejectsWhatIsNoUncompressedBitmapFile) {
  const QByteArray good = MakeBmp(4, 4, 8, [](int x, int) { return x; });
  QByteArray compressed = good;
  // Offset 30 is the compression field.
  compressed[30] = 1;  // RLE8
  // The cases are one byte short of the pixel data, cut inside the info header, compressed, and a
  // buffer that begins with another format's signature.
  for (QByteArray bad : {good.left(good.size() - 1), good.left(20), compressed,
                         QByteArray("GIF89a").leftJustified(80, '\0')}) {
    const QByteArray before = bad;
    EXPECT_FALSE(RotateBmpFileLeft(bad));
    // A refused file must come back unchanged.
    EXPECT_EQ(bad, before);
  }
}

TEST(BitmapRotation, PictureTurns) {
  TestApp();
  QImage img(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(x * 50, y * 100, 7));
  }
  QImage left = img;
  RotateBitmapLeft(left);
  ASSERT_EQ(left.size(), QSize(2, 3));
  // A left turn brings the old right column to the top row.
  EXPECT_EQ(left.pixel(0, 0), img.pixel(2, 0));  // top-left is the old top-right
  EXPECT_EQ(left.pixel(1, 2), img.pixel(0, 1));

  QImage right = img;
  RotateBitmapRight(right);
  ASSERT_EQ(right.size(), QSize(2, 3));
  EXPECT_EQ(right.pixel(0, 0), img.pixel(0, 1));
  EXPECT_EQ(right.pixel(1, 0), img.pixel(0, 0));

  QImage half = img;
  RotateBitmap180(half);
  EXPECT_EQ(half.pixel(0, 0), img.pixel(2, 1));
  RotateBitmapRight(right);
  RotateBitmapLeft(right);
  RotateBitmapLeft(right);
  // One right turn at first, then another right and two lefts, add up to no turn. The picture is
  // compared in RGB32 in case the turns change its format.
  EXPECT_EQ(right.convertToFormat(QImage::Format_RGB32), img);

  // A palette picture stays one, with its palette.
  QImage indexed(5, 3, QImage::Format_Indexed8);
  // Three palette entries; index 2 fills the picture and only the top-right pixel gets index 1.
  indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(1, 2, 3)});
  indexed.fill(2);
  indexed.setPixel(4, 0, 1);
  RotateBitmapLeft(indexed);
  EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
  EXPECT_EQ(indexed.color(1), qRgb(0, 0, 255));
  // The top-right pixel moves to the top-left on a left turn and keeps its index.
  EXPECT_EQ(indexed.pixelIndex(0, 0), 1);
}

}  // namespace
