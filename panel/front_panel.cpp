/*
 * Implements the front panel window: a tool row with panel tabs and buttons, a scroll box that
 * shows one design at a time, and a status bar for grid and alignment while editing. Run mode and
 * edit mode, together with Options, decide the window flags, the visible buttons and whether
 * designs take the mouse. ShowDesign moves a design into the scroll box and puts the design shown
 * before back into its parent. Tabs number the root's panels through each element's
 * FrontplattenNR, which deleting and swapping tabs keep in step. An application-wide event filter
 * turns keys into function-key commands, editor nudges or hotkey presses, and printing draws a
 * captured image of the window with a headline and comments.
 */
#include "panel/front_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/printing.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/scroll_box.h"
#include "panel/design.h"
#include "panel/frame_dialog.h"
#include "panel/hint_box.h"
#include "panel/print_preview.h"
#include "panel/selection_frame.h"
#include "platform/canvas.h"
#include "platform/printers.h"
#include "platform/window_messages.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace {

// Heights in pixels. CollapsedHeight leaves a thin strip that the mouse can still reach, so the
// event filter and the timer can expand a collapsed bar again.
constexpr int32_t ToolRowHeight = 25;
constexpr int32_t StatusbarHeight = 24;
constexpr int32_t CollapsedHeight = 2;

// The tag property holds the grid step, nudge direction or alignment kind, which the click
// handlers read back. NoFocus keeps keyboard focus where it is, so a click does not move it away
// from the panel.
QToolButton* Button(QWidget* parent, const QString& text, int32_t tag = 0) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setAutoRaise(true);
  b->setProperty("tag", tag);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A tool-bar button with the program's glyph of that name; the text shows only where the
// picture is missing.
QToolButton* GlyphButton(QWidget* parent, const char* glyph, const QString& text) {
  QToolButton* b = Button(parent, text);
  // The picture is looked up in the Qt resource system, and the icon is set only when it exists
  // there.
  const QString picture = QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(glyph));
  if (QFileInfo::exists(picture)) {
    b->setIcon(QIcon(picture));
    b->setIconSize(QSize(20, 20));
  }
  return b;
}

// The grid-colour button shows the current grid colour, whoever set it last.
class TGridColorButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  // Paints the button as usual, then a swatch inset 5 pixels on every side, filled with
  // RasterFarbe and outlined in the button text colour. The -1 adjustment keeps the outline drawn
  // by drawRect inside the swatch.
  void paintEvent(QPaintEvent* event) override {
    QToolButton::paintEvent(event);
    QPainter p(this);
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    p.fillRect(swatch, ToQColor(RasterFarbe));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
  }
};

// Every design nested in `design`, at any depth.
void ForNestedDesigns(TDesign* design, const std::function<void(TDesign*)>& f) {
  // Depth first: the designs nested inside a design are visited before the design itself. Only
  // elements that are designs count.
  for (const auto& cell : design->Elements)
    if (auto* d = dynamic_cast<TDesign*>(cell->Element)) {
      ForNestedDesigns(d, f);
      f(d);
    }
}

}  // namespace

// True only for an existing regular file without execute permission whose suffix is not in the
// list. The suffix test ignores case, so a suffix written EXE is rejected too. Only the last
// suffix counts, so a name ending in .tar.gz is checked as gz.
bool IsHelpDocument(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.isExecutable()) return false;
  // Files the desktop would run rather than show.
  static const QStringList programs = {
      "exe", "com", "bat", "cmd", "pif", "scr", "msi", "sh", "bash", "csh", "desktop",
      "appimage", "run", "bin", "jar", "py", "pl", "rb", "js", "vbs", "ps1", "lnk", "url"};
  return !programs.contains(info.suffix(), Qt::CaseInsensitive);
}

TFrontplatte::TFrontplatte(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TFrontplatte"));
  // Components address the panel by its window class, as they would address a foreign window.
  RegisterWindowClass(QStringLiteral("TFrontplatte"), this, [this](uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_CLOSE) close();
  });
  resize(600, 400);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The builders create the widgets that TranslateCaptions and the code further down use, so they
  // run first.
  BuildToolRow();
  ScrollBox = new TScrollBoxEx(this);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  Statusbar = new QWidget(this);
  BuildStatusbar();
  layout->addWidget(NewToolPanel);
  layout->addWidget(ScrollBox, 1);
  layout->addWidget(Statusbar);
  // Once a second, Timer1Timer collapses or expands the tool row and the status bar by cursor
  // position.
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
  BuildPopup();

  // The grid starts at 16, which matches the initial check on SB_R16.
  RasterSchritt = 16;
  RasterSichtbar = false;
  RasterFarbe = RGB(128, 128, 128);
  TranslateCaptions();
  HintsOn = true;
  ShowHints = true;
  HintBtn->setChecked(true);
  Titel = Lang3("Frontplatte", "Front panel", "Panneau de contrôle");
  FrontplattenFarbe = clBtnFace;

  auto root = std::make_unique<TDesign>();
  // Root has no parent design. Its null Design link ends the upward walk in ShowDesign.
  root->Create();
  Root = root.release();
  Root->Design = nullptr;
  Root->SetisEditing(true);
  Root->IsRoot = true;
  Root->TabControl = TabControl1;
  Root->BauteilName = Titel;
  ScrollBox->setWidget(Root);
  // The first tab is added with signals blocked, so TabControl1Change does not run before the
  // setup is finished.
  connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });
  {
    const QSignalBlocker block(TabControl1);
    TabControl1->addTab(Root->NewPanelName());
  }

  HintBox = new THintBox(this);
  // SavedRect is the bounds that ApplyMode restores when the window leaves frameless full screen.
  SavedRect = Bounds();
  // Starts in edit mode. This also applies the window flags, the button visibility and the edit
  // state of the designs.
  SetRunMode(false);
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(FrontplattenFarbe));
  setPalette(p);
  ShowDesign(Root);

  // Global hooks send settings loading and element hints to this panel. The destructor clears them
  // so they no longer call this object.
  EinstellungenLadenHook = [this](const QString& f) { LoadSettingsFile(f); };
  ElementHintHook = [this](const QString& text) { WMElementHint(text); };
  InstallFrameDialog();
  ToolbarMode = 0;
  // Filtering the whole application lets key events reach FormKeyDown wherever focus sits inside
  // this window. eventFilter narrows down which events are acted on.
  qApp->installEventFilter(this);
}

TFrontplatte::~TFrontplatte() {
  qApp->removeEventFilter(this);
  EinstellungenLadenHook = nullptr;
  ElementHintHook = nullptr;
  if (Frontplatte == this) Frontplatte = nullptr;
}

