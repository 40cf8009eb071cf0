// BMC's meM modules, the meM-PIO and the PC16/PC20 card against fakes of their controls: the
// calls of the first exchanges, change detection, the service member's timing, the directions
// and the dialogs, and what a missing or failing control does.
#include <QComboBox>
#include <cmath>
#include <QLineEdit>
#include <QPushButton>

#include "drivers/usb_daq/bmc/mem_modules.h"
#include "drivers/usb_daq/bmc/mem_pio.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "tests/drivers/automation_fixture.h"

namespace {

// Fixture for the meM analog/digital modules: every call the modules make on their controls lands
// in Ax.Log, so tests compare that log line by line.
class MemAdda : public AutomationDevice {
 protected:
  // Both module classes get the same fake, each under its own name, so the "create" line in the
  // log shows which module built its control.
  void SetUp() override {
    AutomationDevice::SetUp();
    Ax.Register<TFakeMemAdda>(kMemAddaClass, QStringLiteral("meMADDA"));
    Ax.Register<TFakeMemAdda>(kMemAdfoClass, QStringLiteral("meMADfo"));
  }
  // Ports AIN, AOUT, DIN, DOUT; the outputs driven low.
  static std::unique_ptr<TDeviceHarness> Module(const char* className = "TBMCMEMADDA") {
    return LowDevice(QString::fromLatin1(className));
  }
  static void SetCard(TDeviceHarness& h, const QString& text) {
    h.Configure([&](TDefault_Dlg* d) {
      Row<TEditProp>(d, Translate(QStringLiteral("Gerät")) + " [hex]")->Ed()->Edit->setText(text);
      d->OKBtn->click();
    });
  }
};

// The log of one analog input pass: channels 1 through 16 in ascending order.
QStringList AnalogReads() {
  QStringList lines;
  for (int c = 1; c <= 16; ++c) lines << QStringLiteral("9 AnalogIn(i32 %1)").arg(c);
  return lines;
}

}  // namespace

// The first exchange writes both outputs even though they are low; the second one only reads,
// because neither output changed.
TEST_F(MemAdda, CreationSelectsCard0AndTheFirstExchangeWritesBothOutputs) {
  auto h = Module();
  SetCard(*h, QStringLiteral("0A"));
  h->Start();
  h->Exchange();
  EXPECT_EQ(Lines(Ax.Log),
            Lines(QStringList{"create meMADDA", "5 DisableErrors(bool16 -1)", "1 CardId(i32 0)",
                              "1 CardId(i32 10)"}
                  << AnalogReads()
                  << QStringList{"10 AnalogOut(i32 1, single 0)", "16 DigitalIn(i16 1)",
                                 "14 DigitalOut(i16 2, i32 0)"}));
  // Clearing here lets the second exchange be checked on its own.
  Ax.Log.clear();
  h->Exchange();
  EXPECT_EQ(Lines(Ax.Log), Lines(AnalogReads() << "16 DigitalIn(i16 1)"));
  h->Stop();
}

// The output is clamped to ±5 and written only when the clamped value changes.
TEST_F(MemAdda, TheAnalogOutputIsLimitedAndWrittenWhenTheLimitedValueChanges) {
  auto h = Module();
  h->Start();
  h->Exchange();
  // 7.3 clamps to 5 and is written; 6.0 and 5.0 stay at 5 and are not; -4.25 is written; -12
  // clamps to -5 and is written; NaN and the repeated -5 give no call; 0.5 is written.
  for (double v : {7.3, 6.0, 5.0, -4.25, -12.0, std::nan(""), -5.0, 0.5}) h->SetPin(1, 0, v).Step();
  h->Stop();
  EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("AnalogOut"))),
            Lines({"10 AnalogOut(i32 1, single 0)", "10 AnalogOut(i32 1, single 5)",
                   "10 AnalogOut(i32 1, single -4.25)", "10 AnalogOut(i32 1, single -5)",
                   "10 AnalogOut(i32 1, single 0.5)"}));
}

