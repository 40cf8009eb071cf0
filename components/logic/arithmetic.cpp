#include "components/logic/arithmetic.h"

#include "core/routines.h"

#include <QStringList>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"

namespace {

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
  static const QStringList items = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                                    QStringLiteral("16")};
  return items;
}

int32_t WidthOfIndex(int32_t index) { return 2 << std::clamp(index, 0, 3); }

QString Hex4(int32_t value) {
  return QStringLiteral("%1").arg(static_cast<uint32_t>(value), 4, 16, QLatin1Char('0')).toUpper();
}

// The binary number on `bits` inputs starting at `first`, the first being bit 0.
inline uint32_t ReadWord(const TBauteilPin* pins, int32_t first, int32_t bits) {
  uint32_t v = 0;
  for (int32_t b = 0; b < bits; ++b)
    if (ReadDigitalPin(pins[first + b])) v |= 1u << b;
  return v;
}

}  // namespace

// ---- bus driver ----

TBTBustreiber::TBTBustreiber() : TBTLogic(kBusInfo) {}

void TBTBustreiber::Step() {
  const TBauteilPin* in = Inputs.begin();
  TBauteilPin* out = Outputs.begin();
  const int32_t data = InputCount - 1;  // "EN" follows the data inputs
  if (data < 0 || !ReadDigitalPin(in[data])) {
    Release();
    return;
  }
  const int32_t n = OutputCount;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t source = n - 1 - i;  // output i is named "D" + (n - 1 - i)
    WriteDigitalPin(out[i], source < data ? ReadDigitalPin(in[source]) : out[i].Inverted);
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
  int32_t index = ChannelIndex();
  props.AddComboProp(Translate(QStringLiteral("Kanäle")), index, 64, WidthItems());
  const int32_t result = RunDialog(false);
  ApplyChannelIndex(index);
  return result;
}

void TBTBustreiber::NameInputPins() {
  const int32_t n = InputCount - 1;
  for (int32_t k = 0; k < n; ++k) Inputs[k].SetName(QStringLiteral("D%1").arg(k));
  if (n >= 0) Inputs[n].SetName(QStringLiteral("EN"));
}

void TBTBustreiber::NameOutputPins() {
  const int32_t n = OutputCount;
  for (int32_t i = 0; i < n; ++i) Outputs[i].SetName(QStringLiteral("D%1").arg(n - 1 - i));
}

int32_t TBTBustreiber::ChannelIndex() const {
  switch (InputCount) {
    case 3: return 0;
    case 5: return 1;
    case 17: return 3;
    default: return 2;
  }
}

void TBTBustreiber::ApplyChannelIndex(int32_t index) {
  const int32_t n = WidthOfIndex(index);
  SetInputCount(n + 1);
  SetOutputCount(n);
  NameInputPins();
  NameOutputPins();
}

// ---- address decoder ----

TBTAdressdekoder::TBTAdressdekoder() : TBTLogic(kDecoderInfo) {}

void TBTAdressdekoder::Step() {
  const TBauteilPin* in = Inputs.begin();
  // Only a corrupt record gives more than 16 lines; lines past bit 30 then weigh nothing.
  const int32_t lines = std::min(InputCount, 31);
  const int32_t a = static_cast<int32_t>(ReadWord(in, 0, lines));
  WriteDigitalPin(*Outputs.begin(), RangeLow <= a && a <= RangeHigh);
}

int32_t TBTAdressdekoder::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  const bool design = !SimRunning && !StandAlone;
  int32_t index = LineIndex();
  if (design)
    props.AddComboProp(Translate(QStringLiteral("Eingänge")), index, 64,
                       WidthItems());
  QString low = Hex4(RangeLow);
  QString high = Hex4(RangeHigh);
  props.AddRangeProp(Translate(QStringLiteral("Adressbereich")) +
                                       QStringLiteral(" [hex]"),
                                   low, 0, high);
  const int32_t result = RunDialog(true);
  if (design) ApplyLineIndex(index);
  RangeLow = HexToWord(low);
  RangeHigh = HexToWord(high);
  return result;
}

void TBTAdressdekoder::NameInputPins() {
  for (int32_t k = 0; k < Inputs.Count(); ++k) Inputs[k].SetName(QStringLiteral("A%1").arg(k));
}

void TBTAdressdekoder::NameOutputPins() {
  for (TBauteilPin& pin : Outputs) pin.SetName(QStringLiteral("CS"));
}

QString TBTAdressdekoder::GetHint() {
  return TBTLogic::GetHint() + QStringLiteral("\rh") + Hex4(RangeLow) + QStringLiteral(" - h") +
         Hex4(RangeHigh);
}

