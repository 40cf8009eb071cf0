#pragma once
// The LabJack U12 through its maker's control: eight analog inputs (single-ended or pairwise
// differential), two analog outputs, the IO and D lines with their directions, the counter and
// the status LED. All outputs go out in one update call and the inputs come back in three
// sampling calls, at most every 100 ms.
#include <memory>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "io/device.h"
#include "platform/automation_controls.h"

inline constexpr TDeviceLabels kLabJack_U12Labels{"LJ", "LabJack U12", "LabJack U12"};
class TLabJack_U12 : public TLabelled<TDeviceKeyInterface, kLabJack_U12Labels> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  int32_t ShowConfigDialog() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // The local ID that the maker's control panel gives the unit.
  uint16_t HighestBaseAddress() const override { return 9999; }

  // The mode and range dialog of an analog input pin; true when confirmed.
  bool EditPinSettings(TPin& pin);
  ILabJackU12* Control() const { return FControl.get(); }

  // Port indices in the port list.
  enum : uint8_t { AIn, AOut, IOIn, IOOut, IODir, DIn, DOut, DDir, ControlPort, CounterPort };

 private:
  void InstallPinHook();
  void Sample(int32_t channels, int32_t gains, float (&v)[4], int64_t& stamp);

  std::unique_ptr<ILabJackU12> FControl;
  uint32_t FLastExchange = 0;
  // Built by the control at start.
  int32_t FChannelCodes[3] = {};
  int32_t FGainCode = 0;
};

// The pin's range index (TPin::Params) and the upper ends of the eight ranges.
inline constexpr size_t kLabJackRangeParam = 2;
inline constexpr Extended kLabJackRanges[8] = {20, 10, 5, 4, 2.5L, 2, 1.25L, 1};
