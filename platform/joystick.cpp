/*
 * Starts SDL's joystick subsystem once, keeps each controller open in a slot indexed by its SDL
 * device index, and converts its axes, first hat and buttons into TJoystickState. A controller
 * that was unplugged is closed at the next read and reopened, so its slot picks up whichever
 * device now has that index.
 */
#include "platform/joystick.h"

#include <SDL.h>

namespace {

// Controllers stay open once read: opening is costly, and a poll comes every 25 ms.
constexpr int32_t kMaxJoysticks = 16;
// One slot per identifier; identifiers of 16 and above are never read.
SDL_Joystick* Opened[kMaxJoysticks] = {};

bool Started() {
  // Evaluated once; a failed start is not tried again.
  static const bool started = [] {
    // The program ends on its own signals; SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }();
  return started;
}

uint16_t PovOf(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 65535;
  }
}

}  // namespace

int32_t JoystickCount() {
  if (!Started()) return 0;
  SDL_JoystickUpdate();
  return SDL_NumJoysticks();
}

bool ReadJoystick(int32_t id, TJoystickState& state) {
  if (!Started() || id < 0 || id >= kMaxJoysticks) return false;
  // Refreshes SDL's state before the attached check and the reads, since nothing else pumps SDL
  // events here.
  SDL_JoystickUpdate();
  SDL_Joystick*& joystick = Opened[id];
  if (joystick && !SDL_JoystickGetAttached(joystick)) {
    SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  if (!joystick && id < SDL_NumJoysticks()) joystick = SDL_JoystickOpen(id);
  if (!joystick) return false;
  state = TJoystickState();
  const int axes = SDL_JoystickNumAxes(joystick);
  for (int a = 0; a < 6 && a < axes; ++a)
    state.Axes[a] = uint16_t(SDL_JoystickGetAxis(joystick, a) + 32768);
  if (SDL_JoystickNumHats(joystick) > 0) state.Pov = PovOf(SDL_JoystickGetHat(joystick, 0));
  const int buttons = SDL_JoystickNumButtons(joystick);
  for (int b = 0; b < 32 && b < buttons; ++b)
    if (SDL_JoystickGetButton(joystick, b)) state.Buttons |= 1u << b;
  return true;
}
