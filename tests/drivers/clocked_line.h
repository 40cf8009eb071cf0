#pragma once
// A clocked module on COM 5, which the program's serial-port table maps to a simulated line
// carrying the module's model; COM 7 maps to a path nothing can open.
#include <QDir>

#include "io/serial_device.h"
#include "platform/ini_file.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/clocked_modules.h"
#include "tests/fakes/simulated_lines.h"
#include "tests/support/temp_exe_dir.h"

// One shift-register frame of a Kolter module, which the V-Modul modules share.
using TFrame = TKolterModule::TFrame;

template <class M>
class TClockedLine {
 public:
  TClockedLine() {
    RegisterDriverTestClasses();
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM5"), QStringLiteral("sim:5"));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM7"),
                    Exe.Path(QStringLiteral("no-such-tty")));
    EXPECT_TRUE(ini.UpdateFile());
  }
  ~TClockedLine() { FreeSerialPorts(); }
  TClockedLine(const TClockedLine&) = delete;
  TClockedLine& operator=(const TClockedLine&) = delete;

  // The module on the line opened last.
  TModuleLine<M>& Module() {
    EXPECT_NE(Lines.Last, nullptr) << "no line was opened";
    return *Lines.Last;
  }

  TTempExeDir Exe;
  TSimulatedLines<TModuleLine<M>> Lines;
};
