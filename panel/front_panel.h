#pragma once
// TFrontplatte: the operator window. It hosts the root design in a scroll box, a tool row with
// the panel tabs and the tool buttons, a status bar with the layout tools (edit mode only) and
// the hint box; it switches between edit and run mode, turns keys into tool commands and
// element shortcuts, shows a macro's design in place of the root design, prints and copies its
// image, and reads and writes its settings files and its block of the project file.
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"

class QMenu;
class QAction;
class QPrinter;
class QTabBar;
class QTimer;
class QToolButton;
class TCanvas;
class TDesign;
class THintBox;
class TIniFile;
class TPreviewDlg;
class TReader;
class TScrollBoxEx;
class TStream;
class TWriter;

// The options of the window (which buttons run mode offers, and the window kind).
struct TFrontplattenOptionen {
  bool OpenBtn = true;
  bool SaveBtn = true;
  bool PrintBtn = true;
  bool CopyBtn = true;
  bool DlgBtn = true;
  bool HelpBtn = false;
  bool HWBtn = false;
  bool HintBtn = false;
  bool InternalBtn = false;
  bool ToolTitel = false;   // small title bar
  bool Skalierbar = false;  // sizeable in run mode
  bool AutoSave = false;    // remember the last setting
  bool FullScreen = false;  // full screen in run mode
};

// How the window prints its image; kept in the project's panel block.
struct TFrontplattenDruck {
  int32_t PrinterIndex = -1;  // -1: the default printer
  int32_t Orientation = 0;    // 0 portrait, 1 landscape
  int32_t ZoomPos = 100;      // 0..200
  Extended ScaleFactor = 1.0;
  bool PageCentre = true;
  bool BlackWhite = false;
  bool Background = false;
  QString Headline;
  QStringList Comments;
  TPoint PagePos;     // image position on the page, window pixels
  TPoint PreviewPos;  // image position in the preview, paint-box pixels
};

// Window kinds of TFrontplatte::BorderStyleFor.
enum class TFormBorder : uint8_t { Sizeable, Single, SizeToolWin, ToolWindow, None };

class TFrontplatte : public QWidget {
 public:
  explicit TFrontplatte(QWidget* parent = nullptr);
  ~TFrontplatte() override;

  // --- parts of the window ---
  TScrollBoxEx* ScrollBox;
  QWidget* NewToolPanel;  // tool row: tabs, splitter, tool bar
  QTabBar* TabControl1;
  QWidget* Splitter1;
  QWidget* ToolBar1;
  QToolButton* OpenBtn;
  QToolButton* SaveBtn;
  QToolButton* PrintBtn;
  QToolButton* CopyBtn;
  QToolButton* InternalBtn;
  QToolButton* HWBtn;
  QToolButton* DlgBtn;
  QToolButton* HintBtn;  // check button
  QToolButton* HelpBtn;
  QWidget* Statusbar;
  QToolButton* SB_Raster;
  QToolButton* SB_R4;
  QToolButton* SB_R8;
  QToolButton* SB_R16;
  QToolButton* SB_R32;
  QToolButton* SB_ZeichneRaster;
  QToolButton* SB_Left;
  QToolButton* SB_Up;
  QToolButton* SB_Down;
  QToolButton* SB_Right;
  QToolButton* ar_Links_Btn;
  QToolButton* ar_Rechts_Btn;
  QToolButton* ar_Oben_Btn;
  QToolButton* ar_Unten_Btn;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  QToolButton* GridColorBtn;
  QTimer* Timer1;
  QMenu* FPopup;
  QAction* Umbenennen;
  QAction* Nachlinks1;
  QAction* Nachrechts1;
  QAction* NeueFrontplatte1;
  QAction* Lschen1;
  THintBox* HintBox;
  TDesign* Root;  // the root design, owned by the window

  // --- state ---
  QString Titel;
  QString IconFile;
  QString HelpFile;
  TFrontplattenOptionen Options;
  int32_t ToolbarMode = 0;  // 0 open, 1 auto, 2 closed
  bool Running = false;
  bool HintsOn = true;  // hints shown
  QRect SavedRect;      // restored when leaving full screen
  // The window's bounds as files keep them: the frame's top-left corner and the inside size.
  // Written and applied the same way, so that a round trip moves nothing.
  QRect Bounds() const { return QRect(pos(), size()); }
  void SetBounds(const QRect& bounds) {
    move(bounds.topLeft());
    resize(bounds.size());
  }
  TDesign* ShownDesign = nullptr;
  TFrontplattenDruck Druck;
  QImage Image;               // the captured client area for printing
  QString SettingsFileName;   // last name chosen in the settings dialogs