// DigitalIn answers 0x1F5; only its low bits reach the pins, so bits 0..3 (1,0,1,0) read as
// 5,0,5,0.
TEST_F(MemAdda, DigitalMasksOfBothModules) {
  Ax.Answer("DigitalIn", {0x1F5});
  auto adda = Module();
  // Pin 1 high and pin 0 low, then pin 3 at 2.6, which counts as high, give output mask 0b1010 =
  // 10.
  adda->SetPin(3, 1, 5).Set(0, 0);
  adda->SetPin(3, 3, 2.6);
  adda->Start();
  adda->Exchange();
  const Extended addaIn[4] = {5, 0, 5, 0};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(adda->PortPin(2, i), addaIn[i]) << i;
  adda->Stop();
  EXPECT_EQ(Ax.Calls(QStringLiteral("DigitalOut")).last(), "14 DigitalOut(i16 2, i32 10)");

  // The ADfo variant names its output port "Relais" and has eight output pins; pin 7 high gives
  // mask 128, and its inputs read bits 0 and 3 of the same 0x1F5.
  auto adfo = Module("TBMCMEMADFO");
  EXPECT_EQ(adfo->Device().Ports[0]->Name, "Relais");
  EXPECT_EQ(adfo->Device().Ports[1]->Pins[7]->Name, "D8");
  adfo->SetPin(0, 7, 5);
  adfo->Start();
  adfo->Exchange();
  EXPECT_EQ(adfo->PortPin(1, 0), 5);
  EXPECT_EQ(adfo->PortPin(1, 3), 0);
  adfo->Stop();
  EXPECT_EQ(Ax.Calls(QStringLiteral("DigitalOut")).last(), "14 DigitalOut(i16 2, i32 128)");
  EXPECT_EQ(Ax.Log.filter("create").last(), "create meMADfo");
}

// The delay is counted from the last service call: after 0 and 50 ms nothing runs, at 51 ms it
// runs, another 50 ms adds nothing, and one more millisecond runs it again.
TEST_F(MemAdda, TheServiceMemberRunsOnlyAfterMoreThan50Ms) {
  auto h = Module();
  h->Start();
  const auto services = [&] { return Ax.Calls(QStringLiteral("Service")).size(); };
  const struct {
    int64_t AdvanceMs;
    qsizetype Services;
  } steps[] = {{0, 0}, {50, 0}, {1, 1}, {50, 1}, {1, 2}};
  for (const auto& step : steps) {
    TComponentBench::Advance(step.AdvanceMs);
    h->Exchange();
    EXPECT_EQ(services(), step.Services) << step.AdvanceMs;
  }
  h->Stop();
}

// AnalogIn answers 1, 2, 3 but its second call fails, which ends the analog pass only; the digital
// output is still written in the same exchange.
TEST_F(MemAdda, AFailingCallEndsOnlyItsPortsExchange) {
  Ax.Answer("AnalogIn", {1, 2, 3});
  auto h = Module();
  h->Start();
  Ax.Fail("AnalogIn", 2);
  h->SetPin(3, 0, 5);
  h->Exchange();
  EXPECT_EQ(h->PortPin(0, 0), 1);
  // A pin whose read failed keeps its previous value (0).
  EXPECT_EQ(h->PortPin(0, 1), 0);  // kept
  EXPECT_EQ(Ax.Calls(QStringLiteral("DigitalOut")).last(), "14 DigitalOut(i16 2, i32 1)");
  // With DigitalOut failing, the new mask 0 is not taken as written; the next exchange sends it
  // again, so three DigitalOut calls are logged in all: mask 1, the failed mask 0 and its repeat.
  Ax.Fail("DigitalOut");
  h->SetPin(3, 0, 0);
  h->Exchange();
  h->Exchange();  // the mask that failed is written again
  EXPECT_EQ(Ax.Calls(QStringLiteral("DigitalOut")).size(), 3);
  h->Stop();
}

