#pragma once
// Game controllers through SDL's joystick subsystem, started on first use, read in the form the
// joystick devices were written for: six axes as 0 .. 65535 (centre 32768), the hat in
// hundredths of a degree clockwise from forward (65535 centred), and a word of buttons 0 .. 31.
#include <cstdint>

struct TJoystickState {
  // X, Y, Z, R, U, V; an axis the controller lacks stays at the centre.
  uint16_t Axes[6] = {32768, 32768, 32768, 32768, 32768, 32768};
  uint16_t Pov = 65535;
  uint32_t Buttons = 0;
};
enum TJoystickAxis { jaX, jaY, jaZ, jaR, jaU, jaV };

// The number of controllers connected (identifiers 0 .. count - 1); 0 when SDL cannot start.
int32_t JoystickCount();
// Reads controller id as it stands now; false when there is no such controller.
bool ReadJoystick(int32_t id, TJoystickState& state);
