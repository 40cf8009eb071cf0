#include "editor/main_window.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "core/body_drawing.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/routines.h"
#include "core/scroll_box.h"
#include "core/stream.h"
#include "editor/macro.h"
#include "editor/palette.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "editor/sheet_cursors.h"
#include "editor/sheet_hooks.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/keys.h"

namespace {

const QString kOptions = QStringLiteral("OPTIONS");
const QString kMainWindow = QStringLiteral("HAUPTFENSTER");
const QString kDirectories = QStringLiteral("DIRECTORIES");
// Bounds of the main window before any setting exists.
constexpr int kDesignLeft = 0, kDesignTop = 0, kDesignWidth = 1024, kDesignHeight = 720;
// The user forum page.
const char* const kForumUrl = "https://forum.kalvoran.example/";

void RunAll(const TMainWindowHooks::TActions& actions) {
  for (const auto& action : actions)
    if (action) action();
}

void SetTexts(QAction* a, const char* de, const char* en, const char* fr) {
  a->setText(Lang3(de, en, fr));
}

void SetHint(QWidget* w, const QString& hint) { w->setToolTip(hint); }

QToolButton* NewButton(QWidget* parent, QHBoxLayout* row, bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setCheckable(checkable);
  b->setIconSize(QSize(20, 20));
  row->addWidget(b);
  return b;
}

// The type caption of a component on one line.
QString OneLineCaption(TBauteil* object) {
  auto* io = dynamic_cast<TIOBauteil*>(object);
  return io ? io->GetTypeCaption().replace(u'\r', u' ').remove(u'\n') : QString();
}

}  // namespace

bool IsStandAloneProgramName(const QString& programFile) {
  return QFileInfo(programFile).fileName().toLower() != QStringLiteral("kalvoran40");
}

QIcon TForm1::Glyph(const QString& name) {
  return QIcon(QStringLiteral(":/glyphs/%1.png").arg(name));
}

QString TForm1::JoinCommandLine(const QStringList& params, bool& runAfterLoad) {
  QStringList parts;
  for (const QString& p : params) {
    if (p.isEmpty()) break;
    parts << p;
  }
  QString text = parts.join(u' ');
  runAfterLoad = false;
  const int at = text.toUpper().indexOf(QStringLiteral(" /RUN"));
  if (at >= 0) {
    runAfterLoad = true;
    text.remove(at, 5);
  }
  return text;
}