void TFrontplatte::BuildToolRow() {
  NewToolPanel = new QWidget(this);
  NewToolPanel->setFixedHeight(ToolRowHeight);
  NewToolPanel->setMouseTracking(true);
  // With mouse tracking on, the filter gets MouseMove over the tool row even without a pressed
  // button, and expands the row when it is collapsed.
  NewToolPanel->installEventFilter(this);
  auto* row = new QHBoxLayout(NewToolPanel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  TabControl1 = new QTabBar(NewToolPanel);
  TabControl1->setShape(QTabBar::RoundedNorth);
  TabControl1->setDocumentMode(true);
  TabControl1->setDrawBase(false);
  TabControl1->setFocusPolicy(Qt::NoFocus);
  // The tab bar's context menu opens only while FPopupAttached is set, which SetRunMode does only
  // in edit mode outside StandAlone. FPopupPopup first enables the move entries that fit the
  // current tab.
  TabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TabControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!FPopupAttached) return;
    FPopupPopup();
    FPopup->exec(TabControl1->mapToGlobal(p));
  });
  Splitter1 = new QWidget(NewToolPanel);
  Splitter1->setFixedWidth(3);
  Splitter1->setEnabled(false);
  ToolBar1 = new QWidget(NewToolPanel);
  auto* bar = new QHBoxLayout(ToolBar1);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  OpenBtn = GlyphButton(ToolBar1, "OPEN", QStringLiteral("F3"));
  SaveBtn = GlyphButton(ToolBar1, "SAVE", QStringLiteral("F2"));
  PrintBtn = GlyphButton(ToolBar1, "PRINT", QStringLiteral("F5"));
  CopyBtn = GlyphButton(ToolBar1, "COPY", QStringLiteral("F4"));
  InternalBtn = GlyphButton(ToolBar1, "CONFIGURE", QStringLiteral("A"));
  HWBtn = GlyphButton(ToolBar1, "CONFIGUREHW", QStringLiteral("F6"));
  DlgBtn = GlyphButton(ToolBar1, "FPL", QStringLiteral("F7"));
  HintBtn = GlyphButton(ToolBar1, "HINT", QStringLiteral("F8"));
  HintBtn->setCheckable(true);
  HelpBtn = GlyphButton(ToolBar1, "HELP", QStringLiteral("F1"));
  // The buttons keep their size at the right end, also when the tab row is hidden.
  bar->addStretch();
  for (QToolButton* b : {OpenBtn, SaveBtn, PrintBtn, CopyBtn, InternalBtn, HWBtn, DlgBtn,
                         HintBtn, HelpBtn})
    bar->addWidget(b);
  connect(OpenBtn, &QToolButton::clicked, this, [this] { OpenBtnClick(); });
  connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
  connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
  connect(CopyBtn, &QToolButton::clicked, this, [this] { CopyBtnClick(); });
  connect(InternalBtn, &QToolButton::clicked, this, [this] { InternalBtnClick(); });
  connect(HWBtn, &QToolButton::clicked, this, [this] { HWBtnClick(); });
  connect(DlgBtn, &QToolButton::clicked, this, [this] { DlgBtnClick(); });
  connect(HintBtn, &QToolButton::clicked, this, [this] { HintBtnClick(); });
  connect(HelpBtn, &QToolButton::clicked, this, [this] { HelpBtnClick(); });
  // The tab bar takes all spare width. The splitter and the buttons keep their size.
  row->addWidget(TabControl1, 1);
  row->addWidget(Splitter1);
  row->addWidget(ToolBar1);
}

void TFrontplatte::BuildStatusbar() {
  Statusbar->setFixedHeight(StatusbarHeight);
  Statusbar->setMouseTracking(true);
  Statusbar->installEventFilter(this);
  auto* row = new QHBoxLayout(Statusbar);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(1);
  SB_Raster = Button(Statusbar, QStringLiteral("Raster"), 1);
  SB_Raster->setCheckable(true);
  // The tag of each step button is its grid step in pixels, which SetRaster and SB_RasterClick
  // read back.
  SB_R4 = Button(Statusbar, QStringLiteral("4"), 4);
  SB_R8 = Button(Statusbar, QStringLiteral("8"), 8);
  SB_R16 = Button(Statusbar, QStringLiteral("16"), 16);
  SB_R32 = Button(Statusbar, QStringLiteral("32"), 32);
  SB_ZeichneRaster = Button(Statusbar, QStringLiteral("V"));
  SB_ZeichneRaster->setCheckable(true);
  // Direction tags 1 to 4 index the directions table in SB_CursorClick.
  SB_Left = Button(Statusbar, QStringLiteral("←"), 1);
  SB_Up = Button(Statusbar, QStringLiteral("↑"), 2);
  SB_Down = Button(Statusbar, QStringLiteral("↓"), 3);
  SB_Right = Button(Statusbar, QStringLiteral("→"), 4);
  // The alignment buttons carry the alignment kind that AlignClick hands to AlignSelection.
  ar_Links_Btn = Button(Statusbar, QStringLiteral("|◁"), alLeftEdge);
  ar_Rechts_Btn = Button(Statusbar, QStringLiteral("▷|"), alRightEdge);
  ar_Oben_Btn = Button(Statusbar, QStringLiteral("⊤"), alTopEdge);
  ar_Unten_Btn = Button(Statusbar, QStringLiteral("⊥"), alBottomEdge);
  SpeedButton3 = Button(Statusbar, QStringLiteral("↔"), alHorzCentre);
  SpeedButton4 = Button(Statusbar, QStringLiteral("↕"), alVertCentre);
  GridColorBtn = new TGridColorButton(Statusbar);
  GridColorBtn->setAutoRaise(true);
  GridColorBtn->setFocusPolicy(Qt::NoFocus);
  GridColorBtn->setFixedSize(22, 22);
  // The step buttons exclude each other and stay disabled until SB_RasterClick switches the grid
  // on.
  for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setEnabled(false);
    connect(b, &QToolButton::clicked, this, [this, b] { SetRaster(b->property("tag").toInt()); });
  }
  SB_R16->setChecked(true);
  SB_ZeichneRaster->setEnabled(false);
  for (QToolButton* b : {SB_Raster, SB_R4, SB_R8, SB_R16, SB_R32, SB_ZeichneRaster, SB_Left,
                         SB_Up, SB_Down, SB_Right, ar_Links_Btn, ar_Rechts_Btn, ar_Oben_Btn,
                         ar_Unten_Btn, SpeedButton3, SpeedButton4, GridColorBtn})
    row->addWidget(b);
  row->addStretch();
  connect(SB_Raster, &QToolButton::clicked, this, [this] { SB_RasterClick(); });
  connect(SB_ZeichneRaster, &QToolButton::clicked, this, [this] { SB_ZeichneRasterClick(); });
  for (QToolButton* b : {SB_Left, SB_Up, SB_Down, SB_Right})
    connect(b, &QToolButton::clicked, this,
            [this, b] { SB_CursorClick(b->property("tag").toInt()); });
  for (QToolButton* b : {ar_Links_Btn, ar_Rechts_Btn, ar_Oben_Btn, ar_Unten_Btn, SpeedButton3,
                         SpeedButton4})
    connect(b, &QToolButton::clicked, this, [this, b] { AlignClick(b->property("tag").toInt()); });
  connect(GridColorBtn, &QToolButton::clicked, this, [this] { GridColorBtnClick(); });
}

