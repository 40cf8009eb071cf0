// The serial instruments and sensors: HYGROSENS line sensors, the ELV weather receiver, the two
// power supplies, the frequency counter, thermometer and anemometer, the LCR meter and the
// H-TRONIC A/D module, each fed on a simulated line as the instrument sends.
#include <gtest/gtest.h>

#include "core/property_dialog.h"
#include "drivers/serial/htronic_adc.h"
#include "drivers/serial/hygrosens_sensors.h"
#include "drivers/serial/lab_instruments.h"
#include "drivers/serial/lcr_meter.h"
#include "drivers/serial/power_supplies.h"
#include "drivers/serial/weather_receiver.h"
#include "tests/drivers/com_instrument_fixture.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/serial_sim.h"
#include "tests/support/locales.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

namespace {

using SerialInstruments = ComInstrument;

// Runs cycles until done() or three seconds have passed: the pty hands bytes over when the
// simulator has written them.
bool CycleUntil(TDeviceHarness& h, const std::function<bool()>& done) {
  // The timer starts before the first check, so a condition that already holds returns true
  // without running a single cycle.
  QElapsedTimer t;
  t.start();
  while (!done()) {
    // The bound is checked before each cycle, so a simulator that never produces the expected
    // value makes the test fail rather than hang.
    if (t.elapsed() > 3000) return false;
    h.Exchange();
    // The short sleep gives the simulator process time to write its bytes into the pty between
    // cycles.
    QThread::msleep(5);
  }
  return true;
}

}  // namespace

// ---- HYGROSENS ----

TEST_F(SerialInstruments, HygrosensWeatherDecodesOneLinePerCycle) {
  // English is selected so that the humidity pin is named RH.
  TLanguageGuard english(1);
  TDeviceHarness h(QStringLiteral("THT_Wetter"));
  EXPECT_EQ(h.Hardware().Prefix, "HSW");
  EXPECT_EQ(PinNames(h.Device()),
            (QStringList{"TA", "RH", "TD", "AH", "L1", "L2", "L3", "L4", "PA"}));
  // Open attaches a simulated line to the device; its Settings show how the driver configured the
  // port.
  TSimulatedLine& line = Open(h);
  EXPECT_EQ(line.Settings.BaudRate, 4800u);
  struct Case {
    const char* Line;
    int Pin;
    double Value;
  };
  // Each case feeds one line and reads one pin. The rejected lines that follow pin 4's reading
  // reuse pin 4 with its last value, 4660, so any line that wrongly decoded would change it. In
  // the accepted lines the channel number is the two hex digits after V, and pin = channel − 1.
  for (const Case& c : std::vector<Case>{{"V01FF38", 0, -2.0},
                                         {"V020FA0", 1, 20.0},
                                         {"V03FF9C", 2, -1.0},
                                         {"V04FF9C", 3, 654.36},  // unsigned
                                         {"V051234", 4, 4660},
                                         {"V0947C35000", 8, 100000},
                                         {"v051111", 4, 4660},     // not a "V" line
                                         {"V0A1111", 4, 4660},     // channel 10
                                         {"V001111", 4, 4660},     // channel 0
                                         {"V0947C3", 8, 100000},   // pressure without low half
                                         {"I051111xxxx", 4, 4660},
                                         {"V0511", 4, 4660}}) {
    // Each line is terminated by CR only, as the transmitter sends it, and one Exchange decodes
    // it.
    line.Feed(QByteArray(c.Line) + '\r');
    h.Exchange();
    EXPECT_DOUBLE_EQ(double(h.DeviceInput(c.Pin)), c.Value) << c.Line;
  }
  // Two lines at once: one per cycle, the second even when nothing new arrives.
  line.Feed("V051000\rV061001\r");
  // Buffered lines are decoded one per cycle: 0x1000 = 4096 lands on pin 4 now, while pin 5 still
  // reads 0.
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(4), 4096.0L);
  EXPECT_EQ(h.DeviceInput(5), 0.0L);
  // This Exchange feeds nothing new, yet it decodes the second buffered line, 0x1001 = 4097.
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(5), 4097.0L);
  // A line end that never comes keeps the newest bytes, bounded.
  auto& port = static_cast<THTLinePort&>(*h.Device().Ports[0]);
  line.Feed(QByteArray(5000, 'x'));
  // Six cycles with no CR let the driver trim the 5000 bytes down to at most 1024.
  for (int i = 0; i < 6; ++i) h.Exchange();
  EXPECT_LE(port.Buffer.size(), 1024);
  // The leading CR closes the noise line, which then decodes to nothing, and the reading behind it
  // follows on the second cycle.
  line.Feed("\rV051234\r");
  h.Exchange(2);
  EXPECT_EQ(h.DeviceInput(4), 4660.0L) << "the line after the noise";
  // Sent stays empty because this driver only listens and never writes to the line.
  EXPECT_EQ(line.Sent, "") << "the transmitter is never asked";
  h.Stop();
}

TEST_F(SerialInstruments, HygrosensWeatherTransmitterOverAPty) {
  // The simulator is given the two values it sends, temperature and humidity, so the test knows
  // what to expect on the pins.
  TSerialSim sim(QStringLiteral("instruments:hygrosens_weather"), {21.5, -3.25});
  // MapCom ties COM6 of the program under test to the simulator's pty, and SetComNumber makes the
  // device open that port.
  sim.MapCom(Exe.Path(), 6);
  TDeviceHarness h(QStringLiteral("THT_Wetter"));
  h.DeviceAs<THT_Wetter>().SetComNumber(6);
  h.Start();
  // The assertion stops the test when the pty cannot be opened, instead of waiting three seconds
  // in CycleUntil.
  ASSERT_TRUE(h.DeviceAs<THT_Wetter>().Comm()->IsOpen());
  // Waiting until humidity is non-zero as well makes sure both lines have arrived before the exact
  // value is compared.
  EXPECT_TRUE(CycleUntil(h, [&] { return h.DeviceInput(0) == 21.5L && h.DeviceInput(1) != 0; }));
  EXPECT_EQ(h.DeviceInput(1), -3.25L) << "signed, in half-hundredths";
  h.Stop();
  EXPECT_EQ(sim.Log(), "") << "never asked";
}

