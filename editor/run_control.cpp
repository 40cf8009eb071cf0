// Run control: starting, driving and stopping a run in "Fast" and "Slow" mode, the display
// timer with the cycle rate, and the retained component states.
//
// Everything runs on the main thread, and both modes process pending events while the
// circuit runs, so any handler may run between two cycles or inside a device's nested
// cycles. Three rules keep that safe: a start refuses what its own event processing lets
// through, a stop that arrives inside a cycle waits until the outermost cycle has returned,
// and no exception of a cycle or a tick leaves the handler that ran it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <exception>

#include "core/globals.h"
#include "core/routines.h"
#include "core/scroll_box.h"
#include "editor/main_window.h"
#include "editor/palette.h"
#include "editor/sheet.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// Holds a start's guard from its first step: marks the start and, while it lasts, refuses
// closes of the main window and the front panel and every user input to them, except a stop:
// Escape or a click on the stop button is kept as a stop request, which the start carries out
// once the run is complete. Dialogs that the start itself opens are other windows and keep
// their input.
class TStartGuard : public QObject {
 public:
  TStartGuard(bool& starting, QWidget* form, QWidget* panel, QWidget* stopButton,
              bool& stopRequested)
      : FStarting(starting),
        FForm(form),
        FPanel(panel),
        FStopButton(stopButton),
        FStopRequested(stopRequested) {
    FStarting = true;
    qApp->installEventFilter(this);
  }
  ~TStartGuard() override {
    qApp->removeEventFilter(this);
    FStarting = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* top = widget->window();
    if (top != FForm && top != FPanel) return false;
    switch (event->type()) {
      case QEvent::Close:
        if (widget != top) return false;
        event->ignore();
        return true;
      case QEvent::ShortcutOverride:
        // Taken by the widget, so that no menu shortcut fires either.
        event->accept();
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) FStopRequested = true;
        return true;
      case QEvent::MouseButtonRelease:
        if (widget == FStopButton) FStopRequested = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

 private:
  bool& FStarting;
  QWidget* FForm;
  QWidget* FPanel;
  QWidget* FStopButton;
  bool& FStopRequested;
};

// The hourglass for the time of a long step, restored however the step ends.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString UnknownErrorText() {
  return Lang3("Unbekannter Fehler", "Unknown error", "Erreur inconnue");
}

void ReportWriteFailure(const QString& fileName) {
  MessageBox(Lang3("Die Datei %1 konnte nicht geschrieben werden.",
                   "The file %1 could not be written.", "Le fichier %1 n'a pas pu être écrit.")
                 .arg(fileName),
             QStringLiteral("Kalvoran"), TMsgType::Error, TMsgButtons::OK);
}

void ProcessEvents(int times) {
  for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
}

}  // namespace

// ================= starting =================

void TForm1::StartSimulation() {
  if (SimRunning || FStarting) return;
  SB_Start->setChecked(true);
  RunSimulation();
}

void TForm1::WriteBackup() { WriteSideFile(ExeDir + QStringLiteral("Backup.prj")); }

