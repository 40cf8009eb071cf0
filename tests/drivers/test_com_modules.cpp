// The modules and receivers on a (virtual) COM port: the USB frequency counter module, the
// DLP-IO8 and the SLA1 and IR-365 radio receivers, fed on a simulated line.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/property_dialog.h"
#include "drivers/ports_hid/dlp_io8.h"
#include "drivers/ports_hid/freq_counter_module.h"
#include "drivers/ports_hid/rf_receivers.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/com_instrument_fixture.h"

namespace {

using ComModules = ComInstrument;

// A 30-byte reply of the counter module.
QByteArray CounterReply(uint64_t t1, uint64_t t2, int32_t n, uint8_t inputs, uint8_t gate,
                        uint16_t ad1 = 0) {
  // Thirty zero bytes. t1 and t2 go in as five little-endian bytes at 0 and 5, and the count as
  // four little-endian bytes at 10, a negative count as its two's complement. The digital inputs
  // go at 14, the gate at 15, and AD1 at 16, high byte first.
  QByteArray r(30, '\0');
  for (int i = 0; i < 5; ++i) {
    r[i] = char(t1 >> (8 * i));
    r[5 + i] = char(t2 >> (8 * i));
  }
  for (int i = 0; i < 4; ++i) r[10 + i] = char(uint32_t(n) >> (8 * i));
  r[14] = char(inputs);
  r[15] = char(gate);
  r[16] = char(ad1 >> 8);
  r[17] = char(ad1);
  return r;
}

}  // namespace

// ---- frequency counter module ----

TEST_F(ComModules, CounterModuleRequestCarriesGateOutputsAndBytes) {
  TLanguageGuard english(1);
  TDeviceHarness h(QStringLiteral("TTezmelFreq"));
  auto& counter = h.DeviceAs<TTezmelFreq>();
  EXPECT_EQ(counter.HelpContext, 37000);
  EXPECT_EQ(h.Hardware().Prefix, "TFREQ-");
  // Nine outputs and ten inputs, named as listed below.
  ASSERT_TRUE(h.HasPins(9, 10));
  QStringList outputs, inputs;
  for (int i = 0; i < 9; ++i) outputs << counter.GetOutputPinName(i);
  for (int i = 0; i < 10; ++i) inputs << counter.GetInputPinName(i);
  EXPECT_EQ(outputs, (QStringList{"GT", "DO1", "DO2", "DO3", "DO4", "PW1%", "PW2%", "B1", "B2"}));
  EXPECT_EQ(inputs,
            (QStringList{"Z", "AD1", "AD2", "AD3", "AD4", "AD5", "AD6", "DI1", "DI2", "DI3"}));

  TSimulatedLine& line = Open(h);
  EXPECT_EQ(line.Settings.BaudRate, 115200u);
  struct Case {
    std::vector<double> Inputs;  // GT, DO1..DO4, PW1%, PW2%, B1, B2
    std::initializer_list<uint8_t> Request;
  };
  // Each case traces the five request bytes. The first is 128, plus GT rounded, plus the output
  // bits, cut to a byte: DO1 adds 8, DO3 adds 32 and all four add 120. Next come PW1% and PW2%
  // scaled to 255: 50 gives 128, 0.2 gives 1 and 150 is held at 255. Last come B1 and B2, held to
  // 0..255. Halves go to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2.
  for (const Case& c : std::vector<Case>{
           {{12.6, 0, 0, 0, 0, 50, 150, -3, 200.4}, {141, 128, 255, 0, 200}},
           {{0, 5, 0, 5, 0, 0, 100, 255.5, 0.5}, {128 + 8 + 32, 0, 255, 255, 0}},
           {{255, 5, 5, 5, 5, 0.2, 0, 1.5, 2.5}, {(128 + 255 + 120) & 0xFF, 1, 0, 2, 2}}}) {
    for (size_t i = 0; i < c.Inputs.size(); ++i) h.Bench.Set(int32_t(i), c.Inputs[i]);
    // Takes away what earlier exchanges sent, so the comparison below sees only this case's
    // request.
    Sent(line);
    // Cleared by hand so the exchange sends a fresh request instead of waiting for the reply to
    // the previous one.
    counter.AwaitingReply = false;
    h.Exchange();
    EXPECT_EQ(Sent(line), Bytes(c.Request)) << "GT " << c.Inputs[0];
  }
  h.Stop();
}

