// Feeds arbitrary bytes from a meter to every protocol object and decoder. The first byte picks
// the meter type code, the rest is the frame. Nothing may crash, read past the bytes or raise;
// every channel stays a finite number, the channel count stays, waiting text stays bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/serial/meters/digit_decoders.h"
#include "drivers/serial/meters/dmm_device.h"
#include "drivers/serial/meters/field_meters.h"
#include "drivers/serial/meters/register_meters.h"
#include "drivers/serial/meters/segment_decoders.h"
#include "io/register_io.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint8_t kCodes = 26;  // every code the device knows, and the plain protocol above
std::vector<std::unique_ptr<TSerialMultimeter>> Meters;

void CheckReading(const TMeterReading& reading) { Check(!reading.Valid || std::isfinite(reading.Value)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication("fuzz_meter_decoders");
  InstallIo();
  RegisterIoClasses();
  RegisterSerialMeterClasses();
  auto device = NewDevice(QStringLiteral("TDMMInterface"));
  auto& dmm = dynamic_cast<TDMMInterface&>(*device);
  for (uint8_t code = 0; code < kCodes; ++code) Meters.push_back(dmm.CreateMultimeter(code));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray frame(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  TSerialMultimeter& meter = *Meters[data[0] % kCodes];
  const int32_t channels = meter.KanalAnz();
  meter.Frame = frame;
  meter.ParseFrame();
  if (auto* gdm = dynamic_cast<TGDM70x*>(&meter)) {
    gdm->TakeBytes(frame);
    Check(gdm->Pending.size() <= 256);
  }
  Check(meter.KanalAnz() == channels);
  for (int32_t ch = 1; ch <= channels + 1; ++ch) Check(std::isfinite(double(meter.GetKanalWert(ch))));

  int32_t point = data[0] & 3;
  CheckReading(DecodeVC8x0(frame));
  CheckReading(DecodeVA18B(frame, data[0] & 1));
  CheckReading(DecodeHC608(frame, point));
  CheckReading(DecodeVC9x0(frame));
  const TMS1280Reading ms = DecodeMS1280(frame);
  Check(!ms.Valid || (std::isfinite(ms.Main) && std::isfinite(ms.Sub)));
  return 0;
}