// ================= construction =================

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  Form1 = this;
  setObjectName(QStringLiteral("Form1"));
  ProgramFile = QCoreApplication::applicationFilePath();
  CommandLine = QCoreApplication::arguments().mid(1);
  setGeometry(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight);
  BuildMenus();
  BuildToolBar();
  BuildPalettePane();
  BuildCircuitView();
  BuildTimers();
  qApp->installEventFilter(this);
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  // The top sheet's objects go while the front panel still holds their elements.
  if (FTopSheetOwner) {
    FTopSheetOwner.reset();
    TopSheet = CurrentSheet = nullptr;
    OpenSheets.clear();
  }
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto add = [](QMenu* menu, QKeySequence key = {}, bool formKey = false) {
    QAction* a = menu->addAction(QString());
    if (!key.isEmpty()) {
      a->setShortcut(key);
      // Keys the window's own key handling serves act once per press; the menu only shows them.
      if (formKey) a->setShortcutContext(Qt::WidgetShortcut);
    }
    return a;
  };
  DateiMenu = bar->addMenu(QString());
  Neu1 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_N));
  ffnen2 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_L));
  Speichern1 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_S));
  Speichernals1 = add(DateiMenu);
  DateiMenu->addSeparator();
  Beispiele1 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_B));
  DateiMenu->addSeparator();
  Makroimportieren1 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_J));
  MakroSpeichern1 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_M));
  DateiMenu->addSeparator();
  Drucken1 = add(DateiMenu, QKeySequence(Qt::CTRL | Qt::Key_P));
  CompileSeparator = DateiMenu->addSeparator();
  Compilieren1 = add(DateiMenu);
  HistorySeparator = DateiMenu->addSeparator();
  for (auto& item : HistoryItems) item = add(DateiMenu);
  DateiMenu->addSeparator();
  Beenden1 = add(DateiMenu);
  CompileSeparator->setVisible(false);
  Compilieren1->setVisible(false);

  BearbeitenMenu = bar->addMenu(QString());
  Ausschneiden1 = add(BearbeitenMenu, QKeySequence(Qt::CTRL | Qt::Key_X), true);
  Kopieren1 = add(BearbeitenMenu, QKeySequence(Qt::CTRL | Qt::Key_C), true);
  Einfuegen1 = add(BearbeitenMenu, QKeySequence(Qt::CTRL | Qt::Key_V), true);
  Duplizieren1 = add(BearbeitenMenu, QKeySequence(Qt::CTRL | Qt::Key_D), true);
  BearbeitenMenu->addSeparator();
  Allesauswaehlen1 = add(BearbeitenMenu, QKeySequence(Qt::CTRL | Qt::Key_A), true);
  Aufraeumen1 = add(BearbeitenMenu, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  Loeschen1 = add(BearbeitenMenu, QKeySequence(Qt::Key_Delete), true);
  BearbeitenMenu->addSeparator();
  Nachvorne1 = add(BearbeitenMenu, QKeySequence(Qt::SHIFT | Qt::Key_PageUp));
  Nachhinten1 = add(BearbeitenMenu, QKeySequence(Qt::SHIFT | Qt::Key_PageDown));

  FrontplatteMenu = bar->addMenu(QString());
  FPEigenschaften1 = add(FrontplatteMenu, QKeySequence(Qt::CTRL | Qt::Key_F));
  FPHinzufuegen1 = add(FrontplatteMenu, QKeySequence(Qt::CTRL | Qt::Key_O));
  FPLoeschen1 = add(FrontplatteMenu);
  FrontplatteMenu->addSeparator();
  FPAnzeigen1 = add(FrontplatteMenu, QKeySequence(Qt::Key_F12), true);
  FrontplatteMenu->addSeparator();
  FPDrucken1 = add(FrontplatteMenu);
  FPKopieren1 = add(FrontplatteMenu);

  KonfigurationMenu = bar->addMenu(QString());
  Anwendung1 = add(KonfigurationMenu, QKeySequence(Qt::CTRL | Qt::Key_I));
  Hardware1 = add(KonfigurationMenu, QKeySequence(Qt::CTRL | Qt::Key_H));

  OptionenMenu = bar->addMenu(QString());
  Raster1 = add(OptionenMenu, QKeySequence(Qt::CTRL | Qt::Key_G));
  Hinweistexte1 = add(OptionenMenu);
  OptionenMenu->addSeparator();
  Stueckliste1 = add(OptionenMenu);
  Raster1->setCheckable(true);
  Hinweistexte1->setCheckable(true);

  FensterMenu = bar->addMenu(QString());
  Naechstes1 = add(FensterMenu, QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
  Makrofensterschliessen1 = add(FensterMenu, QKeySequence(Qt::CTRL | Qt::Key_F4), true);

  HilfeMenu = bar->addMenu(QStringLiteral("&?"));
  Hilfethemen1 = add(HilfeMenu, QKeySequence(Qt::CTRL | Qt::Key_F1));
  UnterstuetzteHardware1 = add(HilfeMenu);
  HilfeMenu->addSeparator();
  InternetUpdate1 = add(HilfeMenu);
  InternetForum1 = add(HilfeMenu);
  HilfeMenu->addSeparator();
  Info1 = add(HilfeMenu);

  BauteilMenu = new QMenu(this);
  PopCut = BauteilMenu->addAction(QString());
  PopCopy = BauteilMenu->addAction(QString());
  PopPaste = BauteilMenu->addAction(QString());
  PopDuplicate = BauteilMenu->addAction(QString());
  PopDelete = BauteilMenu->addAction(QString());
  BauteilMenu->addSeparator();
  PopToFront = BauteilMenu->addAction(QString());
  PopToBack = BauteilMenu->addAction(QString());
  PopFlip = BauteilMenu->addAction(QString());
  BauteilMenu->addSeparator();
  PopProperties = BauteilMenu->addAction(QString());
  PopEditMacro = BauteilMenu->addAction(QString());
  BauteilMenu->addSeparator();
  PopHelp = BauteilMenu->addAction(QString());
  PopMoreInfo = BauteilMenu->addAction(QString());

  auto on = [this](QAction* a, auto handler) {
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  on(Neu1, &TForm1::DateiNeuBtnClick);
  on(ffnen2, &TForm1::ffnen2Click);
  on(Speichern1, &TForm1::Speichern1Click);
  on(Speichernals1, &TForm1::Speichernals1Click);
  on(Beispiele1, &TForm1::Beispiele1Click);
  on(Makroimportieren1, &TForm1::Makroimportieren1Click);
  on(MakroSpeichern1, &TForm1::MakroSpeichern1Click);
  connect(Drucken1, &QAction::triggered, this, [this] {
    if (MainWindowHooks.PrintCircuit) MainWindowHooks.PrintCircuit(CurrentSheet);
  });
  connect(Compilieren1, &QAction::triggered, this, [] {
    if (MainWindowHooks.ShowCompiler) MainWindowHooks.ShowCompiler();
  });
  for (int32_t i = 0; i < 4; ++i)
    connect(HistoryItems[size_t(i)], &QAction::triggered, this, [this, i] { HistoryClick(i); });
  connect(Beenden1, &QAction::triggered, this, &QWidget::close);
  on(Ausschneiden1, &TForm1::CutClick);
  on(Kopieren1, &TForm1::CopyClick);
  on(Einfuegen1, &TForm1::PasteClick);
  on(Duplizieren1, &TForm1::DuplicateClick);
  on(Allesauswaehlen1, &TForm1::SelectAllClick);
  on(Aufraeumen1, &TForm1::CleanUpClick);
  on(Loeschen1, &TForm1::DeleteClick);
  on(Nachvorne1, &TForm1::ToFrontClick);
  on(Nachhinten1, &TForm1::ToBackClick);
  connect(FPEigenschaften1, &QAction::triggered, this, [] { FrontPanel->PropertiesCommand(); });
  on(FPHinzufuegen1, &TForm1::PanelAddClick);
  connect(FPLoeschen1, &QAction::triggered, this, [] {
    if (FrontPanel->PanelCount() > 1) FrontPanel->DeletePanelCommand();
  });
  on(FPAnzeigen1, &TForm1::ShowPanelClick);
  connect(FPDrucken1, &QAction::triggered, this, [] { FrontPanel->PrintCommand(); });
  connect(FPKopieren1, &QAction::triggered, this, [] { FrontPanel->CopyCommand(); });
  on(Anwendung1, &TForm1::Bauteileinstellungenbersicht1Click);
  on(Hardware1, &TForm1::ConfigureHardwareAtRuntime);
  on(Raster1, &TForm1::SB_RasterClick);
  on(Hinweistexte1, &TForm1::HintsMenuClick);
  on(Stueckliste1, &TForm1::SB_SListClick);
  on(Naechstes1, &TForm1::NextTabClick);
  on(Makrofensterschliessen1, &TForm1::CloseMacroTab);
  on(Hilfethemen1, &TForm1::HelpContentsClick);
  connect(UnterstuetzteHardware1, &QAction::triggered, this, [] {
    if (MainWindowHooks.ShowSupportedHardware) MainWindowHooks.ShowSupportedHardware();
  });
  connect(InternetUpdate1, &QAction::triggered, this, [] {
    if (MainWindowHooks.InternetUpdate) MainWindowHooks.InternetUpdate();
  });
  on(InternetForum1, &TForm1::ForumClick);
  connect(Info1, &QAction::triggered, this, [] {
    if (MainWindowHooks.ShowInfoBox) MainWindowHooks.ShowInfoBox();
  });
  on(PopCut, &TForm1::CutClick);
  on(PopCopy, &TForm1::CopyClick);
  on(PopPaste, &TForm1::PasteClick);
  on(PopDuplicate, &TForm1::DuplicateClick);
  on(PopDelete, &TForm1::DeleteClick);
  on(PopToFront, &TForm1::ToFrontClick);
  on(PopToBack, &TForm1::ToBackClick);
  on(PopFlip, &TForm1::FlipClick);
  on(PopProperties, &TForm1::PropertiesClick);
  on(PopEditMacro, &TForm1::EditMacroClick);
  on(PopHelp, &TForm1::ComponentHelpClick);
  on(PopMoreInfo, &TForm1::MoreInfoClick);

  connect(DateiMenu, &QMenu::aboutToShow, this, &TForm1::FileMenuPopup);
  connect(BearbeitenMenu, &QMenu::aboutToShow, this, &TForm1::EditMenuPopup);
  connect(OptionenMenu, &QMenu::aboutToShow, this, &TForm1::OptionsMenuPopup);
  connect(FrontplatteMenu, &QMenu::aboutToShow, this, &TForm1::PanelMenuPopup);
  connect(FensterMenu, &QMenu::aboutToShow, this, &TForm1::WindowMenuPopup);
}

void TForm1::BuildToolBar() {
  ToolPanel = new QWidget(this);
  // The row may be cut off at the right rather than widen the window.
  ToolPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(ToolPanel);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);
  SB_Neu = NewButton(ToolPanel, row);
  SB_Open = NewButton(ToolPanel, row);
  SB_Save = NewButton(ToolPanel, row);
  SB_Print = NewButton(ToolPanel, row);
  row->addSpacing(6);
  SB_Cut = NewButton(ToolPanel, row);
  SB_Copy = NewButton(ToolPanel, row);
  SB_Paste = NewButton(ToolPanel, row);
  SB_Dupliz = NewButton(ToolPanel, row);
  SB_Delete = NewButton(ToolPanel, row);
  row->addSpacing(6);
  SB_Text = NewButton(ToolPanel, row);
  SB_Raster = NewButton(ToolPanel, row, true);
  SB_SList = NewButton(ToolPanel, row);
  row->addSpacing(6);
  SB_ZoomPlus = NewButton(ToolPanel, row);
  SB_ZoomMinus = NewButton(ToolPanel, row);
  SB_ZoomAll = NewButton(ToolPanel, row);
  SB_ZoomObjects = NewButton(ToolPanel, row);
  SB_ZoomMarked = NewButton(ToolPanel, row);
  row->addSpacing(6);
  SB_Compile = NewButton(ToolPanel, row);
  SB_ConfigApp = NewButton(ToolPanel, row);
  SB_ConfigHW = NewButton(ToolPanel, row);
  SB_ConfigFP = NewButton(ToolPanel, row);
  row->addSpacing(6);
  SB_Standard = NewButton(ToolPanel, row, true);
  SB_Verbindungen = NewButton(ToolPanel, row, true);
  SB_Zoom = NewButton(ToolPanel, row, true);
  auto* modes = new QButtonGroup(ToolPanel);
  for (QToolButton* b : {SB_Standard, SB_Verbindungen, SB_Zoom}) modes->addButton(b);
  row->addSpacing(6);
  SB_Start = NewButton(ToolPanel, row, true);
  SB_Stop = NewButton(ToolPanel, row, true);
  auto* runButtons = new QButtonGroup(ToolPanel);
  runButtons->addButton(SB_Start);
  runButtons->addButton(SB_Stop);
  SB_Start->setText(QStringLiteral("\u25B6"));
  SB_Stop->setText(QStringLiteral("\u25A0"));
  cbSpeed = new QComboBox(ToolPanel);
  cbSpeed->addItems({QStringLiteral("Fast"), QStringLiteral("Slow")});
  row->addWidget(cbSpeed);
  Status = new QLabel(QStringLiteral("---"), ToolPanel);
  // Wide enough for the longest rate text, so the buttons beside it never move.
  Status->setMinimumWidth(
      std::max(80, Status->fontMetrics().horizontalAdvance(QStringLiteral("99999,9 kHz")) + 8));
  Status->setAlignment(Qt::AlignCenter);
  row->addWidget(Status);
  SB_Hilo1 = NewButton(ToolPanel, row, true);
  SB_Status = NewButton(ToolPanel, row, true);
  SB_Frontplatte = NewButton(ToolPanel, row);
  SB_Hint = NewButton(ToolPanel, row, true);
  SB_Standard->setText(QStringLiteral("\u2196"));
  SB_Verbindungen->setText(QStringLiteral("\u2510"));
  SB_Frontplatte->setText(QStringLiteral("FP"));
  SB_Hilo1->setText(QStringLiteral("H/L"));
  SB_Status->setText(QStringLiteral("0/1"));
  SB_Hint->setText(QStringLiteral("?"));
  row->addStretch(1);
  SB_Compile->setVisible(false);

  auto on = [this](QToolButton* b, auto handler) {
    connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(SB_Neu, &TForm1::DateiNeuBtnClick);
  on(SB_Open, &TForm1::ffnen2Click);
  on(SB_Save, &TForm1::Speichern1Click);
  connect(SB_Print, &QToolButton::clicked, Drucken1, &QAction::trigger);
  on(SB_Cut, &TForm1::CutClick);
  on(SB_Copy, &TForm1::CopyClick);
  on(SB_Paste, &TForm1::PasteClick);
  on(SB_Dupliz, &TForm1::DuplicateClick);
  on(SB_Delete, &TForm1::DeleteClick);
  on(SB_Text, &TForm1::NewTextClick);
  on(SB_Raster, &TForm1::SB_RasterClick);
  on(SB_SList, &TForm1::SB_SListClick);
  on(SB_ZoomPlus, &TForm1::RecentreZoomIn);
  on(SB_ZoomMinus, &TForm1::RecentreZoomOut);
  connect(SB_ZoomAll, &QToolButton::clicked, this, [this] { CurrentSheet->ZoomToBoard(); });
  connect(SB_ZoomObjects, &QToolButton::clicked, this,
          [this] { CurrentSheet->ZoomToComponents(false); });
  connect(SB_ZoomMarked, &QToolButton::clicked, this,
          [this] { CurrentSheet->ZoomToComponents(true); });
  connect(SB_Compile, &QToolButton::clicked, Compilieren1, &QAction::trigger);
  on(SB_ConfigApp, &TForm1::Bauteileinstellungenbersicht1Click);
  on(SB_ConfigHW, &TForm1::ConfigureHardwareAtRuntime);
  connect(SB_ConfigFP, &QToolButton::clicked, this, [] { FrontPanel->PropertiesCommand(); });
  connect(SB_Standard, &QToolButton::clicked, this, [this] { SpeedBtnClick(1); });
  connect(SB_Zoom, &QToolButton::clicked, this, [this] { SpeedBtnClick(2); });
  connect(SB_Verbindungen, &QToolButton::clicked, this, [this] { SpeedBtnClick(3); });
  on(SB_Start, &TForm1::SB_StartClick);
  on(SB_Stop, &TForm1::SB_StopClick);
  SB_Start->installEventFilter(this);
  SB_Start->setMouseTracking(true);
  connect(cbSpeed, &QComboBox::currentIndexChanged, this, [this] { cbSpeedChange(); });
  on(SB_Hilo1, &TForm1::SB_Hilo1Click);
  on(SB_Status, &TForm1::SB_StatusClick);
  on(SB_Frontplatte, &TForm1::ShowPanelClick);
  on(SB_Hint, &TForm1::SB_HintClick);
}

void TForm1::BuildPalettePane() {
  BiboPanel = new QWidget(this);
  auto* column = new QVBoxLayout(BiboPanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  auto* pageRow = new QHBoxLayout();
  column->addLayout(pageRow);
  BiboPrevBtn = NewButton(BiboPanel, pageRow);
  BiboPrevBtn->setText(QStringLiteral("-"));
  BiboPageBtn = NewButton(BiboPanel, pageRow);
  BiboPageBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  BiboPageBtn->setPopupMode(QToolButton::InstantPopup);
  BiboPageBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  BiboNextBtn = NewButton(BiboPanel, pageRow);
  BiboNextBtn->setText(QStringLiteral("+"));
  auto* toolRow = new QHBoxLayout();
  column->addLayout(toolRow);
  cb_NurText = NewButton(BiboPanel, toolRow, true);
  cb_NurText->setText(QStringLiteral("T"));
  SB_Search = NewButton(BiboPanel, toolRow, true);
  SB_Search->setText(QStringLiteral("\u2315"));
  toolRow->addStretch(1);

  PopupBibo = new QMenu(this);
  for (auto& group : GroupItems) group = PopupBibo->addMenu(QString());
  PopupBibo->addSeparator();
  MakroItem = PopupBibo->addAction(QString());
  MakroItem->setData(1000);
  PopupBibo->addSeparator();
  Del1 = PopupBibo->addAction(QString());
  Del1->setVisible(false);
  BiboPageBtn->setMenu(PopupBibo);

  SearchPanel = new QWidget(BiboPanel);
  auto* search = new QVBoxLayout(SearchPanel);
  search->setContentsMargins(0, 0, 0, 0);
  SearchEdit = new QLineEdit(SearchPanel);
  SearchList = new QListWidget(SearchPanel);
  SearchAdd = new QPushButton(SearchPanel);
  SearchAdd->setEnabled(false);
  search->addWidget(SearchEdit);
  search->addWidget(SearchList);
  search->addWidget(SearchAdd);
  SearchPanel->setVisible(false);
  column->addWidget(SearchPanel);

  MakroPathEdit = new QLineEdit(BiboPanel);
  MakroPathEdit->setVisible(false);
  column->addWidget(MakroPathEdit);
  ProgressBar = new QProgressBar(BiboPanel);
  ProgressBar->setRange(0, 100);
  ProgressBar->setVisible(false);
  column->addWidget(ProgressBar);
  FileListBox = new QListWidget(BiboPanel);
  FileListBox->setVisible(false);

  BiboScrollBox = new TScrollBoxEx(BiboPanel);
  BiboScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BiboScrollBox->setWidgetResizable(false);
  column->addWidget(BiboScrollBox, 1);
  BiboScrollBox->viewport()->installEventFilter(this);

  CloseBibo = new QToolButton(this);
  CloseBibo->setText(QStringLiteral("<<<"));

  connect(BiboPrevBtn, &QToolButton::clicked, this, [this] { PrevLibraryPage(); });
  connect(BiboNextBtn, &QToolButton::clicked, this, [this] { NextLibraryPage(); });
  connect(cb_NurText, &QToolButton::clicked, this, [this] { CB_NurTextClick(); });
  connect(SB_Search, &QToolButton::clicked, this, [this] { SearchBtnClick(); });
  connect(CloseBibo, &QToolButton::clicked, this, [this] { CloseBiboClick(); });
  connect(MakroItem, &QAction::triggered, this, [this] { MakroClick(); });
  connect(Del1, &QAction::triggered, this, [this] { Del1Click(); });
  connect(PopupBibo, &QMenu::aboutToShow, this, [this] { PopupBiboPopup(); });
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
  connect(SearchAdd, &QPushButton::clicked, this, [this] { SearchAddClick(); });
  connect(SearchList, &QListWidget::itemDoubleClicked, this, [this] { SearchResultDblClick(); });
  connect(SearchList, &QListWidget::currentRowChanged, this,
          [this](int row) { SearchAdd->setEnabled(row >= 0); });
  connect(MakroPathEdit, &QLineEdit::textChanged, this, [this] { MakroPathEditChange(); });
  BiboPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(BiboPanel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupBibo->popup(BiboPanel->mapToGlobal(p)); });
}

void TForm1::BuildCircuitView() {
  auto* centre = new QWidget(this);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(ToolPanel);
  BiboSplitter = new QSplitter(Qt::Horizontal, centre);
  auto* view = new QWidget(BiboSplitter);
  auto* viewColumn = new QVBoxLayout(view);
  viewColumn->setContentsMargins(0, 0, 0, 0);
  viewColumn->setSpacing(0);
  TabSet = new QTabBar(view);
  TabSet->setShape(QTabBar::RoundedSouth);
  TabSet->addTab(QStringLiteral(" MAIN "));
  ScrollBox = new TScrollBoxEx(view);
  ScrollBox->setWidgetResizable(false);
  viewColumn->addWidget(ScrollBox, 1);
  auto* tabRow = new QHBoxLayout();
  tabRow->addWidget(CloseBibo);
  tabRow->addWidget(TabSet, 1);
  viewColumn->addLayout(tabRow);
  BiboSplitter->insertWidget(0, BiboPanel);
  BiboSplitter->addWidget(view);
  BiboSplitter->setStretchFactor(1, 1);
  BiboSplitter->setSizes({200, 800});
  column->addWidget(BiboSplitter, 1);
  setCentralWidget(centre);

  ScrollBox->viewport()->installEventFilter(this);
  connect(ScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { StoreScrollPosition(); });
  connect(ScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { StoreScrollPosition(); });
  connect(TabSet, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0) TabSetChange(index);
  });
}