TEST_F(ComModules, CounterModuleDecodesFrequencyPeriodAndDigits) {
  TDeviceHarness h(QStringLiteral("TTezmelFreq"));
  auto& counter = h.DeviceAs<TTezmelFreq>();
  TSimulatedLine& line = Open(h);
  // Each reply a fresh count unless it follows one that asked to skip.
  const auto reply = [&](const QByteArray& bytes, bool skipping = false) {
    // The exchange sends the request and the reply is fed. After the 15 ms check interval, the
    // next exchange reads it and clears AwaitingReply.
    if (!skipping) counter.CounterSkip = 0;
    h.Exchange();  // the request
    line.Feed(bytes);
    TComponentBench::Advance(15);
    h.Exchange();
    EXPECT_FALSE(counter.AwaitingReply);
    return h.DeviceInput(0);
  };
  EXPECT_EQ(reply(CounterReply(0, 0, 2275250, 0, 255)), 2000000.0L);
  // Gate 3 takes the frequency from t2 − t1 rather than from the count, and with t1 equal to t2
  // the input reads -1.
  EXPECT_EQ(reply(CounterReply(1000, 1000 + 147456, 1, 0, 3)), 100.0L) << "by the period";
  EXPECT_EQ(reply(CounterReply(5000, 5000, 1, 0, 3)), -1.0L) << "no period";
  EXPECT_EQ(reply(CounterReply(0, 0, 123456789, 0, 0)), 123456789.0L) << "gate 0: unrounded";
  EXPECT_EQ(reply(CounterReply(0, 0, -5, 0, 0)), -5.0L);
  EXPECT_EQ(reply(CounterReply(0, 0, 1234567, 0, 9)), 1085214.0L) << "other gate: 7 digits";
  // Gate 7: the next three replies leave the counter as it is.
  EXPECT_EQ(reply(CounterReply(0, 0, 1137625, 0, 7)), 32000000.0L);
  // With skipping set, the reset in the lambda is left out and CounterSkip keeps its value between
  // replies. Three replies keep 32000000, the fourth is taken, and CounterSkip stands at 127
  // afterwards.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(reply(CounterReply(0, 0, 5000, 0, 255), true), 32000000.0L) << i;
  EXPECT_DOUBLE_EQ(double(reply(CounterReply(0, 0, 12345678, 0, 255), true)), 10852150.0);
  EXPECT_EQ(counter.CounterSkip, 127);

  // Inputs 0x13 and 0x0C share no bit, and they switch all three digital inputs between 5 and 0.
  // AD1 scales linearly: 1023 gives 1.1, and 512 gives 512 × 1.1 / 1023 ≈ 0.5505.
  reply(CounterReply(0, 0, 0, 0x13, 0, 512));
  EXPECT_NEAR(double(h.DeviceInput(1)), 0.5505, 5e-5);
  for (int di : {7, 8, 9}) EXPECT_EQ(h.DeviceInput(di), 5.0L) << di;
  reply(CounterReply(0, 0, 0, 0x0C, 0, 1023));
  EXPECT_EQ(h.DeviceInput(1), 1.1L);
  for (int di : {7, 8, 9}) EXPECT_EQ(h.DeviceInput(di), 0.0L) << di;

  // The digits table at its edges.
  struct Digits {
    double F;
    uint8_t Gate;
    int32_t Expected;
  };
  // Pairs of frequency and gate placed around the boundaries of Digits, each with the digit count
  // it must return.
  for (const Digits& d : std::vector<Digits>{{0.05, 0, 7},     {5, 0, 0},     {0.1, 3, 5},
                                             {99.9, 3, 3},     {100, 63, 3},  {1000, 255, 4},
                                             {99999, 31, 4},   {1e5, 255, 6}, {1e6, 127, 5},
                                             {5e7, 255, 7},    {50, 4, 7}}) {
    EXPECT_EQ(TTezmelFreq::Digits(d.F, d.Gate), d.Expected) << d.F << " gate " << int(d.Gate);
  }
  h.Stop();
}