void TBTAdressdekoder::WriteData(TStream& stream, TWriter& writer) {
  TBTLogic::WriteData(stream, writer);
  WriteRawInt32(writer, RangeLow);
  WriteRawInt32(writer, RangeHigh);
}

void TBTAdressdekoder::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLogic::ReadData(stream, reader, fileVersion);
  RangeLow = ReadRawInt32(reader);
  RangeHigh = ReadRawInt32(reader);
}

int32_t TBTAdressdekoder::LineIndex() const {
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
  const TBauteilPin* in = Inputs.begin();
  const uint32_t a = ReadWord(in, 0, FBits);
  const uint32_t b = ReadWord(in, FBits, FBits);
  const uint32_t sum = a + b + (ReadDigitalPin(in[2 * FBits]) ? 1u : 0u);
  TBauteilPin* out = Outputs.begin();
  // "S0" (the last output) first, the carry (output 0) last.
  for (int32_t k = 0; k <= FBits; ++k) WriteDigitalPin(out[FBits - k], (sum >> k) & 1u);
}

void TBTAdder::SimStart() {
  for (TBauteilPin& pin : Outputs) WriteDigitalPin(pin, false);
}

void TBTAdder::NameInputPins() {
  for (int32_t b = 0; b < FBits; ++b) {
    Inputs[b].SetName(QStringLiteral("A%1").arg(b));
    Inputs[FBits + b].SetName(QStringLiteral("B%1").arg(b));
  }
  Inputs[2 * FBits].SetName(QStringLiteral("C0"));
}

void TBTAdder::NameOutputPins() {
  Outputs[0].SetName(QStringLiteral("C%1").arg(FBits));
  for (int32_t i = 1; i <= FBits; ++i) Outputs[i].SetName(QStringLiteral("S%1").arg(FBits - i));
}

TBTADD2::TBTADD2() : TBTAdder(kAdd2Info, 2) {}
TBTADD4::TBTADD4() : TBTAdder(kAdd4Info, 4) {}
TBTADD8::TBTADD8() : TBTAdder(kAdd8Info, 8) {}

// ---- comparators ----

namespace {
enum { kEqual = 0, kGreater = 1, kLess = 2 };  // output indexes
}

void TBTComparator::Step() {
  const TBauteilPin* in = Inputs.begin();
  const uint32_t a = ReadWord(in, 0, FBits);
  const uint32_t b = ReadWord(in, FBits, FBits);
  const bool cascadeLess = ReadDigitalPin(in[2 * FBits]);
  const bool cascadeGreater = ReadDigitalPin(in[2 * FBits + 1]);
  const bool cascadeEqual = ReadDigitalPin(in[2 * FBits + 2]);
  bool equal = false;
  bool greater = a > b;
  bool less = a < b;
  if (a == b) {
    equal = cascadeEqual || (!cascadeLess && !cascadeGreater);
    less = cascadeLess && !cascadeEqual && !cascadeGreater;
    greater = cascadeGreater && !cascadeEqual;
  }
  TBauteilPin* out = Outputs.begin();
  WriteDigitalPin(out[kEqual], equal);
  WriteDigitalPin(out[kGreater], greater);
  WriteDigitalPin(out[kLess], less);
}

void TBTComparator::SimStart() {
  for (TBauteilPin& pin : Outputs) WriteDigitalPin(pin, false);
}

void TBTComparator::NameInputPins() {
  for (int32_t b = 0; b < FBits; ++b) {
    Inputs[b].SetName(QStringLiteral("A%1").arg(b));
    Inputs[FBits + b].SetName(QStringLiteral("B%1").arg(b));
  }
  Inputs[2 * FBits].SetName(QStringLiteral("A<B"));
  Inputs[2 * FBits + 1].SetName(QStringLiteral("A>B"));
  Inputs[2 * FBits + 2].SetName(QStringLiteral("A=B"));
}

void TBTComparator::NameOutputPins() {
  Outputs[kEqual].SetName(QStringLiteral("A=B"));
  Outputs[kGreater].SetName(QStringLiteral("A>B"));
  Outputs[kLess].SetName(QStringLiteral("A<B"));
}

TBTVGL4::TBTVGL4() : TBTComparator(kVgl4Info, 4) {}
TBTVGL8::TBTVGL8() : TBTComparator(kVgl8Info, 8) {}

void RegisterArithmeticClasses() {
  KAL_REGISTER_BAUTEIL(TBTBustreiber);
  KAL_REGISTER_BAUTEIL(TBTAdressdekoder);
  KAL_REGISTER_BAUTEIL(TBTADD2);
  KAL_REGISTER_BAUTEIL(TBTADD4);
  KAL_REGISTER_BAUTEIL(TBTADD8);
  KAL_REGISTER_BAUTEIL(TBTVGL4);
  KAL_REGISTER_BAUTEIL(TBTVGL8);
}
