#pragma once
// The base of devices that talk to a USB HID device: it lists the HID devices present (through
// the HID system library, which gives path, IDs and texts without opening a device), remembers
// the user's choice by vendor ID, product ID and rank among equal devices, and holds the chosen
// device open from simulation start to stop, handing it to its ports.
#include <QString>
#include <cstdint>
#include <vector>

#include "io/device.h"

struct hid_device_;
using THidHandle = hid_device_*;  // nullptr while closed

// One listed HID device.
struct TDeviceInfo {
  uint16_t VendorID = 0;
  uint16_t ProductID = 0;
  QString DevicePath;  // empty for the "none" entry
  QString DisplayText;
  // Only in the selection: the rank among listed devices of the same IDs, from 1.
  uint16_t Ordinal = 0;

  // Everything but the ordinal.
  void CopyFrom(const TDeviceInfo& other);
};

class THIDPort : public TIOPort {
 public:
  virtual void SetHandle(THidHandle handle) { Handle = handle; }
  THidHandle Handle = nullptr;
};

class THIDInterface : public TIOInterface {
 public:
  ~THIDInterface() override;
  void Create() override;
  void LocateDevice() override;
  void SimStart() override;
  void SimStop() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;

  // Refills Devices: the "none" entry, then every HID device present.
  void EnumerateDevices();
  // Opens path unless a device is open already; a path that does not open leaves it closed.
  void OpenDevice(const QString& path);
  void CloseDevice();
  // The list index of the device info's IDs and ordinal; 0 (none) when not listed.
  int32_t FindSelected(const TDeviceInfo& info) const;
  // The rank of list entry index among the entries 1 .. index of the same IDs; 0 for "none".
  uint16_t OrdinalOf(int32_t index) const;
  void SetHandle(THidHandle handle);

  THidHandle Handle = nullptr;
  std::vector<TDeviceInfo> Devices;
  TDeviceInfo Selected;
};