void TFrontplatte::BuildPopup() {
  FPopup = new QMenu(this);
  // The entries get their text in TranslateCaptions. Umbenennen opens the panel's properties
  // dialog.
  Umbenennen = FPopup->addAction(QString());
  FPopup->addSeparator();
  Nachlinks1 = FPopup->addAction(QString());
  Nachrechts1 = FPopup->addAction(QString());
  FPopup->addSeparator();
  NeueFrontplatte1 = FPopup->addAction(QString());
  FPopup->addSeparator();
  Lschen1 = FPopup->addAction(QString());
  connect(Umbenennen, &QAction::triggered, this, [this] { SetupBtnClick(); });
  connect(Nachlinks1, &QAction::triggered, this, [this] { Nachlinks1Click(); });
  connect(Nachrechts1, &QAction::triggered, this, [this] { Nachrechts1Click(); });
  connect(NeueFrontplatte1, &QAction::triggered, this, [this] { NeueFrontplatte1Click(); });
  connect(Lschen1, &QAction::triggered, this, [this] { Lschen1Click(); });
}

void TFrontplatte::TranslateCaptions() {
  // Tooltips are put together from translated parts, so running this again after a language change
  // renews all captions.
  const QString konfig = Translate(QStringLiteral("Konfiguration")) + QStringLiteral(": ");
  InternalBtn->setToolTip(konfig + Translate(QStringLiteral("Anwendung")) + QStringLiteral("..."));
  HWBtn->setToolTip(konfig + Translate(QStringLiteral("Hardware")) + QStringLiteral("... F6"));
  DlgBtn->setToolTip(konfig + Translate(QStringLiteral("Frontplatte")) + QStringLiteral("... F7"));
  setWindowTitle(Lang3("Frontplatte", "Front panel", "Panneau de contrôle"));
  SB_Raster->setText(Lang3("Raster", "Grid", "Grille"));
  OpenBtn->setToolTip(Lang3("Einstellungen laden... (F3)", "Load setting... F3",
                            "Charger réglages... F3"));
  SaveBtn->setToolTip(Lang3("Einstellungen speichern... (F2)", "Save setting... F2",
                            "Sauvegarder réglages... F2"));
  PrintBtn->setToolTip(Lang3("Frontplatte drucken... (F5)", "Print front panel... F5",
                             "Imprimer panneau de contrôle... F5"));
  CopyBtn->setToolTip(Lang3("Frontplatte in Zwischenablage kopieren (F4)",
                            "Copy front panel to clipboard F4",
                            "Copier panneau de contrôle dans presse-papiers F4"));
  HintBtn->setToolTip(Lang3("Hinweistexte ein-/ausschalten (F8)", "Hints on/off F8",
                            "Commentaires on/off F8"));
  HelpBtn->setToolTip(Lang3("Hilfedokument anzeigen... (F1)", "Show help document... F1",
                            "Montrer document d´aide... F1"));
  // Language 0 gets the literal text. Every other language goes through Translate and adds the
  // dots.
  Umbenennen->setText(Language == 0 ? QStringLiteral("Eigenschaften...")
                                    : Translate(QStringLiteral("Eigenschaften")) +
                                          QStringLiteral("..."));
  Nachlinks1->setText(Lang3("Nach links setzen", "Move left", "Déplacer à gauche"));
  Nachrechts1->setText(Lang3("Nach rechts setzen", "Move right", "Déplacer à droite"));
  NeueFrontplatte1->setText(Lang3("Neue Frontplatte hinzufügen", "Add new front panel",
                                  "Ajouter nouveau panneau de contrôle"));
  Lschen1->setText(Lang3("Frontplatte löschen", "Remove front panel",
                         "Enlever panneau decontrôle"));
  SB_Raster->setToolTip(Lang3("Raster", "Capture on/off", "Capture on/off"));
  SB_R4->setToolTip(Lang3("Raster: 4 Pixel", "Grid: 4 pixels", "Grille: 4 pixels"));
  SB_R8->setToolTip(Lang3("Raster: 8 Pixel", "Grid: 8 pixels", "Grille: 8 pixels"));
  SB_R16->setToolTip(Lang3("Raster: 16 Pixel", "Grid: 16 pixels", "Grille: 16 pixels"));
  SB_R32->setToolTip(Lang3("Raster: 32 Pixel", "Grid: 32 pixels", "Grille: 32 pixels"));
  SB_ZeichneRaster->setToolTip(Lang3("Raster anzeigen", "Show grid", "Montrer grille"));
  SB_Left->setToolTip(Lang3("Nach links", "Move left", "Déplacer à gauche"));
  SB_Right->setToolTip(Lang3("Nach rechts", "Move right", "Déplacer à droite"));
  SB_Up->setToolTip(Lang3("Nach oben", "Move up", "Déplacer en haut"));
  SB_Down->setToolTip(Lang3("Nach unten", "Move down", "Déplacer en bas"));
  ar_Links_Btn->setToolTip(Lang3("Links ausrichten", "Adjust left", "Ajuster à gauche"));
  ar_Rechts_Btn->setToolTip(Lang3("Rechts ausrichten", "Adjust right", "Ajuster à droite"));
  ar_Oben_Btn->setToolTip(Lang3("Oben ausrichten", "Adjust top", "Ajuster en haut"));
  ar_Unten_Btn->setToolTip(Lang3("Unten ausrichten", "Adjust bottom", "Ajuster en bas"));
  for (QToolButton* b : {SpeedButton3, SpeedButton4})
    b->setToolTip(Lang3("Mittig ausrichten", "Adjust center", "Ajuster au centre"));
  GridColorBtn->setToolTip(Lang3("Rasterfarbe", "Grid colour", "Couleur grille"));
}

// --- modes ---

void TFrontplatte::SetRunMode(bool running) {
  // Entering edit mode always marks the layout as changed.
  if (!running) PanelLayoutChanged = true;
  Running = running;
  ApplyMode();
  if (ShownDesign) ShownDesign->RefreshLayout();
  // The tab context menu is available only while editing outside StandAlone.
  FPopupAttached = !running && !StandAlone;
}

// Chooses the window border from mode and options, where E means editing and SA means StandAlone.
// Example: running with FullScreen gives None. Editing outside StandAlone with ToolTitel gives
// SizeToolWin. Running with ToolTitel but without Skalierbar gives ToolWindow.
TFormBorder TFrontplatte::BorderStyleFor() const {
  const bool E = !Running, SA = StandAlone;
  const TFrontplattenOptionen& o = Options;
  if (o.FullScreen && (SA || !E)) return TFormBorder::None;
  // Resizable while editing outside StandAlone, or while running with Skalierbar. For StandAlone
  // while not running this is false whatever Skalierbar says.
  const bool sizeable = (E && !SA) || (!E && o.Skalierbar);
  if (o.ToolTitel && (o.Skalierbar || (E && !SA))) return TFormBorder::SizeToolWin;
  if (o.ToolTitel && !o.Skalierbar && (!E || SA)) return TFormBorder::ToolWindow;
  return sizeable ? TFormBorder::Sizeable : TFormBorder::Single;
}

