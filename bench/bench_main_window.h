#pragma once
// The main window as the program starts it, for the benchmarks that time its own commands.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "core/property_dialog.h"
#include "editor/main_window.h"
#include "panel/element.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "platform/dialogs.h"

#include "bench/bench_circuit.h"

// The main window with its front panel in a scratch program folder, its classes registered
// before. The save question before an open is answered No; any other box is a failure.
inline TForm1& StartProgram(const QString& folder) {
  QDir(folder).mkpath(QStringLiteral("Settings"));
  TForm1::SplashWaitMs = 0;
  RegisterPanelClasses();
  InstallSheetElementHooks();
  // Left to the end of the process, as the program leaves its windows.
  FrontPanel = new TMainWindowLink;
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  auto* form = new TForm1();
  form->ProgramFile = QDir(folder).filePath(QStringLiteral("kalvoran40"));
  form->CommandLine.clear();
  SetDialogHook([](const TDialogRequest& request) -> TDialogAnswer {
    if (request.Kind == TDialogKind::Message && request.Buttons == TMsgButtons::YesNoCancel)
      return {.Result = IDNO};
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(request.Text));
    std::_Exit(1);
  });
  form->FormCreate();
  Frontplatte = new TFrontplatte();
  // The first showing reads the settings and sets up the designs.
  form->show();
  QApplication::processEvents();
  // The sheet is out of view while a circuit is built, as it is while a project is read:
  // painting is not what these programs measure.
  form->ScrollBox->hide();
  return *form;
}

// Seconds for a run of the given number of cycles through the Fast-mode loop.
inline double FastRun(TForm1& form, int64_t cycles) {
  form.FastMode = true;
  form.FastCycleLimit = cycles;
  const Clock::time_point start = Clock::now();
  form.StartSimulation();
  return Seconds(start);
}
