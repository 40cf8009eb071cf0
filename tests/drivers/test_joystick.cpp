// The joystick and the game pad against SDL's virtual joystick (no display, no device): axes
// scaled onto -100 .. 100 with Y inverted, the hat, the buttons, the 25 ms poll, the dialog's
// controller list and a controller number beyond those connected.
#include <gtest/gtest.h>

#include <SDL.h>

#include <QComboBox>
#include <QPushButton>

#include "core/property_dialog.h"
#include "drivers/ports_hid/joystick.h"
#include "io/connections_dialog.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"

namespace {

class Joysticks : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverTestClasses();
    JoystickCount();  // starts SDL's joystick part
    FIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 32, 1);
    ASSERT_GE(FIndex, 0) << SDL_GetError();
    Pad = SDL_JoystickOpen(FIndex);
    ASSERT_NE(Pad, nullptr);
  }
  void TearDown() override {
    SDL_JoystickClose(Pad);
    SDL_JoystickDetachVirtual(FIndex);
  }
  // The controller number of the virtual pad (from 1).
  uint16_t Number() const { return uint16_t(FIndex + 1); }
  void Axes(std::initializer_list<int16_t> values) {
    int axis = 0;
    for (int16_t v : values) SDL_JoystickSetVirtualAxis(Pad, axis++, v);
  }
  void Buttons(uint32_t word) {
    for (int b = 0; b < 32; ++b) SDL_JoystickSetVirtualButton(Pad, b, (word >> b) & 1);
  }
  // Lets the poll interval pass, then runs one cycle.
  static void Poll(TDeviceHarness& h) {
    TComponentBench::Advance(25);
    h.Exchange();
  }

  SDL_Joystick* Pad = nullptr;

 private:
  int FIndex = -1;
};

}  // namespace

TEST_F(Joysticks, GamePadScalesAxesAndReadsHatAndButtonWord) {
  TDeviceHarness h(QStringLiteral("TGamePad"));
  ASSERT_EQ(h.Hardware().OutputCount, 12);
  h.SetBase(Number());
  // SDL axes 0 .. 5 are X, Y, Z, R, U, V; the pins run X, Y, Z, U, V, R.
  Axes({0, -32768, 32767, 32767, -32768, 16384});
  SDL_JoystickSetVirtualHat(Pad, 0, SDL_HAT_RIGHTUP);
  Buttons(0b101);
  h.Start();
  Poll(h);
  EXPECT_NEAR(double(h.DeviceInput(0)), 0.0015259, 1e-6) << "raw 32768 is not quite the centre";
  EXPECT_NEAR(double(h.DeviceInput(1)), 100, 1e-9) << "Y raw 0, inverted";
  EXPECT_NEAR(double(h.DeviceInput(2)), 100, 1e-9);
  EXPECT_NEAR(double(h.DeviceInput(3)), -100, 1e-9);  // U
  EXPECT_NEAR(double(h.DeviceInput(4)), 50.0023, 1e-4);  // V
  EXPECT_NEAR(double(h.DeviceInput(5)), 100, 1e-9);   // R
  for (int i = 6; i < 10; ++i) EXPECT_EQ(h.DeviceInput(i), 0.0L) << "a diagonal is no direction";
  EXPECT_NEAR(double(h.DeviceInput(10)), 45.0, 1e-12);
  EXPECT_EQ(h.DeviceInput(11), 5.0L) << "buttons 1 and 3: the word 5";

  // Within 25 ms nothing is read again.
  SDL_JoystickSetVirtualHat(Pad, 0, SDL_HAT_LEFT);
  TComponentBench::Advance(10);
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(10)), 45.0, 1e-12);
  Poll(h);
  EXPECT_EQ(h.DeviceInput(6), 5.0L);
  EXPECT_NEAR(double(h.DeviceInput(10)), 270.0, 1e-12);
  SDL_JoystickSetVirtualHat(Pad, 0, SDL_HAT_CENTERED);
  Poll(h);
  EXPECT_NEAR(double(h.DeviceInput(10)), 655.35, 1e-12);
  h.Stop();
}