// The splitter is needed only for the root at run time, and only when a tool button or the tab bar
// is not hidden. isHidden reads each widget's own flag, so the answer does not depend on whether
// the window is on screen yet.
bool TFrontplatte::ToolbarNeeded() const {
  if (ShownDesign != Root || !Running) return false;
  for (QToolButton* b : {SaveBtn, OpenBtn, HelpBtn, DlgBtn, PrintBtn, CopyBtn, HWBtn})
    if (!b->isHidden()) return true;
  return !TabControl1->isHidden();
}

void TFrontplatte::ApplyMode() {
  const bool E = !Running, SA = StandAlone;
  if (isWindow()) {
    const TFormBorder border = BorderStyleFor();
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    // Tool-window borders replace the Window type with Tool.
    if (border == TFormBorder::SizeToolWin || border == TFormBorder::ToolWindow)
      flags = (flags & ~Qt::Window) | Qt::Tool;
    // Full screen replaces all flags with a frameless window.
    if (border == TFormBorder::None) flags = Qt::Window | Qt::FramelessWindowHint;
    // Min and max buttons appear for resizable windows that are not full screen, and in the editor
    // outside StandAlone.
    if ((Options.Skalierbar && !Options.FullScreen) || (E && !SA))
      flags |= Qt::WindowMinMaxButtonsHint;
    // Read before the flags change, so a return from full screen can be detected below.
    const bool wasFrameless = windowFlags().testFlag(Qt::FramelessWindowHint);
    if (flags != windowFlags()) {
      if ((flags & Qt::WindowType_Mask) == windowType() && windowHandle()) {
        // Only the title bar's buttons change: the window system is told in place. A new
        // native window would be placed anew by the window manager (it crept by its frame on
        // every switch) and would take the keyboard from the window the user works in.
        overrideWindowFlags(flags);
        windowHandle()->setFlags(flags);
      } else {
        // setWindowFlags hides the widget, so a window that was visible is shown again.
        const bool visible = isVisible();
        setWindowFlags(flags);
        if (visible) show();
      }
    }
    // Fixed borders freeze the current size. Every other border lifts an earlier freeze.
    const bool fixed = border == TFormBorder::Single || border == TFormBorder::ToolWindow;
    if (fixed) {
      setFixedSize(size());
    } else {
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Full screen maximizes. Coming back from it restores the normal state and SavedRect.
    if (border == TFormBorder::None) {
      setWindowState(Qt::WindowMaximized);
    } else if (wasFrameless) {
      setWindowState(Qt::WindowNoState);
      SetBounds(SavedRect);
    }
  }
  NewToolPanel->show();
  // Load, save and hint buttons show only at run time, and only when Options allow them. The
  // configuration and output buttons also show in the editor outside StandAlone.
  OpenBtn->setVisible(Options.OpenBtn && Running);
  SaveBtn->setVisible(Options.SaveBtn && Running);
  HintBtn->setVisible(Options.HintBtn && Running);
  const bool editor = E && !SA;
  DlgBtn->setVisible(Options.DlgBtn || editor);
  HelpBtn->setVisible(Options.HelpBtn || editor);
  HWBtn->setVisible(Options.HWBtn || editor);
  PrintBtn->setVisible(Options.PrintBtn || editor);
  CopyBtn->setVisible(Options.CopyBtn || editor);
  InternalBtn->setVisible(Options.InternalBtn || editor);
  Statusbar->setVisible(editor);
  // Edit state is applied to the whole tree from Root, whichever design is on show.
  SetEditMode(editor, Root);
  // Decided last, because ToolbarNeeded reads the visibility set just above.
  Splitter1->setVisible(ToolbarNeeded());
}

void TFrontplatte::SetEditMode(bool editing, TDesign* design) {
  // While editing, nested designs are disabled so their parent gets the mouse. At run time they
  // are enabled again.
  ForNestedDesigns(design, [editing](TDesign* d) { d->setEnabled(!editing); });
  design->SetisEditing(editing);
  // The design on show takes the mouse while it is edited.
  design->setEnabled(!editing || design == ShownDesign || !ShownDesign);
}

void TFrontplatte::ShowDesign(TDesign* design) {
  // Step 1: enabling along the chain of designs.
  Root->setEnabled(false);
  ForNestedDesigns(Root, [](TDesign* d) { d->setEnabled(false); });
  for (TDesign* up = design->Design; up; up = up->Design) up->setEnabled(true);
  ForNestedDesigns(design, [](TDesign* d) { d->setEnabled(false); });
  design->setEnabled(true);

  // Step 2: the design shown before goes back where it came from.
  if (ShownDesign) {
    TDesign* prev = ShownDesign;
    prev->DeselectAll();
    prev->NumberZOrder();
    prev->RestoreZOrder();
    // Taken out before reparenting, because the scroll box deletes the widget it holds when
    // another one is set.
    if (ScrollBox->widget() == prev) ScrollBox->takeWidget();
    // FPrevParent is null for Root, so Root is only taken out and not reparented.
    if (FPrevParent) {
      prev->setParent(FPrevParent);
      prev->setGeometry(FPrevBounds);
      prev->show();
    }
  }
  // A nested design selected on its parent design leaves its frame first.
  if (design->Design) design->Design->Deselect(design->Design->IndexOfElement(design));

  // Step 3 and 4: the design moves into the scroll box.
  FPrevDesign = design;
  // The parent and geometry are recorded so the next ShowDesign can put this design back in place.
  FPrevParent = design->Design;
  FPrevBounds = design->geometry();
  if (ScrollBox->widget() != design) {
    if (ScrollBox->widget()) ScrollBox->takeWidget();
    ScrollBox->setWidget(design);
  }
  // In full screen the scroll box stops resizing the root. The root gets the screen's size, with
  // the height 2 pixels less, and falls back to 1024 by 768 when no screen is known.
  if (design == Root && Options.FullScreen) {
    ScrollBox->setWidgetResizable(false);
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    design->resize(screen.width(), screen.height() - 2);
  } else {
    ScrollBox->setWidgetResizable(true);
  }
  design->show();

  // Step 5 to 7.
  design->RestoreZOrder();
  ShownDesign = design;
  if (design == Root) {
    // Only the root's properties request opens the panel's own settings dialog.
    Root->OnProperties = [this](TDesign*) { SetupBtnClick(); };
    setWindowTitle(Titel);
  } else {
    setWindowTitle(design->BauteilName.toUpper());
    // A nested design selects the tab its element lives on, with signals blocked, so
    // TabControl1Change runs once, right after.
    const int32_t tab = design->FrontplattenNR;
    if (tab >= 0 && tab < TabControl1->count()) {
      const QSignalBlocker block(TabControl1);
      TabControl1->setCurrentIndex(tab);
    }
    TabControl1Change();
  }
  // Tabs show only for the root, and only when there is more than one panel.
  TabControl1->setVisible(design == Root && TabControl1->count() > 1);
  design->RefreshLayout();
}

void TFrontplatte::ClearPanel() {
  // Deselects first, then removes the elements from the last one down until none are left.
  Root->DeselectAll();
  while (Root->ElementCount() > 0) Root->RemoveElement(Root->Element(Root->ElementCount() - 1));
}

void TFrontplatte::LoadIcon(const QString& file) {
  // The name stays as given: an icon missing here (another computer, a folder moved) is still
  // the project's, and a later save keeps it.
  IconFile = file;
  // Reads the icon from the program folder when a file of that name is there, otherwise from the
  // stored path. A missing or unreadable file falls back to the application icon.
  const QString path = IconPath();
  const QImage image = path.isEmpty() ? QImage() : QImageReader(path).read();
  setWindowIcon(image.isNull() ? QApplication::windowIcon() : QIcon(QPixmap::fromImage(image)));
}

QString TFrontplatte::IconPath() const {
  if (IconFile.isEmpty()) return QString();
  // Only the file name part is searched for in ExeDir, with case ignored.
  const QString inProgram = FindFileNoCase(ExeDir, ExtractFileName(IconFile));
  return inProgram.isEmpty() ? IconFile : inProgram;
}

// --- tabs ---

void TFrontplatte::TabControl1Change() {
  // A tab switch clears the selection, then hands the tab index to Root->SetAktiveFrontplatte.
  Root->DeselectAll();
  Root->SetAktiveFrontplatte(TabControl1->currentIndex());
  TabControl1->setVisible(ShownDesign == Root && TabControl1->count() > 1);
  Root->RefreshLayout();
}

// Adds tabs until every element's FrontplattenNR has one. Example: with two tabs and an element on
// 3, tabs 2 and 3 are added. When any tab was added, the last one becomes current.
void TFrontplatte::CheckeFrontplattenNummern() {
  bool added = false;
  for (const auto& cell : Root->Elements) {
    while (cell->Element->FrontplattenNR >= TabControl1->count()) {
      const QSignalBlocker block(TabControl1);
      TabControl1->addTab(Root->NewPanelName());
      added = true;
    }
  }
  if (added) {
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(TabControl1->count() - 1);
  }
  // Runs at the end whether or not tabs were added.
  TabControl1Change();
}

// An index out of range leaves the current tab as it is, but the refresh still runs.
void TFrontplatte::SelectPanelTab(int32_t index) {
  if (index >= 0 && index < TabControl1->count()) {
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(index);
  }
  TabControl1Change();
}

void TFrontplatte::NeueFrontplatte1Click() { Root->AddPanelForSelection(); }

// A tab that any element lives on is not deleted. The user gets a message instead.
void TFrontplatte::Lschen1Click() {
  const int32_t i = TabControl1->currentIndex();
  for (const auto& cell : Root->Elements)
    if (cell->Element->FrontplattenNR == i) {
      MessageBox(Lang3("Es können nur leere Frontplatten gelöscht werden!",
                       "Only empty front panels can be deleted!",
                       "Seuls les panneaux de contrôle vides peuvent être effacés !"),
                 Lang3("Frontplatte löschen", "Delete front panel",
                       "Effacer panneau de contrôle"),
                 TMsgType::Custom, TMsgButtons::OK);
      return;
    }
  // The last tab stays: elements always need a tab to live on.
  if (TabControl1->count() <= 1) return;
  {
    const QSignalBlocker block(TabControl1);
    TabControl1->removeTab(i);
    // After removal the same index shows the next tab, or the new last tab when the last one was
    // removed.
    TabControl1->setCurrentIndex(std::min(i, int32_t(TabControl1->count() - 1)));
  }
  // Elements on later tabs shift down by one to stay with their tab. Example: deleting tab 1 moves
  // an element from 3 to 2.
  for (const auto& cell : Root->Elements)
    if (cell->Element->FrontplattenNR > i)
      cell->Element->SetFrontplattenNR(cell->Element->FrontplattenNR - 1);
  TabControl1Change();
}

void TFrontplatte::FPopupPopup() {
  const int32_t i = TabControl1->currentIndex();
  Nachlinks1->setEnabled(i > 0);
  Nachrechts1->setEnabled(i < TabControl1->count() - 1);
}

// Swaps the elements' panel numbers and the tab captions, then shows tab b, where the panel that
// was current now sits.
void TFrontplatte::SwapTabs(int32_t a, int32_t b) {
  for (const auto& cell : Root->Elements) {
    TFP_Element* e = cell->Element;
    if (e->FrontplattenNR == a)
      e->SetFrontplattenNR(b);
    else if (e->FrontplattenNR == b)
      e->SetFrontplattenNR(a);
  }
  const QString caption = TabControl1->tabText(a);
  TabControl1->setTabText(a, TabControl1->tabText(b));
  TabControl1->setTabText(b, caption);
  ShowTab(TabControl1, b);
}

void TFrontplatte::Nachlinks1Click() {
  const int32_t i = TabControl1->currentIndex();
  if (i > 0) SwapTabs(i, i - 1);
}

void TFrontplatte::Nachrechts1Click() {
  const int32_t i = TabControl1->currentIndex();
  if (i >= 0 && i < TabControl1->count() - 1) SwapTabs(i, i + 1);
}

// --- status bar ---

void TFrontplatte::SetRaster(int32_t step) {
  // Applies at once. The chosen step also stays in the checked button, where SB_RasterClick finds
  // it later.
  RasterSchritt = step;
  ShownDesign->update();
  ShownDesign->RefreshLayout();
}

// With the grid off the step is 1, so every pixel is allowed. With the grid on, the step is the
// tag of the checked step button.
void TFrontplatte::SB_RasterClick() {
  const bool on = SB_Raster->isChecked();
  for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32, SB_ZeichneRaster}) b->setEnabled(on);
  RasterSchritt = 1;
  if (on)
    for (QToolButton* b : {SB_R4, SB_R8, SB_R16, SB_R32})
      if (b->isChecked()) RasterSchritt = b->property("tag").toInt();
  ShownDesign->update();
  ShownDesign->RefreshLayout();
}

