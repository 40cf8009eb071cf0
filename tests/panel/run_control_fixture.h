#pragma once
// The real main window over the real front panel, in a fresh program folder, with a small
// test component that names the test switch element (front_panel_fixtures.h) and counts its
// cycles into its retained state.
#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "editor/macro.h"
#include "editor/main_window.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "platform/ini_file.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "tests/panel/front_panel_fixtures.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_exe_dir.h"

// Counts its cycles; the count is its retained state. Tests hook into its start and step.
class TTestLamp : public TIOBauteil, public IInstrumentComponent {
 public:
  static inline std::function<void(TTestLamp*)> OnSimStart;
  static inline std::function<void(TTestLamp*)> OnStep;
  // The class's own element set-up and instrument window, as a scope component has them.
  static inline std::function<void(TTestLamp*, TFP_Element*)> OnElementSetup;
  static inline std::function<void(bool libraryPage)> OnCreateWindow;
  static inline std::function<void()> OnFreeWindow;

  void SetFrontElement(TFP_Element* element) override {
    TIOBauteil::SetFrontElement(element);
    if (element && OnElementSetup) OnElementSetup(this, element);
  }
  void CreateInstrumentWindow(bool libraryPage) override {
    if (OnCreateWindow) OnCreateWindow(libraryPage);
  }
  void FreeInstrumentWindow() override {
    if (OnFreeWindow) OnFreeWindow();
  }

  void Create() override {
    TIOBauteil::Create();
    SetInputCount(1);
    SetOutputCount(1);
    Prefix = QStringLiteral("TL");
    FrontClassName() = QStringLiteral("TTestSchalter");
  }
  QString GetTypeCaption() override { return QStringLiteral("Test lamp"); }
  void SimStart() override {
    ++SimStarts;
    Count = 0;
    if (OnSimStart) OnSimStart(this);
  }
  void SimStop() override { ++SimStops; }
  void Step() override {
    ++Count;
    if (OnStep) OnStep(this);
  }
  void SaveState(TIniFile& ini, const QString& levelPath) override {
    ini.WriteInteger(Section(levelPath), QStringLiteral("Count"), Count);
  }
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t) override {
    Count = ini.ReadInteger(Section(levelPath), QStringLiteral("Count"), Count);
  }
  QString Section(const QString& levelPath) const {
    return levelPath + u'.' + Prefix + QString::number(Number);
  }

  int32_t Count = 0;
  int SimStarts = 0;
  int SimStops = 0;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    RegisterPanelClasses();
    RegisterTestElements();
    RegisterBauteilClass<TTestLamp>(QStringLiteral("TTestLamp"));
    InstallSheetElementHooks();
    Language = 0;
    FrontPanel = &Link;
    TForm1::SplashWaitMs = 0;
    Form = std::make_unique<TForm1>();
    Form->ProgramFile = Dir.Path(QStringLiteral("kalvoran40"));
    Form->CommandLine.clear();
    Form->FormCreate();
    Frontplatte = new TFrontplatte();
    Form->show();
    Top = Form->TopSheet;
  }

  void TearDown() override {
    TTestLamp::OnSimStart = nullptr;
    TTestLamp::OnStep = nullptr;
    TTestLamp::OnElementSetup = nullptr;
    TTestLamp::OnCreateWindow = nullptr;
    TTestLamp::OnFreeWindow = nullptr;
    Form.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
    FrontPanel = nullptr;
    SimRunning = false;
    LoadingLibrary = false;
  }

  // A circuit stream of the objects (test lamps and macro pins labelled by the texts), with
  // the decorations of an empty design after it, as a macro file holds them.
  static QByteArray CircuitBytes(const QStringList& objects, bool withDecorations) {
    TPlatine scratch;
    for (const QString& o : objects) {
      if (o == QLatin1String("lamp")) {
        scratch.AddObject(CreateBauteil(QStringLiteral("TTestLamp")));
      } else {
        auto pin = CreateBauteil(QStringLiteral("TBTPin"));
        static_cast<TBTPin*>(pin.get())->Label = o;
        scratch.AddObject(std::move(pin));
      }
    }
    TMemoryStream stream;
    TWriter writer(stream);
    scratch.WriteCircuit(stream, writer, false);
    if (withDecorations) {
      TDesign empty;
      empty.WriteDecorations(stream, writer);
    }
    return stream.Data();
  }

  // Reads test lamps into the sheet as a paste would.
  void ReadLamps(TPlatine* sheet, int count) {
    TMemoryStream stream;
    stream.SetData(CircuitBytes(QStringList(count, QStringLiteral("lamp")), false));
    TReader reader(stream);
    sheet->ReadCircuit(stream, reader, CurrentFormatVersion);
    sheet->SelectAll(false);
  }

  // A new macro from a macro file's circuit and design, appended to the sheet.
  TMakro* AddMacro(TPlatine* sheet, const QStringList& objects,
                   const QString& fileName = QStringLiteral("Sub.mak")) {
    TMemoryStream stream;
    stream.SetData(CircuitBytes(objects, true));
    TReader reader(stream);
    Form->LoadMacro(nullptr, stream, fileName, CurrentFormatVersion, sheet, reader);
    sheet->SelectAll(false);
    return static_cast<TMakro*>(Last<TMakro>(sheet));
  }

  template <class T>
  static T* Last(TPlatine* sheet) {
    for (auto it = sheet->Objects.rbegin(); it != sheet->Objects.rend(); ++it)
      if (auto* t = dynamic_cast<T*>(it->get())) return t;
    return nullptr;
  }

  static TDesign* DesignOf(TMakro* macro) { return FrontPanel->MacroDesign(macro); }

  TTempExeDir Dir;
  TMainWindowLink Link;
  std::unique_ptr<TForm1> Form;
  TPlatine* Top = nullptr;
};
