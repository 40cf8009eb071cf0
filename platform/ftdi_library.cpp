#include "platform/ftdi_library.h"

#include <ftdi.h>
#include <libusb.h>

#include "platform/dynlib.h"

struct TFtdiPort {
  ftdi_context* Context = nullptr;
  QByteArray Pending;  // read from the converter, not yet taken
};

namespace {

struct TFtdiFunctions {
  decltype(&ftdi_new) New = nullptr;
  decltype(&ftdi_free) Free = nullptr;
  decltype(&ftdi_usb_find_all) FindAll = nullptr;
  decltype(&ftdi_list_free) ListFree = nullptr;
  decltype(&ftdi_usb_get_strings) GetStrings = nullptr;
  decltype(&ftdi_usb_open_dev) OpenDev = nullptr;
  decltype(&ftdi_usb_close) Close = nullptr;
  decltype(&ftdi_set_baudrate) SetBaudrate = nullptr;
  decltype(&ftdi_set_line_property) SetLineProperty = nullptr;
  decltype(&ftdi_setflowctrl) SetFlowCtrl = nullptr;
  decltype(&ftdi_set_event_char) SetEventChar = nullptr;
  decltype(&ftdi_set_error_char) SetErrorChar = nullptr;
  decltype(&ftdi_set_latency_timer) SetLatencyTimer = nullptr;
  decltype(&ftdi_tciflush) FlushReceive = nullptr;
  decltype(&ftdi_tcoflush) FlushTransmit = nullptr;
  decltype(&ftdi_write_data) Write = nullptr;
  decltype(&ftdi_read_data) Read = nullptr;
};

TFtdiFunctions F;

TVendorLibrary& FtdiLibrary() {
  static TVendorLibrary library(QStringLiteral("libftdi1.so.2"),
                                {{"ftdi_new", &F.New},
                                 {"ftdi_free", &F.Free},
                                 {"ftdi_usb_find_all", &F.FindAll},
                                 {"ftdi_list_free", &F.ListFree},
                                 {"ftdi_usb_get_strings", &F.GetStrings},
                                 {"ftdi_usb_open_dev", &F.OpenDev},
                                 {"ftdi_usb_close", &F.Close},
                                 {"ftdi_set_baudrate", &F.SetBaudrate},
                                 {"ftdi_set_line_property", &F.SetLineProperty},
                                 {"ftdi_setflowctrl", &F.SetFlowCtrl},
                                 {"ftdi_set_event_char", &F.SetEventChar},
                                 {"ftdi_set_error_char", &F.SetErrorChar},
                                 {"ftdi_set_latency_timer", &F.SetLatencyTimer},
                                 {"ftdi_tciflush", &F.FlushReceive},
                                 {"ftdi_tcoflush", &F.FlushTransmit},
                                 {"ftdi_write_data", &F.Write},
                                 {"ftdi_read_data", &F.Read}});
  return library;
}

// The converters the maker's library would list: FTDI's own product IDs (what libftdi finds for
// 0, 0) and ELV's IDs under FTDI's vendor ID (UAD 8, UDA 7, UIO88).
constexpr int kFtdiVendor = 0x0403;
constexpr int kElvProducts[] = {0xF068, 0xF069, 0xFB5F};
// What a converter keeps waiting when nobody reads.
constexpr qsizetype kPendingCap = 4096;
// The maker's library takes a time-out of 0 as "no limit", and so would a USB transfer; a
// transfer runs on the main thread, so here it always has one, long enough for any frame.
constexpr int kTransferLimitMs = 1000;

// libftdi's answer for a context whose converter is not open.
constexpr int kUnavailable = -666;

int BoundedTimeout(int32_t ms) { return ms > 0 ? ms : kTransferLimitMs; }

// Runs found(context, device) for every converter in list order, until it returns true.
template <class TFound>
void ForEachConverter(ftdi_context* context, TFound found) {
  const std::pair<int, int> ids[] = {{0, 0},
                                     {kFtdiVendor, kElvProducts[0]},
                                     {kFtdiVendor, kElvProducts[1]},
                                     {kFtdiVendor, kElvProducts[2]}};
  for (auto [vendor, product] : ids) {
    ftdi_device_list* list = nullptr;
    if (F.FindAll(context, &list, vendor, product) < 0) continue;
    bool done = false;
    for (ftdi_device_list* d = list; d && !done; d = d->next) done = found(context, d->dev);
    F.ListFree(&list);
    if (done) return;
  }
}

// Fetches what the converter has waiting into the port's own buffer; the read's answer.
int Fetch(TFtdiHandle handle) {
  unsigned char buffer[512];
  const int n = F.Read(handle->Context, buffer, sizeof buffer);
  if (n > 0) handle->Pending.append(reinterpret_cast<const char*>(buffer), n);
  if (handle->Pending.size() > kPendingCap)
    handle->Pending.remove(0, handle->Pending.size() - kPendingCap);
  return n;
}

}  // namespace