void TFrontplatte::SB_ZeichneRasterClick() {
  RasterSichtbar = SB_ZeichneRaster->isChecked();
  ShownDesign->update();
  ShownDesign->RefreshLayout();
}

void TFrontplatte::GridColorBtnClick() {
  RasterFarbe = PickColor(RasterFarbe);
  GridColorBtn->update();
  ShownDesign->update();
  ShownDesign->RefreshLayout();
}

void TFrontplatte::SB_CursorClick(int32_t tag) {
  const int32_t step = RasterSchritt;
  // Tags below 1 return early, so entry 0 is never read. Tags 1 to 4 give left, up, down and
  // right.
  static constexpr TPoint directions[] = {{0, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 0}};
  if (tag < 1 || tag > 4 || ShownDesign->Selection.empty()) return;
  // The move goes through the first selection frame: MoveDelta is set, and FrameChanged is called
  // while Moving is true. Example: tag 4 with step 16 gives a MoveDelta of (16, 0).
  TSizer* frame = ShownDesign->Selection.front();
  frame->MoveDelta = {directions[tag].X * step, directions[tag].Y * step};
  frame->Moving = true;
  ShownDesign->FrameChanged(frame);
  frame->Moving = false;
}

void TFrontplatte::AlignClick(int32_t kind) { ShownDesign->AlignSelection(kind); }

// --- tools ---

void TFrontplatte::HWBtnClick() {
  // A hidden button also blocks its function key here, because FormKeyDown calls these handlers
  // directly.
  if (!HWBtn->isHidden() && OnHardwareDialog) OnHardwareDialog();
}

