/*
 * Checks the conversion between the program's single-byte Windows code page and Unicode, for whole
 * byte strings and for single characters.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>

TEST(Codec, RoundTripsEveryDefinedCode) {
  QByteArray all;
  for (int c = 0; c < 256; ++c) all.append(char(c));
  // Every byte value from 0 to 255 must survive the trip to Unicode and back.
  EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(Codec, MapsTheWindowsRange) {
  struct Case { uint8_t code; char16_t unicode; };
  for (Case c : {Case{0x80, 0x20AC}, Case{0x96, 0x2013}, Case{0xB4, 0x00B4}, Case{0xE9, 0x00E9},
                 Case{0x9F, 0x0178}, Case{0x41, 0x0041}}) {
    EXPECT_EQ(AnsiChar(c.code).unicode(), c.unicode) << int(c.code);
    EXPECT_EQ(AnsiCode(QChar(c.unicode)), c.code) << int(c.code);
  }
  // A character outside the code page becomes a question mark.
  EXPECT_EQ(ToAnsi(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}