void TForm1::RunSimulation() {
  if (FStarting || !TopSheet) return;
  try {
    // A stop pending for a run under way stays; one left from an earlier run goes.
    if (!SimRunning) TopSheet->StopRequested = false;
    {
      TStartGuard guard(FStarting, this, FrontPanel->Window(), SB_Stop,
                        TopSheet->StopRequested);
      if (!StandAlone) {
        WriteBackup();
      } else if (MainWindowHooks.LoadHardwareIni) {
        MainWindowHooks.LoadHardwareIni(1);
      }
      if (SimRunning) return;

      Status->setText(QStringLiteral("Start..."));
      Status->repaint();
      {
        TWaitCursor wait;
        // A deletion before this start may have taken the pin of the last hint with it.
        PinUnderMouse = nullptr;
        try {
          TopSheet->PrepareSimulation();
        } catch (...) {
          // Whatever got its start gets its stop; the lists are rebuilt by the next start.
          TopSheet->EndRun();
          Status->setText(QStringLiteral("---"));
          throw;
        }
        CycleRate = 0;
      }
      FrontPanel->DeselectAll(CurrentDesign);
      FrontPanel->RestoreZOrder(CurrentDesign);

      FrontPanel->SetRunMode(true);
      LockEditing(true);
      CurrentSheet->SetCursorNumber(1);
      ShowPanelInFront();

      TopSheet->CycleCounter = 0;
      TickCount = 0;
      FCyclesBefore = 0;

      LMDHiTimer1->start();
      SimRunning = true;
      if (FastMode) SimTimer->stop();
      else SimTimer->start();

      TopSheet->Running = true;
      CurrentSheet->update();
      ShowPanelInFront();

      if (FrontPanel->AutoSave()) FrontPanel->LoadDefaultSettings(ProjectFile);
      else FrontPanel->ResetToDefault(FrontPanel->RootDesign());
      LoadStateFile(ProjectFile);

      FrontPanel->RefreshLayout(CurrentDesign);
      FrontPanel->Window()->update();
      RunAll(MainWindowHooks.ActivateServers);
    }
    // A stop asked for during the start is carried out now that the run is complete.
    CarryOutStopRequest();
    if (SimRunning && FastMode) FastLoop();
  } catch (const std::exception& e) {
    RunFailed(ErrorText(e));
  } catch (...) {
    RunFailed(UnknownErrorText());
  }
}

// ================= running =================

bool TForm1::CycleLimitReached() const {
  return FastCycleLimit > 0 && FCyclesBefore + TopSheet->CycleCounter >= FastCycleLimit;
}

void TForm1::FastLoop() {
  // The loop further out sees "Fast" again at its next test and goes on.
  if (FInFastLoop) return;
  FInFastLoop = true;
  struct TLeave {
    bool& Flag;
    ~TLeave() { Flag = false; }
  } leave{FInFastLoop};
  // Counted here, not on the top sheet's counter: nested device cycles advance that one by
  // more than one per turn and could skip every multiple of 17.
  uint32_t turns = 0;
  try {
    while (SimRunning && FastMode) {
      TopSheet->RunCycle();
      CarryOutStopRequest();
      if (SimRunning && CycleLimitReached()) {
        SB_StopClick();
        break;
      }
      if (++turns % 17 == 0) QCoreApplication::processEvents();
    }
  } catch (const std::exception& e) {
    RunFailed(ErrorText(e));
  } catch (...) {
    RunFailed(UnknownErrorText());
  }
}

void TForm1::SimTimerTimer() {
  if (InSlowTick || !TopSheet || CloseTimer->isActive()) return;
  InSlowTick = true;
  SimTimer->stop();
  try {
    ProcessEvents(100);
    if (SimRunning && !FastMode) {
      TopSheet->RunCycle();
      CarryOutStopRequest();
      ProcessEvents(100);
    }
  } catch (const std::exception& e) {
    RunFailed(ErrorText(e));
  } catch (...) {
    RunFailed(UnknownErrorText());
  }
  InSlowTick = false;
  // A switch to "Fast" inside the tick handed the run to the fast loop.
  if (SimRunning && !FastMode) SimTimer->start();
}

void TForm1::cbSpeedChange() {
  FastMode = cbSpeed->currentIndex() == 0;
  TIniFile speed(SettingsFile(ExeDir, QStringLiteral("SPEED.INI")));
  QDir().mkpath(QFileInfo(speed.FileName()).absolutePath());
  speed.WriteBool(QStringLiteral("Speed"), QStringLiteral("Fast"), FastMode);
  if (!speed.UpdateFile()) ReportWriteFailure(speed.FileName());
  if (FastMode) {
    SimTimer->stop();
    FastLoop();
  } else if (SimRunning) {
    SimTimer->start();
  }
}

