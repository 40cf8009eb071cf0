#pragma once
// The journeys of a device behind its maker's library, with the library's fake from
// tests/fakes copied into the program folder as a user's copy would lie there: the binding is
// released before and after, so the program loads it from there. The circuit holds one hardware
// component whose inputs drive numeric displays, and the panel labels them.
#include <QFile>
#include <QString>

#include "app/libraries.h"
#include "app/library_hooks.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"

class TLibraryJourney : public TMainWindowFixture {
 protected:
  // `file` the fake's file name, `release` the binding's unloader.
  TLibraryJourney(const char* file, void (*release)()) : FFile(file), FRelease(release) {}

  void SetUp() override {
    TMainWindowFixture::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterAllLibraries};
    InstallIo();
    RegisterAllLibraries();
    InstallDriverLibraryHooks();
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
    FRelease();
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAL_FAKES_DIR) + FFile, Path(FFile)));
    TVendorLibrary::ProgramFolder = FDir.path() + QLatin1Char('/');
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    InstallPortBackend(nullptr);
    FRelease();
    TVendorLibrary::ProgramFolder.clear();
  }

  static TBTHardware* Module(TPlatine& sheet) {
    auto found = All<TBTHardware>(sheet, "TBTHardware");
    return found.size() == 1 ? found[0] : nullptr;
  }
  // What the display on device input i shows.
  static double Shown(TPlatine& sheet, TBTHardware& hw, int32_t i) {
    TIOBauteil* display = Driven(sheet, hw.Outputs[hw.Outputs.Count() - 1 - i]);
    return display ? ElementOf<TNumDisplay>(display).GetNDValue() : -1;
  }
  // A label on the front panel.
  TBeschriftung* Label(const QString& text, int x, int y, int w = 170) {
    auto* l = static_cast<TBeschriftung*>(
        Frontplatte->Root->AddElement(QStringLiteral("TBeschriftung")));
    l->SetText(text);
    l->SetBounds(x, y, w, 18);
    return l;
  }

 private:
  QString FFile;
  void (*FRelease)();
};
