// The text-field instruments: each class's fields as a table of frames, the GDM poll over a pty,
// and the Sartorius and HYGROSENS devices with their model lists, talking to simulated
// instruments.
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "drivers/serial/meters/dmm_device.h"
#include "drivers/serial/meters/field_meters.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_checks.h"
#include "tests/drivers/meter_line.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/serial_sim.h"

namespace {

// The frame is 16 bytes: sign, space, the number right-justified to 8, space, the unit
// left-justified to 3, then CRLF; for example "+   12.345 g  \r\n".
QByteArray Scale(const char* sign, const char* number, const char* unit) {
  return QByteArray(sign) + ' ' + QByteArray(number).rightJustified(8) + ' ' +
         QByteArray(unit).leftJustified(3) + "\r\n";
}

// 16 characters: 5th lux or foot-candles, 7th range, 12th to 15th the digits.
QByteArray Lx(char unit, char range, const QByteArray& digits) {
  QByteArray f(16, ' ');
  f[4] = unit;
  f[6] = range;
  // The replace at index 11 puts the four digits at the 12th to 15th characters.
  f.replace(11, 4, digits);
  f[15] = '\r';
  // left(16) keeps the frame at 16 bytes even if digits is longer than four.
  return f.left(16);
}

using FieldDevices = SerialDriverTest;

}  // namespace

TEST(FieldMeters, EachClassReadsItsFields) {
  RegisterDriverTestClasses();
  TLanguageGuard german(0);
  auto gdm = Meter<TGDM70x>(3);
  // Each row gives a frame, the channel values expected after it, and the display text (nullptr
  // skips the display check). A 9 marks a channel the frame left as it was, as the LX rows'
  // comment shows.
  Check(*gdm, {{"DC12.345KOHM  -1.500mV  ", {12345, -0.0015}, "12.345 KOhm"},
               {"DC 1.000MOHM   50.00Hz  ", {1e6, 50}, "1.000 MOhm"},
               {"DC 5.000V   ", {5, 0}, "5.000 V"},
               {"", {0, 0}, " "}});

  auto scale = Meter<TSartoriusWaage>(12);
  EXPECT_EQ(scale->LongNames, (QStringList{"Wert", "Ready"}));
  EXPECT_EQ(scale->ShortNames, (QStringList{"Z", "RDY"}));
  Check(*scale, {{Scale("+", "12.345", "g"), {12.345, 5}, nullptr},
                 {Scale("-", "1.5", ""), {-1.5, 0}, nullptr},
                 {Scale("-", "-2", "kg"), {2, 5}, nullptr}});

  auto manometer = Meter<TManometer82xxx>(17);
  Check(*manometer, {{"P=  -12.5 mbar\r\n", {-12.5}, nullptr},
                     {"dB 123456789.5\r\n", {12345678}, nullptr},
                     {"----\r\n", {0}, nullptr}});

  auto one = Meter<TThermometer8851>(16);
  auto two = Meter<TThermometer8851>(18);
  ASSERT_EQ(one->KanalAnz(), 1);
  ASSERT_EQ(two->KanalAnz(), 2);
  const QByteArray both = "   23.4C        -5.6 F \r\n";
  // An unknown unit letter changes neither channel, a missing second unit leaves channel 2 alone,
  // and a truncated frame still gives channel 1.
  Check(*two, {{both, {23.4, -5.6}, nullptr},
               {"   23.4X        -5.6 F \r\n", {9, 9}, nullptr},
               {"   23.4C        -5.6   \r\n", {23.4, 9}, nullptr},
               {"   23.4C", {23.4, 9}, nullptr}});
  // The one-channel meter takes only the first value of the same frame.
  Check(*one, {{both, {23.4}, nullptr}});

  auto hygro = Meter<THygrometer8711>(10);
  EXPECT_EQ(hygro->ReadTimer.Interval(), 300u);
  EXPECT_EQ(hygro->WatchdogTimer.Interval(), 3000u);
  // Channel 1 is humidity and channel 2 temperature; a missing % drops both, while a missing C or
  // F drops only the temperature.
  Check(*hygro, {{"T23.4C  45.6%\r\n", {45.6, 23.4}, nullptr},
                 {"T73.1F  45.6%\r\n", {45.6, 73.1}, nullptr},
                 {"T23.4C  45.6 \r\n", {9, 9}, nullptr},
                 {"T23.4   45.6%\r\n", {45.6, 9}, nullptr}});

  auto wind = Meter<TAnemometer8903>(9);
  // A k suffix multiplies by 1000, so 1.23k reads 1230.
  Check(*wind, {{"  1.23k    45.6 \r\n", {45.6, 1230}, nullptr},
                {"  12.34    45.6 \r\n", {45.6, 12.34}, nullptr},
                {"  1.2", {0, 1.2}, nullptr}});

  auto lx = Meter<TLX1108>(22);
  EXPECT_EQ(lx->ShortNames, (QStringList{"K1", "O", "U", "Lux"}));
  // The range character places the decimal point in the four digits: 2 gives 12.34, 3 gives 1.234,
  // 7 gives ×10 and 8 gives ×100. A unit 6 reads as foot-candles, which sets the fourth channel to
  // 0 instead of 5.
  Check(*lx, {{Lx('5', '2', "1234"), {12.34, 0, 0, 5}, "12.34 Lux"},
              {Lx('6', '0', "0123"), {123, 0, 0, 0}, "0123 Fc"},
              {Lx('5', '1', "0123"), {12.3, 0, 0, 5}, "012.3 Lux"},
              {Lx('5', '3', "1234"), {1.234, 0, 0, 5}, "1.234 Lux"},
              {Lx('5', '7', "0123"), {1230, 0, 0, 5}, "01230 Lux"},
              {Lx('5', '8', "0123"), {12300, 0, 0, 5}, "012300 Lux"},
              {Lx('5', '2', "\x18\x18\x18\x18"), {0, 5, 0, 5}, "00.00 Lux"},
              {Lx('5', '2', "\x19\x19\x19\x19"), {0, 0, 5, 5}, "00.00 Lux"},
              // No reading in the digits or the range: the frame changes nothing.
              {Lx('5', '2', "12a4"), {9, 9, 9, 9}, ""},
              {Lx('5', '5', "1234"), {9, 9, 9, 9}, ""},
              {Lx('5', '2', "1234").left(15), {9, 9, 9, 9}, ""},
              {Lx('5', '2', "1234") + "x", {9, 9, 9, 9}, ""}});
}

