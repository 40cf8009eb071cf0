#include "io/serial_device.h"

#include <QDialog>
#include <algorithm>
#include <utility>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/run_failure.h"
#include "io/pin_editor.h"
#include "platform/ini_file.h"

void FreeSerialPorts() {
  for (auto& port : SerialPorts) port.reset();
}

void PurgeAtStart(TCate& comm) {
  if (comm.Users <= 1) comm.PurgeBuffers();
}

const QStringList& SerialBaudItems() {
  static const QStringList items{"110",   "300",   "600",   "1200",   "2400",
                                 "4800",  "9600",  "14400", "19200",  "38400",
                                 "56000", "57600", "115200", "128000", "256000"};
  return items;
}
const QStringList& SerialParityItems() {
  static const QStringList items{"None", "Odd", "Even", "Mark", "Space"};
  return items;
}
const QStringList& SerialDataBitsItems() {
  static const QStringList items{"4", "5", "6", "7", "8"};
  return items;
}
const QStringList& SerialStopBitsItems() {
  static const QStringList items{"1", "1,5", "2"};
  return items;
}

void TSerialDOutPort::Create() {
  TSerialPort::Create();
  MakeBitPort(Lang3("8-Bit Digital Ausgang", "8 bit digital output", "Sortie digitale 8 bits"),
              false);
}

void TSerialDInPort::Create() {
  TSerialPort::Create();
  MakeBitPort(Lang3("8-Bit Digitaleingang", "8 bit digital input", "Entrée digitale 8 bits"),
              true);
}

void TSerialInterface::Create() {
  TIOInterface::Create();
  Name = Lang3("Serielle Schnittstelle", "Serial interface", "Interface série");
  ComNumber = 0;
}

std::shared_ptr<TCate> TSerialInterface::Comm() {
  std::shared_ptr<TCate>& entry = SerialPorts[size_t(ComNumber)];
  if (!entry) {
    entry = std::make_shared<TCate>();
    InitLineSettings(*entry);
  }
  return entry;
}

void TSerialInterface::InitLineSettings(TCate& comm) {
  if (comm.IsOpen()) comm.SetPort(NoPort);
}

void TSerialInterface::SetComNumber(int32_t n) {
  if (n < 0 || n > 31 || n == ComNumber) return;
  const int32_t old = ComNumber;
  std::shared_ptr<TCate>& target = SerialPorts[size_t(n)];
  if (!target) {
    target = std::make_shared<TCate>();
    target->SetReadBufferSize(16000);
    InitLineSettings(*target);
  }
  if (std::shared_ptr<TCate>& previous = SerialPorts[size_t(old)]) {
    target->SetBaudRate(previous->BaudRate());
    target->SetParity(previous->Parity());
    target->SetDatabits(previous->Databits());
    target->SetStopbits(previous->Stopbits());
    // Devices running on the old number go on with its line (and this one until its stop).
    if (previous->Users == 0) previous.reset();
  }
  ComNumber = int16_t(n);
  BaseAddress = uint16_t(n);
}

void TSerialInterface::PropagateBaseAddress() {
  const std::shared_ptr<TCate> comm = Comm();
  for (auto& port : Ports)
    if (auto* serial = dynamic_cast<TSerialPort*>(port.get())) serial->Comm = comm;
}

void TSerialInterface::SimStart() {
  const std::shared_ptr<TCate> comm = Comm();
  if (FLine != comm) {
    ReleaseLine();
    FLine = comm;
    ++comm->Users;
  }
  LineLoss = &comm->LossFlag();
  // The line's first running user opens it afresh, from the mapping as it is now (a new adapter,
  // another device behind the number): whatever the object held before is let go. The others
  // take it as it is, unless it is closed (it would not open, or it was lost).
  const bool afresh = comm->Users == 1 || !comm->IsOpen();
  if (afresh) InitLineSettings(*comm);
  PropagateBaseAddress();
  if (afresh) {
    try {
      comm->SetPort(ComNumber);
    } catch (const std::exception&) {
      if (comm->Port() != NoPort) comm->SetPort(NoPort);
    }
  }
  if (!comm->IsOpen()) OpenFailed = true;
  TIOInterface::SimStart();
}

