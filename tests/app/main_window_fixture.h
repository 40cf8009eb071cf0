#pragma once
// The real main window and front panel in a fresh program folder, put together as the
// program entry does, for tests that drive them as a user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "components/logic/register_logic.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "editor/main_window.h"
#include "editor/sheet.h"
#include "panel/element.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "platform/ini_file.h"
#include "tests/support/qt_app.h"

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
  }

  QString Path(const QString& relative) const { return FDir.filePath(relative); }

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
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  }

  // Closes the main window as the user would; true when it closed.
  bool Close() {
    FForm->close();
    return !FForm->isVisible();
  }

  TForm1& Form() { return *FForm; }

  QTemporaryDir FDir;
  QString FSavedExeDir;
  TMainWindowLink FLink;
  std::unique_ptr<TForm1> FForm;
};