// Answers are not checked for range: NaN stays NaN, 1e300 comes back infinite, and DigitalIn -1,
// with every bit set, makes every input pin 5.
TEST_F(MemAdda, ImpossibleAnswersAreTakenAsTheyCome) {
  Ax.Answer("AnalogIn", {std::nan(""), 1e300, -1e300, 0});
  Ax.Answer("DigitalIn", {-1});
  auto h = Module();
  h->Start();
  h->Exchange();
  EXPECT_TRUE(std::isnan(double(h->PortPin(0, 0))));
  EXPECT_TRUE(std::isinf(double(h->PortPin(0, 1))));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(h->PortPin(2, i), 5.0) << i;
  h->Stop();
}

// Class name, name prefix and caption for each of the three module classes.
TEST_F(MemAdda, IdentityOfTheThreeModules) {
  const struct {
    const char* Class;
    const char* Praefix;
    const char* Beschriftung;
  } cases[] = {{"TBMCMEMADDA", "meM-ADDA-", "BMC meM-ADDA"},
               {"TBMC_USB_AD12", "USB-AD12-", "BMC USB-AD12"},
               {"TBMCMEMADFO", "meM-ADfo-", "BMC meM-ADfo"}};
  for (const auto& c : cases) {
    auto device = NewDevice(QString::fromLatin1(c.Class));
    EXPECT_EQ(device->Praefix(), c.Praefix);
    EXPECT_EQ(device->Beschriftung(), c.Beschriftung);
  }
}

// No fake is registered here, so no control exists: editing shows kDriverMissing and returns 0,
// the run makes no calls, and the card number 0x1C still survives a round trip.
TEST(MemWithoutControl, WarnsInsteadOfTheDialogAndKeepsTheCardNumber) {
  RegisterDriverTestClasses();
  TFakeAutomation ax;
  for (const char* cls : {"TBMCMEMADDA", "TBMCMEMADFO", "TBMCMEMPIO", "TBMCUSBPIO"}) {
    TDeviceHarness h(QString::fromLatin1(cls));
    h.Device().BaseAddress = 0x1C;
    TDialogScript script;
    script.ExpectMessage(kDriverMissing, IDOK);
    EXPECT_EQ(h.Hardware().EditProperties(), 0) << cls;
    h.Start();
    h.Exchange(100);
    h.Stop();
    auto copy = h.RoundTrip();
    EXPECT_EQ(copy->Device->BaseAddress, 0x1C) << cls;
  }
  EXPECT_TRUE(ax.Log.isEmpty());
}

namespace {

// Fixture for the meM-PIO with the fake registered under "meMPIO".
class MemPio : public AutomationDevice {
 protected:
  void SetUp() override {
    AutomationDevice::SetUp();
    Ax.Register<TFakeMemPio>(kMemPioClass, QStringLiteral("meMPIO"));
  }
  static std::unique_ptr<TDeviceHarness> Module() {
    return LowDevice(QStringLiteral("TBMCMEMPIO"));
  }
  // Sets the directions (A, B, CL, CH; 0 input) and the card number in the dialog.
  static void Configure(TDeviceHarness& h, std::array<int, 4> directions, const char* card) {
    // Direction combos are set in the order A, B, CL, CH; AllLow afterwards drives every output
    // low.
    h.Configure([&](TDefault_Dlg* d) {
      Row<TEditProp>(d, Translate(QStringLiteral("Gerät")) + " [hex]")
          ->Ed()
          ->Edit->setText(QString::fromLatin1(card));
      // g follows the caption loop so each combo takes its own entry of directions.
      int g = 0;
      for (const char* caption : {"Port A", "Port B", "Port CL", "Port CH"})
        Row<TComboProp>(d, QString::fromLatin1(caption))
            ->Ed()
            ->Combo->setCurrentIndex(directions[size_t(g++)]);
      d->OKBtn->click();
    });
    AllLow(h);
  }
  static TMEMPIOPort& Group(TDeviceHarness& h, size_t g) {
    return h.DeviceAs<TBMCMEMPIO>().Group(g);
  }
};

}  // namespace

