/*
 * Tests the ASCII display element: how incoming character codes edit its text, the limit on lines,
 * its settings at creation and its clear hotkey, and its stream record. Each test creates a fresh
 * element through the class registry with NewInstrument. AddChar feeds the display one byte at a
 * time, and Text and LineCount read back what it shows.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "instrument_fixtures.h"
#include "panel_instruments/ascii_display.h"

namespace {

TEST(AsciiDisplay, ControlCodesEditTheLastLine) {
  // Each case feeds its codes to a new display and compares the whole text.
  const struct {
    std::initializer_list<int> codes;
    const char* text;  // UTF-8, lines joined by "\n"
  } cases[] = {
      {{'A', 'b'}, "Ab"},
      {{8}, ""},                          // backspace on an empty line changes nothing
      {{'A', 'B', 8}, "A"},               // removes the last character
      {{'A', 13, 8}, "A\n"},              // ... of the last line only
      {{'A', 10, 'B'}, "AB"},             // line feed is ignored
      {{'A', 13, 'B'}, "A\nB"},           // carriage return starts a new line
      {{'A', 13, 'B', 18, 'C'}, "C"},     // 18 clears everything
      {{'A', 7, 'B'}, "AB"},              // the bell leaves the text alone
      {{0xE4, 0x80}, "ä€"},               // codes are Windows-1252 characters
  };
  for (const auto& c : cases) {
    auto d = NewInstrument<TASCII_Display>("TASCII_Display");
    // Each code is cut to one byte before it reaches AddChar.
    for (int code : c.codes) d->AddChar(uint8_t(code));
    EXPECT_EQ(d->Text(), QString::fromUtf8(c.text));
  }
}

TEST(AsciiDisplay, KeepsTheNewestFiveHundredLines) {
  auto d = NewInstrument<TASCII_Display>("TASCII_Display");
  for (int line = 0; line < TASCII_Display::kMaxLines; ++line) {
    for (QChar ch : QString::number(line)) d->AddChar(uint8_t(ch.unicode()));
    if (line + 1 < TASCII_Display::kMaxLines) d->AddChar(13);
  }
  ASSERT_EQ(d->LineCount(), 500);
  EXPECT_TRUE(d->Text().startsWith(QStringLiteral("0\n1\n")));
  d->AddChar(13);
  EXPECT_EQ(d->LineCount(), 500) << "the oldest line goes";
  EXPECT_TRUE(d->Text().startsWith(QStringLiteral("1\n2\n")));
  EXPECT_TRUE(d->Text().endsWith(QStringLiteral("499\n")));
}

TEST(AsciiDisplay, ClearHotkeyAndSettingsAtCreation) {
  auto d = NewInstrument<TASCII_Display>("TASCII_Display");
  // These are the values a newly created element gets: size, hint, frame width, a read-only memo,
  // font colour and background.
  EXPECT_EQ(d->size(), QSize(160, 64));
  EXPECT_EQ(d->Hint, QStringLiteral("ASCII-Display"));
  EXPECT_EQ(d->FrameWidth(), 3);
  EXPECT_TRUE(d->Memo->isReadOnly());
  EXPECT_EQ(d->MemoFont().Color, TColor(0x808000));
  EXPECT_EQ(d->HintergrundFarbe, TColor(0x09EAB7));
  // All five hotkeys share one action list of two entries, where index 0 does nothing and index 1
  // clears.
  ASSERT_EQ(d->Hotkeys.size(), 5u);
  ASSERT_TRUE(d->HotkeyAktionen);
  EXPECT_EQ(*d->HotkeyAktionen, (QStringList{QStringLiteral(" ---"), QStringLiteral("= CLR")}));
  d->AddChar('X');
  d->Hotkeys[0]->Aktion = 0;
  d->HotkeyPressed(d->Hotkeys[0].get());
  EXPECT_EQ(d->Text(), QStringLiteral("X")) << "action 0 does nothing";
  d->Hotkeys[0]->Aktion = 1;
  d->HotkeyPressed(d->Hotkeys[0].get());
  EXPECT_TRUE(d->Text().isEmpty());
}

TEST(AsciiDisplay, RecordKeepsTheLookAndIgnoresSystemColours) {
  auto d = NewInstrument<TASCII_Display>("TASCII_Display");
  // Size, font and background are set to values unlike the defaults, so the copy can only match
  // them by reading the record.
  d->SetBounds(0, 0, 200, 90);
  TFont font = d->MemoFont();
  font.Name = QStringLiteral("Courier New");
  font.Height = -15;
  font.Style = fsBold | fsItalic;
  font.Color = 0x0000FF;
  d->SetMemoFont(font);
  d->SetHintergrundFarbe(0x102030);
  d->AddChar('T');
  auto copy = NewInstrument<TASCII_Display>("TASCII_Display");
  RoundTrip(*d, *copy);
  EXPECT_EQ(copy->size(), QSize(200, 90));
  EXPECT_EQ(copy->MemoFont().Name, QStringLiteral("Courier New"));
  EXPECT_EQ(copy->MemoFont().Height, -15);
  EXPECT_EQ(copy->MemoFont().Style, fsBold | fsItalic);
  EXPECT_EQ(copy->MemoFont().Color, TColor(0x0000FF));
  EXPECT_EQ(copy->HintergrundFarbe, TColor(0x102030));
  EXPECT_TRUE(copy->Text().isEmpty()) << "the text is not part of the record";

  // The same record with system colours (negative as raw values) for text and background:
  // they are passed over.
  QByteArray bytes = Record(*d);
  // The record's last eight bytes are the text colour and then the background colour, as two
  // 32-bit values; here they are replaced by system colours.
  bytes.chop(8);
  bytes += Raw<int32_t>(int32_t(clWindowText)) + Raw<int32_t>(int32_t(clBtnFace));
  auto fresh = NewInstrument<TASCII_Display>("TASCII_Display");
  ReadRecord(*fresh, bytes, 40);
  // The skipped font colour keeps its creation value, while the font name read earlier in the same
  // record still applies.
  EXPECT_EQ(fresh->MemoFont().Color, TColor(0x808000));
  EXPECT_EQ(fresh->HintergrundFarbe, TColor(0x102030)) << "as the element's base record has it";
  EXPECT_EQ(fresh->MemoFont().Name, QStringLiteral("Courier New"));

  // A record cut short is refused.
  auto broken = NewInstrument<TASCII_Display>("TASCII_Display");
  // Dropping three bytes cuts into the last colour, so reading stops with EReadError.
  TMemoryStream in(bytes.left(bytes.size() - 3));
  TReader reader(in);
  EXPECT_THROW(broken->ReadFromStream(in, reader, 40), EReadError);
  EXPECT_NE(broken->MemoFont().Name, QStringLiteral("Courier New"))
      << "the fields of a damaged record are not applied";
}

}  // namespace