TEST_F(SerialInstruments, HygrosensBusLabelsSensorsOnceAndFollowsTheCountRow) {
  // German is chosen because the test compares the German name and the German dialog row label.
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("THT_Temp16"));
  auto& bus = h.DeviceAs<THT_Temp16>();
  // The bus starts with 20 sensor pins.
  EXPECT_EQ(bus.SensorPort().Pins.size(), 20u);
  EXPECT_EQ(bus.Name, "HYGROSENS\rTemperatursystem");
  TSimulatedLine& line = Open(h);
  // Channel 0x15 is 21, one past the 20 pins, so it is dropped. Channel 3 gives 0x0960 = 2400,
  // which reads 24.0. Of the two identification lines for sensor 2, only the first one sets the
  // label.
  line.Feed("V030960\rV150960\rI02xxxxABCDEF012345zz\rI02xxxx999999999999\r");
  // Four cycles take the four buffered lines, one line per cycle.
  h.Exchange(4);
  EXPECT_EQ(h.DeviceInput(2), 24.0L);
  // The pin at index 1 is sensor 2, so its description carries the twelve ID characters that sit
  // between "xxxx" and the trailing "zz".
  EXPECT_EQ(bus.SensorPort().Pins[1]->Description, "Sensor 2 #ABCDEF012345");
  h.Stop();

  // The row applies at once and stops at 64.
  h.Configure([&](TDefault_Dlg* d) {
    // The row label is passed through Translate, so the lookup matches whatever language is
    // active.
    auto* row = Row<TSpinProp>(d, Translate(QStringLiteral("Kanäle")));
    if (!row) {
      ADD_FAILURE() << "no count row";
      return d->reject();
    }
    EXPECT_EQ(row->Ed()->Spin->maximum(), 64);
    // Setting the spin box changes the pin count before OK is pressed; the test checks this on the
    // next line.
    row->Ed()->Spin->setValue(64);
    EXPECT_EQ(bus.InputPinCount(), 64);
    d->OKBtn->click();
  });
  EXPECT_EQ(bus.SensorPort().Pins.back()->Name, "T64");
  // The hardware's output count follows the device's new pin count once the dialog closes.
  EXPECT_EQ(h.Hardware().OutputCount, 64);

  std::unique_ptr<TIOInterface> copy;
  // RoundTrip writes the device to a record and reads it back into copy; the count survives
  // because it is stored as the port's pin count.
  RoundTrip(bus, copy);
  EXPECT_EQ(copy->InputPinCount(), 64) << "the count is the port's pin count";
}

TEST_F(SerialInstruments, HygrosensHumiditySensorKeepsItsTwoChannels) {
  // The three language codes used here are 0 for German, 1 for English and 2 for French; only
  // German names the humidity pin F.
  for (uint8_t language : {0, 1, 2}) {
    TLanguageGuard scope(language);
    TDeviceHarness h(QStringLiteral("THT_Feuchte"));
    EXPECT_EQ(PinNames(h.Device()),
              (QStringList{"T", language == 0 ? "F" : "H"}));
    EXPECT_EQ(h.Hardware().Prefix, "HTF");
  }
  TDeviceHarness h(QStringLiteral("THT_Feuchte"));
  h.Configure([&](TDefault_Dlg* d) {
    auto* row = Row<TSpinProp>(d, Translate(QStringLiteral("Kanäle")));
    // The channel count row is shown but disabled, because this sensor has a fixed two channels.
    EXPECT_TRUE(row && !RowEnabled(row));
    d->OKBtn->click();
  });
  EXPECT_EQ(h.Device().InputPinCount(), 2);
  TSimulatedLine& line = Open(h);
  // The third line is for channel 3, which this two-pin sensor has no pin for, so it changes
  // nothing.
  line.Feed("V01FF38\rV020FA0\rV030FA0\r");
  h.Exchange(3);
  EXPECT_EQ(h.DeviceInput(0), -2.0L);
  EXPECT_EQ(h.DeviceInput(1), 20.0L);
  h.Stop();
}

TEST_F(SerialInstruments, RecordsEndWithTheComNumberAsOneRawByte) {
  // The list names every serial device that this test file drives.
  for (const char* name : {"THT_Wetter", "THT_Temp16", "THT_Feuchte", "TMotech_LPS305",
                           "TVoltcraft_Digi35CPU", "TVoltcraft_MXG9810A", "TP500", "TAN80",
                           "TLCR4080", "THTronic_USB_Modul", "TWettersensor"}) {
    auto device = NewDevice(QString::fromLatin1(name));
    ASSERT_NE(device, nullptr) << name;
    // The dynamic_cast throws if a device is not a TSerialInterface, which makes the case fail
    // loudly.
    dynamic_cast<TSerialInterface&>(*device).SetComNumber(7);
    std::unique_ptr<TIOInterface> copy;
    const QByteArray record = RoundTrip(*device, copy);
    // COM 7 shows up as the single byte 0x07 at the very end of the record, not as text.
    EXPECT_EQ(record.back(), '\x07') << name;
    EXPECT_EQ(dynamic_cast<TSerialInterface&>(*copy).ComNumber, 7) << name;
    // Comparing pin counts catches a read that consumes the COM byte but then rebuilds the device
    // with a different layout.
    EXPECT_EQ(copy->InputPinCount(), device->InputPinCount()) << name;
  }
}

// ---- ELV weather receiver ----