void TForm1::BuildTimers() {
  LMDHiTimer1 = new QTimer(this);
  LMDHiTimer1->setInterval(50);
  LMDHiTimer1->setTimerType(Qt::PreciseTimer);
  SimTimer = new QTimer(this);
  SimTimer->setInterval(1);
  SimTimer->setTimerType(Qt::PreciseTimer);
  CloseTimer = new QTimer(this);
  CloseTimer->setInterval(1000);
  FIdleTimer = new QTimer(this);
  FIdleTimer->setInterval(100);
  connect(LMDHiTimer1, &QTimer::timeout, this, [this] { LMDHiTimer1Timer(); });
  connect(SimTimer, &QTimer::timeout, this, [this] { SimTimerTimer(); });
  connect(CloseTimer, &QTimer::timeout, this, [this] { CloseTimerTimer(); });
  connect(FIdleTimer, &QTimer::timeout, this, [this] { AppIdle(); });
}

// ================= start-up =================

void TForm1::FormCreate() {
  LoadTranslations();
  UseGradients = true;
  LoadToolbarImages();
  Edition = 2;
  // The language setting lives in the program folder, which the program file names.
  StandAlone = IsStandAloneProgramName(ProgramFile);
  ExeDir = QFileInfo(ProgramFile).absolutePath() + u'/';
  Language = uint8_t(ReadLanguageSetting());
  TranslateUI();
  if (StandAlone && QFile::exists(QStringLiteral("ICON.ICO")))
    setWindowIcon(QIcon(QStringLiteral("ICON.ICO")));
  if (!StandAlone) ShowSplash();

  SettingsIni = std::make_unique<TIniFile>(ExeDir + QStringLiteral("Settings/EXPKAL.INI"));
  FileHeader[0] = uint8_t(Edition);
  FileHeader[3] = CurrentFormatVersion;
  ColorPalette = CreateColorPalette();

  RegisterBauteilClass<TBauteil>(QStringLiteral("TBauteil"));
  RegisterBauteilClass<TIOBauteil>(QStringLiteral("TIOBauteil"));
  RegisterBauteilClass<TSegment>(QStringLiteral("TSegment"));
  RegisterBauteilClass<TGrundBT>(QStringLiteral("TGrundBT"));
  RegisterEditorClasses();
  RegisterComponentClasses();

  ClipboardStream = std::make_unique<TMemoryStream>();
  FTopSheetOwner = CreateSheet();
  TopSheet = CurrentSheet = FTopSheetOwner.get();
  OpenSheets = {TopSheet};
  ShowInCircuitView(TopSheet);

  Bibo = new TBibo(BiboScrollBox);
  BiboScrollBox->setWidget(Bibo);
  Bibo->Palette = &ColorPalette;
  Bibo->OnComponentChosen = [this](TBibo* sender) { BiboDropComponent(sender); };
  Bibo->OnMacroChosen = [this](TBibo* sender) { BiboOpenMacro(sender); };
  Bibo->OnReadHeader = [this](TStream& stream, TReader& reader) {
    ReadLibraryHeader(stream, reader);
  };
  Bibo->resize(BiboScrollBox->viewport()->width(), Bibo->height());

  LibraryDir = ExeDir + QStringLiteral("EXP_BIBO/");
  LoadCursorTable(QStringLiteral(":/cursors"));
  SetProjectName(QString());
  SimRunning = false;
  FIdleTimer->start();
  Loading = false;
  RandomPrefix = false;
  InitLibraryPages();
  KeyComboDown = false;
  LoadHistory();
  SB_Standard->setChecked(true);
  SB_Stop->setChecked(true);
  ProjectDir = ExeDir;
  LoadingLibrary = false;
  StartArmed = false;
  RunAll(MainWindowHooks.BindSystemLibraries);
  StopPortDriver();  // a service left from an earlier run
  StartPortDriver();
  PlatineAktTools(TopSheet);
  PerfFrequency = QueryPerformanceFrequency();
  HintBox = FrontPanel->NewHintBox(this);
  RunAll(MainWindowHooks.CreateCommunication);
  TIniFile speed(ExeDir + QStringLiteral("Settings/SPEED.INI"));
  FastMode = speed.ReadBool(QStringLiteral("Speed"), QStringLiteral("Fast"), true);
  const QSignalBlocker block(cbSpeed);
  cbSpeed->setCurrentIndex(FastMode ? 0 : 1);
}

