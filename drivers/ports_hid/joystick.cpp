/*
 * Polls a game controller into the pins of joystick and game-pad ports, and lets the device's
 * dialog pick which controller to use. At simulation start each port checks once whether its
 * controller (BaseAddress, counting from 1) exists and answers a read. After that, MachEsJetzt
 * reads it at most every kPollMs and hands the state to the port's Take, which each port kind maps
 * onto its own pins. The dialog builds its list of answering controllers once, keeps each entry's
 * identifier, and writes the choice back as BaseAddress, which is then passed on to the ports.
 */
#include "drivers/ports_hid/joystick.h"

#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kPollMs = 25;

// A pin spanning 0 .. 5, used for buttons and hat directions.
void AddLevelPin(TIOPort& port, const QString& description, const QString& name) {
  port.AddPin(description, name, 0, 5, false);
}

}  // namespace

// ---- ports ----

void TJoystickPort::SimStart() {
  TIOPort::SimStart();
  TJoystickState state;
  // BaseAddress 0 means no controller. For example, BaseAddress 3 needs at least three controllers
  // and reads id 2. A failed trial read also disables the port, and NotAvailable is set only here,
  // so it stays disabled for the whole run.
  NotAvailable = BaseAddress == 0 || JoystickCount() < BaseAddress ||
                 !ReadJoystick(BaseAddress - 1, state);
  // Starting the clock here puts the first read kPollMs after the start.
  LastPoll = GetTickCount();
}

void TJoystickPort::MachEsJetzt() {
  if (NotAvailable) return;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction still gives the right interval when the tick count wraps: LastPoll
  // FFFFFFF0h and now 10h differ by 32, so the port polls.
  if (now - LastPoll < kPollMs) return;
  LastPoll = now;
  // A controller pulled out during the run reads as centred and released.
  TJoystickState state;
  ReadJoystick(BaseAddress - 1, state);
  Take(state);
}

void TJoystickPort::AddAxisPin(const QString& description, const QString& name) {
  // The controller's raw range 0 .. 65535 is spread over the pin's -100 .. 100.
  TPin& pin = AddPin(description, name, -100, 100, true);
  pin.RawMin = 0;
  pin.RawMax = 65535;
}

void TJoystickPort::TakeAxes(const TJoystickState& state,
                             std::initializer_list<TJoystickAxis> axes) {
  // i advances even when a pin is missing, so each axis stays on the pin at its own place in the
  // list.
  size_t i = 0;
  for (TJoystickAxis a : axes) {
    if (TPin* pin = PinAt(*this, i++)) {
      pin->SetFromRaw(state.Axes[a]);
      // The value is negated after scaling, which flips Y end for end: the raw 0 end becomes +100.
      if (a == jaY) pin->SetValue(-pin->Value);
    }
  }
}

void TJoystickAInPort::Create() {
  TIOPort::Create();
  Name = Lang3("Joystick-Achsen", "Joystick axes", "Axes joystick");
  AddAxisPin(Lang3("X-Achse", "x-axis", "Axe-x"), QStringLiteral("X"));
  AddAxisPin(Lang3("Y-Achse", "y-axis", "Axe-y"), QStringLiteral("Y"));
  AddAxisPin(Lang3("Z-Achse", "z-axis", "Axe-Z"), QStringLiteral("Z"));
  SetInputPort(true);
}

void TJoystickAInPort::Take(const TJoystickState& state) { TakeAxes(state, {jaX, jaY, jaZ}); }

void TJoystickDInPort::Create() {
  TIOPort::Create();
  Name = Lang3("Joystick-Buttons", "Joystick buttons", "Boutons joystick");
  // Pins are described as Button 1 .. 4 but named B0 .. B3.
  for (int i = 0; i < 4; ++i)
    AddLevelPin(*this, QStringLiteral("Button %1").arg(i + 1), QStringLiteral("B%1").arg(i));
  SetInputPort(true);
}

// Button bits above the fourth are masked off before the bits reach the pins.
void TJoystickDInPort::Take(const TJoystickState& state) { SetBits16(state.Buttons & 0x0F); }

void TGamePadAchsenPort::Create() {
  TIOPort::Create();
  Name = Translate(QStringLiteral("Achsen"));
  for (const char* axis : {"X", "Y", "Z", "U", "V", "R"})
    AddAxisPin(QString::fromLatin1(axis), QString::fromLatin1(axis));
  SetInputPort(true);
}

void TGamePadAchsenPort::Take(const TJoystickState& state) {
  TakeAxes(state, {jaX, jaY, jaZ, jaU, jaV, jaR});
}

