// Everything runs on the main thread, and both modes process pending events while the
// circuit runs, so any handler may run between two cycles or inside a device's nested
// cycles. Three rules keep that safe: a start refuses what its own event processing lets
// through, a stop that arrives inside a cycle waits until the outermost cycle has returned,
// and no exception of a cycle or a tick leaves the handler that ran it.
#include "editor/run_control.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <exception>
#include <utility>

#include "core/globals.h"
#include "core/routines.h"
#include "core/run_failure.h"
#include "core/write_failure.h"
#include "editor/front_panel_link.h"
#include "editor/main_window_hooks.h"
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

// The main window's status bar, when it has one: a window that never had anything to say there
// gets none.
QStatusBar* StatusBarOf(QWidget* window) {
  return window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void ProcessEvents(int times) {
  for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
}

// The pending events of a turn of the fast loop. Posted events (queued calls, work handed over
// by other threads) are sent every time: that costs nanoseconds. A whole round of the event
// loop, which also asks the window system, the timers and the sockets, costs microseconds,
// dozens of cycles of a small circuit: it runs at the first turn and then once a fifth of a
// millisecond has passed since the last one, so that input, timers and sockets wait at most
// that much longer.
class TFastLoopEvents {
 public:
  void Process() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (FRoundDone && now - FLastRound < std::chrono::microseconds(200)) {
      QCoreApplication::sendPostedEvents();
      return;
    }
    QCoreApplication::processEvents();
    FRoundDone = true;
    FLastRound = Clock::now();
  }

 private:
  bool FRoundDone = false;
  std::chrono::steady_clock::time_point FLastRound;
};

}  // namespace

TRunControl::TRunControl(QWidget* window, const TOpenProject& project)
    : FWindow(window), FProject(project) {
  SetBoxWaitHook([this](const bool& open) { RunWhileBoxOpen(open); });
  MainWindowHooks.DeviceWarned = [this] { ShowUnopenedDevices(); };
}

TRunControl::~TRunControl() {
  SetBoxWaitHook({});
  MainWindowHooks.DeviceWarned = nullptr;
}

bool TRunControl::EditingLocked() const { return SimRunning || FStarting; }

// ================= starting =================

void TRunControl::StartSimulation() {
  if (SimRunning || FStarting) return;
  SB_Start->setChecked(true);
  RunSimulation();
}

void TRunControl::WriteBackup() { WriteSideFile(ExeDir + QStringLiteral("Backup.prj")); }

void TRunControl::RunSimulation() {
  if (FStarting || !FProject.TopSheet) return;
  try {
    // A stop pending for a run under way stays; one left from an earlier run goes.
    if (!SimRunning) FProject.TopSheet->StopRequested = false;
    {
      TStartGuard guard(FStarting, FWindow, FrontPanel->Window(), SB_Stop,
                        FProject.TopSheet->StopRequested);
      if (!StandAlone) {
        WriteBackup();
      } else if (MainWindowHooks.LoadHardwareIni) {
        MainWindowHooks.LoadHardwareIni(1);
      }
      if (SimRunning) return;
      // The run takes the sheets as they are: a wire being drawn ends.
      FProject.EndWires();

      Status->setText(QStringLiteral("Start..."));
      Status->repaint();
      {
        TWaitCursor wait;
        // A deletion before this start may have taken the pin of the last hint with it, and
        // the preparation moves pins.
        PinUnderMouse = nullptr;
        try {
          // The panel's values before the components start: a knob or switch set before the
          // run is what the devices take at their start and first exchange. Not before the
          // components are prepared: a preparation fills what the values choose from (the set
          // list's files).
          FProject.TopSheet->PrepareSimulation([this] {
            if (FrontPanel->AutoSave()) FrontPanel->LoadDefaultSettings(FProject.ProjectFile);
            else FrontPanel->ResetToDefault(FrontPanel->RootDesign());
          });
        } catch (...) {
          // Whatever got its start gets its stop, and the pools let go of what the starts took;
          // the lists are rebuilt by the next start.
          FFailures << FProject.TopSheet->EndRun();
          RunAll(MainWindowHooks.DeactivateServers);
          Status->setText(QStringLiteral("---"));
          throw;
        }
        CycleRate = 0;
      }
      ShowUnopenedDevices();
      FrontPanel->DeselectAll(FProject.CurrentDesign);
      FrontPanel->RestoreZOrder(FProject.CurrentDesign);

      FrontPanel->SetRunMode(true);
      LockEditing(true);
      FProject.CurrentSheet->SetCursorNumber(1);
      ShowPanelInFront();

      FProject.TopSheet->CycleCounter = 0;
      TickCount = 0;
      FCyclesBefore = 0;

      LMDHiTimer1->start();
      SimRunning = true;
      if (FastMode) SimTimer->stop();
      else SimTimer->start();

      FProject.TopSheet->Running = true;
      FProject.CurrentSheet->update();
      ShowPanelInFront();

      LoadStateFile(FProject.ProjectFile);

      FrontPanel->RefreshLayout(FProject.CurrentDesign);
      FrontPanel->Window()->update();
      RunAll(MainWindowHooks.ActivateServers);
    }
    // A stop asked for during the start is carried out now that the run is complete.
    CarryOutRequests();
    if (SimRunning && FastMode) FastLoop();
  } catch (...) {
    RunFailed(CaughtText());
  }
}

