// The WASCO card port against its library's fake (a register file per board): one register
// access per falling clock edge with the function's call and the register's code, the start
// that opens the board, the dialog's lists, the record with the function before the register
// index, and a library that answers badly.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "drivers/usb_daq/wasco.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

class Wasco : public VendorLibraryTest {
 protected:
  void SetUp() override {
    VendorLibraryTest::SetUp();
    ASSERT_TRUE(wasco::Load());
    wasco::ForgetBoards();
    Fake.Poke("Fake_ResetBoards");
    Fake.Reset();
  }

  // A device on board `board` with the function and register index set.
  static void Set(TDeviceHarness& h, uint16_t board, int32_t function, int32_t index) {
    auto& device = h.DeviceAs<TWasco>();
    device.Port().Configure(function);
    device.Port().RegisterIndex = index;
    device.RebuildPinList();
    device.BaseAddress = board;
    device.PropagateBaseAddress();
    h.Hardware().AttachDevice(std::move(h.Hardware().Device));
  }
  // The component input of the clock: the last of the device's outputs.
  static int32_t Clock(TDeviceHarness& h) { return h.Hardware().InputCount - 1; }

  TFakeControl Fake{FakesDir(), QStringLiteral("Wasco.dll")};
};

constexpr const char* kOpenBoard1 =
    "wasco_getBoardInfo(1) | wasco_openBoard(\"WASCO OPTOIO-16 #1\")";

}  // namespace

TEST_F(Wasco, EachFunctionAccessesItsRegisterOnceAtEveryFallOfTheClock) {
  struct Case {
    int32_t Function;
    int Pins;
    bool Reads;
    const char* Access;  // the call of one access, register "PIO_PORT_A" (code 4)
  };
  // Reads answer 0x8001A5F0 from the library; writes send every other data pin high.
  const Case cases[] = {
      {0, 8, true, "wasco_inportB(257,4)"},
      {1, 16, true, "wasco_inportW(257,4)"},
      {2, 32, true, "wasco_inportD(257,4)"},
      {3, 8, false, "wasco_outportB(257,4,85)"},
      {4, 16, false, "wasco_outportW(257,4,21845)"},
      {5, 32, false, "wasco_outportD(257,4,1431655765)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Function);
    Fake.Reset();
    TDeviceHarness h(QStringLiteral("TWasco"));
    Set(h, 1, c.Function, 5);
    TIOPort& port = h.DeviceAs<TWasco>().Port();
    ASSERT_EQ(port.Pins.size(), size_t(c.Pins + 1));
    EXPECT_EQ(port.IsInputPort, c.Reads);
    EXPECT_EQ(port.Pins[1]->Name, QString::fromLatin1(c.Reads ? "RB1" : "WB1"));
    EXPECT_EQ(port.Pins[1]->Description, QString::fromLatin1(c.Reads ? "Read Bit1" : "Write Bit1"));
    EXPECT_EQ(port.Pins.back()->Name, QStringLiteral("|CLK"));
    EXPECT_EQ(port.Pins.back()->Direction, 1) << "the clock is driven by the circuit";
    ASSERT_TRUE(h.HasPins(c.Reads ? 1 : c.Pins + 1, c.Reads ? c.Pins : 0));
    Fake.Script(c.Function == 0 ? "wasco_inportB" : c.Function == 1 ? "wasco_inportW"
                                                                     : "wasco_inportD",
                0x8001A5F0ll & (c.Function == 0 ? 0xFF : c.Function == 1 ? 0xFFFF : 0xFFFFFFFF));
    if (!c.Reads)
      for (int i = 0; i < c.Pins; ++i) h.Bench.Set(i, i % 2 ? 0.0 : 5.0);

    // The clock is low at the start: the first exchange accesses at once.
    h.Bench.Set(Clock(h), 0.0);
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Start(); }), kOpenBoard1);
    const std::string access = c.Access;
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }), access);
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(2); }), "") << "held low";
    h.Bench.Set(Clock(h), 5.0);
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(2); }), "") << "a rise does nothing";
    h.Bench.Set(Clock(h), 2.5);
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }), access) << "2.5 is low";
    if (c.Reads) {
      const uint32_t expected = 0x8001A5F0u & (c.Pins == 32 ? 0xFFFFFFFFu : (1u << c.Pins) - 1);
      for (int i = 0; i < c.Pins; ++i)
        EXPECT_EQ(h.DeviceInput(i), (expected >> i) & 1 ? 5.0L : 0.0L) << "RB" << i;
    }
    h.Stop();
  }
}

