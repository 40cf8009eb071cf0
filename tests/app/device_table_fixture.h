#pragma once
// What the tables over every device class during a run share: the makers' libraries the
// devices' dialogs need, as fakes; COM ports that lead nowhere; a computer with OPC servers; and
// the boxes a device shows for what it lacks, answered with their first button.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/library_hooks.h"
#include "drivers/ports_hid/open_layers.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "drivers/usb_daq/quancom.h"
#include "drivers/usb_daq/robo_interface.h"
#include "platform/hid_library.h"
#include "platform/ini_file.h"
#include "tests/app/serial_journey.h"
#include "tests/fakes/fake_control.h"
#include "tests/fakes/fake_opc.h"

class TDeviceTableFixture : public TSerialJourneyFixture {
 public:
  // The maker's library `file` ("libK8055D.so") as its fake in the program folder, loaded
  // afresh by the device, and its log and script; `release` unbinds it, now and after the test.
  TFakeControl& FakeLibrary(const QString& file, void (*release)()) {
    auto& control = FFakeControls[file];
    if (!control) {
      release();
      FReleases.push_back(release);
      if (!QFileInfo::exists(Path(file))) UseFakeLibrary(file);
      control = std::make_unique<TFakeControl>(Folder(), file);
    }
    return *control;
  }
  // Undoes what a probe installed (a backend), after the test.
  void AtTearDown(std::function<void()> undo) { FUndo.push_back(std::move(undo)); }
  // The program folder's file.
  QString ProgramPath(const QString& relative) const { return Path(relative); }
  // The test's COM port `com` leads to `path` (a pty's end).
  void MapComPort(int32_t com, const QString& path) {
    TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
    ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(com), path);
    EXPECT_TRUE(ports.UpdateFile());
  }

 protected:
  // The makers' libraries, with what releases each binding, so that they are loaded from the
  // test's program folder and no test after finds them bound.
  struct TFakeLibrary {
    const char* File;
    void (*Release)();
  };
  static constexpr TFakeLibrary kFakeLibraries[] = {
      {"libcbw32.so", ul::Unload},
      {"libLabJackUD.so", ljud::Unload},
      {"libME4000.so", meilhaus::UnloadME4000},
      {"libME8100.so", meilhaus::UnloadME8100},
      {"libME1000.so", [] { meilhaus::ME1000Library().Unload(); }},
      {"libME1400.so", meilhaus::UnloadME1400},
      {"libME9x_32.so", meilhaus::UnloadME9x},
      {"libME630.so", meilhaus::UnloadME630},
      {"libphidget20.so", [] { PhidgetLibrary().Unload(); }},
      {"libFTLib.so", [] { FtLibrary().Unload(); }},
      {"libQLIB32.so", [] { QuancomLibrary().Unload(); }},
      {"libOldaapi32.so", open_layers::Unload},
  };

  void SetUp() override {
    TSerialJourneyFixture::SetUp();
    InstallDriverLibraryHooks();
    for (const TFakeLibrary& library : kFakeLibraries) {
      library.Release();
      ASSERT_NO_FATAL_FAILURE(UseFakeLibrary(QString::fromLatin1(library.File)));
    }
    // Every COM port leads nowhere: a serial device runs without its line.
    TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
    for (int n = 1; n <= 32; ++n)
      ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n),
                        Path(QStringLiteral("no-line")));
    ASSERT_TRUE(ports.UpdateFile());
    FPreviousHook = SetDialogHook(FirstButtonAnswers(FBoxes));
  }
  void TearDown() override {
    SetDialogHook(std::move(FPreviousHook));
    TSerialJourneyFixture::TearDown();
    for (const auto& undo : FUndo) undo();
    FFakeControls.clear();
    for (const TFakeLibrary& library : kFakeLibraries) library.Release();
    for (void (*release)() : FReleases) release();
    UnbindHidLibrary();
  }

  TDialogHook FPreviousHook;
  QStringList FBoxes;
  TFakeOPCHost FOpcHost;

 private:
  std::map<QString, std::unique_ptr<TFakeControl>> FFakeControls;
  std::vector<void (*)()> FReleases;
  std::vector<std::function<void()>> FUndo;
};
