#pragma once
// Screens of a character LCD: a screen is four rendered lines of 50 characters and a list of
// inserts, each a fixed text or a formatted value of one of the device's inputs placed at a line
// and column. Formatting and rendering need no widget.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/basic_types.h"

class TWriter;
class TReader;

// Lines and characters per line of a display type ("1x8" .. "4x20"); the type is taken modulo
// 128 and anything beyond the list gives 1.
int32_t LcdLineCount(int32_t type);
int32_t LcdColumnCount(int32_t type);
// "1x8", "1x16", "8+8", ... "4x20": the type list of the dialog, in index order.
const std::array<const char*, 13>& LcdTypeNames();

inline constexpr int32_t LcdLineLength = 50;
// The display's full block (character code 255).
inline constexpr char16_t LcdFullBlock = 0xFF;

enum TInsertKind : uint8_t {
  ikText, ikInt, ikFixed, ikFloat, ikExp, ikHex, ikBool, ikBin, ikBar, ikTime, ikDate, ikString,
  ikKindCount
};
// "TEXT", "INT", ... "STRING": the kind list of the dialog.
const std::array<const char*, ikKindCount>& InsertKindNames();

// What an insert without a value source formats: one value and one text for the whole
// program, overwritten by each such formatting (the dialog's preview shows them).
inline Extended LcdSampleValue = 0;
inline QString LcdSampleText;

// The LCD device's inputs an insert may show: the eight analogue channels (0..7, which the dialog
// offers) and the backlight pin (8).
inline constexpr int32_t kLastLcdInput = 8;

class TInsert {
 public:
  int32_t Line = 1;
  int32_t Column = 1;
  uint8_t Kind = ikText;
  // Set by the LCD device to its input pin's value and text; none formats the samples.
  const Extended* ValueRef = nullptr;
  const QString* TextRef = nullptr;
  QString Text = QStringLiteral("ABC");
  int32_t Input = 0;
  int32_t Digits = 5;
  bool LeadingZeros = false;
  bool ShowSign = true;
  bool RightAligned = true;
  int32_t Decimals = 2;
  QString HighText = QStringLiteral("HIGH");
  QString LowText = QStringLiteral("LOW");

  // Every stored field; the sources stay as they are.
  void Assign(const TInsert& other);
  // The text the insert shows. BIN and %BAR fill an empty high or low text with their default.
  QString FormatValue();
  QString Description() const;
  // Whether the insert can be shown: line 1..4, column from 1, input 0..kLastLcdInput. Records
  // from files may hold others; they are kept but never rendered.
  bool Placeable() const;
  void WriteRecord(TWriter& writer) const;
  void ReadRecord(TReader& reader);

 private:
  Extended SourceValue();
  QString SourceText();
};

class TLCDScreen {
 public:
  // Empty lines and one default insert.
  TLCDScreen();

  std::array<QString, 4> Lines;
  std::vector<std::unique_ptr<TInsert>> Inserts;

  void Assign(const TLCDScreen& other);
  // Each line := 50 blanks, then every placeable insert's text from its column on, cut at
  // column 50; later inserts overwrite earlier ones.
  void Render();
  void WriteInserts(TWriter& writer) const;
  // Throws EReadError on a malformed record and then keeps the inserts it had.
  void ReadInserts(TReader& reader);
};
