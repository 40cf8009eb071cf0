/*
 * Implements the digital bus driver, the address decoder, the 2-, 4- and 8-bit full adders and the
 * 4- and 8-bit comparators. The driver and decoder take their width from a dialog drop-down: the
 * chosen index becomes 2, 4, 8 or 16, then the pins are resized and renamed. Adders and
 * comparators have a fixed width FBits. They read their words with ReadInputWord and write each
 * result bit to its named output. The pin-naming helpers fix the input layout: A0 upward, B0
 * upward, then the carry or cascade inputs.
 */
#include "components/logic/arithmetic.h"

#include <QStringList>

#include "components/logic/registers_common.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"

namespace {

// Nine inputs and eight outputs are the 8-channel width, which ChannelIndex maps to its default
// entry.
constexpr TLibraryInfo kBusInfo{
    .Caption = {"Bustreiber\rdigital", "Digital bus\rdriver", "Driver\rbus digital"},
    .Prefix = {"DBus", "DBus", "DBus"}, .InputCount = 9, .OutputCount = 8, .HelpContext = 18360,
    .Editable = true, .BodyText = {"DBus", "DBus", "DBus"}};
constexpr TLibraryInfo kDecoderInfo{
    .Caption = {"Adressdekoder", "Address decoder", "Décodeur\rd´adresses"},
    .Prefix = {"ADEC", "ADEC", "ADEC"}, .InputCount = 8, .OutputCount = 1, .HelpContext = 18365,
    .Editable = true, .BodyText = {"ADEC", "ADEC", "ADEC"}};
constexpr TLibraryInfo kAdd2Info{
    .Caption = {"2-bit-Volladdierer", "Full adder (2 bit)", "Additionneur\rcomplet 2 bits"},
    .Prefix = {"2ADD", "2ADD", "2ADD"}, .InputCount = 5, .OutputCount = 3, .HelpContext = 18375,
    .BodyText = {"Addierer (2)", "Full Adder", "Additionneur"}};
constexpr TLibraryInfo kAdd4Info{
    .Caption = {"4-bit-Volladdierer", "Full adder (4 bit)", "Additionneur\rcomplet 4 bits"},
    .Prefix = {"4ADD", "4ADD", "4ADD"}, .InputCount = 9, .OutputCount = 5, .HelpContext = 18375,
    .BodyText = {"Addierer (4)", "Full adder (4)", "Additionneur (4)"}};
constexpr TLibraryInfo kAdd8Info{
    .Caption = {"8-bit-Volladdierer", "Full adder (8 bit)", "Additionneur\rcomplet 8 bits"},
    .Prefix = {"8ADD", "8ADD", "8ADD"}, .InputCount = 17, .OutputCount = 9, .HelpContext = 18375,
    .BodyText = {"Addierer (8)", "Full Adder (8)", "Additionneur (8)"}};
constexpr TLibraryInfo kVgl4Info{
    .Caption = {"4-bit Vergleicher", "Comparator (4 bit)", "Comparateur\r4 bits"},
    .Prefix = {"VGL", "CMP", "CMP"}, .InputCount = 11, .OutputCount = 3, .HelpContext = 18380,
    .BodyText = {"Vergleicher (4)", "Comparator (4)", "Comparateur (4)"}};
constexpr TLibraryInfo kVgl8Info{
    .Caption = {"8-bit Vergleicher", "Comparator (8 bit)", "Comparateur\r8 bits"},
    .Prefix = {"VGL", "CMP", "CMP"}, .InputCount = 19, .OutputCount = 3, .HelpContext = 18380,
    .BodyText = {"Vergleicher (8)", "Comparator (8)", "Comparateur (8)"}};

// The widths of the bus driver and the decoder, by index.
const QStringList& WidthItems() {
  // Entries 0..3 read 2, 4, 8 and 16, the same numbers WidthOfIndex computes from the index.
  static const QStringList items = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                                    QStringLiteral("16")};
  return items;
}