void TForm1::ShowSplash() {
  auto* splash = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
  const QString file = FindFileNoCase(ExeDir, QStringLiteral("TITEL.BMP"));
  QPixmap picture;
  // Without the picture the splash shows empty rather than cutting the start short.
  if (!file.isEmpty()) picture.load(file);
  if (!picture.isNull()) splash->setPixmap(picture);
  else splash->resize(400, 250);
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  splash->repaint();
  FSplash = splash;
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < SplashWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
}

void TForm1::FormShow() {
  if (!StandAlone) {
    BuildSearchList();
    SelectLibraryPage(nullptr);
    if (FSplash) FSplash->close();
    FSplash = nullptr;
  }
  FrontPanel->Window()->hide();
  TopSheet->Design = FrontPanel->RootDesign();
  FrontPanel->SetCallbacks([this] { StopSimulation(); }, [this] { StartSimulation(); },
                           [this] { ConfigureHardwareAtRuntime(); },
                           [this] { ConfigureApplicationAtRuntime(); }, {});
  CurrentDesign = MacroPageDesign = FrontPanel->RootDesign();

  const QString ttl = FindFileNoCase(ExeDir, QStringLiteral("MAKROS/TTL"));
  const QString macroDefault = ttl.isEmpty() || !QFileInfo(ttl).isDir()
                                   ? ExeDir
                                   : ExeDir + QStringLiteral("Makros/TTL/");
  MacroDir = SettingsIni->ReadString(kDirectories, QStringLiteral("MACROS"), macroDefault);
  ProjectDir = SettingsIni->ReadString(kDirectories, QStringLiteral("PROJECTS"), ExeDir);
  {
    const QSignalBlocker block(MakroPathEdit);
    MakroPathEdit->setText(MacroDir);
  }

  if (StandAlone) {
    const QString mod = ExeDir + QStringLiteral("comp.mod");
    bool loaded = false;
    if (QFile::exists(mod)) {
      RandomPrefix = true;
      try {
        LoadFromFile(mod);
        loaded = true;
      } catch (const std::exception&) {
        loaded = false;
      }
      RandomPrefix = false;
    }
    if (!loaded) {
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    FrontPanel->SetCallbacks([this] { StopSimulation(); }, [this] { StartSimulation(); },
                             [this] { ConfigureHardwareAtRuntime(); },
                             [this] { ConfigureApplicationAtRuntime(); },
                             [this] { CloseRuntime(); });
    setWindowState(Qt::WindowNoState);
    move(-4000, y());
    // The run loop starts once the window has finished showing.
    QTimer::singleShot(0, this, [this] { RunSimulation(); });
    return;
  }

  Compilieren1->setVisible(true);
  CompileSeparator->setVisible(true);
  SB_Compile->setVisible(true);
  ReadWindowSettings();

  if (!CommandLine.isEmpty()) {
    const QString file = JoinCommandLine(CommandLine, RunAfterLoad);
    try {
      LoadFromFile(file);
    } catch (const std::exception& e) {
      MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Kalvoran"), TMsgType::Error,
                 TMsgButtons::OK);
    }
  }
  FrontPanel->Window()->show();
  FrontPanel->RefreshLayout(CurrentDesign);
  ScrollBox->setFocus();
  if (UpdateInfo && MainWindowHooks.AutoUpdateCheck) MainWindowHooks.AutoUpdateCheck();
  if (RunAfterLoad) QTimer::singleShot(0, this, [this] { StartSimulation(); });
}

