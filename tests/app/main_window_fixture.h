#pragma once
// The real main window and front panel in a fresh program folder, put together as the
// program entry does, for tests that drive them as a user would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/libraries.h"
#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/register_panel_link.h"
#include "core/globals.h"
#include "core/scroll_box.h"
#include "core/property_dialog.h"
#include "editor/configuration_tree.h"
#include "editor/main_window.h"
#include "editor/sheet.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "panel/design.h"
#include "panel/element.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/oscilloscope.h"
#include "panel_instruments/register_instruments.h"
#include "platform/dynlib.h"
#include "platform/ini_file.h"
#include "tests/app/box_texts.h"
#include "tests/app/circuit_draft.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/source_path.h"

template <class T = TIOBauteil>
std::vector<T*> All(TPlatine& sheet, const char* className) {
  std::vector<T*> found;
  for (auto& o : sheet.Objects)
    if (o->ClassName() == QLatin1String(className)) found.push_back(dynamic_cast<T*>(o.get()));
  return found;
}

// The display component whose input is driven by `out`, through the nets of a run.
inline TIOBauteil* Driven(TPlatine& sheet, const TBauteilPin& out) {
  for (auto& o : sheet.Objects)
    if (auto* c = dynamic_cast<TIOBauteil*>(o.get()))
      for (TBauteilPin& in : c->Inputs)
        if (in.Source == &out) return c;
  return nullptr;
}

// With KAL_WRITE_EXAMPLE set to a file name, a saved project is also copied there; that is how
// the example projects are made.
inline void CopyToExampleWhenAsked(const QString& project) {
  if (const QByteArray copy = qgetenv("KAL_WRITE_EXAMPLE"); !copy.isEmpty()) {
    QFile::remove(QString::fromLocal8Bit(copy));
    EXPECT_TRUE(QFile::copy(project, QString::fromLocal8Bit(copy)));
  }
}

// A picture an example shows goes beside the example project, under its own name.
inline void CopyBesideExampleWhenAsked(const QString& file) {
  if (const QByteArray copy = qgetenv("KAL_WRITE_EXAMPLE"); !copy.isEmpty()) {
    const QString target = QFileInfo(QString::fromLocal8Bit(copy)).dir().filePath(
        QFileInfo(file).fileName());
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(file, target));
  }
}

template <class E>
E& ElementOf(TIOBauteil* c) {
  auto* e = c ? dynamic_cast<E*>(c->FrontElement) : nullptr;
  if (!e) throw std::runtime_error("no element of the expected class");
  return *e;
}

// The front-panel elements of the sheet's components of one class, element i for number i + 1.
template <class E>
std::vector<E*> ElementsByNumber(TPlatine& sheet, const char* className, size_t count) {
  std::vector<E*> elements(count);
  for (TIOBauteil* c : All(sheet, className)) elements.at(size_t(c->Number - 1)) = &ElementOf<E>(c);
  for (E* e : elements)
    if (!e) throw std::runtime_error("a number without its element");
  return elements;
}

// Whether the numeric display comes to show value within five seconds; if not, what it shows.
inline testing::AssertionResult Reaches(const TNumDisplay& display, double value) {
  if (QTest::qWaitFor([&] { return display.GetNDValue() == value; }, 5000))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the display shows " << display.GetNDValue() << ", not "
                                     << value;
}

// How many pixels of the colour a widget paints now.
inline int PixelsOf(QWidget& widget, TColor colour) {
  const QImage shot = widget.grab().toImage();
  const QRgb rgb = ToQColor(colour).rgb();
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == rgb;
  return n;
}

// The byte two hex displays show: high digit, low digit.
inline int ShownByte(TIOBauteil* high, TIOBauteil* low) {
  return ElementOf<THexDisplay>(high).Stand * 16 + ElementOf<THexDisplay>(low).Stand;
}