// "A0" .. and "B0" .. for the two words from first on.
void NameAandBWords(TIOBauteil& c, int32_t first, int32_t bits) {
  // The B word starts bits pins after the A word; e.g. for 4 bits, inputs first..first+3 are
  // A0..A3 and the next four are B0..B3.
  for (int32_t b = 0; b < bits; ++b) {
    c.Inputs[first + b].SetName(QStringLiteral("A%1").arg(b));
    c.Inputs[first + bits + b].SetName(QStringLiteral("B%1").arg(b));
  }
}

// 2 shifted left by the clamped index: 0 → 2, 1 → 4, 2 → 8, 3 → 16. An index outside 0..3 takes
// the nearer end.
int32_t WidthOfIndex(int32_t index) { return 2 << std::clamp(index, 0, 3); }

QString Hex4(int32_t value) {
  // Four upper-case hex digits with leading zeros, e.g. 255 gives "00FF". A negative value shows
  // its unsigned 32-bit pattern.
  return QStringLiteral("%1").arg(static_cast<uint32_t>(value), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// ---- bus driver ----

TBTBustreiber::TBTBustreiber() : TBTLogic(kBusInfo) {}

void TBTBustreiber::Step() {
  const int32_t data = InputCount - 1;  // "EN" follows the data inputs
  // Unless EN reads high, or when there are no inputs at all, the driver releases its outputs
  // instead of driving them.
  if (data < 0 || !GetDigitalInput(InD0 + data)) {
    Release();
    return;
  }
  const int32_t n = OutputCount;
  for (int32_t i = 0; i < n; ++i) {
    // With n = 8, output i copies data input 7 - i. An output with no matching data input is
    // written with its own inversion flag, the released level.
    const int32_t source = n - 1 - i;  // output i is named "D" + (n - 1 - i)
    SetDigitalOutput(OutTopD + i,
                     source < data ? GetDigitalInput(InD0 + source) : Outputs[OutTopD + i].Inverted);
  }
}

// An output written with its own inversion flag holds 0.0: the driver adds nothing to a
// wired-OR net.
void TBTBustreiber::Release() {
  for (TBauteilPin& pin : Outputs) WriteDigitalPin(pin, pin.Inverted);
}

void TBTBustreiber::SimStart() { Release(); }

int32_t TBTBustreiber::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  // index is a copy that the drop-down edits. ApplyChannelIndex runs whatever result RunDialog
  // returns, so the pins are recounted and renamed on every close.
  int32_t index = ChannelIndex();
  props.AddComboProp(Translate(QStringLiteral("Kanäle")), index, 64, WidthItems());
  const int32_t result = RunDialog(false);
  ApplyChannelIndex(index);
  return result;
}

void TBTBustreiber::NameInputPins() {
  const int32_t n = InputCount - 1;
  // The last input is EN. With no inputs n is -1, so no pin is named.
  for (int32_t k = 0; k < n; ++k) Inputs[InD0 + k].SetName(QStringLiteral("D%1").arg(k));
  if (n >= 0) Inputs[InD0 + n].SetName(QStringLiteral("EN"));
}

void TBTBustreiber::NameOutputPins() {
  const int32_t n = OutputCount;
  for (int32_t i = 0; i < n; ++i) Outputs[OutTopD + i].SetName(QStringLiteral("D%1").arg(n - 1 - i));
}

int32_t TBTBustreiber::ChannelIndex() const {
  // Inverse of the n + 1 inputs set by ApplyChannelIndex: 3, 5 and 17 give 0, 1 and 3. Any other
  // count, 9 among them, gives 2 (8 channels).
  switch (InputCount) {
    case 3: return 0;
    case 5: return 1;
    case 17: return 3;
    default: return 2;
  }
}

void TBTBustreiber::ApplyChannelIndex(int32_t index) {
  const int32_t n = WidthOfIndex(index);
  // The data lines plus EN. Renaming follows the count changes so that pins added by the resize
  // get names too.
  SetInputCount(n + 1);
  SetOutputCount(n);
  NameInputPins();
  NameOutputPins();
}

// ---- address decoder ----

TBTAdressdekoder::TBTAdressdekoder() : TBTStoredFields(kDecoderInfo) {}

void TBTAdressdekoder::Step() {
  // Only a corrupt record gives more than 16 lines; lines past bit 30 then weigh nothing.
  const int32_t lines = std::min(InputCount, 31);
  // Inputs from A0 upward form the address word, which is tested against the inclusive range; e.g.
  // a range 0x20..0x2F sets CS for a = 0x25.
  const int32_t a = ReadInputWord(*this, InA0, lines);
  SetDigitalOutput(OutCS, RangeLow <= a && a <= RangeHigh);
}

int32_t TBTAdressdekoder::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // The line count is offered only while designing, not during simulation or stand-alone; the
  // address range row is always offered.
  const bool design = !SimRunning && !StandAlone;
  int32_t index = LineIndex();
  if (design)
    props.AddComboProp(Translate(QStringLiteral("Eingänge")), index, 64,
                       WidthItems());
  QString low = Hex4(RangeLow);
  QString high = Hex4(RangeHigh);
  props.AddNumberRangeProp(Translate(QStringLiteral("Adressbereich")) + QStringLiteral(" [hex]"),
                           low, high, TNumberLimits::HexWord());
  const int32_t result = RunDialog(true);
  // Applied whatever RunDialog returns; the range is parsed back from the hex texts the row
  // edited.
  if (design) ApplyLineIndex(index);
  RangeLow = HexToWord(low);
  RangeHigh = HexToWord(high);
  return result;
}