void TForm1::ReadWindowSettings() {
  TIniFile& ini = *SettingsIni;
  TopSheet->GridVisible = ini.ReadBool(kOptions, QStringLiteral("RASTER"), false);
  if (TopSheet->GridVisible) {
    CurrentSheet->update();
    SB_Raster->setChecked(true);
  }
  TPanelGrid grid;
  grid.Visible = ini.ReadBool(kOptions, QStringLiteral("FPGridVisible"), false);
  grid.Color = TColor(ini.ReadInteger(kOptions, QStringLiteral("FPGridColor"), 12632256));
  grid.Step = ini.ReadInteger(kOptions, QStringLiteral("FPGrid"), 16);
  FrontPanel->SetGrid(grid);
  UpdateInfo = ini.ReadBool(kOptions, QStringLiteral("UpdateInfo"), false);
  cb_NurText->setChecked(ini.ReadBool(kOptions, QStringLiteral("TextOnly"), false));
  if (cb_NurText->isChecked()) CB_NurTextClick();
  SB_Hint->setChecked(ini.ReadBool(kOptions, QStringLiteral("COMPONENTHINT"), true));
  ShowHints = SB_Hint->isChecked();
  FToolTips = ini.ReadBool(kOptions, QStringLiteral("HINT"), true);
  QWidget* panel = FrontPanel->Window();
  if (ini.ReadBool(kOptions, QStringLiteral("FPMAX"), false)) {
    panel->setWindowState(Qt::WindowMaximized);
  } else {
    panel->setGeometry(ini.ReadInteger(kOptions, QStringLiteral("FPX"), 185),
                       ini.ReadInteger(kOptions, QStringLiteral("FPY"), 80),
                       ini.ReadInteger(kOptions, QStringLiteral("FPW"), 300),
                       ini.ReadInteger(kOptions, QStringLiteral("FPH"), 200));
  }
  if (ini.ReadBool(kMainWindow, QStringLiteral("MAX"), true)) {
    setWindowState(Qt::WindowMaximized);
  } else {
    setWindowState(Qt::WindowNoState);
    setGeometry(ini.ReadInteger(kMainWindow, QStringLiteral("X"), kDesignLeft),
                ini.ReadInteger(kMainWindow, QStringLiteral("Y"), kDesignTop),
                ini.ReadInteger(kMainWindow, QStringLiteral("W"), kDesignWidth),
                ini.ReadInteger(kMainWindow, QStringLiteral("H"), kDesignHeight));
  }
}

void TForm1::WriteWindowSettings() {
  TIniFile& ini = *SettingsIni;
  const TPanelGrid grid = FrontPanel->Grid();
  ini.WriteInteger(kOptions, QStringLiteral("FPGridColor"), int32_t(grid.Color));
  ini.WriteBool(kOptions, QStringLiteral("FPGridVisible"), grid.Visible);
  ini.WriteInteger(kOptions, QStringLiteral("FPGrid"), grid.Step);
  ini.WriteBool(kOptions, QStringLiteral("UpdateInfo"), UpdateInfo);
  ini.WriteBool(kOptions, QStringLiteral("RASTER"), TopSheet->GridVisible);
  ini.WriteBool(kOptions, QStringLiteral("TextOnly"), cb_NurText->isChecked());
  ini.WriteBool(kOptions, QStringLiteral("HINT"), FToolTips);
  ini.WriteBool(kOptions, QStringLiteral("COMPONENTHINT"), SB_Hint->isChecked());
  const QWidget* panel = FrontPanel->Window();
  ini.WriteBool(kOptions, QStringLiteral("FPMAX"), panel->isMaximized());
  ini.WriteInteger(kOptions, QStringLiteral("FPX"), panel->x());
  ini.WriteInteger(kOptions, QStringLiteral("FPY"), panel->y());
  ini.WriteInteger(kOptions, QStringLiteral("FPW"), panel->width());
  ini.WriteInteger(kOptions, QStringLiteral("FPH"), panel->height());
  ini.WriteBool(kMainWindow, QStringLiteral("MAX"), isMaximized());
  ini.WriteInteger(kMainWindow, QStringLiteral("X"), x());
  ini.WriteInteger(kMainWindow, QStringLiteral("Y"), y());
  ini.WriteInteger(kMainWindow, QStringLiteral("W"), width());
  ini.WriteInteger(kMainWindow, QStringLiteral("H"), height());
  ini.WriteString(kDirectories, QStringLiteral("MACROS"), MacroDir);
  ini.WriteString(kDirectories, QStringLiteral("PROJECTS"), ProjectDir);
  QDir().mkpath(ExeDir + QStringLiteral("Settings"));
  ini.UpdateFile();
}

void TForm1::StartPortDriver() { RunAll(MainWindowHooks.StartPortDriver); }

void TForm1::StopPortDriver() { RunAll(MainWindowHooks.StopPortDriver); }

void TForm1::CloseRuntime() { close(); }

void TForm1::RegisterComponentClasses() { RunAll(MainWindowHooks.RegisterClasses); }

TPaletteEntries TForm1::CreateColorPalette() {
  // (red, green, blue) entries as colour values 0x00BBGGRR.
  return {TColor(230 | 240 << 8 | 248 << 16), TColor(255 | 255 << 8 | 246 << 16),
          TColor(230 | 230 << 8 | 230 << 16), TColor(220 | 220 << 8 | 250 << 16)};
}

void TForm1::LoadToolbarImages() {
  const std::pair<QToolButton*, const char*> images[] = {
      {SB_Neu, "NEU"},          {SB_Open, "OPEN"},           {SB_Save, "SAVE"},
      {SB_Print, "PRINT"},      {SB_Cut, "CUT"},             {SB_Copy, "COPY"},
      {SB_Paste, "PASTE"},      {SB_Dupliz, "DUPLIZ"},       {SB_Delete, "DELETE"},
      {SB_Text, "TEXT"},        {SB_Raster, "RASTER"},       {SB_SList, "SLIST"},
      {SB_ZoomPlus, "ZOOMPLUS"}, {SB_ZoomMinus, "ZOOMMINUS"}, {SB_ZoomAll, "ZOOMALL"},
      {SB_ZoomObjects, "ZOOMOBJECTS"}, {SB_ZoomMarked, "ZOOMMARKED"},
      {SB_Compile, "COMPILE"},  {SB_ConfigApp, "CONFIGURE"}, {SB_ConfigHW, "CONFIGUREHW"},
      {SB_ConfigFP, "FPL"},     {SB_Zoom, "ZOOMPLUS"},
  };
  for (const auto& [button, name] : images) button->setIcon(Glyph(QString::fromLatin1(name)));
}

// ================= closing =================

bool TForm1::FormCloseQuery() {
  if (!CloseTimer->isActive() && !SimRunning && !QuerySaveChanges()) return false;
  CurrentDesign = FrontPanel->RootDesign();
  if (SimRunning) {
    SB_StopClick();
    CloseTimer->start();
    return false;
  }
  SimRunning = false;
  SimTimer->stop();
  RandomPrefix = true;
  if (StandAlone && FrontPanel->AutoSave()) {
    StandAlone = false;
    SaveToFile(ExeDir + QStringLiteral("comp.mod"));
    StandAlone = true;
  }
  if (StandAlone) {
    QFile::remove(ExeDir + QStringLiteral("Settings/HARDWARE.INI"));
    if (MainWindowHooks.SaveHardwareIni) MainWindowHooks.SaveHardwareIni(1);
  }
  RandomPrefix = false;
  RunAll(MainWindowHooks.UnbindSystemLibraries);
  StopPortDriver();
  CurrentDesign = FrontPanel->RootDesign();
  if (!StandAlone) {
    NewProject();
    WriteWindowSettings();
    RunAll(MainWindowHooks.QuitHelp);
  }
  FIdleTimer->stop();
  RunAll(MainWindowHooks.FreeCommunication);
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (FClosing) {
    event->accept();
    return;
  }
  bool allowed = false;
  try {
    allowed = FormCloseQuery();
  } catch (const std::exception& e) {
    MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Kalvoran"), TMsgType::Error,
               TMsgButtons::OK);
  }
  if (!allowed) {
    event->ignore();
    return;
  }
  FClosing = true;
  event->accept();
}

void TForm1::FormDestroy() {
  RunAll(MainWindowHooks.UnloadVendorLibraries);
  FreeTranslations();
}

// ================= captions =================

