/*
 * Tests FormatNumber, FormatName and TFormat. Each number case runs under both a German and the C
 * locale, and the same text, with a comma as the decimal mark, is expected both times. Fixed,
 * float and exponential output keeps a leading sign column, while hex, binary and unformatted
 * output has none. A value that does not fit is shown as '>' characters. TFormat adds a prefix, a
 * suffix and an optional plus sign, and reads and writes a tagged record whose layout, round trip
 * and behaviour when truncated are all checked.
 */
#include <QLocale>
#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "core/globals.h"
#include "tests/support/locales.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/stream.h"
#include "tests/core/translations_fixture.h"

namespace {


constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One FormatNumber call with its arguments and the exact text expected.
struct NumberCase {
  uint8_t Flags;
  int32_t Digits;
  int32_t Decimals;
  double X;
  const char* Expected;
};

// Runs every case under both locales and prints the inputs on a mismatch.
void CheckNumbers(const std::vector<NumberCase>& cases) {
  UnderGermanAndC([&] {
    for (const NumberCase& c : cases) {
      EXPECT_EQ(FormatNumber(c.Flags, c.Digits, c.Decimals, c.X).toStdString(), c.Expected)
          << "flags " << int(c.Flags) << ", " << c.Digits << "/" << c.Decimals << ", x " << c.X;
    }
  });
}

// Fixed format with leading zeros turned into spaces.
constexpr uint8_t kFixZ = ffFixed | ffNoLeadingZeros;

// The width is the sign column plus Digits, the comma and Decimals, so 3/2 gives 1+3+1+2 = 7
// characters, as in " 012,50". On overflow every character after the sign column becomes '>'.
// Infinity, NaN and 1e300 overflow as well, and 99.6 with no decimals rounds to 100, which needs
// three digits.
TEST(FormatNumber, FixedKeepsItsWidthAndMarksOverflow) {
  CheckNumbers({
      {ffFixed, 3, 2, 12.5, " 012,50"},
      {kFixZ, 3, 2, 12.5, "  12,50"},
      {ffFixed, 3, 2, -12.5, "-012,50"},
      {kFixZ, 3, 2, -12.5, " -12,50"},
      {ffFixed, 3, 2, 999.99, " 999,99"},
      {ffFixed, 3, 2, -999.99, "-999,99"},
      {ffFixed, 3, 2, 1234.5, " >>>>>>"},
      {ffFixed, 3, 2, -1234.5, "->>>>>>"},
      {ffFixed, 3, 2, 0, " 000,00"},  // zero is never an overflow
      {kFixZ, 3, 2, 0, "   0,00"},
      {ffFixed, 3, 2, -0.0, " 000,00"},
      {ffFixed, 3, 2, 0.004, " 000,00"},
      {ffFixed, 3, 2, 1.006, " 001,01"},
      {ffFixed, 2, 0, 7, " 07"},
      {ffFixed, 2, 0, -7, "-07"},
      {kFixZ, 2, 0, -7, " -7"},
      {ffFixed, 2, 0, 100, " >>"},
      {ffFixed, 2, 0, -100, "->>"},
      {ffFixed, 2, 0, 99.6, " >>"},  // rounds up to three digits
      {ffFixed, 3, 2, kInf, " >>>>>>"},
      {ffFixed, 3, 2, -kInf, "->>>>>>"},
      {ffFixed, 3, 2, kNaN, " >>>>>>"},
      {ffFixed, 3, 2, 1e300, " >>>>>>"},
  });
}

// The output shows Digits significant digits in Digits+2 characters. When the integer part fills
// every digit, the comma becomes a space, as in " 123 ". Extra digits are cut off rather than
// rounded: 12.96 becomes 12,9 and 999.7 stays 999. With 14 digits, 1e12 is the largest value
// shown.
TEST(FormatNumber, FloatingShowsSignificantDigits) {
  CheckNumbers({
      {ffFloat, 3, 2, 12.3456, " 12,3"},
      {ffFloat, 3, 2, 0.5, " 0,50"},
      {ffFloat, 3, 2, 123.4, " 123 "},
      {ffFloat, 3, 2, -12.3456, "-12,3"},
      {ffFloat, 3, 2, -123.4, "-123 "},
      {ffFloat, 3, 2, 1234, " >>>>"},
      {ffFloat, 3, 2, -1234, "->>>>"},
      {ffFloat, 3, 2, 12.96, " 12,9"},  // taken to 3 decimals, then cut
      {ffFloat, 3, 2, 2.5, " 2,50"},
      {ffFloat, 3, 2, 1000, " >>>>"},
      {ffFloat, 3, 2, 999.7, " 999 "},  // the integer part is not rounded again
      {ffFloat, 5, 2, 0.000123, " 0,0001"},
      {ffFloat, 14, 0, 1e12, " 1000000000000,0"},
      {ffFloat, 14, 0, 1e12 + 1, " >>>>>>>>>>>>>>>"},  // above 10^12
      {ffFloat, 14, 0, -1e12 - 1, "->>>>>>>>>>>>>>>"},
      {ffFloat, 3, 0, kNaN, " >>>>"},
      {ffFloat | ffNoLeadingZeros, 3, 2, 2.5, " 2,50"},
  });
}

// The mantissa has Digits significant digits. The exponent has at least two digits, and 1e100
// shows three. Here 9.96 rounds up to 1,0E+01.
TEST(FormatNumber, ExponentialHasOneLeadingDigitAndTwoExponentDigits) {
  CheckNumbers({
      {ffExponential, 4, 0, 1234.6, " 1,235E+03"},
      {ffExponential, 4, 0, -1234.6, "-1,235E+03"},
      {ffExponential, 3, 0, -0.00012345, "-1,23E-04"},
      {ffExponential, 3, 0, 0, " 0,00E+00"},
      {ffExponential, 2, 0, 1e100, " 1,0E+100"},
      {ffExponential, 2, 0, 9.96, " 1,0E+01"},
      {ffExponential, 1, 0, 3, " 3E+00"},
  });
}

// The width is exactly Digits. The fraction is cut off, and negative or too-large values overflow.
// ffNoLeadingZeros drops the zeros in hex but leaves binary unchanged.
TEST(FormatNumber, HexadecimalAndBinaryHaveNoSignColumn) {
  CheckNumbers({
      {ffHex, 4, 0, 255, "00FF"},
      {ffHex | ffNoLeadingZeros, 4, 0, 255, "FF"},
      {ffHex, 4, 0, 255.9, "00FF"},
      {ffHex, 4, 0, 70000, ">>>>"},
      {ffHex, 4, 0, -1, ">>>>"},
      {ffHex, 8, 0, 4294967295.0, "FFFFFFFF"},
      {ffHex, 8, 0, 4294967296.0, ">>>>>>>>"},
      {ffHex, 4, 0, kNaN, ">>>>"},
      {ffBinary, 4, 0, 5, "0101"},
      {ffBinary | ffNoLeadingZeros, 4, 0, 5, "0101"},
      {ffBinary, 4, 0, 15.7, "1111"},
      {ffBinary, 4, 0, 16, ">>>>"},
      {ffBinary, 4, 0, -1, ">>>>"},
      {ffBinary, 40, 0, 1099511627775.0, std::string(40, '1').c_str()},
      {ffBinary, 4, 0, kInf, ">>>>"},
  });
}

// There is no width. At most 15 significant digits appear, so 0.1 + 0.2 shows 0,3. An exponent is
// used from 1e15 upward and below 1e-4, and infinity is written as INF.
TEST(FormatNumber, UnformattedIsTheGeneralFormatWithAComma) {
  CheckNumbers({
      {ffUnformatted, 3, 2, 12.5, "12,5"},
      {ffUnformatted, 3, 2, -0.1, "-0,1"},
      {ffUnformatted, 3, 2, 100, "100"},
      {ffUnformatted, 3, 2, 0, "0"},
      {ffUnformatted, 3, 2, 1.0 / 3, "0,333333333333333"},
      {ffUnformatted, 3, 2, 123456789012345.0, "123456789012345"},
      {ffUnformatted, 3, 2, 1e15, "1E15"},
      {ffUnformatted, 3, 2, -2.5e20, "-2,5E20"},
      {ffUnformatted, 3, 2, 0.0001, "0,0001"},
      {ffUnformatted, 3, 2, 0.00001, "1E-5"},
      {ffUnformatted, 3, 2, 1.5e-10, "1,5E-10"},
      {ffUnformatted, 3, 2, 0.1 + 0.2, "0,3"},
      {ffUnformatted, 3, 2, kInf, "INF"},
  });
}

// Unformatted and exponential win over fixed, fixed wins over float, and float wins over hex,
// which wins over binary. Without any kind bit the result is empty, even with bit 128 set.
TEST(FormatNumber, TheFirstKindInItsOrderDecides) {
  CheckNumbers({
      {ffUnformatted | ffFixed, 3, 2, 12.5, "12,5"},
      {ffExponential | ffFixed, 2, 2, 12.6, " 1,3E+01"},
      {ffFixed | ffFloat, 3, 2, 12.5, " 012,50"},
      {ffFloat | ffHex, 3, 2, 12.5, " 12,5"},
      {ffHex | ffBinary, 2, 2, 12.5, "0C"},
      {0, 3, 2, 12.5, ""},
      {ffNoLeadingZeros | 128, 3, 2, 12.5, ""},
  });
}

using FormatNameTest = TTranslationsTest;

// The name follows the opposite rule from FormatNumber: Float|Fixed is named as fixed, and
// Hex|Binary as binary. The language picks the translation, and with no kind bit the name is
// empty.
TEST_F(FormatNameTest, LastKindInNameOrderWins) {
  const struct {
    uint8_t Flags;
    uint8_t Lang;
    const char* Expected;
  } cases[] = {
      {ffFloat, 0, "Fliesskomma"},
      {ffFixed | ffNoLeadingZeros, 1, "Fixed"},
      {ffHex, 2, "Hexadécimaux"},
      {ffBinary, 0, "Binär"},
      {ffExponential, 1, "Exponential"},
      {ffUnformatted, 0, "Unformatiert/$String"},
      {ffUnformatted, 1, "Unformated/$String"},
      {ffFloat | ffFixed, 0, "Fest"},
      {ffFixed | ffUnformatted, 0, "Unformatiert/$String"},
      {ffHex | ffBinary, 0, "Binär"},
      {ffNoLeadingZeros, 0, ""},
  };
  for (const auto& c : cases) {
    Language = c.Lang;
    EXPECT_EQ(FormatName(c.Flags), QString::fromUtf8(c.Expected)) << int(c.Flags);
  }
}

// A default TFormat formats exactly as FormatNumber does with float, 3 and 2.
TEST(TFormat, DefaultsAreFloatingWithThreeDigits) {
  const TFormat f;
  EXPECT_EQ(f.Flags, ffFloat);
  EXPECT_EQ(f.Digits, 3);
  EXPECT_EQ(f.Decimals, 2);
  EXPECT_FALSE(f.PlusSign);
  UnderGermanAndC([&] {
    EXPECT_EQ(f.FormatValue(2.5), QStringLiteral(" 2,50"));
    EXPECT_EQ(f.FormatValue(1000), QStringLiteral(" >>>>"));
  });
}

// The plus sign takes the space in the sign column. With leading zeros suppressed it sits right
// before the first digit, so zero gives "  +0,00". Hex and unformatted output has no sign column
// and so gets no plus.
TEST(TFormat, PlusSignFrameAndText) {
  const struct {
    uint8_t Flags;
    int32_t Digits;
    bool Plus;
    double X;
    const char* Expected;
  } cases[] = {
      {kFixZ, 3, true, 12.5, "U= +12,50 V"},
      {ffFixed, 3, true, 12.5, "U=+012,50 V"},
      {kFixZ, 3, true, -12.5, "U= -12,50 V"},
      {ffFixed, 3, true, -12.5, "U=-012,50 V"},
      {kFixZ, 3, true, 0, "U=  +0,00 V"},
      {ffFixed, 3, false, 12.5, "U= 012,50 V"},
      {ffFloat, 3, true, 12.34, "U=+12,3 V"},
      {ffFloat | ffNoLeadingZeros, 3, true, 12.34, "U=+12,3 V"},
      {ffExponential, 2, true, 250, "U=+2,5E+02 V"},
      {ffHex, 4, true, 255, "U=00FF V"},
      {ffUnformatted, 4, true, 2.5, "U=2,5 V"},
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      TFormat f;
      f.Flags = c.Flags;
      f.Digits = c.Digits;
      f.PlusSign = c.Plus;
      f.Prefix = QStringLiteral("U=");
      f.Suffix = QStringLiteral(" V");
      EXPECT_EQ(f.FormatValue(c.X).toStdString(), c.Expected) << int(c.Flags) << " " << c.X;
    }
  });

  // FormatText frames text that is already formatted. With PlusSign set, a leading space becomes
  // '+', but not when the flags select hex. Empty text yields just the prefix and suffix.
  TFormat f;
  f.Prefix = QStringLiteral("<");
  f.Suffix = QStringLiteral(">");
  EXPECT_EQ(f.FormatText(QStringLiteral(" 12")), QStringLiteral("< 12>"));
  f.PlusSign = true;
  EXPECT_EQ(f.FormatText(QStringLiteral(" 12")), QStringLiteral("<+12>"));
  EXPECT_EQ(f.FormatText(QStringLiteral("-12")), QStringLiteral("<-12>"));
  EXPECT_EQ(f.FormatText(QString()), QStringLiteral("<>"));
  f.Flags = ffHex;
  EXPECT_EQ(f.FormatText(QStringLiteral(" 12")), QStringLiteral("< 12>"));
}

