/*
 * Implements four text components on top of TBTText: a buffer that appends and removes text on
 * falling clock edges, a multiplexer whose select inputs address one of 2 to 16 text inputs, a
 * hold that follows its text while the take input reads high, and a splitter that cuts a text into
 * fields. Each does its work in Compute, which TBTText::Step runs only when an input changed.
 * SimStart and LoadState go through the base SimStart or Invalidate so that the next step computes
 * again. The buffer and the hold keep their texts across saves through WriteStateText and
 * ReadStateText.
 */
#include "components/text/string_storage.h"

#include <QStringList>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/codec.h"
#include "platform/ini_file.h"

namespace {

// Inputs 1 and 2 are the write and read clocks that Paint marks with wedges; "N" gives how many
// characters one read takes out.
constexpr TLibraryInfo kBufferInfo{.Caption = {"$Buffer", "$Buffer", "$Buffer"},
                                   .Prefix = {"$BUF", "$BUF", "$BUF"},
                                   .InputCount = 5,
                                   .InputNames = {"$", "|W", "|R", "/CLR", "N"},
                                   .OutputCount = 2,
                                   .OutputNames = {"$Buf", "$Data"},
                                   .HelpContext = TBTText::TextHelpContext};
// Twelve inputs is MuxInputCount(3): enable, three selects and eight channels; the names are empty
// because NameInputPins gives them.
constexpr TLibraryInfo kMuxInfo{.Caption = {"$Multiplexer", "$Multiplexer", "$Multipléxeur"},
                                .Prefix = {"$MUX", "$MUX", "$MUX"},
                                .InputCount = 12,
                                .InputNames = {},
                                .OutputCount = 1,
                                .OutputNames = {"$"},
                                .HelpContext = TBTText::TextHelpContext,
                                .Editable = true};
constexpr TLibraryInfo kHoldInfo{.Caption = {"$Hold", "$Hold", "$Hold"},
                                 .Prefix = {"$HLD", "$HLD", "$HLD"},
                                 .InputCount = 2,
                                 .InputNames = {"$", "/Hld"},
                                 .OutputCount = 1,
                                 .OutputNames = {"$"},
                                 .HelpContext = TBTText::TextHelpContext};
// The four output names are empty because NameFan gives them: output 0 becomes "$4" and output 3
// becomes "$1".
constexpr TLibraryInfo kPartsInfo{.Caption = {"$Part", "$Part", "$Part"},
                                  .Prefix = {"$Part", "$Part", "$Part"},
                                  .InputCount = 1,
                                  .InputNames = {"$"},
                                  .OutputCount = 4,
                                  .OutputNames = {},
                                  .HelpContext = TBTText::TextHelpContext,
                                  .Editable = true};

// The multiplexer's input count for 1 .. 4 select inputs: enable, selects, channels.
constexpr int32_t MuxInputCount(int32_t selects) { return 1 + selects + (1 << selects); }

}  // namespace

// ---- buffer ----

TBTStrBuffer::TBTStrBuffer() : TBTText(kBufferInfo, "BUFFER") {}

void TBTStrBuffer::Paint(TCanvas& canvas) {
  TBTText::Paint(canvas);
  DrawClockInput(canvas, 1);
  DrawClockInput(canvas, 2);
}

// Resetting the edge memory to false means a clock that is already high when the clear ends is
// first recorded as a rise, so it acts only when it next falls.
void TBTStrBuffer::Clear() {
  Buffer.clear();
  Data.clear();
  PreviousWrite = false;
  PreviousRead = false;
  SetOutputString(OutBuffer, QString());
  SetOutputString(OutData, QString());
}

void TBTStrBuffer::SimStart() {
  TBTText::SimStart();
  Clear();
}

void TBTStrBuffer::SaveState(TIniFile& ini, const QString& levelPath) {
  const QString section = StateSection(levelPath);
  WriteStateText(ini, section, QStringLiteral("Buffer"), Buffer);
  WriteStateText(ini, section, QStringLiteral("Data"), Data);
}

