// The SERAI 8/12 USB and the CompuLAB USB on stand-ins of their modules: the firmware image and
// the reset around its download, the A/D results and port pins read from the 8051's memory,
// Port C written on change; the CompuLAB's status blocks, its analog scale and the selector
// cycling through the groups in analog mode.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "core/property_dialog.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/kernel_usb_models.h"

namespace {

class KernelUsb : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDriverTestClasses(); }
};

}  // namespace

TEST_F(KernelUsb, SeraiFirmwareHasItsLayoutInBothDirections) {
  TDeviceHarness h(QStringLiteral("TSerai812_USB"));
  auto& serai = h.DeviceAs<TSerai812_USB>();
  ASSERT_EQ(serai.Firmware.size(), 12);
  EXPECT_EQ(serai.Firmware[11], ":00000001FF");
  for (bool output : {false, true}) {
    serai.SetPortCDirection(output);
    const QByteArray image = serai.FirmwareImage();
    ASSERT_EQ(image.size(), 250) << "0000h .. 00F9h";
    EXPECT_EQ(uint8_t(image[0x0F]), output ? 0xFF : 0x00) << "Port C output enable";
    EXPECT_EQ(image.left(9).toHex(), "12001212000b120084");
    EXPECT_EQ(serai.OutputPinCount, output ? 8 : 0);
  }
  EXPECT_EQ(serai.Firmware[0], ":1800000012001212000B12008480FB907F9E74FFF022907F9D7407F053");
}

TEST_F(KernelUsb, SeraiReadsResultsAndPinsAndWritesPortCOnChange) {
  TEzUsbModel module;
  module.Install(2);
  TDeviceHarness h(QStringLiteral("TSerai812_USB"));
  auto& serai = h.DeviceAs<TSerai812_USB>();
  // The third module, Port C as output.
  h.Configure([](TDefault_Dlg* d) {
    auto* device = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    auto* portC = dynamic_cast<TComboProp*>(d->Props->Props[1].get());
    ASSERT_TRUE(device && portC);
    EXPECT_EQ(device->Ed()->Combo->itemText(3), "SERAI USB #3");
    device->Ed()->Combo->setCurrentIndex(3);
    portC->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  ASSERT_EQ(serai.BaseAddress, 3);
  ASSERT_EQ(h.Hardware().InputCount, 8);
  for (int i = 0; i < 8; ++i) h.Bench.SetDigital(i, false);
  // Channel 0 full scale, channel 1 half, the rest 0; PA4, PB6 and PB7 high.
  module.Memory[0x200] = 0xFF;
  module.Memory[0x201] = 0x0F;
  module.Memory[0x202] = 0x80;
  module.Memory[0x7F99] = 0x10;
  module.Memory[0x7F9A] = 0xC0;
  h.Start();
  EXPECT_EQ(module.Opened, QList<int32_t>{2});
  EXPECT_EQ(module.Log, (QStringList{"write 7F92 01", "download 250", "write 7F92 00"}));
  EXPECT_EQ(module.Downloaded, serai.FirmwareImage());
  module.Log.clear();
  h.Exchange();
  // Port C goes out on the first exchange, even all low.
  EXPECT_EQ(module.Log, (QStringList{"read 0200 16", "read 7F99 3", "write 0210 00"}));
  EXPECT_NEAR(double(h.DeviceInput(0)), 4.095, 1e-12);
  EXPECT_NEAR(double(h.DeviceInput(1)), 2.048, 1e-12);
  EXPECT_EQ(h.DeviceInput(2), 0.0L);
  const Extended lines[5] = {5, 0, 0, 5, 5};  // PA4 PA5 PB5 PB6 PB7
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.DeviceInput(8 + i), lines[i]) << i;
  // One exchange per tick; unchanged Port C is not written again.
  module.Log.clear();
  h.Exchange();
  EXPECT_EQ(module.Log, QStringList());
  TComponentBench::Advance(1);
  h.Exchange();
  EXPECT_EQ(module.Log, (QStringList{"read 0200 16", "read 7F99 3"}));
  h.Bench.SetDigital(1, true);
  TComponentBench::Advance(1);
  module.Log.clear();
  h.Exchange();
  EXPECT_EQ(module.Log.value(2), "write 0210 02");
  module.Log.clear();
  h.Stop();
  EXPECT_EQ(module.Log, QStringList{"write 7F92 01"}) << "the 8051 stays in reset";
}

TEST_F(KernelUsb, SeraiWithPortCAsInputAndWithoutModule) {
  TEzUsbModel module;
  module.Install(0);
  TDeviceHarness h(QStringLiteral("TSerai812_USB"));
  auto& serai = h.DeviceAs<TSerai812_USB>();
  serai.BaseAddress = 1;
  module.Memory[0x7F9B] = 0x81;
  h.Start();
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(13), 5.0L);  // PC0
  EXPECT_EQ(h.DeviceInput(20), 5.0L);  // PC7
  EXPECT_EQ(h.DeviceInput(14), 0.0L);
  h.Stop();
  // A module that is not there: nothing is read, the pins keep the values they start with
  // (PC0 high here).
  serai.BaseAddress = 2;
  module.Memory[0x7F9B] = 0;
  const TPin& proxy = *h.Device().Pins[size_t(h.Device().OutputPinCount + 13)];
  h.Device().Ports[size_t(proxy.PortIndex)]->Pins[size_t(proxy.PinIndex)]->Value = 5.0L;
  h.Start();
  TComponentBench::Advance(1);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(13), 5.0L);
  h.Stop();
  auto copy = h.RoundTrip();
  EXPECT_FALSE(dynamic_cast<TSerai812_USB&>(*copy->Device).PortCOutput);
}

