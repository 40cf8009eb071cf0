/*
 * Makes one 8254 counter a device of two ports that read the card's Settings by reference. The
 * load register writes the start value when its load pin falls, and the counter register reads the
 * count every cycle. Settings.CardKind picks both the library and the entries of CounterWrite and
 * CounterRead. On the ME-4600 the mode is also offset by kME4600ModeBase. Only the ME-1400 gets
 * its clock source set, once at run start. The dialog works on index copies that PrepareRows fills
 * and TakeRows writes back, and readFromStream reads each setting within its row's bounds.
 */
#include "drivers/usb_daq/meilhaus/me8254.h"

#include <cmath>
#include <iterator>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"

using namespace meilhaus;

namespace {

// The ME-4600's library takes the mode as a word of its own.
constexpr int kME4600ModeBase = 0x50101;
// These match the CardKind values of TME8254Settings.
constexpr int kME4600Kind = 1, kME1400Kind = 0;
// Each counter read is followed by this wait, which lengthens every cycle.
constexpr double kReadWaitMs = 10;
// Pin indices: "I" is 0 and "|LD" is 1.
constexpr size_t kStartValue = 0, kLoad = 1;
// The dialog's rows: counters 0 .. 29, modes 0 .. 5, the ME-1400's clock sources.
constexpr int32_t kLastCounter = 29, kLastMode = 5;
constexpr const char* kSources[] = {"SUB D", "1 MHZ", "10 MHZ", "PREVIOUS"};
constexpr int32_t kLastSource = int32_t(std::size(kSources)) - 1;

// The start value as the 16-bit counter takes it: limited to 0..65535, to the nearest integer
// (a NaN loads 0).
uint16_t StartValue(Extended value) {
  const double v = double(value);
  // The test !(v > 0) catches NaN, zero and negatives. For example, -3 gives 0 and 70000 gives
  // 65535. 12.5 gives 12 under the default round-to-nearest-even mode.
  if (!(v > 0)) return 0;
  if (v >= 65535) return 65535;
  return uint16_t(std::nearbyint(v));
}

}  // namespace

bool TME8254Port::Loaded() const {
  const TVendorLibrary* library = CounterLibrary(FSettings.CardKind);
  // A null library counts as not loaded.
  return library && library->Loaded();
}

void TME8254LadeRegister::Create() {
  TME8254Port::Create();
  Name = Lang3("Laderegister", "Load register", "Load register");
  AddPinRows(*this, {{"I", "Startwert", "Initial value", "Initial value", 0, 0},
                     {"|LD", "Laden", "Load", "Load", 0, 5}});
  // Not an input port: the circuit drives the start value and the load pin.
  SetInputPort(false);
}

void TME8254LadeRegister::MachEsJetzt() {
  if (!Loaded()) return;
  const bool load = PinHigh(*this, kLoad);
  // Only a change of the load level acts, and either edge updates LastLoad.
  if (load == LastLoad) return;
  LastLoad = load;
  // A rise only records the level, and the fall writes. For example, LD going 0, 1, 1, 0 writes in
  // the fourth cycle.
  if (load) return;
  const int kind = FSettings.CardKind;
  // For example, mode 3 on an ME-4600 goes out as kME4600ModeBase + 3, while the other kinds pass
  // 3.
  const int mode = kind == kME4600Kind ? FSettings.Mode + kME4600ModeBase : FSettings.Mode;
  // The start value is taken from the pin as it stands at the fall.
  CounterWrite[kind](Card(), FSettings.Counter, mode, StartValue(PinValue(*this, kStartValue)));
}

void TME8254CounterRegister::Create() {
  TME8254Port::Create();
  Name = Lang3("Zähler", "Counter", "Compteur");
  AddPinRows(*this, {{"Z", "Zählerstand", "Count", "Count", 0, 0}});
  SetInputPort(true);
}