// The default device has port B as input and ControlWord 0x8A; one exchange writes port 1, reads
// ports 2 and 3, then writes port 3 with mask 0.
TEST_F(MemPio, TheDefaultDeviceWritesPorts1And3WithMask0) {
  auto h = Module();
  EXPECT_EQ(h->Device().Ports[1]->Name, "Port B als Eingang");
  EXPECT_EQ(h->DeviceAs<TBMCMEMPIO>().ControlWord, 0x8A);
  h->Start();
  Ax.Log.clear();
  h->Exchange();
  EXPECT_EQ(Lines(Ax.Log), Lines({"14 DigitalOut(i16 1, i32 0)", "17 DigitalIn(i16 2)",
                                  "17 DigitalIn(i16 3)", "14 DigitalOut(i16 3, i32 0)"}));
  h->Stop();
}

// Port C is written as one byte joined from the CL half (bits 0..3) and the CH half (bits 4..7).
TEST_F(MemPio, PortCJoinsBothHalves) {
  struct Case {
    const char* What;
    std::array<int, 4> Directions;
    std::vector<std::pair<size_t, size_t>> High;  // group, pin
    int32_t PortC;
  };
  // C1 (0x02) plus C6 (0x40) gives 0x42; C0 alone gives 0x01; with CL an input, its last half
  // (zero) is kept and C7 gives 0x80.
  const Case cases[] = {
      {"CL C1 and CH C6 as outputs", {1, 0, 1, 1}, {{2, 1}, {3, 2}}, 0x42},
      {"CH input, CL C0", {1, 0, 1, 0}, {{2, 0}}, 0x01},
      {"CL input keeps its last half, CH C7", {1, 0, 0, 1}, {{3, 3}}, 0x80},
  };
  for (const Case& c : cases) {
    auto h = Module();
    Configure(*h, c.Directions, "0");
    for (auto [group, pin] : c.High) h->SetPin(group, pin, 5);
    h->Start();
    h->Exchange();
    h->Stop();
    EXPECT_EQ(Ax.Calls(QStringLiteral("DigitalOut")).last().toStdString(),
              QStringLiteral("14 DigitalOut(i16 3, i32 %1)").arg(c.PortC).toStdString())
        << c.What;
  }
}

// A is an input, B and CL are outputs, CH is an input. DigitalIn answers 0xA5 for port A and 0xF0
// for port C, so A reads 5,0,5,0,0,5,0,5 and CH pin 3 takes bit 7.
TEST_F(MemPio, InputsAndOutputsOfAAndB) {
  auto h = Module();
  Configure(*h, {0, 1, 1, 0}, "0");
  EXPECT_EQ(h->Device().Ports[0]->Name, "Port A als Eingang");
  Ax.Answer("DigitalIn", {0xA5, 0xF0});
  h->SetPin(1, 7, 5);
  h->Start();
  h->Exchange();
  const Extended a[8] = {5, 0, 5, 0, 0, 5, 0, 5};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(h->PortPin(0, i), a[i]) << i;
  EXPECT_EQ(h->PortPin(3, 3), 5);  // C7 from bit 7 of port 3
  // The second exchange changes no output, so only the first exchange's two DigitalOut writes
  // appear.
  h->Exchange();
  h->Stop();
  EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("DigitalOut"))),
            Lines({"14 DigitalOut(i16 2, i32 128)", "14 DigitalOut(i16 3, i32 0)"}));
}

// Changing a direction in the dialog renames the port at once; after Button1 the port is an input
// again. DirPort2 is called only with card 5, and the start selects card 5 once.
TEST_F(MemPio, DirectionsChangeLiveWrittenOnlyWithACardAndCancelRestores) {
  auto h = Module();
  for (const char* card : {"0", "5"}) {
    if (QByteArray(card) == "5") Configure(*h, {1, 0, 1, 0}, card);
    Ax.Log.clear();
    h->Configure([&](TDefault_Dlg* d) {
      Row<TComboProp>(d, QStringLiteral("Port B"))->Ed()->Combo->setCurrentIndex(1);
      EXPECT_EQ(h->Device().Ports[1]->Name, "Port B als Ausgang");
      d->Button1->click();
    });
    EXPECT_EQ(h->Device().Ports[1]->Name, "Port B als Eingang") << card;
    EXPECT_TRUE(h->Device().Ports[1]->IsInputPort);
    EXPECT_EQ(Ax.Calls(QStringLiteral("DirPort2")).size(), QByteArray(card) == "5" ? 3 : 0) << card;
  }
  h->Start();
  EXPECT_EQ(Lines(Ax.Log.filter("CardId")), Lines({"3 CardId(i32 5)"}));
  h->Stop();
}