// ================= running =================

bool TRunControl::CycleLimitReached() const {
  return FastCycleLimit > 0 && FCyclesBefore + FProject.TopSheet->CycleCounter >= FastCycleLimit;
}

void TRunControl::FastLoop() {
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
  TFastLoopEvents events;
  try {
    while (SimRunning && FastMode && *FBoxOpen) {
      FProject.TopSheet->RunCycle();
      CarryOutRequests();
      if (SimRunning && CycleLimitReached()) {
        SB_StopClick();
        break;
      }
      if (++turns % 17 == 0) events.Process();
    }
  } catch (...) {
    RunFailed(CaughtText());
  }
}

void TRunControl::SimTimerTimer() {
  if (InSlowTick || !FProject.TopSheet || CloseTimer->isActive()) return;
  InSlowTick = true;
  SimTimer->stop();
  try {
    ProcessEvents(100);
    if (SimRunning && !FastMode) {
      FProject.TopSheet->RunCycle();
      CarryOutRequests();
      ProcessEvents(100);
    }
  } catch (...) {
    RunFailed(CaughtText());
  }
  InSlowTick = false;
  // A switch to "Fast" inside the tick handed the run to the fast loop.
  if (SimRunning && !FastMode) SimTimer->start();
}

void TRunControl::RunWhileBoxOpen(const bool& open) {
  // A box that a cycle, a start or a reconfiguration opened stays without cycles: what opened
  // it waits for the answer and must not be stepped again meanwhile.
  if (!SimRunning || FStarting || !FProject.TopSheet || FProject.TopSheet->CycleDepth() > 0)
    return;
  // The loop or tick that opened the box waits for it; in here the run goes on as it would
  // there, ending with the box.
  const bool tickHeld = std::exchange(InSlowTick, false);
  const bool loopHeld = std::exchange(FInFastLoop, false);
  const bool* outerBox = std::exchange(FBoxOpen, &open);
  const bool timerWasOn = SimTimer->isActive();
  if (!FastMode) SimTimer->start();
  while (open && SimRunning) {
    if (FastMode) FastLoop();
    else QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  InSlowTick = tickHeld;
  FInFastLoop = loopHeld;
  FBoxOpen = outerBox;
  // The timer as the box found it: whatever had stopped it (a held tick) starts it again.
  if (!timerWasOn) SimTimer->stop();
}

void TRunControl::cbSpeedChange() {
  FastMode = cbSpeed->currentIndex() == 0;
  TIniFile speed(SettingsFile(ExeDir, QStringLiteral("SPEED.INI")));
  QDir().mkpath(QFileInfo(speed.FileName()).absolutePath());
  speed.WriteBool(QStringLiteral("Speed"), QStringLiteral("Fast"), FastMode);
  if (!speed.UpdateFile()) ReportWriteFailure(speed.FileName(), speed.ErrorString());
  if (FastMode) {
    SimTimer->stop();
    FastLoop();
  } else if (SimRunning) {
    SimTimer->start();
  }
}

QString TRunControl::CycleRateText(int32_t cycles) {
  if (cycles < 10000) return QString::number(cycles) + QStringLiteral(" Hz");
  // kHz with one decimal rounded half up, as a decimal text is; with seven integer digits
  // the seven significant digits leave the decimal 0.
  const int64_t c = cycles;
  int64_t tenths = (c + 50) / 100;
  if (tenths >= 10'000'000) tenths = (c + 500) / 1000 * 10;
  return QString::number(tenths / 10) + u',' + QString::number(tenths % 10) +
         QStringLiteral(" kHz");
}

void TRunControl::LMDHiTimer1Timer() {
  if (!FProject.TopSheet || CloseTimer->isActive() || !SimRunning) return;
  try {
    if (TickCount++ == 19) {
      CycleRate = FProject.TopSheet->CycleCounter;
      Status->setText(CycleRateText(CycleRate));
      Status->repaint();
      TickCount = 0;
      FCyclesBefore += FProject.TopSheet->CycleCounter;
      FProject.TopSheet->CycleCounter = 0;
    }
    FProject.TopSheet->UpdateDisplays();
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
  } catch (...) {
    RunFailed(CaughtText());
  }
  CarryOutRequests();
}

void TRunControl::ShowUnopenedDevices() {
  auto* window = qobject_cast<QMainWindow*>(FWindow);
  if (!window || !MainWindowHooks.UnopenedDevices) return;
  const QStringList devices = MainWindowHooks.UnopenedDevices(*FProject.TopSheet);
  QStringList said = MainWindowHooks.DeviceWarnings
                         ? MainWindowHooks.DeviceWarnings(*FProject.TopSheet)
                         : QStringList();
  if (!devices.isEmpty())
    said.prepend(Lang3("Ohne Verbindung (Anschluss oder Treiberbibliothek nicht geöffnet): %1",
                       "Not connected (port or driver library could not be opened): %1",
                       "Non connecté (port ou bibliothèque du pilote non ouvert) : %1")
                     .arg(devices.join(QStringLiteral(", "))));
  if (said.isEmpty()) {
    if (QStatusBar* bar = StatusBarOf(FWindow)) bar->clearMessage();
    return;
  }
  window->statusBar()->showMessage(said.join(QStringLiteral("; ")));
}

// ================= stopping =================

void TRunControl::StopSimulation() {
  if (SimRunning) SB_StopClick();
}

void TRunControl::SB_StopClick() {
  SimTimer->stop();
  if (!SimRunning) return;
  // Inside a cycle (a device waiting in its exchange runs nested cycles and processes
  // events) or a start, the lists in use must stay as they are until control returns.
  if (FStarting || FProject.TopSheet->CycleDepth() > 0) {
    FProject.TopSheet->StopRequested = true;
    return;
  }
  try {
    StopRun();
  } catch (...) {
    RunFailed(CaughtText());
  }
}

void TRunControl::StopRun() {
  FProject.TopSheet->StopRequested = false;
  // A change of settings belongs to the run.
  FPendingChange = nullptr;
  LMDHiTimer1->stop();
  SimRunning = false;
  const bool autoSave = FrontPanel->AutoSave();
  SaveStateFile(FProject.ProjectFile);

  FrontPanel->SetRunMode(false);
  if (!StandAlone) LockEditing(false);
  // The cursor of the edit mode: zoom magnifier, drawn crosshair for wiring, else the arrow.
  const uint8_t mode = FProject.CurrentSheet->EditMode;
  FProject.CurrentSheet->SetCursorNumber(mode == 0 ? 1 : mode == 2 ? -1 : 0);
  Status->setText(QStringLiteral("---"));
  if (QStatusBar* bar = StatusBarOf(FWindow)) bar->clearMessage();
  // However the run ended (key, button, panel, close, error), the buttons show it.
  SB_Stop->setChecked(true);
  PlatineModeChange(FProject.CurrentSheet);

  if (FProject.TopSheet->ShowWireState) FProject.TopSheet->SetWireStateDisplay(false);
  FFailures << FProject.TopSheet->EndRun();
  FProject.TopSheet->Running = false;
  FProject.CurrentSheet->update();
  FrontPanel->ShowDesign(FProject.CurrentDesign);

  RunAll(MainWindowHooks.DeactivateServers);
  if (!autoSave) FrontPanel->ResetToDefault(FrontPanel->RootDesign());
  FrontPanel->Window()->raise();
  PlatineAktTools(FProject.CurrentSheet);
  ReportFailures();
}

void TRunControl::ReconfigureRun(const std::function<void()>& change) {
  if (!SimRunning) {
    change();
    return;
  }
  // What is asked for is open already, or waits.
  if (FReconfiguring || FPendingChange) return;
  // Inside a cycle the run lists are in use: it waits until control is back in the loop.
  if (FStarting || FProject.TopSheet->CycleDepth() > 0) {
    FPendingChange = change;
    return;
  }
  // The settings change while the run is held as at its start: a box in the dialog steps no
  // component, and a stop waits until the change is over. Only the components the change
  // touched start again.
  const bool slow = SimTimer->isActive();
  SimTimer->stop();
  try {
    {
      const QScopedValueRollback reconfiguring(FReconfiguring, true);
      TStartGuard guard(FStarting, FWindow, FrontPanel->Window(), SB_Stop,
                        FProject.TopSheet->StopRequested);
      if (FProject.TopSheet->ChangeDuringRun(change)) ShowUnopenedDevices();
    }
    CarryOutRequests();
  } catch (...) {
    RunFailed(CaughtText());
    return;
  }
  if (slow && SimRunning) SimTimer->start();
}

void TRunControl::CarryOutRequests() {
  if (!FProject.TopSheet || FStarting || FProject.TopSheet->CycleDepth() > 0) return;
  if (std::exchange(FProject.TopSheet->StopRequested, false)) {
    SB_StopClick();
  } else if (FPendingChange) {
    ReconfigureRun(std::exchange(FPendingChange, {}));
  }
}

void TRunControl::RunFailed(const QString& what) {
  FFailures.prepend(what);
  FRunFailed = true;
  // The stop says it, with what the stops met; without a run to stop, it is said now.
  SB_StopClick();
  if (!SimRunning) ReportFailures();
}

void TRunControl::ReportFailures() {
  // One fault is said once, however many places met it.
  FFailures.removeDuplicates();
  FFailures.removeAll(QString());
  const QStringList failures = std::exchange(FFailures, {});
  if (failures.isEmpty()) {
    FRunFailed = false;
    return;
  }
  const QString text =
      std::exchange(FRunFailed, false)
          ? Lang3("Die Simulation wurde wegen eines Fehlers angehalten:\r%1",
                  "The simulation was stopped because of an error:\r%1",
                  "La simulation a été arrêtée à cause d'une erreur :\r%1")
          : Lang3("Beim Anhalten der Simulation trat ein Fehler auf:\r%1",
                  "An error occurred while the simulation was stopped:\r%1",
                  "Une erreur s'est produite à l'arrêt de la simulation :\r%1");
  MessageBox(text.arg(failures.join(u'\r')), QStringLiteral("Kalvoran"), TMsgType::Error,
             TMsgButtons::OK);
}

void TRunControl::CloseTimerTimer() {
  // Still on while the close is retried: the save question was answered before the stop.
  FWindow->close();
  CloseTimer->stop();
}

// ================= display options =================

void TRunControl::SB_Hilo1Click() {
  FProject.TopSheet->ShowWireState = SB_Hilo1->isChecked();
  if (SimRunning) FProject.TopSheet->SetWireStateDisplay(FProject.TopSheet->ShowWireState);
  FrontPanel->Window()->raise();
}

void TRunControl::SB_StatusClick() {
  FProject.TopSheet->ShowComponentState = SB_Status->isChecked();
  FProject.TopSheet->SetComponentStateDisplay(FProject.TopSheet->ShowComponentState);
  FrontPanel->Window()->raise();
}

// ================= retained states =================

QString TRunControl::StateFileName(const QString& projectFile) {
  const QString project =
      projectFile.isEmpty() ? ExeDir + QStringLiteral("UNSAVED.PRJ") : projectFile;
  const QString file = ExtractFileName(project);
  const QString folder = project.left(project.size() - file.size());
  const qsizetype dot = file.lastIndexOf(u'.');
  return folder + (dot < 0 ? file : file.left(dot)).toUpper() + QStringLiteral("_Default.set");
}

void TRunControl::SaveStateFile(const QString& projectFile) {
  // The panel's last setting shares the file with the retained states: one write, so that a
  // file that cannot be written is said once.
  TIniFile ini(StateFileName(projectFile));
  if (FrontPanel->AutoSave()) FrontPanel->WriteDefaultSettings(ini);
  FProject.TopSheet->SaveStates(ini);
  if (ini.Modified() && !ini.UpdateFile()) ReportWriteFailure(ini.FileName(), ini.ErrorString());
}

void TRunControl::LoadStateFile(const QString& projectFile) {
  TIniFile ini(StateFileName(projectFile));
  FProject.TopSheet->LoadStates(ini, 0);
}
