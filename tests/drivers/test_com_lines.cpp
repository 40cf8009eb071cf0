// A COM port's modem lines as digital I/O on a simulated line: the three outputs follow their
// pins in every cycle, the four inputs the modem status; older records are brought up to date.
#include <gtest/gtest.h>

#include "drivers/serial/clocked/com_lines.h"
#include "tests/drivers/clocked_line.h"
#include "tests/fakes/device_harness.h"

namespace {


// Members are constructed in declaration order, so the temporary program folder and the simulated
// lines exist before the harness is built, and the harness is destroyed before them.
struct TComRun {
  explicit TComRun(uint16_t com) : H(QStringLiteral("TCOM_D")) {
    // The COM number goes in as the device's base address; the record test below shows stored
    // bases coming back as COM numbers.
    H.SetBase(com);
  }
  TTempExeDir Exe;
  TSimulatedLines<> Lines;
  TDeviceHarness H;
};

// Gives COM1 and COM12 a simulated line each in the program folder's port settings, while COM 0
// gets no entry; it runs before Start, which opens the port.
void MapPorts(const TTempExeDir& exe) {
  QDir(exe.Path()).mkdir(QStringLiteral("Settings"));
  TIniFile ini(exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
  ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), QStringLiteral("sim:1"));
  ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM12"), QStringLiteral("sim:12"));
  EXPECT_TRUE(ini.UpdateFile());
}

}  // namespace

TEST(ComLinesDevice, OutputsFollowTheirPinsEveryCycleAndInputsTheModemStatus) {
  RegisterDriverTestClasses();
  TComRun run(1);
  MapPorts(run.Exe);
  // The hardware's counts are the device's pins seen from the other side: the three it reads are
  // the outputs DTR, RTS and TXD, and the four it drives are the modem status inputs.
  EXPECT_EQ(run.H.Hardware().InputCount, 3);
  EXPECT_EQ(run.H.Hardware().OutputCount, 4);
  run.H.Start();
  TSimulatedLine& line = *run.Lines.Last;
  ASSERT_TRUE(line.IsOpen());
  EXPECT_EQ(line.Calls, std::vector<QString>{QStringLiteral("open")}) << "nothing written at start";

  struct Case {
    double Dtr, Rts, Txd;
    uint32_t Status;
    std::vector<double> Inputs;  // CTS, DSR, RI, DCD
  };
  // A level counts as high only above 2.5, so the last case, with all three at exactly 2.5, raises
  // nothing, while 2.6 on RTS does. Each status bit that is set reads as 5 on its input.
  const Case cases[] = {
      {5, 0, 0, msCTS, {5, 0, 0, 0}},
      {0, 2.6, 0, msDSR | msRING, {0, 5, 5, 0}},
      {0, 0, 5, msRLSD, {0, 0, 0, 5}},  // TXD high: the break state, held
      {2.5, 2.5, 2.5, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    run.H.Bench.Set(0, c.Dtr).Set(1, c.Rts).Set(2, c.Txd);
    line.Status = c.Status;
    line.Calls.clear();
    // Two cycles with pins that did not change still give six calls, so every cycle writes DTR,
    // RTS and the break state.
    run.H.Exchange(2);
    EXPECT_EQ(line.Dtr, c.Dtr > 2.5);
    EXPECT_EQ(line.Rts, c.Rts > 2.5);
    EXPECT_EQ(line.Break, c.Txd > 2.5);
    EXPECT_EQ(line.Calls.size(), 6u) << "three line calls in every cycle";
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(double(run.H.DeviceInput(i)), c.Inputs[i]) << i;
  }
  run.H.Stop();
}

TEST(ComLinesDevice, ComNumbersAboveNineOpenAndNumberZeroTouchesNothing) {
  RegisterDriverTestClasses();
  TComRun run(12);
  MapPorts(run.Exe);
  run.H.Start();
  ASSERT_NE(run.Lines.Last, nullptr);
  EXPECT_TRUE(run.Lines.Last->IsOpen());
  EXPECT_FALSE(run.H.Device().OpenFailed);
  run.H.Stop();

  // COM 0 has no mapping, so no line is made, and the exchange leaves the input pin as it was set.
  TComRun none(0);
  MapPorts(none.Exe);
  none.H.Device().Ports[1]->Pins[2]->SetValue(5.0);
  none.H.Start();
  none.H.Exchange();
  EXPECT_EQ(none.Lines.Last, nullptr);
  EXPECT_TRUE(none.H.Device().OpenFailed) << "the run says it has no line";
  EXPECT_EQ(double(none.H.DeviceInput(2)), 5.0);
  none.H.Stop();
}

TEST(ComLinesDevice, StoredUartAddressesBecomeComNumbersAndTwoPinRecordsGainTxd) {
  RegisterDriverTestClasses();
  // The four listed addresses become COM numbers 1 to 4; 0x300 and 20 become 0, while 19 and 7
  // stay as they are.
  const std::pair<uint16_t, uint16_t> conversions[] = {
      {0x3F8, 1}, {0x2F8, 2}, {0x3E8, 3}, {0x2E8, 4}, {0x300, 0}, {20, 0}, {19, 19}, {7, 7}};
  for (const auto& [stored, com] : conversions) {
    TDeviceHarness h(QStringLiteral("TCOM_D"));
    h.Device().BaseAddress = stored;
    auto copy = h.RoundTrip();
    EXPECT_EQ(copy->Device->BaseAddress, com) << std::hex << stored;
    EXPECT_EQ(copy->Device->Ports[1]->BaseAddress, com) << std::hex << stored;
  }

  TDeviceHarness old(QStringLiteral("TCOM_D"));
  // Dropping port 0's last pin imitates a record with two output pins, and the pin list is rebuilt
  // so that the written record matches the shorter port.
  old.Device().Ports[0]->Pins.pop_back();
  old.Device().RebuildPinList();
  auto copy = old.RoundTrip();
  TIOInterface& device = *copy->Device;
  ASSERT_EQ(device.Ports[0]->Pins.size(), 3u);
  const TPin& txd = *device.Ports[0]->Pins[2];
  EXPECT_EQ(txd.Name, "TXD");
  EXPECT_EQ(txd.Description, "TXD");
  EXPECT_EQ(txd.PinIndex, 2);
  EXPECT_EQ(txd.RawMax, 5);
  EXPECT_EQ(double(txd.Max), 5.0);
  EXPECT_EQ(device.OutputPinCount, 3);
  EXPECT_EQ(device.GetOutputPinName(2), "TXD");
  EXPECT_EQ(copy->InputCount, 3);
}