void TFrontplatte::InternalBtnClick() {
  if (OnConfiguration) OnConfiguration();
}

void TFrontplatte::DlgBtnClick() {
  if (!DlgBtn->isHidden()) SetupBtnClick();
}

void TFrontplatte::HintBtnClick() {
  // ShowHints is kept equal to HintsOn.
  HintsOn = HintBtn->isChecked();
  ShowHints = HintsOn;
}

// In the editor this opens help context 5000. At run time it opens the project's help file.
void TFrontplatte::HelpBtnClick() {
  if (HelpBtn->isHidden()) return;
  if (!Running) {
    ShowHelpContext(5000);
    return;
  }
  // A file of that name in the program folder is used in place of the stored path.
  QString name = HelpFile;
  const QString inProgram = FindFileNoCase(ExeDir, ExtractFileName(name));
  if (!name.isEmpty() && !inProgram.isEmpty()) name = inProgram;
  if (name.isEmpty()) return;
  // A name that is not found as given is tried once more through MapWindowsPath.
  if (!QFileInfo::exists(name)) name = MapWindowsPath(name);
  if (!QFileInfo::exists(name)) {
    // Relative names resolve from the project's folder, where it was looked for.
    TellFileNotFound(QFileInfo(name).absoluteFilePath());
    return;
  }
  // Only documents are opened: a file named in a project could otherwise start a program.
  if (IsHelpDocument(name)) ShowOnDesktop(name);
}

void TFrontplatte::CaptureImage() {
  // Collapses the tool row, then grabs the whole window into Image, which CopyBtnClick and
  // DrawPrintout use.
  SetToolRowHeight(CollapsedHeight);
  Image = grab(rect()).toImage();
}

void TFrontplatte::CopyBtnClick() {
  if (CopyBtn->isHidden()) return;
  CaptureImage();
  QGuiApplication::clipboard()->setImage(Image);
  // The image is dropped after copying. For printing it is kept so that DrawPrintout can draw it.
  Image = QImage();
  Root->RefreshLayout();
}

void TFrontplatte::PrintBtnClick() {
  if (PrintBtn->isHidden()) return;
  CaptureImage();
  PrintPreview();
}

void TFrontplatte::SetupBtnClick() {
  // The options are edited in local copies bound to the property dialog. They are written back
  // only when the dialog returns 1.
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  TPropScrollbox* p = Default_Dlg->Props;
  Default_Dlg->setWindowTitle(Titel);
  Default_Dlg->HelpContext = 5400;
  QString tabName = TabControl1->tabText(TabControl1->currentIndex());
  TColor colour = FrontplattenFarbe;
  QString icon = IconFile;
  bool hints = HintsOn;
  int32_t toolbar = ToolbarMode;
  QString help = HelpFile;
  TFrontplattenOptionen o = Options;
  p->AddCaptionProp(Translate(QStringLiteral("Optionen")));
  p->AddEditProp(Translate(QStringLiteral("Titel")), Titel, 180, 0);
  p->AddEditProp(Translate(QStringLiteral("Name")), tabName, 180, 0);
  p->AddColorProp(Translate(QStringLiteral("Farbe")), colour);
  p->AddFileProp(Translate(QStringLiteral("Icon")), icon, QStringLiteral(".ICO"),
                 QStringLiteral("Icons (*.ico)|*.ico"), 180, 0);
  p->AddCheckProp(Translate(QStringLiteral("Letzte Einstellung merken")), o.AutoSave);
  p->AddCheckProp(Translate(QStringLiteral("Kleine Titelzeile")), o.ToolTitel);
  p->AddCheckProp(Translate(QStringLiteral("Hinweistexte anzeigen")), hints);
  p->AddCaptionProp(Translate(QStringLiteral("Laufzeit-Optionen")));
  p->AddComboProp(Translate(QStringLiteral("Werkzeugleiste")), toolbar, 180,
                  {Translate(QStringLiteral("Offen")), QStringLiteral("Auto"),
                   Translate(QStringLiteral("Geschlossen"))});
  p->AddCheckProp(Translate(QStringLiteral("Einstellungen laden")), o.OpenBtn);
  p->AddCheckProp(Translate(QStringLiteral("Einstellungen speichern")), o.SaveBtn);
  const QString konfig = Translate(QStringLiteral("Konfiguration")) + QStringLiteral(": ");
  // The configuration buttons are offered here only while editing outside StandAlone.
  if (!Running && !StandAlone) {
    p->AddCheckProp(konfig + Translate(QStringLiteral("Frontplatte")), o.DlgBtn);
    p->AddCheckProp(konfig + Translate(QStringLiteral("Anwendung")), o.InternalBtn);
    p->AddCheckProp(konfig + Translate(QStringLiteral("Hardware")), o.HWBtn);
  }
  p->AddCheckProp(Translate(QStringLiteral("Hinweistexte ein-/ausschaltbar")), o.HintBtn);
  p->AddCheckProp(Translate(QStringLiteral("Drucken")), o.PrintBtn);
  p->AddCheckProp(Translate(QStringLiteral("Zwischenablage")), o.CopyBtn);
  p->AddCheckProp(Translate(QStringLiteral("Hilfe")), o.HelpBtn);
  p->AddFileProp(Translate(QStringLiteral("Datei")) + QStringLiteral(" [") +
                     Translate(QStringLiteral("Hilfe")) + QStringLiteral("]"),
                 help, QString(),
                 Lang3("Hilfedateien (*.HLP;*.CHM)|*.HLP;*.CHM|Textdateien (*.TXT;*.RTF)|*.TXT;"
                       "*.RTF|Word-Dokumente (*.DOC;*.WRI)|*.DOC;*.WRI|HTML-Dokumente (*.HTM)|"
                       "*.HTM|Acrobat-Dateien (*.PDF)|*.PDF|Alle Dateien (*.*)|*.*",
                       "Help files (*.HLP;*.CHM)|*.HLP;*.CHM|Text files (*.TXT;*.RTF)|*.TXT;"
                       "*.RTF|Word documents (*.DOC;*.WRI)|*.DOC;*.WRI|HTML files (*.HTM)|*.HTM|"
                       "Acrobat files (*.PDF)|*.PDF|All files (*.*)|*.*",
                       "Fichiers d´aide (*.HLP;*.CHM)|*.HLP;*.CHM|Fichiers texte (*.TXT;*.RTF)|"
                       "*.TXT;*.RTF|Documents Word (*.DOC;*.WRI)|*.DOC;*.WRI|Fichiers HTML "
                       "(*.HTM)|*.HTM|Fichiers Acrobat (*.PDF)|*.PDF|Tous fichiers (*.*)|*.*"),
                 180, 0);
  p->AddCheckProp(Translate(QStringLiteral("Grösse einstellbar")), o.Skalierbar);
  p->AddCheckProp(Translate(QStringLiteral("Vollbild")), o.FullScreen);
  if (Default_Dlg->exec() != 1) return;

  Options = o;
  ToolbarMode = toolbar;
  TabControl1->setTabText(TabControl1->currentIndex(), tabName);
  HintsOn = hints;
  ShowHints = hints;
  HintBtn->setChecked(hints);
  HelpFile = help;
  FrontplattenFarbe = colour;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(colour));
  setPalette(pal);
  LoadIcon(icon);
  Root->BauteilName = Titel;
  setWindowTitle(Titel);
  // SetRunMode applies the window flags and button visibility again from the new Options.
  SetRunMode(Running);
  Root->RefreshLayout();
  ShowDesign(Root);
  // Without AutoSave, leaving this dialog in the editor resets the root design to its defaults.
  if (!Options.AutoSave && !Running) Root->ResetToDefault();
}