TEST_F(SerialInstruments, WeatherFramesDecodeByTheSensorKind) {
  TDeviceHarness h(QStringLiteral("TWettersensor"));
  auto& sensor = h.DeviceAs<TWettersensor>();
  TSimulatedLine& line = Open(h);
  // This receiver is expected to run at 19200 baud with two stop bits.
  EXPECT_EQ(line.Settings.BaudRate, 19200u);
  EXPECT_EQ(line.Settings.StopBits, TLineStopBits::Two);
  struct Case {
    uint8_t Code;
    std::initializer_list<uint8_t> Data;  // d3 .. d7
    std::vector<double> Pins;
  };
  // Each case sets the sensor code, rebuilds the pins for that kind and feeds one frame: STX 0x02,
  // the code, five data bytes and ETX 0x03. For code 3, 0x01,0x7F gives 1·128+127 = 255, which
  // reads 25.5. For 0x40,0x01, the value 0x40·128+1 = 8193 minus 16384 is −8191, which reads
  // −819.1.
  for (const Case& c : std::vector<Case>{
           {3, {0x40, 0x01, 0, 0, 0}, {-819.1}},
           {3, {0x01, 0x7F, 0, 0, 0}, {25.5}},
           {20, {0x01, 0x7F, 55, 0, 0}, {25.5, 55}},
           {45, {0x12, 0x05, 0, 0, 0}, {261}},
           {50, {0x00, 0x64, 0x07, 0x01, 0x0D}, {10.0, 141, 3}},
           {66, {0x01, 0x00, 40, 0x47, 0x7F}, {12.8, 40, -7169}},
           {90, {0x01, 0x00, 0x06, 0, 0}, {12800}},
           {105, {0x7F, 0x7F, 0x03, 0, 0}, {16383000}},
           {127, {0x0F, 0x01, 0x0A, 0x03, 0x7C}, {7, 1, 2, 3, 4}},
       }) {
    sensor.InPort().SetSensorCode(c.Code);
    // RebuildPinList is needed after SetSensorCode so that the pin count matches the kind before
    // the frame is decoded.
    sensor.RebuildPinList();
    QByteArray frame = Bytes({0x02, c.Code});
    for (uint8_t d : c.Data) frame.append(char(d));
    line.Feed(frame + '\x03');
    // A frame is eight bytes long and one byte is taken per exchange, so eight exchanges complete
    // it.
    h.Exchange(8);  // one byte per exchange
    // The assertion stops on a wrong pin count, because indexing Pins would otherwise run past its
    // end.
    ASSERT_EQ(sensor.InPort().Pins.size(), c.Pins.size()) << int(c.Code);
    for (size_t i = 0; i < c.Pins.size(); ++i)
      EXPECT_NEAR(double(sensor.InPort().Pins[i]->Value), c.Pins[i], 1e-9)
          << "code " << int(c.Code) << " pin " << i;
  }
  h.Stop();
}

TEST_F(SerialInstruments, WeatherSensorsOnOnePortShareTheFrame) {
  TDeviceHarness first(QStringLiteral("TWettersensor"));
  TDeviceHarness second(QStringLiteral("TWettersensor"));
  // The two sensors wait for different codes on the same line, and the frame carries code 11.
  first.DeviceAs<TWettersensor>().InPort().SetSensorCode(3);
  second.DeviceAs<TWettersensor>().InPort().SetSensorCode(11);
  TSimulatedLine& line = Open(first);
  Open(second);
  line.Feed(Bytes({0x02, 11, 0x01, 0x7F, 0, 0, 0, 0x03}));
  // The two devices take turns: eight exchanges in total take the eight bytes, which shows they
  // read one shared byte stream.
  for (int i = 0; i < 4; ++i) {
    first.Exchange();
    second.Exchange();
  }
  EXPECT_DOUBLE_EQ(double(second.DeviceAs<TWettersensor>().InPort().Pins[0]->Value), 25.5);
  // The sensor set to code 3 ignores a frame for code 11, so its pin stays at 0.
  EXPECT_EQ(first.DeviceAs<TWettersensor>().InPort().Pins[0]->Value, 0.0L);
  // The complete frame is decoded again every cycle until the next STX.
  second.DeviceAs<TWettersensor>().InPort().Pins[0]->SetValue(0);
  // With no new bytes on the line, one more exchange restores 25.5 from the frame that was kept.
  second.Exchange();
  EXPECT_DOUBLE_EQ(double(second.DeviceAs<TWettersensor>().InPort().Pins[0]->Value), 25.5);
  first.Stop();
  second.Stop();
}

TEST_F(SerialInstruments, WeatherKindsInEveryLanguageAndTheStoredRemoteCode) {
  // Code 27 is expected to give the same outdoor sensor with humidity in every language, with the
  // port name and the pin texts translated.
  const std::pair<uint8_t, QStringList> expected[] = {
      {0, {"Aussensensor V1.2 mit Feuchte", "T/Temperatur", "F/Feuchte"}},
      {1, {"Outdoor sensor V1.2 with humidity", "T/Temperature", "H/Humidity"}},
      {2, {"Capteur extérieur V1.2 avec humidité", "T/Température", "H/Humidité"}}};
  for (const auto& [language, texts] : expected) {
    TLanguageGuard scope(language);
    auto device = NewDevice(QStringLiteral("TWettersensor"));
    auto& port = dynamic_cast<TWettersensor&>(*device).InPort();
    port.SetSensorCode(27);
    QStringList got{port.Name};
    for (auto& pin : port.Pins) got << pin->Name + '/' + pin->Description;
    EXPECT_EQ(got, texts);
    // Code 84 matches no kind, so the port is left with no pins at all.
    port.SetSensorCode(84);
    EXPECT_TRUE(port.Pins.empty()) << "a code of no kind";
  }

  // A stored code of 255 is the remote control.
  TLanguageGuard english(1);
  auto device = NewDevice(QStringLiteral("TWettersensor"));
  auto& sensor = dynamic_cast<TWettersensor&>(*device);
  sensor.InPort().SetSensorCode(127);
  sensor.RebuildPinList();
  TMemoryStream stream;
  TWriter writer(stream);
  // The stream starts with the integer 255, followed by what the TComByteDevice base class writes.
  writer.WriteInteger(255);
  // Only the base class part is written, so the sensor's own fields are not in the stream; the 255
  // stands in as the stored code.
  sensor.TComByteDevice::writeToStream(stream, writer);
  auto loaded = NewDevice(QStringLiteral("TWettersensor"));
  stream.SetPosition(0);
  TReader reader(stream);
  loaded->readFromStream(stream, reader);
  auto& port = dynamic_cast<TWettersensor&>(*loaded).InPort();
  // A stored 255 loads as code 127, the remote control, with its five pins.
  EXPECT_EQ(port.SensorCode, 127);
  EXPECT_EQ(PinNames(port), (QStringList{"I", "T", "G", "A", "C"}));
}

