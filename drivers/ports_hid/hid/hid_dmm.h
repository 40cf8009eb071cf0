#pragma once
// A multimeter on USB-HID: the user picks the meter model and the HID device; the model chooses
// the protocol object, and the one input port shows the meter's channels and an "Error" pin as
// the COM multimeter does.
#include <QStringList>
#include <memory>

#include "drivers/device_labels.h"
#include "drivers/ports_hid/hid/hid_interface.h"
#include "drivers/ports_hid/hid/hid_meters.h"
#include "io/device_choice.h"

class THIDDMMInPort : public TMeterInPort<THIDPort, THIDMultimeter> {
 public:
  void SetHandle(THidHandle handle) override;
};

inline constexpr TDeviceLabels kHID_DMMLabels{
    "DMM", {"Multimeter\r(USB)", "Multimeter\r(USB)", "Multimètre\r(USB)"}, "DMM"};
class THID_DMM : public TMeterDevice<TLabelled<THIDInterface, kHID_DMMLabels>, THID_DMM,
                                     THIDDMMInPort, THIDMultimeter> {
 public:
  ~THID_DMM() override;
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;
  void PropagateBaseAddress() override;

  // The HID device the meter is on: its IDs and its rank among devices of the same IDs.
  uint64_t MeterLine() const {
    return uint64_t(Selected.VendorID) << 32 | uint64_t(Selected.ProductID) << 16 |
           Selected.Ordinal;
  }
  // The code of the model of that exact name; 0 for a name not in the list.
  static uint8_t TypeCodeOf(const QString& name);
  // A new protocol object for the code, Create() run, without a device.
  static std::unique_ptr<THIDMultimeter> CreateMultimeter(uint8_t code);
  static void FillDeviceList(QStringList& list);

  QStringList ModelList;
  QStringList DialogModelList;
  int32_t ModelIndex = 0;
  // The "Treiber" row: the HID devices present; a chosen one that is absent stays chosen.
  TDeviceChoice Driver;
};