TEST_F(KernelUsb, CompulabScalesAnalogValuesAndCyclesTheSelector) {
  EXPECT_DOUBLE_EQ(CompulabVolts(255, 3), 5.0);
  EXPECT_NEAR(CompulabVolts(128, 0), 2.5024, 1e-4);

  TCompulabModel module;
  module.Install(0);
  TDeviceHarness h(QStringLiteral("TCompulab_USB"));
  auto& lab = h.DeviceAs<TCompulab_USB>();
  lab.BaseAddress = 1;
  lab.LowGroupAnalog = true;
  // R[1] digital inputs, R[2] R[3] R[5] R[6] high parts, R[4] R[7] two low parts each.
  module.Blocks = {{0, 0xF0, 255, 128, 0x03, 64, 0, 0x30}};
  for (int i = 0; i < 8; ++i) h.Bench.Set(i, i == 0 ? 2.5 : (i == 2 ? 5.0 : 0.0));
  h.Start();
  EXPECT_EQ(module.Log, QStringList{"select 34 80"});
  module.Log.clear();
  // A, B, C first; then the low group; then A, B, C again.
  h.Exchange();
  EXPECT_EQ(module.Log, (QStringList{"out 04", "select 34 00"})) << "2.5 is low";
  EXPECT_NEAR(double(h.DeviceInput(8)), 5.0, 1e-12);      // A
  EXPECT_NEAR(double(h.DeviceInput(9)), 2.5024, 1e-4);    // B
  EXPECT_NEAR(double(h.DeviceInput(10)), 1.2512, 1e-4);   // C
  EXPECT_EQ(h.DeviceInput(4), 5.0L) << "DI4 stays digital";
  EXPECT_EQ(h.DeviceInput(0), 0.0L);
  module.Log.clear();
  h.Exchange();
  EXPECT_EQ(module.Log, (QStringList{"out 04", "select 34 80"}));
  EXPECT_NEAR(double(h.DeviceInput(0)), 5.0, 1e-12);    // DI0 from the low group
  EXPECT_NEAR(double(h.DeviceInput(3)), 0.0147, 1e-4);  // DI3: 0 * 4 + 3 of 1023
  EXPECT_EQ(h.DeviceInput(7), 5.0L);
  h.Stop();

  // Both groups digital: every exchange reads A, B, C and selects nothing.
  lab.LowGroupAnalog = false;
  h.Start();
  module.Log.clear();
  h.Exchange(2);
  EXPECT_EQ(module.Log, (QStringList{"out 04", "out 04"}));
  h.Stop();
  // Both analog: A, B, C, then low, then high, then back.
  lab.LowGroupAnalog = lab.HighGroupAnalog = true;
  h.Start();
  module.Log.clear();
  h.Exchange(3);
  EXPECT_EQ(module.Log, (QStringList{"out 04", "select 34 00", "out 04", "select 34 40", "out 04",
                                      "select 34 80"}));
  h.Stop();
  auto copy = h.RoundTrip();
  auto& read = dynamic_cast<TCompulab_USB&>(*copy->Device);
  EXPECT_TRUE(read.LowGroupAnalog && read.HighGroupAnalog);
}