TEST_F(SerialInstruments, WeatherDialogChoosesKindAndAddress) {
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("TWettersensor"));
  auto& sensor = h.DeviceAs<TWettersensor>();
  h.Configure([&](TDefault_Dlg* d) {
    auto* kind = Row<TComboProp>(d, QStringLiteral("Sensor"));
    auto* address = Row<TSpinProp>(d, QStringLiteral("Adresse"));
    if (!kind || !address) {
      ADD_FAILURE() << "rows missing";
      return d->reject();
    }
    // The combo lists 13 sensor kinds.
    EXPECT_EQ(kind->Ed()->Combo->count(), 13);
    kind->Ed()->Combo->setCurrentIndex(6);
    // Code 45 comes from kind 6 together with address 5, and it is set as soon as either row
    // changes, before OK is pressed.
    address->Ed()->Spin->setValue(5);
    EXPECT_EQ(sensor.InPort().SensorCode, 45) << "rain V1.2, address 5";
    kind->Ed()->Combo->setCurrentIndex(0);
    // Index 0 is the remote control, and choosing it disables the address row.
    EXPECT_FALSE(RowEnabled(address)) << "the remote control has no address";
    kind->Ed()->Combo->setCurrentIndex(6);
    EXPECT_TRUE(RowEnabled(address));
    d->OKBtn->click();
  });
  EXPECT_EQ(sensor.InPort().SensorCode, 45);
  // Rain has a single pin, Z.
  EXPECT_EQ(PinNames(sensor), QStringList{"Z"});
  // Cancel undoes what the rows changed.
  h.Configure([&](TDefault_Dlg* d) {
    // The result of Row is not checked here because the first dialog already showed that the row
    // exists.
    Row<TComboProp>(d, QStringLiteral("Sensor"))->Ed()->Combo->setCurrentIndex(7);
    d->reject();
  });
  // After reject, the code is back to the 45 chosen in the first dialog.
  EXPECT_EQ(sensor.InPort().SensorCode, 45);
}

// ---- power supplies ----

namespace {
// The control commands among what was sent: the status queries left out.
QByteArray Commands(TSimulatedLine& line) {
  // LetSend gives the driver the chance to write what it has queued before Sent is read.
  LetSend(line);
  QByteArray out;
  // std::exchange both takes the sent bytes and clears line.Sent, so every call sees only what was
  // written since the previous one.
  for (const QByteArray& cmd : std::exchange(line.Sent, QByteArray()).split('\r'))
    if (!cmd.isEmpty() && cmd != "VOUT1" && cmd != "VOUT2" && cmd != "STATUS") out += cmd + '\r';
  return out;
}
}  // namespace

TEST_F(SerialInstruments, LpsSendsChangedSettingsOnly) {
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("TMotech_LPS305"));
  // In German the voltage pin's maximum is 30; in English it is 32, as the next test shows.
  EXPECT_EQ(h.Device().Ports[0]->Pins[0]->Max, 30.0L);
  TSimulatedLine& line = Open(h);
  // The power supply is expected at 2400 baud.
  EXPECT_EQ(line.Settings.BaudRate, 2400u);
  // At start every setting is sent once, zeros and switches off included.
  EXPECT_EQ(Commands(line), "VSET1 0\rVSET2 0\rOUT0\rISET1 0\rISET2 0\rTRACK0\rVDD0\rBEEP0\rLOWA0\r")
      << "the whole set at start";
  // Four cycles with no pin changes send only status queries, and Commands removes those.
  h.Exchange(4);
  EXPECT_EQ(Commands(line), "") << "nothing changed";
  // The enum gives the pin indices of the control port in order.
  enum { V1, V2, OE, I1, I2, TR1, TR2, VD3, VD5, BPE, LOW };
  struct Step {
    int Pin;
    double Value;
    const char* Expected;
  };
  for (const Step& s : std::vector<Step>{{V1, 12.5, "VSET1 12.5\r"},
                                         {V1, 0.00001, "VSET1 \r"},
                                         {I2, 1.25, "ISET2 1.25\r"},
                                         {VD3, 5, "VDD3\r"},
                                         {OE, 5, "OUT1\rVDD3\r"},
                                         {TR1, 5, "TRACK1\r"},
                                         {TR2, 5, "TRACK0\r"},
                                         {TR1, 0, "TRACK2\r"},
                                         {BPE, 5, "BEEP1\r"},
                                         {LOW, 5, "LOWA1\r"},
                                         {OE, 0, "OUT0\r"}}) {
    h.Bench.Set(s.Pin, s.Value);
    // Two cycles give the change time to be sent.
    h.Exchange(2);
    EXPECT_EQ(Commands(line), s.Expected) << "pin " << s.Pin << " = " << s.Value;
  }
  h.Stop();
}

TEST_F(SerialInstruments, LpsValuesAreWrittenWithAPointUnderAnyLocale) {
  // UnderGermanAndC runs the checks under both locales, so a comma decimal separator from a German
  // locale would fail them.
  UnderGermanAndC([] {
    using P = TMotech_LPS305ControlPort;
    EXPECT_EQ(P::FormatValue(12.5L), "12.5");
    EXPECT_EQ(P::FormatValue(0.0001L), "0.0001");
    // Values too small to write, like 0.00001, or too large, like 1e15, format to an empty string.
    EXPECT_EQ(P::FormatValue(0.00001L), "");
    // Fifteen significant digits are kept in full.
    EXPECT_EQ(P::FormatValue(1.23456789012345L), "1.23456789012345");
    EXPECT_EQ(P::FormatValue(1e15L), "");
  });
  TLanguageGuard english(1);
  auto device = NewDevice(QStringLiteral("TMotech_LPS305"));
  EXPECT_EQ(device->Ports[0]->Pins[0]->Max, 32.0L);
}

