#include "drivers/ports_hid/easybus.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "core/language.h"
#include "drivers/pin_access.h"
#include "platform/dynlib.h"

namespace {

enum TEasybusPin : size_t { kVal, kInt, kPri, kLast };  // the trigger, or busy

struct {
  int32_t (*EBOpenCom)(int32_t com, int32_t baud, int32_t converter) = nullptr;
  int32_t (*EBCloseCom)() = nullptr;
  int32_t (*EBTransmit)(int32_t address, int32_t function, int32_t* priority, double* value,
                        int32_t* intValue) = nullptr;
} EB;

// The devices started in this run, in start order, and whose turn it is.
std::vector<TEasyBus*> EasyBusDevices;
size_t EasyBusTurn = 0;

// The one bus of the driver, where it is open: the device whose transmission comes moves it to
// its own port and converter, so every sensor transmits where it was set, whatever another one
// was set to.
std::optional<TEasyBusSettings> BusOpened;

void Transmit(const std::shared_ptr<TTransmission>& t) {
  t->Result = EB.EBTransmit(t->Address, t->FunctionCode, &t->Priority, &t->Value, &t->IntValue);
  // A last device's stop that gave up waiting left the closing of the bus to this thread.
  if (t->State.exchange(TTransmission::Done) == TTransmission::Abandoned && t->CloseBus)
    EB.EBCloseCom();
}

}  // namespace

TVendorLibrary& EasyBusDriver() {
  static TVendorLibrary library(QStringLiteral("B32E.drv"),
                                {{"EBOpenCom", &EB.EBOpenCom},
                                 {"EBCloseCom", &EB.EBCloseCom},
                                 {"EBTransmit", &EB.EBTransmit}},
                                TVendorLibrary::TPlace::ProgramFolder);
  return library;
}

const QStringList& EasyBusComList() {
  static const QStringList list = [] {
    QStringList l{Translate(QStringLiteral("Kein"))};
    for (int n = 1; n <= 30; ++n) l << QStringLiteral("COM %1").arg(n);
    return l;
  }();
  return list;
}

const QStringList& EasyBusConverterList() {
  static const QStringList list = [] {
    QStringList l;
    for (int n = 0; n < 20; ++n) l << QString::number(n) + QLatin1Char(' ');
    l[0] += QStringLiteral("EB2000");
    l[1] += QStringLiteral("EB3000");
    l[6] += QStringLiteral("EBW1,EBW64,EBW240");
    l[7] += QStringLiteral("EBW64E (universal Echo)");
    l[8] += QStringLiteral("GRS3100, GRS3105 (for hand-held devices)");
    return l;
  }();
  return list;
}

const QStringList& EasyBusFunctionList() {
  static const QStringList list = [] {
    static const struct {
      int Code;
      const char* Name;
    } named[] = {
        {0, "EB_GetValue"}, {1, "EB_SetValue"}, {3, "EB_GetStatus"}, {6, "EB_GetMinValue"},
        {7, "EB_GetMaxValue"}, {12, "EB_GetSerialNumber"}, {13, "EB_SetNewAddress"},
        {14, "EB_GetAddress"}, {22, "EB_GetMinAlarm"}, {23, "EB_GetMaxAlarm"},
        {24, "EB_GetAlarmdelay"}, {25, "EB_GetAlarmfunction"}, {32, "EB_GetConfigFlag"},
        {100, "EB_SetStatus"}, {102, "EB_SetMinAlarm"}, {103, "EB_SetMaxAlarm"},
        {104, "EB_SetAlarmdelay"}, {105, "EB_SetAlarmfunction"}, {160, "EB_SetConfigFlag"},
        {174, "EB_ClearMinValue"}, {175, "EB_ClearMaxValue"}, {176, "EB_GetMinRange"},
        {177, "EB_GetMaxRange"}, {178, "EB_GetUnitCode"}, {179, "EB_GetDecimalPoint"},
        {180, "EB_GetMeasCode"}, {191, "EB_SetDispMeasCode"}, {192, "EB_SetDispMinRange"},
        {193, "EB_SetDispMaxRange"}, {194, "EB_SetDispUnitCode"}, {195, "EB_SetDispDecPoint"},
        {199, "EB_GetDispMeasuring"}, {200, "EB_GetDispMinRange"}, {201, "EB_GetDispMaxRange"},
        {202, "EB_GetDispUnitCode"}, {203, "EB_GetBatteryState"}, {204, "EB_GetDispDecPoint"},
        {208, "EB_GetChannelcount"}, {210, "EB_GetElectrodeState"},
        {214, "EB_GetSlopeCorrection"}, {215, "EB_SetSlopeCorrection"},
        {216, "EB_GetOffsetCorrection"}, {217, "EB_SetOffsetCorrection"},
        {218, "EB_GetCorrFactor"}, {219, "EB_SetCorrFactor"}, {220, "EB_GetAltitude"},
        {221, "EB_SetAltitude"}, {222, "EB_GetPowerOffTime"}, {223, "EB_SetPowerOffTime"},
        {224, "EB_GetLoggerData"}, {225, "EB_GetLoggerCycle"}, {226, "EB_SetLoggerCycle"},
        {227, "EB_StartLogger"}, {228, "EB_GetLoggerCount"}, {229, "EB_GetLoggerstate"},
        {233, "EB_GetRealtimeClock"}, {234, "EB_SetRealtimeClock"}, {236, "EB_GetLoggerSize"},
        {240, "EB_Reset"}, {248, "EB_ModuleSpecific"}, {254, "EB_GetSoftwareInfo"}};
    QStringList l;
    for (int n = 0; n <= 512; ++n) l << QString::number(n);
    for (const auto& f : named) l[f.Code] += QLatin1Char(' ') + QString::fromLatin1(f.Name);
    return l;
  }();
  return list;
}