void TBTStrBuffer::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  const QString section = StateSection(levelPath);
  Buffer = ReadStateText(ini, section, QStringLiteral("Buffer"));
  Data = ReadStateText(ini, section, QStringLiteral("Data"));
  SetOutputString(OutBuffer, Buffer);
  SetOutputString(OutData, Data);
  Invalidate();
}

void TBTStrBuffer::Compute() {
  const bool w = GetDigitalInput(InWrite);
  const bool r = GetDigitalInput(InRead);
  const int32_t n = GetIntInput(InCount);
  // While /CLR reads low the buffer stays empty and both clocks are ignored; the early return
  // skips edge tracking.
  if (!GetDigitalInput(InNotClear)) {
    Clear();
    return;
  }
  // A change to low is a falling edge, so the text at "$" is appended once per edge and is not
  // added again in later steps.
  if (w != PreviousWrite) {
    PreviousWrite = w;
    if (!w) Buffer += GetInputString(InText);
  }
  if (r != PreviousRead) {
    PreviousRead = r;
    // The first n characters move into Data. With Buffer "ABCDE" and n = 2, Data becomes "AB" and
    // Buffer becomes "CDE"; with n = 9, Data takes all five characters and Buffer empties.
    if (!r) {
      Data = Buffer.left(n);
      Buffer.remove(0, n);
      SetOutputString(OutData, Data);
    }
  }
  SetOutputString(OutBuffer, Buffer);
}

// ---- multiplexer ----

TBTStrMux::TBTStrMux() : TBTText(kMuxInfo, "MUX") {}

// The input counts 4, 7, 12 and 21 give 1 to 4 selects; any other count gives 0, which
// PinCountsValid rejects.
int32_t TBTStrMux::SelectCount() const {
  for (int32_t k = 1; k <= 4; ++k)
    if (InputCount == MuxInputCount(k)) return k;
  return 0;
}

bool TBTStrMux::PinCountsValid() const { return SelectCount() > 0 && OutputCount == 1; }

void TBTStrMux::SetChannels(int32_t index) {
  SetOutputCount(1);
  SetInputCount(MuxInputCount(index + 1));
}

// With no matching select count the base names stay. For k = 2 the pins become EN, S0, S1, $0, $1,
// $2, $3.
void TBTStrMux::NameInputPins() {
  TBTText::NameInputPins();
  const int32_t k = SelectCount();
  if (k == 0) return;
  Inputs[InEnable].SetName(QStringLiteral("EN"));
  for (int32_t j = 0; j < k; ++j) Inputs[InFirstSelect + j].SetName(QLatin1Char('S') + QString::number(j));
  for (int32_t c = 0; c < (1 << k); ++c)
    Inputs[InFirstSelect + k + c].SetName(QLatin1Char('$') + QString::number(c));
}

int32_t TBTStrMux::EditProperties() {
  TPropScrollbox& props = OpenDialog(Prefix);
  // The combo index is the select count minus one, so items 0 to 3 stand for 2, 4, 8 and 16
  // channels; an unmatched layout starts at -1.
  int32_t index = SelectCount() - 1;
  props.AddComboProp(Translate(QStringLiteral("Kanäle")), index, 64,
                     {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                      QStringLiteral("16")});
  const int32_t result = RunDialog(false);
  // An index outside 0 .. 3 leaves the pins as they are.
  if (index >= 0 && index <= 3) SetChannels(index);
  return result;
}

void TBTStrMux::SimStart() {
  TBTText::SimStart();
  SetOutputString(OutResult, QString());
}

