// The COM multimeter device: model list and codes, pins by the meter's channels plus "Error",
// dialog, records and INI, and a VC 820 in a circuit over a pty with the manual clock.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include "core/property_dialog.h"
#include "drivers/serial/meters/digit_meters.h"
#include "drivers/serial/meters/dmm_device.h"
#include "drivers/serial/meters/segment_meters.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_frames.h"
#include "tests/drivers/meter_line.h"
#include "tests/fakes/device_harness.h"

namespace {

// Builds one text per pin, as "Description/Name min..max", with "*" when the range is adjustable,
// e.g. "Kanal 1/K1 0..5*".
QStringList PinTextsWithRanges(TIOInterface& device) {
  QStringList texts;
  for (auto& pin : device.Pins)
    texts << pin->Description + QLatin1Char('/') + pin->Name +
                 QStringLiteral(" %1..%2%3").arg(double(pin->Min)).arg(double(pin->Max)).arg(pin->RangeAdjustable ? "*" : "");
  return texts;
}

using Dmm = SerialDriverTest;

}  // namespace

TEST_F(Dmm, NewDeviceAndModelsChooseProtocolAndPins) {
  // German texts, so channel pins read "Kanal".
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("TDMMInterface"));
  auto& dmm = h.DeviceAs<TDMMInterface>();
  EXPECT_EQ(dmm.Name, "M 3610 D");
  EXPECT_EQ(dmm.MeterType, 0);
  EXPECT_EQ(dmm.DeviceList.size(), 41);
  // The default model has a channel pin, an overrange pin and the "Error" pin that every model
  // gets.
  EXPECT_EQ(PinTextsWithRanges(dmm),
            (QStringList{"Kanal 1/K1 0..5*", "Overrange/OL 0..5*", "Error/ERR 0..5*"}));
  EXPECT_EQ(h.Hardware().InputCount, 0);
  EXPECT_EQ(h.Hardware().OutputCount, 3);
  EXPECT_EQ(h.Hardware().Prefix, "DMM");

  struct Case {
    const char* Model;
    uint8_t Code;
    int Pins;
  };
  // The model name alone decides the type code; an unknown name gives 0.
  for (const Case& c : std::vector<Case>{{"VC 820", 14, 2}, {"UT60E", 14, 2}, {"MAS-345", 11, 3},
                                         {"ME-42", 11, 3}, {"M 4660", 1, 6}, {"MS-1280", 23, 4},
                                         {"VC 940", 21, 2}, {"no such meter", 0, 3}})
    EXPECT_EQ(dmm.TypeCodeOf(QString::fromLatin1(c.Model)), c.Code) << c.Model;

  // The dialog offers the sorted models; choosing one replaces the protocol and the pins.
  const int32_t ok = h.Configure([&](TDefault_Dlg* d) {
    EXPECT_FALSE(d->PinBtn->isVisibleTo(d));
    EXPECT_EQ(d->windowTitle().simplified(), "Multimeter (COM)");
    ChooseInFirstRow(d, QStringLiteral("DMM 750"), QStringLiteral("VC 820"));
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(dmm.Name, "VC 820");
  EXPECT_EQ(dmm.MeterType, 14);
  // Choosing a model replaces the protocol object with one of that model's class.
  EXPECT_NE(dynamic_cast<TVC8x0*>(&dmm.Meter()), nullptr);
  // The VC 820 has no overrange pin, so one output fewer remains.
  EXPECT_EQ(PinTextsWithRanges(dmm), (QStringList{"Kanal 1/K1 0..5*", "Error/ERR 0..5*"}));
  EXPECT_EQ(h.Hardware().OutputCount, 2);

  // During a run the model row is not offered, and the protocol object goes on with its reading.
  TSerialMultimeter* before = &dmm.Meter();
  // A value of 2.5 with DataValid set should still show on channel 1 after the settings round trip
  // below.
  before->SetValue(1, 2.5);
  before->DataValid = true;
  dmm.RunMode = true;
  // SimRunning is set with RunMode and cleared right after, so no later test sees a running
  // simulation.
  SimRunning = true;
  dmm.getKonfigData();
  dmm.SetKonfigData();
  SimRunning = false;
  dmm.RunMode = false;
  EXPECT_EQ(dmm.MeterType, 14);
  EXPECT_EQ(&dmm.Meter(), before);
  EXPECT_EQ(dmm.InPort().GetInputValue(0), 2.5L);
  EXPECT_EQ(dmm.InPort().GetInputValue(1), 0.0L);
}

TEST_F(Dmm, RecordsTakeTheCodeFromTheModelNameAndIniKeepsTheCom) {
  auto device = NewDevice(QStringLiteral("TDMMInterface"));
  auto& dmm = dynamic_cast<TDMMInterface&>(*device);
  dmm.Name = QStringLiteral("VC 940");
  // A stale code that the record copy has to correct from the name.
  dmm.MeterType = 0;  // stale
  dmm.SetComNumber(7);
  TRecordCopy record(dmm);
  auto& copy = dynamic_cast<TDMMInterface&>(*record.Device);
  // The copy reads every byte the record wrote.
  EXPECT_EQ(record.Reader.Remaining(), 0);
  EXPECT_EQ(copy.Name, "VC 940");
  EXPECT_EQ(copy.MeterType, 21);
  EXPECT_NE(dynamic_cast<TVC9x0*>(&copy.Meter()), nullptr);
  EXPECT_EQ(copy.ComNumber, 7);
  EXPECT_EQ(copy.InputPinCount(), 2);

  TIniSection ini(QStringLiteral("1.DMM1"));
  ini.Save(copy);
  EXPECT_EQ(ini.Text("Name"), "VC 940");
  auto other = NewDevice(QStringLiteral("TDMMInterface"));
  // Loading a fresh device takes the COM number from the section, while its name stays the
  // default.
  ini.Load(*other);
  EXPECT_EQ(dynamic_cast<TSerialInterface&>(*other).ComNumber, 7);
  EXPECT_EQ(other->Name, "M 3610 D") << "loading takes only the COM number";
}

TEST_F(Dmm, Vc820InACircuitShowsValuesAndRaisesErrorOnOverloadAndSilence) {
  // The bench's manual clock drives the meter's timers.
  TMeterLine line;
  TDeviceHarness h(QStringLiteral("TDMMInterface"));
  auto device = NewDevice(QStringLiteral("TDMMInterface"));
  auto& vc = dynamic_cast<TDMMInterface&>(*device);
  // Sets the model and port before the device is attached, so the bench counts its two outputs.
  vc.SetMeterType(14);
  vc.SetComNumber(3);
  h.Hardware().AttachDevice(std::move(device));
  ASSERT_EQ(h.Hardware().OutputCount, 2);

  h.Start();
  ASSERT_TRUE(vc.Meter().Comm->IsOpen());
  EXPECT_FALSE(vc.Comm()->IsOpen()) << "the shared port object is left closed";
  EXPECT_FALSE(vc.OpenFailed) << "the meter's port opened";
  h.Exchange();
  // Before any frame arrives, Error (input 1) is high.
  EXPECT_EQ(h.DeviceInput(1), 5.0L) << "no frame yet";

  auto reading = [&](const QByteArray& frame) {
    line.Send(frame);
    ASSERT_TRUE(TMeterLine::Pump([&] { return vc.Meter().ReadTimer.Enabled(); }));
    EXPECT_TRUE(line.Delivered());
    // Moves the bench's manual clock, which drives the meter's timers, and then exchanges so the
    // inputs take the decoded reading.
    TComponentBench::Advance(200);
    h.Exchange();
  };
  reading(Vc820Frame({1, 2, 3, 4}, {13, 29, 85, 102}));
  EXPECT_DOUBLE_EQ(double(h.DeviceInput(0)), -0.001234);
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  // A digit of -1 gives overload: Error goes to 5 and the value to 0.
  reading(Vc820Frame({1, -1, 3, 4}, {29, 102}));
  EXPECT_EQ(h.DeviceInput(1), 5.0L) << "O.L";
  EXPECT_EQ(h.DeviceInput(0), 0.0L);
  reading(Vc820Frame({0, 0, 5, 0}, {61, 102}));
  EXPECT_DOUBLE_EQ(double(h.DeviceInput(0)), 5.0);
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  EXPECT_EQ(vc.InPort().GetInputValue(5), 0.0L);

  // The watchdog ticks every 2000 ms: the first tick still counts the frame, the first silent one
  // raises Error but keeps 5.0, and the second silent one clears the value.
  TComponentBench::Advance(2000);  // the tick after the frame
  TComponentBench::Advance(2000);  // first silent tick
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(1), 5.0L);
  EXPECT_DOUBLE_EQ(double(h.DeviceInput(0)), 5.0);
  TComponentBench::Advance(2000);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), 0.0L);

  // Stopping closes the meter's port and stops its watchdog.
  h.Stop();
  EXPECT_FALSE(vc.Meter().Comm->IsOpen());
  EXPECT_FALSE(vc.Meter().WatchdogTimer.Enabled());
}
