#include "drivers/ports_hid/elv_usb.h"

#include <QString>
#include <cmath>
#include <stdexcept>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/elv_frame.h"
#include "drivers/pin_access.h"
#include "drivers/serial/meters/multimeter.h"
#include "platform/ini_file.h"

namespace {

using elv_frame::ETX;
using elv_frame::STX;
// Reads of the UAD 8 take at most this much per cycle.
constexpr int32_t kUad8ReadLimit = 90;
// The UIO88's answer is a few bytes; more without an ETX is noise.
constexpr qsizetype kUio88AnswerCap = 16;
// How the UIO88's dialog lists the interfaces.
const QString kUio88Label = QStringLiteral("ELV - UIO88");
// D2XX's codes for 8 data bits, 1 stop bit, even parity.
constexpr int32_t kBits8 = 8, kStop1 = 0, kEven = 2;

// The selection row: "Kein", then the connected converters, the k-th of them choice k; a chosen
// one that is not connected stays chosen, shown as absent.
void AddSelectionRow(TPropScrollbox& props, TIOInterface& device, TDeviceChoice& choice,
                     const QStringList& list, const QString& label) {
  choice.Prepare(list, device.BaseAddressValue,
                 label + QStringLiteral(" #") + QString::number(device.BaseAddressValue));
  props.AddComboProp(Translate(QStringLiteral("Gerät")), choice.Index, 130, choice.Items);
}
// On OK: the entry chosen, unless the absent one stayed chosen.
void TakeSelection(TIOInterface& device, const TDeviceChoice& choice) {
  if (const std::optional<int32_t> chosen = choice.Taken()) device.BaseAddress = uint16_t(*chosen);
}

const QString kUio88Name = QStringLiteral("ELV-UIO88");

// Every frame of the three converters goes here. One the opened converter does not take stops
// the run with the device's error, which says what happened: a converter that hangs would
// otherwise cost the transfer's limit at every turn, and one pulled out would leave the run
// going with stale values. Without an opened converter nothing is written.
void SendFrame(TFtdiHandle handle, const QByteArray& frame) {
  if (!handle) return;
  const TFtdiWritten written = FtdiWrite(handle, frame);
  if (written == TFtdiWritten::Done) return;
  // The run names the device that failed.
  const QString what =
      written == TFtdiWritten::Unplugged
          ? Lang3("Das Gerät ist nicht mehr angeschlossen.", "The device is no longer connected.",
                  "L'appareil n'est plus connecté.")
          : Lang3("Das Gerät nimmt keine Daten an (Zeitüberschreitung).",
                  "The device does not take data (time-out).",
                  "L'appareil n'accepte pas de données (délai dépassé).");
  throw std::runtime_error(what.toStdString());
}

}  // namespace

// ---- UAD 8 and UDA 7 ----

TElvConverter::~TElvConverter() { FtdiClose(Handle); }

void TElvConverter::Build(const QString& name, const QString& pinPrefix, Extended max,
                          bool input) {
  LoadFtdiLibrary();
  Name = name;
  MakeNumberedPort(AddPort<TIOPort>(*this), name, input, pinPrefix + QLatin1Char(' '), pinPrefix,
                   0, 7, 0, max);
  RebuildPinList();
  BaseAddress = 0;
  PropagateBaseAddress();
}

QString TElvConverter::Praefix() {
  return QString(Name).remove(QStringLiteral("ELV-")).remove(QLatin1Char(' ')) + QLatin1Char('-');
}

bool TElvConverter::EnsureLibrary() {
  if (LoadFtdiLibrary()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TElvConverter::PrepareRows() {
  const bool loaded = EnsureLibrary();
  if (DeviceList.isEmpty()) {
    DeviceList << Translate(QStringLiteral("Kein"));
    if (loaded) {
      const std::vector<TFtdiDeviceInfo> devices = FtdiListDevices();
      for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].Description == Description())
          DeviceList << Name + QStringLiteral(" #") + QString::number(i + 1);
    }
  }
}

void TElvConverter::AddRows(TPropScrollbox& props) {
  AddSelectionRow(props, *this, Choice, DeviceList, Name);
}

void TElvConverter::TakeRows() { TakeSelection(*this, Choice); }

void TElvConverter::SaveToIni(TIniFile& ini, const QString& section) {
  SaveDeviceChoice(ini, section, Name, Hex4(BaseAddress));
}

void TElvConverter::LoadFromIni(TIniFile& ini, const QString& section) {
  BaseAddress = LoadDeviceNumber(ini, section);
}

void TElvConverter::OpenSelectedDevice() {
  if (BaseAddress == 0 || Handle) return;
  const std::vector<TFtdiDeviceInfo> devices = FtdiListDevices();
  int32_t rank = 0;
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].Description == Description() && ++rank == BaseAddress) {
      Handle = FtdiOpen(int32_t(i));
      return;
    }
}

