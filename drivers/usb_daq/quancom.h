#pragma once
// Quancom USB cards through the maker's "QLIB32.dll": eight relays (USBREL8, USBREL8LC) or
// eight opto inputs (USBOPTO8, USBOPTO8LC) on one port. Relays are written on change, inputs
// read every exchange, each access followed by a 10 ms pause; relays go off before the card
// closes at the end of a run.
#include <QStringList>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "platform/dynlib.h"

class TQuancom_USBREL8_DOutPort : public TDOutPort {
 public:
  void Configure(uint8_t cardType);
  void MachEsJetzt() override;
  void ResetOutputs() override;

  uint8_t CardType = 0;
  TVendorHandle CardHandle = 0;
  TLastWritten<uint16_t> LastMask{Starts};
};

inline constexpr TDeviceLabels kQuancom_USBREL8Labels{"QCOM", "Quancom", "Quancom"};
class TQuancom_USBREL8
    : public TNumberedDevice<TLabelled<TDeviceKeyInterface, kQuancom_USBREL8Labels>> {
 public:
  void Create() override;
  int32_t ShowConfigDialog() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;

  void SetCardType(uint8_t type);
  static int32_t CardTypeId(uint8_t type);
  bool EnsureLibrary();

  uint8_t CardType = 0;
  int32_t CardTypeSetting = 0;
  TVendorHandle CardHandle = 0;

  uint16_t HighestBaseAddress() const override { return 3; }

 protected:
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;

 private:
  TQuancom_USBREL8_DOutPort& Port() const;
  QStringList FCardList, FTypeList;
};

TVendorLibrary& QuancomLibrary();