void TFrontplatte::SetToolRowHeight(int32_t h) { NewToolPanel->setFixedHeight(h); }

void TFrontplatte::SetStatusbarHeight(int32_t h) { Statusbar->setFixedHeight(h); }

// In toolbar modes 1 and 2 the tool row collapses once the cursor is away from it, with a 5-pixel
// margin above, and the status bar follows whether the cursor is over it. Expanding the tool row
// is left to the event filter. Any other mode keeps the tool row open, and in the editor the
// status bar too.
void TFrontplatte::Timer1Timer() {
  const QPoint cursor = QCursor::pos();
  auto near = [&cursor](QWidget* w) {
    const QPoint p = w->mapFromGlobal(cursor);
    return QRect(0, -5, w->width(), w->height() + 5).contains(p);
  };
  if (ToolbarMode == 1 || ToolbarMode == 2) {
    if (!near(NewToolPanel)) SetToolRowHeight(CollapsedHeight);
    SetStatusbarHeight(near(Statusbar) ? StatusbarHeight : CollapsedHeight);
  } else {
    SetToolRowHeight(ToolRowHeight);
    if (!Running && !StandAlone) SetStatusbarHeight(StatusbarHeight);
  }
}

// --- keys ---

bool TFrontplatte::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == NewToolPanel && (type == QEvent::Enter || type == QEvent::MouseMove)) {
    // Mode 2 keeps the tool row collapsed at run time and in StandAlone. In every other case
    // hovering expands it.
    if (!(ToolbarMode == 2 && (Running || StandAlone))) SetToolRowHeight(ToolRowHeight);
  } else if (watched == Statusbar && type == QEvent::MouseMove) {
    SetStatusbarHeight(StatusbarHeight);
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Keys meant for other windows, such as dialogs, pass through untouched.
  if (!w || w->window() != this) return false;
  // Only the first delivery: a key a child ignores travels on to its parents. The window's own
  // focus widget, as the application's may still be in the window the user just left.
  if (w != (focusWidget() ? focusWidget() : this)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const uint16_t vk = KeyEventToVK(*key);
  // Keys without a virtual-key code pass through.
  if (vk == 0) return false;
  const uint8_t shift = ShiftStateFromQt(key->modifiers());
  if (type == QEvent::KeyPress) {
    FormKeyDown(vk, shift);
    // Returning true stops the key from reaching the focused widget.
    return FKeyConsumed;
  }
  // X11 turns a held key into release and press pairs; a push button would flicker.
  if (!key->isAutoRepeat()) FormKeyUp(vk, shift);
  return false;
}

void TFrontplatte::FormKeyDown(uint16_t key, uint8_t shift) {
  // Escape and F9 go to the stop and start callbacks in both modes.
  FKeyConsumed = false;
  if (key == VK_ESCAPE && OnStopRequest) {
    OnStopRequest();
    FKeyConsumed = true;
  } else if (key == VK_F9 && OnStartRequest) {
    OnStartRequest();
    FKeyConsumed = true;
  }
  if (Running) {
    // At run time F1 to F8 are consumed even when their button is hidden.
    FKeyConsumed = FKeyConsumed || (key >= VK_F1 && key <= VK_F8);
    switch (key) {
      case VK_F1: HelpBtnClick(); break;
      case VK_F2: SaveBtnClick(); break;
      case VK_F3: OpenBtnClick(); break;
      case VK_F4: CopyBtnClick(); break;
      case VK_F5: PrintBtnClick(); break;
      case VK_F6: HWBtnClick(); break;
      case VK_F7: DlgBtnClick(); break;
      case VK_F8: HintBtn->setChecked(!HintBtn->isChecked()); break;
      default: break;
    }
    // Root's element hotkeys get the key before the registered receivers.
    Root->HotkeyDown(key, shift);
    // A shortcut's action may add or remove receivers.
    const std::vector<THotkey*> receivers = HotkeyReceivers;
    for (THotkey* h : receivers) h->KeyDown(key, shift);
    return;
  }
  // Ctrl nudges by one pixel: the step is lowered for this key only and restored at the end.
  const int32_t step = RasterSchritt;
  if (shift & KeyCtrlBit) RasterSchritt = 1;
  switch (key) {
    case VK_LEFT: SB_CursorClick(SB_Left->property("tag").toInt()); break;
    case VK_UP: SB_CursorClick(SB_Up->property("tag").toInt()); break;
    case VK_RIGHT: SB_CursorClick(SB_Right->property("tag").toInt()); break;
    case VK_DOWN: SB_CursorClick(SB_Down->property("tag").toInt()); break;
    case VK_F1: ShowHelpContext(0); break;
    default: break;
  }
  // Relies on VK_LEFT through VK_DOWN being a contiguous range, as they are among the Windows
  // virtual-key codes.
  FKeyConsumed = FKeyConsumed || key == VK_F1 || (key >= VK_LEFT && key <= VK_DOWN);
  RasterSchritt = step;
}

void TFrontplatte::FormKeyUp(uint16_t key, uint8_t shift) {
  // Key releases matter only at run time.
  if (!Running) return;
  Root->HotkeyUp(key, shift);
  const std::vector<THotkey*> receivers = HotkeyReceivers;
  for (THotkey* h : receivers) h->KeyUp(key);
}

// --- hint box ---

void TFrontplatte::WMElementHint(const QString& text) {
  // An empty text hides the box.
  if (text.isEmpty()) {
    HintBox->hide();
    return;
  }
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  // The text is set only when it differs from the current one.
  if (text != HintBox->HintText()) {
    HintBox->hide();
    HintBox->SetHintText(text);
  }
  int32_t left = cursor.x();
  // The box sits 5 pixels above the cursor and moves left to stay 10 pixels inside the right edge.
  // Example: window width 600, box width 200 and cursor x 450 give left 390.
  if (left + HintBox->width() > width() - 10) left = width() - 10 - HintBox->width();
  HintBox->move(left, cursor.y() - 5 - HintBox->height());
  HintBox->show();
  HintBox->raise();
}

// --- window events ---

void TFrontplatte::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Refreshes the root's tab state once the window is shown.
  if (ShownDesign == Root) TabControl1Change();
  FShown = true;
}

void TFrontplatte::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!ShownDesign) return;
  // In StandAlone, the first resize after showing lays out at once. Every resize marks the layout
  // as pending.
  if (StandAlone && FShown && !FResizedOnce) {
    FResizedOnce = true;
    ShownDesign->RefreshLayout();
  }
  ShownDesign->LayoutPending = true;
}