TEasyBus::~TEasyBus() {
  LeaveTurns();
  EndTransmission(false);
}

void TEasyBus::Create() {
  TDeviceKeyInterface::Create();
  Name = QStringLiteral("EasyBus - EBTransmit");
  const char* const send[][2] = {{"VAL", "Floating point value"}, {"INT", "Integer value"},
                                 {"PRI", "Priority value"}, {"|TRG", "Trigger transmission"}};
  const char* const receive[][2] = {{"VAL", "Floating point value"}, {"INT", "Integer value"},
                                    {"PRI", "Priority value"}, {"BSY", "Busy"}};
  SendPort = &AddPort<TIOPort>(*this);
  SendPort->Name = QStringLiteral("Send");
  for (const auto& p : send)
    SendPort->AddPin(QString::fromLatin1(p[1]), QString::fromLatin1(p[0]), 0, 5, false);
  SendPort->SetInputPort(false);
  ReceivePort = &AddPort<TIOPort>(*this);
  ReceivePort->Name = QStringLiteral("Receive");
  for (const auto& p : receive)
    ReceivePort->AddPin(QString::fromLatin1(p[1]), QString::fromLatin1(p[0]), 0, 5, false);
  ReceivePort->SetInputPort(true);
  Converter = 8;
  RebuildPinList();
  BaseAddress = 0;
  PropagateBaseAddress();
}

void TEasyBus::LocateDevice() {
  TDeviceKeyInterface::LocateDevice();
  EasyBusDriver().Load();
}

void TEasyBus::AddRows(TPropScrollbox& props) {
  props.AddComboProp(QStringLiteral("COM"), ComNumber, 60, EasyBusComList());
  props.AddComboProp(QStringLiteral("Converter"), Converter, 250, EasyBusConverterList());
  props.AddSpinProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [0..255]"),
                    BaseAddressValue, 60, HighestBaseAddress(), 0);
  props.AddComboProp(QStringLiteral("Function"), FunctionCode, 250, EasyBusFunctionList());
}

void TEasyBus::writeToStream(TStream& stream, TWriter& writer) {
  TDeviceKeyInterface::writeToStream(stream, writer);
  writer.WriteInteger(Converter);
  writer.WriteInteger(ComNumber);
  writer.WriteInteger(FunctionCode);
}

void TEasyBus::readFromStream(TStream& stream, TReader& reader) {
  TDeviceKeyInterface::readFromStream(stream, reader);
  // Each indexes a list of the dialog and goes to the driver as it is.
  const auto last = [](const QStringList& list) { return int32_t(list.size()) - 1; };
  Converter = ReadDeviceSetting(reader, 0, last(EasyBusConverterList()),
                                QStringLiteral("Converter"));
  ComNumber = ReadDeviceSetting(reader, 0, last(EasyBusComList()), QStringLiteral("COM"));
  FunctionCode = ReadDeviceSetting(reader, 0, last(EasyBusFunctionList()),
                                   QStringLiteral("Function"));
  PropagateBaseAddress();
}

