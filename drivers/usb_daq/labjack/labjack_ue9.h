#pragma once
// The LabJack UE9 through the UD library: fourteen analog inputs with range and polarity per
// channel, two DACs and the digital lines FIO0..FIO7, EIO0..EIO7, CIO0..CIO3, MIO0..MIO2; with
// timers and counters, up to six timers and two counters on the FIO lines from FIO0 on.
#include "drivers/device_labels.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"

// Analog input pins: TPin::Option1 the polarity (1 bipolar), this parameter the range index.
inline constexpr size_t kUE9RangeIndex = 2;

class TLabJack_UE9AINPort : public TLJPort {
 public:
  void Create() override;
  void AddRequests() override;
  void MachEsJetzt() override;
  void ModuleStart() override;
  // The library's range code of an input: 3 bipolar, else 103, 105, 107 or 109.
  static int32_t RangeCode(const TPin& pin);
};

class TLabJack_UE9AOutPort : public TLJPort {
 public:
  void Create() override;
  void AddRequests() override;
};

// Port F, E, C or M; the channel of line n is the letter's offset + n.
class TLJDigitalPort : public TLJPort {
 public:
  void Configure(char letter);
  void AddRequests() override;
  void MachEsJetzt() override;

  int32_t ChannelOffset = 0;
};

inline constexpr TDeviceLabels kLabJack_UE9Labels{"UE9", "LabJack UE9", "LabJack UE9"};
class TLabJack_UE9 : public TLabelled<TLabJackUD, kLabJack_UE9Labels> {
 public:
  void Create() override;
  bool EditPinSettings(TPin& pin) override;

 protected:
  const TLJModel& Model() const override;
  void ConfigureModule() override;
  void MarkTimerLines() override;

  TLJDigitalPort* FFio = nullptr;
};

class TLabJack_UE9_Timer_Counter : public TLabJack_UE9 {
 public:
  void Create() override;
};
