// A parallel port as digital I/O: a clock steps an 8-bit counter whose bits drive the data
// lines of LPT 1, set to 0378 in the device's dialog; the five status lines light LEDs on the
// front panel. Without real port access the port is the simulated register map, so the data
// register follows the counter and the status register can be set from outside, as a printer
// would. Saved and opened again, the device keeps its address.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/parallel_port.prj was made.
#include <QTest>

#include "drivers/ports_hid/lpt.h"
#include "io/hardware_component.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/port_io.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/port_io_journey.h"

namespace {

class ParallelPortJourney : public TPortIoJourney {
 protected:
  static uint8_t Register(uint16_t port) { return SimulatedPorts()->Registers[port]; }
};

const char* const kStatusLines[] = {"ERR", "SLT", "PE", "ACK", "BSY"};

}  // namespace

TEST_F(ParallelPortJourney, ACounterOnLptOneWritesTheDataRegisterAndTheStatusLinesLightLeds) {
  TForm1& form = Launch();

  TDraft d(1400, 30);
  TIOBauteil* counter = d.AddClockedCounter({200, 200}).Counter;  // a step every 0.4 s
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TLPTInterface")), {2000, 400});
  ASSERT_EQ(raw->Inputs.Count(), 11);
  ASSERT_EQ(raw->Outputs.Count(), 5);
  for (int32_t k = 0; k < 8; ++k) d.Wire(CountBit(*counter, k), raw->Inputs[k]);
  // The value written, two hex digits; the status lines, one LED each.
  int32_t y = 200;
  for (int32_t digit = 1; digit >= 0; --digit) {
    TIOBauteil* hex = d.Add("TBTHexDisplay", {3600, y}, 2 - digit);
    y += 500;
    for (int32_t k = 0; k < 4; ++k) d.Wire(CountBit(*counter, 4 * digit + k), hex->Inputs[k]);
  }
  d.NextColumn = 3000;  // the status wires run right of the port
  d.AddDisplays("TBTLed", *raw, 5, {3600, y}, 400);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  TBTHardware* hw = Device(sheet);
  ASSERT_TRUE(hw);

  // The user sets the address in the device's dialog.
  TypeAddress(*hw, QStringLiteral("0378"));
  ASSERT_EQ(hw->Device->BaseAddress, 0x378);

  // The panel: the value written beside its label, the status lines in a row with theirs.
  auto label = [](const QString& text, int x, int y, int w = 150) { return Label(text, x, y, w); };
  label(QStringLiteral("LPT 1 (0378h)"), 12, 8)->Font.Style = fsBold;
  label(QStringLiteral("Datenregister"), 12, 44);
  const auto hexes = All(sheet, "TBTHexDisplay");
  ASSERT_EQ(hexes.size(), 2u);
  for (size_t k = 0; k < 2; ++k) hexes[k]->FrontElement->move(170 + int(k) * 50, 32);
  label(QStringLiteral("Statusleitungen"), 12, 110);
  std::vector<TPLED*> status = ElementsByNumber<TPLED>(sheet, "TBTLed", 5);
  for (int32_t i = 0; i < 5; ++i) {
    TPLED& led = *status[i];
    led.move(20 + i * 50, 136);
    label(QString::fromLatin1(kStatusLines[i]), 20 + i * 50, 164, 40);
  }
  label(QStringLiteral("Braucht echte Ports (als root): RealPorts=1 in"), 12, 188, 400);
  label(QStringLiteral("Settings/HARDWARE.INI [PortIO]; sonst nur simuliert."), 12, 206, 400);
  Frontplatte->resize(420, 280);
  SaveExample(form, QStringLiteral("parallel_port.prj"));

  // The run: the data register follows the counter, whose value the displays show. A quiet
  // status register reads low on every line but busy, which is inverted on the wire.
  StartRun(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownByte(hexes[0], hexes[1]) >= 2; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return int(Register(0x378)) == ShownByte(hexes[0], hexes[1]); }, 2000));
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(status[i]->Eingeschaltet, i == 4) << kStatusLines[i];
  // The device on the other end answers: all five lines high.
  SimulatedPorts()->Registers[0x379] = 0x78;
  Cycles(form, 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(status[i]->Eingeschaltet) << kStatusLines[i];
  StopRun(form);

  // Opened again, the port keeps its address and its wiring.
  TBTHardware* again = Reopen(form, QStringLiteral("parallel_port.prj"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(dynamic_cast<TLPTInterface*>(again->Device.get()));
  EXPECT_EQ(again->Device->BaseAddress, 0x378);
  SimulatedPorts()->Registers[0x378] = 0;
  StartRun(form);
  const auto shownAgain = All(*form.TopSheet, "TBTHexDisplay");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownByte(shownAgain[0], shownAgain[1]) >= 1; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return int(Register(0x378)) == ShownByte(shownAgain[0], shownAgain[1]); }, 2000));
  StopRun(form);
}