// Out-of-range values such as Digits 300 and Decimals -1 survive the round trip. ReadData stops
// exactly at the end of its own record, so the owner's 77 comes next.
TEST(TFormat, RecordRoundTrip) {
  TFormat f;
  f.Flags = ffFixed | ffNoLeadingZeros;
  f.Digits = 300;
  f.Decimals = -1;
  f.Prefix = QStringLiteral("Temp: ");
  f.Suffix = QStringLiteral(" °C");
  f.PlusSign = true;
  TMemoryStream stream;
  TWriter writer(stream);
  f.WriteData(writer);
  writer.WriteInteger(77);  // the owner's next field
  stream.SetPosition(0);
  TReader reader(stream);
  TFormat g;
  g.ReadData(reader);
  EXPECT_EQ(g, f);
  EXPECT_EQ(reader.ReadInteger(), 77);
  for (uint8_t kind : {ffFloat, ffExponential, ffBinary, ffHex, ffUnformatted}) {
    TFormat k;
    k.Flags = kind;
    TMemoryStream s;
    TWriter w(s);
    k.WriteData(w);
    s.SetPosition(0);
    TReader r(s);
    TFormat back;
    // Clears the default so the flags read back must come from the record.
    back.Flags = 0;
    back.ReadData(r);
    EXPECT_EQ(back.Flags, kind);
  }
}

