#pragma once
// What the journeys of boards behind a maker's library share beyond the port-I/O journeys:
// the library's fake copied into the program folder under the file name the build gives it and
// held there for the test's look at its log, the driver hooks installed, and the binding
// released before and after, so that the library is loaded from that folder.
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <optional>
#include <vector>

#include "app/library_hooks.h"
#include "panel/inputs/poti.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/port_io_journey.h"
#include "tests/fakes/fake_control.h"

class TVendorLibraryJourney : public TPortIoJourney {
 protected:
  // `file` as the fakes' folder holds it ("libcbw32.so"), `release` the binding's unloader.
  TVendorLibraryJourney(QString file, void (*release)())
      : FFile(std::move(file)), FRelease(release) {}

  void SetUp() override {
    TPortIoJourney::SetUp();
    InstallDriverLibraryHooks();
    FRelease();
    UseFakeLibrary(FFile);
    FLibrary.emplace(Folder(), QFileInfo(FFile).fileName());
  }
  void TearDown() override {
    FLibrary.reset();
    TPortIoJourney::TearDown();
    FRelease();
  }

  // The fake's log and script.
  TFakeControl& Library() { return *FLibrary; }

  // What the numeric display on device input i shows.
  static double Shown(TPlatine& sheet, TBTHardware& hw, int32_t i) {
    TIOBauteil* display = Driven(sheet, DeviceInput(hw, i));
    return display ? ElementOf<TNumDisplay>(display).GetNDValue() : -1;
  }
  // Whether that display comes to show value, give or take tolerance, within five seconds.
  static bool ComesToShow(TPlatine& sheet, TBTHardware& hw, int32_t i, double value,
                          double tolerance) {
    return QTest::qWaitFor([&] { return std::abs(Shown(sheet, hw, i) - value) < tolerance; }, 5000);
  }

  // A knob left of the device driving one of its inputs, and numeric displays right of it
  // showing device inputs (display i numbered i + 1), the wires in columns 30 apart.
  struct TKnobAndDisplays {
    int32_t Inputs, Outputs;     // the hardware component's pin counts, checked before wiring
    int32_t KnobInput;           // the component input the knob drives
    std::vector<int32_t> Shown;  // the device inputs the displays show
  };

  // Pastes the drafted knob, a new device of the class and the displays into the current sheet;
  // hw is then the pasted hardware component.
  void PasteKnobAndDisplays(const char* deviceClass, const TKnobAndDisplays& k, TBTHardware*& hw) {
    TDraft d(1400, 30);
    TIOBauteil* knob = d.Add("TBTPoti", {200, 300});
    TBTHardware* raw = d.AddHardware(NewDevice(QString::fromLatin1(deviceClass)), {2000, 200});
    ASSERT_EQ(raw->Inputs.Count(), k.Inputs);
    ASSERT_EQ(raw->Outputs.Count(), k.Outputs);
    d.Wire(knob->Outputs[0], raw->Inputs[k.KnobInput]);
    d.NextColumn = 3400;
    for (size_t i = 0; i < k.Shown.size(); ++i) {
      TIOBauteil* display = d.Add("TBTNumDisplay", {4000, 300 + 600 * int32_t(i)}, int32_t(i) + 1);
      d.Wire(DeviceInput(*raw, k.Shown[i]), display->Inputs[0]);
    }
    hw = Device(d.PasteInto(*Form().CurrentSheet));
    ASSERT_TRUE(hw);
  }

  // The sheet's knob on the front panel.
  static TPoti& Knob(TPlatine& sheet) { return ElementOf<TPoti>(All(sheet, "TBTPoti").at(0)); }

  // Starts a run of the open project with the fake's log emptied: with the knob turned to
  // value, the display of device input i comes to show it, give or take tolerance. Returns the
  // library calls made by then; the run goes on.
  QStringList StartWithKnobAt(TForm1& form, TBTHardware& hw, int32_t i, double value,
                              double tolerance) {
    TPlatine& sheet = *form.TopSheet;
    Library().Reset();
    StartRun(form);
    Knob(sheet).SetWert(value);
    EXPECT_TRUE(ComesToShow(sheet, hw, i, value, tolerance)) << Shown(sheet, hw, i);
    return Library().Calls();
  }

  // A whole run of the open project in which the knob at value is read back.
  void ExpectKnobReadBack(TForm1& form, TBTHardware& hw, int32_t i, double value,
                          double tolerance) {
    StartWithKnobAt(form, hw, i, value, tolerance);
    StopRun(form);
  }

  // The saved project `name` opened again holds its device, of class D, wired as before: the
  // knob at value is read back.
  template <class D>
  void ExpectReopenedReadsBack(TForm1& form, const QString& name, int32_t i, double value,
                               double tolerance) {
    TBTHardware* reopened = Reopen(form, name);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(dynamic_cast<D*>(reopened->Device.get()));
    ExpectKnobReadBack(form, *reopened, i, value, tolerance);
  }

  // The panel: the title, the knob over its range below its label at the left, the numeric
  // displays below theirs at the right (a second one shows a count, without a unit), and at the
  // bottom what the example needs to work.
  struct TKnobPanel {
    QString Title;
    int TitleWidth;
    QString KnobLabel;
    double Min, Max;
    QStringList DisplayLabels;
    int Height;
    QString Needs;
  };

  static void LayOutKnobPanel(TPlatine& sheet, const TKnobPanel& p) {
    Label(p.Title, 12, 8, p.TitleWidth)->Font.Style = fsBold;
    Label(p.KnobLabel, 12, 40, 170);
    TPoti& poti = Knob(sheet);
    poti.SetMinWert(p.Min);
    poti.SetMaxWert(p.Max);
    poti.move(12, 62);
    const auto displays = All(sheet, "TBTNumDisplay");
    ASSERT_EQ(displays.size(), size_t(p.DisplayLabels.size()));
    for (int i = 0; i < int(displays.size()); ++i) {
      Label(p.DisplayLabels[i], 200, 40 + 80 * i, 170);
      displays[size_t(i)]->FrontElement->move(200, 62 + 80 * i);
    }
    if (displays.size() > 1) ElementOf<TNumDisplay>(displays[1]).SetNDEinheit(QString());
    Label(p.Needs, 12, p.Height - 4, 400);
    // Clear of the tool bar at the top and the alignment bar edit mode shows at the bottom.
    Frontplatte->resize(420, p.Height + 80);
  }

 private:
  QString FFile;
  void (*FRelease)();
  std::optional<TFakeControl> FLibrary;
};