// A scope that shows a signal generator's sine on A and its square wave on B: triggered on A
// rising through 0 V, 2 V/div on A and 5 V/div on B, green screen; the time base is the
// caller's, as an index into its list.
inline void ShowSineAndSquare(TOscillograph& w, int timeBaseIndex) {
  w.CB_TimeBase->setCurrentIndex(timeBaseIndex);
  w.SetTriggerIndex(2);
  w.SetTriggerPositiv(true);
  w.TriggerVoltage = 0;
  w.RangeACombo->setCurrentIndex(19);
  w.RangeAComboChange();
  w.RangeBCombo->setCurrentIndex(20);
  w.RangeBComboChange();
  w.SetFarbStil(1);
}

class TMainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(FDir.isValid());
    FSavedExeDir = ExeDir;
    QDir(FDir.path()).mkpath(QStringLiteral("Settings"));
    TForm1::SplashWaitMs = 0;
    MainWindowHooks = TMainWindowHooks{};
    MainWindowHooks.RegisterClasses = {RegisterLogicClasses};
    RegisterPanelClasses();
    InstallSheetElementHooks();
    FrontPanel = &FLink;
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  }

  void TearDown() override {
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
    FrontPanel = nullptr;
    MainWindowHooks = TMainWindowHooks{};
    SimRunning = false;
    StandAlone = false;
    Language = 0;
    ExeDir = FSavedExeDir;
    TVendorLibrary::ProgramFolder.clear();
  }

  // The class libraries a journey's circuits use, with the display elements, registered now and
  // again by the main window wherever it registers its classes.
  void UseClasses(TMainWindowHooks::TActions classes) {
    MainWindowHooks.RegisterClasses = std::move(classes);
    RegisterPanelInstrumentClasses();
    for (auto& r : MainWindowHooks.RegisterClasses) r();
  }

  QString Path(const QString& relative) const { return FDir.filePath(relative); }

  // The program folder as the makers' libraries are looked for in it, with a closing slash.
  QString Folder() const { return FDir.path() + QLatin1Char('/'); }

  // Copies the fake of a maker's library (`fake`, its path in the fakes' folder) into the program
  // folder, from where the program then loads the makers' libraries.
  void UseFakeLibrary(const QString& fake) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAL_FAKES_DIR) + fake,
                            Path(QFileInfo(fake).fileName())));
    TVendorLibrary::ProgramFolder = Folder();
  }

  void WriteFile(const QString& relative, const QByteArray& text) {
    QFile f(Path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  // Creates the windows as the program does; the program file carries `programName`.
  TForm1& Start(const QString& programName = QStringLiteral("kalvoran40"),
                const QStringList& commandLine = {}) {
    FForm = std::make_unique<TForm1>();
    FForm->ProgramFile = Path(programName);
    FForm->CommandLine = commandLine;
    FForm->FormCreate();
    Frontplatte = new TFrontplatte();
    return *FForm;
  }

  // Shows the main window (its first showing reads the settings) and makes it active.
  void Show() {
    FForm->show();
    Activate();
  }

  // Makes the main window the active window again.
  void Activate() {
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  }

  // Starts the program as a user does: the windows created, the main window shown and active.
  TForm1& Launch() {
    TForm1& form = Start();
    Show();
    return form;
  }

  // Closes the main window as the user would; true when it closed.
  bool Close() {
    FForm->close();
    return !FForm->isVisible();
  }

  // Ends the program as the user would, answering No when asked (in the program's language)
  // to save the changes; the front panel goes with it, so a following Start() is a fresh
  // program.
  void QuitWithoutSaving(const QString& question = kSaveQuestion) {
    {
      TDialogScript script;
      if (FForm->HasUnsavedChanges()) script.ExpectMessage(question, IDNO);
      ASSERT_TRUE(Close());
    }
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }

  // Starts the program again and opens the project through the file dialog, as a user coming
  // back to it does.
  TForm1& StartWithProject(const QString& project) {
    TForm1& form = Launch();
    TDialogScript script;
    script.ExpectOpenFile(QString(), project);
    form.ffnen2Click();
    return form;
  }

  TForm1& Form() { return *FForm; }

  void SaveAs(TForm1& form, const QString& path) {
    TDialogScript script;
    script.ExpectSaveFile(QStringLiteral("Projekt speichern"), path);
    form.Speichernals1Click();
  }

  // Opens a project; with changes unsaved the program then asks whether to save them.
  void Open(TForm1& form, const QString& path) {
    TDialogScript script;
    script.ExpectOpenFile(QString(), path);
    if (form.HasUnsavedChanges())
      script.ExpectMessage(kSaveQuestion, IDNO);
    form.ffnen2Click();
  }

  // Saves the project as `name` in the test folder; with KAL_WRITE_EXAMPLE set it is also copied
  // there.
  void SaveExample(TForm1& form, const QString& name) {
    const QString project = Path(name);
    SaveAs(form, project);
    ASSERT_TRUE(QFile::exists(project));
    CopyToExampleWhenAsked(project);
  }

  // Opens examples/`name` (copied into the test folder) in the real main window with its front
  // panel shown, as a user opening the example would; Form() is the main window.
  void OpenExample(const QString& name) {
    const QString project = Path(name);
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("examples/") + name), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    // The pictures examples show lie beside them.
    const QDir examples(SourcePath(QStringLiteral("examples")));
    for (const QString& picture : examples.entryList({QStringLiteral("*.png")}, QDir::Files))
      QFile::copy(examples.filePath(picture), Path(picture));
    Launch();
    Open(Form(), project);
    Frontplatte->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  }

  // Starts a slow run (a cycle per timer tick, events in between) and lets a few cycles pass.
  void StartRun(TForm1& form) {
    form.cbSpeed->setCurrentIndex(1);
    form.StartSimulation();
    ASSERT_TRUE(SimRunning);
    Cycles(form, 3);
  }

  // Lets `n` more cycles run (or the run end). The sheet's counter restarts once a second, so
  // the cycles are summed as they pass. QTRY_ macros would not fail a GoogleTest test.
  static void Cycles(TForm1& form, int64_t n) {
    int64_t seen = 0;
    int32_t last = form.TopSheet->CycleCounter;
    const bool done = QTest::qWaitFor(
        [&] {
          const int32_t now = form.TopSheet->CycleCounter;
          seen += now >= last ? now - last : now;
          last = now;
          return seen >= n || !SimRunning;
        },
        10000);
    EXPECT_TRUE(done) << n << " cycles did not pass within 10 s";
  }

  // Every element of the shown panel lies wholly in the panel's view, as the user sees it now
  // (in edit mode the alignment bar takes the bottom of the window).
  static void ExpectEveryElementInSight() {
    QWidget* view = Frontplatte->ScrollBox->viewport();
    const auto elements = Frontplatte->Root->findChildren<TFP_Element*>(Qt::FindDirectChildrenOnly);
    for (TFP_Element* e : elements) {
      const QRect seen(e->mapTo(view, QPoint(0, 0)), e->size());
      EXPECT_TRUE(view->rect().contains(seen))
          << e->metaObject()->className() << " at " << seen.x() << "," << seen.y() << " "
          << seen.width() << "x" << seen.height() << " outside the view of " << view->width()
          << "x" << view->height();
    }
  }

  // Lets the run go on until `shown` (what an element shows) changes: a family working shows
  // moving values, not a constant.
  static void ExpectMoving(const std::function<QString()>& shown, const char* what) {
    const QString first = shown();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() != first; }, 10000))
        << what << " stays at \"" << first.toStdString() << "\"";
  }

  // The front-panel elements of the sheet's components one below another at the left, in the
  // order they were placed, and the panel sized to hold them.
  static void StackPanelElements(TPlatine& sheet) {
    int32_t top = 12;
    for (auto& o : sheet.Objects) {
      auto* c = dynamic_cast<TIOBauteil*>(o.get());
      if (!c || !c->FrontElement) continue;
      c->FrontElement->move(12, top);
      top += c->FrontElement->height() + 12;
    }
    Frontplatte->resize(360, top + 60);
  }

  // A label on the front panel.
  static TBeschriftung* Label(const QString& text, int x, int y, int w, int h = 18) {
    auto* l = static_cast<TBeschriftung*>(
        Frontplatte->Root->AddElement(QStringLiteral("TBeschriftung")));
    l->SetText(text);
    l->SetBounds(x, y, w, h);
    return l;
  }

  static void StopRun(TForm1& form) {
    form.SB_StopClick();
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 5000)) << "the run did not stop";
  }

  QTemporaryDir FDir;
  QString FSavedExeDir;
  TMainWindowLink FLink;
  std::unique_ptr<TForm1> FForm;
};