void TME8254CounterRegister::MachEsJetzt() {
  if (!Loaded()) return;
  int32_t count = 0;
  // The read function is chosen per cycle from the current card kind.
  CounterRead[FSettings.CardKind](Card(), FSettings.Counter, &count);
  SetPinValue(*this, 0, count);
  WaitMs(kReadWaitMs);
}

// The library follows the current card kind, so a change of kind changes the library the card
// reports.
TVendorLibrary* TME8254::Library() { return CounterLibrary(Settings.CardKind); }

QString TME8254::BiboLabel() { return Lang3("8254-Zähler", "8254 counter", "Compteur 8254"); }

void TME8254::Create() {
  TMeilhausCard::Create();
  Name = Lang3("Meilhaus 8254-Zähler", "Meilhaus 8254 counter", "Meilhaus 8254 counter");
  AddPort<TME8254LadeRegister>(*this, Settings);
  AddPort<TME8254CounterRegister>(*this, Settings);
  CompletePorts(*this);
}

void TME8254::SimStart() {
  TMeilhausCard::SimStart();
  // The source applies only to the ME-1400 and is set once per run.
  if (Settings.CardKind == kME1400Kind && CounterLibrary(kME1400Kind)->Loaded())
    me1400CntInitSrc(BaseAddress, Settings.Counter, Settings.Source);
}

// The dialog starts from the stored settings.
void TME8254::PrepareRows() {
  TypeIndex = Settings.CardKind;
  CounterIndex = Settings.Counter;
  ModeIndex = Settings.Mode;
  SourceIndex = Settings.Source;
}

void TME8254::AddRows(TPropScrollbox& props) {
  const QString counter = Translate(QStringLiteral("Zähler"));
  const QString mode = Translate(QStringLiteral("Modus"));
  props.AddComboProp(
      Translate(QStringLiteral("Typ")), TypeIndex, 135,
      {QStringLiteral("ME-1400"), QStringLiteral("ME-4600"), QStringLiteral("ME-8100")});
  // The card row edits BaseAddressValue, indexing CardItems.
  props.AddComboProp(Translate(QStringLiteral("Karte")), BaseAddressValue, 135, CardItems());
  props.AddComboProp(counter, CounterIndex, 135,
                     NumberedItems(counter, QStringLiteral(" "), 0, kLastCounter));
  props.AddComboProp(mode, ModeIndex, 135, NumberedItems(mode, QStringLiteral(" "), 0, kLastMode));
  QStringList sources;
  for (const char* source : kSources) sources << QString::fromLatin1(source);
  // The source row shows for every kind, but only the ME-1400 uses it at run start.
  props.AddComboProp(QStringLiteral("Source"), SourceIndex, 135, sources);
}

void TME8254::TakeRows() {
  // The combo indices are small, so the narrowing to uint8_t keeps them.
  Settings.CardKind = uint8_t(TypeIndex);
  Settings.Counter = CounterIndex;
  Settings.Mode = uint8_t(ModeIndex);
  Settings.Source = uint8_t(SourceIndex);
}

void TME8254::writeToStream(TStream& stream, TWriter& writer) {
  TMeilhausCard::writeToStream(stream, writer);
  // The settings follow the base data, in the order readFromStream reads them back.
  writer.WriteInteger(Settings.CardKind);
  writer.WriteInteger(Settings.Counter);
  writer.WriteInteger(Settings.Mode);
  writer.WriteInteger(Settings.Source);
}

void TME8254::readFromStream(TStream& stream, TReader& reader) {
  TMeilhausCard::readFromStream(stream, reader);
  Settings.CardKind = uint8_t(ReadCardType(reader, kCounterKinds));
  // Each indexes a row of the dialog and goes to the library as it is.
  Settings.Counter =
      ReadDeviceSetting(reader, 0, kLastCounter, Translate(QStringLiteral("Zähler")));
  Settings.Mode =
      uint8_t(ReadDeviceSetting(reader, 0, kLastMode, Translate(QStringLiteral("Modus"))));
  Settings.Source = uint8_t(ReadDeviceSetting(reader, 0, kLastSource, QStringLiteral("Source")));
  PropagateBaseAddress();
}