TEST_F(Wasco, AClockHighAtTheStartWaitsForItsNextFall) {
  TDeviceHarness h(QStringLiteral("TWasco"));
  Set(h, 1, 0, 15);
  // The last run ended with the clock high, and the circuit holds it high.
  h.DeviceAs<TWasco>().Port().Pins.back()->Value = 5.0L;
  h.Bench.Set(Clock(h), 5.0);
  h.Start();
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(2); }), "");
  h.Bench.Set(Clock(h), 0.0);
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }), "wasco_inportB(257,0)");
  h.Stop();
}

TEST_F(Wasco, TheRegisterIndexSendsItsCodeAndZeroOutsideTheTable) {
  const std::pair<int32_t, int> cases[] = {{0, 0},     {4, 14},  {15, 0},  {20, 33},
                                           {59, 47},   {74, 38}, {107, 162}, {125, 188},
                                           {128, 192}, {129, 0}, {255, 0}, {-1, 0}};
  for (const auto& [index, code] : cases) {
    SCOPED_TRACE(index);
    TDeviceHarness h(QStringLiteral("TWasco"));
    Set(h, 2, 1, index);
    h.Bench.Set(Clock(h), 0.0);
    h.Start();
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }),
              "wasco_inportW(258," + std::to_string(code) + ")");
    h.Stop();
  }
}

TEST_F(Wasco, OnlyABoardTheLibraryReportsIsOpenedAndBoardsAbove255StayIdle) {
  // Board 1 is opened once: its handle stays for the rest of the program.
  {
    TDeviceHarness h(QStringLiteral("TWasco"));
    Set(h, 1, 0, 15);
    h.Start();
    h.Stop();
  }
  ASSERT_EQ(wasco::BoardHandle(1), 257);
  struct Case {
    uint16_t Board;
    const char* Start;
  };
  // 257 would fall on board 1's slot in a table of 256 indexed by the low byte.
  const Case cases[] = {{0, "wasco_getBoardInfo(0)"}, {3, "wasco_getBoardInfo(3)"},
                        {256, ""}, {257, ""}, {65535, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Board);
    TDeviceHarness h(QStringLiteral("TWasco"));
    Set(h, c.Board, 3, 15);
    h.Bench.Set(Clock(h), 0.0);
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Start(); }), c.Start);
    EXPECT_EQ(CallsDuring(Fake, [&] {
                h.Exchange();
                h.Bench.Set(Clock(h), 5.0);
                h.Exchange();
                h.Bench.Set(Clock(h), 0.0);
                h.Exchange();
              }),
              "");
    EXPECT_TRUE(h.Device().Running) << "the run goes on";
    h.Stop();
  }
}

