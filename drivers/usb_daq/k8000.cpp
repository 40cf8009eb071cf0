/*
 * Drives one K8000 card through K8D.dll, whose entry points are bound once into a module-wide
 * table. The configuration dialog splits BaseAddress into a printer port choice and a card choice,
 * then joins them back. At start the library is loaded, the first running card starts it, the port
 * is selected and all I/O is set to outputs; at stop the last card to leave stops it. Exchanges
 * are gated to 500 ms and then passed to the base class. Each port addresses its card's chips and
 * channels by the card number in its copy of BaseAddress.
 */
#include "drivers/usb_daq/k8000.h"

#include <cstdlib>
#include <iterator>

#include "core/language.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/pin_editor.h"
#include "platform/clock.h"
#include "platform/dynlib.h"

namespace {

constexpr uint32_t kIntervalMs = 500;
// Printer port addresses for LPT 1..3, picked by the low digit of BaseAddress.
constexpr uint16_t kPrinterPorts[] = {0x378, 0x278, 0x3BC};
constexpr int kCards = 4;
// What "SelectI2CprinterPort" takes for LPT1, LPT2, LPT3.
constexpr int32_t kPortSelection[] = {1, 2, 0};

struct {
  int32_t (*ReadADchannel)(int32_t channel) = nullptr;
  void (*OutputDACchannel)(int32_t channel, int32_t raw) = nullptr;
  void (*OutputDAchannel)(int32_t channel, int32_t raw) = nullptr;
  int32_t (*ReadIOchip)(int32_t chip) = nullptr;
  void (*IOoutput)(int32_t chip, int32_t byte) = nullptr;
  void (*ConfigAllIOasOutput)() = nullptr;
  void (*Start_K8000)() = nullptr;
  void (*Stop_K8000)() = nullptr;
  void (*SelectI2CprinterPort)(int32_t port) = nullptr;
} K8D;

bool K8000Loaded() { return K8000Library().Loaded(); }

}  // namespace

TVendorLibrary& K8000Library() {
  static TVendorLibrary library(QStringLiteral("K8D.dll"),
                                {{"ReadADchannel", &K8D.ReadADchannel},
                                 {"OutputDACchannel", &K8D.OutputDACchannel},
                                 {"OutputDAchannel", &K8D.OutputDAchannel},
                                 {"ReadIOchip", &K8D.ReadIOchip},
                                 {"IOoutput", &K8D.IOoutput},
                                 {"ConfigAllIOasOutput", &K8D.ConfigAllIOasOutput},
                                 {"Start_K8000", &K8D.Start_K8000},
                                 {"Stop_K8000", &K8D.Stop_K8000},
                                 {"SelectI2CprinterPort", &K8D.SelectI2CprinterPort}});
  return library;
}

void TK8000::Create() {
  TDeviceKeyInterface::Create();
  Name = QStringLiteral("Velleman K8000");
  ReplacePorts<TK8000_DOutPort, TK8000_DInPort, TK8000_AInPort, TK8000_AOutPort>(*this);
}

void TK8000::getKonfigData() {
  TDeviceKeyInterface::getKonfigData();
  // The lists are filled the first time the dialog is built and reused afterwards.
  if (FPortList.isEmpty()) {
    FPortList << QStringLiteral("LPT 1 ($378)") << QStringLiteral("LPT 2 ($278)")
              << QStringLiteral("LPT 3 ($3BC)");
    for (int n = 0; n < kCards; ++n)
      FCardList << Translate(QStringLiteral("Karte")) + QStringLiteral(" #") + QString::number(n);
  }
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // For example, BaseAddress 0x21 shows port choice 1 (LPT 2) and card 2.
  BaseAddressValue = BaseAddress & 15;
  CardSetting = (BaseAddress >> 4) & 15;
  if (TDefault_Dlg* d = PropDialog()) {
    d->Props->AddComboProp(QStringLiteral("Port [LPT]"), BaseAddressValue, 140, FPortList);
    d->Props->AddComboProp(Translate(QStringLiteral("Karte")), CardSetting, 140, FCardList);
  }
}

void TK8000::SetKonfigData() {
  TDeviceKeyInterface::SetKonfigData();
  // Card 2 on LPT 2 gives 2 * 16 + 1 = 33, that is 0x21.
  BaseAddress = uint16_t(CardSetting * 16 + (BaseAddressValue & 15));
}

uint16_t TK8000::HighestBaseAddress() const {
  // 3 * 16 + 3 - 1 = 50, that is 0x32: card 3 on LPT 3.
  return uint16_t((kCards - 1) * 16 + std::size(kPrinterPorts) - 1);
}

bool TK8000::TakesBaseAddress(uint16_t number) const {
  // For example, 0x13 is refused because port digit 3 is past LPT 3, and 0x40 because there is no
  // card 4.
  return (number & 15) < std::size(kPrinterPorts) && (number >> 4) < kCards;
}

