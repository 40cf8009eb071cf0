/*
 * Reads five A/D modules whose bits are clocked over a COM port's modem lines. Each module comes
 * in two forms: a register form that writes the UART at a hex base address, and a line form on the
 * shared serial port object. Each model's bit protocol is written once against TClockLines. The
 * port templates choose the line access and the register options per model and form. They keep the
 * channel to convert in Channel, and for the Conrad and SERAI 6-10 modules they space the
 * exchanges through LastExchange.
 */
#include "drivers/serial/clocked/converters.h"

#include <type_traits>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/clock.h"
#include "platform/port_io.h"

namespace {

// The register access of each module.
constexpr TUartOptions kAds12Uart{false, 1, 0, 0xB0};  // a break's end also clears bits 0 .. 3
// Every register write is issued ten times.
constexpr TUartOptions kConrad8Uart{false, 10, 0, 0xBF};
constexpr TUartOptions kSeraiUart{false, 1, 0, 0xBF};
// The modem control register is written whole from the cached value, with two dummy reads after
// every edge.
constexpr TUartOptions kSeraiWholeMcrUart{true, 1, 2, 0xBF};

// A reading for the channel just converted.
void StoreCurrent(TIOPort& port, uint8_t& channel, uint8_t count, uint16_t raw) {
  if (TPin* pin = PinAt(port, channel)) pin->SetFromRaw(raw);
  // Moves to the next channel, wrapping at count; with count 8, channel 7 goes to 0.
  channel = uint8_t(channel + 1 >= count ? 0 : channel + 1);
}

// A reading that belongs to the channel addressed one exchange earlier.
void StorePrevious(TIOPort& port, uint8_t& channel, uint8_t count, uint16_t raw) {
  // The reading belongs to the channel before, so channel 0's reading goes to count - 1. For
  // example, a Conrad exchange sent for channel 3 stores pin 2 and moves on to channel 4.
  if (TPin* pin = PinAt(port, channel == 0 ? count - 1 : channel - 1u)) pin->SetFromRaw(raw);
  channel = uint8_t(channel + 1 >= count ? 0 : channel + 1);
}

// At most one conversion every gapMs.
void Conrad8Step(TIOPort& port, TClockLines& lines, uint8_t& channel, uint32_t& last,
                 uint32_t gapMs) {
  if (!TickPassed(last, gapMs)) return;
  // The spacing restarts even while the lines are closed.
  last = GetTickCount();
  if (!lines.IsOpen()) return;
  StorePrevious(port, channel, 8, Conrad8Convert(lines, channel));
}

// At most one conversion every 3 ms, and none while the module is not ready (DSR off); the
// spacing restarts either way.
void Serai610Step(TIOPort& port, TClockLines& lines, uint8_t& channel, uint32_t& last) {
  // Unlike Conrad8Step, closed lines leave the spacing untouched.
  if (!lines.IsOpen() || !TickPassed(last, 3)) return;
  last = GetTickCount();
  if (!lines.Dsr()) return;
  StorePrevious(port, channel, 6, Serai610Convert(lines, channel));
}

void Serai610Idle(TClockLines& lines) {
  lines.Rts(false);
  lines.Dtr(false);
  lines.Break(true);
}

void AddAds12Pins(TIOPort& port) {
  AddNumberedPins(port, Lang3("Kanal ", "Channel ", "Canal "), QStringLiteral("IN"), 0, 7, 0,
                  4.095);
  // Raw full scale is 4095 for the 0 .. 4.095 range.
  for (auto& pin : port.Pins) pin->RawMax = 4095;
  port.SetInputPort(true);
}

void AddConrad8Pins(TIOPort& port) {
  AddNumberedPins(port, Lang3("Kanal ", "Channel ", "Canal "), QStringLiteral("K"), 0, 7, 0, 5,
                  true);
  // Full scale is 4096 here, unlike the other models.
  for (auto& pin : port.Pins) pin->RawMax = 4096;
  port.SetInputPort(true);
}

void AddSerai812Pins(TIOPort& port, const QString& prefix) {
  AddNumberedPins(port, Lang3("Kanal ", "Channel ", "Canal "), prefix, 1, 8, 0, 4.095, true);
  for (auto& pin : port.Pins) pin->RawMax = 4095;
  port.SetInputPort(true);
}

void AddSerai610Pins(TIOPort& port) {
  static constexpr Extended kRanges[6][2] = {{-5, 5}, {0, 10}, {-10, 10},
                                             {-10, 10}, {0, 10}, {-5, 5}};
  const QString description = Lang3("Klemme ", "Connector ", "Connecteur ");
  for (int i = 0; i < 6; ++i) {
    TPin& pin = port.AddPin(description + QString::number(i + 2),
                            QStringLiteral("K%1").arg(i + 2), kRanges[i][0], kRanges[i][1], true);
    // Ten-bit readings, matching the ten bits Serai610Convert clocks in.
    pin.RawMax = 1023;
  }
  port.SetInputPort(true);
}

void AddSerai18Pins(TIOPort& port) {
  port.AddPin(Lang3("Eingang E1", "Input E1", "Entrée E1"), QStringLiteral("E1"), 0, 5, true);
  port.SetInputPort(true);
}

}  // namespace