TEST(FieldMeters, GdmPollsDecodesTheNewestFrameAndRaisesErrorAfterAHundredSilentPolls) {
  RegisterDriverTestClasses();
  TMeterLine line;
  auto gdm = Meter<TGDM70x>(3);
  // BisteGDM is set for code 3 but not for code 19.
  EXPECT_TRUE(gdm->Comm->BisteGDM);
  EXPECT_FALSE(Meter<TGDM70x>(19)->Comm->BisteGDM);
  EXPECT_FALSE(gdm->Comm->OnRxChar) << "polled, not driven by receive events";
  gdm->SetComPort(3);
  EXPECT_EQ(line.Received(), "") << "never asked";

  // The pty hands bytes over late on a loaded machine: each poll waits until they are there.
  const auto deliver = [&](const QByteArray& bytes) {
    line.Send(bytes);
    ASSERT_TRUE(TMeterLine::Pump([&] { return gdm->Comm->InQueCount() >= bytes.size(); }));
  };
  // Three STX starts arrive at once: only the frame between the last two STX, 2.000 V, is decoded,
  // and the partial "DC 3.0" waits in Pending.
  deliver("\x02" "DC 1.000V       1.00Hz  \x02" "DC 2.000V       2.00Hz  \x02" "DC 3.0");
  // One poll is 10 ms of the line's clock.
  line.Advance(10);
  EXPECT_EQ(gdm->GetKanalWert(1), 2.0L) << "only the frame between the last two STX";
  EXPECT_EQ(gdm->GetKanalWert(2), 2.0L);
  EXPECT_EQ(gdm->Pending, "\x02" "DC 3.0");
  EXPECT_TRUE(gdm->DataValid);
  // The rest completes the third frame once the following STX arrives.
  deliver("00V       3.00Hz  \x02");
  line.Advance(10);
  EXPECT_EQ(gdm->GetKanalWert(1), 3.0L);
  EXPECT_EQ(gdm->DisplayText, "3.000 V");

  // 1000 ms of silence is a hundred polls at 10 ms, which still leaves DataValid set; the 101st
  // poll clears it.
  line.Advance(1000);
  EXPECT_TRUE(gdm->DataValid) << "a hundred silent polls";
  line.Advance(10);
  EXPECT_FALSE(gdm->DataValid);
  EXPECT_EQ(gdm->GetKanalWert(1), 3.0L) << "silence never zeroes a GDM meter";

  // Noise without a second STX is kept bounded, newest bytes first.
  line.Send(QByteArray(3000, 'x'));
  EXPECT_TRUE(line.Delivered());
  line.Advance(30);
  EXPECT_LE(gdm->Pending.size(), 256);
  EXPECT_TRUE(gdm->Pending.endsWith("xxx"));
  EXPECT_EQ(gdm->GetKanalWert(1), 3.0L);
  gdm->SetComPort(0);
}

