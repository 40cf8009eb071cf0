/*
 * Drives three Hygrosens USB cards through their vendor libraries, each loaded from the program
 * folder into its own THtCalls table. A card model ties together a library, its call table, the
 * marker that OpenDevice adds to the card number, whether stop closes the device, and the record
 * of indexes held while running. LocateDevice finds the library index that answers with the chosen
 * card number. SimStart gives that index and the calls to every port and opens the index once per
 * card, even when two devices share it; SimStop leaves it again. Each port then talks to the card
 * when more than 100 ms have passed since its last exchange. On the 8841 and the relay card, the
 * output port's PB_ReadByte writes the outputs and returns the input byte that the input port
 * shows.
 */
#include "drivers/usb_daq/hygrosens_usb.h"

#include <QComboBox>
#include <algorithm>

#include "core/language.h"
#include "drivers/pin_access.h"
#include "drivers/table_texts.h"
#include "io/pin_editor.h"
#include "platform/clock.h"
#include "platform/dynlib.h"

// Entries stay null until their library is loaded.
struct THtCalls {
  int32_t (*OpenDevice)(int32_t index, const char* kind, int32_t, int32_t) = nullptr;
  int32_t (*CloseDevice)(int32_t index) = nullptr;
  int32_t (*SetDeviceEnabled)(int32_t index, int32_t enabled) = nullptr;
  int32_t (*GetDeviceError)(int32_t index) = nullptr;
  int32_t (*PB_ReadByte)(int32_t index, int32_t output) = nullptr;
  int32_t (*I2C_ReadBlock)(int32_t index, int32_t address, uint8_t* buffer,
                           int32_t count) = nullptr;
  int32_t (*I2C_WriteBlock)(int32_t index, int32_t address, const uint8_t* buffer,
                            int32_t count) = nullptr;
  int32_t (*PB_WriteBlockInc)(int32_t index, int32_t start, const uint8_t* buffer,
                              int32_t count) = nullptr;
  int32_t (*PB_ReadBlockInc)(int32_t index, int32_t start, uint8_t* buffer,
                             int32_t count) = nullptr;
};