// The device joins the run's turns after the devices started before it, whose turns go on.
void TEasyBus::SimStart() {
  // Without the driver nothing may call into it: the device stays stopped.
  if (!EasyBusDriver().Loaded()) return;
  if (EasyBusDevices.empty()) EasyBusTurn = 0;
  EasyBusDevices.push_back(this);
  PropagateBaseAddress();
  FBus = {ComNumber, Converter};
  // The first device opens the bus; the others leave it to the one transmitting.
  if (!BusOpened) TakeBus();
  FStarted = true;
  TDeviceKeyInterface::SimStart();
}

void TEasyBus::SimStop() {
  LeaveTurns();
  TDeviceKeyInterface::SimStop();
  TransmitRequest = false;
  if (!FStarted) return;
  FStarted = false;
  // The last device closes the bus after its transmission under way has ended: here, or in its
  // thread when the stop gave up waiting for it.
  const bool last = EasyBusDevices.empty();
  const bool close = last && BusOpened;
  if (EndTransmission(close) && close) EB.EBCloseCom();
  if (last) BusOpened.reset();
}

bool TEasyBus::TakeBus() {
  if (FBus.Com == 0) return false;  // "Kein": no bus for this sensor
  if (BusOpened == FBus) return true;
  if (BusOpened) EB.EBCloseCom();
  BusOpened.reset();
  if (EB.EBOpenCom(FBus.Com, 4800, FBus.Converter) != 0) return false;
  BusOpened = FBus;
  return true;
}

void TEasyBus::LeaveTurns() {
  const auto at = std::find(EasyBusDevices.begin(), EasyBusDevices.end(), this);
  if (at == EasyBusDevices.end()) return;
  // The turn stays with the device that holds it, or passes on from this one.
  if (size_t(at - EasyBusDevices.begin()) < EasyBusTurn) --EasyBusTurn;
  EasyBusDevices.erase(at);
  if (EasyBusTurn >= EasyBusDevices.size()) EasyBusTurn = 0;
}

bool TEasyBus::EndTransmission(bool closeBus) {
  if (!FThread.joinable()) {
    FTransmission.reset();
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StopWaitMs);
  while (FTransmission->State.load() == TTransmission::Running &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  FTransmission->CloseBus = closeBus;
  const bool ended =
      FTransmission->State.exchange(TTransmission::Abandoned) == TTransmission::Done;
  if (ended)
    FThread.join();
  else
    FThread.detach();  // it keeps the transmission alive and, if told, closes the bus after it
  FTransmission.reset();
  return ended;
}

void TEasyBus::PassTurn() {
  if (++EasyBusTurn >= EasyBusDevices.size()) EasyBusTurn = 0;
}

void TEasyBus::MachEsJetzt() {
  if (!Running) return;
  if (TPin* trigger = PinAt(*SendPort, kLast)) {
    const bool high = trigger->IsHigh();
    if (high != trigger->LastLevel && !high) TransmitRequest = true;
    trigger->LastLevel = high;
  }
  SetPinDigital(*ReceivePort, kLast, TransmitRequest);
  if (EasyBusTurn >= EasyBusDevices.size() || EasyBusDevices[EasyBusTurn] != this) return;
  if (!FTransmission) {
    // The turn holder has no call under way, so the bus is idle. A request whose sensor has no
    // bus waits for its next turn.
    if (!TransmitRequest || !TakeBus()) {
      PassTurn();
      return;
    }
    auto t = std::make_shared<TTransmission>();
    t->Address = SendPort->BaseAddress;
    t->FunctionCode = FunctionCode;
    t->Value = double(PinValue(*SendPort, kVal));
    const TPin* intPin = PinAt(*SendPort, kInt);
    const TPin* priPin = PinAt(*SendPort, kPri);
    t->IntValue = intPin ? int32_t(intPin->RoundValue()) : 0;
    t->Priority = priPin ? int32_t(priPin->RoundValue()) : 0;
    FTransmission = t;
    FThread = std::thread(Transmit, t);
    return;
  }
  if (FTransmission->State.load() != TTransmission::Done) return;
  FThread.join();
  // What a failed transmission left in its variables is no reading: the request waits for the
  // device's next turn.
  if (FTransmission->Result == 0) {
    SetPinValue(*ReceivePort, kVal, FTransmission->Value);
    SetPinValue(*ReceivePort, kInt, FTransmission->IntValue);
    SetPinValue(*ReceivePort, kPri, FTransmission->Priority);
    TransmitRequest = false;
  }
  FTransmission.reset();
  PassTurn();
}