TEST_F(FieldDevices, DmmModelsReachTheFieldProtocols) {
  TLanguageGuard english(1);
  auto device = NewDevice(QStringLiteral("TDMMInterface"));
  auto& dmm = dynamic_cast<TDMMInterface&>(*device);
  for (const char* gdmModel : {"GDM 703", "GDM 704", "GDM 705", "DMM 750"}) {
    // All four GDM-family model names map to TGDM70x with three inputs.
    dmm.SetMeterType(dmm.TypeCodeOf(QString::fromLatin1(gdmModel)));
    EXPECT_NE(dynamic_cast<TGDM70x*>(&dmm.Meter()), nullptr) << gdmModel;
    EXPECT_EQ(dmm.InputPinCount(), 3) << gdmModel;
  }
  dmm.SetMeterType(dmm.TypeCodeOf(QStringLiteral("LX 1108")));
  // After LX 1108 is chosen, the pin list is rebuilt to give its four channels plus Error.
  dmm.RebuildPinList();
  ASSERT_NE(dynamic_cast<TLX1108*>(&dmm.Meter()), nullptr);
  EXPECT_EQ(PinTexts(dmm), (QStringList{"Channel 1/CH1", "Overrange/O", "Underrange/U",
                                        "Lux/Fc/Lux", "Error/ERR"}));
}

TEST_F(FieldDevices, SartoriusScaleAsksTwiceOnOpenAndReadsItsAnswers) {
  TLanguageGuard german(0);
  TSerialSim sim(QStringLiteral("sartorius"), {-12.5});
  TManualClock clock;
  TManualClockGuard guard(clock);
  TTempExeDir exe;
  sim.MapCom(exe.Path(), 3);
  TDeviceHarness h(QStringLiteral("TSartoriusInterface"));
  auto& scale = h.DeviceAs<TSartoriusInterface>();
  EXPECT_EQ(scale.Name, "Sartorius-Waage");
  EXPECT_EQ(scale.MeterType, 12);
  EXPECT_EQ(scale.HelpContext, 18765);
  EXPECT_EQ(scale.InPort().Name, "Sartorius-Waage");
  EXPECT_EQ(h.Hardware().Prefix, "SAR");
  EXPECT_EQ(PinTexts(scale), (QStringList{"Wert/Z", "Ready/RDY", "Error/ERR"}));
  // Any model name gives code 12.
  EXPECT_EQ(scale.TypeCodeOf(QStringLiteral("anything")), 12);

  scale.SetComNumber(3);
  h.Start();
  ASSERT_TRUE(scale.Meter().Comm->IsOpen());
  // The read timer is enabled only once the port's open has finished, so the test waits for it.
  ASSERT_TRUE(TMeterLine::Pump([&] { return scale.Meter().ReadTimer.Enabled(); }));
  TMeterLine::Settle();
  // Opening the port sends the ESC P CRLF request twice.
  EXPECT_EQ(sim.Log(), "\x1bP\r\n\x1bP\r\n") << "two requests as the port opens";
  TComponentBench::Advance(200);
  h.Exchange();
  EXPECT_DOUBLE_EQ(double(h.DeviceInput(0)), -12.5);
  EXPECT_EQ(h.DeviceInput(1), 5.0L) << "a unit: ready";
  EXPECT_EQ(h.DeviceInput(2), 0.0L);
  // Twelve logged bytes are three four-byte requests, so one more was sent after the answer.
  ASSERT_TRUE(TMeterLine::Pump([&] { return sim.Log().size() == 12; })) << "asks for the next";

  // A silent scale is asked again at every watchdog tick.
  sim.Command(QStringLiteral("silent"));
  TMeterLine::Settle();
  // Each 2000 ms watchdog tick asks again, giving 16 bytes after two ticks, and the Error input
  // goes to 5.
  TComponentBench::Advance(2000);
  TComponentBench::Advance(2000);
  ASSERT_TRUE(TMeterLine::Pump([&] { return sim.Log().size() >= 16; }));
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(2), 5.0L);
  h.Stop();
  EXPECT_FALSE(scale.Meter().Comm->IsOpen());
}

