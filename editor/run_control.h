#pragma once
// Run control: starting, driving and stopping a run in "Fast" and "Slow" mode, the display
// timer with the cycle rate and the value of the pin under the mouse, and the retained
// component states. The main window builds the controls below and gives the run what it needs
// of the window through the operations at the end.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "editor/open_project.h"

class QComboBox;
class QLabel;
class QTimer;
class QToolButton;
class QWidget;
class TBauteilPin;

class TRunControl {
 public:
  // The window the run belongs to, and the project it runs.
  TRunControl(QWidget* window, const TOpenProject& project);
  virtual ~TRunControl();

  bool FastMode = true;
  bool InSlowTick = false;
  int32_t TickCount = 0;
  TBauteilPin* PinUnderMouse = nullptr;
  // When positive, the fast loop stops the run once the top sheet has run that many cycles
  // since the start (lets a caller run a fixed number of cycles).
  int64_t FastCycleLimit = 0;

  // The controls and timers of a run.
  QToolButton* SB_Start = nullptr;
  QToolButton* SB_Stop = nullptr;
  QToolButton* SB_Hilo1 = nullptr;
  QToolButton* SB_Status = nullptr;
  QComboBox* cbSpeed = nullptr;
  QLabel* Status = nullptr;
  // The circuit view's hint box; during a run it shows the value of the pin under the mouse.
  QWidget* HintBox = nullptr;
  QTimer* LMDHiTimer1 = nullptr;  // 50 ms display timer
  QTimer* SimTimer = nullptr;     // 1 ms slow-mode cycle timer
  QTimer* CloseTimer = nullptr;   // 1000 ms close retry

  void RunSimulation();
  // The project as it is, in "Backup.prj" of the program folder (each run start keeps one).
  void WriteBackup();
  void StartSimulation();
  void StopSimulation();
  void SB_StopClick();
  void FastLoop();
  void SimTimerTimer();
  void LMDHiTimer1Timer();
  void cbSpeedChange();
  void CloseTimerTimer();
  // Keeps the run going inside the event loop of a box that waits for the user's answer,
  // until `open` turns false: the loops further out wait for the box meanwhile.
  void RunWhileBoxOpen(const bool& open);
  // A run is on or starting: nothing may change the project (commands, keys, palette).
  bool EditingLocked() const;
  // Runs a change of settings; during a run it is held meanwhile as a start holds it, and the
  // components the change touched start again after it (the others, and the recordings, go on
  // through it). One change at a time: asked for inside a cycle or a start it waits for the outermost
  // loop, and a second request while one waits or is open is that one.
  void ReconfigureRun(const std::function<void()>& change);
  void SaveStateFile(const QString& projectFile);
  void LoadStateFile(const QString& projectFile);
  void SB_Hilo1Click();
  void SB_StatusClick();
  // The retained-state file of a project ("" = unsaved).
  static QString StateFileName(const QString& projectFile);
  // The cycle-rate text of the status label: "9999 Hz", "10,0 kHz".
  static QString CycleRateText(int32_t cycles);

  // What a run needs of the window.
  // Writes the project as Save does, without making it the project file.
  virtual void WriteSideFile(const QString& fileName) = 0;
  // Refuses or allows every command and palette action that changes the project.
  virtual void LockEditing(bool locked) = 0;
  virtual void ShowPanelInFront() = 0;
  // The sheet's edit mode and its tools, as the window shows them.
  virtual void PlatineModeChange(TPlatine* sender) = 0;
  virtual void PlatineAktTools(TPlatine* sender) = 0;

 private:
  QWidget* FWindow;
  const TOpenProject& FProject;
  // Set from the first step of a start until the run is under way, and while a run is
  // reconfigured: a second start is refused, and so are closes of and user input to the main
  // window and the front panel, which the event processing would otherwise run on half-built
  // lists.
  bool FStarting = false;
  // A fast loop runs further out; a switch back to "Fast" lets that one go on.
  bool FInFastLoop = false;
  // While a fast loop runs inside a box's event loop, the box's open flag: that loop ends with
  // the box. Outside any box it points at a constant true.
  static constexpr bool kNoBox = true;
  const bool* FBoxOpen = &kNoBox;
  // Top-level cycles since the start, up to the last reset of the top sheet's counter.
  int64_t FCyclesBefore = 0;
  // A change of settings is under way (its dialog is open, or the run is prepared again).
  bool FReconfiguring = false;
  // A change of settings asked for inside a cycle or a start, carried out when it is over.
  std::function<void()> FPendingChange;
  // The stop steps; SB_StopClick defers them while a cycle or the start is under way.
  void StopRun();
  // Carries out a deferred stop, else a waiting change of settings, once no cycle and no start
  // is under way.
  void CarryOutRequests();
  // Stops the run (deferred when needed) and reports what left a cycle, a tick or the start.
  void RunFailed(const QString& what);
  // What the run's failures and its stops said, in one box; nothing when nothing failed.
  void ReportFailures();
  // Said at the run's end: what ended the run (first), then what its stops threw.
  QStringList FFailures;
  // The run ended because of a failure, not at the user's request.
  bool FRunFailed = false;
  // After the components' start, and when a device warns during the run: the status bar names
  // the devices that run without their port or library (a box would stop nothing and tell no
  // more) and what the devices said of the run; with nothing to say, it is cleared.
  void ShowUnopenedDevices();
  bool CycleLimitReached() const;
};
