/*
 * Lists the HID devices present, remembers the user's choice and holds it open during a run.
 * EnumerateDevices rebuilds Devices with a "none" entry at index 0. FindSelected and OrdinalOf
 * convert between a list index and the stored identity (vendor ID, product ID and rank among equal
 * IDs), so a choice is found again by identity, not by list position. SimStart opens the found
 * entry's path, and SetHandle passes the handle to every HID port. The rank is also stored as the
 * INI device number.
 */
#include "drivers/ports_hid/hid/hid_interface.h"

#include <QString>

#include "core/globals.h"
#include "drivers/device_building.h"
#include "platform/hid_library.h"

namespace {

// The USB multimeter that shows as a plain HID device: its list entry names it.
constexpr uint16_t kM3890DVendor = 0x0925, kM3890DProduct = 0x1234;

QString WideText(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

}  // namespace

void TDeviceInfo::CopyFrom(const TDeviceInfo& other) {
  VendorID = other.VendorID;
  ProductID = other.ProductID;
  DevicePath = other.DevicePath;
  DisplayText = other.DisplayText;
}

THIDInterface::~THIDInterface() { CloseDevice(); }

void THIDInterface::Create() {
  TIOInterface::Create();
  SetHandle(nullptr);
  EnumerateDevices();
  OutputPinCount = 0;
  Name = Lang3("HID-Schnittstelle", "HID Interface", "Interface HID");
}

void THIDInterface::EnumerateDevices() {
  Devices.clear();
  TDeviceInfo none;
  none.DisplayText = Lang3("Kein", "None", "Aucun");
  Devices.push_back(none);
  // Without the HID library, the list holds only the "none" entry.
  if (!HidAvailable()) return;
  hid_device_info* list = Hid().Enumerate(0, 0);
  // i counts every enumerated entry, including those skipped for having no path, so the bracketed
  // number is the 1-based enumeration position, not the list index.
  int32_t i = 0;
  for (const hid_device_info* d = list; d; d = d->next, ++i) {
    if (!d->path) continue;
    TDeviceInfo info;
    info.VendorID = d->vendor_id;
    info.ProductID = d->product_id;
    info.DevicePath = QString::fromLocal8Bit(d->path);
    info.DisplayText = WideText(d->manufacturer_string) + QStringLiteral(": ") +
                       WideText(d->product_string);
    if (info.VendorID == kM3890DVendor && info.ProductID == kM3890DProduct)
      info.DisplayText += QStringLiteral("[%1] = M-3890D USB").arg(i + 1);
    Devices.push_back(info);
  }
  Hid().FreeEnumeration(list);
}

void THIDInterface::OpenDevice(const QString& path) {
  // An open handle is kept; CloseDevice must run before another path can open.
  if (Handle || !HidAvailable()) return;
  SetHandle(Hid().OpenPath(path.toLocal8Bit().constData()));
}

void THIDInterface::CloseDevice() {
  if (!Handle) return;
  if (HidAvailable()) Hid().Close(Handle);
  SetHandle(nullptr);
}

void THIDInterface::SetHandle(THidHandle handle) {
  Handle = handle;
  for (auto& port : Ports)
    if (auto* hid = dynamic_cast<THIDPort*>(port.get())) hid->SetHandle(handle);
}

uint16_t THIDInterface::OrdinalOf(int32_t index) const {
  if (index <= 0 || index >= int32_t(Devices.size())) return 0;
  uint16_t rank = 0;
  // Example: entries 1 to 3 with IDs A, B, A give OrdinalOf(3) = 2, and FindSelected for A with
  // ordinal 2 returns 3.
  for (int32_t i = 1; i <= index; ++i)
    if (Devices[size_t(i)].VendorID == Devices[size_t(index)].VendorID &&
        Devices[size_t(i)].ProductID == Devices[size_t(index)].ProductID)
      ++rank;
  return rank;
}

int32_t THIDInterface::FindSelected(const TDeviceInfo& info) const {
  uint16_t rank = 0;
  // rank grows only on matching IDs, starting from 1, so an ordinal of 0 never matches and gives
  // 0.
  for (size_t i = 1; i < Devices.size(); ++i)
    if (Devices[i].VendorID == info.VendorID && Devices[i].ProductID == info.ProductID &&
        ++rank == info.Ordinal)
      return int32_t(i);
  return 0;
}

void THIDInterface::LocateDevice() {
  EnumerateDevices();
  TIOInterface::LocateDevice();
}

void THIDInterface::SimStart() {
  // A selection that is not found indexes entry 0, whose empty path leaves the device closed.
  const TDeviceInfo& chosen = Devices[size_t(FindSelected(Selected))];
  if (!chosen.DevicePath.isEmpty()) OpenDevice(chosen.DevicePath);
  TIOInterface::SimStart();
}

void THIDInterface::SimStop() {
  TIOInterface::SimStop();
  // Closed after the base stops, so the ports still hold the handle while it stops.
  CloseDevice();
}

void THIDInterface::SaveToIni(TIniFile& ini, const QString& section) {
  SaveDeviceChoice(ini, section, Name, Hex4(BaseAddress), QStringLiteral("DeviceIndex"));
}

void THIDInterface::LoadFromIni(TIniFile& ini, const QString& section) {
  BaseAddress = LoadDeviceNumber(ini, section, QStringLiteral("DeviceIndex"), QStringLiteral("0001"));
  // The loaded device number becomes the selection's rank, as readFromStream does with
  // BaseAddress.
  Selected.Ordinal = BaseAddress;
}