bool LoadFtdiLibrary() { return FtdiLibrary().Load(); }
bool FtdiLoaded() { return FtdiLibrary().Loaded(); }
void UnloadFtdiLibrary() { FtdiLibrary().Unload(); }

std::vector<TFtdiDeviceInfo> FtdiListDevices() {
  std::vector<TFtdiDeviceInfo> devices;
  if (!FtdiLoaded()) return devices;
  ftdi_context* context = F.New();
  if (!context) return devices;
  ForEachConverter(context, [&](ftdi_context* c, libusb_device* device) {
    char description[128] = {}, serial[64] = {};
    F.GetStrings(c, device, nullptr, 0, description, sizeof description, serial, sizeof serial);
    devices.push_back({QString::fromLatin1(description), QString::fromLatin1(serial)});
    return false;
  });
  F.Free(context);
  return devices;
}

TFtdiHandle FtdiOpen(int32_t index) {
  if (!FtdiLoaded() || index < 0) return nullptr;
  ftdi_context* context = F.New();
  if (!context) return nullptr;
  int32_t at = 0;
  bool opened = false;
  ForEachConverter(context, [&](ftdi_context* c, libusb_device* device) {
    if (at++ != index) return false;
    opened = F.OpenDev(c, device) == 0;
    return true;
  });
  if (!opened) {
    F.Free(context);
    return nullptr;
  }
  // Reads answer after a millisecond rather than the converter's usual 16.
  F.SetLatencyTimer(context, 1);
  // libftdi's own five seconds would hold the main thread that long at every transfer to a
  // converter that hangs.
  context->usb_read_timeout = context->usb_write_timeout = kTransferLimitMs;
  return new TFtdiPort{context, {}};
}

void FtdiClose(TFtdiHandle handle) {
  if (!handle) return;
  if (FtdiLoaded()) {
    F.Close(handle->Context);
    F.Free(handle->Context);
  }
  delete handle;
}

bool FtdiSetBaudRate(TFtdiHandle handle, int32_t baud) {
  return handle && F.SetBaudrate(handle->Context, baud) == 0;
}

bool FtdiSetDataCharacteristics(TFtdiHandle handle, int32_t bits, int32_t stopBits,
                                int32_t parity) {
  return handle && F.SetLineProperty(handle->Context, ftdi_bits_type(bits),
                                     ftdi_stopbits_type(stopBits), ftdi_parity_type(parity)) == 0;
}

bool FtdiSetFlowControl(TFtdiHandle handle, int32_t mode) {
  return handle && F.SetFlowCtrl(handle->Context, mode) == 0;
}

bool FtdiSetChars(TFtdiHandle handle, uint8_t event, bool eventOn, uint8_t error, bool errorOn) {
  return handle && F.SetEventChar(handle->Context, event, eventOn) == 0 &&
         F.SetErrorChar(handle->Context, error, errorOn) == 0;
}

bool FtdiSetTimeouts(TFtdiHandle handle, int32_t readMs, int32_t writeMs) {
  if (!handle) return false;
  handle->Context->usb_read_timeout = BoundedTimeout(readMs);
  handle->Context->usb_write_timeout = BoundedTimeout(writeMs);
  return true;
}

bool FtdiPurge(TFtdiHandle handle, int32_t mask) {
  if (!handle) return false;
  bool ok = true;
  if (mask & 1) {
    handle->Pending.clear();
    ok = F.FlushReceive(handle->Context) == 0;
  }
  if (mask & 2) ok = F.FlushTransmit(handle->Context) == 0 && ok;
  return ok;
}

TFtdiWritten FtdiWrite(TFtdiHandle handle, const QByteArray& bytes) {
  if (!handle) return TFtdiWritten::Unplugged;
  const int n = F.Write(handle->Context, reinterpret_cast<const unsigned char*>(bytes.constData()),
                        int(bytes.size()));
  if (n >= 0) return TFtdiWritten::Done;
  // A failed transfer is -1 to libftdi whatever the cause; a read still has libusb's own code
  // and tells a converter that is gone from one that did not take the bytes.
  const int read = n == kUnavailable ? n : Fetch(handle);
  return read == LIBUSB_ERROR_NO_DEVICE || read == kUnavailable ? TFtdiWritten::Unplugged
                                                                : TFtdiWritten::TimedOut;
}

int32_t FtdiQueueStatus(TFtdiHandle handle) {
  if (!handle) return 0;
  Fetch(handle);
  return int32_t(handle->Pending.size());
}

QByteArray FtdiRead(TFtdiHandle handle, int32_t n) {
  if (!handle || n <= 0) return {};
  if (handle->Pending.size() < n) Fetch(handle);
  const QByteArray taken = handle->Pending.left(n);
  handle->Pending.remove(0, taken.size());
  return taken;
}