// Every line that answers a query counts, whatever it says: an error, "OK" or a line that is no
// number answers without a value, and the same query is asked again at the next turn.
TEST_F(SerialInstruments, LpsStatusQueriesCycleAndRepeatAQueryAnsweredWithoutAValue) {
  TDeviceHarness h(QStringLiteral("TMotech_LPS305"));
  TSimulatedLine& line = Open(h);
  auto& status = h.DeviceAs<TMotech_LPS305>().StatusPort();
  // Answer feeds the text as the reply and returns the query that was waiting for it.
  const auto answer = [&](const QByteArray& text) { return Answer(h, line, text); };
  EXPECT_EQ(answer("12.34\r\n"), "VOUT1\r");
  // A numeric reply to VOUT1 sets input 0.
  EXPECT_DOUBLE_EQ(double(h.DeviceInput(0)), 12.34);
  EXPECT_EQ(answer("OK\r\n"), "VOUT2\r");
  EXPECT_EQ(answer("ERROR 3\r\n"), "VOUT2\r") << "the same query again";
  EXPECT_EQ(answer("no number\r\n"), "VOUT2\r") << "a line that is no number is no value";
  EXPECT_EQ(answer("3.5\r\n"), "VOUT2\r");
  EXPECT_EQ(h.DeviceInput(1), 3.5L);
  // QueryState 2 stands for the STATUS query that comes next.
  EXPECT_EQ(status.QueryState, 2);
  // 1092 is 1024 + 64 + 4.
  EXPECT_EQ(answer("1092\r\n"), "STATUS\r") << "no answer owed, none waited for";
  // Bits 2, 6 and 10: tracking code 1, output enabled, compensation.
  const std::vector<Extended> flags{0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 5};
  // The status bits are spread over inputs 2 to 12, and a set flag reads 5.
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(h.DeviceInput(2 + i), flags[i]) << i;
  EXPECT_EQ(answer("8\r\n"), "VOUT1\r");
  // After STATUS the cycle wraps around to VOUT1, and QueryState goes back to 1.
  EXPECT_EQ(status.QueryState, 1);
  h.Stop();
}

// A run stopped while a query waits, part of its answer received: the next run asks VOUT1
// first and reads its answer as V1+, whatever the last run left.
TEST_F(SerialInstruments, LpsStatusStartsEachRunWithItsFirstQuery) {
  TDeviceHarness h(QStringLiteral("TMotech_LPS305"));
  TSimulatedLine& first = Open(h);
  EXPECT_EQ(Answer(h, first, "12.34\r\n"), "VOUT1\r");
  // "2" has no line end, so VOUT2 is still waiting when the run stops.
  EXPECT_EQ(Answer(h, first, "2"), "VOUT2\r");
  h.Stop();
  TSimulatedLine& second = Open(h);
  // The leftover "2" from the stopped run is not joined to this answer; 10.5 is read as V1+
  // exactly as sent.
  EXPECT_EQ(Answer(h, second, "10.5\r\n"), "VOUT1\r");
  EXPECT_EQ(h.DeviceInput(0), 10.5L);
  EXPECT_EQ(h.DeviceInput(1), 0.0L) << "V2- not read yet";
  h.Stop();
}

TEST_F(SerialInstruments, Digi35SendsTenthsClampedAndUnlocksAtStop) {
  TDeviceHarness h(QStringLiteral("TVoltcraft_Digi35CPU"));
  TSimulatedLine& line = Open(h);
  // The supply is expected at 9600 baud with RTS and DTR both low.
  EXPECT_EQ(line.Settings.BaudRate, 9600u);
  EXPECT_FALSE(line.Rts);
  EXPECT_FALSE(line.Dtr);
  // At start the supply gets zero voltage, zero current and the keyboard lock L.
  EXPECT_EQ(Sent(line), "V000\r\nC000\r\nL\r");
  struct Step {
    int Pin;
    double Value;
    const char* Expected;
  };
  // Voltage is sent in tenths: 12.5 gives 125 and 5 gives 050. Both 40 and 41 are clamped to 350,
  // that is 35.0, and −1 is clamped to 000.
  for (const Step& s : std::vector<Step>{{0, 12.5, "V125\r\n"},
                                         {0, 5, "V050\r\n"},
                                         {0, 40, "V350\r\n"},
                                         {0, 41, "V350\r\n"},
                                         {0, -1, "V000\r\n"},
                                         {1, 1.25, "C125\r\n"},
                                         {1, 0.004, "C000\r\n"},
                                         {1, 0.004, ""},
                                         {2, 5, "E\r"}}) {
    h.Bench.Set(s.Pin, s.Value);
    h.Exchange();
    EXPECT_EQ(Sent(line), s.Expected) << s.Pin << " = " << s.Value;
  }
  h.Stop();
  EXPECT_EQ(TKeptLine::LastSent, "E\r") << "the keyboard is unlocked at stop";
}

// ---- frequency counter, thermometer, anemometer ----

namespace {
// A counter line: characters 1-10 the number, 11 the prefix, 14 the channel, 16-17 the gate
// time, 18-20 the kind, 21 hold, 22-23 attenuator.
QByteArray MxgLine(const char* number, char prefix, const char* gate = "05",
                   const char* kind = "FRQ") {
  // The pieces add up to 10 + 1 + 4 + 2 + 3 + 3 = 23 characters.
  return QByteArray(number).rightJustified(10, ' ') + prefix + "  A " + gate + kind + "HA ";
}
}  // namespace

