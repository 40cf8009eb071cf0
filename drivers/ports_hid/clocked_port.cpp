/*
 * Reads or writes one register at a card's base address as 8 or 16 bits, moving data only when the
 * clock input falls. TClockedPort owns one data port, TClockedPortData, that does the register
 * access. SetOutputValue watches the clock pin "|CK" and sets TransferRequest on a falling edge,
 * and the next MachEsJetzt hands the transfer to the data port. The kind chosen in Build selects
 * the texts, the data width and the direction.
 */
#include "drivers/ports_hid/clocked_port.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/port_card.h"
#include "io/pin_editor.h"

namespace clocked_port {

namespace {

// The names and the symbol prefix for each kind, one row per kind, indexed by TKind.
struct TKindTexts {
  const char* Name[3];
  const char* Prefix;
};
constexpr TKindTexts kTexts[] = {
    {{"8-Bit-Register (read)", "Port read (8 bit)", "Lecture port (8 bits)"}, "RPort8-"},
    {{"8-Bit-Register (write)", "Port write (8 bit)", "Ecriture port (8 bits)"}, "WPort8-"},
    {{"16-Bit-Register (read)", "Port read (16 bit)", "Lecture Port (16 bits)"}, "RPort16-"},
    {{"16-Bit-Register (write)", "Port write (16 bit)", "Ecriture port (16 bits)"}, "WPort16-"},
};

}  // namespace

void TClockedPortData::MachEsJetzt() {
  // A base below the first card address leaves the register and the pins untouched.
  if (!CardAddressed(BaseAddress)) return;
  // An 8-bit write sends only the low byte of the bits.
  if (IsInputPort)
    SetBits16(Wide ? PortReadWord(BaseAddress) : PortReadByte(BaseAddress));
  else if (Wide)
    PortWriteWord(BaseAddress, GetBits16());
  else
    PortWriteByte(BaseAddress, uint8_t(GetBits16()));
}

void TClockedPort::Build(TKind kind) {
  FKind = kind;
  const TKindTexts& texts = kTexts[kind];
  Name = Lang3(texts.Name[0], texts.Name[1], texts.Name[2]);
  // Ports takes the data port as soon as it is created, before its setup.
  auto* data = new TClockedPortData;
  Ports.emplace_back(data);
  data->Create();
  data->Name = Lang3("Daten", "Data", "Données");
  // Wide follows the kind's pin count, which is 16 for the two 16-bit kinds.
  data->Wide = DataPins() == 16;
  data->ClearPins();
  const QString bit = kind == Read16 && Language == 2 ? QStringLiteral("Bits %1")
                                                      : QStringLiteral("Bit %1");
  for (int32_t i = 0; i < DataPins(); ++i)
    data->AddPin(bit.arg(i), QStringLiteral("D%1").arg(i), 0, 5, false);
  data->SetInputPort(!Writes());
  RebuildPinList();
  RaiseForClock();
  // Base 0 lies below the first card address, so the port does nothing until a base is set.
  BaseAddress = 0;
  PropagateBaseAddress();
  HelpContext = 42000;
}

void TClockedPort::SetOutputValue(int32_t index, Extended value) {
  if (index == ClockIndex()) {
    // Only a change counts: 5 then 0 requests a transfer, while 0 then 0, or a rise, does not.
    const bool level = value > 2.5L;
    if (level == ClockLevel) return;
    ClockLevel = level;
    if (!level) TransferRequest = true;
    return;
  }
  // Only a writing port takes data values, and only for pins below the clock that exist.
  if (Writes() && index >= 0 && index < ClockIndex() && size_t(index) < Pins.size())
    TIOInterface::SetOutputValue(index, value);
}

QString TClockedPort::GetOutputPinName(int32_t index) {
  if (index == ClockIndex()) return QStringLiteral("|CK");
  // A reading port offers only the clock as an input name.
  return Writes() ? TIOInterface::GetOutputPinName(index) : QString();
}

// The component counts its inputs after rebuilding the proxy list, which forgets the clock.
void TClockedPort::PrepareInputNames() { RaiseForClock(); }

void TClockedPort::MachEsJetzt() {
  // The request is used up, so each falling edge moves the data exactly once.
  if (!TransferRequest) return;
  TransferRequest = false;
  if (!Ports.empty()) Ports[0]->MachEsJetzt();
}

void TClockedPort::SimStart() {
  // Both are reset so that the first edge is judged from low and no request from an earlier run
  // remains.
  ClockLevel = false;
  TransferRequest = false;
  TIOInterface::SimStart();
}

int32_t TClockedPort::RequestPortAccess() {
  // DataPins() / 8 registers are granted: one for 8 bits, and two (for example 0x300 and 0x301)
  // for 16 bits.
  return GrantCardPorts(BaseAddress, DataPins() / 8);
}

void TClockedPort::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog())
    AddBaseAddressRow(*d->Props, BaseAddressText, QStringLiteral(" [hex]"));
}

void TClockedPort::SetKonfigData() {
  // The base address goes to the data port before the base class takes the rest, and the clock is
  // raised again afterwards.
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
  TIOInterface::SetKonfigData();
  RaiseForClock();
}

void TClockedPort::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  RaiseForClock();
}

QString TClockedPort::Praefix() { return QString::fromLatin1(kTexts[FKind].Prefix); }

QString TClockedPort::BiboName() {
  const QString base = Writes() ? Lang3("Port-WRITE", "Port-WRITE", "Port-Ecriture")
                                : Lang3("Port-READ", "Port-READ", "Port-Lecture");
  // The "\r" splits the library name over two lines; Beschriftung turns it into a space.
  return DataPins() == 16 ? base + QStringLiteral("\r(16)") : base;
}

QString TClockedPort::Beschriftung() {
  QString text = BiboName();
  return text.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

}  // namespace clocked_port