namespace {

constexpr uint32_t kGateMs = 100;
// The I2C address that both analog ports of the 8841 pass to the block calls.
constexpr int32_t kConverter = 0x90;
constexpr const char* kKind = "EZUSB";

// One call table per library: the 8841's, the IN32-OUT32's and the relay card's.
THtCalls Add8841, Io32, Io8;

// The pins of each input mode: name, description, offset binary (a difference).
struct TModePin {
  const char* Name;
  const char* Description;
  bool Difference;
};
// Indexed by input mode 0..3; the captions below follow the same order.
const std::vector<TModePin> kModePins[] = {
    {{"AD0", "AD0", false}, {"AD1", "AD1", false}, {"AD2", "AD2", false}, {"AD3", "AD3", false}},
    {{"AD03", "AD0-AD3", true}, {"AD13", "AD1-AD3", true}, {"AD23", "AD2-AD3", true}},
    {{"AD0", "AD0", false}, {"AD1", "AD1", false}, {"AD23", "AD2-AD3", true}},
    {{"AD01", "AD0-AD1", true}, {"AD23", "AD2-AD3", true}}};
const char* const kModeCaptions[] = {"4 SINGLE ENDED", "3 DIFFERENTIAL", "2 SE / 1 DIFF",
                                     "2 DIFFERENTIAL"};

// An index that a running device holds is not opened and closed again: it is known by the card
// it answered with.
uint8_t FindCard(const THtCardModel& model, uint8_t card) {
  // A library that cannot be loaded finds no card.
  if (!model.Library().Load()) return kNoCard;
  const THtCalls& calls = model.Calls;
  // Indexes 0..31 are tried in order, and the first match wins.
  for (int32_t index = 0; index < 32; ++index) {
    // A held index is not probed; it matches only when the card recorded for it is the one sought.
    if (model.Held.Share.Held(uint8_t(index))) {
      if (model.Held.Card[size_t(index)] == card) return uint8_t(index);
      continue;
    }
    // The answer must equal the card number plus the model's marker: the IN32-OUT32 (marker 0x200)
    // with card 3 answers 0x203.
    const uint16_t answer = uint16_t(calls.OpenDevice(index, kKind, 0, 0));
    // An index that reports an error is skipped without CloseDevice.
    if (calls.GetDeviceError(index) != 0) continue;
    // The probe closes the index again before comparing, so finding a card leaves nothing open.
    calls.CloseDevice(index);
    if (answer == card + model.Marker) return uint8_t(index);
  }
  return kNoCard;
}

// A card's library, looked for in the program folder: the device calls that every card's library
// exports, then the card's own.
template <class... TEntries>
TVendorLibrary HtLibrary(const QString& file, THtCalls& calls, TEntries... own) {
  // Every library gets the four common entries followed by the card's own.
  return TVendorLibrary(file,
                        {{"OpenDevice", &calls.OpenDevice},
                         {"CloseDevice", &calls.CloseDevice},
                         {"SetDeviceEnabled", &calls.SetDeviceEnabled},
                         {"GetDeviceError", &calls.GetDeviceError},
                         own...},
                        TVendorLibrary::TPlace::ProgramFolder);
}

// One held record per model, which all devices of that model share.
THtHeldCards Held8841, Held32In32Out, HeldRel;

// The OUT8-IN8-AD4-DA stays open after a run.
const THtCardModel kHt8841Model{Usb8IoAddLibrary, Add8841, 0x400, false, Held8841};
const THtCardModel kHt32In32OutModel{Usb32IoLibrary, Io32, 0x200, true, Held32In32Out};
const THtCardModel kHtRelModel{Usb8IoLibrary, Io8, 0x100, true, HeldRel};

}  // namespace

TVendorLibrary& Usb8IoAddLibrary() {
  // Built on first use; loading fills the Add8841 table through these entry pointers.
  static TVendorLibrary library = HtLibrary(
      QStringLiteral("USB8IOADD.DLL"), Add8841, TVendorEntry{"PB_ReadByte", &Add8841.PB_ReadByte},
      TVendorEntry{"I2C_ReadBlock", &Add8841.I2C_ReadBlock},
      TVendorEntry{"I2C_WriteBlock", &Add8841.I2C_WriteBlock});
  return library;
}

TVendorLibrary& Usb32IoLibrary() {
  static TVendorLibrary library =
      HtLibrary(QStringLiteral("USB32IO.DLL"), Io32,
                TVendorEntry{"PB_WriteBlockInc", &Io32.PB_WriteBlockInc},
                TVendorEntry{"PB_ReadBlockInc", &Io32.PB_ReadBlockInc});
  return library;
}

TVendorLibrary& Usb8IoLibrary() {
  static TVendorLibrary library =
      HtLibrary(QStringLiteral("USB8IO.DLL"), Io8, TVendorEntry{"PB_ReadByte", &Io8.PB_ReadByte});
  return library;
}

void UnloadUsb32IoDll() { Usb32IoLibrary().Unload(); }
void UnloadUsb8IoDll() { Usb8IoLibrary().Unload(); }

// The difference stays right across the wrap of the 32-bit tick count.
bool THtUsbPort::Due() {
  const uint32_t now = GetTickCount();
  // Unsigned subtraction across the wrap: LastTime 0xFFFFFFF0 and now 0x50 give 96, which is not
  // yet due. Strictly more than 100 ms must pass.
  if (now - LastTime <= kGateMs) return false;
  LastTime = now;
  return true;
}

void THT_USB_8841DOutPort::MachEsJetzt() {
  if (!Running || !Due() || CardIndex == kNoCard) return;
  // Sends the low eight bits of the outputs and keeps the byte returned, which the linked input
  // port shows.
  InputByte = uint8_t(Calls->PB_ReadByte(CardIndex, GetBits16() & 0xFF));
}

