/*
 * Exposes a COM port's modem lines as pins through a single own line that both the output port and
 * the input port use. It also converts records that stored a UART address, or that lack the TXD
 * pin, to the current form.
 */
#include "drivers/serial/clocked/com_lines.h"

#include "core/globals.h"
#include "drivers/pin_access.h"

namespace {

// A COM number from a record that may hold the UART address older versions stored instead.
uint16_t ComNumberOf(uint16_t stored) {
  switch (stored) {
    case 0x3F8: return 1;
    case 0x2F8: return 2;
    case 0x3E8: return 3;
    case 0x2E8: return 4;
    // For example, 0x2F8 gives 2 and 7 stays 7. Any other value above 19 gives 0, which means no
    // port.
    default: return stored > 19 ? 0 : stored;
  }
}

}  // namespace

void TCOM_D::Create() {
  TOwnLineInterface::Create();
  Name = QStringLiteral("COM-Port");
  // Both ports point at the device's one line, which the device opens at start.
  AddPort<TCOM_DOutPort>(*this).Line = &Line;
  AddPort<TCOM_DInPort>(*this).Line = &Line;
  CompletePorts(*this);
  HelpContext = 18755;
}

// Resetting restarts the device with every output at 0, so the lines are written anew.
void TCOM_D::ResetOutputs() { RestartWithOutputsOff(); }

void TCOM_D::SetKonfigData() {
  TOwnLineInterface::SetKonfigData();
  // A running device keeps running; between runs the restart turns the lines off at once.
  ClearOutputsBetweenRuns();
}

void TCOM_D::readFromStream(TStream& stream, TReader& reader) {
  TOwnLineInterface::readFromStream(stream, reader);
  // Converted before propagating, so that the ports receive the COM number.
  BaseAddress = ComNumberOf(BaseAddress);
  PropagateBaseAddress();
  // Records from before the TXD output hold only DTR and RTS.
  TIOPort& out = *Ports.at(0);
  if (out.Pins.size() < 3) {
    // Given the same indexes, range and direction that Create gives the third output pin, so old
    // and new records read alike.
    TPin& txd = out.AddPin(QStringLiteral("TXD"), QStringLiteral("TXD"), 0, 5, false);
    txd.PortIndex = 0;
    txd.PinIndex = 2;
    txd.RawMin = 0;
    txd.RawMax = 5;
    txd.Direction = 1;
    RebuildPinList();
  }
}

void TCOM_DOutPort::Create() {
  TDOutPort::Create();
  Name = Lang3("COM-Ausgänge", "COM outputs", "Sorties COM");
  ClearPins();
  AddPin(QStringLiteral("Data terminal ready"), QStringLiteral("DTR"), 0, 5, false);
  AddPin(QStringLiteral("Ready to send"), QStringLiteral("RTS"), 0, 5, false);
  AddPin(QStringLiteral("Transmit data"), QStringLiteral("TXD"), 0, 5, false);
  SetInputPort(false);
}

void TCOM_DOutPort::MachEsJetzt() {
  // Base address 0 means no port. Otherwise all three lines are written every cycle, whether
  // changed or not.
  if (BaseAddress == 0) return;
  Line->Dtr(PinHigh(*this, 0));
  Line->Rts(PinHigh(*this, 1));
  Line->Break(PinHigh(*this, 2));
}

void TCOM_DInPort::Create() {
  TDInPort::Create();
  Name = Lang3("COM-Eingänge", "COM inputs", "Entrées COM");
  ClearPins();
  AddPin(QStringLiteral("Clear to send"), QStringLiteral("CTS"), 0, 5, false);
  AddPin(QStringLiteral("Data set ready"), QStringLiteral("DSR"), 0, 5, false);
  AddPin(QStringLiteral("Ring indicator"), QStringLiteral("RI"), 0, 5, false);
  AddPin(QStringLiteral("Data carrier detect"), QStringLiteral("DCD"), 0, 5, false);
  SetInputPort(true);
}

void TCOM_DInPort::MachEsJetzt() {
  if (BaseAddress == 0) return;
  // One status read per cycle feeds all four inputs.
  const uint32_t status = Line->ModemStatus();
  SetPinDigital(*this, 0, status & msCTS);
  SetPinDigital(*this, 1, status & msDSR);
  SetPinDigital(*this, 2, status & msRING);
  SetPinDigital(*this, 3, status & msRLSD);
}