TEST_F(SerialInstruments, MxgAsksAgainAfterEveryLineAndReadsOnly23CharacterOnes) {
  TDeviceHarness h(QStringLiteral("TVoltcraft_MXG9810A"));
  TSimulatedLine& line = Open(h);
  EXPECT_EQ(line.Settings.BaudRate, 9600u);
  // The assertion checks the helper itself, so that the length tests below really do feed 23 and
  // 22 characters.
  ASSERT_EQ(MxgLine("12.345678", 'M').size(), 23);
  h.Exchange();
  // The first cycle sends the request D.
  EXPECT_EQ(Sent(line), "D");
  line.Feed(MxgLine("12.345678", 'M') + '\r');
  // The bench clock is moved forward 200 ms before the reply is read.
  TComponentBench::Advance(200);
  h.Exchange();
  // 12.345678 with prefix M gives 12345678; gate "05" gives 5 on input 1, and inputs 2 to 4 each
  // read 5.
  EXPECT_EQ(h.DeviceInput(0), 12345678.0L);
  EXPECT_EQ(h.DeviceInput(1), 5.0L);
  for (int pin : {2, 3, 4}) EXPECT_EQ(h.DeviceInput(pin), 5.0L) << pin;
  h.Exchange();
  EXPECT_EQ(Sent(line), "D");

  // 22 characters: a line that answers, though with no reading; the next request follows.
  line.Feed(MxgLine("1.5", 'K').left(22) + '\r');
  TComponentBench::Advance(200);
  h.Exchange();
  // The first exchange consumes the 22-character line, and the second one sends the next D.
  h.Exchange();
  EXPECT_EQ(Sent(line), "D");
  // The reading from the earlier line is kept.
  EXPECT_EQ(h.DeviceInput(0), 12345678.0L);

  // A field that is no number drops the line; the next request follows.
  for (const QByteArray& bad : {MxgLine("12.3x5", 'K'), MxgLine("1.5", 'K', "x5")}) {
    line.Feed(bad + '\r');
    TComponentBench::Advance(200);
    h.Exchange();
    EXPECT_EQ(h.DeviceInput(0), 12345678.0L) << bad.constData();
    h.Exchange();
    EXPECT_EQ(Sent(line), "D");
  }
  line.Feed(MxgLine("1.5", 'G', "10") + '\r');
  TComponentBench::Advance(200);
  h.Exchange();
  // 1.5 with prefix G gives 1.5e9.
  EXPECT_EQ(h.DeviceInput(0), 1.5e9L);
  h.Stop();
}

TEST_F(SerialInstruments, ThermometerAsksEverySecondAndReadsByteByByte) {
  TDeviceHarness h(QStringLiteral("TP500"));
  TSimulatedLine& line = Open(h);
  // The thermometer is expected at 2400 baud with two stop bits, RTS high and DTR low.
  EXPECT_EQ(line.Settings.BaudRate, 2400u);
  EXPECT_EQ(line.Settings.StopBits, TLineStopBits::Two);
  EXPECT_TRUE(line.Rts);
  EXPECT_FALSE(line.Dtr);
  // Nothing is sent at 999 ms; the request A goes out once a full second has passed.
  TComponentBench::Advance(999);
  EXPECT_EQ(Sent(line), "");
  TComponentBench::Advance(1);
  EXPECT_EQ(Sent(line), "A");
  // The reading uses a decimal comma; the line is six bytes and one byte is taken per exchange.
  line.Feed("21,5\r\n");
  h.Exchange(5);
  EXPECT_EQ(h.DeviceInput(0), 0.0L) << "not before the LF";
  // The sixth byte is the LF, and that is when 21,5 becomes 21.5.
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), 21.5L);
  line.Feed("---\n");
  h.Exchange(4);
  // A line without a number sets the reading to 0 instead of keeping 21.5.
  EXPECT_EQ(h.DeviceInput(0), 0.0L) << "a line without a number";
  h.Stop();
  // Stopping disables the request timer, so no A is sent after the run ends.
  EXPECT_FALSE(h.DeviceAs<TP500>().InPort().Timer.Enabled()) << "no request after stop";
}

TEST_F(SerialInstruments, AnemometerRecordsBySixteenCharacters) {
  TDeviceHarness h(QStringLiteral("TAN80"));
  TSimulatedLine& line = Open(h);
  struct Case {
    const char* Record;
    std::vector<double> Pins;  // V, T, U, C/F
  };
  // Each record changes only the pins that its own kind drives, so the values set by earlier
  // records carry over into later expectations.
  for (const Case& c : std::vector<Case>{{"xxx080200001234\r", {12.34, 0, 0, 0}},
                                         {"xxx011100000253\r", {12.34, -25.3, 0, 5}},
                                         {"xxx020400012345\r", {12.34, 1.2345, 0, 0}},
                                         {"xxx100000000007\r", {7, 1.2345, 4, 0}},
                                         {"xxx110900000007\r", {7, 1.2345, 2, 0}},
                                         {"xxx770000000099\r", {7, 1.2345, 2, 0}},
                                         {"xxx0802000x1234\r", {7, 1.2345, 2, 0}},
                                         {"xxx0802000 1234\r", {7, 1.2345, 2, 0}}}) {
    // Each case must be exactly 16 bytes, CR included.
    ASSERT_EQ(qstrlen(c.Record), 16u);
    line.Feed(c.Record);
    h.Exchange();
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(double(h.DeviceInput(i)), c.Pins[size_t(i)], 1e-12) << c.Record << " pin " << i;
  }
  // A piece shorter than a record is thrown away; the record after its CR is read.
  line.Feed("xx080200001234\rxxx080200005678\r");
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(0)), 56.78, 1e-12);
  h.Stop();
}