TEST_F(Joysticks, JoystickReadsThreeAxesAndFourButtons) {
  TDeviceHarness h(QStringLiteral("TJoystick"));
  ASSERT_EQ(h.Hardware().OutputCount, 7);
  EXPECT_EQ(h.Device().Pins[1]->Name, "Y");
  EXPECT_EQ(h.Device().Pins[3]->Name, "B0");
  h.SetBase(Number());
  Axes({-32768, 32767, 0});
  Buttons(0b10110);  // button 5 is beyond the joystick's four
  h.Start();
  Poll(h);
  EXPECT_NEAR(double(h.DeviceInput(0)), -100, 1e-9);
  EXPECT_NEAR(double(h.DeviceInput(1)), -100, 1e-9) << "Y raw 65535, inverted";
  const Extended buttons[4] = {0, 5, 5, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.DeviceInput(3 + i), buttons[i]) << "B" << i;
  h.Stop();
}

TEST_F(Joysticks, NumberBeyondTheControllersLeavesTheDeviceInactive) {
  TDeviceHarness h(QStringLiteral("TGamePad"));
  h.SetBase(uint16_t(JoystickCount() + 1));
  Axes({32767});
  h.Start();
  Poll(h);
  EXPECT_EQ(h.DeviceInput(0), 0.0L);
  h.Stop();
}

TEST_F(Joysticks, DialogEntryOpensTheControllerItNamesAndIniKeepsItsNumber) {
  TDeviceHarness h(QStringLiteral("TGamePad"));
  auto& pad = h.DeviceAs<TGamePad>();
  const QString label = QStringLiteral("Joystick #%1").arg(Number());
  h.Configure([&](TDefault_Dlg* d) { ChooseInFirstRow(d, QStringLiteral("Kein"), label); });
  EXPECT_EQ(pad.BaseAddress, Number());
  // The list is kept for the device's life. With controllers 1 to 4 absent when it was made,
  // its first entry is "Joystick #5", and choosing it selects controller 5, not 1.
  pad.ControllerList = QStringList{QStringLiteral("Kein"), QStringLiteral("Joystick #5")};
  pad.ControllerIds = {-1, 4};
  h.Configure([&](TDefault_Dlg* d) {
    auto* row = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    EXPECT_EQ(row->Ed()->Combo->currentText(), label + QStringLiteral(" (nicht angeschlossen)"))
        << "the chosen controller is not listed";
    row->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  EXPECT_EQ(pad.BaseAddress, 5);
  h.Configure([](TDefault_Dlg* d) {
    EXPECT_EQ(dynamic_cast<TComboProp*>(d->Props->Props[0].get())->Ed()->Combo->currentIndex(), 1);
    d->reject();
  });
  pad.BaseAddress = Number();

  TIniSection ini(QStringLiteral("s"));
  ini.Save(pad);
  EXPECT_EQ(ini.Integer("Joystick#"), Number());
  ASSERT_TRUE(HardwareListHooks.Joysticks);
  const std::vector<int32_t> numbers = HardwareListHooks.Joysticks();
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), int32_t(Number())), numbers.end());
}

TEST_F(Joysticks, AStoredControllerThatIsAbsentStaysChosenUntilAnotherIsPicked) {
  for (const char* name : {"TJoystick", "TGamePad"}) {
    SCOPED_TRACE(name);
    TDeviceHarness h(QString::fromLatin1(name));
    const uint16_t absent = uint16_t(Number() + 3);
    h.SetBase(absent);
    ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
      QComboBox* box = dynamic_cast<TComboProp*>(d->Props->Props[0].get())->Ed()->Combo;
      EXPECT_EQ(box->currentText(),
                QStringLiteral("Joystick #%1 (nicht angeschlossen)").arg(absent));
      EXPECT_EQ(box->currentIndex(), box->count() - 1);
      d->OKBtn->click();
    }), 1);
    EXPECT_EQ(h.Device().BaseAddress, absent);
    EXPECT_EQ(h.Device().Ports[0]->BaseAddress, absent);
    h.Configure([](TDefault_Dlg* d) {
      ChooseInFirstRow(d, QStringLiteral("Kein"), QStringLiteral("Kein"));
    });
    EXPECT_EQ(h.Device().BaseAddress, 0);
  }
}