  // --- the main window's callbacks ---
  std::function<void()> OnStopRequest;
  std::function<void()> OnStartRequest;
  std::function<void()> OnCloseProgram;
  std::function<void()> OnHardwareDialog;
  std::function<void()> OnConfiguration;

  // --- modes and designs ---
  void SetRunMode(bool running);
  void ApplyMode();
  TFormBorder BorderStyleFor() const;
  bool ToolbarNeeded() const;
  void SetEditMode(bool editing, TDesign* design);
  void ShowDesign(TDesign* design);
  void ClearPanel();
  void TranslateCaptions();
  // Keeps the name and shows the icon it finds, else the application's.
  void LoadIcon(const QString& file);
  // The icon file shown: a file of that name in the program folder, else the file named.
  QString IconPath() const;

  // --- tabs ---
  void TabControl1Change();
  void CheckeFrontplattenNummern();
  // Makes tab `index` (from 0) current; an index without a tab changes nothing.
  void SelectPanelTab(int32_t index);
  void NeueFrontplatte1Click();
  void Lschen1Click();
  void FPopupPopup();
  void Nachlinks1Click();
  void Nachrechts1Click();

  // --- status bar ---
  void SetRaster(int32_t step);
  void SB_RasterClick();
  void SB_ZeichneRasterClick();
  void GridColorBtnClick();
  // tag 1 left, 2 up, 3 down, 4 right, by one grid step.
  void SB_CursorClick(int32_t tag);
  void AlignClick(int32_t kind);

  // --- tools ---
  void HWBtnClick();
  void InternalBtnClick();
  void DlgBtnClick();
  void HintBtnClick();
  void HelpBtnClick();
  void CopyBtnClick();
  void PrintBtnClick();
  void SetupBtnClick();
  void Timer1Timer();

  // --- keys (virtual-key code and modifier bits); also used to inject keys ---
  void FormKeyDown(uint16_t key, uint8_t shift);
  void FormKeyUp(uint16_t key, uint8_t shift);

  // --- hint box; an empty text hides it ---
  void WMElementHint(const QString& text);

  // --- settings files and the panel block ---
  void WriteOptions(TIniFile& ini);
  void ReadOptions(TIniFile& ini);
  void SaveBtnClick();
  void OpenBtnClick();
  void LoadSettingsFile(const QString& fileName);
  void SaveDefaultSettings(const QString& projectFile);
  // The window options and every element's setting, into a file the caller writes.
  void WriteDefaultSettings(TIniFile& ini);
  void LoadDefaultSettings(const QString& projectFile);
  void WriteToStream(TStream& stream, TWriter& writer);
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version);

  // --- printing ---
  void PrintPreview();
  void PreviewZoomChange(TPreviewDlg* sender);
  void PreviewTextChange(TPreviewDlg* sender);
  void PreviewPaint(TPreviewDlg* sender, TCanvas& canvas);
  void PrintNow();
  // Draws the captured image with headline and comments; `preview` is null on the printer.
  void DrawPrintout(TCanvas& canvas, int32_t pageWidth, int32_t pageHeight,
                    TPreviewDlg* preview);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildToolRow();
  void BuildStatusbar();
  void BuildPopup();
  void UpdateButtons();
  void SetToolRowHeight(int32_t h);
  void SetStatusbarHeight(int32_t h);
  void SelectPrinter(QPrinter& printer) const;
  void SwapTabs(int32_t a, int32_t b);
  // Takes the image of the client area with the tool row collapsed.
  void CaptureImage();

  bool FKeyConsumed = false;   // the last key went to a command, not to the elements
  bool FShown = false;         // the window was shown once
  bool FResizedOnce = false;   // the first resize after showing (stand-alone)
  bool FPopupAttached = false;
  TDesign* FPrevDesign = nullptr;
  TDesign* FPrevParent = nullptr;
  QRect FPrevBounds;
};

// True for an existing file the desktop may open as a document: not executable and not of a
// kind the desktop would run.
bool IsHelpDocument(const QString& path);

// The one front-panel window; created by the program after the main window.
inline TFrontplatte* Frontplatte = nullptr;
