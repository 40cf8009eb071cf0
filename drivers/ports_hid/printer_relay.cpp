#include "drivers/ports_hid/printer_relay.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "platform/printer_port.h"

namespace printer_relay {

// BaseAddress holds the printer port number: 0 none, 1 .. 3 for "LPT1" .. "LPT3".
constexpr uint16_t kLastPrinterPort = 3;

void TRelaiskarteOutPort::Create() {
  TDOutPort::Create();
  Name = Lang3("Relais der Relaiskarte", "Relay outputs", "Sorties relais");
  ClearPins();
  const QString description = Lang3("Relais an D", "Relay at D", "Relais en D");
  for (int32_t k = 0; k < 8; ++k)
    AddPin(description + QString::number(k), QStringLiteral("RL%1").arg(k + 1), 0, 5, false);
  SetInputPort(false);
}

void TRelaiskarteOutPort::SimStart() {
  TDOutPort::SimStart();
  FDevicePath = BaseAddress >= 1 && BaseAddress <= kLastPrinterPort
                    ? PrinterDevicePath(BaseAddress, ExeDir)
                    : QString();
}

namespace {
// Why a write failed; the reason the relay card meets on a pipe or FIFO is said in the program's
// language, others as the system words them.
QString WriteErrorText(int32_t error) {
  if (error == EPIPE)
    return Lang3("Kein Programm liest mehr von diesem Gerät.",
                 "No program reads from this device any more.",
                 "Plus aucun programme ne lit ce périphérique.");
  return QString::fromLocal8Bit(std::strerror(error));
}
}  // namespace

// A failed write is not retried: the byte counts as written, as with a printer switched off. A
// device that is missing or busy is such a printer; a write the device refused (its reader has
// gone, its port reports an error) is said once per run, without holding the run.
void TRelaiskarteOutPort::MachEsJetzt() {
  if (BaseAddress == 0) return;
  const auto byte = uint8_t(GetBits16());
  if (!LastByte.Due(byte)) return;
  LastByte.Take(byte);
  if (FDevicePath.isEmpty()) return;
  const int32_t error = WritePrinterByte(FDevicePath, byte);
  if (error > 0 && error != EAGAIN)
    WarnOnce(Lang3("Das Relais-Byte konnte nicht auf %1 geschrieben werden: %2",
                   "The relay byte could not be written to %1: %2",
                   "L'octet des relais n'a pas pu être écrit sur %1 : %2")
                 .arg(FDevicePath, WriteErrorText(error)));
  QCoreApplication::processEvents();
}

void TRelaiskarteOutPort::ResetOutputs() {
  LastByte.Forget();
  TDOutPort::ResetOutputs();
}

void TRelaiskarte::Create() {
  TIOInterface::Create();
  Name = Lang3("LPT-Relaiskarte", "Relay card (LPT)", "Carte relais (LPT)");
  ReplacePorts<TRelaiskarteOutPort>(*this);
  HelpContext = 37000;
}

void TRelaiskarte::AddRows(TPropScrollbox& props) {
  if (LptItems.isEmpty())
    LptItems << Translate(QStringLiteral("Kein")) << QStringLiteral("LPT 1")
             << QStringLiteral("LPT 2") << QStringLiteral("LPT 3");
  props.AddComboProp(QStringLiteral("LPT"), BaseAddressValue, 130, LptItems);
}

void TRelaiskarte::BuildInfoLines() {
  InfoLines.clear();
  if (BaseAddress == 0)
    InfoLines << Name + QStringLiteral(": keine");
  else if (BaseAddress <= kLastPrinterPort)
    InfoLines << Name + QStringLiteral(": LPT %1").arg(BaseAddress);
}

void TRelaiskarte::ResetOutputs() {
  const bool wasRunning = Running;
  if (wasRunning) SimStop();
  SimStart();
  TIOInterface::ResetOutputs();
  if (!wasRunning) SimStop();
}

}  // namespace printer_relay