void TBTAdressdekoder::NameInputPins() {
  for (int32_t k = 0; k < Inputs.Count(); ++k) Inputs[InA0 + k].SetName(QStringLiteral("A%1").arg(k));
}

void TBTAdressdekoder::NameOutputPins() {
  for (TBauteilPin& pin : Outputs) pin.SetName(QStringLiteral("CS"));
}

QString TBTAdressdekoder::GetHint() {
  // Adds the range on a new line, e.g. "\rh0020 - h002F".
  return TBTLogic::GetHint() + QStringLiteral("\rh") + Hex4(RangeLow) + QStringLiteral(" - h") +
         Hex4(RangeHigh);
}

int32_t TBTAdressdekoder::LineIndex() const {
  // 2, 4 and 16 lines give 0, 1 and 3. Any other count, 8 among them, gives 2.
  switch (InputCount) {
    case 2: return 0;
    case 4: return 1;
    case 16: return 3;
    default: return 2;
  }
}

void TBTAdressdekoder::ApplyLineIndex(int32_t index) {
  SetInputCount(WidthOfIndex(index));
  SetOutputCount(1);
  NameInputPins();
  NameOutputPins();
}

// ---- adders ----

void TBTAdder::Step() {
  const int32_t inB0 = InA0 + FBits;
  const int32_t inC0 = inB0 + FBits;
  // Unsigned sum of A, B and the carry-in; e.g. for 4 bits, 15 + 15 + 1 = 31 (binary 11111) sets
  // every sum bit and the carry.
  const uint32_t sum = static_cast<uint32_t>(ReadInputWord(*this, InA0, FBits)) +
                       static_cast<uint32_t>(ReadInputWord(*this, inB0, FBits)) +
                       (GetDigitalInput(inC0) ? 1u : 0u);
  // "S0" (the last output) first, the carry last.
  for (int32_t k = 0; k < FBits; ++k) SetDigitalOutput(OutTopS + FBits - 1 - k, (sum >> k) & 1u);
  // Bit FBits of the sum is the carry out; e.g. for 4 bits, 9 + 8 = 17 gives S3..S0 = 0001 with C4
  // high.
  SetDigitalOutput(OutC, (sum >> FBits) & 1u);
}

void TBTAdder::SimStart() {
  // All outputs start low until the first step writes them.
  for (TBauteilPin& pin : Outputs) WriteDigitalPin(pin, false);
}