void THT_USB_8841DInPort::MachEsJetzt() {
  // Makes no card call of its own and is not gated; it only copies the byte the output port last
  // read.
  if (Running && InputByte) SetBits16(*InputByte);
}

void THT_USB_8841AInPort::SetInputMode(uint8_t mode) {
  // Modes above 3 are ignored, and the pins stay as they are.
  if (mode > 3) return;
  InputMode = mode;
  RebuildPins(*this, [&] {
    for (const TModePin& p : kModePins[mode]) {
      TPin& pin = AddPin(QString::fromLatin1(p.Description), QString::fromLatin1(p.Name),
                         !p.Difference ? 0 : mode == 3 ? -127 : -128,
                         !p.Difference ? 255 : mode == 3 ? 128 : 127, true);
      // Mode 1 marks a difference pin for the conversion in MachEsJetzt.
      pin.Mode = p.Difference ? 1 : 0;
    }
    SetInputPort(true);
  });
}

void THT_USB_8841AInPort::MachEsJetzt() {
  if (!Running || !Due() || CardIndex == kNoCard) return;
  // The stored pins may be more than the mode has: the read never goes beyond the mode's
  // inputs and the buffer.
  std::array<uint8_t, 5> buffer{};
  // Example: mode 1 with four stored pins gives n = 3, and the call reads 4 bytes.
  const size_t n = std::min({Pins.size(), kModePins[std::min<uint8_t>(InputMode, 3)].size(),
                             buffer.size() - 1});
  // Reads n + 1 bytes; the first is skipped, so input k is at buffer[k + 1].
  Calls->I2C_ReadBlock(CardIndex, kConverter, buffer.data(), int32_t(n + 1));
  for (size_t k = 0; k < n; ++k) {
    uint8_t b = buffer[k + 1];
    if (Pins[k]->Mode == 1) b = uint8_t(b - 128);  // two's complement to offset binary
    Pins[k]->SetFromRaw(b);
  }
}

void THT_USB_8841AOutPort::Create() {
  THtUsbPort::Create();
  // One DA pin, raw, spanning 0..2.5.
  AddPin(QStringLiteral("DA"), QStringLiteral("DA"), 0, 2.5, true);
}

void THT_USB_8841AOutPort::MachEsJetzt() {
  if (!Running || !Due() || CardIndex == kNoCard) return;
  const TPin* pin = PinAt(*this, 0);
  // The block is the analog input's control byte (0 without one) followed by the DA pin's raw
  // value.
  const uint8_t block[2] = {ControlByte ? *ControlByte : uint8_t(0),
                            uint8_t(pin ? pin->ValueToRaw() : 0)};
  Calls->I2C_WriteBlock(CardIndex, kConverter, block, 2);
}

void THT_USB_32In32OutDOutPort::MachEsJetzt() {
  if (!Running || !Due() || CardIndex == kNoCard) return;
  const uint32_t bits = GetBits32();
  // The last two bytes of the block mean nothing to the card: they go as zeros.
  const uint8_t block[6] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16),
                            uint8_t(bits >> 24), 0, 0};
  Calls->PB_WriteBlockInc(CardIndex, 0, block, 6);
}