TEST_F(ComModules, CounterModuleChecksEvery15MsAndAsksAgainAfterAPartialReply) {
  TDeviceHarness h(QStringLiteral("TTezmelFreq"));
  auto& counter = h.DeviceAs<TTezmelFreq>();
  TSimulatedLine& line = Open(h);
  h.Exchange();
  // The first exchange sends the five-byte request.
  EXPECT_EQ(Sent(line).size(), 5);
  line.Feed(CounterReply(0, 0, 100000, 0, 0).left(20));
  TComponentBench::Advance(15);
  h.Exchange();  // incomplete: the check time moves on
  line.Feed(CounterReply(0, 0, 100000, 0, 0).mid(20));
  // Fourteen ms after the check at the previous exchange, so the full reply is not yet read,
  // although it has all arrived.
  TComponentBench::Advance(14);
  h.Exchange();
  EXPECT_TRUE(counter.AwaitingReply) << "within 15 ms of the last check";
  TComponentBench::Advance(1);
  h.Exchange();
  EXPECT_FALSE(counter.AwaitingReply);
  EXPECT_EQ(h.DeviceInput(0), 100000.0L);

  // Half a reply and silence: at the deadline the same request goes out again, the half kept, as
  // its rest may still come; given up a second time, the half is dropped and, once the line has
  // been quiet for the quiet time, a new request goes out.
  h.Exchange();
  // Drains the new request, so what twoSeconds leaves in the line is only a repeat.
  Sent(line);
  line.Feed(QByteArray(12, '\x01'));
  // 126 steps of 16 ms make 2016 ms, just over two seconds, with an exchange at each step.
  const auto twoSeconds = [&] {
    for (int i = 0; i < 126; ++i) {
      TComponentBench::Advance(16);
      h.Exchange();
    }
  };
  twoSeconds();
  EXPECT_EQ(Sent(line).size(), 5) << "the same request again";
  EXPECT_EQ(line.Incoming.size(), 12) << "the half of its answer kept";
  twoSeconds();
  EXPECT_EQ(Sent(line).size(), 0) << "given up twice: nothing until the line is quiet";
  EXPECT_TRUE(line.Incoming.isEmpty());
  // QuietMs / 16 + 2 steps of 16 ms outlast the quiet time by at least 17 ms, and only then does a
  // fresh request go out.
  for (uint32_t i = 0; i < TSerialRequest::QuietMs / 16 + 2; ++i) {
    TComponentBench::Advance(16);
    h.Exchange();
  }
  EXPECT_EQ(Sent(line).size(), 5);
  EXPECT_TRUE(line.Incoming.isEmpty());
  h.Stop();
}

TEST_F(ComModules, CounterModuleRecordEndsWithTheComNumberAsAnInteger) {
  auto device = NewDevice(QStringLiteral("TTezmelFreq"));
  // Set through the serial interface, the COM number is the record's last field and reads back as
  // 7, with the nine outputs kept.
  dynamic_cast<TSerialInterface&>(*device).SetComNumber(7);
  std::unique_ptr<TIOInterface> copy;
  EXPECT_TRUE(RoundTrip(*device, copy).endsWith("\x02\x07")) << "an Integer of the short form";
  EXPECT_EQ(dynamic_cast<TSerialInterface&>(*copy).ComNumber, 7);
  EXPECT_EQ(copy->OutputPinCount, 9);
}

// ---- DLP-IO8 ----

namespace {
// Writes a channel's settings straight into its pin record. Option2 holds the mode, Direction the
// output flag, and Params the sensor, the unit and the disabled flag. The device uses them only
// once its settings are rebuilt, which here happens when the dialog is confirmed.
void SetChannel(TDLP_IO8& dlp, int channel, uint8_t mode, uint8_t direction = 0, int sensor = 0,
                int unit = 0, bool disabled = false) {
  TPin& pin = *dlp.Ports[0]->Pins[size_t(channel)];
  pin.Option2 = mode;
  pin.Direction = direction;
  pin.Params[kDlpSensor] = sensor;
  pin.Params[kDlpUnit] = unit;
  pin.Params[kDlpDisabled] = disabled ? 1 : 0;
}
}  // namespace