void TForm1::TranslateUI() {
  setWindowTitle(QStringLiteral("Kalvoran Expert 4.0"));
  DateiMenu->setTitle(Lang3("&Datei", "&File", "&Fichier"));
  SetTexts(Neu1, "&Neu", "&New", "&Nouveau");
  SetTexts(ffnen2, "Ö&ffnen...", "&Open...", "&Ouvrir...");
  SetTexts(Speichern1, "&Speichern", "&Save", "&Sauvegarder");
  SetTexts(Speichernals1, "Speichern &unter..", "Save &as...", "Sauvegarder &comme...");
  SetTexts(Beispiele1, "&Beispiele...", "&Examples...", "&Exemples...");
  SetTexts(Makroimportieren1, "&Makro importieren...", "&Import macro...",
           "&Importer macro...");
  SetTexts(MakroSpeichern1, "Als Makro s&peichern...", "Save as &macro...",
           "Sauvegarder comme &macro...");
  SetTexts(Drucken1, "&Drucken...", "&Print...", "&Imprimer...");
  SetTexts(Compilieren1, "&Compilieren...", "&Compile...", "&Compiler...");
  SetTexts(Beenden1, "&Beenden", "&Quit", "&Quitter");
  BearbeitenMenu->setTitle(Lang3("&Bearbeiten", "&Edit", "&Editer"));
  SetTexts(Ausschneiden1, "A&usschneiden", "&Cut", "&Couper");
  SetTexts(Kopieren1, "Kopieren", "&Copy", "&Copier");
  SetTexts(Einfuegen1, "&Einfügen", "&Paste", "&Coller");
  SetTexts(Duplizieren1, "&Duplizieren", "&Duplicate", "&Dupliquer");
  SetTexts(Allesauswaehlen1, "&Alles auswählen", "&Select all", "&Tout sélectionner");
  SetTexts(Aufraeumen1, "Aufräumen", "&Clean up", "&Éclaircir");
  SetTexts(Loeschen1, "&Löschen", "&Delete", "&Effacer");
  SetTexts(Nachvorne1, "Nach &vorne setzen", "&To front", "&Vers l´avant");
  SetTexts(Nachhinten1, "Nach &hinten setzen", "To &back", "Vers &l´arrière");
  FrontplatteMenu->setTitle(Lang3("&Frontplatte", "&Front panel", "&Panneau de contrôle"));
  SetTexts(FPEigenschaften1, "&Eigenschaften...", "P&roperties...", "&Propriétés...");
  SetTexts(FPHinzufuegen1, "&Hinzufügen", "&Add new front panel",
           "&Ajouter nouveau panneau de contrôle");
  SetTexts(FPLoeschen1, "&Löschen", "&Delete", "&Effacer");
  SetTexts(FPAnzeigen1, "&Anzeigen", "&Show", "&Montrer");
  SetTexts(FPDrucken1, "&Drucken...", "&Print...", "&Imprimer...");
  SetTexts(FPKopieren1, "&Kopieren", "&Copy", "&Copier");
  KonfigurationMenu->setTitle(Lang3("Konfiguration", "&Configuration", "&Configuration"));
  Anwendung1->setText(u'&' + Translate(QStringLiteral("Anwendung")) + QStringLiteral("..."));
  Hardware1->setText(u'&' + Translate(QStringLiteral("Hardware")) + QStringLiteral("..."));
  OptionenMenu->setTitle(Lang3("&Optionen", "&Options", "&Options"));
  SetTexts(Raster1, "&Raster", "&Grid", "&Grille");
  SetTexts(Hinweistexte1, "&Hinweistexte", "&Show hints", "&Montrer commentaires");
  SetTexts(Stueckliste1, "&Stückliste erstellen...", "&Components list...",
           "&Liste de composants...");
  FensterMenu->setTitle(Lang3("&Fenster", "&Window", "&Fenêtre"));
  SetTexts(Naechstes1, "&Nächstes", "&Next", "&Suivant");
  SetTexts(Makrofensterschliessen1, "Makro&fenster schliessen", "&Close macro",
           "&Fermer macro");
  SetTexts(Hilfethemen1, "&Hilfethemen...", "&Contents", "&Contenu");
  SetTexts(UnterstuetzteHardware1, "Unterstütze Har&dware...", "&Supported hardware...",
           "&Soutien matériel...");
  SetTexts(InternetUpdate1, "Internet &Update...", "Internet &Update...",
           "&Mise à jour Internet...");
  InternetForum1->setText(QStringLiteral("Internet &Forum..."));
  Info1->setText(QStringLiteral("I&nfo..."));

  SetTexts(PopCut, "Ausschneiden", "Cut", "Couper");
  SetTexts(PopCopy, "Kopieren", "Copy", "Copier");
  SetTexts(PopPaste, "Einfügen", "Paste", "Coller");
  SetTexts(PopDuplicate, "Duplizieren", "Duplicate", "Dupliquer");
  SetTexts(PopDelete, "Löschen", "Delete", "Effacer");
  SetTexts(PopToFront, "Nach vorne setzen", "To front", "Vers l´avant");
  SetTexts(PopToBack, "Nach hinten setzen", "To back", "Vers l´arrière");
  SetTexts(PopFlip, "Drehen", "Flip", "Rotation");
  SetTexts(PopProperties, "Eigenschaften", "Properties...", "Propriétés...");
  SetTexts(PopEditMacro, "Makro bearbeiten", "Edit macro", "Editer macro");
  SetTexts(PopHelp, "Hilfe...", "Help...", "Aide...");
  SetTexts(PopMoreInfo, "Weitere Informationen...", "More information...",
           "Plus d´information...");

  SetHint(SB_Neu, Lang3("Neu", "New", "Nouveau"));
  SetHint(SB_Open, Lang3("Öffnen", "Open", "Ouvrir"));
  SetHint(SB_Save, Lang3("Speichern", "Save", "Sauvegarder"));
  SetHint(SB_Print, Lang3("Drucken", "Print", "Imprimer"));
  SetHint(SB_Cut, Lang3("Ausschneiden", "Cut", "Couper"));
  SetHint(SB_Copy, Lang3("Kopieren", "Copy", "Copier"));
  SetHint(SB_Paste, Lang3("Einfügen", "Paste", "Coller"));
  SetHint(SB_Dupliz, Lang3("Duplizieren", "Duplicate", "Dupliquer"));
  SetHint(SB_Delete, Lang3("Löschen", "Delete", "Effacer"));
  SetHint(SB_Text, Lang3("Neuer Text", "Label", "Texte"));
  SetHint(SB_Raster, Lang3("Raster", "Grid", "Grille"));
  SetHint(SB_SList, Lang3("Stückliste", "Components list", "Liste de composants"));
  SetHint(SB_ZoomPlus, QStringLiteral("Zoom (plus)"));
  SetHint(SB_ZoomMinus, QStringLiteral("Zoom (minus)"));
  SetHint(SB_ZoomAll, Lang3("Zoom (ganzer Arbeitsbereich)", "Zoom (page)", "Zoom (page)"));
  SetHint(SB_ZoomObjects, Lang3("Zoom (alle Objekte)", "Zoom (objects)", "Zoom (objets)"));
  SetHint(SB_ZoomMarked, Lang3("Zoom (alle markierten Objekte)", "Zoom (marked objects)",
                               "Zoom (Objets sélectionnés)"));
  SetHint(SB_Compile, Lang3("Compilieren...", "Compile...", "Compiler..."));
  const QString configure = Translate(QStringLiteral("Konfiguration")) + QStringLiteral(": ");
  SetHint(SB_ConfigApp, configure + Translate(QStringLiteral("Anwendung")) + "...");
  SetHint(SB_ConfigHW, configure + Translate(QStringLiteral("Hardware")) + "...");
  SetHint(SB_ConfigFP, configure + Translate(QStringLiteral("Frontplatte")) + "...");
  SetHint(SB_Standard, Lang3("Standard", "Edit", "Editer"));
  SetHint(SB_Verbindungen, Lang3("Verbindungen", "Connect", "Connecter"));
  SetHint(SB_Zoom, QStringLiteral("Zoom"));
  SetHint(SB_Start, Lang3("Start (F9)", "Start (F9)", "Début (F9)"));
  SetHint(SB_Stop, Lang3("Stop (ESC)", "Stop (ESC)", "Fin (ESC)"));
  SetHint(SB_Hilo1,
          Lang3("Leitungszustand anzeigen", "Show wire status", "Montrer état du fil"));
  SetHint(SB_Status, Lang3("Bauteilzustand anzeigen", "Show pin status",
                           "Montrer état de la broche"));
  SetHint(SB_Frontplatte, Lang3("Frontplatte anzeigen (F12)", "Show front panel",
                                "Montrer panneau de contrôle"));
  SetHint(SB_Hint, Lang3("Bauteilhinweise anzeigen", "Show component hints",
                         "Montrer commentaire composant"));
  SetHint(cb_NurText, Lang3("Nur Text", "Text only", "Texte seul"));
  SetHint(BiboNextBtn, Lang3("Nächste Seite", "Next page", "Page suivante"));
  SetHint(BiboPrevBtn, Lang3("Vorige Seite", "Previous page", "Page précédente"));
  SetHint(SB_Search, Lang3("Schnell finden...", "Quick find...", "Trouvaille rapide..."));
  SetHint(CloseBibo, Lang3("Bibliothek ein-/ausblenden", "Hide/show library",
                           "Fermer/ouvrir la librairie"));
  SearchAdd->setText(Lang3("Zum Projekt hinzufügen", "Add to project", "Ajoutez au projet"));
}