QString TForm1::CycleRateText(int32_t cycles) {
  if (cycles < 10000) return QString::number(cycles) + QStringLiteral(" Hz");
  // kHz with one decimal rounded half up, as a decimal text is; with seven integer digits
  // the seven significant digits leave the decimal 0.
  const int64_t c = cycles;
  int64_t tenths = (c + 50) / 100;
  if (tenths >= 10'000'000) tenths = (c + 500) / 1000 * 10;
  return QString::number(tenths / 10) + u',' + QString::number(tenths % 10) +
         QStringLiteral(" kHz");
}

void TForm1::LMDHiTimer1Timer() {
  if (!TopSheet || CloseTimer->isActive() || !SimRunning) return;
  try {
    if (TickCount++ == 19) {
      CycleRate = TopSheet->CycleCounter;
      Status->setText(CycleRateText(CycleRate));
      Status->repaint();
      TickCount = 0;
      FCyclesBefore += TopSheet->CycleCounter;
      TopSheet->CycleCounter = 0;
    }
    TopSheet->UpdateDisplays();
    if (HintBox) {
      if (PinUnderMouse) {
        const TBauteilPin& pin = *PinUnderMouse;
        FrontPanel->SetHintBoxText(
            HintBox, pin.Name() + QStringLiteral(" = ") +
                         (pin.IsTextPin() ? pin.GetText() : ValueToText(pin.Value)));
        HintBox->show();
        HintBox->raise();
      } else {
        HintBox->hide();
      }
    }
  } catch (const std::exception& e) {
    RunFailed(ErrorText(e));
  } catch (...) {
    RunFailed(UnknownErrorText());
  }
  CarryOutStopRequest();
}

// ================= stopping =================

void TForm1::StopSimulation() {
  if (SimRunning) SB_StopClick();
}

void TForm1::SB_StopClick() {
  SimTimer->stop();
  if (!SimRunning) return;
  // Inside a cycle (a device waiting in its exchange runs nested cycles and processes
  // events) or a start, the lists in use must stay as they are until control returns.
  if (FStarting || TopSheet->CycleDepth() > 0) {
    TopSheet->StopRequested = true;
    return;
  }
  try {
    StopRun();
  } catch (const std::exception& e) {
    RunFailed(ErrorText(e));
  } catch (...) {
    RunFailed(UnknownErrorText());
  }
}

void TForm1::StopRun() {
  TopSheet->StopRequested = false;
  LMDHiTimer1->stop();
  SimRunning = false;
  const bool autoSave = FrontPanel->AutoSave();
  if (autoSave) FrontPanel->SaveDefaultSettings(ProjectFile);
  SaveStateFile(ProjectFile);

  FrontPanel->SetRunMode(false);
  if (!StandAlone) LockEditing(false);
  // The cursor of the edit mode: zoom magnifier, drawn crosshair for wiring, else the arrow.
  const uint8_t mode = CurrentSheet->EditMode;
  CurrentSheet->SetCursorNumber(mode == 0 ? 1 : mode == 2 ? -1 : 0);
  Status->setText(QStringLiteral("---"));
  // However the run ended (key, button, panel, close, error), the buttons show it.
  SB_Stop->setChecked(true);
  PlatineModeChange(CurrentSheet);

  if (TopSheet->ShowWireState) TopSheet->SetWireStateDisplay(false);
  TopSheet->EndRun();
  TopSheet->Running = false;
  CurrentSheet->update();
  FrontPanel->ShowDesign(CurrentDesign);

  RunAll(MainWindowHooks.DeactivateServers);
  if (!autoSave) FrontPanel->ResetToDefault(FrontPanel->RootDesign());
  FrontPanel->Window()->raise();
  PlatineAktTools(CurrentSheet);
}