// --- bit protocols ---

uint8_t Ads12ControlByte(uint8_t channel) {
  // For example, channel 3 gives 0x40 from bit 0 and 0x10 from bits 1 and 2, so 0xDE; channel 6
  // gives 0xBE.
  return uint8_t(0x8E | ((channel & 1) << 6) | ((channel & 6) << 3));
}

namespace {

void Ads12Request(TClockLines& lines, uint8_t channel) {
  lines.Break(true);
  lines.Rts(false);
  lines.Dtr(false);
  lines.Break(false);
  lines.Break(false);
  const uint8_t control = Ads12ControlByte(channel);
  // The control byte goes out on DTR, most significant bit first, with one RTS pulse per bit.
  for (int bit = 7; bit >= 0; --bit) {
    lines.Dtr(control & (1u << bit));
    lines.Rts(true);
    lines.Rts(false);
  }
  lines.Dtr(false);
  lines.Break(true);
}

// Twelve bits, most significant first, then four that must be 0: a 1 among them reads 10000.
uint16_t Ads12Result(TIOPort& port, TClockLines& lines) {
  lines.Dtr(false);
  lines.Break(false);
  uint16_t result = 0;
  for (int n = 15; n >= 0; --n) {
    lines.Rts(true);
    port.WaitMs(-0.001);
    lines.Rts(false);
    port.WaitMs(-0.001);
    // The bit is inverted: CTS on reads as 0 and leaves the result alone.
    if (lines.Cts()) continue;
    // Bits 15 .. 4 become result bits 11 .. 0. A 1 among the last four replaces the result with
    // 10000, outside the 12-bit range.
    if (n >= 4)
      result |= uint16_t(1u << (n - 4));
    else
      result = 10000;
  }
  lines.Break(true);
  lines.Dtr(false);
  return result;
}

}  // namespace

void Ads12Scan(TIOPort& port, TClockLines& lines, uint8_t& channel) {
  // Eight conversions per call, so every channel is read each cycle, starting where the last call
  // left off.
  for (int i = 0; i < 8; ++i) {
    if (!lines.IsOpen()) return;
    Ads12Request(lines, channel);
    // A 2 ms wait between the request and the result.
    port.WaitMs(2);
    // Checked again after the wait, so that a line closed meanwhile ends the scan.
    if (!lines.IsOpen()) return;
    StoreCurrent(port, channel, 8, Ads12Result(port, lines));
  }
}

uint16_t Conrad8Convert(TClockLines& lines, uint8_t channel) {
  const bool c0 = channel & 1, c1 = channel & 2, c2 = channel & 4;
  // Twelve bits per exchange: a 1, then the channel bits in the order 0, 2, 1, then fixed bits.
  const bool command[12] = {true, c0, c2, c1, true, true, true, false, true, true, true, true};
  uint16_t result = 0;
  for (int i = 1; i <= 12; ++i) {
    lines.Dtr(false);
    lines.Rts(command[i - 1]);
    lines.Dtr(true);
    // The bit is inverted: CTS off sets it. i = 1 sets bit 11 and i = 12 sets bit 0.
    if (!lines.Cts()) result |= uint16_t(1u << (12 - i));
  }
  lines.Rts(false);
  lines.Rts(true);
  return result;
}

uint8_t Serai812ControlByte(uint8_t channel) {
  static constexpr uint8_t k[8] = {7, 3, 6, 2, 5, 1, 4, 0};
  // For example, channel 0 gives 0x8E + 0x70 = 0xFE and channel 1 gives 0xBE.
  return uint8_t(0x8E + (k[channel & 7] << 4));
}