// ================= keyboard =================

bool TForm1::IsActiveMainWindow() const { return QApplication::activeWindow() == this; }

void TForm1::FormKeyDown(uint16_t key, uint8_t shift) {
  if (!IsActiveMainWindow() || KeyComboDown) return;
  switch (key) {
    case VK_ESCAPE: StopSimulation(); break;
    case VK_DELETE: DeleteClick(); break;
    case VK_F1: HelpContentsClick(); break;
    case VK_F9: StartSimulation(); break;
    case VK_F12: ShowPanelClick(); break;
    default: break;
  }
  if (!(shift & KeyCtrlBit)) return;
  KeyComboDown = true;
  switch (key) {
    case VK_TAB: NextTabClick(); break;
    case 'A': SelectAllClick(); break;
    case 'C': CopyClick(); break;
    case 'D': DuplicateClick(); break;
    case 'V': PasteClick(); break;
    case 'X': CutClick(); break;
    case VK_F4: CloseMacroTab(); break;
    default: KeyComboDown = false; break;
  }
}

void TForm1::FormKeyUp(uint16_t, uint8_t) { KeyComboDown = false; }

// ================= edit commands =================

void TForm1::CutClick() {
  CurrentSheet->CopySelection();
  CurrentSheet->DeleteSelection();
}

void TForm1::CopyClick() { CurrentSheet->CopySelection(); }

void TForm1::PasteClick() {
  CurrentSheet->PasteFromStream(*ClipboardStream, CurrentFormatVersion);
}

void TForm1::DuplicateClick() {
  CurrentSheet->CopySelection();
  CurrentSheet->PasteFromStream(*ClipboardStream, CurrentFormatVersion);
  CurrentSheet->SetComponentStateDisplay(SB_Status->isChecked());
}

void TForm1::DeleteClick() {
  // Del in the front-panel window belongs to the panel's elements.
  if (IsActiveMainWindow()) CurrentSheet->DeleteSelection();
}

void TForm1::SelectAllClick() { CurrentSheet->SelectAll(true); }

void TForm1::CleanUpClick() {
  CurrentSheet->SelectAll(false);
  while (CurrentSheet->SelectDanglingWire()) {
  }
  CurrentSheet->update();
}

void TForm1::ToFrontClick() { CurrentSheet->BringSelectionToFront(); }

void TForm1::ToBackClick() { CurrentSheet->SendSelectionToBack(); }

void TForm1::PropertiesClick() { CurrentSheet->ConfigureSelection(); }

void TForm1::FlipClick() { CurrentSheet->ToggleMirror(); }

void TForm1::NewTextClick() {
  CurrentSheet->EditMode = 4;
  CurrentSheet->SetCursorNumber(15);
}

// ================= menu and tool enabling =================

void TForm1::FileMenuPopup() {
  Drucken1->setEnabled(!CurrentSheet->Objects.empty());
  for (size_t i = 0; i < HistoryItems.size(); ++i)
    HistoryItems[i]->setVisible(History[i].length() > 1);
  HistorySeparator->setVisible(HistoryItems[0]->isVisible());
  const bool topTab = CurrentSheet == TopSheet;
  Speichern1->setEnabled(topTab);
  Speichernals1->setEnabled(topTab);
}

void TForm1::EditMenuPopup() {
  const bool any = CurrentSheet->AnySelected();
  for (QAction* a : {Ausschneiden1, Duplizieren1, Kopieren1, Loeschen1, Nachvorne1, Nachhinten1})
    a->setEnabled(any);
  Einfuegen1->setEnabled(CurrentSheet->HasClipboardData());
  const bool objects = !CurrentSheet->Objects.empty();
  Allesauswaehlen1->setEnabled(objects);
  Aufraeumen1->setEnabled(objects);
}

void TForm1::OptionsMenuPopup() {
  Raster1->setChecked(TopSheet->GridVisible);
  Hinweistexte1->setChecked(FToolTips);
}

void TForm1::PanelMenuPopup() {
  const bool root = FrontPanel->ShownDesign() == FrontPanel->RootDesign();
  FPHinzufuegen1->setEnabled(root);
  FPEigenschaften1->setEnabled(root);
  FPLoeschen1->setEnabled(FrontPanel->PanelCount() > 1);
}

void TForm1::WindowMenuPopup() {
  Makrofensterschliessen1->setEnabled(CurrentSheet != TopSheet);
  Naechstes1->setEnabled(OpenSheets.size() > 1);
}

void TForm1::PlatineAktTools(TPlatine*) {
  if (!CurrentSheet) return;
  const bool any = CurrentSheet->AnySelected();
  for (QToolButton* b : {SB_Cut, SB_Copy, SB_Delete, SB_Dupliz, SB_ZoomMarked})
    b->setEnabled(any);
  SB_Paste->setEnabled(CurrentSheet->HasClipboardData());
  SB_ZoomObjects->setEnabled(!CurrentSheet->Objects.empty());
}

void TForm1::PlatinePopupRequest(TPlatine* sender) {
  TPlatine* sheet = sender ? sender : CurrentSheet;
  const bool any = sheet->AnySelected();
  for (QAction* a : {PopCut, PopDuplicate, PopCopy, PopDelete, PopToFront, PopToBack})
    a->setEnabled(any);
  PopPaste->setEnabled(sheet->HasClipboardData());
  TBauteil* single = sheet->HasSingleSelection() ? sheet->SingleSelected() : nullptr;
  PopProperties->setEnabled(single && single->Editable);
  const bool oneComponent = sheet->SingleComponentSelected();
  PopFlip->setEnabled(oneComponent);
  PopEditMacro->setEnabled(oneComponent && sheet->SingleMacroSelected());
  PopHelp->setVisible(oneComponent);
  PopMoreInfo->setVisible(oneComponent &&
                          dynamic_cast<IHardwareComponent*>(sheet->SingleSelected()));
  if (oneComponent)
    PopHelp->setText(Lang3("Hilfe zu ´", "Help for ´", "Aide pour ´") +
                     OneLineCaption(sheet->SingleSelected()) + u'´');
  BauteilMenu->popup(QCursor::pos());
}

void TForm1::PlatineModeChange(TPlatine*) {
  switch (CurrentSheet->EditMode) {
    case 0: SB_Zoom->setChecked(true); break;
    case 1: SB_Standard->setChecked(true); break;
    case 2: SB_Verbindungen->setChecked(true); break;
    default: break;
  }
}

void TForm1::PlatineChange(TPlatine* sender) {
  if (sender != CurrentSheet || ScrollBox->widget() != sender) return;
  const int32_t x = sender->ScrollX, y = sender->ScrollY;
  ScrollBox->horizontalScrollBar()->setValue(x);
  ScrollBox->verticalScrollBar()->setValue(y);
  // The bars stop at their ends; keep where they ended up.
  sender->ScrollX = ScrollBox->horizontalScrollBar()->value();
  sender->ScrollY = ScrollBox->verticalScrollBar()->value();
}

void TForm1::ShowInCircuitView(TPlatine* sheet) {
  if (ScrollBox->widget() != sheet) {
    if (QWidget* previous = ScrollBox->takeWidget()) {
      previous->setParent(ScrollBox->viewport());
      previous->hide();
    }
    ScrollBox->setWidget(sheet);
  }
  sheet->OnHint = [this](const QString* text) { WMComponentHint(text); };
  sheet->setMouseTracking(true);
  sheet->show();
  PlatineChange(sheet);
}

// ================= front panel and configuration =================