bool TElvConverter::StartConverter(int32_t baud) {
  if (!EnsureLibrary()) return false;
  OpenSelectedDevice();
  TIOInterface::SimStart();
  PropagateBaseAddress();
  if (!Opened()) return true;
  FtdiSetBaudRate(Handle, baud);
  FtdiSetDataCharacteristics(Handle, kBits8, kStop1, kEven);
  return true;
}

void TElvConverter::SimStop() {
  TIOInterface::SimStop();
  if (EnsureLibrary() && Opened()) FtdiClose(Handle);
  Handle = nullptr;
}

void TUAD8::Create() {
  TIOInterface::Create();
  Build(QStringLiteral("ELV-UAD 8"), QStringLiteral("AD"), 2.5L, true);
}

void TUAD8::SimStart() {
  AwaitingAnswer = false;
  ReceiveText.clear();
  Channel = 1;
  Deadline.Disarm();
  Owed.Clear();
  if (!StartConverter(38400) || !Opened()) return;
  SendFrame(Handle, QByteArray("\x02k/\x03", 4));
}

void TUAD8::MachEsJetzt() {
  if (!Opened()) return;
  if (Owed.Count() > 0) ReceiveAnswer();
  else SendRequest();
}

void TUAD8::SendRequest() {
  // Once none is owed, what waits belongs to no answer still to come. While answers are owed,
  // what has come of one stays, its rest still to come: cut, its tail would join the next answer.
  if (Owed.Count() == 0) {
    FtdiPurge(Handle, 1);
    ReceiveText.clear();
  }
  const char request[3] = {char(STX), char('0' + Channel), char(ETX)};
  SendFrame(Handle, QByteArray(request, 3));
  AwaitingAnswer = true;
  Owed.Asked();
  Deadline.Arm();
}

void TUAD8::ReceiveAnswer() {
  const int32_t waiting = std::min(FtdiQueueStatus(Handle), kUad8ReadLimit);
  const QByteArray read = FtdiRead(Handle, waiting);
  // An answer split over reads is taken whole; several that came together are each taken.
  for (char c : read)
    if (c != 0) ReceiveText.append(c);
  while (ReceiveText.size() >= 6) TakeFrame();
  if (!AwaitingAnswer) {
    if (Owed.Settled()) NextChannel();
  } else if (read.isEmpty() && Deadline.Expired()) {
    // An answer lost on the way must not stop the polling: ask again.
    SendRequest();
  }
}

void TUAD8::TakeFrame() {
  // STX, four decimal digits, ETX. An answer whose rest never came ends where the next one
  // begins; anything else is dropped with what follows it. Each counts as an answer.
  const qsizetype next = ReceiveText.indexOf(char(STX), 1);
  if (ReceiveText.indexOf(char(STX)) == 0 && ReceiveText.indexOf(char(ETX)) == 5) {
    const QByteArray digits = ReceiveText.mid(1, 4);
    bool decimal = true;
    for (char c : digits) decimal = decimal && c >= '0' && c <= '9';
    if (decimal) SetPinValue(*Ports[0], Channel - 1, digits.toInt() / 1000.0L);
    ReceiveText.remove(0, 6);
  } else if (ReceiveText.startsWith(char(STX)) && next > 0 && next < 6) {
    ReceiveText.remove(0, next);
  } else {
    ReceiveText.clear();
  }
  AwaitingAnswer = false;
  Owed.Answered();
}

void TUAD8::NextChannel() { Channel = Channel >= 8 ? 1 : Channel + 1; }

void TUDA7::Create() {
  TIOInterface::Create();
  Build(QStringLiteral("ELV-UDA 7"), QStringLiteral("DA"), 2.55L, false);
}

void TUDA7::SimStart() {
  Channel = 1;
  StartConverter(19200);
}

void TUDA7::MachEsJetzt() {
  if (!Opened()) return;
  Channel = Channel >= 8 ? 1 : Channel + 1;
  TPin* pin = PinAt(*Ports[0], Channel - 1);
  if (!pin || !pin->WriteDue(pin->Value)) return;
  const Extended v = std::clamp(pin->Value, 0.0L, 2.55L);
  QByteArray frame(1, char(STX));
  elv_frame::AppendByte(frame, uint8_t('0' + Channel));
  elv_frame::AppendByte(frame, uint8_t(std::lround(double(v) * 100)));
  frame.append(char(ETX));
  SendFrame(Handle, frame);
  pin->TakeWritten(pin->Value);
}

// ---- UIO88 ----

void TUIO88DOutPort::Create() {
  TIOPort::Create();
  MakeNumberedPort(*this, Lang3("Digitalausgänge", "Digital outputs", "Sorties digitales"), false,
                   Lang3("Ausgang ", "Output ", "Sortie "), QStringLiteral("DO"), 0, 7);
}

void TUIO88DOutPort::Exchange(TFtdiHandle handle) {
  if (!Running) return;
  const uint8_t m = uint8_t(GetBits16());
  if (LastWritten.Due(m)) {
    QByteArray frame("\x02o", 2);
    elv_frame::AppendByte(frame, m);
    frame.append(char(ETX));
    SendFrame(handle, frame);
    LastWritten.Take(m);
  }
  WaitMs(10);
}