// Version, digits, decimals, the seven flag bits in the order 1, 2, 4, 8, 16, 32, 64, the plus
// sign, prefix and suffix, each a tagged value.
const unsigned char kRecord[] = {
    0x02, 0x01,                    // version 1
    0x02, 0x05,                    // Digits 5
    0x03, 0x2C, 0x01,              // Decimals 300
    0x09, 0x09, 0x08, 0x08, 0x08,  // fixed, suppress, -, -, -
    0x08, 0x08,                    // -, -
    0x09,                          // plus sign
    0x06, 0x02, 'U', '=',          // prefix
    0x06, 0x02, 0xB0, 'C',         // suffix in Windows-1252
};

TEST(TFormat, ReadsTheRecordLayout) {
  TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(kRecord), sizeof kRecord));
  TReader reader(stream);
  TFormat f;
  f.ReadData(reader);
  EXPECT_EQ(f.Flags, ffFixed | ffNoLeadingZeros);
  EXPECT_EQ(f.Digits, 5);
  EXPECT_EQ(f.Decimals, 300);
  EXPECT_TRUE(f.PlusSign);
  EXPECT_EQ(f.Prefix, QStringLiteral("U="));
  EXPECT_EQ(f.Suffix, QStringLiteral("°C"));
  // Nothing is left, so the whole record was consumed.
  EXPECT_EQ(reader.Remaining(), 0);

  // The version is read and ignored.
  QByteArray other(reinterpret_cast<const char*>(kRecord), sizeof kRecord);
  // Byte 1 holds the version value, and changing it leaves the result the same.
  other[1] = 7;
  TMemoryStream otherStream(other);
  TReader otherReader(otherStream);
  TFormat g;
  g.ReadData(otherReader);
  EXPECT_EQ(g, f);
}