TEST_F(Wasco, TheDialogListsTheLibrarysBoardsAndTheChoiceBuildsThePort) {
  TDeviceHarness h(QStringLiteral("TWasco"));
  auto& device = h.DeviceAs<TWasco>();
  // Cancel keeps the device as it was.
  h.Configure([&](TDefault_Dlg* d) {
    const auto rows = RowsOf<TComboProp>(d);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->Caption, QStringLiteral("Board"));
    EXPECT_EQ(rows[1]->Caption, Translate(QStringLiteral("Funktion")));
    EXPECT_EQ(rows[2]->Caption, QStringLiteral("Port"));
    QComboBox* boards = rows[0]->Ed()->Combo;
    ASSERT_EQ(boards->count(), 3);
    EXPECT_EQ(boards->itemText(0), Translate(QStringLiteral("Kein")));
    EXPECT_EQ(boards->itemText(2), QStringLiteral("WASCO TTL-32 #2"));
    EXPECT_EQ(rows[1]->Ed()->Combo->count(), 6);
    EXPECT_EQ(rows[1]->Ed()->Combo->currentText(), QStringLiteral("Read Port (BYTE)"));
    EXPECT_EQ(rows[2]->Ed()->Combo->count(), 129);
    EXPECT_EQ(rows[2]->Ed()->Combo->currentText(), QStringLiteral("OPTO_IN_A"));
    rows[1]->Ed()->Combo->setCurrentIndex(4);
    d->reject();
  });
  EXPECT_EQ(device.Port().Function, 0);
  EXPECT_EQ(device.Port().Pins.size(), 9u);
  EXPECT_EQ(Joined(Fake.Calls().filter("getBoardInfo")),
            "wasco_getBoardInfo(1) | wasco_getBoardInfo(2) | wasco_getBoardInfo(3)")
      << "the list ends at the first board the library does not report";

  h.Configure([&](TDefault_Dlg* d) {
    const auto rows = RowsOf<TComboProp>(d);
    rows[0]->Ed()->Combo->setCurrentIndex(2);
    rows[1]->Ed()->Combo->setCurrentText(QStringLiteral("Write Port (WORD)"));
    rows[2]->Ed()->Combo->setCurrentText(QStringLiteral("DAOUT1"));
    d->OKBtn->click();
  });
  EXPECT_EQ(device.BaseAddress, 2);
  EXPECT_EQ(device.Port().BaseAddress, 2);
  EXPECT_EQ(device.Port().Function, 4);
  EXPECT_EQ(device.Port().RegisterIndex, 71);
  EXPECT_FALSE(device.Port().IsInputPort);
  EXPECT_EQ(h.Hardware().InputCount, 17);
  EXPECT_EQ(h.Hardware().OutputCount, 0);
}

TEST_F(Wasco, TheRecordKeepsTheFunctionBeforeTheRegisterIndex) {
  auto device = NewDevice(QStringLiteral("TWasco"));
  auto& wascoDevice = static_cast<TWasco&>(*device);
  // A record as a file holds it: the device's port records, then the function 4 and the
  // register index 71 ("DAOUT1").
  TMemoryStream fixture;
  {
    TWriter writer(fixture);
    device->TIOInterface::writeToStream(fixture, writer);
    writer.WriteInteger(4);
    writer.WriteInteger(71);
  }
  ReadDeviceRecord(*device, fixture.Data());
  EXPECT_EQ(wascoDevice.Port().Function, 4);
  EXPECT_EQ(wascoDevice.Port().RegisterIndex, 71);
  ASSERT_EQ(wascoDevice.Port().Pins.size(), 17u);
  EXPECT_EQ(wascoDevice.Port().Pins[15]->Name, QStringLiteral("WB15"));
  EXPECT_EQ(device->OutputPinCount, 17);

  // Written back the same way, and a function outside the table leaves the clock alone.
  auto copy = NewDevice(QStringLiteral("TWasco"));
  ReadDeviceRecord(*copy, DeviceRecord(*device));
  EXPECT_EQ(static_cast<TWasco&>(*copy).Port().Function, 4);
  EXPECT_EQ(static_cast<TWasco&>(*copy).Port().RegisterIndex, 71);
  for (int32_t function : {6, 255, -1}) {
    SCOPED_TRACE(function);
    wascoDevice.Port().Configure(function);
    EXPECT_EQ(wascoDevice.Port().Pins.size(), 1u);
    EXPECT_EQ(wascoDevice.Port().Pins[0]->Name, QStringLiteral("|CLK"));
  }
}

TEST_F(Wasco, BadAnswersOfTheLibraryKeepTheBoardListBounded) {
  TDeviceHarness h(QStringLiteral("TWasco"));
  // Every board number reported, each record without a terminating zero.
  Fake.Script("wasco_getBoardInfo", 0);
  Fake.Script("record fill", 'A');
  const QStringList boards = OfferedBoards(h);
  ASSERT_EQ(boards.size(), 256) << "Kein and 255 boards";
  EXPECT_EQ(boards[255], QString(336, QLatin1Char('A'))) << "the text ends with its record";
  EXPECT_EQ(Fake.Calls().size(), 255);
}

TEST_F(Wasco, WithoutItsLibraryTheDialogWarnsAndOffersNoBoard) {
  TDeviceHarness h(QStringLiteral("TWasco"));
  TLibraryMissing missing(wasco::Unload);
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("Wasco"), IDOK);
  EXPECT_EQ(OfferedBoards(h).size(), 1) << "only Kein";
  EXPECT_EQ(Joined(Fake.Calls()), "");
}
