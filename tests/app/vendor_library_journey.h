#pragma once
// What the journeys of boards behind a maker's library share beyond the port-I/O journeys:
// the library's fake copied into the program folder under the file name the build gives it,
// the driver hooks installed, and the binding released before and after, so that the library
// is loaded from that folder.
#include <QFile>

#include "app/library_hooks.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "tests/app/port_io_journey.h"

class TVendorLibraryJourney : public TPortIoJourney {
 protected:
  // `file` as the fakes' folder holds it ("libcbw32.so"), `release` the binding's unloader.
  TVendorLibraryJourney(QString file, void (*release)())
      : FFile(std::move(file)), FRelease(release) {}

  void SetUp() override {
    TPortIoJourney::SetUp();
    InstallDriverLibraryHooks();
    FRelease();
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAL_FAKES_DIR) + FFile, Path(FFile)));
    TVendorLibrary::ProgramFolder = Folder();
  }
  void TearDown() override {
    TPortIoJourney::TearDown();
    FRelease();
    TVendorLibrary::ProgramFolder.clear();
  }
  QString Folder() const { return FDir.path() + QLatin1Char('/'); }
  // What the numeric display on device input i shows.
  static double Shown(TPlatine& sheet, TBTHardware& hw, int32_t i) {
    TIOBauteil* display = Driven(sheet, DeviceInput(hw, i));
    return display ? ElementOf<TNumDisplay>(display).GetNDValue() : -1;
  }

 private:
  QString FFile;
  void (*FRelease)();
};