// Records sent back to back, taken a byte per cycle as a Fast run takes them or several records
// per cycle as a slow one does: a stray byte costs the record it falls into, and every record
// after it reads right.
TEST_F(SerialInstruments, AnemometerFindsTheRecordBoundaryAgainAfterAStrayByte) {
  const auto record = [](int k) {  // V = k
    // Each record is 16 bytes: "xxx0802", then 100·k as eight digits, then CR. The digits 00000300
    // read as V = 3.
    return "xxx0802" + QByteArray::number(100 * k).rightJustified(8, '0') + '\r';
  };
  struct Case {
    const char* Stray;
    qsizetype At;  // in record 3
    char Byte;
  };
  for (const Case& c : {Case{"before a record", 0, 'Z'}, Case{"in its digits", 9, '5'},
                        Case{"a line end in its digits", 9, '\r'}})
    for (int chunk : {1, 40}) {
      SCOPED_TRACE(std::string(c.Stray) + ", " + std::to_string(chunk) + " bytes per cycle");
      TDeviceHarness h(QStringLiteral("TAN80"));
      TSimulatedLine& line = Open(h);
      QByteArray stream;
      std::vector<qsizetype> ends;  // where each record ends in the stream
      for (int k = 1; k <= 8; ++k) {
        stream += record(k);
        // The stray byte goes into record 3 at offset At, which makes that record 17 bytes; ends
        // is recorded after the insert so it includes the extra byte.
        if (k == 3) stream.insert(stream.size() - 16 + c.At, c.Byte);
        ends.push_back(stream.size());
      }
      // The last chunk may reach past the end of the stream, and mid simply returns what is left.
      for (qsizetype fed = 0; fed < stream.size(); fed += chunk) {
        line.Feed(stream.mid(fed, chunk));
        h.Exchange();
        int last = 0;  // the last record complete on the line
        while (last < 8 && ends[size_t(last)] <= fed + chunk) ++last;
        // Record 3 is the one that is lost, so while it is the newest complete record V still
        // shows 2; from record 4 on, V must equal the count.
        const Extended expected = last == 3 ? 2 : last;
        if (h.DeviceInput(0) != expected) {
          ADD_FAILURE() << "V = " << double(h.DeviceInput(0)) << ", not " << double(expected)
                        << ", after " << fed + chunk << " bytes";
          // The loop stops at the first wrong value so that one fault gives one failure message.
          break;
        }
      }
      h.Stop();
    }
}

// ---- LCR meter ----

namespace {
// A record: modes, frequency, the main digits and range, sub, D and Q digits with their ranges,
// and the ten status characters.
QByteArray LcrRecord(const char* modes, const char* main, char mainRange, const char* sub = "0000",
                     char subRange = '1', const char* d = "0000", char dRange = '1',
                     const char* q = "0000", char qRange = '1',
                     const char* status = "          ") {
  // The fields add up to 3 + 2 + 5 + 1 + 4 + 1 + 1 + 4 + 1 + 4 + 1 + 10 = 37 characters.
  return QByteArray(modes) + "PA" + main + mainRange + sub + subRange + ' ' + d + dRange + q +
         qRange + status;
}
}  // namespace

TEST_F(SerialInstruments, LcrDecodesValuesInBaseUnits) {
  struct Case {
    QByteArray Record;
    int Pin;
    double Value;
  };
  // Each case feeds one record and checks one pin. The range character places the decimal point
  // and sets the unit: 12345 in C mode reads 12.345e-9 with range 1, 1234.5e-6 with range 6 and
  // 1234.5e-12 with range 0. Values come out in base units.
  const std::vector<Case> cases{
      {LcrRecord("CQA", "12345", '1'), 0, 12.345e-9},
      {LcrRecord("CQA", "12345", '6'), 0, 1234.5e-6},
      {LcrRecord("CQA", "12345", '0'), 0, 1234.5e-12},
      {LcrRecord("LQB", "01234", '6'), 0, 1234},
      {LcrRecord("LQA", "01234", '9'), 0, 0.01234},
      {LcrRecord("RQA", "12345", '6'), 0, 12.345e6},
      {LcrRecord("CRA", "00000", '0', "0470", '3'), 5, 470},
      {LcrRecord("CDA", "00000", '0', "0470", '3'), 5, 0.47},
      {LcrRecord("CQA", "00000", '0', "1234", '0'), 5, 0.1234},
      {LcrRecord("CQA", "00000", '0', "1234", '9'), 6, 5},
      {LcrRecord("CQA", "00000", '0', "0000", '1', "0012", '2'), 12, 0.12},
      {LcrRecord("CQA", "00000", '0', "0000", '1', "0012", '9'), 13, 5},
      {LcrRecord("CQA", "00000", '0', "0000", '1', "0000", '1', "1234", '1'), 10, 123.4},
      {LcrRecord("CQA", "90000", '1'), 1, 5},
      {LcrRecord("LDB", "00000", '1'), 2, 5},
      {LcrRecord("LDB", "00000", '1'), 8, 5},
      {LcrRecord("LDB", "00000", '1'), 14, 0},
      {LcrRecord("CQA", "00000", '1', "0000", '1', "0000", '1', "0000", '1', "SFH\x41\x42L\x43" "BAB"),
       20, 0x41},
      {LcrRecord("CQA", "00000", '1', "0000", '1', "0000", '1', "0000", '1', "SFH\x41\x42L\x43" "BAB"),
       23, 0x43},
      {LcrRecord("CQA", "00000", '1', "0000", '1', "0000", '1', "0000", '1', "SFH\x41\x42L\x43" "BAB"),
       26, 5},
  };
  TDeviceHarness h(QStringLiteral("TLCR4080"));
  TSimulatedLine& line = Open(h);
  // The meter is expected at 1200 baud with 7 data bits.
  EXPECT_EQ(line.Settings.BaudRate, 1200u);
  EXPECT_EQ(line.Settings.DataBits, 7);
  for (const Case& c : cases) {
    // The assertion checks that LcrRecord produced a full 37-character record before it is fed.
    ASSERT_EQ(c.Record.size(), 37);
    h.Exchange();
    // Every record is requested with "N\r\n", and the next cycle reads the reply.
    EXPECT_EQ(Sent(line), "N\r\n");
    line.Feed(c.Record + "\r\n");
    h.Exchange();
    // The tolerance scales with the expected value, because the values span from pico to mega.
    EXPECT_NEAR(double(h.DeviceInput(c.Pin)), c.Value, std::abs(c.Value) * 1e-12)
        << c.Record.constData() << " pin " << c.Pin;
  }
  // A digit field with other characters drops the record; the meter is asked again.
  const Extended before = h.DeviceInput(0);
  h.Exchange();
  // This call clears the request from the sent bytes so that the next check sees only a new
  // request.
  Sent(line);
  line.Feed(LcrRecord("CQA", "12:45", '1') + "\r\n");
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), before);
  h.Exchange();
  EXPECT_EQ(Sent(line), "N\r\n");
  h.Stop();
}