// The selects form a binary address with S0 as bit 0. With k = 3 and S0 and S2 high, the address
// is 5, so input 1 + 3 + 5 = 9, the pin named "$5", reaches the output.
void TBTStrMux::Compute() {
  if (!GetDigitalInput(InEnable)) {
    SetOutputString(OutResult, QString());
    return;
  }
  const int32_t k = SelectCount();
  int32_t address = 0;
  for (int32_t j = 0; j < k; ++j)
    if (GetDigitalInput(InFirstSelect + j)) address |= 1 << j;
  SetOutputString(OutResult, GetInputString(InFirstSelect + k + address));
}

// ---- hold ----

TBTStrHold::TBTStrHold() : TBTText(kHoldInfo, "HOLD") {}

void TBTStrHold::SimStart() {
  TBTText::SimStart();
  Held.clear();
  SetOutputString(OutResult, QString());
}

void TBTStrHold::SaveState(TIniFile& ini, const QString& levelPath) {
  WriteStateText(ini, StateSection(levelPath), QStringLiteral("Hold"), Held);
}

void TBTStrHold::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  Held = ReadStateText(ini, StateSection(levelPath), QStringLiteral("Hold"));
  SetOutputString(OutResult, Held);
  Invalidate();
}

// While the take input reads high, Held follows the text each time Compute runs; once it reads
// low, the last text stays on the output.
void TBTStrHold::Compute() {
  if (GetDigitalInput(InTake)) Held = GetInputString(InText);
  SetOutputString(OutResult, Held);
}

// ---- splitter ----

TBTStrParts::TBTStrParts() : TBTStoredFields(kPartsInfo, "PART", true) {}

void TBTStrParts::NameOutputPins() {
  TBTText::NameOutputPins();
  NameFan();
}

// The item index equals the character code, so the combo index goes straight into Separator; code
// 59, for example, is listed as "$3B - ;".
int32_t TBTStrParts::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  QStringList separators;
  for (int32_t code = 0; code < 256; ++code)
    separators << QStringLiteral("$%1 - ").arg(code, 2, 16, QLatin1Char('0')).toUpper() +
                      AnsiChar(uint8_t(code));
  int32_t separator = Separator;
  props.AddComboProp(Translate(QStringLiteral("Trennzeichen")), separator, 64, separators);
  // The fan row counts from MinPins, so 4 outputs are item 2. While a run is going on, or for
  // StandAlone, the row is left out and SetFanCount reapplies the current count.
  int32_t outputs = FanCount() - MinPins;
  if (!SimRunning && !StandAlone) AddFanRow(props, outputs);
  const int32_t result = RunDialog(true);
  SetFanCount(outputs + MinPins);
  if (separator >= 0 && separator <= 255) Separator = separator;
  Invalidate();
  return result;
}

// Fields fill the outputs from the highest index down, which is the "$1" pin first. from marks
// where the next field starts, and size + 1 marks the text as used up. With four outputs, "a;b"
// gives "a", "b", "", "" and "a;" gives "a", "", "", "". Fields beyond the output count are
// dropped, so "a;b;c;d;e" loses "e".
void TBTStrParts::Compute() {
  const QString text = GetInputString(InText);
  const QChar separator = AnsiChar(uint8_t(Separator));
  const int32_t n = Outputs.Count();
  qsizetype from = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t out = n - k;
    if (from > text.size()) {
      SetOutputString(out, QString());
      continue;
    }
    const qsizetype at = text.indexOf(separator, from);
    if (at < 0) {
      SetOutputString(out, text.mid(from));
      from = text.size() + 1;
    } else {
      SetOutputString(out, text.mid(from, at - from));
      from = at + 1;
    }
  }
}

// Each class is registered under its C++ class name, which is the name circuit files store.
void RegisterStringStorageClasses() {
  KAL_REGISTER_BAUTEIL(TBTStrBuffer);
  KAL_REGISTER_BAUTEIL(TBTStrMux);
  KAL_REGISTER_BAUTEIL(TBTStrHold);
  KAL_REGISTER_BAUTEIL(TBTStrParts);
}