void TSerialInterface::SimStop() {
  TIOInterface::SimStop();
  ReleaseLine();
}

void TSerialInterface::LetGo() {
  TIOInterface::LetGo();
  ReleaseLine();
}

QString TSerialInterface::TakeFailure() {
  if (TCate* line = TalkingLine())
    if (QString lost = line->TakeLoss(); !lost.isEmpty()) FLost = lost;
  return JoinFailures({TIOInterface::TakeFailure(), std::exchange(FLost, {})});
}

void TSerialInterface::ReleaseLine() {
  const std::shared_ptr<TCate> line = std::exchange(FLine, nullptr);
  if (!line) return;
  // What the line met is said once the device has stopped, however the line ends.
  if (const QString lost = line->TakeLoss(); !lost.isEmpty()) FLost = lost;
  if (--line->Users > 0) return;
  // The closing lets what the devices wrote last leave and drops what came in unread.
  if (line->Port() != NoPort) line->SetPort(NoPort);
}

void TSerialInterface::ResetOutputs() {
  PropagateBaseAddress();
  const std::shared_ptr<TCate> comm = Comm();
  // A line other running devices use goes on as it is: what waits there is theirs too.
  if (comm->Users <= (FLine == comm ? 1 : 0)) {
    // Closed and opened again.
    if (comm->Port() != NoPort) comm->SetPort(comm->Port());
    // Only what waited at the start: a peer that keeps sending must not keep us here.
    for (int32_t n = comm->InQueCount(); n > 0; --n) {
      char dropped;
      if (comm->Read(&dropped, 1) <= 0) break;
    }
  }
  TIOInterface::ResetOutputs();
}

void TSerialInterface::BuildInfoLines() {
  InfoLines.clear();
  if (ComNumber <= 0)
    InfoLines << Name + QStringLiteral(": keine");
  else
    InfoLines << Name + QStringLiteral(": Com ") + QString::number(ComNumber);
}

void TSerialInterface::getKonfigData() {
  TIOInterface::getKonfigData();
  const std::shared_ptr<TCate> comm = Comm();
  SerialBaudChoice = comm->BaudRate();
  SerialParityChoice = comm->Parity();
  SerialDataBitsChoice = comm->Databits();
  SerialStopBitsChoice = comm->Stopbits();
  ComChoice = ComNumber;
  if (ComList.isEmpty()) {
    ComList << Translate(QStringLiteral("Kein"));
    for (int i = 1; i <= 30; ++i) ComList << QStringLiteral("COM %1").arg(i);
  }
  if (ConfigDialog) ConfigDialog->setWindowTitle(BiboName());
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddComboProp(QStringLiteral("COM"), ComChoice, 90, ComList);
}

void TSerialInterface::SetKonfigData() {
  TIOInterface::SetKonfigData();
  SetComNumber(ComChoice);
  SetLineChoices(SerialBaudChoice, SerialParityChoice, SerialDataBitsChoice, SerialStopBitsChoice);
  RebuildPinList();
}

void TSerialInterface::SetLineChoices(int32_t baud, int32_t parity, int32_t dataBits,
                                      int32_t stopBits) {
  try {
    Comm()->SetLine(TBaudRate(std::clamp(baud, 0, int32_t(_256000))),
                    TDataBits(std::clamp(dataBits, 0, int32_t(_8))),
                    TParity(std::clamp(parity, 0, int32_t(Space))),
                    TStopBits(std::clamp(stopBits, 0, int32_t(_2))));
  } catch (const ECommError&) {
    // An open line that refuses the settings keeps them stored for its next opening.
  }
}

void TSerialInterface::SaveToIni(TIniFile& ini, const QString& section) {
  ini.WriteString(section, QStringLiteral("Name"), Name);
  ini.WriteInteger(section, QStringLiteral("COM"), ComNumber);
}

void TSerialInterface::LoadFromIni(TIniFile& ini, const QString& section) {
  SetComNumber(ini.ReadInteger(section, QStringLiteral("COM"), 0));
}