void TGamePadSteuerPort::Create() {
  TIOPort::Create();
  Name = Lang3("Steuerkreuz", "Point of view", "Position");
  AddLevelPin(*this, Translate(QStringLiteral("Links")), QStringLiteral("PL"));
  AddLevelPin(*this, Translate(QStringLiteral("Rechts")), QStringLiteral("PR"));
  AddLevelPin(*this, Translate(QStringLiteral("Auf")), QStringLiteral("PU"));
  AddLevelPin(*this, Translate(QStringLiteral("Ab")), QStringLiteral("PD"));
  AddLevelPin(*this, Translate(QStringLiteral("Point of view")), QStringLiteral("POV"));
  SetInputPort(true);
}

void TGamePadSteuerPort::Take(const TJoystickState& state) {
  // Pov counts hundredths of a degree: 0 up, 9000 right, 18000 down, 27000 left. A diagonal such
  // as 4500 sets none of the four direction pins, while the last pin gets degrees, so 27000 gives
  // 270.
  SetPinDigital(*this, 0, state.Pov == 27000);
  SetPinDigital(*this, 1, state.Pov == 9000);
  SetPinDigital(*this, 2, state.Pov == 0);
  SetPinDigital(*this, 3, state.Pov == 18000);
  SetPinValue(*this, 4, state.Pov / 100.0L);
}

void TGamePadButtonPort::Create() {
  TIOPort::Create();
  Name = Translate(QStringLiteral("Knöpfe"));
  AddLevelPin(*this, Translate(QStringLiteral("Knöpfe")), QStringLiteral("BTN"));
  SetInputPort(true);
}

void TGamePadButtonPort::Take(const TJoystickState& state) {
  // The whole button word becomes one number: bits 0 and 2 set give 5.
  SetPinValue(*this, 0, Extended(state.Buttons));
}

// ---- devices ----

void TJoystickDevice::getKonfigData() {
  TIOInterface::getKonfigData();
  // The list is built on the first opening only; later openings reuse it. Entry 0 is "none" with
  // id -1.
  if (ControllerList.isEmpty()) {
    ControllerList << Translate(QStringLiteral("Kein"));
    ControllerIds = {-1};
    TJoystickState state;
    // Only controllers that answer a trial read get an entry, so the ids can have gaps and entry 2
    // need not be controller 2. That is why ControllerIds is kept alongside the labels.
    for (int32_t id = 0, n = JoystickCount(); id < n; ++id)
      if (ReadJoystick(id, state)) {
        ControllerList << QStringLiteral("Joystick #%1").arg(id + 1);
        ControllerIds.push_back(id);
      }
  }
  // The stored controller's entry; past the list when it is not connected now.
  const auto entry = std::find(ControllerIds.begin(), ControllerIds.end(), BaseAddress - 1);
  // BaseAddress 0 searches for -1 and so lands on the "none" entry at index 0.
  Choice.Prepare(ControllerList, int32_t(entry - ControllerIds.begin()),
                 QStringLiteral("Joystick #%1").arg(BaseAddress));
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddComboProp(QStringLiteral("Joystick"), Choice.Index, 130, Choice.Items);
}

void TJoystickDevice::SetKonfigData() {
  // When an entry was taken, its id + 1 becomes the number, so "none" gives 0. Otherwise the
  // stored number stays.
  if (const std::optional<int32_t> chosen = Choice.Taken())
    BaseAddress = uint16_t(ControllerIds[size_t(*chosen)] + 1);
  // The ports read their own BaseAddress at SimStart, so they must get the new number.
  PropagateBaseAddress();
  TIOInterface::SetKonfigData();
}

void TJoystick::Create() {
  TIOInterface::Create();
  Name = Lang3("Joystick-Interface", "Joystick interface", "Interface joystick");
  ReplacePorts<TJoystickAInPort, TJoystickDInPort>(*this);
  HelpContext = 18775;
}

void TGamePad::Create() {
  TIOInterface::Create();
  Name = QStringLiteral("GamePad");
  ReplacePorts<TGamePadAchsenPort, TGamePadSteuerPort, TGamePadButtonPort>(*this);
  HelpContext = 18776;
}

std::vector<int32_t> JoystickNumbers() {
  std::vector<int32_t> numbers;
  // No trial read is made here, unlike the dialog, so this can list controllers the dialog leaves
  // out.
  for (int32_t id = 0, n = JoystickCount(); id < n; ++id) numbers.push_back(id + 1);
  return numbers;
}