QString TK8000::DeviceKey() const {
  // Two upper-case hex digits, card then port: card 3 on LPT 2 gives "31".
  return QStringLiteral("%1").arg(BaseAddress & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

int32_t TK8000::RequestPortAccess() {
  const unsigned index = BaseAddress & 15;
  // Four addresses from the chosen printer port; an index past LPT 3 grants nothing and returns 0.
  return index < 3 ? GrantCardPorts(kPrinterPorts[index], 4) : 0;
}

namespace {

// The library's start and stop are for every card: the first running card starts it, the last
// one stops it, so that a card stopped during a run leaves the others working.
TRunShare<int>& RunningCards() {
  static TRunShare<int> cards;
  return cards;
}

}  // namespace

void TK8000::SimStart() {
  // Without the library the device stays inactive for this run.
  if (!K8000Library().Load()) return;
  PropagateBaseAddress();
  // Only the card that joins first calls Start_K8000; the cards after it only join.
  if (FStarted.Join(RunningCards(), 0)) K8D.Start_K8000();
  const unsigned index = BaseAddress & 15;
  // For example, LPT 1 selects 1 and LPT 3 selects 0, taken from kPortSelection.
  if (index < 3) K8D.SelectI2CprinterPort(kPortSelection[index]);
  K8D.ConfigAllIOasOutput();
  // Starting the gate now keeps the first exchange at least 500 ms after the start.
  LastExchange = GetTickCount();
  TDeviceKeyInterface::SimStart();
}

void TK8000::SimStop() {
  TDeviceKeyInterface::SimStop();
  // Leave runs the stop for the last card to go; the load check avoids calling into a library that
  // is not loaded.
  FStarted.Leave([](int) {
    if (K8000Loaded()) K8D.Stop_K8000();
  });
}

void TK8000::MachEsJetzt() {
  if (!Running || !K8000Loaded()) return;
  const uint32_t now = GetTickCount();
  // The gap is taken as an absolute difference, so after the tick count wraps the gap is large and
  // the exchange goes ahead.
  if (std::abs(int64_t(now) - int64_t(LastExchange)) < kIntervalMs) return;
  LastExchange = now;
  TDeviceKeyInterface::MachEsJetzt();
}

void TK8000_DOutPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::DigitalOutputs, QStringLiteral("IO"), 1, 16);
}

void TK8000_DOutPort::MachEsJetzt() {
  const uint16_t mask = GetBits16();
  // Each card owns two I/O chips. For example, card 1 with mask 0x1234 writes 0x34 to chip 2 and
  // 0x12 to chip 3.
  const int32_t chip = 2 * Card();
  const auto write = [](TLastWritten<uint8_t>& last, int32_t chip, uint8_t byte) {
    if (!last.Due(byte)) return;
    K8D.IOoutput(chip, byte);
    last.Take(byte);
  };
  write(LastLow, chip, uint8_t(mask));
  write(LastHigh, chip + 1, uint8_t(mask >> 8));
}

void TK8000_DInPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::DigitalInputs, QStringLiteral("IO"), 1, 16);
}

void TK8000_DInPort::MachEsJetzt() {
  const int32_t chip = 2 * Card();
  const int32_t low = K8D.ReadIOchip(chip) & 255;
  const int32_t high = K8D.ReadIOchip(chip + 1) & 255;
  SetBits16(uint16_t(high * 256 + low));
}

void TK8000_AInPort::Create() {
  TIOPort::Create();
  MakeNumberedPort(*this, TPortKind::AnalogueInputs, QStringLiteral("AD "), QStringLiteral("AD"),
                   1, 4, 0, 5, true);
}

void TK8000_AInPort::MachEsJetzt() {
  for (size_t i = 0; i < 4; ++i) {
    // Channels are numbered from 1, four to a card, so card 2 reads channels 9..12.
    const int32_t raw = K8D.ReadADchannel(4 * Card() + int32_t(i) + 1);
    if (TPin* pin = PinAt(*this, i)) pin->SetFromRaw(uint16_t(raw));
  }
}

void TK8000_AOutPort::Create() {
  TIOPort::Create();
  Name = PortKindName(TPortKind::AnalogueOutputs);
  // Eight six-bit DAC pins with raw codes 0..63 over 0..10; DA1 is added after them, at index 8,
  // over 0..2.55.
  for (int n = 1; n <= 8; ++n)
    AddPin(QStringLiteral("DAC %1").arg(n), QStringLiteral("DAC%1").arg(n), 0, 10, true).RawMax =
        63;
  AddPin(QStringLiteral("DA1"), QStringLiteral("DA1"), 0, 2.55, true);
  SetInputPort(false);
}

void TK8000_AOutPort::MachEsJetzt() {
  const int32_t card = Card();
  for (size_t i = 0; i < Pins.size() && i < 9; ++i) {
    TPin& pin = *Pins[i];
    const uint16_t raw = pin.ValueToRaw();
    // An unchanged code is skipped; a changed one is recorded before the call.
    if (!pin.WriteDue(raw)) continue;
    pin.TakeWritten(raw);
    // DAC channels count eight to a card from 1, so card 1, pin index 3 goes to channel 12. DA1
    // goes to channel card + 1.
    if (i < 8)
      K8D.OutputDACchannel(8 * card + int32_t(i) + 1, raw);
    else
      K8D.OutputDAchannel(card + 1, raw);
  }
}