// The main window with the class libraries a journey's circuits use.
template <void (*... Register)()>
class TJourneyWithClasses : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    UseClasses({Register...});
  }
};

// The journeys whose circuits drive front-panel elements.
using TPanelJourneyFixture =
    TJourneyWithClasses<RegisterLogicClasses, RegisterAnalogClasses, RegisterPanelLinkClasses>;

// Answers every box with its first button (Yes where it asks Yes or No) and notes it in `boxes`
// as "caption: text": for devices that say which hardware or library they lack.
inline TDialogHook FirstButtonAnswers(QStringList& boxes) {
  return [&boxes](const TDialogRequest& r) {
    boxes << r.Caption + QStringLiteral(": ") + r.Text;
    EXPECT_EQ(r.Kind, TDialogKind::Message) << r.Caption.toStdString();
    return TDialogAnswer{r.Buttons == TMsgButtons::YesNo ? IDYES : IDOK, {}, 0, {}};
  };
}

// The main window with every class library and the I/O hooks: the journeys with devices.
class TDeviceJourneyFixture : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterAllLibraries};
    InstallIo();
    RegisterAllLibraries();
  }

  // The one hardware component of the sheet; nullptr when there is none or more.
  static TBTHardware* Device(TPlatine& sheet) {
    auto found = All<TBTHardware>(sheet, "TBTHardware");
    return found.size() == 1 ? found[0] : nullptr;
  }

  // The sheet's hardware component hosting a device of that class; nullptr when there is none.
  static TBTHardware* Device(TPlatine& sheet, const char* deviceClass) {
    for (TBTHardware* hw : All<TBTHardware>(sheet, "TBTHardware"))
      if (hw->Device && hw->Device->ClassName() == QLatin1String(deviceClass)) return hw;
    return nullptr;
  }

  // A device's hardware component drafted with panel switches driving its first inputs and LEDs
  // showing its first device inputs, the wires in columns 30 apart.
  struct TSwitchesAndLeds {
    TPoint Device;               // the hardware component's top left corner
    int32_t Inputs, Outputs;     // its pin counts, checked before anything is wired
    int32_t SwitchWires = 1400;  // the column of the first switch's wire
    int32_t Switches;
    TPoint FirstSwitch;
    int32_t SwitchPitch;
    int32_t LedWires;  // the column of the first LED's wire
    int32_t Leds;
    TPoint FirstLed;
    int32_t LedPitch;
  };

  // Pastes the drafted device, switches and LEDs into the current sheet; hw is then the pasted
  // hardware component.
  void PasteSwitchesAndLeds(std::unique_ptr<TIOInterface> device, const TSwitchesAndLeds& l,
                            TBTHardware*& hw) {
    TDraft d(l.SwitchWires, 30);
    TBTHardware* raw = d.AddHardware(std::move(device), l.Device);
    ASSERT_EQ(raw->Inputs.Count(), l.Inputs);
    ASSERT_EQ(raw->Outputs.Count(), l.Outputs);
    d.AddSwitches(*raw, l.Switches, l.FirstSwitch, l.SwitchPitch);
    d.NextColumn = l.LedWires;
    d.AddDisplays("TBTLed", *raw, l.Leds, l.FirstLed, l.LedPitch);
    hw = Device(d.PasteInto(*Form().CurrentSheet));
    ASSERT_TRUE(hw);
  }

  // Opens the project `name` of the test folder again; returns its one hardware component.
  TBTHardware* Reopen(TForm1& form, const QString& name) {
    Open(form, Path(name));
    return Device(*form.TopSheet);
  }

  // The user opens the device's dialog, sets its rows with `fill` and confirms it.
  static void EditDevice(TBTHardware& hw, std::function<void(TDefault_Dlg*)> fill) {
    auto shown = WhenModal<TDefault_Dlg>([fill](TDefault_Dlg* dialog) {
      fill(dialog);
      dialog->OKBtn->click();
    });
    ASSERT_EQ(hw.EditProperties(), 1);
    ASSERT_TRUE(*shown);
  }

  // Picks `entry` in the dialog's drop-down row `caption`.
  static void PickIn(TDefault_Dlg* dialog, const QString& caption, const QString& entry) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TComboProp*>(prop.get()); row && prop->Caption == caption) {
        ASSERT_GE(row->Ed()->Combo->findText(entry), 0) << entry.toStdString();
        Pick(*row, entry);
        return;
      }
    ADD_FAILURE() << "no row " << caption.toStdString();
  }
  static void PickCom(TDefault_Dlg* dialog, const QString& com) {
    PickIn(dialog, QStringLiteral("COM"), com);
  }

  // Ticks the dialog's "Zur Laufzeit einstellbar" row: the configuration tree then offers the
  // device during a run.
  static void AllowAtRunTime(TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TCheckProp*>(prop.get());
          row && prop->Caption == QStringLiteral("Zur Laufzeit einstellbar")) {
        row->Ed()->Check->setChecked(true);
        return;
      }
    ADD_FAILURE() << "no run-time row";
  }

  // In the open configuration tree the operator double-clicks the component's node; its
  // settings dialog is answered by `answer` (which closes it). False when the tree does not list
  // the component or no dialog opened.
  static bool OpenFromTree(TObjektliste& tree, TIOBauteil& component,
                           std::function<void(TDefault_Dlg*)> answer) {
    const QString entry = component.GetUserText() + QStringLiteral(" (") + component.Prefix +
                          QString::number(component.Number) + QLatin1Char(')');
    const QList<QTreeWidgetItem*> found =
        tree.VTree->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) return false;
    auto dialog = WhenModal<TDefault_Dlg>(std::move(answer));
    tree.VTree->scrollToItem(found[0]);
    // A double click comes after the click of its first press.
    const QPoint at = tree.VTree->visualItemRect(found[0]).center();
    QTest::mouseClick(tree.VTree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.VTree->viewport(), Qt::LeftButton, {}, at);
    return *dialog;
  }

  // During a run the operator changes a device's settings: the front panel's configuration
  // button, a double click on the device in the configuration tree, its dialog answered by
  // `answer` (which closes it), the tree closed. The run is then prepared anew and goes on.
  static void ConfigureDuringRun(TBTHardware& hw, std::function<void(TDefault_Dlg*)> answer) {
    ASSERT_TRUE(SimRunning);
    ASSERT_TRUE(Frontplatte->InternalBtn->isVisibleTo(Frontplatte))
        << "the panel offers no configuration during the run";
    auto opened = std::make_shared<bool>(false);
    auto tree = WhenModal<TObjektliste>([&hw, answer, opened](TObjektliste* t) {
      *opened = OpenFromTree(*t, hw, answer);
      t->Button1->click();
    });
    Frontplatte->InternalBtn->click();
    EXPECT_TRUE(*tree) << "no configuration tree";
    EXPECT_TRUE(*opened) << hw.GetUserText().toStdString() << " was not opened from the tree";
  }

  // Picks the entry `text` in a dialog's combo box row.
  static void Pick(TComboProp& row, const QString& text) {
    QComboBox* combo = row.Ed()->Combo;
    combo->setCurrentIndex(combo->findText(text));
  }
};
