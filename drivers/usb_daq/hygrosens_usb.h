#pragma once
// HYGROSENS USB I/O cards, each through the maker's library in the program folder:
// OUT8-IN8-AD4-DA ("USB8IOADD.DLL"), IN32-OUT32 ("USB32IO.DLL") and REL8HC-IN8-USB
// ("USB8IO.DLL"). The user gives the number the card reports; run preparation searches the
// library's device indices 0..31 for it. Each gated port calls the library at most every 100 ms.
#include <QStringList>
#include <array>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "drivers/run_share.h"

class TVendorLibrary;
struct THtCalls;

constexpr uint8_t kNoCard = 255;

// A port of a card: its copy of the card index and of the library's calls, and the 100 ms gate.
class THtUsbPort : public TIOPort {
 public:
  // The gate: true at most once per 100 ms of the tick count.
  bool Due();

  uint8_t CardIndex = kNoCard;
  const THtCalls* Calls = nullptr;
  uint32_t LastTime = 0;
};

// The eight outputs go out and the eight inputs come back in one call; the input port shows
// the byte the call returned.
class THT_USB_8841DOutPort : public THtUsbPort {
 public:
  void MachEsJetzt() override;
  uint8_t InputByte = 0;
};
class THT_USB_8841DInPort : public THtUsbPort {
 public:
  void MachEsJetzt() override;
  const uint8_t* InputByte = nullptr;
};
class THT_USB_8841AInPort : public THtUsbPort {
 public:
  void MachEsJetzt() override;
  // Sets the mode and builds its pins; pins that come out as they were keep what the user gave
  // them (RebuildPins).
  void SetInputMode(uint8_t mode);
  uint8_t InputMode = 0;
  uint8_t ControlByte = 0x44;
};
class THT_USB_8841AOutPort : public THtUsbPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  const uint8_t* ControlByte = nullptr;
};
class THT_USB_32In32OutDOutPort : public THtUsbPort {
 public:
  void MachEsJetzt() override;
};
class THT_USB_32In32OutDInPort : public THtUsbPort {
 public:
  void MachEsJetzt() override;
};

// The device indices of one library that running devices hold open, and the card number each
// answered with when it was found: a search during a run neither opens nor closes them.
struct THtHeldCards {
  TRunShare<uint8_t> Share;
  std::array<uint8_t, 32> Card{};
};

// What sets one card apart: its library and the calls bound from it, the marker its number is
// reported with, whether a run's stop closes it, and the indices its library holds open.
struct THtCardModel {
  TVendorLibrary& (*Library)();
  const THtCalls& Calls;
  uint16_t Marker;
  bool ClosesAtStop;
  THtHeldCards& Held;
};

// What the three cards share: the search at run preparation, the open at the start.
class THtUsbCard : public TNumberedDevice<TDeviceKeyInterface> {
 public:
  void LocateDevice() override;
  void SimStart() override;
  void SimStop() override;

  uint8_t CardIndex = kNoCard;
  uint16_t HighestBaseAddress() const override { return 31; }

 protected:
  void AddRows(TPropScrollbox& props) override;
  virtual const THtCardModel& Model() const = 0;

 private:
  uint8_t FFoundCard = 0;             // the card number CardIndex answered with
  TRunShare<uint8_t>::THold FOpened;  // the index the start opened
};

inline constexpr TDeviceLabels kHT_USB_8841Labels{
    "HSADDA-", "HYGROSENS\rOUT8-IN8-AD4-DA", "HYGROSENS OUT8-IN8-AD4-DA"};
class THT_USB_8841 : public TLabelled<THtUsbCard, kHT_USB_8841Labels> {
 public:
  void Create() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void SimStart() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void ModeChanged(int32_t mode);

  int32_t ModeIndex = 0;

 protected:
  const THtCardModel& Model() const override;

 private:
  THT_USB_8841AInPort& AnalogIn() const;
};

inline constexpr TDeviceLabels kHT_USB_32In32OutLabels{
    "USB32-", "HYGROSENS\rIN32-OUT32", "HYGROSENS USB IN32-OUT32"};
class THT_USB_32In32Out : public TLabelled<THtUsbCard, kHT_USB_32In32OutLabels> {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  size_t NextPort = 0;

 protected:
  const THtCardModel& Model() const override;
};

inline constexpr TDeviceLabels kHT_USB_RELLabels{
    "USBREL-", "HYGROSENS\rREL8HC-IN8-USB", "REL8HC-IN8-USB"};
class THT_USB_REL : public TLabelled<THtUsbCard, kHT_USB_RELLabels> {
 public:
  void Create() override;

 protected:
  const THtCardModel& Model() const override;
};

TVendorLibrary& Usb8IoAddLibrary();
TVendorLibrary& Usb32IoLibrary();
TVendorLibrary& Usb8IoLibrary();
// The main window frees these two at program end; "USB8IOADD.DLL" stays until the process ends.
void UnloadUsb32IoDll();
void UnloadUsb8IoDll();
