#pragma once
// Game controllers as input devices: the joystick (three axes, four buttons) and the game pad
// (six axes, the hat, the button word). Each port polls its controller at most every 25 ms;
// axes span -100 .. 100 with Y inverted, so that pushing forward gives positive values.
#include <QStringList>
#include <vector>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "io/device.h"
#include "platform/joystick.h"

class TJoystickPort : public TIOPort {
 public:
  void SimStart() override;
  void MachEsJetzt() override;

  bool NotAvailable = true;
  uint32_t LastPoll = 0;

 protected:
  virtual void Take(const TJoystickState& state) = 0;
  void AddAxisPin(const QString& description, const QString& name);
  // Sets the axis pins in order from the state's axes, Y inverted.
  void TakeAxes(const TJoystickState& state, std::initializer_list<TJoystickAxis> axes);
};

class TJoystickAInPort : public TJoystickPort {
 public:
  void Create() override;

 protected:
  void Take(const TJoystickState& state) override;
};

class TJoystickDInPort : public TJoystickPort {
 public:
  void Create() override;

 protected:
  void Take(const TJoystickState& state) override;
};

class TGamePadAchsenPort : public TJoystickPort {
 public:
  void Create() override;

 protected:
  void Take(const TJoystickState& state) override;
};

class TGamePadSteuerPort : public TJoystickPort {
 public:
  void Create() override;

 protected:
  void Take(const TJoystickState& state) override;
};

class TGamePadButtonPort : public TJoystickPort {
 public:
  void Create() override;

 protected:
  void Take(const TJoystickState& state) override;
};

inline constexpr char kJoystickIniKey[] = "Joystick#";

// The controller number (BaseAddress) counts from 1; 0 is none. The dialog's list keeps the
// identifier of each entry, so an entry opens the controller its label names; a stored
// controller that is not connected stays chosen, shown as absent.
class TJoystickDevice : public TIniNumbered<TIOInterface, kJoystickIniKey> {
 public:
  void getKonfigData() override;
  void SetKonfigData() override;
  QString Praefix() override { return QStringLiteral("JS"); }

  QStringList ControllerList;
  std::vector<int32_t> ControllerIds;  // per entry; -1 for "none"
  TDeviceChoice Choice;                // the dialog's row
};

inline constexpr TDeviceLabels kJoystickLabels{nullptr, "Joystick", "Joystick"};
class TJoystick : public TLabelled<TJoystickDevice, kJoystickLabels> {
 public:
  void Create() override;
};

inline constexpr TDeviceLabels kGamePadLabels{nullptr, "GamePad", "GamePad"};
class TGamePad : public TLabelled<TJoystickDevice, kGamePadLabels> {
 public:
  void Create() override;
};

// The numbers (from 1) of the controllers connected, for the hardware connections dialog.
std::vector<int32_t> JoystickNumbers();