void TForm1::ReconfigureRun(const std::function<void()>& change) {
  if (!SimRunning) {
    change();
    return;
  }
  // Inside a cycle the run lists are in use: try again once control is back in the loop.
  if (FStarting || TopSheet->CycleDepth() > 0) {
    QTimer::singleShot(0, this, [this, change] { ReconfigureRun(change); });
    return;
  }
  // The components stop, the settings change, and the run is prepared anew, so that the
  // devices' cycle callbacks, the DDE links and the nets follow the new settings.
  const bool slow = SimTimer->isActive();
  SimTimer->stop();
  TopSheet->EndRun();
  change();
  try {
    TopSheet->PrepareSimulation();
  } catch (const std::exception& e) {
    RunFailed(ErrorText(e));
    return;
  } catch (...) {
    RunFailed(UnknownErrorText());
    return;
  }
  if (slow && SimRunning) SimTimer->start();
}

void TForm1::CarryOutStopRequest() {
  if (!TopSheet || !TopSheet->StopRequested) return;
  if (FStarting || TopSheet->CycleDepth() > 0) return;
  TopSheet->StopRequested = false;
  SB_StopClick();
}

void TForm1::RunFailed(const QString& what) {
  // Report after the stop, so that the box does not wait on a running circuit.
  SB_StopClick();
  MessageBox(Lang3("Die Simulation wurde wegen eines Fehlers angehalten:\r%1",
                   "The simulation was stopped because of an error:\r%1",
                   "La simulation a été arrêtée à cause d'une erreur :\r%1")
                 .arg(what),
             QStringLiteral("Kalvoran"), TMsgType::Error, TMsgButtons::OK);
}

void TForm1::CloseTimerTimer() {
  // Still on while the close is retried: the save question was answered before the stop.
  close();
  CloseTimer->stop();
}

// ================= editing lock and display options =================

void TForm1::LockEditing(bool locked) {
  const bool enabled = !locked;
  // The command actions take their menu items and tool buttons with them.
  for (QAction* a : FCommandActions)
    if (a) a->setEnabled(enabled);
  for (QAction* top : menuBar()->actions()) {
    top->setEnabled(enabled);
    if (QMenu* menu = top->menu())
      for (QAction* a : menu->actions()) a->setEnabled(enabled);
  }
  for (QToolButton* b : {SB_Standard, SB_Verbindungen, SB_Zoom, BiboPageBtn, cb_NurText,
                         SB_Search, BiboNextBtn, BiboPrevBtn})
    b->setEnabled(enabled);
  for (TPlatine* sheet : OpenSheets) sheet->setEnabled(enabled);
  for (QWidget* w : {BiboPanel, static_cast<QWidget*>(BiboScrollBox),
                     static_cast<QWidget*>(FileListBox), static_cast<QWidget*>(MakroPathEdit)})
    w->setEnabled(enabled);
  if (Bibo) Bibo->setEnabled(enabled);
  EnableSaveCommands();
}

void TForm1::SB_Hilo1Click() {
  TopSheet->ShowWireState = SB_Hilo1->isChecked();
  if (SimRunning) TopSheet->SetWireStateDisplay(TopSheet->ShowWireState);
  FrontPanel->Window()->raise();
}

void TForm1::SB_StatusClick() {
  TopSheet->ShowComponentState = SB_Status->isChecked();
  TopSheet->SetComponentStateDisplay(TopSheet->ShowComponentState);
  FrontPanel->Window()->raise();
}

// ================= retained states =================

QString TForm1::StateFileName(const QString& projectFile) {
  const QString project =
      projectFile.isEmpty() ? ExeDir + QStringLiteral("UNSAVED.PRJ") : projectFile;
  const QString file = ExtractFileName(project);
  const QString folder = project.left(project.size() - file.size());
  const qsizetype dot = file.lastIndexOf(u'.');
  return folder + (dot < 0 ? file : file.left(dot)).toUpper() + QStringLiteral("_Default.set");
}

void TForm1::SaveStateFile(const QString& projectFile) {
  TIniFile ini(StateFileName(projectFile));
  TopSheet->SaveStates(ini);
  if (ini.Modified() && !ini.UpdateFile()) ReportWriteFailure(ini.FileName());
}

void TForm1::LoadStateFile(const QString& projectFile) {
  TIniFile ini(StateFileName(projectFile));
  TopSheet->LoadStates(ini, 0);
}