uint8_t Serai812Transfer(TClockLines& lines, uint8_t out) {
  uint8_t in = 0;
  for (unsigned mask = 0x80; mask; mask >>= 1) {
    // Each bit goes out on RTS, is clocked by a DTR pulse and is read back from CTS after the
    // falling edge, most significant first.
    lines.Rts(out & mask);
    lines.Settle();
    lines.Dtr(true);
    lines.Settle();
    lines.Dtr(false);
    lines.Settle();
    if (lines.Cts()) in = uint8_t(in | mask);
  }
  lines.Rts(false);
  return in;
}

uint16_t Serai812ReadResult(TClockLines& lines) {
  uint16_t raw = 0;
  for (int i = 0; i < 16; ++i) {
    lines.Dtr(true);
    lines.Settle();
    lines.Dtr(false);
    lines.Settle();
    // Sixteen clocks, of which only the first twelve are read; bit i goes to 2048 >> i, so i = 0
    // is bit 11.
    if (i < 12 && lines.Cts()) raw |= uint16_t(2048u >> i);
  }
  return raw;
}

uint16_t Serai610Convert(TClockLines& lines, uint8_t channel) {
  lines.Dtr(false);
  // The channel's four bits go out on the first four of the ten clocks, bit 3 first; channel 5
  // sends 0, 1, 0, 1 and then zeros.
  uint32_t v = uint32_t(channel) << 4;
  uint16_t result = 0;
  for (int i = 0; i < 10; ++i) {
    lines.Rts(v & 0x80);
    result = uint16_t(result * 2);
    lines.Dtr(true);
    // CTS is read while DTR is high and shifted in most significant first.
    if (lines.Cts()) ++result;
    lines.Dtr(false);
    v *= 2;
  }
  return result;
}

uint8_t Serai18Convert(TClockLines& lines) {
  // An RTS pulse comes first. After it, each bit is read from CTS before its DTR clock.
  lines.Rts(true);
  lines.Settle();
  lines.Rts(false);
  lines.Settle();
  uint8_t result = 0;
  for (unsigned mask = 0x80; mask; mask >>= 1) {
    if (lines.Cts()) result = uint8_t(result | mask);
    lines.Dtr(true);
    lines.Settle();
    lines.Dtr(false);
    lines.Settle();
  }
  return result;
}

// --- register form ---

void TUartConverter::Create() {
  TIOInterface::Create();
  // 0x3F8, which the dialog's caption lists as COM1.
  BaseAddress = 0x3F8;
}

int32_t TUartConverter::RequestPortAccess() {
  return PortAccessDriver().SetPortRangeAccess(BaseAddress, uint16_t(BaseAddress + AccessRange()),
                                               true);
}

void TUartConverter::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog()) {
    d->Props->AddCaptionProp(QStringLiteral("COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8"));
    d->Props->AddHexProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [COM]"),
                         BaseAddressText, 50);
  }
}

void TUartConverter::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // The dialog's hex text becomes the base address, which is then passed to the port.
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
}

void TUartConverter::PropagateBaseAddress() {
  if (!Ports.empty()) Ports[0]->BaseAddress = BaseAddress;
}

// --- the ports ---

namespace {

using TUartPort = TAInPort;
using TLinePort = TSerialPort;

void AddConverterPins(TIOPort& port, TConverterModel model, bool lineForm) {
  switch (model) {
    case TConverterModel::Ads12: return AddAds12Pins(port);
    case TConverterModel::Conrad8: return AddConrad8Pins(port);
    case TConverterModel::Serai812:
      return AddSerai812Pins(port, lineForm ? Lang3("K", "CH", "C") : QStringLiteral("CH"));
    case TConverterModel::Serai610: return AddSerai610Pins(port);
    case TConverterModel::Serai18: return AddSerai18Pins(port);
  }
}

}  // namespace

template <class TBasePort, TConverterModel Model>
void TConverterPort<TBasePort, Model>::Create() {
  TBasePort::Create();
  constexpr bool lineForm = std::is_same_v<TBasePort, TLinePort>;
  // In the line form the port is named as analogue inputs.
  if constexpr (lineForm) this->Name = PortKindName(TPortKind::AnalogueInputs);
  AddConverterPins(*this, Model, lineForm);
}