TEST_F(ComModules, DlpServesOneChannelPerTurn) {
  TDeviceHarness h(QStringLiteral("TDLP_IO8"));
  auto& dlp = h.DeviceAs<TDLP_IO8>();
  SetChannel(dlp, 1, dlpDigital, 1);
  SetChannel(dlp, 2, dlpTemperature, 0, 1, 0);
  SetChannel(dlp, 3, dlpTemperature, 0, 1, 1);
  SetChannel(dlp, 4, dlpTemperature, 0, 1, 2);
  SetChannel(dlp, 5, dlpTemperature, 0, 2, 0);
  SetChannel(dlp, 6, dlpAnalog, 0, 0, 0, true);
  SetChannel(dlp, 7, dlpDigital);
  // Confirming the dialog applies the pin settings; the one hardware input is channel 2's digital
  // output.
  h.Configure([](TDefault_Dlg* d) { d->OKBtn->click(); });
  ASSERT_EQ(h.Hardware().InputCount, 1);
  auto& port = static_cast<TDLP_IO8Port&>(*dlp.Ports[0]);
  // Channel 7 is disabled, so the 3 set here reads as 0 after its turn.
  port.Pins[6]->SetValue(3);
  TSimulatedLine& line = Open(h);
  // Opening the line sends a single backslash before any channel is asked.
  EXPECT_EQ(Sent(line), "\\");

  struct Turn {
    const char* Query;
    QByteArray Reply;
    int Channel;
    double Value;
  };
  const auto bytes = [](std::initializer_list<uint8_t> b) { return ComInstrument::Bytes(b); };
  // Analog replies are two bytes, high first, scaled to 5 V over 1023: 0x0200 = 512 gives 512 × 5
  // / 1023 ≈ 2.5024, and 0x03FF gives 5.0. The same temperature bytes read 25, 77 (× 9/5 + 32) and
  // 298.15 (+ 273.15) for units 0, 1 and 2.
  for (const Turn& t : std::vector<Turn>{{"Z", bytes({0x02, 0x00}), 0, 2.5024},
                                         // output channel 2: its low level, at its first turn
                                         {"W", {}, -1, 0},
                                         {"-", bytes({0x32, 0x00}), 2, 25.0},
                                         {"=", bytes({0x32, 0x00}), 3, 77.0},
                                         {"O", bytes({0x32, 0x00}), 4, 298.15},
                                         {"P", bytes({0xF0, 0xFF}), 5, -1.0},
                                         {"", {}, 6, 0},  // disabled
                                         {"K", bytes({0x01}), 7, 5.0},
                                         {"Z", bytes({0x03, 0xFF, 0x77}), 0, 5.0}}) {
    h.Exchange();
    EXPECT_EQ(Sent(line), t.Query);
    // A channel that replies takes three exchanges: the query, one that sends nothing while it
    // waits, and the read after the reply is fed.
    if (!t.Reply.isEmpty()) {
      h.Exchange();
      EXPECT_EQ(Sent(line), "") << "the turn waits for the reply";
      line.Feed(t.Reply);
      h.Exchange();
    }
    // Channel -1 marks the output turn, which has no value to check.
    if (t.Channel >= 0) {
      EXPECT_NEAR(double(port.Pins[size_t(t.Channel)]->Value), t.Value, 5e-5) << t.Query;
    }
  }
  EXPECT_EQ(line.Incoming, Bytes({0x77})) << "one reply is read; the next query drops the rest";

  // The output channel sends its level when it changes, at its turn.
  h.Bench.SetDigital(0, true);
  // The next turn is channel 2's, and its new high level goes out as 2.
  h.Exchange();
  EXPECT_EQ(Sent(line), "2");
  h.Bench.SetDigital(0, false);
  QByteArray sent;
  // Up to eight rounds, each feeding a two-byte reply so that waiting input turns finish and the
  // turn comes round to channel 2 again.
  for (int i = 0; i < 8 && !sent.contains('W'); ++i) {
    h.Exchange();
    line.Feed(Bytes({0, 0}));
    h.Exchange();
    sent += Sent(line);
  }
  EXPECT_TRUE(sent.contains('W')) << "channel 2 low is W, not its digital read S";
  EXPECT_FALSE(sent.contains('S'));
  h.Stop();
}