void TUIO88DInPort::Create() {
  TIOPort::Create();
  MakeNumberedPort(*this, Lang3("Digitaleingänge", "Digital inputs", "Entrées digitales"), true,
                   Lang3("Eingang ", "Input ", "Entrée "), QStringLiteral("DI"), 0, 7);
}

void TUIO88DInPort::SimStart() {
  TIOPort::SimStart();
  RequestPending = false;
  ReceiveText.clear();
  Deadline.Disarm();
}

void TUIO88DInPort::SendRequest(TFtdiHandle handle) {
  FtdiPurge(handle, 1);
  SendFrame(handle, QByteArray("\x02I\x03", 3));
  RequestPending = true;
  Deadline.Arm();
  WaitMs(10);
}

void TUIO88DInPort::Exchange(TFtdiHandle handle) {
  if (!Running) return;
  if (!RequestPending) {
    SendRequest(handle);
    return;
  }
  const QByteArray byte = FtdiRead(handle, 1);
  if (byte.isEmpty()) {
    // An answer lost on the way must not stop the inputs for the rest of the run.
    if (Deadline.Expired()) {
      ReceiveText.clear();
      SendRequest(handle);
    }
    return;
  }
  ReceiveText.append(byte);
  if (uint8_t(byte[0]) == ETX) DecodeAnswer();
  CapBuffer(ReceiveText, kUio88AnswerCap);
}

void TUIO88DInPort::DecodeAnswer() {
  const QByteArray& t = ReceiveText;
  if (t.size() >= 3 && uint8_t(t[0]) == STX && uint8_t(t[1]) == 'I') {
    SetBits16(elv_frame::AnswerData(uint8_t(t[2]), t.size() > 3 ? uint8_t(t[3]) : 0));
    RequestPending = false;
    Deadline.Disarm();
  }
  ReceiveText.clear();
}

TUIO88::~TUIO88() { FtdiClose(Handle); }

void TUIO88::Create() {
  TDeviceKeyInterface::Create();
  Name = kUio88Name;
  ReplacePorts<TUIO88DOutPort, TUIO88DInPort>(*this);
}

void TUIO88::ListDevices() {
  LoadFtdiLibrary();
  SerialList.clear();
  for (const TFtdiDeviceInfo& device : FtdiListDevices())
    if (device.Description == QStringLiteral("ELV USB-I/O-Interface")) SerialList << device.Serial;
}

void TUIO88::PrepareRows() {
  if (DeviceList.isEmpty()) {
    ListDevices();
    DeviceList = NumberedDevices(kUio88Label, int32_t(SerialList.size()));
  }
}

void TUIO88::AddRows(TPropScrollbox& props) {
  AddSelectionRow(props, *this, Choice, DeviceList, kUio88Label);
}

void TUIO88::TakeRows() {
  TakeSelection(*this, Choice);
  ListDevices();
  if (BaseAddress != 0 && SerialList.size() >= BaseAddress)
    PreferredSerial = SerialList[BaseAddress - 1];
}

void TUIO88::SaveToIni(TIniFile& ini, const QString& section) {
  TDeviceKeyInterface::SaveToIni(ini, section);
  ini.WriteString(section, QStringLiteral("Prefered_SerialNo"), PreferredSerial);
}

void TUIO88::LoadFromIni(TIniFile& ini, const QString& section) {
  TDeviceKeyInterface::LoadFromIni(ini, section);
  PreferredSerial = ini.ReadString(section, QStringLiteral("Prefered_SerialNo"), QString());
}

bool TUIO88::OpenBySerial(const QString& serial) {
  const std::vector<TFtdiDeviceInfo> devices = FtdiListDevices();
  for (size_t i = 0; i < devices.size(); ++i)
    if (!serial.isEmpty() && devices[i].Serial == serial) {
      Handle = FtdiOpen(int32_t(i));
      return Handle != nullptr;
    }
  return false;
}

void TUIO88::SimStart() {
  ListDevices();
  if (!Handle && !OpenBySerial(PreferredSerial) && BaseAddress != 0 &&
      SerialList.size() >= BaseAddress) {
    // The preferred interface is not there: the selected one takes its place.
    PreferredSerial = SerialList[BaseAddress - 1];
    OpenBySerial(PreferredSerial);
  }
  if (Handle) {
    FtdiSetBaudRate(Handle, 9600);
    FtdiSetDataCharacteristics(Handle, kBits8, kStop1, kEven);
    FtdiSetFlowControl(Handle, 0);
    FtdiSetChars(Handle, 0, false, 0, false);
    FtdiSetTimeouts(Handle, 1, 0);
  }
  TDeviceKeyInterface::SimStart();
}

void TUIO88::SimStop() {
  TDeviceKeyInterface::SimStop();
  FtdiClose(Handle);
  Handle = nullptr;
}

void TUIO88::MachEsJetzt() {
  if (BaseAddress == 0 || IsWaiting() || !Running) return;
  if (OutputTurn) OutPort().Exchange(Handle);
  else InPort().Exchange(Handle);
  OutputTurn = !OutputTurn;
}