void THT_USB_32In32OutDInPort::MachEsJetzt() {
  if (!Running || !Due() || CardIndex == kNoCard) return;
  uint8_t b[4] = {0, 0, 0, 0};
  Calls->PB_ReadBlockInc(CardIndex, 0, b, 4);
  // Bytes are joined low byte first, as they were written.
  SetBits32(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void THtUsbCard::LocateDevice() {
  TDeviceKeyInterface::LocateDevice();
  // The card number is the low byte of the base address.
  FFoundCard = uint8_t(BaseAddress);
  // kNoCard leaves every port idle during the run.
  CardIndex = FindCard(Model(), FFoundCard);
}

void THtUsbCard::AddRows(TPropScrollbox& props) {
  props.AddSpinProp(Translate(QStringLiteral("Karte")) + QStringLiteral(" # [0..31]"),
                    BaseAddressValue, 60, HighestBaseAddress(), 0);
}

void THtUsbCard::SimStart() {
  const THtCardModel& model = Model();
  // The base address is applied before the ports receive the card index.
  PropagateBaseAddress();
  for (auto& port : Ports) {
    auto& card = static_cast<THtUsbPort&>(*port);
    card.CardIndex = CardIndex;
    card.Calls = &model.Calls;
    // Starting from the current tick makes each port's first exchange wait one full gate.
    card.LastTime = GetTickCount();
  }
  // Nothing is opened without a found card and a loaded library.
  if (CardIndex != kNoCard && model.Library().Loaded()) {
    // Two devices on one card share its open.
    if (FOpened.Join(model.Held.Share, CardIndex)) {
      // Only when Join returns true does this device open and enable the index.
      model.Calls.OpenDevice(CardIndex, kKind, 0, 0);
      model.Calls.SetDeviceEnabled(CardIndex, 1);
    }
    // Recording the card lets FindCard recognize this held index later without probing it.
    model.Held.Card[CardIndex] = FFoundCard;
  }
  TDeviceKeyInterface::SimStart();
}

// Closes the index the start opened, whatever card the dialog has chosen since.
void THtUsbCard::SimStop() {
  TDeviceKeyInterface::SimStop();
  const THtCardModel& model = Model();
  FOpened.Leave([&model](uint8_t index) {
    // Only models with ClosesAtStop close the index; the 8841 model does not.
    if (model.ClosesAtStop && model.Library().Loaded()) model.Calls.CloseDevice(index);
  });
}

const THtCardModel& THT_USB_8841::Model() const { return kHt8841Model; }

THT_USB_8841AInPort& THT_USB_8841::AnalogIn() const {
  // The analog input is the third port, after DO and DI in Create's order.
  return static_cast<THT_USB_8841AInPort&>(*Ports[2]);
}

void THT_USB_8841::Create() {
  THtUsbCard::Create();
  Name = QStringLiteral("OUT8-IN8-AD4-DA");
  auto& out = AddPort<THT_USB_8841DOutPort>(*this);
  MakeNumberedPort(out, TPortKind::DigitalOutputs, QStringLiteral("DO "), QStringLiteral("DO"), 1,
                   8);
  auto& in = AddPort<THT_USB_8841DInPort>(*this);
  MakeNumberedPort(in, TPortKind::DigitalInputs, QStringLiteral("DI "), QStringLiteral("DI"), 0,
                   7);
  auto& analogIn = AddPort<THT_USB_8841AInPort>(*this);
  SetPortKind(analogIn, TPortKind::AnalogueInputs);
  analogIn.SetInputMode(0);
  auto& analogOut = AddPort<THT_USB_8841AOutPort>(*this);
  SetPortKind(analogOut, TPortKind::AnalogueOutputs);
  // Links DIn to the byte DOut reads, and AOut to the control byte the analog input gets at start.
  in.InputByte = &out.InputByte;
  analogOut.ControlByte = &analogIn.ControlByte;
  CompletePorts(*this);
}

void THT_USB_8841::getKonfigData() {
  THtUsbCard::getKonfigData();
  static const QStringList modes = LatinTexts(kModeCaptions);
  ModeIndex = AnalogIn().InputMode;
  if (TDefault_Dlg* d = PropDialog()) {
    TComboProp* row = PinsRow(
        d->Props->AddComboProp(Translate(QStringLiteral("Modus")), ModeIndex, 180, modes));
    // A combo change applies the mode at once instead of waiting for SetKonfigData.
    QObject::connect(row->Ed()->Combo, &QComboBox::currentIndexChanged, row->Ed()->Combo,
                     [this](int index) { ModeChanged(index); });
  }
  // Applies the current mode once right after the row is built.
  ModeChanged(ModeIndex);
}

// The pins dialog shows the new inputs at once.
void THT_USB_8841::ModeChanged(int32_t mode) {
  // Indexes outside 0..3, such as -1 for an empty combo, are ignored.
  if (mode < 0 || mode > 3) return;
  AnalogIn().SetInputMode(uint8_t(mode));
  RebuildPinList();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void THT_USB_8841::SetKonfigData() {
  THtUsbCard::SetKonfigData();
  // A stored index outside 0..3 is clamped, so -1 becomes mode 0.
  AnalogIn().SetInputMode(uint8_t(std::clamp(ModeIndex, 0, 3)));
  RebuildPinList();
}

void THT_USB_8841::SimStart() {
  THT_USB_8841AInPort& analogIn = AnalogIn();
  // Set before the base start so AOut's first write carries it: mode 2 gives 0x44 + 0x20 = 0x64.
  analogIn.ControlByte = uint8_t(0x44 + 0x10 * std::min<uint8_t>(analogIn.InputMode, 3));
  THtUsbCard::SimStart();
}

void THT_USB_8841::writeToStream(TStream& stream, TWriter& writer) {
  THtUsbCard::writeToStream(stream, writer);
  // The mode is written after the base record, in the order readFromStream expects.
  writer.WriteInteger(AnalogIn().InputMode);
}

// The pins come from the stored port record; the mode only names how to read them.
void THT_USB_8841::readFromStream(TStream& stream, TReader& reader) {
  THtUsbCard::readFromStream(stream, reader);
  // Sets only the field, without SetInputMode, so the loaded pins are not rebuilt.
  AnalogIn().InputMode = uint8_t(std::clamp(reader.ReadInteger(), 0, 3));
}

const THtCardModel& THT_USB_32In32Out::Model() const { return kHt32In32OutModel; }

void THT_USB_32In32Out::Create() {
  THtUsbCard::Create();
  Name = QStringLiteral("USB IN32-OUT32");
  MakeNumberedPort(AddPort<THT_USB_32In32OutDOutPort>(*this), TPortKind::DigitalOutputs,
                   QStringLiteral("OUT "), QStringLiteral("DO"), 1, 32);
  MakeNumberedPort(AddPort<THT_USB_32In32OutDInPort>(*this), TPortKind::DigitalInputs,
                   QStringLiteral("IN "), QStringLiteral("DI"), 0, 31);
  CompletePorts(*this);
}

void THT_USB_32In32Out::SimStart() {
  // The run starts with port 0, the output port.
  NextPort = 0;
  THtUsbCard::SimStart();
}

// Output and input take turns, one port per cycle.
void THT_USB_32In32Out::MachEsJetzt() {
  if (IsWaiting() || NextPort >= Ports.size()) return;
  Ports[NextPort]->MachEsJetzt();
  // Switches between ports 0 and 1.
  NextPort = 1 - NextPort;
}

const THtCardModel& THT_USB_REL::Model() const { return kHtRelModel; }

void THT_USB_REL::Create() {
  THtUsbCard::Create();
  Name = Lang3("USB-Relaiskarte", "USB relay card", "Carte relais USB");
  auto& out = AddPort<THT_USB_8841DOutPort>(*this);
  MakeNumberedPort(out, Lang3("Relais", "Relays", "Relais"), false,
                   Lang3("Relais ", "Relay ", "Relais "), QStringLiteral("R"), 1, 8);
  auto& in = AddPort<THT_USB_8841DInPort>(*this);
  MakeNumberedPort(in, TPortKind::DigitalInputs, QStringLiteral("Digital IN "),
                   QStringLiteral("DI"), 0, 7);
  // The same link as on the 8841: the input port shows the byte that PB_ReadByte returns to the
  // relay port.
  in.InputByte = &out.InputByte;
  CompletePorts(*this);
  HelpContext = 37000;
}
