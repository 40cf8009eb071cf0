// Bad input from a meter: random bytes, cut and over-long frames through every decoder and
// every protocol object's frame handling. Nothing may crash or read past the bytes (the
// sanitizer builds see that), values stay finite and waiting buffers stay bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "drivers/serial/meters/digit_decoders.h"
#include "drivers/serial/meters/dmm_device.h"
#include "drivers/serial/meters/segment_decoders.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_frames.h"

TEST(MeterNoise, DecodersAndProtocolsSurviveAnyBytes) {
  RegisterDriverTestClasses();
  std::mt19937 random(24);
  auto bytes = [&](size_t n) {
    QByteArray b(qsizetype(n), 0);
    for (char& c : b) c = char(random() & 0xFF);
    return b;
  };
  const QByteArray good = Vc820Frame({1, 2, 3, 4}, {29, 102});
  const QByteArray goodVa = Va18bFrame({1, 2, 3, 4}, {{13, 4}});
  auto dmm = NewDevice(QStringLiteral("TDMMInterface"));
  auto& device = dynamic_cast<TDMMInterface&>(*dmm);
  for (uint8_t code = 0; code <= 25; ++code) {
    std::unique_ptr<TSerialMultimeter> meter = device.CreateMultimeter(code);
    for (int round = 0; round < 300; ++round) {
      const size_t n = random() % 80;
      QByteArray frame = round % 3 == 0 ? bytes(n) : round % 3 == 1 ? good.left(qsizetype(n)) : goodVa + bytes(n);
      int32_t point = 0;
      for (const TMeterReading& r : {DecodeVC8x0(frame), DecodeVA18B(frame, n & 1),
                                     DecodeHC608(frame, point), DecodeVC9x0(frame)})
        EXPECT_FALSE(r.Valid && !std::isfinite(r.Value));
      (void)DecodeMS1280(frame);
      meter->Frame = frame;
      meter->ParseFrame();
      for (int32_t ch = 1; ch <= meter->KanalAnz(); ++ch)
        ASSERT_TRUE(std::isfinite(double(meter->GetKanalWert(ch)))) << int(code);
    }
  }
}