// Most ports set nothing at start.
template <class TBasePort, TConverterModel Model>
void TConverterPort<TBasePort, Model>::SimStart() {
  TBasePort::SimStart();
}

template <>
void TConverterPort<TUartPort, TConverterModel::Ads12>::MachEsJetzt() {
  // The register access is built each cycle from the port's base address; all state between cycles
  // is in Channel.
  TUartLines lines(BaseAddress, kAds12Uart);
  Ads12Scan(*this, lines, Channel);
}

template <>
void TConverterPort<TLinePort, TConverterModel::Ads12>::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  TCommLines lines(*Comm);
  Ads12Scan(*this, lines, Channel);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Conrad8>::MachEsJetzt() {
  TUartLines lines(BaseAddress, kConrad8Uart);
  // 3 ms spacing here, 2 ms in the line form.
  Conrad8Step(*this, lines, Channel, LastExchange, 3);
}

template <>
void TConverterPort<TLinePort, TConverterModel::Conrad8>::MachEsJetzt() {
  if (!Comm) return;
  TCommLines lines(*Comm);
  Conrad8Step(*this, lines, Channel, LastExchange, 2);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Serai812>::SimStart() {
  TUartPort::SimStart();
  TUartLines lines(BaseAddress, kSeraiWholeMcrUart);
  // Leaves DTR and RTS off and the break on before the first exchange. Both writes are whole, so
  // the registers' other bits are cleared.
  lines.Write(TUartLines::kMcr, 0);
  lines.Write(TUartLines::kLcr, 0x40);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Serai812>::MachEsJetzt() {
  TUartLines lines(BaseAddress, kSeraiWholeMcrUart);
  if (!lines.IsOpen()) return;
  Serai812Transfer(lines, Serai812ControlByte(Channel));
  const uint8_t high = Serai812Transfer(lines, 0);
  const uint8_t low = Serai812Transfer(lines, 0);
  // For example, high 0xAB and low 0xC0 give 0xABC: the high byte and the upper four bits of the
  // low byte.
  StoreCurrent(*this, Channel, 8, uint16_t(high * 16 + (low >> 4)));
}

template <>
void TConverterPort<TLinePort, TConverterModel::Serai812>::SimStart() {
  TLinePort::SimStart();
  if (!CommOpen(*this)) return;
  CommSetBreak(*Comm, true);
  CommSetDTR(*Comm, false);
  CommSetRTS(*Comm, false);
}

template <>
void TConverterPort<TLinePort, TConverterModel::Serai812>::MachEsJetzt() {
  // A port that is still waiting skips the cycle.
  if (!CommOpen(*this) || Waiting) return;
  // Waits 0.01 ms on this port after every edge.
  TCommLines lines(*Comm, this, 0.01);
  Serai812Transfer(lines, Serai812ControlByte(Channel));
  WaitMs(0.01);
  const uint16_t raw = Serai812ReadResult(lines);
  // Stored to the channel just sent, and the channel then wraps after 7.
  if (TPin* pin = PinAt(*this, Channel)) pin->SetFromRaw(raw);
  WaitMs(1);
  Channel = uint8_t(Channel >= 7 ? 0 : Channel + 1);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Serai610>::SimStart() {
  TUartPort::SimStart();
  TUartLines lines(BaseAddress, kSeraiUart);
  if (!lines.IsOpen()) return;
  // 8 data bits, 1 stop bit, no parity at divisor 12; interrupts off.
  lines.Write(TUartLines::kLcr, 0x80);
  lines.Write(0, 12);
  lines.Write(1, 0);
  lines.Write(TUartLines::kLcr, 0x03);
  lines.Write(1, 0);
  lines.Write(TUartLines::kMcr, 0);
  // Three reads of offset 0 take whatever the receive buffer held.
  for (int i = 0; i < 3; ++i) lines.Read(0);
  Serai610Idle(lines);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Serai610>::MachEsJetzt() {
  TUartLines lines(BaseAddress, kSeraiUart);
  Serai610Step(*this, lines, Channel, LastExchange);
}

template <>
void TConverterPort<TLinePort, TConverterModel::Serai610>::SimStart() {
  TLinePort::SimStart();
  if (!CommOpen(*this)) return;
  TCommLines lines(*Comm);
  Serai610Idle(lines);
}

template <>
void TConverterPort<TLinePort, TConverterModel::Serai610>::MachEsJetzt() {
  if (!Comm) return;
  TCommLines lines(*Comm);
  Serai610Step(*this, lines, Channel, LastExchange);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Serai18>::SimStart() {
  TUartPort::SimStart();
  // Break on; the whole write clears the other line-control bits.
  TUartLines(BaseAddress, kSeraiWholeMcrUart).Write(TUartLines::kLcr, 0x40);
}

template <>
void TConverterPort<TUartPort, TConverterModel::Serai18>::MachEsJetzt() {
  TUartLines lines(BaseAddress, kSeraiWholeMcrUart);
  if (!lines.IsOpen()) return;
  // Eight bits give a raw reading of 0 .. 255.
  if (TPin* pin = PinAt(*this, 0)) pin->SetFromRaw(Serai18Convert(lines));
}

template <>
void TConverterPort<TLinePort, TConverterModel::Serai18>::SimStart() {
  TLinePort::SimStart();
  if (CommOpen(*this)) CommSetBreak(*Comm, true);
}

template <>
void TConverterPort<TLinePort, TConverterModel::Serai18>::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  TCommLines lines(*Comm);
  if (TPin* pin = PinAt(*this, 0)) pin->SetFromRaw(Serai18Convert(lines));
  // 5 ms after each reading.
  WaitMs(5);
}

// --- the devices ---

namespace {

// The module's name; only the Conrad interface's differs between the forms.
QString ConverterName(TConverterModel model, bool lineForm) {
  switch (model) {
    case TConverterModel::Ads12:
      return Lang3("ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12");
    case TConverterModel::Conrad8:
      return lineForm ? Lang3("Conrad 8-Kanal", "Conrad 8 Channel", "8 canaux Conrad")
                      : Lang3("Conrad 8-Kanal-Interface", "Conrad 8-Channel-Interface",
                              "Interface Conrad 8 Canaux");
    case TConverterModel::Serai812: return QStringLiteral("SERAI 8-12");
    case TConverterModel::Serai610: return QStringLiteral("SERAI 6-10");
    case TConverterModel::Serai18: return QStringLiteral("SERAI 1-8");
  }
  // Reached only by a value outside the enum's cases.
  return {};
}

// The SERAI 1-8 of the register form and the Conrad interface of the line form give their port
// a name of their own.
bool NamesItsPort(TConverterModel model, bool lineForm) {
  // True only for the Conrad interface in the line form and the SERAI 1-8 in the register form.
  return model == (lineForm ? TConverterModel::Conrad8 : TConverterModel::Serai18);
}

}  // namespace

template <class TForm, TConverterModel Model, const TDeviceLabels& Labels>
void TConverter<TForm, Model, Labels>::Create() {
  constexpr bool lineForm = std::is_same_v<TForm, TLineConverter>;
  TForm::Create();
  this->Name = ConverterName(Model, lineForm);
  // The form decides the port's base: the line form gets the serial port, the register form the
  // analogue input port.
  AddPort<TConverterPort<std::conditional_t<lineForm, TLinePort, TUartPort>, Model>>(*this);
  this->RebuildPinList();
  this->PropagateBaseAddress();
  // Replaces the name the port gave itself in its Create.
  if (NamesItsPort(Model, lineForm))
    this->Ports[0]->Name = Lang3("Analog-Eingänge", "Analogue inputs", "Entrées analogiques");
}

// Ten instantiations, one per model and form; only the Conrad line form has its own labels.
template class TConverter<TUartConverter, TConverterModel::Ads12, kAds12Labels>;
template class TConverter<TUartConverter, TConverterModel::Conrad8, kConrad8Labels>;
template class TConverter<TUartConverter, TConverterModel::Serai812, kSerai812Labels>;
template class TConverter<TUartConverter, TConverterModel::Serai610, kSerai610Labels>;
template class TConverter<TUartConverter, TConverterModel::Serai18, kSerai18Labels>;
template class TConverter<TLineConverter, TConverterModel::Ads12, kAds12Labels>;
template class TConverter<TLineConverter, TConverterModel::Conrad8, kConrad8LineLabels>;
template class TConverter<TLineConverter, TConverterModel::Serai812, kSerai812Labels>;
template class TConverter<TLineConverter, TConverterModel::Serai610, kSerai610Labels>;
template class TConverter<TLineConverter, TConverterModel::Serai18, kSerai18Labels>;
