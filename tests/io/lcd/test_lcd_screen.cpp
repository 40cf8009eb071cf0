// LCD inserts and screens without any widget: formatting of every kind, rendering onto the
// 50-character lines, and the insert and screen records.
#include <gtest/gtest.h>

#include "core/stream.h"
#include "io/lcd/lcd_screen.h"
#include "panel_instruments/wall_clock.h"
#include "platform/clock.h"
#include "tests/support/clock_at.h"

namespace {

// The single character LcdFullBlock, which the bar kind draws once per filled cell.
const QString kBlock = QString(QChar(LcdFullBlock));

// Returns an empty string for zero or negative counts, so a zero-length bar compares equal to no
// blocks.
QString Blocks(int n) { return n > 0 ? kBlock.repeated(n) : QString(); }

// The defaults match the new screen's default insert (sign shown, right-aligned, no leading zeros,
// 2 decimals); the Text stays ABC.
TInsert Make(uint8_t kind, int32_t digits, bool sign = true, bool right = true,
             bool zeros = false, int32_t decimals = 2) {
  TInsert i;
  i.Kind = kind;
  i.Digits = digits;
  i.ShowSign = sign;
  i.RightAligned = right;
  i.LeadingZeros = zeros;
  i.Decimals = decimals;
  return i;
}

// BIN with its own default texts, "1" and "0".
TInsert Bits(int32_t digits) {
  // Clearing both texts makes FormatValue fill in its own "1" and "0", as
  // BinAndBarFillEmptyTextsIntoTheInsert checks.
  TInsert i = Make(ikBin, digits);
  i.HighText.clear();
  i.LowText.clear();
  return i;
}

// An insert, a value and the text it shows (without a source: the sample value it shows).
struct TFormatCase {
  TInsert insert;
  Extended value;
  QString text;
};

// Works on a copy and points ValueRef at the local v. The pointer lives only through FormatValue,
// and the caller's insert is left unchanged.
QString Format(TInsert insert, Extended v) {
  insert.ValueRef = &v;
  return insert.FormatValue();
}

TEST(LcdFormat, EveryKindInOneTable) {
  // A manual clock fixed at one moment, so the TIME and DATE rows compare against texts built from
  // the same date and time.
  TManualClock clock;
  SetClock(clock, QDate(2024, 3, 9), QTime(14, 5, 7));
  TManualClockGuard guard(clock);
  // The signed widths follow the table's notes. INT 3 with -5 is four cells, "  -5". FIXED 3 with
  // 12.345 is 3+2+2 = 7 cells, "  12,35". Hiding the sign drops a cell and shows negatives as
  // their absolute value or 0. A BAR of 10 at 55 asks for 10/100*55 = 5.5 blocks, which rounds to
  // 6.
  const TFormatCase cases[] = {
      // INT: sign column, overflow, leading zeros, hidden sign, ties to even
      {Make(ikInt, 3), -5, "  -5"},
      {Make(ikInt, 3), 1234, " >>>"},
      {Make(ikInt, 3, true, true, true), 7, " 007"},
      {Make(ikInt, 3, false), -5, "  0"},
      {Make(ikInt, 3, false, false), 42, "42"},
      {Make(ikInt, 3, true, false), 2.5, " 2"},
      {Make(ikInt, 3), 3.5, "   4"},
      {Make(ikInt, 3), std::nan(""), " >>>"},
      // FIXED: D integer digits and P decimals, padded to D + P + 2 with the sign
      {Make(ikFixed, 3), 12.345, "  12,35"},
      {Make(ikFixed, 3), -1.5, "  -1,50"},
      {Make(ikFixed, 3, true, true, true), 1.5, " 001,50"},
      {Make(ikFixed, 3, false), -1.5, "  1,50"},
      {Make(ikFixed, 3, true, false), 2.25, "2,25"},
      // FLOAT: D significant digits, padded to D + 2 with the sign
      {Make(ikFloat, 4), 3.14159, " 3,141"},
      {Make(ikFloat, 4, true, false), -12.5, "-12,50"},
      // EXP: D significant digits, two exponent digits at least, padded to D + 6
      {Make(ikExp, 3), 1234.5, " 1,23E+03"},
      {Make(ikExp, 3), -0.00012, "-1,20E-04"},
      {Make(ikExp, 3, false, false), -0.00012, "1,20E-04"},
      // HEX: at least D digits
      {Make(ikHex, 4), 255, "00FF"},
      {Make(ikHex, 2), 4095, ">>"},
      {Make(ikHex, 2), 254.5, "FE"},
      // BOOL: above 2.5 high
      {Make(ikBool, 1), 2.5, "LOW"},
      {Make(ikBool, 1), 2.6, "HIGH"},
      // BIN: D bits, most significant first
      {Bits(4), 5, "0101"},
      {Bits(4), 16, ">>>>"},
      {Bits(4), -1, ">>>>"},
      {Make(ikBin, 4), 5, "LHLH"},  // the first characters of the high and low texts
      // %BAR: round(D / 100 * v) blocks
      {Make(ikBar, 10), 55, "    " + Blocks(6)},
      {Make(ikBar, 10), 120, ">>>>>>>>>>"},
      {Make(ikBar, 10), -0.1, ">>>>>>>>>>"},
      {Make(ikBar, 10, true, false), 25, Blocks(2)},  // 2.5 rounds to even
      {Make(ikBar, 10), 0, "          "},
      // kinds without a value
      {Make(ikText, 5), 1, "ABC"},
      {Make(ikString, 3), 1, "$AB"},  // the sample text "$ABB", cut to three
      {Make(ikTime, 5), 1, LongTimeText(QTime(14, 5, 7))},
      {Make(ikDate, 5), 1, ShortDateText(QDate(2024, 3, 9))},
      {Make(255, 5), 1, ""},
  };
  // On failure the message names the kind and the value, because the rows carry no names of their
  // own.
  for (const TFormatCase& c : cases)
    EXPECT_EQ(Format(c.insert, c.value), c.text)
        << InsertKindNames()[c.insert.Kind] << " " << double(c.value);
}

TEST(LcdFormat, BinAndBarFillEmptyTextsIntoTheInsert) {
  // 6 in three bits is 110, drawn from the first characters of the high and low texts.
  const Extended v = 6;
  TInsert bin = Make(ikBin, 3);
  bin.ValueRef = &v;
  bin.HighText = QStringLiteral("#");
  bin.LowText.clear();
  // An empty low text is replaced by "0" and written back into the insert; an empty high text
  // likewise becomes "1".
  EXPECT_EQ(bin.FormatValue(), "##0");
  EXPECT_EQ(bin.LowText, "0");
  bin.HighText.clear();
  EXPECT_EQ(bin.FormatValue(), "110");
  EXPECT_EQ(bin.HighText, "1");
  TInsert bar = Make(ikBar, 4);
  bar.ValueRef = &v;
  bar.HighText.clear();
  // Only the side effect matters here: an empty high text on a bar is set to "=" in the insert.
  bar.FormatValue();
  EXPECT_EQ(bar.HighText, "=");
}

TEST(LcdFormat, TextsStringsAndOtherKinds) {
  TInsert text;
  // A default insert is the TEXT "ABC" and needs no source.
  EXPECT_EQ(text.FormatValue(), "ABC");
  TInsert string = Make(ikString, 6);
  const QString source = QStringLiteral("Pump running");
  string.TextRef = &source;
  // A string longer than the digits is cut to six characters. A shorter one is padded on the left
  // when right-aligned and left as it is otherwise.
  EXPECT_EQ(string.FormatValue(), "Pump r");
  const QString shortText = QStringLiteral("ok");
  string.TextRef = &shortText;
  EXPECT_EQ(string.FormatValue(), "    ok");
  string.RightAligned = false;
  EXPECT_EQ(string.FormatValue(), "ok");
  TInsert none = Make(255, 5);
  EXPECT_EQ(none.FormatValue(), "");
  EXPECT_EQ(none.Description(), "???");
  TInsert huge = Make(ikInt, 2000000000);  // a damaged record: no line holds more than 50
  // Even with two billion digits, the output stays within 51 characters.
  EXPECT_LE(Format(huge, 1).size(), 51);
}

TEST(LcdFormat, TimeAndDateComeFromTheClock) {
  TManualClock clock;
  SetClock(clock, QDate(2024, 3, 9), QTime(14, 5, 7));
  TManualClockGuard guard(clock);
  // The time and date texts come from the clock set above through LongTimeText and ShortDateText.
  // The contains check confirms that the hour 14 appears.
  EXPECT_EQ(Make(ikTime, 5).FormatValue(), LongTimeText(QTime(14, 5, 7)));
  EXPECT_EQ(Make(ikDate, 5).FormatValue(), ShortDateText(QDate(2024, 3, 9)));
  EXPECT_TRUE(Make(ikTime, 5).FormatValue().contains("14"));
}

TEST(LcdFormat, InsertsWithoutSourceShowTheSamples) {
  // Without ValueRef, FormatValue shows a sample sized to the digits and stores it in
  // LcdSampleValue. For example, HEX 2 uses 99, shown as 63, and a BAR of 4 at 100 fills all four
  // cells.
  const TFormatCase cases[] = {
      {Make(ikInt, 3), -999, "-999"},
      {Make(ikInt, 3, false), 999, "999"},
      {Make(ikFixed, 2, true, true, false, 1), -99.9, "-99,9"},
      {Make(ikFloat, 3), -99.9, "-99,9"},
      {Make(ikExp, 2), -1234567800000.0L, "-1,2E+12"},
      {Make(ikHex, 2), 99, "63"},
      {Make(ikBool, 2), 0, "LOW"},
      {Make(ikBin, 2), 0, "LL"},
      {Make(ikBar, 4), 100, Blocks(4)},
  };
  // By value, since FormatValue can change the insert (it fills in empty BIN texts).
  for (TFormatCase c : cases) {
    EXPECT_EQ(c.insert.FormatValue(), c.text) << InsertKindNames()[c.insert.Kind];
    EXPECT_EQ(LcdSampleValue, c.value) << InsertKindNames()[c.insert.Kind];
  }
  TInsert string = Make(ikString, 7);
  // The string sample is LcdSampleText, cut to the seven digits.
  EXPECT_EQ(string.FormatValue(), "$ABBCCD");
  EXPECT_EQ(LcdSampleText, "$ABBCCDD");
}

TEST(LcdFormat, Descriptions) {
  // Descriptions are the kind name, then the input as (INn) for kinds that read one; TEXT shows
  // its quoted text.
  TInsert text;
  text.Text = QStringLiteral("Hi");
  EXPECT_EQ(text.Description(), "TEXT(\"Hi\")");
  TInsert bar = Make(ikBar, 5);
  bar.Input = 6;
  EXPECT_EQ(bar.Description(), "%BAR(IN6)");
  EXPECT_EQ(Make(ikInt, 1).Description(), "INT(IN0)");
  EXPECT_EQ(Make(ikTime, 1).Description(), "TIME");
  EXPECT_EQ(Make(ikDate, 1).Description(), "DATE");
  EXPECT_EQ(Make(ikString, 1).Description(), "$STRING");
  EXPECT_EQ(Make(12, 1).Description(), "???");
}

TEST(LcdDisplayTypes, LinesAndColumnsByType) {
  const int lines[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4};
  const int columns[] = {8, 16, 16, 20, 40, 8, 12, 16, 20, 24, 40, 16, 20};
  // The 13 types map to lines by columns. Adding 128 or 256 gives the same answers, since the type
  // is taken modulo 128.
  for (int t = 0; t < 13; ++t) {
    EXPECT_EQ(LcdLineCount(t), lines[t]) << t;
    EXPECT_EQ(LcdColumnCount(t), columns[t]) << t;
    EXPECT_EQ(LcdLineCount(t + 128), lines[t]) << t;  // modulo 128
    EXPECT_EQ(LcdColumnCount(t + 256), columns[t]) << t;
  }
  // Types 13 to 127, and 141 (13 modulo 128), have no entry and give one line of one column.
  for (int t : {13, 100, 127, 141}) {
    EXPECT_EQ(LcdLineCount(t), 1) << t;
    EXPECT_EQ(LcdColumnCount(t), 1) << t;
  }
  // Type 2 is one line of 16 columns, named 8+8.
  EXPECT_STREQ(LcdTypeNames()[2], "8+8");
}

// ---- screens ----

// A screen without the insert a new one starts with.
struct TEmptyScreen : TLCDScreen {
  // Removes the default insert that every new screen starts with, so only the test's own inserts
  // are drawn.
  TEmptyScreen() { Inserts.clear(); }
};

// The returned pointer stays valid while the screen holds it, because the vector owns inserts
// through unique_ptr and growing it does not move them.
TInsert* AddText(TLCDScreen& s, int line, int column, const QString& text) {
  s.Inserts.push_back(std::make_unique<TInsert>());
  TInsert& i = *s.Inserts.back();
  i.Line = line;
  i.Column = column;
  i.Text = text;
  return &i;
}

// Lines and columns count from 1 into 50-character lines, and each later insert overwrites earlier
// cells. "LCD" at column 7 turns "Hello world" into "Hello LCDld". "ABCDE" at column 48 keeps only
// 48 to 50. The INT -12 at column 2 is " -12" after one space.
TEST(LcdScreen, RenderPlacesInsertsLaterOnesOverwriteAndColumn50Ends) {
  TEmptyScreen s;
  AddText(s, 1, 1, "Hello world");
  AddText(s, 1, 7, "LCD");
  AddText(s, 3, 48, "ABCDE");
  TInsert* value = AddText(s, 4, 2, "");
  value->Kind = ikInt;
  value->Digits = 3;
  const Extended v = -12;
  value->ValueRef = &v;
  s.Render();
  EXPECT_EQ(s.Lines[0], "Hello LCDld" + QString(39, ' '));
  EXPECT_EQ(s.Lines[1], QString(50, ' '));
  EXPECT_EQ(s.Lines[2], QString(47, ' ') + "ABC");
  EXPECT_EQ(s.Lines[3], "  -12" + QString(45, ' '));
  for (const QString& line : s.Lines) EXPECT_EQ(line.size(), 50);
}

TEST(LcdScreen, InsertsOutsideTheDisplayAreSkippedButKept) {
  TEmptyScreen s;
  AddText(s, 0, 1, "line0");
  AddText(s, 5, 1, "line5");
  AddText(s, 2, 0, "col0");
  AddText(s, 2, -3, "colneg");
  AddText(s, 1, 1, "in9")->Input = 9;
  AddText(s, 1, 60, "far");  // beyond the line: nothing to draw
  AddText(s, 2, 2, "ok");
  s.Render();
  EXPECT_EQ(s.Lines[0], QString(50, ' '));
  EXPECT_EQ(s.Lines[1], " ok" + QString(47, ' '));

  // Written and read back, the out-of-range inserts keep their values and render to the same
  // lines.
  TMemoryStream stream;
  TWriter w(stream);
  s.WriteInserts(w);
  stream.SetPosition(0);
  TReader r(stream);
  TLCDScreen back;
  back.ReadInserts(r);
  ASSERT_EQ(back.Inserts.size(), 7u);
  EXPECT_EQ(back.Inserts[0]->Line, 0);
  EXPECT_EQ(back.Inserts[1]->Line, 5);
  EXPECT_EQ(back.Inserts[3]->Column, -3);
  EXPECT_EQ(back.Inserts[4]->Input, 9);
  back.Render();
  EXPECT_EQ(back.Lines, s.Lines);
}

TEST(LcdScreen, NewScreenHasOneDefaultInsertAndAssignCopiesDeeply) {
  TLCDScreen s;
  ASSERT_EQ(s.Inserts.size(), 1u);
  const TInsert& d = *s.Inserts[0];
  EXPECT_EQ(d.Line, 1);
  EXPECT_EQ(d.Column, 1);
  EXPECT_EQ(d.Kind, ikText);
  EXPECT_EQ(d.Text, "ABC");
  EXPECT_EQ(d.Digits, 5);
  EXPECT_EQ(d.Decimals, 2);
  EXPECT_TRUE(d.ShowSign);
  EXPECT_TRUE(d.RightAligned);
  EXPECT_FALSE(d.LeadingZeros);
  EXPECT_EQ(d.HighText, "HIGH");
  EXPECT_EQ(d.LowText, "LOW");
  s.Render();

  // Assign replaces copy's inserts, dropping "gone", and gives it new insert objects rather than
  // shared ones, together with the rendered lines.
  TLCDScreen copy;
  AddText(copy, 2, 2, "gone");
  copy.Assign(s);
  ASSERT_EQ(copy.Inserts.size(), 1u);
  EXPECT_NE(copy.Inserts[0].get(), s.Inserts[0].get());
  EXPECT_EQ(copy.Lines, s.Lines);
  const Extended v = 1;
  s.Inserts[0]->ValueRef = &v;
  TInsert other;
  other.Assign(*s.Inserts[0]);
  EXPECT_EQ(other.ValueRef, nullptr);  // sources are not copied
}

// Checks the written record field by field, in order. The insert count comes first, then each
// insert's line, column, kind, text, input, digits and decimals, then three booleans and the two
// texts.
TEST(LcdScreen, RecordsHoldEveryFieldInOrder) {
  TEmptyScreen s;
  TInsert* i = AddText(s, 2, 9, "T");
  i->Kind = ikBool;
  i->Input = 3;
  i->Digits = 4;
  i->Decimals = 1;
  i->ShowSign = false;
  i->LeadingZeros = true;
  i->RightAligned = false;
  i->HighText = QStringLiteral("on");
  i->LowText = QStringLiteral("off");
  TMemoryStream stream;
  TWriter w(stream);
  s.WriteInserts(w);
  stream.SetPosition(0);
  TReader r(stream);
  EXPECT_EQ(r.ReadInteger(), 1);
  EXPECT_EQ(r.ReadInteger(), 2);
  EXPECT_EQ(r.ReadInteger(), 9);
  EXPECT_EQ(r.ReadInteger(), ikBool);
  EXPECT_EQ(r.ReadString(), "T");
  EXPECT_EQ(r.ReadInteger(), 3);
  EXPECT_EQ(r.ReadInteger(), 4);
  EXPECT_EQ(r.ReadInteger(), 1);
  EXPECT_FALSE(r.ReadBoolean());  // sign
  EXPECT_TRUE(r.ReadBoolean());   // leading zeros
  EXPECT_FALSE(r.ReadBoolean());  // right-aligned
  EXPECT_EQ(r.ReadString(), "on");
  EXPECT_EQ(r.ReadString(), "off");
  // Nothing follows the last text.
  EXPECT_EQ(r.Remaining(), 0);

  stream.SetPosition(0);
  TReader again(stream);
  TLCDScreen back;
  back.ReadInserts(again);
  ASSERT_EQ(back.Inserts.size(), 1u);
  const TInsert& b = *back.Inserts[0];
  EXPECT_EQ(std::tie(b.Line, b.Column, b.Kind, b.Text, b.Input, b.Digits, b.Decimals),
            std::tie(i->Line, i->Column, i->Kind, i->Text, i->Input, i->Digits, i->Decimals));
  EXPECT_EQ(std::tie(b.ShowSign, b.LeadingZeros, b.RightAligned, b.HighText, b.LowText),
            std::tie(i->ShowSign, i->LeadingZeros, i->RightAligned, i->HighText, i->LowText));
}

TEST(LcdScreen, ADamagedRecordKeepsTheInsertsItHad) {
  // Writes the given count, followed by `whole` default insert records.
  const auto screenRecord = [](int32_t count, int32_t whole) {
    TMemoryStream stream;
    TWriter w(stream);
    w.WriteInteger(count);
    TInsert i;
    for (int k = 0; k < whole; ++k) i.WriteRecord(w);
    return stream.Data();
  };
  // A negative count, a count of 3 with only 2 records, and a huge count with 1 record. Each must
  // throw EReadError.
  for (auto [count, whole] : {std::pair{-1, 0}, std::pair{3, 2}, std::pair{1000000, 1}}) {
    TMemoryStream stream(screenRecord(count, whole));
    TReader r(stream);
    TLCDScreen s;
    s.Inserts[0]->Text = QStringLiteral("mine");
    EXPECT_THROW(s.ReadInserts(r), EReadError) << count;
    // The failed read leaves the screen's existing insert and its text in place.
    ASSERT_EQ(s.Inserts.size(), 1u);
    EXPECT_EQ(s.Inserts[0]->Text, "mine");
  }
}

}  // namespace
