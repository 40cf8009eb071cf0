#pragma once
// TForm1, the main window: menus, tool bar, the palette pane and the circuit view with its
// tabs. It builds and tears down everything that lives as long as the program (settings files,
// class registry, top sheet, palette) and holds the command table. Its circuit printing, run
// control, sheet events, project files, palette commands and parts list are classes of their
// own (circuit_print.h, run_control.h, sheet_events.h, project_files.h, palette_commands.h,
// components_list.h), which it builds the controls for and serves through the window
// operations they declare.
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/component.h"
#include "editor/circuit_print.h"
#include "editor/components_list.h"
#include "editor/front_panel_link.h"
#include "editor/main_window_hooks.h"
#include "editor/open_project.h"
#include "editor/palette_commands.h"
#include "editor/project_files.h"
#include "editor/run_control.h"
#include "editor/sheet_events.h"

class QAction;
class QMenu;
class QTimer;
class QToolButton;
class QTranslator;
class TIniFile;
class TPlatine;
class TCompiler;

class TForm1 : public QMainWindow,
               public TOpenProject,
               public TCircuitPrint,
               public TRunControl,
               public TSheetEvents,
               public TProjectFiles,
               public TPaletteCommands,
               public TPartsList {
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
  bool UpdateInfo = false;
  bool RunAfterLoad = false;
  bool KeyComboDown = false;

  // ================= run control =================
  // Ends the program as a logout or a kill asks, without a question nobody would answer: the
  // changes the save question would ask about are kept first.
  void CloseWithoutQuestion();
  // The unsaved circuit in a file of its own in the program folder, which the next start
  // names and offers to open.
  void KeepUnsavedWork();
  void OfferKeptWork();
  void LockEditing(bool locked) override;

  // ================= what the parts share through the window =================
  // A run's backup and the palette's macro files are the project files' to write and read; the
  // palette's scratch sheets are sheets of the circuit view.
  void WriteSideFile(const QString& fileName) override;
  void InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet) override;
  std::unique_ptr<TPlatine> CreateSheet() override;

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
  void EnableSaveCommands() override;
  void EditMenuPopup();
  void OptionsMenuPopup();
  void PanelMenuPopup();
  void WindowMenuPopup();
  void PlatineAktTools(TPlatine* sender) override;
  void PlatinePopupRequest(TPlatine* sender) override;
  void PlatineModeChange(TPlatine* sender) override;
  void PanelAddClick();
  // Front-panel menu: properties, delete the current panel, print, copy.
  void FPEigenschaften1Click();
  void FPLoeschen1Click();
  void FPDrucken1Click();
  void FPKopieren1Click();
  // File menu: compiler, quit; help menu: hardware viewer, update, info.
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
  void StoreScrollPosition();
  void ScrollboxMouseDown(Qt::MouseButton button, QPoint viewPoint);
  void ScrollboxMouseUp(Qt::MouseButton button, QPoint viewPoint);
  void ScrollboxMouseMove(Qt::KeyboardModifiers modifiers, QPoint viewPoint);
  void WMRedrawComponent(TBauteil* component);
  // nullptr or an empty text hides the hint box.
  void WMComponentHint(const QString* text) override;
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildPalettePane();
  void BuildCircuitView();
  void BuildTimers();
  void ReadWindowSettings();
  void WriteWindowSettings();
  // Frame place and inside size of the window when not maximised, brought onto the screens.
  void PlaceNormal(const QRect& stored);
  // Of the frame the window system draws around the window; none before it is known.
  QMargins FrameMargins() const;
  // Follows the window's place and size while it is neither maximised nor minimised.
  void NoteNormalBounds();
  void ShowSplash();
  // The updater on the server the settings name; onlyNewer shows it only for a newer update.
  void RunUpdater(bool onlyNewer);

  std::unique_ptr<TPlatine> FTopSheetOwner;
  // The action of each row of the command table (nullptr for pop-up-only rows).
  std::vector<QAction*> FCommandActions;
  std::unique_ptr<QTranslator> FQtTranslator;
  bool FShown = false;
  bool FClosing = false;
  QWidget* FSplash = nullptr;
  QTimer* FIdleTimer = nullptr;
  bool FToolTips = true;
  // Frame place and inside size to come back to from the maximised state.
  QRect FNormalBounds;
  // The stored place, while the frame it is to be taken with is not known yet.
  QRect FPlaceWhenFramed;
};

// The one main window; set by its constructor.
inline TForm1* Form1 = nullptr;

// Where a window goes whose frame the settings place at bounds.topLeft(), with the inside size
// bounds.size(), on screens with these available areas (the primary first) and a frame with
// these margins: a frame wholly on the desktop stays; any other comes wholly onto the screen it
// overlaps most (the primary when none), made smaller where it does not fit. Frame place and
// inside size again.
QRect PlaceOnScreens(const QRect& bounds, const QList<QRect>& screens, const QMargins& frame);

// Whether a program file name means a stand-alone application: any name but "kalvoran40"
// (in any letter case).
bool IsStandAloneProgramName(const QString& programFile);