TEST_F(SerialInstruments, LcrAsksAgainAfterTwoSilentSeconds) {
  TDeviceHarness h(QStringLiteral("TLCR4080"));
  TSimulatedLine& line = Open(h);
  h.Exchange();
  EXPECT_EQ(Sent(line), "N\r\n");
  // Nine characters of a record arrive and then nothing more.
  line.Feed("CQAPA1234");  // part of a record, then silence
  h.Exchange();
  TComponentBench::Advance(1999);
  h.Exchange();
  EXPECT_EQ(Sent(line), "");
  // After 2000 ms the reply is given up, yet nothing is sent at once.
  TComponentBench::Advance(1);
  h.Exchange();
  EXPECT_EQ(Sent(line), "") << "given up, but the rest may still come";
  // Only after a further TSerialRequest::QuietMs without bytes is the meter asked again.
  TComponentBench::Advance(TSerialRequest::QuietMs);
  h.Exchange();
  EXPECT_EQ(Sent(line), "N\r\n");
  // The meter exposes 27 pins.
  EXPECT_TRUE(h.DeviceAs<TLCR4080>().Ports[0]->Pins.size() == 27);
  h.Stop();
}

TEST_F(SerialInstruments, LcrMeterOverAPty) {
  TSerialSim sim(QStringLiteral("instruments:lcr4080"), {12.345});
  sim.MapCom(Exe.Path(), 6);
  TDeviceHarness h(QStringLiteral("TLCR4080"));
  h.DeviceAs<TLCR4080>().SetComNumber(6);
  // Each wait inside the driver moves the bench clock forward 1 ms, so its time limits run out
  // while it waits for the real pty.
  h.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
  h.Start();
  EXPECT_TRUE(CycleUntil(h, [&] { return h.DeviceInput(0) != 0; }));
  // The simulator sends 12.345, which in C mode is read as 12.345e-9.
  EXPECT_NEAR(double(h.DeviceInput(0)), 12.345e-9, 1e-20);
  EXPECT_EQ(h.DeviceInput(3), 5.0L) << "C mode";
  // The first bytes the simulator receives are the request "N\r\n".
  EXPECT_TRUE(sim.Log().startsWith("N\r\n"));
  h.Stop();
}

// ---- H-TRONIC ----

TEST_F(SerialInstruments, HtronicReadsSeventeenBytesAndKeepsAShortAnswerWhenItAsksAgain) {
  // Language 2 is French, which the port and pin name checks below rely on.
  TLanguageGuard french(2);
  TDeviceHarness h(QStringLiteral("THTronic_USB_Modul"));
  EXPECT_EQ(h.Device().Ports[0]->Name, "Entrées analogiques");
  EXPECT_EQ(h.Device().Ports[0]->Pins[7]->Description, "Canal 7");
  TSimulatedLine& line = Open(h);
  // The module is expected at 115200 baud and is asked with "s9".
  EXPECT_EQ(line.Settings.BaudRate, 115200u);
  h.Exchange();
  EXPECT_EQ(Sent(line), "s9");
  // A packet is 17 bytes, two bytes per channel. Each value scales by 2.047/1023, so 0x03FF = 1023
  // reads 2.047. 0xFF00 gives 768, its low ten bits, and 0x0102 = 258 sits on channel 7.
  const QByteArray packet =
      Bytes({0x03, 0xFF, 0x02, 0x00, 0xFF, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x99});
  // The first nine bytes alone change no input.
  line.Feed(packet.left(9));
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), 0.0L);
  line.Feed(packet.mid(9));
  h.Exchange();
  // Once the other eight bytes arrive, all the channels are set together.
  EXPECT_NEAR(double(h.DeviceInput(0)), 2.047, 1e-15);
  EXPECT_NEAR(double(h.DeviceInput(1)), 1.0245, 5e-5);
  EXPECT_NEAR(double(h.DeviceInput(2)), 768 * 2.047 / 1023, 1e-12);
  EXPECT_NEAR(double(h.DeviceInput(7)), 258 * 2.047 / 1023, 1e-12);
  h.Exchange();
  // A new request follows only after the whole packet has been read.
  EXPECT_EQ(Sent(line), "s9");

  // A short answer and silence: after two seconds the module is asked again, the short answer kept
  // as its rest may still come; the rest makes the packet whole, and the next answer follows. Its
  // rest and the head of the next packet cannot be told apart, so neither packet shows: the
  // inputs keep their values until the module, none owed any more, is asked afresh.
  line.Feed(Bytes({0x01, 0x00}) + packet.mid(2, 3));
  h.Exchange();
  // The two seconds of silence pass and the module is asked again, with the five bytes already
  // received still buffered.
  TComponentBench::Advance(2000);
  h.Exchange();
  h.Exchange();
  EXPECT_EQ(Sent(line), "s9");
  line.Feed(packet.mid(5));
  h.Exchange();
  // The rest of the packet completes the short one, and its first pair of bytes still reads 2.047.
  EXPECT_NEAR(double(h.DeviceInput(0)), 2.047, 1e-15);
  line.Feed(packet);
  h.Exchange();
  // The second full packet is consumed completely, yet as the comment above explains it changes no
  // input.
  EXPECT_TRUE(line.Incoming.isEmpty());
  h.Exchange();
  EXPECT_EQ(Sent(line), "s9");
  // The head 0x01,0x00 makes channel 0 read 256, which shows that this packet is decoded.
  line.Feed(Bytes({0x01, 0x00}) + packet.mid(2));
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(0)), 256 * 2.047 / 1023, 1e-12);
  EXPECT_NEAR(double(h.DeviceInput(7)), 258 * 2.047 / 1023, 1e-12);
  h.Stop();
}
