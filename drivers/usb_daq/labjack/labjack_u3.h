#pragma once
// The LabJack U3 through the UD library: sixteen flexible lines (FIO0..FIO7, EIO0..EIO7), each a
// digital input or output or an analog input (single-ended or against a chosen negative
// channel), four CIO lines, two DACs, the buzzer, and up to two timers and two counters on
// consecutive flexible lines from the pin offset on.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"

// Pin settings (TPin::Params) of the U3's ports.
inline constexpr size_t kU3LineKind = 1, kU3Function = 2, kU3NegativeChannel = 3;
// The functions of kU3Function.
enum : int32_t {
  kU3DigitalIn,
  kU3DigitalOut,
  kU3AnalogIn,
  kU3AnalogOut,
  kU3Buzzer,
  kU3TimerCounter
};

// The buzzer, DAC, CIO, FIO and EIO ports, by their kind letter.
class TU3FlexiblePort : public TLJPort {
 public:
  void Configure(char kind);
  void AddRequests() override;
  void MachEsJetzt() override;
  void ModuleStart() override;

  char Kind = 0;
  int32_t ChannelOffset = 0;
};

inline constexpr TDeviceLabels kLabJack_U3Labels{"U3", "LabJack U3", "LabJack U3"};
class TLabJack_U3 : public TLabelled<TLabJackUD, kLabJack_U3Labels> {
 public:
  void Create() override;
  void SimStop() override;
  bool EditPinSettings(TPin& pin) override;

  // Port indices.
  enum : uint8_t { TimerPort, BuzzerPort, DacPort, CioPort, FioPort, EioPort };

 protected:
  const TLJModel& Model() const override;
  void ConfigureModule() override;
  void MarkTimerLines() override;
};
