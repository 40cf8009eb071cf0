#pragma once
// The journeys of devices behind a maker's library: the real main window with every library's
// classes, simulated ports, and the library's fake copied into the program folder, where the
// binding finds it anew; the binding is released again at the end.
#include <QFile>

#include "app/libraries.h"
#include "app/library_hooks.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"

class TVendorLibraryJourney : public TMainWindowFixture {
 protected:
  // `file` is the fake's file among the fakes ("libcbw32.so"), `release` the binding's unloader.
  TVendorLibraryJourney(const char* file, void (*release)()) : FFile(file), FRelease(release) {}

  void SetUp() override {
    TMainWindowFixture::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterAllLibraries};
    InstallIo();
    RegisterAllLibraries();
    InstallDriverLibraryHooks();
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
    FRelease();  // found anew in this program folder
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAL_FAKES_DIR) + QLatin1String(FFile),
                            Path(QLatin1String(FFile))));
    TVendorLibrary::ProgramFolder = FDir.path() + QLatin1Char('/');
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    InstallPortBackend(nullptr);
    FRelease();
    TVendorLibrary::ProgramFolder.clear();
  }

  // The one hardware component of the sheet.
  static TBTHardware* Hardware(TPlatine& sheet) {
    auto found = All<TBTHardware>(sheet, "TBTHardware");
    return found.size() == 1 ? found[0] : nullptr;
  }
  // What the display on device input i shows.
  static double Shown(TPlatine& sheet, TBTHardware& hw, int32_t i) {
    TIOBauteil* display = Driven(sheet, hw.Outputs[hw.Outputs.Count() - 1 - i]);
    return display ? ElementOf<TNumDisplay>(display).GetNDValue() : -1;
  }
  // A label on the front panel.
  static TBeschriftung* Label(const QString& text, int x, int y, int w = 170) {
    auto* l =
        static_cast<TBeschriftung*>(Frontplatte->Root->AddElement(QStringLiteral("TBeschriftung")));
    l->SetText(text);
    l->SetBounds(x, y, w, 18);
    return l;
  }

 private:
  const char* FFile;
  void (*FRelease)();
};