// In the stand-alone program the direction rows are absent, and confirming leaves ControlWord at
// 0x8A.
TEST_F(MemPio, WithoutDirectionRowsInTheStandAloneProgram) {
  auto h = Module();
  StandAlone = true;
  h->Configure([&](TDefault_Dlg* d) {
    for (const auto& prop : d->Props->Props) EXPECT_NE(prop->Caption, "Port A");
    d->OKBtn->click();
  });
  StandAlone = false;
  EXPECT_EQ(h->DeviceAs<TBMCMEMPIO>().ControlWord, 0x8A);
}

namespace {

// Fixture for the PC20 card; SetUp creates the main window that owns the controls and TearDown
// frees it.
class PC20 : public AutomationDevice {
 protected:
  void SetUp() override {
    AutomationDevice::SetUp();
    Ax.Register<TFakePC20>(kPC20Class, QStringLiteral("PC20"));
    CreatePC20Owner();
  }
  void TearDown() override { FreePC20Owner(); }
  // The card number row takes decimal text, so "12" gives CardId(i32 12). Direction rows are
  // captioned with zero-padded pin ranges, "Digital [01..08]" for g = 0 through "[25..32]" for g =
  // 3.
  static std::unique_ptr<TDeviceHarness> Card(const char* number,
                                              std::array<int, 4> directions = {0, 0, 0, 0}) {
    auto h = std::make_unique<TDeviceHarness>(QStringLiteral("TBMC_PC20"));
    h->Configure([&](TDefault_Dlg* d) {
      Row<TEditProp>(d, Translate(QStringLiteral("Gerät")))
          ->Ed()
          ->Edit->setText(QString::fromLatin1(number));
      for (int g = 0; g < 4; ++g)
        Row<TComboProp>(
            d, Translate(QStringLiteral("Digital")) + QStringLiteral(" [%1..%2]")
                                                          .arg(8 * g + 1, 2, 10, QLatin1Char('0'))
                                                          .arg(8 * g + 8, 2, 10, QLatin1Char('0')))
            ->Ed()
            ->Combo->setCurrentIndex(directions[size_t(g)]);
      d->OKBtn->click();
    });
    AllLow(*h);
    return h;
  }
};

}  // namespace

// One output group leaves three input groups, so 24 DigitalIn calls and 16 AnalogIn calls are made
// every cycle, and each output is written every cycle whether or not it changed.
TEST_F(PC20, AStartConfiguresTheDecimalCardAndEveryPortRunsEveryCycle) {
  auto h = Card("12", {0, 1, 0, 0});
  EXPECT_EQ(h->Hardware().InputCount, 2 + 8);
  // The analog outputs end at 3.5 and 0; on the output group 2.5 writes 0 and 2.6 writes 1.
  h->SetPin(1, 0, 2.5).Set(0, 0);
  h->SetPin(1, 0, 3.5);
  h->SetPin(3, 1, 2.5);
  h->SetPin(3, 2, 2.6);
  Ax.Answer("DigitalIn", {-1, 1, 0});
  h->Start();
  // mid(1) skips the first log line, the control's creation.
  EXPECT_EQ(Lines(Ax.Log.mid(1)),
            Lines({"2 CardId(i32 12)", "10 AnalogInRange(i32 0)", "6 Dir_Pin01to08(i32 0)",
                   "7 Dir_Pin09to16(i32 1)", "8 Dir_Pin17to24(i32 0)", "9 Dir_Pin25to32(i32 0)"}));
  for (int cycle = 0; cycle < 2; ++cycle) {
    Ax.Log.clear();
    h->Exchange();
    EXPECT_EQ(Ax.Calls(QStringLiteral("AnalogIn")).size(), 16);
    EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("AnalogOut"))),
              Lines({"4 AnalogOut(i16 1, double 3.5)", "4 AnalogOut(i16 2, double 0)"}));
    EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("DigitalOut")).mid(0, 3)),
              Lines({"5 DigitalOut(i16 9, i32 0)", "5 DigitalOut(i16 10, i32 0)",
                     "5 DigitalOut(i16 11, i32 1)"}));
    EXPECT_EQ(Ax.Calls(QStringLiteral("DigitalIn")).size(), 24);
    if (cycle == 0) {
      EXPECT_EQ(h->PortPin(2, 0), 0.0);  // answered -1
      EXPECT_EQ(h->PortPin(2, 1), 5.0);
    }
  }
  h->Stop();
}