TEST(TFormat, WritesTheRecordLayout) {
  TFormat f;
  f.Flags = ffHex | ffNoLeadingZeros;
  f.Digits = 4;
  f.Decimals = 0;
  f.Prefix = QStringLiteral("$");
  TMemoryStream stream;
  TWriter writer(stream);
  f.WriteData(writer);
  // The record follows the kRecord layout, and the empty suffix is written as a string of length
  // zero.
  const QByteArray expected("\x02\x01\x02\x04\x02\x00"
                            "\x08\x09\x08\x08\x08\x09\x08"
                            "\x08"
                            "\x06\x01$\x06\x00",
                            19);
  EXPECT_EQ(stream.Data().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

// Each cut, including one a single byte short, throws EReadError. The target still equals a
// default TFormat afterwards, so nothing is assigned before the whole record has been read.
TEST(TFormat, TruncatedRecordThrowsAndChangesNothing) {
  const TFormat original;
  for (size_t cut : {size_t(0), size_t(3), size_t(10), sizeof kRecord - 1}) {
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(kRecord), int(cut)));
    TReader reader(stream);
    TFormat f;
    EXPECT_THROW(f.ReadData(reader), EReadError) << cut;
    EXPECT_EQ(f, original) << cut;
  }
}

}  // namespace