TEST_F(FieldDevices, HygrosensModelsChooseTheirProtocolsAndLoadUnknownNamesAsTheHygrometer) {
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("THygrotecInterface"));
  auto& hyg = h.DeviceAs<THygrotecInterface>();
  EXPECT_EQ(hyg.Name, "Hygrometer 8711");
  EXPECT_EQ(hyg.MeterType, 10);
  EXPECT_EQ(hyg.InPort().Name, "Kanäle");
  EXPECT_EQ(hyg.DeviceList.size(), 9);
  EXPECT_EQ(PinTexts(hyg), (QStringList{"Kanal 1/K1", "Kanal 2/K2", "Error/ERR"}));

  struct Case {
    const char* Model;
    uint8_t Code;
    int Channels;
  };
  for (const Case& c : std::vector<Case>{{"Anemometer 8903", 9, 2}, {"Thermometer 8851", 16, 1},
                                         {"Thermometer 8856", 18, 2}, {"Manometer 82...", 17, 1},
                                         {"Anemometer 89...", 9, 2}, {"Hygrometer 87...", 10, 2},
                                         {"Schallpegel 89...", 17, 1}, {"pH/mV-Meter 86...", 17, 1},
                                         {"VC 820", 10, 2}}) {
    hyg.SetMeterType(hyg.TypeCodeOf(QString::fromLatin1(c.Model)));
    EXPECT_EQ(hyg.MeterType, c.Code) << c.Model;
    // Unknown or generic names fall back to codes 17 (one channel) or 10 (two channels), as VC 820
    // shows.
    EXPECT_EQ(hyg.Meter().KanalAnz(), c.Channels) << c.Model;
  }

  // The dialog: caption and the sorted model list; choosing the two-channel thermometer.
  h.Configure([&](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), "Hygrosens");
    ChooseInFirstRow(d, QStringLiteral("Anemometer 89..."), QStringLiteral("Thermometer 8856"));
  });
  EXPECT_EQ(hyg.Name, "Thermometer 8856");
  EXPECT_NE(dynamic_cast<TThermometer8851*>(&hyg.Meter()), nullptr);
  // Choosing the two-channel thermometer gives three outputs: two channels plus Error.
  EXPECT_EQ(h.Hardware().OutputCount, 3);

  // A stored model name from elsewhere loads as the hygrometer.
  hyg.Name = QStringLiteral("Hygrometer 9999");
  // On load, the name Hygrometer 9999 matches no model, so the copy comes back as code 10, the
  // hygrometer.
  TRecordCopy record(hyg);
  auto& copy = dynamic_cast<THygrotecInterface&>(*record.Device);
  EXPECT_EQ(copy.MeterType, 10);
  EXPECT_NE(dynamic_cast<THygrometer8711*>(&copy.Meter()), nullptr);
}

TEST_F(FieldDevices, HygrometerOverASimulatedLine) {
  TSerialSim sim(QStringLiteral("hygrometer"), {21.5, 48.0});
  TManualClock clock;
  TManualClockGuard guard(clock);
  TTempExeDir exe;
  sim.MapCom(exe.Path(), 4);
  auto device = NewDevice(QStringLiteral("THygrotecInterface"));
  auto& hyg = dynamic_cast<THygrotecInterface&>(*device);
  hyg.SetComNumber(4);
  hyg.PropagateBaseAddress();
  ASSERT_TRUE(TMeterLine::Pump([&] { return hyg.Meter().ReadTimer.Enabled(); }));
  TMeterLine::Settle();
  // 300 ms is one read-timer interval of the hygrometer.
  clock.Advance(300);
  // Channel 1 carries the humidity 48.0 and channel 2 the temperature 21.5.
  EXPECT_DOUBLE_EQ(double(hyg.Meter().GetKanalWert(1)), 48.0);
  EXPECT_DOUBLE_EQ(double(hyg.Meter().GetKanalWert(2)), 21.5);
  EXPECT_EQ(sim.Log(), "") << "the hygrometer is never asked";
  // Setting port 0 and passing it on closes the line.
  hyg.SetComNumber(0);
  hyg.PropagateBaseAddress();
}
