#pragma once
// TForm1, the main window: menus, tool bar, the palette pane and the circuit view with its
// tabs. It builds and tears down everything that lives as long as the program (settings files,
// class registry, top sheet, palette), reads and writes whole-circuit files, answers every
// event of every circuit sheet, and starts, drives and stops a run.
//
// Its definitions are spread over several sources by subject: main_window.cpp (start-up,
// shutdown, settings, commands, keyboard and circuit view), palette_commands.cpp and
// project_files.cpp (palette pages, quick search, files), run_control.cpp and
// sheet_events.cpp (runs, retained states, sheet events, macro levels and tabs).
#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/component.h"
#include "editor/front_panel_link.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabBar;
class QTimer;
class QToolButton;
class QTranslator;
class TBauteilPin;
class TBibo;
class TCanvas;
class TIniFile;
class TMakro;
class TMemoryStream;
class TPlatine;
class TReader;
class TScrollBoxEx;
class TSList;
class QPrinter;
class TCompiler;
class TStream;
class TWriter;

// Services of libraries below the editor (communication pools, port-access driver, device
// drivers, dialogs of later subsystems) that the main window calls at fixed points of its
// life. The libraries that provide them fill these lists at start-up; an empty list or an
// unset function means the service does not exist in this build.
struct TMainWindowHooks {
  using TActions = std::vector<std::function<void()>>;
  // Every library's class registration, run at start-up after the editor's own classes.
  TActions RegisterClasses;
  // Port-access driver service: install and start; stop and remove. Results are ignored.
  TActions StartPortDriver;
  TActions StopPortDriver;
  // Shared communication objects (MIDI manager, serial ports, TCP pools): created at
  // start-up, freed at close.
  TActions CreateCommunication;
  TActions FreeCommunication;
  // Setup and HID system libraries, bound at start-up and unbound at close.
  TActions BindSystemLibraries;
  TActions UnbindSystemLibraries;
  // Vendor libraries loaded by device drivers, unloaded when the main window is destroyed.
  TActions UnloadVendorLibraries;
  // At close in design mode: tells the help viewer to quit.
  TActions QuitHelp;
  // TCP server pools at run start and stop (stop also empties the client lists).
  TActions ActivateServers;
  TActions DeactivateServers;
  // The maker's information of a hardware component's device.
  std::function<void(TBauteil* component)> ShowManufacturerInfo;
  // Hardware INI of a stand-alone application (level counter given).
  std::function<void(int32_t level)> LoadHardwareIni;
  std::function<void(int32_t level)> SaveHardwareIni;
  // Dialogs and windows of later subsystems.
  // The hardware connections dialog on a hardware INI file; true when confirmed.
  std::function<bool(const QString& iniFile)> ShowHardwareDialog;
  // The supported-hardware viewer library: loads it, calls its entry point and frees it.
  std::function<void()> ShowSupportedHardware;
};

// Runs every set action of a hook list.
void RunAll(const TMainWindowHooks::TActions& actions);

inline TMainWindowHooks MainWindowHooks;

// The front-panel window as the main window sees it; installed by the program entry.
inline TFrontPanelLink* FrontPanel = nullptr;