void TForm1::PanelAddClick() {
  FrontPanel->AddPanelCommand();
  ShowPanelClick();
}

void TForm1::ShowPanelClick() {
  QWidget* panel = FrontPanel->Window();
  panel->show();
  panel->raise();
  panel->activateWindow();
}

void TForm1::Bauteileinstellungenbersicht1Click() {
  if (MainWindowHooks.ShowConfigurationTree) MainWindowHooks.ShowConfigurationTree(CurrentSheet);
}

void TForm1::ConfigureApplicationAtRuntime() {
  TopSheet->EndRun();
  Bauteileinstellungenbersicht1Click();
  TopSheet->ResetComponents();
}

void TForm1::ConfigureHardwareAtRuntime() {
  if (MainWindowHooks.ShowHardwareDialog) MainWindowHooks.ShowHardwareDialog();
}

// ================= help =================

void TForm1::HelpContentsClick() {
  ShowHelpContext(CurrentSheet->SingleComponentSelected()
                      ? CurrentSheet->SingleSelected()->HelpContext
                      : 0);
}

void TForm1::ComponentHelpClick() {
  if (CurrentSheet->SingleComponentSelected())
    ShowHelpContext(CurrentSheet->SingleSelected()->HelpContext);
}

void TForm1::MoreInfoClick() {
  if (CurrentSheet->SingleComponentSelected() && MainWindowHooks.ShowManufacturerInfo)
    MainWindowHooks.ShowManufacturerInfo(CurrentSheet->SingleSelected());
}

void TForm1::ForumClick() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kForumUrl))); }

// ================= view =================

void TForm1::SpeedBtnClick(int32_t tag) {
  uint8_t mode = 1;
  int32_t cursor = 0;
  switch (tag) {
    case 2:
      mode = 0;
      cursor = 1;
      SB_Zoom->setChecked(true);
      break;
    case 3:
      mode = 2;
      cursor = -1;  // the sheet draws its crosshair
      SB_Verbindungen->setChecked(true);
      break;
    default:
      SB_Standard->setChecked(true);
      break;
  }
  for (TPlatine* sheet : OpenSheets) {
    sheet->EditMode = mode;
    sheet->PreviousMode = mode;
    sheet->SetCursorNumber(cursor);
  }
}

void TForm1::RecentreZoomIn() {
  const QPoint c = CurrentSheet->mapFrom(ScrollBox->viewport(),
                                         ScrollBox->viewport()->rect().center());
  CurrentSheet->ZoomInAt(TPoint{c.x(), c.y()});
}

void TForm1::RecentreZoomOut() {
  const QPoint c = CurrentSheet->mapFrom(ScrollBox->viewport(),
                                         ScrollBox->viewport()->rect().center());
  CurrentSheet->ZoomOutAt(TPoint{c.x(), c.y()});
}

void TForm1::SB_RasterClick() {
  TopSheet->GridVisible = !TopSheet->GridVisible;
  SB_Raster->setChecked(TopSheet->GridVisible);
  CurrentSheet->update();
}

void TForm1::HintsMenuClick() { FToolTips = !FToolTips; }

void TForm1::SB_HintClick() { ShowHints = SB_Hint->isChecked(); }

void TForm1::SB_SListClick() {
  if (MainWindowHooks.ShowComponentsList) MainWindowHooks.ShowComponentsList(CurrentSheet);
}

void TForm1::StoreScrollPosition() {
  if (!CurrentSheet || ScrollBox->widget() != CurrentSheet) return;
  CurrentSheet->ScrollX = ScrollBox->horizontalScrollBar()->value();
  CurrentSheet->ScrollY = ScrollBox->verticalScrollBar()->value();
  CurrentSheet->HideCrosshair();
  CurrentSheet->update();
}

void TForm1::ScrollboxMouseDown(Qt::MouseButton button, QPoint viewPoint) {
  const QPoint p = CurrentSheet->mapFrom(ScrollBox->viewport(), viewPoint);
  if (button == Qt::LeftButton) {
    CurrentSheet->StartRubberBand(CurrentSheet->ToLogical(TPoint{p.x(), p.y()}));
  } else if (button == Qt::RightButton) {
    CurrentSheet->ZoomOutAt(TPoint{p.x(), p.y()});
  }
}

void TForm1::ScrollboxMouseUp(Qt::MouseButton button, QPoint) {
  if (button == Qt::LeftButton) CurrentSheet->FinishRubberBand();
}

void TForm1::ScrollboxMouseMove(Qt::KeyboardModifiers modifiers, QPoint viewPoint) {
  const QPoint p = CurrentSheet->mapFrom(ScrollBox->viewport(), viewPoint);
  PinUnderMouse = nullptr;
  // Over the sheet the sheet itself drags the band.
  if (!CurrentSheet->rect().contains(p) && CurrentSheet->Selector &&
      (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
    CurrentSheet->MouseMove(modifiers, TPoint{p.x(), p.y()});
    return;
  }
  TSegment* stub = CurrentSheet->PinEndAt(CurrentSheet->ToLogical(TPoint{p.x(), p.y()}));
  if (!stub || !stub->IsStub()) return;
  PinUnderMouse = stub->Pin();
  if (HintBox) {
    const QPoint at = ScrollBox->viewport()->mapTo(this, viewPoint);
    HintBox->move(at.x() + 22, at.y() - 6);
  }
}

void TForm1::WMRedrawComponent(TBauteil* component) {
  CurrentSheet->InvalidateComponent(component);
}

void TForm1::WMComponentHint(const QString* text) {
  if (!HintBox) return;
  if (!text || text->isEmpty()) {
    HintBox->hide();
    return;
  }
  if (FrontPanel->HintBoxText(HintBox) != *text) {
    HintBox->hide();
    FrontPanel->SetHintBoxText(HintBox, *text);
    HintBox->update();
  }
  const QPoint mouse = mapFromGlobal(QCursor::pos());
  int left = mouse.x();
  const int top = mouse.y() - 5 - HintBox->height();
  if (left + HintBox->width() > width() - 10) left = width() - 10 - HintBox->width();
  HintBox->move(left, top);
  HintBox->show();
  HintBox->raise();
  update();
}

void TForm1::AppIdle() {
  if (SimRunning || !CurrentSheet) return;
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  if (!under || !ScrollBox->isAncestorOf(under)) {
    CurrentSheet->HideCrosshair();
    CurrentSheet->HideTempLine();
  }
  if (FrontPanel->HintBoxVisible() &&
      !FrontPanel->Window()->frameGeometry().contains(QCursor::pos()))
    FrontPanel->HideHintBox();
}

// ================= events =================

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  StoreScrollPosition();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // The window sees every key first, once: at its first receiver (the focus widget). Text
      // fields keep their keys, so that Del in the search field deletes no circuit objects.
      auto* w = qobject_cast<QWidget*>(watched);
      QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
      if (!w || w != first || w->window() != this || qobject_cast<QLineEdit*>(w)) break;
      auto* key = static_cast<QKeyEvent*>(event);
      const uint16_t vk = KeyEventToVK(*key);
      const uint8_t shift = ShiftStateFromQt(key->modifiers());
      if (event->type() == QEvent::KeyPress) FormKeyDown(vk, shift);
      else if (!key->isAutoRepeat()) FormKeyUp(vk, shift);
      break;
    }
    case QEvent::ToolTip:
      if (!FToolTips) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) return true;
      }
      break;
    case QEvent::MouseMove:
      if (watched == SB_Start) SB_StartMouseMove();
      else if (CurrentSheet && (watched == CurrentSheet || watched == ScrollBox->viewport()))
        ScrollboxMouseMove(static_cast<QMouseEvent*>(event)->modifiers(),
                           ScrollBox->viewport()->mapFromGlobal(
                               static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
      break;
    case QEvent::MouseButtonPress:
      if (watched == ScrollBox->viewport() && CurrentSheet) {
        auto* m = static_cast<QMouseEvent*>(event);
        ScrollboxMouseDown(m->button(), m->position().toPoint());
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == ScrollBox->viewport() && CurrentSheet) {
        auto* m = static_cast<QMouseEvent*>(event);
        ScrollboxMouseUp(m->button(), m->position().toPoint());
      }
      break;
    case QEvent::Resize:
      if (watched == BiboScrollBox->viewport() && Bibo)
        Bibo->resize(BiboScrollBox->viewport()->width(), Bibo->height());
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
