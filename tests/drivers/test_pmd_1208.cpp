// The PMD-1208 family against the Universal Library fake: the calls of one exchange in their
// order and codes, the counter reset, the digital ports' writes, the mode switch with its pins,
// the record with its mode first, and the module without its library.
#include <gtest/gtest.h>

#include <QPushButton>

#include "drivers/usb_daq/pmd/pmd_1208.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/pmd_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

using Pmd1208 = PmdTest;

// Device outputs of a new module: DA0, DA1, /RES.
constexpr int32_t kDA0 = 0, kDA1 = 1, kRes = 2;

// Builds the expected calls for eight single-ended inputs in exchange order: each channel's cbAIn
// with code 1 followed by its cbToEngUnits at a fixed count of 2048, which only matches because
// the test rewrites the logged counts before comparing.
QStringList SingleEndedReads() {
  QStringList calls;
  for (int i = 0; i < 8; ++i)
    calls << QStringLiteral("cbAIn(0,%1,1)").arg(i) << QStringLiteral("cbToEngUnits(0,1,2048)");
  return calls;
}

}  // namespace

// Runs one full exchange per variant and compares the whole call log; only the output code and the
// raw output counts differ, for example 2.5 V becomes 2048 under code 101 but 2559 under code 114,
// and 1 V becomes 819 under 101, 2048 scaled by 1/2.5 and truncated.
TEST_F(Pmd1208, OneExchangeCallsInItsOrderWithTheVariantsOutputCode) {
  struct Case {
    const char* Class;
    int OutputCode;
    QStringList Outputs;  // with DA0 at 2.5 V, DA1 at 1 V
  };
  const Case cases[] = {
      {"TPMD1208LS", 101,
       {"cbFromEngUnits(0,101,2.5)", "cbAOut(0,0,101,2048)", "cbFromEngUnits(0,101,1)",
        "cbAOut(0,1,101,819)"}},
      {"TPMD1208FS", 114,
       {"cbFromEngUnits(0,114,2.5)", "cbAOut(0,0,114,2559)", "cbFromEngUnits(0,114,1)",
        "cbAOut(0,1,114,1024)"}},
      {"TPMD1408FS", 114,
       {"cbFromEngUnits(0,114,2.5)", "cbAOut(0,0,114,2559)", "cbFromEngUnits(0,114,1)",
        "cbAOut(0,1,114,1024)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    // Clears the fake's log and the boards' state, so each variant starts from an empty log and a
    // fresh counter.
    Fake.Reset();
    ResetBoards();
    TDeviceHarness h(QString::fromLatin1(c.Class));
    // Three device outputs (DA0, DA1, /RES) and 25 device inputs: analog 0..7, port A at 8..15,
    // port B next, and the counter last at index 24.
    ASSERT_TRUE(h.HasPins(3, 8 + 8 + 8 + 1));
    EXPECT_EQ(Take(), QStringList()) << "made without touching a board";
    h.Bench.Set(kDA0, 2.5).Set(kDA1, 1.0).Set(kRes, 5.0);
    h.Start();
    // A new module reads both ports, and the start configures ports 10 and 11 with direction code
    // 2; the port-B test shows that an output port gets 1 instead.
    EXPECT_EQ(Take(), (QStringList{"cbSetConfig(2,0,0,7,8)", "cbDConfigPort(0,10,2)",
                                   "cbDConfigPort(0,11,2)"}));
    h.Exchange();
    // Control (a high "/RES" calls nothing), port A, port B, outputs, counter, inputs.
    QStringList expected{"cbDIn(0,10)", "cbDIn(0,11)"};
    // The counter is read with cbCIn32 on counter 1 after the outputs and before the analog
    // inputs.
    expected << c.Outputs << "cbCIn32(0,1)";
    // Every input reads with code 1 whatever its stored range.
    QStringList inputs = SingleEndedReads();
    inputs[0] = "cbAIn(0,0,1)";
    expected << inputs;
    QStringList calls = Take();
    // The inputs 0 and 1 read back the outputs through the board model: compare the channels
    // and codes only.
    for (QString& call : calls)
      if (call.startsWith("cbToEngUnits")) call = call.section(',', 0, 1) + ",2048)";
    // The loop above keeps each conversion up to its second comma and appends ",2048)", so
    // "cbToEngUnits(0,1,3276)" becomes "cbToEngUnits(0,1,2048)" and the counts read back from DA0
    // and DA1 drop out of the comparison.
    EXPECT_EQ(calls, expected);
    // The tolerance absorbs the round trip through integer counts on the board model.
    EXPECT_NEAR(double(h.DeviceInput(0)), 2.5, 0.01);
    EXPECT_NEAR(double(h.DeviceInput(1)), 1.0, 0.01);
    EXPECT_EQ(h.DeviceInput(24), 1.0L) << "the counter's first pulse";
    h.Stop();
  }
}

// In differential mode only four inputs remain, and each pin's Params[1] indexes an eight-entry
// table of range codes; any index outside 0..7 reads as code 1, a new pin's range.
TEST_F(Pmd1208, DifferentialInputsReadWithTheirRangeCodes) {
  TDeviceHarness h(QStringLiteral("TPMD1208LS"));
  auto& device = h.DeviceAs<TPMD1208LS>();
  device.SetDifferential(true);
  TIOPort& inputs = *device.Ports[0];
  ASSERT_EQ(inputs.Pins.size(), 4u);
  EXPECT_EQ(inputs.Pins[0]->Params[1], 1) << "a new pin's range";
  // The table in index order, as RangeCode and the cbAIn calls below must agree: index 0 gives 15,
  // index 3 gives 16, index 7 gives 4.
  const int codes[] = {15, 1, 0, 16, 2, 14, 3, 4};
  // Each index of the table, and indexes from a damaged file, which read as a new pin.
  const std::pair<int32_t, int> cases[] = {{0, 15}, {1, 1}, {2, 0},  {3, 16}, {4, 2},
                                           {5, 14}, {6, 3}, {7, 4},  {8, 1},   {-1, 1}};
  for (const auto& [index, code] : cases) {
    SCOPED_TRACE(index);
    inputs.Pins[2]->Params[1] = index;
    auto& port = static_cast<TPMDAInPort&>(inputs);
    EXPECT_EQ(port.RangeCode(*inputs.Pins[2]), code);
  }
  // Each index runs a whole start, exchange and stop, so the code checked is the one channel 3's
  // cbAIn actually carries, not only what RangeCode returns.
  for (int i = 0; i < 8; ++i) {
    inputs.Pins[3]->Params[1] = i;
    Take();
    h.Start();
    h.Exchange();
    h.Stop();
    EXPECT_TRUE(Take().contains(QStringLiteral("cbAIn(0,3,%1)").arg(codes[i])));
  }
}

// The reset is triggered by an edge: /RES must go from not low to below 2.5 V, and staying low
// afterwards loads the counter no further.
TEST_F(Pmd1208, TheCounterResetsAtAFallOfResNotAtALowHeldFromTheStart) {
  TDeviceHarness h(QStringLiteral("TPMD1208LS"));
  const auto resets = [&] { return int(Take().filter("cbCLoad32").size()); };
  h.Bench.Set(kRes, 0.0);
  h.Start();
  Take();
  // Three exchanges with /RES low from the start must produce no cbCLoad32 call.
  h.Exchange(3);
  EXPECT_EQ(resets(), 0) << "held low from the start";
  h.Bench.Set(kRes, 2.5);  // exactly 2.5 is not low
  h.Exchange();
  EXPECT_EQ(resets(), 0);
  h.Bench.Set(kRes, 2.49);
  h.Exchange();
  // cbCLoad32(0,1,0) loads counter 1 with zero once, at the exchange where /RES fell.
  EXPECT_EQ(Take().filter("cbCLoad32"), QStringList{"cbCLoad32(0,1,0)"});
  h.Exchange(2);
  EXPECT_EQ(resets(), 0) << "staying low";
  // Three reads of the counter, one per exchange, happened since the load at the falling edge.
  EXPECT_EQ(h.DeviceInput(24), 3.0L) << "counting on from the reset";
  h.Stop();
}

// The port's mask is cached per run: the first exchange writes it, later exchanges write only a
// changed mask, and a new start forgets the cache.
TEST_F(Pmd1208, AnOutputPortWritesAtTheFirstExchangeAndThenOnlyChanges) {
  TDeviceHarness h(QStringLiteral("TPMD1208LS"));
  Take();
  // Port B to output, through the dialog.
  h.Configure([](TDefault_Dlg* d) {
    Combo(d, "Port B")->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  EXPECT_EQ(Take(), (QStringList{"cbSetConfig(2,0,0,7,8)", "cbDConfigPort(0,10,2)",
                                 "cbDConfigPort(0,11,1)"}));
  // Port B as an output adds its eight lines to the device outputs, 2 + 8 + 1 = 11, while port A
  // still reads.
  ASSERT_EQ(h.Hardware().InputCount, 2 + 8 + 1);
  // Outputs: DA0, DA1, B0..B7, /RES.
  h.Bench.SetBits(2, 8, 0xA5).Set(10, 5.0);
  // Bench outputs 2..9 carry B0..B7 as 0xA5, 165 in the cbDOut call, and output 10 holds /RES high
  // so no reset shows up in the log.
  h.Start();
  Take();
  const auto writes = [&] { return Take().filter("cbDOut"); };
  h.Exchange();
  EXPECT_EQ(writes(), QStringList{"cbDOut(0,11,165)"});
  h.Exchange();
  EXPECT_EQ(writes(), QStringList{});
  h.Bench.SetBits(2, 8, 0x5A);
  h.Exchange();
  // 0x5A is 90, a changed mask, so exactly one write follows.
  EXPECT_EQ(writes(), QStringList{"cbDOut(0,11,90)"});
  h.Stop();
  h.Start();
  h.Exchange();
  EXPECT_EQ(writes(), QStringList{"cbDOut(0,11,90)"}) << "a new run writes the same mask again";
  h.Stop();
}

// The mode row shows the inputs of the new mode at once, but the board (the stored one, or the
// one the dialog picks) is set up only on OK.
TEST_F(Pmd1208, TheModeRowSwitchesTheInputsAtOnceAndCancelRestoresThem) {
  TDeviceHarness h(QStringLiteral("TPMD1208FS"));
  auto& device = h.DeviceAs<TPMD1208FS>();
  TIOPort& inputs = *device.Ports[0];
  inputs.Pins[5]->Description = QStringLiteral("Pressure");
  // Setting the mode the device already has keeps the pins, so the description of pin 5 survives.
  device.SetDifferential(false);
  Take();
  EXPECT_EQ(inputs.Pins[5]->Description, QStringLiteral("Pressure")) << "same mode keeps pins";

  // Recorded inside the dialog to prove the pins switch on the combo change itself, before OK or
  // Cancel.
  size_t shownWhileOpen = 0;
  h.Configure([&](TDefault_Dlg* d) {
    Combo(d, "Modus")->Ed()->Combo->setCurrentIndex(1);
    shownWhileOpen = inputs.Pins.size();
    EXPECT_EQ(Take(), QStringList()) << "no board is touched before OK";
    d->reject();
  });
  EXPECT_EQ(shownWhileOpen, 4u);
  // Cancel restores the eight single-ended pins together with their descriptions, not newly built
  // ones.
  ASSERT_EQ(inputs.Pins.size(), 8u);
  EXPECT_FALSE(device.Differential);
  EXPECT_EQ(inputs.Pins[5]->Description, QStringLiteral("Pressure"));
  EXPECT_EQ(Take(), QStringList()) << "nor by Cancel";

  h.Configure([&](TDefault_Dlg* d) {
    // The board row's caption is translated at run time, so the test builds it the same way; index
    // 3 picks board 3.
    Combo(d, Translate(QStringLiteral("Gerät")) + QStringLiteral(" (InstaCal Bd#)"))
        ->Ed()->Combo->setCurrentIndex(3);
    Combo(d, "Modus")->Ed()->Combo->setCurrentIndex(1);
    EXPECT_EQ(Take(), QStringList()) << "no board is touched before OK";
    d->OKBtn->click();
  });
  // The board number from the dialog reaches cbSetConfig as its second argument, and the last
  // argument is 4 here where single-ended starts give 8.
  EXPECT_EQ(Take().first(), QStringLiteral("cbSetConfig(2,3,0,7,4)")) << "the board picked";
  EXPECT_TRUE(device.Differential);
  ASSERT_EQ(inputs.Pins.size(), 4u);
  EXPECT_EQ(inputs.Pins[3]->Name, QStringLiteral("CH3"));
  EXPECT_TRUE(inputs.Pins[3]->RangeAdjustable);
  EXPECT_EQ(inputs.Pins[3]->Mode, 1);
  // Four differential inputs, the two ports and the counter make up the device inputs.
  EXPECT_EQ(h.Hardware().OutputCount, 4 + 8 + 8 + 1);
}

TEST_F(Pmd1208, ThePinDialogSetsTheRangeOfADifferentialInput) {
  TDeviceHarness h(QStringLiteral("TPMD1208LS"));
  auto& device = h.DeviceAs<TPMD1208LS>();
  device.SetDifferential(true);
  TPin& pin = *device.Ports[0]->Pins[1];
  h.Configure([&](TDefault_Dlg* d) {
    // Port 0, grid row 1 selects the same pin the test holds, which the assertion checks before
    // the pin dialog opens.
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.PortListClick(0);
    editor.GridClick(1);
    ASSERT_EQ(editor.CurrentPin(), &pin);
    // The handler is armed before ButtonClick so it catches the pin dialog that opens modally over
    // d; the returned flag tells whether it ran.
    auto range = WhenModal<TDefault_Dlg>(
        [&](TDefault_Dlg* pinDialog) {
          EXPECT_EQ(pinDialog->windowTitle(), pin.Description);
          Combo(pinDialog, "Bereich")->Ed()->Combo->setCurrentIndex(4);
          pinDialog->OKBtn->click();
        },
        d);
    editor.ButtonClick();
    EXPECT_TRUE(*range);
    EXPECT_TRUE(editor.OnConfigure) << "the hook is back for the next pin";
    d->OKBtn->click();
  });
  // Range index 4 is stored in Params[1] and also sets the pin's limits to ±2.5.
  EXPECT_EQ(pin.Params[1], 4);
  EXPECT_EQ(pin.Max, 2.5L);
  EXPECT_EQ(pin.Min, -2.5L);
}

// The record of a mode device begins with the Differential flag, so the reader can build the right
// pins before it reads them.
TEST_F(Pmd1208, TheRecordStartsWithTheModeAndReadsBackItsPins) {
  // The PMD-1008 keeps its mode in the same place.
  for (const char* name : {"TPMD1408FS", "TPMD1008"}) {
    SCOPED_TRACE(name);
    const QString className = QString::fromLatin1(name);
    auto device = NewDevice(className);
    auto& modes = dynamic_cast<TPMDModeDevice&>(*device);
    modes.SetDifferential(true);
    device->Ports[0]->Pins[2]->Params[1] = 6;
    device->Ports[0]->Pins[2]->Description = QStringLiteral("Probe");
    device->BaseAddress = 3;
    // The base address is copied to the ports, which is what the copy's last port reads back as 3.
    device->PropagateBaseAddress();
    TRecordCopy record(*device);
    {
      // A separate stream over the same bytes, so peeking at the first fields leaves record.Reader
      // untouched.
      TMemoryStream bytes(record.Stream.Data());
      TReader reader(bytes);
      EXPECT_TRUE(reader.ReadBoolean()) << "Differential comes first";
      EXPECT_TRUE(reader.ReadString().startsWith(device->Name + QLatin1Char('^')));
    }
    // Zero remaining bytes shows the copy consumed the whole record, no more and no less.
    EXPECT_EQ(record.Reader.Remaining(), 0);
    const auto& copy = record.Device;
    EXPECT_TRUE(dynamic_cast<TPMDModeDevice&>(*copy).Differential);
    ASSERT_EQ(copy->Ports[0]->Pins.size(), 4u);
    EXPECT_EQ(copy->Ports[0]->Pins[2]->Params[1], 6);
    EXPECT_EQ(copy->Ports[0]->Pins[2]->Description, QStringLiteral("Probe"));
    EXPECT_EQ(copy->Ports.back()->BaseAddress, 3);

    TIniSection ini(QStringLiteral("1.HW1"));
    device->BaseAddress = 0x2A;
    ini.Save(*device);
    // The ini stores the base address as four hex digits, 0x2A as "002A", and Load puts it on
    // every port of the copy, port 2 included.
    EXPECT_EQ(ini.Text("Device"), "002A");
    ini.Load(*copy);
    EXPECT_EQ(copy->Ports[2]->BaseAddress, 0x2A);
  }
}

TEST_F(Pmd1208, BadAnswersOfTheLibraryStayWithinThePins) {
  TDeviceHarness h(QStringLiteral("TPMD1208LS"));
  // The fake answers every call with extreme values, and the test checks only that the pins read
  // sensible levels from them.
  Fake.Script("cbCIn32", 0xFFFFFFFFll);
  Fake.Script("cbAIn", 0xFFFF);
  Fake.ScriptDouble("cbToEngUnits", std::numeric_limits<double>::quiet_NaN());
  Fake.Script("cbDIn", 0xFFFF);
  h.Start();
  h.Exchange(2);
  h.Stop();
  // 0xFFFFFFFF is taken as 4294967295, not -1.
  EXPECT_EQ(h.DeviceInput(24), 4294967295.0L) << "the count is unsigned";
  EXPECT_EQ(h.DeviceInput(8 + 7), 5.0L) << "port A's eight lines take the low byte";
}

TEST_F(Pmd1208, WithoutItsLibraryTheModuleWarnsAndCallsNothing) {
  // The library is unloaded for the test's scope, so the module sees no Universal Library at all.
  TLibraryMissing missing([] { ul::Unload(); });
  {
    TDeviceHarness h(QStringLiteral("TPMD1208LS"));
    EXPECT_FALSE(ul::Loaded());
    h.Bench.Set(kRes, 5.0).Set(kDA0, 3.0);
    {
      TDialogScript script;
      // The start shows a message naming the module, which the script confirms with IDOK.
      script.ExpectMessage(QStringLiteral("PMD-1208LS"), IDOK);
      h.Start();
    }
    h.Exchange(3);
    h.Stop();
    {
      TDialogScript script;
      script.ExpectMessage(QStringLiteral("PMD-1208LS"), IDOK);
      // The same message comes again instead of the properties dialog, and EditProperties returns
      // 2.
      EXPECT_EQ(h.Hardware().EditProperties(), 2) << "no dialog, as cancelled";
    }
    EXPECT_EQ(h.DeviceInput(0), 0.0L);
  }
  EXPECT_EQ(Fake.Calls(), QStringList{});
  ul::Unload();  // the next test loads it from the fakes
}

// For each class a record written at board 5 is read into a fresh device, whose start must then
// address board 5 only.
TEST_F(Pmd1208, ModulesConfigureOnlyTheirOwnBoardOnceItsNumberIsKnown) {
  for (const char* name : {"TPMD1208LS", "TPMD1208FS", "TPMD1408FS", "TPMD1008", "TPMD1608",
                           "TPMD1024", "TPMD_Temp", "TPMD_RL5201", "TPMD_RL5203", "TPMD_31xx"}) {
    SCOPED_TRACE(name);
    const QString className = QString::fromLatin1(name);
    Take();
    auto device = NewDevice(className);
    device->BaseAddress = 5;
    device->PropagateBaseAddress();
    // Mode devices are put in differential mode so their mode-dependent setup is also covered.
    if (auto* modes = dynamic_cast<TPMDModeDevice*>(device.get())) modes->Differential = true;
    const QByteArray record = DeviceRecord(*device);
    auto copy = ReadNewDevice(className, record);
    EXPECT_EQ(Take(), QStringList()) << "made and read without touching a board";
    // The start sets up board 5, and no other.
    copy->SimStart();
    const QStringList calls = Take();
    copy->SimStop();
    for (const QString& call : calls) {
      const bool config = call.startsWith(QStringLiteral("cbSetConfig("));
      // cbSetConfig carries the board as its second argument after 2, every other call as its
      // first.
      EXPECT_TRUE(call.contains(config ? QStringLiteral("(2,5,") : QStringLiteral("(5,")))
          << call.toStdString();
    }
  }
}