// One library page of the palette.
struct LibraryPage {
  QString Caption;   // at most 30 characters, current language
  QString FileName;  // at most 20 characters, in LibraryDir
  uint8_t Group = 0;  // 0 panel elements, 1 logic, 2 analog, 3 miscellaneous, 4 hardware
};
inline constexpr int32_t LibraryPageCount = 52;

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ================= start-up, shutdown and settings =================
  void FormCreate();
  void FormShow();
  // False refuses the close.
  bool FormCloseQuery();
  void FormDestroy();
  void StartPortDriver();
  void StopPortDriver();
  void CloseRuntime();
  void LoadToolbarImages();
  TPaletteEntries CreateColorPalette();
  // A tool-bar or palette picture by its resource name ("NEU", "GATTER", "MAKRO", ...).
  static QIcon Glyph(const QString& name);
  // The file name the command-line parameters give (joined up to the first empty one), with
  // " /RUN" (any letter case) taken out; runAfterLoad tells whether it was there.
  static QString JoinCommandLine(const QStringList& params, bool& runAfterLoad);
  void RegisterComponentClasses();
  // Qt's own texts (standard buttons, file dialogs) in the chosen language.
  void LoadQtTranslations();
  // The program file (its name decides the stand-alone mode, its folder is ExeDir) and the
  // command-line parameters after it; the constructor takes both from the application.
  QString ProgramFile;
  QStringList CommandLine;
  // Milliseconds the splash stays up at start in design mode.
  static inline int32_t SplashWaitMs = 800;

  int32_t Edition = 2;
  std::unique_ptr<TIniFile> SettingsIni;
  TPaletteEntries ColorPalette{};
  std::unique_ptr<TMemoryStream> ClipboardStream;
  bool UpdateInfo = false;
  bool RunAfterLoad = false;
  bool KeyComboDown = false;

  // ================= project, macro and library files =================
  std::array<uint8_t, 5> FileHeader{2, 0, 0, 42, 0};
  QString ProjectFile;
  bool RandomPrefix = false;
  uint8_t FileVersion = 42;
  bool Loading = false;
  std::array<QString, 4> History;
  QString MacroDir;
  QString LibraryDir;

  void WriteFileHeader(TStream& stream, TWriter& writer);
  bool ReadFileHeader(TStream& stream, TReader& reader);
  void ReadLibraryHeader(TStream& stream, TReader& reader);
  void SaveToFile(const QString& fileName);
  // Writes the file as Save does, but it neither becomes the project file nor enters the
  // recent-files list: for side files such as the run-start backup and the stand-alone project.
  void WriteSideFile(const QString& fileName);
  // The project stays as it was when the file cannot be read whole.
  void LoadFromFile(const QString& fileName);
  void InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet);
  // What the save question asks about, in design mode: the project differs from the one last
  // opened, saved or started new.
  bool HasUnsavedChanges();
  bool QuerySaveChanges();
  void NewProject();
  void SetProjectName(const QString& name);
  void AddToHistory(const QString& name);
  void LoadHistory();
  void ShowHistory();
  void KeepPanelOnScreen();
  void KeepFormsOnScreen();
  void DateiNeuBtnClick();
  void ffnen2Click();
  void Beispiele1Click();
  void Speichern1Click();
  void Speichernals1Click();
  void MakroSpeichern1Click();
  void Makroimportieren1Click();
  void HistoryClick(int32_t index);  // 0..3

  // ================= palette pages, macro page and quick search =================
  std::array<LibraryPage, LibraryPageCount> LibraryPages;
  QStringList SearchTexts;
  QStringList SearchClasses;
  TMakro* ContextMacro = nullptr;
  TDesign* MacroPageDesign = nullptr;

  void InitLibraryPages();
  void AddLibraryPageItem(int32_t n);
  // nullptr selects page 16.
  void SelectLibraryPage(QAction* item);
  void NextLibraryPage();
  void PrevLibraryPage();
  // (-1, -1) when the page shown has no item.
  void FindLibraryPageItem(int32_t& group, int32_t& item);
  void MakroClick();
  void MakroPathEditChange();
  void PopupBiboPopup();
  void Del1Click();
  void BiboDropComponent(TBibo* sender);
  void BiboOpenMacro(TBibo* sender);
  void BuildSearchList();
  void SearchBtnClick();
  void SearchEditChange();
  void SearchAddClick();
  void SearchResultDblClick();
  void CB_NurTextClick();
  void CloseBiboClick();

  // ================= run control and retained states =================
  bool FastMode = true;
  bool InSlowTick = false;
  int32_t TickCount = 0;
  TBauteilPin* PinUnderMouse = nullptr;
  // When positive, the fast loop stops the run once the top sheet has run that many cycles
  // since the start (lets a caller run a fixed number of cycles).
  int64_t FastCycleLimit = 0;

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
  // Ends the program as a logout or a kill asks, without a question nobody would answer: the
  // changes the save question would ask about are kept in the backup project first.
  void CloseWithoutQuestion();
  void LockEditing(bool locked);
  void SaveStateFile(const QString& projectFile);
  void LoadStateFile(const QString& projectFile);
  void SB_Hilo1Click();
  void SB_StatusClick();
  // The retained-state file of a project ("" = unsaved).
  static QString StateFileName(const QString& projectFile);
  // The cycle-rate text of the status label: "9999 Hz", "10,0 kHz".
  static QString CycleRateText(int32_t cycles);

  // ================= sheet events, macro levels and tabs =================
  TPlatine* TopSheet = nullptr;
  TPlatine* CurrentSheet = nullptr;
  std::vector<TPlatine*> OpenSheets;
  TDesign* CurrentDesign = nullptr;

  // A new sheet in the circuit view (a hidden child of ScrollBox->viewport()); the main window
  // owns the top sheet, a macro owns its sub-sheet.
  std::unique_ptr<TPlatine> CreateSheet();
  // Makes the sheet the content the circuit view shows and scrolls; the sheet shown before
  // stays a hidden child of the view.
  void ShowInCircuitView(TPlatine* sheet);
  void PlatineNeuesBauteil(TPlatine* sheet, TBauteil* component, uint8_t fileVersion,
                           TReader& reader, TStream& stream);
  void PlatineWriteFPDaten(TPlatine* sheet, TBauteil* component, TWriter& writer,
                           TStream& stream);
  void PlatineEntferneBauteil(TPlatine* sheet, TBauteil* component);
  void PlatineNeuesMakro(TMakro* macro, TStream& stream, TPlatine* sheet, TReader& reader);
  // macro nullptr creates a new one (labelled after fileName) and appends it to the sheet.
  void LoadMacro(TMakro* macro, TStream& stream, const QString& fileName, uint8_t fileVersion,
                 TPlatine* sheet, TReader& reader);
  void MacroRenamed(TMakro* macro);
  void OpenMacroSheet(TMakro* macro);
  void ShowSheet(int32_t index);
  void CloseMacroTab();
  void ShowMacroDesigns(TPlatine* sheet);
  void TabSetChange(int32_t index);
  void NextTabClick();
  void EditMacroClick();

  // ================= commands, keyboard and circuit view =================
  void TranslateUI();
  // Runs a command's handler, as its menu item, tool button, pop-up item and key do: a
  // command that changes the project is refused while a run is on.
  void Perform(void (TForm1::*handler)());
  // A run is on or starting: nothing may change the project (commands, keys, palette).
  bool EditingLocked() const;
  // Virtual-key code and modifier bits (platform/keys.h).
  bool FormKeyDown(uint16_t key, uint8_t shift);
  void FormKeyUp(uint16_t key, uint8_t shift);
  void CutClick();
  void CopyClick();
  void PasteClick();
  void DuplicateClick();
  void DeleteClick();
  void SelectAllClick();
  void ZoomAllClick();
  void ZoomObjectsClick();
  void ZoomMarkedClick();
  void CleanUpClick();
  void ToFrontClick();
  void ToBackClick();
  void PropertiesClick();
  void FlipClick();
  void NewTextClick();
  void FileMenuPopup();
  // Save and Save As follow the tab shown and the editing lock.
  void EnableSaveCommands();
  void EditMenuPopup();
  void OptionsMenuPopup();
  void PanelMenuPopup();
  void WindowMenuPopup();
  void PlatineAktTools(TPlatine* sender);
  void PlatinePopupRequest(TPlatine* sender);
  void PlatineModeChange(TPlatine* sender);
  void PlatineChange(TPlatine* sender);
  void PanelAddClick();
  // Front-panel menu: properties, delete the current panel, print, copy.
  void FPEigenschaften1Click();
  void FPLoeschen1Click();
  void FPDrucken1Click();
  void FPKopieren1Click();
  // File menu: print the circuit, compiler, quit; help menu: hardware viewer, update, info.
  void Drucken1Click();
  // ---- circuit printing ----
  // Draws the current sheet into the area: on the printer at the stored origin, or into the
  // preview box at the preview's image position (centred when asked), which is stored.
  void PrintCircuit(TCanvas& canvas, QSize area, TPoint* previewOffset, bool centred,
                    bool blackWhite);
  void PrintCircuitOn(QPrinter& printer);
  void PreviewZoomChange(int32_t position);
  void Compilieren1Click();
  // ---- stand-alone compiler ----
  void CompileProject(bool start);
  // False when the user declines an existing folder or it cannot be made.
  bool PrepareTargetFolder(const QString& folder);
  void BuildStandalone(const QString& exeFile);
  void CopyProjectFiles(TPlatine* sheet, const QString& folder);
  // Copies a file the project names into the folder, keeping its name.
  void CopyNamedFile(const QString& name, const QString& folder);
  // Copies one file, logging it in the status list; a failure is counted in CompileErrors.
  bool CopyLogged(const QString& source, const QString& destination);
  TCompiler* CompilerDlg = nullptr;
  int32_t CompileErrors = 0;
  void Beenden1Click();
  void UnterstuetzteHardware1Click();
  void InternetUpdate1Click();
  // At start with automatic notification: the updater shows only for a newer update.
  void AutoUpdateCheck();
  void Info1Click();
  void ShowPanelClick();
  void ShowPanelInFront();
  void Bauteileinstellungenbersicht1Click();
  void ConfigureApplicationAtRuntime();
  void ConfigureHardwareAtRuntime();
  // The devices' selections through a private temporary hardware INI and the dialog.
  void Hardwareverbindungen1Click();
  // Runs a change of settings; during a run the components stop before it and the run is
  // prepared anew after it, at the outermost loop.
  void ReconfigureRun(const std::function<void()>& change);
  void HelpContentsClick();
  void ComponentHelpClick();
  void MoreInfoClick();
  void ForumClick();
  // tag 1 select, 2 zoom, 3 wiring.
  void SpeedBtnClick(int32_t tag);
  void RecentreZoomIn();
  void RecentreZoomOut();
  void SB_RasterClick();
  void HintsMenuClick();
  void SB_HintClick();
  void SB_SListClick();
  // Adds the lines of the sheet's components, counted by palette entry, to the list window;
  // every line starts with `indent` blanks.
  void BuildPartsList(TPlatine* sheet, int32_t indent);
  TSList* SList = nullptr;
  void StoreScrollPosition();
  void ScrollboxMouseDown(Qt::MouseButton button, QPoint viewPoint);
  void ScrollboxMouseUp(Qt::MouseButton button, QPoint viewPoint);
  void ScrollboxMouseMove(Qt::KeyboardModifiers modifiers, QPoint viewPoint);
  void WMRedrawComponent(TBauteil* component);
  // nullptr or an empty text hides the hint box.
  void WMComponentHint(const QString* text);
  // The mouse left the circuit view or the window lost the keyboard: no hint, no pin value.
  void HideCircuitHint();
  void AppIdle();

  // ================= widgets =================
  QMenu* DateiMenu = nullptr;
  QMenu* BearbeitenMenu = nullptr;
  QMenu* FrontplatteMenu = nullptr;
  QMenu* KonfigurationMenu = nullptr;
  QMenu* OptionenMenu = nullptr;
  QMenu* FensterMenu = nullptr;
  QMenu* HilfeMenu = nullptr;
  QAction* Neu1 = nullptr;
  QAction* ffnen2 = nullptr;
  QAction* Speichern1 = nullptr;
  QAction* Speichernals1 = nullptr;
  QAction* Beispiele1 = nullptr;
  QAction* Makroimportieren1 = nullptr;
  QAction* MakroSpeichern1 = nullptr;
  QAction* Drucken1 = nullptr;
  QAction* Compilieren1 = nullptr;
  QAction* CompileSeparator = nullptr;
  QAction* HistorySeparator = nullptr;
  std::array<QAction*, 4> HistoryItems{};
  QAction* Beenden1 = nullptr;
  QAction* Ausschneiden1 = nullptr;
  QAction* Kopieren1 = nullptr;
  QAction* Einfuegen1 = nullptr;
  QAction* Duplizieren1 = nullptr;
  QAction* Allesauswaehlen1 = nullptr;
  QAction* Aufraeumen1 = nullptr;
  QAction* Loeschen1 = nullptr;
  QAction* Nachvorne1 = nullptr;
  QAction* Nachhinten1 = nullptr;
  QAction* FPEigenschaften1 = nullptr;
  QAction* FPHinzufuegen1 = nullptr;
  QAction* FPLoeschen1 = nullptr;
  QAction* FPAnzeigen1 = nullptr;
  QAction* FPDrucken1 = nullptr;
  QAction* FPKopieren1 = nullptr;
  QAction* Anwendung1 = nullptr;
  QAction* Hardware1 = nullptr;
  QAction* Raster1 = nullptr;
  QAction* Hinweistexte1 = nullptr;
  QAction* Stueckliste1 = nullptr;
  QAction* Naechstes1 = nullptr;
  QAction* Makrofensterschliessen1 = nullptr;
  QAction* Hilfethemen1 = nullptr;
  QAction* UnterstuetzteHardware1 = nullptr;
  QAction* InternetUpdate1 = nullptr;
  QAction* InternetForum1 = nullptr;
  QAction* Info1 = nullptr;
  // Component pop-up.
  QMenu* BauteilMenu = nullptr;
  QAction* PopCut = nullptr;
  QAction* PopCopy = nullptr;
  QAction* PopPaste = nullptr;
  QAction* PopDuplicate = nullptr;
  QAction* PopDelete = nullptr;
  QAction* PopToFront = nullptr;
  QAction* PopToBack = nullptr;
  QAction* PopFlip = nullptr;
  QAction* PopProperties = nullptr;
  QAction* PopEditMacro = nullptr;
  QAction* PopHelp = nullptr;
  QAction* PopMoreInfo = nullptr;
  // Tool bar: every tool-bar control lies on ToolPanel.
  QWidget* ToolPanel = nullptr;
  QToolButton* SB_Neu = nullptr;
  QToolButton* SB_Open = nullptr;
  QToolButton* SB_Save = nullptr;
  QToolButton* SB_Print = nullptr;
  QToolButton* SB_Cut = nullptr;
  QToolButton* SB_Copy = nullptr;
  QToolButton* SB_Paste = nullptr;
  QToolButton* SB_Dupliz = nullptr;
  QToolButton* SB_Delete = nullptr;
  QToolButton* SB_Text = nullptr;
  QToolButton* SB_Raster = nullptr;
  QToolButton* SB_SList = nullptr;
  QToolButton* SB_ZoomPlus = nullptr;
  QToolButton* SB_ZoomMinus = nullptr;
  QToolButton* SB_ZoomAll = nullptr;
  QToolButton* SB_ZoomObjects = nullptr;
  QToolButton* SB_ZoomMarked = nullptr;
  QToolButton* SB_Compile = nullptr;
  QToolButton* SB_ConfigApp = nullptr;
  QToolButton* SB_ConfigHW = nullptr;
  QToolButton* SB_ConfigFP = nullptr;
  QToolButton* SB_Standard = nullptr;
  QToolButton* SB_Verbindungen = nullptr;
  QToolButton* SB_Zoom = nullptr;
  QToolButton* SB_Start = nullptr;
  QToolButton* SB_Stop = nullptr;
  QToolButton* SB_Hilo1 = nullptr;
  QToolButton* SB_Status = nullptr;
  QToolButton* SB_Frontplatte = nullptr;
  QToolButton* SB_Hint = nullptr;
  QToolButton* SB_Search = nullptr;
  QComboBox* cbSpeed = nullptr;
  QLabel* Status = nullptr;
  // Palette pane.
  QWidget* BiboPanel = nullptr;
  QSplitter* BiboSplitter = nullptr;
  TScrollBoxEx* BiboScrollBox = nullptr;
  TBibo* Bibo = nullptr;  // child of BiboScrollBox
  QToolButton* BiboPageBtn = nullptr;
  QToolButton* BiboNextBtn = nullptr;
  QToolButton* BiboPrevBtn = nullptr;
  QToolButton* cb_NurText = nullptr;
  QToolButton* CloseBibo = nullptr;
  QMenu* PopupBibo = nullptr;
  std::array<QMenu*, 5> GroupItems{};
  QAction* MakroItem = nullptr;
  QAction* Del1 = nullptr;
  QListWidget* FileListBox = nullptr;
  QLineEdit* MakroPathEdit = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QWidget* SearchPanel = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QListWidget* SearchList = nullptr;
  QPushButton* SearchAdd = nullptr;
  // Circuit view.
  TScrollBoxEx* ScrollBox = nullptr;
  QTabBar* TabSet = nullptr;
  QWidget* HintBox = nullptr;
  // Timers.
  QTimer* LMDHiTimer1 = nullptr;  // 50 ms display timer
  QTimer* SimTimer = nullptr;     // 1 ms slow-mode cycle timer
  QTimer* CloseTimer = nullptr;   // 1000 ms close retry

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildPalettePane();
  void BuildCircuitView();
  void BuildTimers();
  void ReadWindowSettings();
  void WriteWindowSettings();
  void ShowSplash();

  std::unique_ptr<TPlatine> FTopSheetOwner;
  // The action of each row of the command table (nullptr for pop-up-only rows).
  std::vector<QAction*> FCommandActions;
  std::unique_ptr<QTranslator> FQtTranslator;
  bool FShown = false;
  bool FClosing = false;
  // Set by CloseWithoutQuestion.
  bool FNoSaveQuestion = false;
  QWidget* FSplash = nullptr;
  QTimer* FIdleTimer = nullptr;
  bool FToolTips = true;

  // Palette and files internals
  // The file layout after any prefix: header, circuit, and unless a macro file is asked for
  // or a library page is read, the design and the front-panel window block.
  void WriteProject(TStream& stream, bool macroFile);
  void ReadProject(TStream& stream);
  // The project as Save would write it now, without the random prefix.
  QByteArray ProjectImage();
  // The project as last opened, saved or started new: every change a user makes that a save
  // would keep shows as a difference from it. The front-panel window's place and size are left
  // out: the window manager and the panel's own minimum size move them too.
  QByteArray FSavedImage;
  qint64 FWindowBlockAt = -1;  // where WriteProject began the window block
  QByteArray ComparedImage();
  void MarkSaved() { FSavedImage = ComparedImage(); }
  // End of palette and files internals

  // Run control internals
  // Set from the first step of a start until the run is under way: a second start is
  // refused, and so are closes of and user input to the main window and the front panel,
  // which the start's event processing would otherwise run on half-built lists.
  bool FStarting = false;
  // A fast loop runs further out; a switch back to "Fast" lets that one go on.
  bool FInFastLoop = false;
  // Top-level cycles since the start, up to the last reset of the top sheet's counter.
  int64_t FCyclesBefore = 0;
  // The stop steps; SB_StopClick defers them while a cycle or the start is under way.
  void StopRun();
  // Carries out a deferred stop once no cycle and no start is under way.
  void CarryOutStopRequest();
  // Stops the run (deferred when needed) and reports what left a cycle or a tick.
  void RunFailed(const QString& what);
  bool CycleLimitReached() const;
  // Tab index of an open sheet, -1 when it has no tab.
  int32_t OpenSheetIndex(const TPlatine* sheet) const;
  // Selects the tab without the tab row's change signal.
  void SetTabIndex(int32_t index);
  // End of run control internals
};

// The one main window; set by its constructor.
inline TForm1* Form1 = nullptr;

// Whether a program file name means a stand-alone application: any name but "kalvoran40"
// (in any letter case).
bool IsStandAloneProgramName(const QString& programFile);