TEST_F(ComModules, DlpSilentChannelIsAskedAgainThenGivesUpAndDropsWhatFollowsAReply) {
  TDeviceHarness h(QStringLiteral("TDLP_IO8"));
  auto& port = static_cast<TDLP_IO8Port&>(*h.Device().Ports[0]);
  TSimulatedLine& line = Open(h);
  Sent(line);
  h.Exchange();
  EXPECT_EQ(Sent(line), "Z");
  // One ms short of two seconds, the channel is still waiting.
  TComponentBench::Advance(1999);
  h.Exchange();
  EXPECT_EQ(port.Channel, 0);
  // At two seconds the query counts as given up once, and the next exchange repeats it for the
  // same channel.
  TComponentBench::Advance(1);
  h.Exchange();
  h.Exchange();
  EXPECT_EQ(Sent(line), "Z") << "the same channel again, so that a later reply still is its own";
  // A second silent two seconds gives up for good and moves to the next channel, whose query X
  // waits until the line has been quiet for QuietMs.
  TComponentBench::Advance(2000);
  h.Exchange();
  EXPECT_EQ(port.Channel, 1) << "given up twice without a reply: the next channel";
  TComponentBench::Advance(TSerialRequest::QuietMs);
  h.Exchange();
  EXPECT_EQ(Sent(line), "X");

  // One reply is read; what waits beyond it is dropped before the next channel's query, not
  // taken by it as its own.
  line.Feed(QByteArray(300, '\x01'));
  // Only the first two bytes are read, and 0x0101 = 257 gives 257 × 5 / 1023; the other 298 are
  // dropped before the next query.
  h.Exchange();
  EXPECT_NEAR(double(port.Pins[1]->Value), 257 * 5.0 / 1023, 1e-12);
  h.Exchange();
  EXPECT_EQ(Sent(line), "C");
  EXPECT_TRUE(line.Incoming.isEmpty());
  line.Feed(Bytes({0x02, 0x00}));
  h.Exchange();
  EXPECT_NEAR(double(port.Pins[2]->Value), 2.5024, 5e-5);
  h.Stop();
}

// A channel given other settings (the dialog confirmed during the run) while its query waits:
// its reply, arriving after that, is taken neither for the next input channel's nor for the
// answer to the channel's new query.
TEST_F(ComModules, DlpReplyToAQueryOfOtherSettingsIsDropped) {
  // Each case changes channel 1 while its query Z waits. It then watches the channel that could
  // take the stray reply, until that channel's own query goes out.
  struct Case {
    const char* Change;
    uint8_t Mode, Direction;
    size_t Watched;       // the channel that would show channel 1's reply
    char NextQuery;       // and its query
    QByteArray Reply;     // the answer to that
    Extended Value;
  };
  for (const Case& c : {Case{"made an output", dlpDigital, 1, 1, 'X', Bytes({0x02, 0x00}), 2.5024L},
                        Case{"made a digital input", dlpDigital, 0, 0, 'A', Bytes({0x00}), 0}}) {
    SCOPED_TRACE(c.Change);
    TDeviceHarness h(QStringLiteral("TDLP_IO8"));
    auto& dlp = h.DeviceAs<TDLP_IO8>();
    auto& port = static_cast<TDLP_IO8Port&>(*dlp.Ports[0]);
    TSimulatedLine& line = Open(h);
    Sent(line);
    h.Exchange();
    EXPECT_EQ(Sent(line), "Z");
    SetChannel(dlp, 0, c.Mode, c.Direction);
    h.Configure([](TDefault_Dlg* d) { d->OKBtn->click(); });
    QByteArray sent;
    // Up to 200 steps of 5 ms, each checking that the stray 0x03FF, which would read as 5.0, has
    // not reached the watched pin.
    for (int i = 0; i < 200 && !sent.contains(c.NextQuery); ++i) {
      if (i == 2) line.Feed(Bytes({0x03, 0xFF}));  // channel 1's reply, once the next could ask
      TComponentBench::Advance(5);
      h.Exchange();
      sent += Sent(line);
      ASSERT_NE(port.Pins[c.Watched]->Value, 5.0L) << "channel 1's reply was taken";
    }
    ASSERT_TRUE(sent.contains(c.NextQuery)) << "the next query never went out";
    // The proper answer to the new query is then read as usual.
    line.Feed(c.Reply);
    h.Exchange();
    EXPECT_NEAR(double(port.Pins[c.Watched]->Value), double(c.Value), 5e-5);
    h.Stop();
  }
}