void TFrontplatte::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Activating the window again refreshes the layout of the shown design.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && ShownDesign)
    ShownDesign->RefreshLayout();
}

void TFrontplatte::closeEvent(QCloseEvent* event) {
  // StandAlone hands closing to OnCloseProgram, a running panel asks to stop instead, and only a
  // panel in edit mode closes.
  if (StandAlone) {
    // The program ends through the main window.
    event->ignore();
    if (OnCloseProgram) OnCloseProgram();
    return;
  }
  if (Running) {
    event->ignore();
    if (OnStopRequest) OnStopRequest();
    return;
  }
  event->accept();
}

// --- printing ---

void TFrontplatte::SelectPrinter(QPrinter& printer) const {
  SelectListedPrinter(printer, Druck.PrinterIndex, Druck.Orientation);
}

void TFrontplatte::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer);
  // Kept so that Cancel (result 2) undoes what the zoom and text callbacks wrote into Druck while
  // the preview was open.
  const TFrontplattenDruck before = Druck;
  TPreviewDlg dlg(this, &printer);
  dlg.TextDlg->SetText(Druck.Headline, Druck.Comments);
  dlg.OnPaint = [this](TPreviewDlg* s, TCanvas& c) { PreviewPaint(s, c); };
  dlg.OnBeschriftungChange = [this](TPreviewDlg* s) { PreviewTextChange(s); };
  dlg.OnZoomChange = [this](TPreviewDlg* s) { PreviewZoomChange(s); };
  dlg.CB_Mitte->setChecked(Druck.PageCentre);
  dlg.CB_SW->setChecked(Druck.BlackWhite);
  dlg.cb_Hintergrund->setChecked(Druck.Background);
  dlg.SetZoomPosition(Druck.ZoomPos);
  dlg.ImagePos = Druck.PreviewPos;
  // These two boxes are hidden, but their state is still read back on OK.
  dlg.CB_SW->hide();
  dlg.cb_Hintergrund->hide();
  // Called once, so ScaleFactor matches the restored zoom before the first paint.
  PreviewZoomChange(&dlg);
  const int result = dlg.Run();
  if (result == 2) {
    // Nothing the preview changed on the way is kept.
    Druck = before;
  } else {
    Druck.Orientation = dlg.Orientation();
    Druck.PrinterIndex = dlg.PrinterIndex();
    Druck.PageCentre = dlg.CB_Mitte->isChecked();
    Druck.BlackWhite = dlg.CB_SW->isChecked();
    Druck.Background = dlg.cb_Hintergrund->isChecked();
    Druck.ZoomPos = dlg.ZoomScroller->value();
    Druck.Headline = dlg.TextDlg->Headline();
    Druck.Comments = dlg.TextDlg->Lines();
    Druck.PreviewPos = dlg.ImagePos;
  }
  // Printing comes after Druck holds the preview's choices, because PrintNow reads them.
  if (result == PreviewResultPrint) PrintNow();
}

void TFrontplatte::PreviewZoomChange(TPreviewDlg* sender) {
  Druck.ZoomPos = sender->ZoomScroller->value();
  // Ten to the power (100 - pos) / 100. Example: position 100 gives scale 1, position 0 gives 10
  // and position 200 gives 0.1.
  Druck.ScaleFactor = std::pow(10.0L, Extended(100 - Druck.ZoomPos) / 100.0L);
}

void TFrontplatte::PreviewTextChange(TPreviewDlg* sender) {
  Druck.Headline = sender->TextDlg->Headline();
  Druck.Comments = sender->TextDlg->Lines();
}

void TFrontplatte::PreviewPaint(TPreviewDlg* sender, TCanvas& canvas) {
  DrawPrintout(canvas, sender->pvPaintBox->width(), sender->pvPaintBox->height(), sender);
}

void TFrontplatte::PrintNow() {
  if (!PrinterInstalled()) return;
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer);
  PrintPage(printer, QStringLiteral("FPL"), [this](TCanvas& canvas, int32_t w, int32_t h) {
    DrawPrintout(canvas, w, h, nullptr);
  });
}

void TFrontplatte::DrawPrintout(TCanvas& canvas, int32_t pageWidth, int32_t pageHeight,
                                TPreviewDlg* preview) {
  // Clamped to 1, so a window of zero size does not divide by zero.
  const Extended W = std::max(1, width()), H = std::max(1, height());
  const int32_t bw = Image.width(), bh = Image.height();
  const Extended zoom = Druck.ScaleFactor;
  Extended q;
  int32_t s, r;
  if (!preview) {
    // q fits the window to the page and applies the zoom. s and r are the image origin in window
    // pixels, multiplied by q when drawn.
    q = std::min(pageWidth / W, pageHeight / H) * zoom;
    s = Druck.PagePos.X;
    r = Druck.PagePos.Y;
  } else {
    q = std::min(pageHeight / H, pageWidth / W) * zoom;
    // The preview keeps its position in preview pixels, converted here to window units. Centring
    // recomputes both and writes the position back. Example: page 800 wide, q 2 and image 300 wide
    // give s = 800/2/2 - 150 = 50.
    s = RoundHalfEven(preview->ImagePos.X / q);
    r = RoundHalfEven(preview->ImagePos.Y / q);
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.FillRect({0, 0, pageWidth, pageHeight});
    if (preview->CB_Mitte->isChecked()) {
      s = RoundHalfEven(pageWidth / 2.0L / q - bw / 2.0L);
      r = RoundHalfEven(pageHeight / 2.0L / q - bh / 2.0L);
      preview->ImagePos = {RoundHalfEven(q * s), RoundHalfEven(q * r)};
    }
    // Stored for printing, so the printed page places the image where the last preview did.
    Druck.PagePos = {s, r};
  }
  if (!Image.isNull())
    canvas.StretchDraw({RoundHalfEven(s * q), RoundHalfEven(r * q),
                        RoundHalfEven(s * q) + RoundHalfEven(bw * q),
                        RoundHalfEven(r * q) + RoundHalfEven(bh * q)},
                       Image);
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Color = clBlack;
  // The headline is 20 and the comments 12 units high, scaled by q like the image.
  canvas.Font.Height = RoundHalfEven(q * 20);
  canvas.Font.Style = fsBold;
  const int32_t tw = canvas.TextWidth(Druck.Headline), th = canvas.TextHeight(Druck.Headline);
  // The headline is centred over the image, one and a half text heights above its top edge.
  canvas.TextOut(RoundHalfEven(bw * q / 2 - tw / 2.0L + q * s),
                 RoundHalfEven(q * r - 3.0L * th / 2), Druck.Headline);
  canvas.Font.Height = RoundHalfEven(q * 12);
  canvas.Font.Style = 0;
  for (qsizetype i = 0; i < Druck.Comments.size(); ++i) {
    const int32_t lh = canvas.TextHeight(Druck.Comments[i]);
    // Comments run down from the image's bottom edge, one line height apart, starting one line
    // below it.
    canvas.TextOut(RoundHalfEven(s * q), RoundHalfEven(q * (bh + r) + (i + 1) * lh),
                   Druck.Comments[i]);
  }
}