void TBTAdder::NameInputPins() {
  NameAandBWords(*this, InA0, FBits);
  Inputs[InA0 + 2 * FBits].SetName(QStringLiteral("C0"));
}

void TBTAdder::NameOutputPins() {
  // The carry is named after its weight, e.g. "C4" for 4 bits. Outputs from OutTopS run S(FBits-1)
  // down to S0, the order in which Step writes them.
  Outputs[OutC].SetName(QStringLiteral("C%1").arg(FBits));
  for (int32_t k = 0; k < FBits; ++k)
    Outputs[OutTopS + k].SetName(QStringLiteral("S%1").arg(FBits - 1 - k));
}

TBTADD2::TBTADD2() : TBTAdder(kAdd2Info, 2) {}
TBTADD4::TBTADD4() : TBTAdder(kAdd4Info, 4) {}
TBTADD8::TBTADD8() : TBTAdder(kAdd8Info, 8) {}

// ---- comparators ----

void TBTComparator::Step() {
  const int32_t inB0 = InA0 + FBits;
  const int32_t inLess = inB0 + FBits;  // then "A>B" and "A=B"
  const int32_t a = ReadInputWord(*this, InA0, FBits);
  const int32_t b = ReadInputWord(*this, inB0, FBits);
  const bool cascadeLess = GetDigitalInput(inLess);
  const bool cascadeGreater = GetDigitalInput(inLess + 1);
  const bool cascadeEqual = GetDigitalInput(inLess + 2);
  bool equal = false;
  // Unequal words decide the result alone; only equal words consult the cascade inputs.
  bool greater = a > b;
  bool less = a < b;
  if (a == b) {
    // With equal words, A=B is high if the cascade's A=B is, or if neither cascade A<B nor A>B is.
    // A<B needs cascade A<B with the other two low, and A>B needs cascade A>B without A=B. E.g.
    // cascade A>B alone gives A>B, and all three low gives A=B.
    equal = cascadeEqual || (!cascadeLess && !cascadeGreater);
    less = cascadeLess && !cascadeEqual && !cascadeGreater;
    greater = cascadeGreater && !cascadeEqual;
  }
  SetDigitalOutput(OutEqual, equal);
  SetDigitalOutput(OutGreater, greater);
  SetDigitalOutput(OutLess, less);
}

void TBTComparator::SimStart() {
  for (TBauteilPin& pin : Outputs) WriteDigitalPin(pin, false);
}

void TBTComparator::NameInputPins() {
  NameAandBWords(*this, InA0, FBits);
  // The three cascade inputs follow the two words in the order Step reads them: A<B, A>B, A=B.
  Inputs[InA0 + 2 * FBits].SetName(QStringLiteral("A<B"));
  Inputs[InA0 + 2 * FBits + 1].SetName(QStringLiteral("A>B"));
  Inputs[InA0 + 2 * FBits + 2].SetName(QStringLiteral("A=B"));
}

void TBTComparator::NameOutputPins() {
  Outputs[OutEqual].SetName(QStringLiteral("A=B"));
  Outputs[OutGreater].SetName(QStringLiteral("A>B"));
  Outputs[OutLess].SetName(QStringLiteral("A<B"));
}

TBTVGL4::TBTVGL4() : TBTComparator(kVgl4Info, 4) {}
TBTVGL8::TBTVGL8() : TBTComparator(kVgl8Info, 8) {}

// Registers the seven concrete classes by name. The bases TBTAdder and TBTComparator are not
// registered here.
void RegisterArithmeticClasses() {
  KAL_REGISTER_BAUTEIL(TBTBustreiber);
  KAL_REGISTER_BAUTEIL(TBTAdressdekoder);
  KAL_REGISTER_BAUTEIL(TBTADD2);
  KAL_REGISTER_BAUTEIL(TBTADD4);
  KAL_REGISTER_BAUTEIL(TBTADD8);
  KAL_REGISTER_BAUTEIL(TBTVGL4);
  KAL_REGISTER_BAUTEIL(TBTVGL8);
}