TEST_F(ComModules, DlpChannelDialogSetsModeAndDirection) {
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("TDLP_IO8"));
  auto& dlp = h.DeviceAs<TDLP_IO8>();
  TPin& pin = *dlp.Ports[0]->Pins[2];
  // Drives the channel dialog: sets the mode, the direction and the off box, checks which rows are
  // enabled, then confirms or cancels. It returns what EditChannel reports.
  const auto edit = [&](int mode, int direction, bool off, bool ok) {
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      EXPECT_EQ(d->windowTitle(), "Kanal 3");
      auto& rows = d->Props->Props;
      auto* modeRow = dynamic_cast<TComboProp*>(rows[0].get());
      auto* directionRow = dynamic_cast<TComboProp*>(rows[1].get());
      auto* offRow = dynamic_cast<TCheckProp*>(rows[4].get());
      modeRow->Ed()->Combo->setCurrentIndex(mode);
      // Direction is offered only in mode 1, and row 2 only in mode 2.
      EXPECT_EQ(RowEnabled(directionRow), mode == 1);
      EXPECT_EQ(RowEnabled(rows[2].get()), mode == 2);
      directionRow->Ed()->Combo->setCurrentIndex(direction);
      offRow->Ed()->Check->setChecked(off);
      if (off) {
        EXPECT_FALSE(RowEnabled(modeRow));
      }
      if (ok)
        d->OKBtn->click();
      else
        d->reject();
    });
    // WhenModal's flag shows that the dialog appeared at all.
    const bool confirmed = dlp.EditChannel(pin);
    EXPECT_TRUE(*shown);
    return confirmed;
  };
  EXPECT_TRUE(edit(1, 1, false, true));
  EXPECT_EQ(pin.Option2, dlpDigital);
  EXPECT_EQ(pin.Direction, 1);
  EXPECT_TRUE(PinPortDlg().PinEdit->OnConfigure) << "the hook is back after the dialog";
  // The output count is recounted only by SetKonfigData.
  dlp.SetKonfigData();
  EXPECT_EQ(dlp.OutputPinCount, 1);
  EXPECT_FALSE(edit(2, 0, true, false));
  EXPECT_EQ(pin.Params[kDlpDisabled], 0) << "cancel keeps the settings";
  EXPECT_TRUE(edit(0, 1, false, true));
  EXPECT_EQ(pin.Direction, 0) << "only a digital channel is an output";
  dlp.SetKonfigData();
  EXPECT_EQ(dlp.OutputPinCount, 0);

  // The settings live in the pin records.
  SetChannel(dlp, 4, dlpTemperature, 0, 2, 1, true);
  std::unique_ptr<TIOInterface> copy;
  RoundTrip(dlp, copy);
  const TPin& stored = *copy->Ports[0]->Pins[4];
  EXPECT_EQ(stored.Option2, dlpTemperature);
  EXPECT_EQ(stored.Params[kDlpSensor], 2);
  EXPECT_EQ(stored.Params[kDlpUnit], 1);
  EXPECT_EQ(stored.Params[kDlpDisabled], 1);
}

// ---- SLA1 and IR-365 ----

