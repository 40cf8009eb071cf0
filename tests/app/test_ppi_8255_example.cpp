// An 8255 card at 0300h: eight panel switches drive port A, port B lights eight LEDs. On the
// simulated register map the card's model stands in for the chip, with a cable from port A to
// port B, so that each switch lights its LED through the card. Saved and opened again, the card
// keeps its address and directions; the program then quits.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/ppi_8255.prj was made.
#include <QTest>

#include "drivers/ports_hid/ppi_8255.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/leds.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/port_io_journey.h"
#include "tests/fakes/port_card_models.h"

namespace {

class Ppi8255Journey : public TPortIoJourney {};

}  // namespace

TEST_F(Ppi8255Journey, SwitchesOnPortALightLedsOnPortBThroughTheCard) {
  TForm1& form = Launch();

  // The LEDs sit below the card, so that no LED wire runs along another output's wire.
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteSwitchesAndLeds(
      NewDevice(QStringLiteral("T8255Interface")),
      {.Device = {2000, 400}, .Inputs = 12, .Outputs = 12,
       .Switches = 8, .FirstSwitch = {200, 200}, .SwitchPitch = 400,
       .LedWires = 3000, .Leds = 8, .FirstLed = {3600, 2000}, .LedPitch = 400},
      hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user types the card's address; the directions stay A output, B input.
  TypeAddress(*hw, QStringLiteral("0300"));
  ASSERT_EQ(hw->Device->BaseAddress, 0x300);

  // The panel: the switches of port A in a row, the LEDs of port B below, each named.
  auto label = [](const QString& text, int x, int y, int w = 40) { return Label(text, x, y, w); };
  label(QStringLiteral("8255 an 0300h"), 12, 8, 200)->Font.Style = fsBold;
  std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(sheet, "TBTSchalter", 8);
  std::vector<TPLED*> leds = ElementsByNumber<TPLED>(sheet, "TBTLed", 8);
  label(QStringLiteral("Port A"), 12, 36, 80);
  label(QStringLiteral("Port B"), 12, 130, 80);
  for (int32_t i = 0; i < 8; ++i) {
    switches[i]->move(20 + i * 50, 56);
    label(QStringLiteral("A%1").arg(i), 30 + i * 50, 106);
    leds[i]->move(24 + i * 50, 152);
    label(QStringLiteral("B%1").arg(i), 24 + i * 50, 180);
  }
  label(QStringLiteral("Braucht eine 8255-Karte und echte Ports (als root):"), 12, 204, 420);
  label(QStringLiteral("RealPorts=1 in Settings/HARDWARE.INI [PortIO]."), 12, 222, 420);
  Frontplatte->resize(430, 290);
  SaveExample(form, QStringLiteral("ppi_8255.prj"));

  // The run: the start programs the chip; each switch drives its line of port A, which the
  // cable brings to port B and the card's input group to the LED.
  T8255Model chip(0x300);
  chip.CableAToB = true;
  StartRun(form);
  Cycles(form, 3);
  EXPECT_EQ(chip.Control, 0x8A);
  for (int32_t i = 0; i < 8; ++i) EXPECT_FALSE(leds[i]->Eingeschaltet) << i;
  for (int32_t i : {0, 5, 7}) {
    QTest::mouseClick(switches[i], Qt::LeftButton, {}, switches[i]->rect().center());
    Cycles(form, 3);
    EXPECT_TRUE(chip.Latch[0] & (1u << i)) << i;
    EXPECT_TRUE(leds[i]->Eingeschaltet) << i;
  }
  EXPECT_EQ(chip.Latch[0], 0xA1);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(leds[i]->Eingeschaltet, i == 0 || i == 5 || i == 7) << i;
  StopRun(form);

  // Opened again, the card keeps its address, its directions and its wiring.
  TBTHardware* again = Reopen(form, QStringLiteral("ppi_8255.prj"));
  ASSERT_TRUE(again);
  auto* card = dynamic_cast<ppi8255::T8255Interface*>(again->Device.get());
  ASSERT_TRUE(card);
  EXPECT_EQ(card->BaseAddress, 0x300);
  EXPECT_EQ(card->ControlWord, 0x8A);
  EXPECT_EQ(again->Inputs.Count(), 12);
  EXPECT_EQ(again->Outputs.Count(), 12);
  chip.Latch = {0, 0, 0};
  StartRun(form);
  TIOBauteil* firstSwitch = nullptr;
  for (TIOBauteil* c : All(*form.TopSheet, "TBTSchalter"))
    if (c->Number == 1) firstSwitch = c;
  ASSERT_TRUE(firstSwitch);
  auto& first = ElementOf<TSchalter>(firstSwitch);
  QTest::mouseClick(&first, Qt::LeftButton, {}, first.rect().center());
  Cycles(form, 3);
  EXPECT_EQ(chip.Latch[0] & 1, 1);
  EXPECT_TRUE(ElementOf<TPLED>(Driven(*form.TopSheet, DeviceInput(*again, 0))).Eingeschaltet);
  StopRun(form);
  QuitWithoutSaving();
}
