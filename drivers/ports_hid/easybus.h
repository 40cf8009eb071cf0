#pragma once
// One sensor transaction on an EASYBUS sensor bus through the bus maker's "B32E.drv" in the
// program folder: a falling edge on "|TRG" requests a transmission, which runs on a thread of
// its own so that the slow bus never holds the cycle; its results reach the "Receive" pins at
// the device's next exchange. The devices of a run take turns: one transmission at a time, each
// on the bus at its own port.
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"

class TVendorLibrary;

// One transmission, shared by the device and its thread: the main thread writes the fields
// before the thread starts and reads them only once State says the call has returned.
struct TTransmission {
  enum : int { Running, Done, Abandoned };
  int32_t Address = 0;
  int32_t FunctionCode = 0;
  int32_t Priority = 0;
  double Value = 0;
  int32_t IntValue = 0;
  // The driver's answer: anything but 0 is a failed transmission.
  int32_t Result = 0;
  std::atomic<int> State{Running};
  // Set before an abandonment: the thread closes the bus after its call (the last device stopped).
  bool CloseBus = false;
};

// Where a device's bus hangs: its COM port (0 "Kein") and converter.
struct TEasyBusSettings {
  int32_t Com = 0;
  int32_t Converter = 0;
  bool operator==(const TEasyBusSettings&) const = default;
};

inline constexpr TDeviceLabels kEasyBusLabels{"EsyB-", "EasyBus", "EasyBus"};
class TEasyBus : public TNumberedDevice<TLabelled<TDeviceKeyInterface, kEasyBusLabels>> {
 public:
  ~TEasyBus() override;
  void Create() override;
  void LocateDevice() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;

  // A transmission's call has returned and its results wait for the next exchange.
  bool TransmissionReturned() const {
    return FTransmission && FTransmission->State.load() == TTransmission::Done;
  }

  int32_t Converter = 8;
  int32_t ComNumber = 0;
  int32_t FunctionCode = 0;
  TIOPort* SendPort = nullptr;
  TIOPort* ReceivePort = nullptr;
  bool TransmitRequest = false;
  // How long a stop waits for a transmission under way before leaving it to end by itself.
  static inline int32_t StopWaitMs = 2000;

  // The sensor's bus address.
  uint16_t HighestBaseAddress() const override { return 31; }

 protected:
  void AddRows(TPropScrollbox& props) override;

 private:
  void PassTurn();
  // Moves the bus to this device's port and converter; false when it has none there ("Kein", or
  // the port did not open). Only while no call is under way.
  bool TakeBus();
  // Leaves the run's devices and their turns.
  void LeaveTurns();
  // Waits a bounded time for the thread of a transmission under way; false when it is still in
  // its call and has been left to end by itself (closing the bus after it when closeBus).
  bool EndTransmission(bool closeBus);

  std::shared_ptr<TTransmission> FTransmission;
  std::thread FThread;
  TEasyBusSettings FBus;  // as the run's start found them
  bool FStarted = false;
};

const QStringList& EasyBusComList();
const QStringList& EasyBusConverterList();
const QStringList& EasyBusFunctionList();
TVendorLibrary& EasyBusDriver();
