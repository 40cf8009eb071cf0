#pragma once
// The two device bases of the clocked modules: one on the shared serial port object of its COM
// number, one that opens its COM port itself.
#include <QStringList>

#include "drivers/device_building.h"
#include "drivers/numbered_device.h"
#include "drivers/serial/clocked/clock_lines.h"
#include "drivers/serial_module.h"
#include "io/device.h"
#include "io/serial_device.h"

// A device on the shared serial port object whose record ends in its COM number as one byte.
// Its modem lines are a module's clock, data and select lines: writing the line settings (at the
// opening, and at every confirmed dialog, also during a run) leaves them as the module's
// protocol set them, since a clock edge between two exchanges puts the module a bit out of step.
class TClockedSerialInterface : public TComByteDevice {
 public:
  void InitLineSettings(TCate& comm) override;
};

inline constexpr char kOwnLineIniKey[] = "COM";

// A device that opens "COMn" (n = its base address, 0 none) for itself at start and closes it at
// stop; its ports reach the line through Line. Dialog: one "COM" row (none, COM 1 .. 19); INI
// keys "Name" and "COM".
class TOwnLineInterface : public TIniNumbered<TNumberedDevice<TIOInterface>, kOwnLineIniKey> {
 public:
  void SimStart() override;
  void SimStop() override;
  // Also the line's loss.
  QString TakeFailure() override;

  TOwnComLine Line;

 protected:
  // Stops and starts the device, so that the port is opened again and the outputs are sent
  // anew, with every output pin at 0; a device that was not running is left stopped.
  void RestartWithOutputsOff();
  // What confirming the dialog adds: between runs, RestartWithOutputsOff. A running device goes
  // on as it runs; the run starts it again when its settings changed.
  void ClearOutputsBetweenRuns();
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;

 private:
  QStringList FComList;
};

