#pragma once
// TForm1, the main window: menus, tool bar, the palette pane and the circuit view with its
// tabs. It builds and tears down everything that lives as long as the program (settings files,
// class registry, top sheet, palette), reads and writes whole-circuit files, answers every
// event of every circuit sheet. Its run control and its palette commands are classes of their
// own (run_control.h, palette_commands.h), which it builds the controls for and serves through
// the window operations they declare.
//
// Its definitions are spread over several sources by subject: main_window.cpp (start-up,
// shutdown, settings, commands, keyboard and circuit view), project_files.cpp (files) and
// sheet_events.cpp (sheet events, macro levels and tabs).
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
#include "editor/main_window_hooks.h"
#include "editor/open_project.h"
#include "editor/palette_commands.h"
#include "editor/run_control.h"

class QAction;
class QMenu;
class QTabBar;
class QTimer;
class QToolButton;
class QTranslator;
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

class TForm1 : public QMainWindow,
               public TOpenProject,
               public TRunControl,
               public TPaletteCommands {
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
  bool RandomPrefix = false;
  uint8_t FileVersion = 42;
  bool Loading = false;
  std::array<QString, 4> History;

  void WriteFileHeader(TStream& stream, TWriter& writer);
  bool ReadFileHeader(TStream& stream, TReader& reader);
  void ReadLibraryHeader(TStream& stream, TReader& reader) override;
  void SaveToFile(const QString& fileName);
  // Writes the file as Save does, but it neither becomes the project file nor enters the
  // recent-files list: for side files such as the run-start backup and the stand-alone project.
  void WriteSideFile(const QString& fileName) override;
  // The project stays as it was when the file cannot be read whole.
  void LoadFromFile(const QString& fileName);
  void InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet) override;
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

  // ================= run control =================
  // Ends the program as a logout or a kill asks, without a question nobody would answer: the
  // changes the save question would ask about are kept in the backup project first.
  void CloseWithoutQuestion();
  void LockEditing(bool locked) override;

  // ================= sheet events, macro levels and tabs =================
  // A new sheet in the circuit view (a hidden child of ScrollBox->viewport()); the main window
  // owns the top sheet, a macro owns its sub-sheet.
  std::unique_ptr<TPlatine> CreateSheet() override;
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
  void PlatineAktTools(TPlatine* sender) override;
  void PlatinePopupRequest(TPlatine* sender);
  void PlatineModeChange(TPlatine* sender) override;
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
  TCompiler* CompilerDlg = nullptr;
  void Beenden1Click();
  void UnterstuetzteHardware1Click();
  void InternetUpdate1Click();
  // At start with automatic notification: the updater shows only for a newer update.
  void AutoUpdateCheck();
  void Info1Click();
  void ShowPanelClick();
  void ShowPanelInFront() override;
  void Bauteileinstellungenbersicht1Click();
  void ConfigureApplicationAtRuntime();
  void ConfigureHardwareAtRuntime();
  // The devices' selections through a private temporary hardware INI and the dialog.
  void Hardwareverbindungen1Click();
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
  QToolButton* SB_Frontplatte = nullptr;
  QToolButton* SB_Hint = nullptr;
  // Circuit view.
  TScrollBoxEx* ScrollBox = nullptr;
  QTabBar* TabSet = nullptr;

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

  // Tab index of an open sheet, -1 when it has no tab.
  int32_t OpenSheetIndex(const TPlatine* sheet) const;
  // Selects the tab without the tab row's change signal.
  void SetTabIndex(int32_t index);
};

// The one main window; set by its constructor.
inline TForm1* Form1 = nullptr;

// Whether a program file name means a stand-alone application: any name but "kalvoran40"
// (in any letter case).
bool IsStandAloneProgramName(const QString& programFile);