TEST_F(ComModules, Sla1DecodesEscapedFramesAndIgnoresBadOnes) {
  TLanguageGuard french(2);
  TDeviceHarness h(QStringLiteral("TELV_SLA1"));
  auto& port = static_cast<TELV_SLA1DInPort&>(*h.Device().Ports[0]);
  EXPECT_EQ(port.Name, "Entrées digitales");
  EXPECT_EQ(port.Pins[3]->Description, "Entrée 4");
  // The dialog's first row shows the fixed baud rate, and rejecting leaves the settings as they
  // were.
  h.Configure([](TDefault_Dlg* d) {
    EXPECT_EQ(d->Props->Props[0]->Caption, "BAUDRATE => 9600");
    d->reject();
  });
  TSimulatedLine& line = Open(h);
  EXPECT_EQ(line.Settings.BaudRate, 9600u);
  EXPECT_TRUE(dynamic_cast<TSerialInterface&>(h.Device()).Comm()->Multimeter);
  struct Case {
    std::initializer_list<uint8_t> Bytes;
    std::vector<double> Pins;
  };
  // A frame is 0x02, the channel, two bytes, a four-byte little-endian signed value in hundredths,
  // and 0x03, with 0x10 escaping the byte after it. So 0x10 0x10 0x27 0 0 is 0x2710 = 10000, or
  // 100, and 0x9C FF FF FF is -100, or -1. Rejected frames leave every pin as it was.
  for (const Case& c : std::vector<Case>{
           {{0x02, 0x01, 0, 0, 0x10, 0x10, 0x27, 0, 0, 0x03}, {0, 100, 0, 0}},
           {{0x02, 0x00, 0, 0, 0x9C, 0xFF, 0xFF, 0xFF, 0x03}, {-1, 100, 0, 0}},
           {{0x02, 0x02, 0, 0, 0x10, 0x03, 0, 0, 0, 0x03}, {-1, 100, 0.03, 0}},
           {{0x02, 0x04, 0, 0, 0x01, 0, 0, 0, 0x03}, {-1, 100, 0.03, 0}},  // no fifth channel
           {{0x02, 0x01, 0, 0x03}, {-1, 100, 0.03, 0}},                    // too short
           {{0x55, 0x03, 0, 0, 0x01, 0, 0, 0, 0x03}, {-1, 100, 0.03, 0}},  // no start byte
           {{0x02, 0x10, 0x03, 0, 0, 0x01, 0, 0, 0, 0x03}, {-1, 100, 0.03, 0.01}}}) {
    line.Feed(ComInstrument::Bytes(c.Bytes));
    h.Exchange();
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(double(port.Pins[i]->Value), c.Pins[i], 1e-12) << "pin " << i;
  }
  // A frame split over exchanges; noise without an end keeps the newest bytes, bounded.
  line.Feed(Bytes({0x02, 0x10, 0x03, 0, 0}));
  h.Exchange();
  // This feed's leading 0x02 falls inside the open frame and is read as a value byte, so channel 4
  // gets 2, or 0.02.
  line.Feed(Bytes({0x02, 0, 0, 0, 0x03}));
  h.Exchange();
  EXPECT_NEAR(double(port.Pins[3]->Value), 0.02, 1e-12);
  // 5000 bytes with no end marker; after five exchanges the pending frame holds at most 64 bytes.
  line.Feed(QByteArray(5000, '\x55'));
  h.Exchange(5);
  EXPECT_LE(port.Frame.size(), 64);
  h.Stop();
}

TEST_F(ComModules, Ir365DecodesFourteenNibbleTelegrams) {
  TDeviceHarness h(QStringLiteral("TIR365RF"));
  auto& port = static_cast<TIR365RFPort&>(*h.Device().Ports[0]);
  TSimulatedLine& line = Open(h);
  EXPECT_EQ(line.Settings.BaudRate, 2400u);
  // N1 = 2 (mode), N4..N7 = 0 5 0 2 (x = 517), N9 = 5 (negative, Fahrenheit).
  const auto telegram = [](std::initializer_list<uint8_t> nibbles) {
    // Each nibble becomes one byte, and the last is marked as the end byte by setting 0xE0 on it.
    QByteArray b;
    for (uint8_t n : nibbles) b.append(char(n));
    b.back() = char(0xE0 | uint8_t(b.back()));
    return b;
  };
  line.Feed(telegram({0, 2, 0, 0, 0, 5, 0, 2, 0, 5, 0, 0, 0, 0}));
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(2), 2.0L);
  EXPECT_NEAR(double(h.DeviceInput(0)), -51.7, 1e-12);
  EXPECT_EQ(h.DeviceInput(1), 5.0L);

  // An end byte after ten nibbles: the collection grows on to the next end byte.
  line.Feed(telegram({0, 3, 0, 0, 0, 1, 0, 0, 0, 0}));
  // An end byte after only ten nibbles does not close the collection: it keeps all ten, and the
  // next four, ending in a marked byte again, complete fourteen.
  h.Exchange();
  EXPECT_EQ(port.Nibbles.size(), 10);
  line.Feed(telegram({0, 0, 0, 0}));
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(2), 3.0L);
  EXPECT_NEAR(double(h.DeviceInput(0)), 0.1, 1e-12);
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  // Longer than fourteen at an end byte: dropped.
  line.Feed(telegram({0, 7, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  h.Exchange();
  // The mode stays 3, from the telegram before.
  EXPECT_EQ(h.DeviceInput(2), 3.0L);
  EXPECT_TRUE(port.Nibbles.isEmpty());
  // At most 101 bytes per exchange, and noise stays bounded.
  line.Feed(QByteArray(300, '\x01'));
  // One exchange takes 101 of the 300 bytes, leaving 199.
  h.Exchange();
  EXPECT_EQ(line.Incoming.size(), 199);
  h.Exchange(2);
  EXPECT_LE(port.Nibbles.size(), 56);
  h.Stop();
}