// Card number 0 leaves the card unconfigured: the run makes no call at all.
TEST_F(PC20, CardNumber0ConfiguresNothingAndCallsNothing) {
  auto h = Card("0");
  Ax.Log.clear();
  h->Start();
  h->Exchange(5);
  h->Stop();
  EXPECT_TRUE(Ax.Log.isEmpty()) << Lines(Ax.Log);
}

// Direction index 0 means input, so {1,0,0,1} reads back as inputs false, true, true, false, and
// two input groups give InputCount 2 + 16.
TEST_F(PC20, TheRecordKeepsRangeAndDirections) {
  auto h = Card("3", {1, 0, 0, 1});
  h->DeviceAs<TBMC_PC20>().RangeIndex = 2;
  auto copy = h->RoundTrip();
  auto& read = dynamic_cast<TBMC_PC20&>(*copy->Device);
  EXPECT_EQ(read.RangeIndex, 2);
  EXPECT_EQ(read.BaseAddress, 3);
  const bool inputs[4] = {false, true, true, false};
  for (size_t g = 0; g < 4; ++g)
    EXPECT_EQ(read.Ports[TBMC_PC20::kFirstGroup + g]->IsInputPort, inputs[g]);
  EXPECT_EQ(copy->InputCount, 2 + 16);
}

// The failed second AnalogIn ends that pass, pin 1 keeps 0, the analog outputs are still written,
// and the next exchange runs normally.
TEST_F(PC20, AFailingCallKeepsTheInputsAndTheRunGoesOn) {
  auto h = Card("1");
  Ax.Answer("AnalogIn", {2});
  Ax.Fail("AnalogIn", 2);
  h->Start();
  h->Exchange();
  EXPECT_EQ(h->PortPin(0, 0), 2);
  EXPECT_EQ(h->PortPin(0, 1), 0);
  EXPECT_EQ(Ax.Calls(QStringLiteral("AnalogOut")).size(), 2);
  h->Exchange();
  EXPECT_EQ(h->PortPin(0, 15), 2);
  h->Stop();
}

// Freeing the owner frees the control once; later exchanges make no calls, and a device made
// afterwards warns and returns 2 from its dialog.
TEST_F(PC20, TheMainWindowOwnsTheControls) {
  auto h = Card("4");
  EXPECT_TRUE(h->DeviceAs<TBMC_PC20>().Control());
  FreePC20Owner();
  EXPECT_EQ(Ax.Log.filter("free").size(), 1);
  Ax.Log.clear();
  h->Start();
  h->Exchange();
  h->Stop();
  EXPECT_TRUE(Ax.Log.isEmpty());
  // A device made while no main window owns controls has none.
  TDeviceHarness orphan(QStringLiteral("TBMC_PC20"));
  TDialogScript script;
  script.ExpectMessage(kDriverMissing, IDOK);
  EXPECT_EQ(orphan.Configure([](TDefault_Dlg* d) { d->Button1->click(); }), 2);
  EXPECT_TRUE(Ax.Log.isEmpty());
}
