/*
 * Provides the editor's main window: it builds menus, tool bar, library pane and circuit view,
 * starts and ends the program, keeps window places and options in the settings file, and routes
 * keys and mouse events to the current sheet. Every command is one entry of kCommands, which
 * yields a shared action for its menu item and tool button plus an optional pop-up action; all of
 * them run through Perform, which refuses editing commands while editing is locked. FormShow runs
 * once from the first show event and splits between the stand-alone runtime and the designer.
 * Closing goes through closeEvent and FormCloseQuery, and a close without the save question keeps
 * unsaved work in Kept_ files, which OfferKeptWork offers at the next start.
 */
#include "editor/main_window.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <exception>
#include <map>
#include <utility>

#include "core/body_drawing.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/routines.h"
#include "core/scroll_box.h"
#include "core/stream.h"
#include "core/write_failure.h"
#include "editor/compiler.h"
#include "editor/configuration_tree.h"
#include "editor/info_dialog.h"
#include "editor/update_check.h"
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

// Section names of the settings file.
const QString kOptions = QStringLiteral("OPTIONS");
const QString kMainWindow = QStringLiteral("HAUPTFENSTER");
const QString kDirectories = QStringLiteral("DIRECTORIES");
// Frame place and inside size of the main window and of the front-panel window before any
// setting exists.
constexpr QRect kMainWindowDesign(0, 0, 1024, 720);
constexpr QRect kPanelDesign(185, 80, 300, 200);
// The user forum page.
const char* const kForumUrl = "https://forum.kalvoran.example/";

// A hint is the widget's tool tip.
void SetHint(QWidget* w, const QString& hint) { w->setToolTip(hint); }

// ---- work kept at an end without the save question
// Each end keeps its circuit in a project file "Kept_<date>_<time>[_<n>].prj" of the program
// folder and, beside it in a record of the same name ending in ".origin", the project it was
// (its file, empty when never saved, and its folder): the kept bytes stay as written, so that
// the relative names in them resolve from that folder when the work is opened again. A record
// stands for work offered at each start until the user declines it or the work has another
// copy.
const QString kKeptOrigin = QStringLiteral(".origin");

// Project is empty when the work was never saved.
struct TKeptOrigin {
  QString Project;
  QString Folder;
};

// "yyyyMMdd_HHmmss" of the program's clock.
QString KeptStamp() {
  // Now() is read as a day count whose fraction is the time of day: the whole part is added to the
  // base date, and the fraction times 86400 gives seconds, so a fraction of 0.75 gives 64800
  // seconds and a stamp ending in _180000.
  const double now = Now();
  const double days = std::floor(now);
  const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
  const QTime time = QTime(0, 0).addSecs(int(std::floor((now - days) * 86400.0)));
  return date.toString(QStringLiteral("yyyyMMdd_")) + time.toString(QStringLiteral("HHmmss"));
}

// Written whole or not at all.
bool WriteKeptOrigin(const QString& record, const TKeptOrigin& origin) {
  // QSaveFile writes to a temporary file and replaces the record only on commit, so a failed open
  // or commit leaves no partial record and returns false.
  QSaveFile file(record);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write((QStringLiteral("Project=") + origin.Project + QStringLiteral("\nFolder=") +
              origin.Folder + u'\n')
                 .toUtf8());
  return file.commit();
}

// A record that cannot be opened gives both fields empty. Each line is split at its first '=', so
// a value may itself contain '='; lines with other keys are ignored.
TKeptOrigin ReadKeptOrigin(const QString& record) {
  QFile file(record);
  TKeptOrigin origin;
  if (!file.open(QIODevice::ReadOnly)) return origin;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const QString key = line.section(u'=', 0, 0);
    const QString value = line.section(u'=', 1);
    if (key == QStringLiteral("Project")) origin.Project = value;
    else if (key == QStringLiteral("Folder")) origin.Folder = value;
  }
  return origin;
}

// The kept project of a record.
QString KeptProjectOf(const QString& record) {
  // Drops the ".origin" ending and adds ".prj": "Kept_X.origin" gives "Kept_X.prj".
  return record.chopped(kKeptOrigin.size()) + QStringLiteral(".prj");
}

// The records of work kept and not yet offered, oldest first; one whose project is gone goes.
QStringList KeptRecords() {
  const QDir folder(ExeDir);
  QStringList records;
  // Names sort by the stamp they carry, so name order is time order; a plain stamp sorts before
  // its "_2" variant, because '.' sorts before '_'.
  for (const QString& name : folder.entryList({QStringLiteral("Kept_*") + kKeptOrigin},
                                              QDir::Files, QDir::Name)) {
    const QString record = folder.filePath(name);
    // A record whose project file is gone is deleted here, so it is never offered.
    if (QFile::exists(KeptProjectOf(record))) records << record;
    else QFile::remove(record);
  }
  return records;
}

// A flat tool button, checkable on request, added to the end of the given row.
QToolButton* NewButton(QWidget* parent, QHBoxLayout* row, bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setCheckable(checkable);
  b->setIconSize(QSize(20, 20));
  row->addWidget(b);
  return b;
}

// A window's frame place and inside size as the settings keep them under the keys of its
// left, top, width and height; a width or height of 0 or less, which no window has, takes the
// design's.
QRect StoredPlace(const TIniFile& ini, const QString& section, const std::array<QString, 4>& keys,
                  const QRect& design) {
  // Only width and height are checked; left and top are taken as stored and are corrected later by
  // PlaceOnScreens.
  const auto length = [&](const QString& key, int32_t designed) {
    const int32_t stored = ini.ReadInteger(section, key, designed);
    return stored > 0 ? stored : designed;
  };
  return QRect(ini.ReadInteger(section, keys[0], design.x()),
               ini.ReadInteger(section, keys[1], design.y()), length(keys[2], design.width()),
               length(keys[3], design.height()));
}

// The areas the screens leave to windows, the primary's first.
QList<QRect> ScreenRooms() {
  // With no primary screen the list holds only the other screens, possibly none.
  QList<QRect> screens;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    screens << primary->availableGeometry();
  for (const QScreen* s : QGuiApplication::screens())
    if (s != QGuiApplication::primaryScreen()) screens << s->availableGeometry();
  return screens;
}

// Of the frame the window system draws around a window; none before it is known.
QMargins FrameMarginsOf(const QWidget& window) {
  // The native window exists only once the widget has been shown or created, so earlier calls
  // return null margins.
  const QWindow* w = window.windowHandle();
  return w ? w->frameMargins() : QMargins();
}

// The type caption of a component on one line.
QString OneLineCaption(TBauteil* object) {
  // Components that are not TIOBauteil get an empty caption.
  auto* io = dynamic_cast<TIOBauteil*>(object);
  return io ? io->GetTypeCaption().replace(u'\r', u' ').remove(u'\n') : QString();
}

}  // namespace

// Keeps a window's frame on the screens: bounds holds the frame's place and the inside size, and
// the frame margins are added for the test. Example: bounds (0,0,1024,720) with margins 8,31,8,8
// gives an outer rectangle of 1040 by 759 at (0,0). If the union of the screens covers it, bounds
// comes back unchanged; otherwise it is fitted into one screen.
QRect PlaceOnScreens(const QRect& bounds, const QList<QRect>& screens, const QMargins& frame) {
  QRect outer(bounds.topLeft(), bounds.size().grownBy(frame));
  QRegion desktop;
  for (const QRect& s : screens) desktop += s;
  // With no screens there is nothing to fit into, so the place is kept as stored.
  if (screens.isEmpty() || desktop.intersected(outer) == QRegion(outer)) return bounds;
  QRect room = screens.front();
  qint64 most = 0;
  // Picks the screen that shares the largest area with the frame; when none overlaps, the first
  // screen, the primary, is used.
  for (const QRect& s : screens) {
    const QRect common = s.intersected(outer);
    if (qint64(common.width()) * common.height() > most) {
      most = qint64(common.width()) * common.height();
      room = s;
    }
  }
  // The frame is first shrunk to the screen's size, then moved inside it; because it now fits, the
  // left and top moves cannot push it out on the other side.
  outer.setSize(outer.size().boundedTo(room.size()));
  if (outer.right() > room.right()) outer.moveRight(room.right());
  if (outer.bottom() > room.bottom()) outer.moveBottom(room.bottom());
  if (outer.left() < room.left()) outer.moveLeft(room.left());
  if (outer.top() < room.top()) outer.moveTop(room.top());
  // The margins come off again, so the result is still frame place plus inside size.
  return QRect(outer.topLeft(), outer.size().shrunkBy(frame));
}

bool IsStandAloneProgramName(const QString& programFile) {
  return QFileInfo(programFile).fileName().toLower() != QStringLiteral("kalvoran40");
}

// Joins the parameters up to the first empty one with spaces and cuts the first " /RUN", in any
// case, out of the text. Example: {"a.prj", "/run"} gives "a.prj /run", the match is at 5, and the
// result is "a.prj" with runAfterLoad true.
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

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      // Passed as the project: the window is a TCircuitPrint too, which the copy would take.
      TCircuitPrint(static_cast<const TOpenProject&>(*this)),
      TRunControl(this, *this),
      TSheetEvents(*this, *this, *this, ColorPalette),
      TProjectFiles(this, *this, *this, *this, *this, SettingsIni),
      TPaletteCommands(this, *this, *this, FileHeader, ColorPalette),
      TPartsList(this, *this, *this) {
  // Form1 is set first, so that code reaching the window through it during construction finds it.
  // The widgets are built in an order that matters: BuildCircuitView places the tool panel,
  // library pane and close button made by the builders before it.
  Form1 = this;
  setObjectName(QStringLiteral("Form1"));
  ProgramFile = QCoreApplication::applicationFilePath();
  CommandLine = QCoreApplication::arguments().mid(1);
  // The design size until ReadWindowSettings applies the stored place.
  setGeometry(kMainWindowDesign);
  BuildMenus();
  BuildToolBar();
  BuildPalettePane();
  BuildCircuitView();
  BuildTimers();
  // An application-wide filter, so that eventFilter sees keys and mouse events on every widget
  // before they arrive.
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
  // Runs after the sheets are released, as the comment above requires.
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

// ================= the command table =================

namespace {

// Where a command's menu item goes.
enum class TMenuBar : uint8_t { None, Datei, Bearbeiten, Frontplatte, Konfiguration, Optionen,
                                Fenster, Hilfe };

// A text in German, English and French; a missing translation is the German text.
struct TTexts {
  // The German text is required; a missing English or French text falls back to it.
  const char* De = nullptr;
  const char* En = nullptr;
  const char* Fr = nullptr;
  // A table entry without German text has no text at all.
  bool Empty() const { return De == nullptr; }
  QString Get() const { return Lang3(De, En ? En : De, Fr ? Fr : De); }
};

// One command of the main window. Its menu item and tool button share one action; its pop-up
// item is an action of its own (the texts differ) that runs the same handler.
struct TCommand {
  QAction* TForm1::*Action = nullptr;  // the shared action, when the window reaches it by name
  TMenuBar Menu = TMenuBar::None;
  bool SeparatorAbove = false;
  TTexts Text{};  // menu text (captions built from translated words are set in TranslateUI)
  // Key_unknown means no shortcut.
  QKeyCombination Key = Qt::Key_unknown;
  // The window's own key handling serves the key once per press; the menu only shows it.
  bool FormKey = false;
  bool Checkable = false;
  QToolButton* TForm1::*Button = nullptr;
  const char* Icon = nullptr;
  TTexts Hint{};  // tool-button hint
  QAction* TForm1::*PopItem = nullptr;
  TTexts PopText{};
  void (TForm1::*Handler)() = nullptr;
  // Changes the project: refused while a run is on, whichever way it is asked for.
  bool Edits = false;
};

using M = TMenuBar;
using F = TForm1;

// Each entry's position is also its index in FCommandActions. Entries follow menu order within
// each menu. An entry with neither Action nor Button gets no shared action, only a pop-up item.
const TCommand kCommands[] = {
    {.Action = &F::Neu1, .Menu = M::Datei, .Text = {"&Neu", "&New", "&Nouveau"},
     .Key = Qt::CTRL | Qt::Key_N, .Button = &F::SB_Neu, .Icon = "NEU",
     .Hint = {"Neu", "New", "Nouveau"}, .Handler = &F::DateiNeuBtnClick, .Edits = true},
    {.Action = &F::ffnen2, .Menu = M::Datei, .Text = {"Ö&ffnen...", "&Open...", "&Ouvrir..."},
     .Key = Qt::CTRL | Qt::Key_L, .Button = &F::SB_Open, .Icon = "OPEN",
     .Hint = {"Öffnen", "Open", "Ouvrir"}, .Handler = &F::ffnen2Click, .Edits = true},
    {.Action = &F::Speichern1, .Menu = M::Datei, .Text = {"&Speichern", "&Save", "&Sauvegarder"},
     .Key = Qt::CTRL | Qt::Key_S, .Button = &F::SB_Save, .Icon = "SAVE",
     .Hint = {"Speichern", "Save", "Sauvegarder"}, .Handler = &F::Speichern1Click,
     .Edits = true},
    {.Action = &F::Speichernals1, .Menu = M::Datei,
     .Text = {"Speichern &unter..", "Save &as...", "Sauvegarder &comme..."},
     .Handler = &F::Speichernals1Click, .Edits = true},
    {.Action = &F::Beispiele1, .Menu = M::Datei, .SeparatorAbove = true,
     .Text = {"&Beispiele...", "&Examples...", "&Exemples..."}, .Key = Qt::CTRL | Qt::Key_B,
     .Handler = &F::Beispiele1Click, .Edits = true},
    {.Action = &F::Makroimportieren1, .Menu = M::Datei, .SeparatorAbove = true,
     .Text = {"&Makro importieren...", "&Import macro...", "&Importer macro..."},
     .Key = Qt::CTRL | Qt::Key_J, .Handler = &F::Makroimportieren1Click, .Edits = true},
    {.Action = &F::MakroSpeichern1, .Menu = M::Datei,
     .Text = {"Als Makro s&peichern...", "Save as &macro...", "Sauvegarder comme &macro..."},
     .Key = Qt::CTRL | Qt::Key_M, .Handler = &F::MakroSpeichern1Click, .Edits = true},
    {.Action = &F::Drucken1, .Menu = M::Datei, .SeparatorAbove = true,
     .Text = {"&Drucken...", "&Print...", "&Imprimer..."}, .Key = Qt::CTRL | Qt::Key_P,
     .Button = &F::SB_Print, .Icon = "PRINT", .Hint = {"Drucken", "Print", "Imprimer"},
     .Handler = &F::Drucken1Click},
    {.Action = &F::Compilieren1, .Menu = M::Datei, .SeparatorAbove = true,
     .Text = {"&Compilieren...", "&Compile...", "&Compiler..."}, .Button = &F::SB_Compile,
     .Icon = "COMPILE", .Hint = {"Compilieren...", "Compile...", "Compiler..."},
     .Handler = &F::Compilieren1Click},
    // The history items come above Quit.
    {.Action = &F::Beenden1, .Menu = M::Datei, .SeparatorAbove = true,
     .Text = {"&Beenden", "&Quit", "&Quitter"}, .Handler = &F::Beenden1Click},

    {.Action = &F::Ausschneiden1, .Menu = M::Bearbeiten, .Text = {"A&usschneiden", "&Cut", "&Couper"},
     .Key = Qt::CTRL | Qt::Key_X, .FormKey = true, .Button = &F::SB_Cut, .Icon = "CUT",
     .Hint = {"Ausschneiden", "Cut", "Couper"}, .PopItem = &F::PopCut,
     .PopText = {"Ausschneiden", "Cut", "Couper"}, .Handler = &F::CutClick, .Edits = true},
    {.Action = &F::Kopieren1, .Menu = M::Bearbeiten, .Text = {"Kopieren", "&Copy", "&Copier"},
     .Key = Qt::CTRL | Qt::Key_C, .FormKey = true, .Button = &F::SB_Copy, .Icon = "COPY",
     .Hint = {"Kopieren", "Copy", "Copier"}, .PopItem = &F::PopCopy,
     .PopText = {"Kopieren", "Copy", "Copier"}, .Handler = &F::CopyClick},
    {.Action = &F::Einfuegen1, .Menu = M::Bearbeiten, .Text = {"&Einfügen", "&Paste", "&Coller"},
     .Key = Qt::CTRL | Qt::Key_V, .FormKey = true, .Button = &F::SB_Paste, .Icon = "PASTE",
     .Hint = {"Einfügen", "Paste", "Coller"}, .PopItem = &F::PopPaste,
     .PopText = {"Einfügen", "Paste", "Coller"}, .Handler = &F::PasteClick, .Edits = true},
    {.Action = &F::Duplizieren1, .Menu = M::Bearbeiten,
     .Text = {"&Duplizieren", "&Duplicate", "&Dupliquer"}, .Key = Qt::CTRL | Qt::Key_D,
     .FormKey = true, .Button = &F::SB_Dupliz, .Icon = "DUPLIZ",
     .Hint = {"Duplizieren", "Duplicate", "Dupliquer"}, .PopItem = &F::PopDuplicate,
     .PopText = {"Duplizieren", "Duplicate", "Dupliquer"}, .Handler = &F::DuplicateClick,
     .Edits = true},
    {.Action = &F::Allesauswaehlen1, .Menu = M::Bearbeiten, .SeparatorAbove = true,
     .Text = {"&Alles auswählen", "&Select all", "&Tout sélectionner"},
     .Key = Qt::CTRL | Qt::Key_A, .FormKey = true, .Handler = &F::SelectAllClick},
    {.Action = &F::Aufraeumen1, .Menu = M::Bearbeiten, .Text = {"Aufräumen", "&Clean up", "&Éclaircir"},
     .Key = Qt::CTRL | Qt::Key_Delete, .Handler = &F::CleanUpClick},
    {.Action = &F::Loeschen1, .Menu = M::Bearbeiten, .Text = {"&Löschen", "&Delete", "&Effacer"},
     .Key = Qt::Key_Delete, .FormKey = true, .Button = &F::SB_Delete, .Icon = "DELETE",
     .Hint = {"Löschen", "Delete", "Effacer"}, .PopItem = &F::PopDelete,
     .PopText = {"Löschen", "Delete", "Effacer"}, .Handler = &F::DeleteClick, .Edits = true},
    {.Action = &F::Nachvorne1, .Menu = M::Bearbeiten, .SeparatorAbove = true,
     .Text = {"Nach &vorne setzen", "&To front", "&Vers l´avant"},
     .Key = Qt::SHIFT | Qt::Key_PageUp, .PopItem = &F::PopToFront,
     .PopText = {"Nach vorne setzen", "To front", "Vers l´avant"}, .Handler = &F::ToFrontClick,
     .Edits = true},
    {.Action = &F::Nachhinten1, .Menu = M::Bearbeiten,
     .Text = {"Nach &hinten setzen", "To &back", "Vers &l´arrière"},
     .Key = Qt::SHIFT | Qt::Key_PageDown, .PopItem = &F::PopToBack,
     .PopText = {"Nach hinten setzen", "To back", "Vers l´arrière"}, .Handler = &F::ToBackClick,
     .Edits = true},

    {.Action = &F::FPEigenschaften1, .Menu = M::Frontplatte,
     .Text = {"&Eigenschaften...", "P&roperties...", "&Propriétés..."},
     .Key = Qt::CTRL | Qt::Key_F, .Button = &F::SB_ConfigFP, .Icon = "FPL",
     .Handler = &F::FPEigenschaften1Click, .Edits = true},
    {.Action = &F::FPHinzufuegen1, .Menu = M::Frontplatte,
     .Text = {"&Hinzufügen", "&Add new front panel", "&Ajouter nouveau panneau de contrôle"},
     .Key = Qt::CTRL | Qt::Key_O, .Handler = &F::PanelAddClick, .Edits = true},
    {.Action = &F::FPLoeschen1, .Menu = M::Frontplatte, .Text = {"&Löschen", "&Delete", "&Effacer"},
     .Handler = &F::FPLoeschen1Click, .Edits = true},
    {.Action = &F::FPAnzeigen1, .Menu = M::Frontplatte, .SeparatorAbove = true,
     .Text = {"&Anzeigen", "&Show", "&Montrer"}, .Key = Qt::Key_F12, .FormKey = true,
     .Handler = &F::ShowPanelClick},
    {.Action = &F::FPDrucken1, .Menu = M::Frontplatte, .SeparatorAbove = true,
     .Text = {"&Drucken...", "&Print...", "&Imprimer..."}, .Handler = &F::FPDrucken1Click},
    {.Action = &F::FPKopieren1, .Menu = M::Frontplatte, .Text = {"&Kopieren", "&Copy", "&Copier"},
     .Handler = &F::FPKopieren1Click},

    {.Action = &F::Anwendung1, .Menu = M::Konfiguration, .Key = Qt::CTRL | Qt::Key_I,
     .Button = &F::SB_ConfigApp, .Icon = "CONFIGURE",
     .Handler = &F::Bauteileinstellungenbersicht1Click, .Edits = true},
    {.Action = &F::Hardware1, .Menu = M::Konfiguration, .Key = Qt::CTRL | Qt::Key_H,
     .Button = &F::SB_ConfigHW, .Icon = "CONFIGUREHW", .Handler = &F::ConfigureHardwareAtRuntime},

    {.Action = &F::Raster1, .Menu = M::Optionen, .Text = {"&Raster", "&Grid", "&Grille"},
     .Key = Qt::CTRL | Qt::Key_G, .Checkable = true, .Button = &F::SB_Raster, .Icon = "RASTER",
     .Hint = {"Raster", "Grid", "Grille"}, .Handler = &F::SB_RasterClick},
    {.Action = &F::Hinweistexte1, .Menu = M::Optionen,
     .Text = {"&Hinweistexte", "&Show hints", "&Montrer commentaires"}, .Checkable = true,
     .Handler = &F::HintsMenuClick},
    {.Action = &F::Stueckliste1, .Menu = M::Optionen, .SeparatorAbove = true,
     .Text = {"&Stückliste erstellen...", "&Components list...", "&Liste de composants..."},
     .Button = &F::SB_SList, .Icon = "SLIST",
     .Hint = {"Stückliste", "Components list", "Liste de composants"},
     .Handler = &F::SB_SListClick},

    {.Action = &F::Naechstes1, .Menu = M::Fenster, .Text = {"&Nächstes", "&Next", "&Suivant"},
     .Key = Qt::CTRL | Qt::Key_Tab, .FormKey = true, .Handler = &F::NextTabClick},
    {.Action = &F::Makrofensterschliessen1, .Menu = M::Fenster,
     .Text = {"Makro&fenster schliessen", "&Close macro", "&Fermer macro"},
     .Key = Qt::CTRL | Qt::Key_F4, .FormKey = true, .Handler = &F::CloseMacroTab},

    {.Action = &F::Hilfethemen1, .Menu = M::Hilfe, .Text = {"&Hilfethemen...", "&Contents", "&Contenu"},
     .Key = Qt::CTRL | Qt::Key_F1, .Handler = &F::HelpContentsClick},
    {.Action = &F::UnterstuetzteHardware1, .Menu = M::Hilfe,
     .Text = {"Unterstütze Har&dware...", "&Supported hardware...", "&Soutien matériel..."},
     .Handler = &F::UnterstuetzteHardware1Click},
    {.Action = &F::InternetUpdate1, .Menu = M::Hilfe, .SeparatorAbove = true,
     .Text = {"Internet &Update...", "Internet &Update...", "&Mise à jour Internet..."},
     .Handler = &F::InternetUpdate1Click},
    {.Action = &F::InternetForum1, .Menu = M::Hilfe, .Text = {"Internet &Forum..."},
     .Handler = &F::ForumClick},
    {.Action = &F::Info1, .Menu = M::Hilfe, .SeparatorAbove = true, .Text = {"I&nfo..."},
     .Handler = &F::Info1Click},

    // Tool bar only.
    {.Button = &F::SB_Text, .Icon = "TEXT", .Hint = {"Neuer Text", "Label", "Texte"},
     .Handler = &F::NewTextClick, .Edits = true},
    {.Button = &F::SB_ZoomPlus, .Icon = "ZOOMPLUS", .Hint = {"Zoom (plus)"},
     .Handler = &F::RecentreZoomIn},
    {.Button = &F::SB_ZoomMinus, .Icon = "ZOOMMINUS", .Hint = {"Zoom (minus)"},
     .Handler = &F::RecentreZoomOut},
    {.Button = &F::SB_ZoomAll, .Icon = "ZOOMALL",
     .Hint = {"Zoom (ganzer Arbeitsbereich)", "Zoom (page)", "Zoom (page)"},
     .Handler = &F::ZoomAllClick},
    {.Button = &F::SB_ZoomObjects, .Icon = "ZOOMOBJECTS",
     .Hint = {"Zoom (alle Objekte)", "Zoom (objects)", "Zoom (objets)"},
     .Handler = &F::ZoomObjectsClick},
    {.Button = &F::SB_ZoomMarked, .Icon = "ZOOMMARKED",
     .Hint = {"Zoom (alle markierten Objekte)", "Zoom (marked objects)",
              "Zoom (Objets sélectionnés)"},
     .Handler = &F::ZoomMarkedClick},

    // Component pop-up only.
    {.PopItem = &F::PopFlip, .PopText = {"Drehen", "Flip", "Rotation"}, .Handler = &F::FlipClick,
     .Edits = true},
    {.PopItem = &F::PopProperties, .PopText = {"Eigenschaften", "Properties...", "Propriétés..."},
     .Handler = &F::PropertiesClick, .Edits = true},
    {.PopItem = &F::PopEditMacro, .PopText = {"Makro bearbeiten", "Edit macro", "Editer macro"},
     .Handler = &F::EditMacroClick},
    {.PopItem = &F::PopHelp, .PopText = {"Hilfe...", "Help...", "Aide..."},
     .Handler = &F::ComponentHelpClick},
    {.PopItem = &F::PopMoreInfo,
     .PopText = {"Weitere Informationen...", "More information...", "Plus d´information..."},
     .Handler = &F::MoreInfoClick},
};

// The tool bar's command buttons, left to right; nullptr leaves a gap.
QToolButton* TForm1::* const kToolBar[] = {
    &F::SB_Neu,      &F::SB_Open,        &F::SB_Save,         &F::SB_Print,     nullptr,
    &F::SB_Cut,      &F::SB_Copy,        &F::SB_Paste,        &F::SB_Dupliz,    &F::SB_Delete,
    nullptr,         &F::SB_Text,        &F::SB_Raster,       &F::SB_SList,     nullptr,
    &F::SB_ZoomPlus, &F::SB_ZoomMinus,   &F::SB_ZoomAll,      &F::SB_ZoomObjects,
    &F::SB_ZoomMarked, nullptr,          &F::SB_Compile,      &F::SB_ConfigApp, &F::SB_ConfigHW,
    &F::SB_ConfigFP};

// The component pop-up, top to bottom; nullptr is a separator.
QAction* TForm1::* const kPopup[] = {
    &F::PopCut,   &F::PopCopy,       &F::PopPaste,     &F::PopDuplicate, &F::PopDelete, nullptr,
    &F::PopToFront, &F::PopToBack,   &F::PopFlip,      nullptr,          &F::PopProperties,
    &F::PopEditMacro, nullptr,       &F::PopHelp,      &F::PopMoreInfo};

// A linear search for the first entry with this handler; a handler not in the table gives null.
const TCommand* CommandOf(void (TForm1::*handler)()) {
  for (const TCommand& c : kCommands)
    if (c.Handler == handler) return &c;
  return nullptr;
}

}  // namespace

// Turns off, or back on, the command actions, every menu-bar item, the mode and library buttons,
// each open sheet and the library widgets. Unlocking turns all of them on without regard to the
// selection; EnableSaveCommands then sets the two save items by its own test.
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

void TForm1::WriteSideFile(const QString& fileName) { TProjectFiles::WriteSideFile(fileName); }

void TForm1::InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet) {
  TProjectFiles::InsertMacroFile(fileName, followMouse, sheet);
}

std::unique_ptr<TPlatine> TForm1::CreateSheet() { return TSheetEvents::CreateSheet(); }

// Every table command passes through here, whether from menu, tool button, pop-up or key. An Edits
// command does nothing while EditingLocked() holds, and handlers not in the table run unchecked.
void TForm1::Perform(void (TForm1::*handler)()) {
  const TCommand* command = CommandOf(handler);
  if (command && command->Edits && EditingLocked()) return;
  (this->*handler)();
}

void TForm1::BuildMenus() {
  QMenuBar* bar = menuBar();
  DateiMenu = bar->addMenu(QString());
  BearbeitenMenu = bar->addMenu(QString());
  FrontplatteMenu = bar->addMenu(QString());
  KonfigurationMenu = bar->addMenu(QString());
  OptionenMenu = bar->addMenu(QString());
  FensterMenu = bar->addMenu(QString());
  // The help menu keeps this fixed title; TranslateUI sets the other titles.
  HilfeMenu = bar->addMenu(QStringLiteral("&?"));
  const std::map<TMenuBar, QMenu*> menus = {
      {M::Datei, DateiMenu},       {M::Bearbeiten, BearbeitenMenu},
      {M::Frontplatte, FrontplatteMenu}, {M::Konfiguration, KonfigurationMenu},
      {M::Optionen, OptionenMenu}, {M::Fenster, FensterMenu},
      {M::Hilfe, HilfeMenu}};
  BauteilMenu = new QMenu(this);

  // Entries without an action stay null; TranslateUI and LockEditing skip them.
  FCommandActions.assign(std::size(kCommands), nullptr);
  for (const TCommand& c : kCommands) {
    // The handler is copied into the lambda, so the menu, button and pop-up actions of one command
    // all reach the same Perform call.
    auto perform = [this, handler = c.Handler] { Perform(handler); };
    if (c.Action || c.Button) {
      auto* action = new QAction(this);
      action->setCheckable(c.Checkable);
      if (c.Key.key() != Qt::Key_unknown) {
        action->setShortcut(QKeySequence(c.Key));
        if (c.FormKey) action->setShortcutContext(Qt::WidgetShortcut);
      }
      connect(action, &QAction::triggered, this, perform);
      if (c.Action) this->*c.Action = action;
      // The entry's index, taken from its address in the table.
      FCommandActions[size_t(&c - kCommands)] = action;
      if (c.Menu != M::None) {
        QMenu* menu = menus.at(c.Menu);
        // The four history items, connected to HistoryClick(0..3), go in just before Quit, with a
        // separator of their own that FileMenuPopup shows or hides.
        if (c.Action == &F::Beenden1) {
          HistorySeparator = menu->addSeparator();
          for (int32_t i = 0; i < 4; ++i) {
            HistoryItems[size_t(i)] = menu->addAction(QString());
            connect(HistoryItems[size_t(i)], &QAction::triggered, this,
                    [this, i] { HistoryClick(i); });
          }
        }
        QAction* separator = c.SeparatorAbove ? menu->addSeparator() : nullptr;
        // Kept so that the compile command's separator can be hidden together with it.
        if (c.Action == &F::Compilieren1) CompileSeparator = separator;
        menu->addAction(action);
      }
    }
    if (c.PopItem) {
      // Pop-up items get an action of their own, parented to the component menu, because their
      // texts differ from the menu texts.
      this->*c.PopItem = new QAction(BauteilMenu);
      connect(this->*c.PopItem, &QAction::triggered, this, perform);
    }
  }
  for (QAction* TForm1::*item : kPopup) {
    if (item) BauteilMenu->addAction(this->*item);
    else BauteilMenu->addSeparator();
  }
  // Compiling is hidden until FormShow finds the program running as the designer.
  CompileSeparator->setVisible(false);
  Compilieren1->setVisible(false);

  // Enabling and check marks are set each time a menu opens, not kept up to date.
  connect(DateiMenu, &QMenu::aboutToShow, this, &TForm1::FileMenuPopup);
  connect(BearbeitenMenu, &QMenu::aboutToShow, this, &TForm1::EditMenuPopup);
  connect(OptionenMenu, &QMenu::aboutToShow, this, &TForm1::OptionsMenuPopup);
  connect(FrontplatteMenu, &QMenu::aboutToShow, this, &TForm1::PanelMenuPopup);
  connect(FensterMenu, &QMenu::aboutToShow, this, &TForm1::WindowMenuPopup);
}

void TForm1::BuildToolBar() {
  ToolPanel = new QWidget(this);
  // The row keeps its natural width on a strip of its own: a narrow window cuts it off at the
  // right rather than widening, and never squeezes its controls (a squeezed layout takes from
  // the widest first, which is the rate text).
  ToolPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* strip = new QWidget(ToolPanel);
  auto* row = new QHBoxLayout(strip);
  // The strip takes exactly its layout's size hint, which is how the row keeps its natural width.
  row->setSizeConstraint(QLayout::SetFixedSize);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  for (QToolButton* TForm1::*button : kToolBar) {
    if (button) this->*button = NewButton(ToolPanel, row);
    else row->addSpacing(4);
  }
  for (const TCommand& c : kCommands)
    if (c.Button) (this->*c.Button)->setDefaultAction(FCommandActions[size_t(&c - kCommands)]);
  row->addSpacing(4);
  // In an exclusive button group, checking one mode button unchecks the others; the same holds for
  // Start and Stop below.
  SB_Standard = NewButton(ToolPanel, row, true);
  SB_Verbindungen = NewButton(ToolPanel, row, true);
  SB_Zoom = NewButton(ToolPanel, row, true);
  auto* modes = new QButtonGroup(ToolPanel);
  for (QToolButton* b : {SB_Standard, SB_Verbindungen, SB_Zoom}) modes->addButton(b);
  row->addSpacing(4);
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
  SB_Compile->setVisible(false);
  // The panel height follows the strip, because the Ignored width policy gives the layout nothing
  // to size it by.
  ToolPanel->setFixedHeight(strip->sizeHint().height());

  auto on = [this](QToolButton* b, auto handler) {
    connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  // The tags SpeedBtnClick expects: 1 standard, 2 zoom, 3 connections.
  connect(SB_Standard, &QToolButton::clicked, this, [this] { SpeedBtnClick(1); });
  connect(SB_Zoom, &QToolButton::clicked, this, [this] { SpeedBtnClick(2); });
  connect(SB_Verbindungen, &QToolButton::clicked, this, [this] { SpeedBtnClick(3); });
  on(SB_Start, &TForm1::RunSimulation);
  on(SB_Stop, &TForm1::SB_StopClick);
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
  // Filtered so that the library widget is resized to the viewport's width; see the Resize case in
  // eventFilter.
  BiboScrollBox->viewport()->installEventFilter(this);

  CloseBibo = new QToolButton(this);
  CloseBibo->setText(QStringLiteral("<<<"));

  connect(BiboPrevBtn, &QToolButton::clicked, this, [this] { StepLibraryPage(-1); });
  connect(BiboNextBtn, &QToolButton::clicked, this, [this] { StepLibraryPage(1); });
  connect(cb_NurText, &QToolButton::clicked, this, [this] { CB_NurTextClick(); });
  connect(SB_Search, &QToolButton::clicked, this, [this] { SearchBtnClick(); });
  connect(CloseBibo, &QToolButton::clicked, this, [this] { CloseBiboClick(); });
  connect(MakroItem, &QAction::triggered, this, [this] { MakroClick(); });
  connect(Del1, &QAction::triggered, this, [this] { Del1Click(); });
  connect(PopupBibo, &QMenu::aboutToShow, this, [this] { PopupBiboPopup(); });
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
  connect(SearchAdd, &QPushButton::clicked, this, [this] { SearchAddClick(); });
  connect(SearchList, &QListWidget::itemDoubleClicked, this, [this] { SearchResultDblClick(); });
  // Adding needs a selected result; a row of -1 means nothing is selected.
  connect(SearchList, &QListWidget::currentRowChanged, this,
          [this](int row) { SearchAdd->setEnabled(row >= 0); });
  connect(MakroPathEdit, &QLineEdit::textChanged, this, [this] { MakroPathEditChange(); });
  BiboPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(BiboPanel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupBibo->popup(BiboPanel->mapToGlobal(p)); });
}

// Takes ToolPanel, BiboPanel and CloseBibo from the earlier builders, so it has to run after them.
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
  // The first tab stands for the top sheet.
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

  // Mouse events on the viewport reach eventFilter, which starts rubber bands and tracks pins
  // under the mouse.
  ScrollBox->viewport()->installEventFilter(this);
  connect(ScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { StoreScrollPosition(); });
  connect(ScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { StoreScrollPosition(); });
  connect(TabSet, &QTabBar::currentChanged, this, [this](int index) {
    // A tab bar left without tabs reports -1, which is ignored.
    if (index >= 0) TabSetChange(index);
  });
}

// Four timers: one every 50 ms and one every 1 ms, both precise; CloseTimer every second, which
// FormCloseQuery starts while a run stops; and the idle timer, which FormCreate starts and which
// calls AppIdle every 100 ms.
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
  // Translations and images are loaded before TranslateUI and the icons need them.
  LoadTranslations();
  UseGradients = true;
  LoadToolbarImages();
  Edition = 2;
  // The language setting lives in the program folder, which the program file names.
  StandAlone = IsStandAloneProgramName(ProgramFile);
  // ExeDir ends in '/', so names can be appended to it directly.
  ExeDir = QFileInfo(ProgramFile).absolutePath() + u'/';
  // An unknown language number means German, the language every text has.
  const int32_t language = ReadLanguageSetting();
  // Values outside 0..2 become 0, German: a stored 3 gives Language 0.
  Language = uint8_t(language >= 0 && language <= 2 ? language : 0);
  LoadQtTranslations();
  // Needs Language set and the menus built.
  TranslateUI();
  if (StandAlone && QFile::exists(QStringLiteral("ICON.ICO")))
    setWindowIcon(QIcon(QStringLiteral("ICON.ICO")));
  if (!StandAlone) ShowSplash();

  // The update item below and ReadWindowSettings read this file.
  SettingsIni = std::make_unique<TIniFile>(SettingsFile(ExeDir, QStringLiteral("EXPKAL.INI")));
  // The update check needs a server from the settings, and the stand-alone program has none.
  InternetUpdate1->setVisible(!StandAlone && TUpdateServer::FromSettings(*SettingsIni).Offered());
  FileHeader[0] = uint8_t(Edition);
  FileHeader[3] = CurrentFormatVersion;
  ColorPalette = CreateColorPalette();

  // The base classes are registered first, then the editor classes, then the component classes.
  RegisterBauteilClass<TBauteil>(QStringLiteral("TBauteil"));
  RegisterBauteilClass<TIOBauteil>(QStringLiteral("TIOBauteil"));
  RegisterBauteilClass<TSegment>(QStringLiteral("TSegment"));
  RegisterBauteilClass<TGrundBT>(QStringLiteral("TGrundBT"));
  RegisterEditorClasses();
  RegisterComponentClasses();

  ClipboardStream = std::make_unique<TMemoryStream>();
  // The window owns the top sheet; TopSheet and CurrentSheet only point to it.
  FTopSheetOwner = CreateSheet();
  TopSheet = CurrentSheet = FTopSheetOwner.get();
  OpenSheets = {TopSheet};
  ShowInCircuitView(TopSheet);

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
  // The program starts in standard mode with the run stopped.
  SB_Standard->setChecked(true);
  SB_Stop->setChecked(true);
  ProjectDir = ExeDir;
  LoadingLibrary = false;
  RunAll(MainWindowHooks.BindSystemLibraries);
  StopPortDriver();  // a service left from an earlier run
  StartPortDriver();
  PlatineAktTools(TopSheet);
  PerfFrequency = QueryPerformanceFrequency();
  // The circuit hint box is a widget of the front panel's kind, placed on this window.
  HintBox = FrontPanel->NewHintBox(this);
  RunAll(MainWindowHooks.CreateCommunication);
  TIniFile speed(SettingsFile(ExeDir, QStringLiteral("SPEED.INI")));
  FastMode = speed.ReadBool(QStringLiteral("Speed"), QStringLiteral("Fast"), true);
  // Blocked so that setting the stored speed does not call cbSpeedChange.
  const QSignalBlocker block(cbSpeed);
  cbSpeed->setCurrentIndex(FastMode ? 0 : 1);
}

void TForm1::LoadQtTranslations() {
  // A translator installed earlier is removed first, so a language change never leaves two
  // installed.
  if (FQtTranslator) QCoreApplication::removeTranslator(FQtTranslator.get());
  FQtTranslator.reset();
  // What Qt writes by the locale (a file's type, sizes and dates in the file dialog) follows the
  // program's language too; the system's own locale stays where it speaks that language.
  const QLocale::Language languages[] = {QLocale::German, QLocale::English, QLocale::French};
  const QLocale::Language language = languages[Language];
  // A system locale in the chosen language is kept with its regional forms: English chosen on an
  // English system keeps that system's formats, otherwise the plain locale of the language is
  // used.
  QLocale::setDefault(QLocale::system().language() == language ? QLocale::system()
                                                               : QLocale(language));
  const char* const names[] = {"qtbase_de", nullptr, "qtbase_fr"};
  const char* name = names[Language];
  // English needs no translation file; the default locale has already been set.
  if (!name) return;
  auto translator = std::make_unique<QTranslator>();
  // Without the file Qt's dialogs stay English; everything of our own is translated anyway.
  if (!translator->load(QString::fromLatin1(name),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  QCoreApplication::installTranslator(translator.get());
  // Owned here so that it lives as long as it stays installed.
  FQtTranslator = std::move(translator);
}

// Runs once, from the first showEvent.
void TForm1::FormShow() {
  if (!StandAlone) {
    BuildSearchList();
    SelectLibraryPage(nullptr);
    if (FSplash) FSplash->close();
    FSplash = nullptr;
  }
  FrontPanel->Window()->hide();
  // The panel comes and goes beside the window the user works in (a file opened, a run
  // started) without taking the keyboard from it; "show" gives it the keyboard on purpose.
  FrontPanel->Window()->setAttribute(Qt::WA_ShowWithoutActivating, !StandAlone);
  TopSheet->Design = FrontPanel->RootDesign();
  // The stand-alone branch sets these callbacks again with a close callback added.
  FrontPanel->SetCallbacks([this] { StopSimulation(); }, [this] { StartSimulation(); },
                           [this] { ConfigureHardwareAtRuntime(); },
                           [this] { ConfigureApplicationAtRuntime(); }, {});
  CurrentDesign = MacroPageDesign = FrontPanel->RootDesign();

  // The macro folder defaults to Makros/TTL when it exists as a folder, and to the program folder
  // otherwise.
  const QString ttl = FindFileNoCase(ExeDir, QStringLiteral("MAKROS/TTL"));
  const QString macroDefault = ttl.isEmpty() || !QFileInfo(ttl).isDir()
                                   ? ExeDir
                                   : ExeDir + QStringLiteral("Makros/TTL/");
  ProjectDir = SettingsIni->ReadString(kDirectories, QStringLiteral("PROJECTS"), ExeDir);
  SetMacroFolder(SettingsIni->ReadString(kDirectories, QStringLiteral("MACROS"), macroDefault));

  // The stand-alone program runs the comp.mod project beside it; without that file, or when
  // loading throws, the window closes.
  if (StandAlone) {
    const QString mod = ExeDir + QStringLiteral("comp.mod");
    bool loaded = false;
    if (QFile::exists(mod)) {
      // Set while loading, as it is while writing stand-alone projects.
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
      // Closed from the event loop, after the show in progress has finished.
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    FrontPanel->SetCallbacks([this] { StopSimulation(); }, [this] { StartSimulation(); },
                             [this] { ConfigureHardwareAtRuntime(); },
                             [this] { ConfigureApplicationAtRuntime(); },
                             [this] { CloseRuntime(); });
    setWindowState(Qt::WindowNoState);
    // Moved far to the left of the usual screen area.
    move(-4000, y());
    // The run loop starts once the window has finished showing.
    QTimer::singleShot(0, this, [this] { RunSimulation(); });
    return;
  }

  Compilieren1->setVisible(true);
  CompileSeparator->setVisible(true);
  SB_Compile->setVisible(true);
  ReadWindowSettings();
  // The state counts as saved before any command-line file is loaded.
  MarkSaved();

  if (!CommandLine.isEmpty()) {
    // The joined command line is one file name; RunAfterLoad is taken from it for later.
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
  // Once the main window is on the screen, which happens after this first showing.
  QTimer::singleShot(0, this, [this] { ShowPanelInFront(); });
  ScrollBox->setFocus();
  if (UpdateInfo) AutoUpdateCheck();
  // Once the window is on the screen; a run asked for starts after the offer is answered.
  QTimer::singleShot(0, this, [this] {
    OfferKeptWork();
    if (RunAfterLoad) StartSimulation();
  });
}

void TForm1::ReadWindowSettings() {
  TIniFile& ini = *SettingsIni;
  TopSheet->GridVisible = ini.ReadBool(kOptions, QStringLiteral("RASTER"), false);
  // Raster1 is checked only when the grid is on; it starts unchecked.
  if (TopSheet->GridVisible) {
    CurrentSheet->update();
    Raster1->setChecked(true);
  }
  TPanelGrid grid;
  grid.Visible = ini.ReadBool(kOptions, QStringLiteral("FPGridVisible"), false);
  grid.Color = TColor(ini.ReadInteger(kOptions, QStringLiteral("FPGridColor"), 12632256));
  grid.Step = ini.ReadInteger(kOptions, QStringLiteral("FPGrid"), 16);
  FrontPanel->SetGrid(grid);
  UpdateInfo = ini.ReadBool(kOptions, QStringLiteral("UpdateInfo"), false);
  cb_NurText->setChecked(ini.ReadBool(kOptions, QStringLiteral("TextOnly"), false));
  // setChecked does not emit clicked, so text-only mode is applied here by hand.
  if (cb_NurText->isChecked()) CB_NurTextClick();
  SB_Hint->setChecked(ini.ReadBool(kOptions, QStringLiteral("COMPONENTHINT"), true));
  // Likewise, ShowHints follows the button, which no click has set.
  ShowHints = SB_Hint->isChecked();
  FToolTips = ini.ReadBool(kOptions, QStringLiteral("HINT"), true);
  QWidget* panel = FrontPanel->Window();
  if (ini.ReadBool(kOptions, QStringLiteral("FPMAX"), false)) {
    panel->setWindowState(Qt::WindowMaximized);
  } else {
    QRect stored = StoredPlace(ini, kOptions,
                               {QStringLiteral("FPX"), QStringLiteral("FPY"),
                                QStringLiteral("FPW"), QStringLiteral("FPH")},
                               kPanelDesign);
    // The window takes no less than its tool row needs.
    stored.setSize(stored.size().expandedTo(panel->minimumSizeHint()));
    // On the screens as the main window is. The panel not shown yet has no frame known: the
    // main window's, from the same window system, stands in for it.
    QMargins frame = FrameMarginsOf(*panel);
    if (frame.isNull()) frame = FrameMargins();
    const QRect place = PlaceOnScreens(stored, ScreenRooms(), frame);
    // Frame position and inside size, as they are written.
    panel->move(place.topLeft());
    panel->resize(place.size());
  }
  // The normal place (of the frame) and inside size, also kept for a maximised window, which
  // comes back to them: on the screen there, title bar and all.
  const bool maximised = ini.ReadBool(kMainWindow, QStringLiteral("MAX"), true);
  PlaceNormal(StoredPlace(ini, kMainWindow,
                          {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("W"),
                           QStringLiteral("H")},
                          kMainWindowDesign));
  // The normal place has to be set before maximising, because the window returns to it.
  setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

// Places the window at a stored frame place with its inside size. With the frame known, the
// geometry is the inside area, shifted by the left and top margins: bounds (100,50,800,600) with
// margins 8 and 31 gives (108,81,800,600). FNormalBounds keeps the frame form that
// WriteWindowSettings writes.
void TForm1::PlaceNormal(const QRect& stored) {
  const QMargins frame = FrameMargins();
  const QRect bounds = PlaceOnScreens(stored, ScreenRooms(), frame);
  FNormalBounds = bounds;
  if (!frame.isNull()) {
    setGeometry(bounds.translated(frame.left(), frame.top()));
    return;
  }
  // A frame not known yet: the window system is told that the place is the frame's, and the
  // stored place is taken again once the frame is there.
  FPlaceWhenFramed = stored;
  setGeometry(bounds);
  if (QWindow* w = windowHandle()) w->setFramePosition(bounds.topLeft());
}

QMargins TForm1::FrameMargins() const { return FrameMarginsOf(*this); }

// The panel's x and y are its frame position and its width and height are inside sizes, the same
// form ReadWindowSettings reads.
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
  // A maximised window keeps the place and size it leaves the maximised state for.
  ini.WriteBool(kMainWindow, QStringLiteral("MAX"), isMaximized());
  ini.WriteInteger(kMainWindow, QStringLiteral("X"), FNormalBounds.x());
  ini.WriteInteger(kMainWindow, QStringLiteral("Y"), FNormalBounds.y());
  ini.WriteInteger(kMainWindow, QStringLiteral("W"), FNormalBounds.width());
  ini.WriteInteger(kMainWindow, QStringLiteral("H"), FNormalBounds.height());
  ini.WriteString(kDirectories, QStringLiteral("MACROS"), MacroDir);
  ini.WriteString(kDirectories, QStringLiteral("PROJECTS"), ProjectDir);
  // The settings folder is created before the file is written into it.
  QDir().mkpath(ExeDir + QStringLiteral("Settings"));
  // A failed write is reported and closing goes on.
  if (!ini.UpdateFile()) ReportWriteFailure(ini.FileName(), ini.ErrorString());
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

// Needs FCommandActions from BuildMenus; the buttons show these icons through their default
// actions.
void TForm1::LoadToolbarImages() {
  for (const TCommand& c : kCommands)
    if (c.Icon) FCommandActions[size_t(&c - kCommands)]->setIcon(Glyph(QString::fromLatin1(c.Icon)));
  SB_Zoom->setIcon(Glyph(QStringLiteral("ZOOMPLUS")));
}

// ================= closing =================

bool TForm1::FormCloseQuery() {
  // Asked before a run is stopped, so that Cancel leaves the run as it was, its front panel
  // in front again (the box came up over the main window).
  if (!CloseTimer->isActive() && !QuerySaveChanges()) {
    if (SimRunning) ShowPanelInFront();
    return false;
  }
  CurrentDesign = FrontPanel->RootDesign();
  // The run is stopped and the close refused, and the close timer is started; while that timer is
  // active, the save question at the top is not asked again.
  if (SimRunning) {
    SB_StopClick();
    CloseTimer->start();
    return false;
  }
  SimRunning = false;
  SimTimer->stop();
  if (StandAlone) {
    // What the program keeps for its next start: a file that cannot be written (a read-only
    // program folder) is said, and the program ends all the same; the setting is lost, not
    // the exit.
    const auto keep = [](const std::function<void()>& write) {
      try {
        write();
      } catch (const std::exception& e) {
        ReportWriteFailure(e);
      }
    };
    // Restored when the scope ends, whichever way it ends.
    const QScopedValueRollback prefix(RandomPrefix, true);
    if (FrontPanel->AutoSave()) {
      // Written as the designer writes the project.
      const QScopedValueRollback designer(StandAlone, false);
      keep([this] { WriteSideFile(ExeDir + QStringLiteral("comp.mod")); });
    }
    if (MainWindowHooks.SaveHardwareIni) keep([] { MainWindowHooks.SaveHardwareIni(1); });
  }
  RunAll(MainWindowHooks.UnbindSystemLibraries);
  StopPortDriver();
  CurrentDesign = FrontPanel->RootDesign();
  if (!StandAlone) {
    // The designer clears the project and then writes window settings and directories; the
    // stand-alone program writes none of them.
    NewProject();
    WriteWindowSettings();
    RunAll(MainWindowHooks.QuitHelp);
  }
  FIdleTimer->stop();
  RunAll(MainWindowHooks.FreeCommunication);
  return true;
}

void TForm1::CloseWithoutQuestion() {
  // A start refuses the close, which is asked again: the circuit is kept once it is whole.
  const bool starting = EditingLocked() && !SimRunning;
  // FNoSaveQuestion makes a repeated call keep the work only once.
  if (!FNoSaveQuestion && !starting) {
    if (HasUnsavedChanges()) KeepUnsavedWork();
    FNoSaveQuestion = true;
  }
  close();
}

void TForm1::KeepUnsavedWork() {
  // Named by the moment, so that neither a run start nor a later end overwrites it; a name
  // another instance ended at the same moment took is taken no further (creating the file
  // reserves it).
  const QString stamp = ExeDir + QStringLiteral("Kept_") + KeptStamp();
  QString kept;
  // Tries the stamp, then stamp_2 up to stamp_100; NewOnly fails when the file already exists, so
  // two instances never share a name.
  for (int n = 1; n <= 100 && kept.isEmpty(); ++n) {
    const QString name = stamp + (n > 1 ? QStringLiteral("_%1").arg(n) : QString());
    QFile reserved(name + QStringLiteral(".prj"));
    if (reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly)) kept = name;
  }
  // With all 100 names taken, nothing is kept.
  if (kept.isEmpty()) {
    qWarning("no free name for the kept circuit in %s", qPrintable(ExeDir));
    return;
  }
  try {
    // Written into the reserved file; if writing throws, the reserved file is deleted.
    WriteSideFile(kept + QStringLiteral(".prj"));
  } catch (const std::exception& e) {
    QFile::remove(kept + QStringLiteral(".prj"));
    qWarning("%s", e.what());
    return;
  }
  // Only a written origin record makes the work offered at a start, since KeptRecords looks for
  // records alone.
  if (!WriteKeptOrigin(kept + kKeptOrigin, {WholeProjectFile(), ProjectDir})) {
    qWarning("%s could not be written", qPrintable(kept + kKeptOrigin));
    return;
  }
  ReleaseKeptWork();
}

void TForm1::OfferKeptWork() {
  const QStringList records = KeptRecords();
  if (records.isEmpty()) return;
  if (RunAfterLoad) {
    // A run asked for on the command line starts as asked, with nobody there to answer: the
    // kept work is named, and offered at a start without a run.
    QStringList kept;
    for (const QString& record : records)
      kept << QDir::toNativeSeparators(KeptProjectOf(record));
    auto* note = new QLabel(
        Lang3("Ungespeicherte Schaltung, beim letzten Beenden gesichert: %1",
              "Unsaved circuit kept when the program was last ended: %1",
              "Circuit non sauvegardé, conservé à la dernière fermeture : %1")
            .arg(kept.join(QStringLiteral(", "))));
    note->setObjectName(QStringLiteral("KeptWorkNote"));
    statusBar()->addPermanentWidget(note);
    return;
  }
  // One box per record, oldest first.
  for (const QString& record : records) {
    const QString kept = KeptProjectOf(record);
    const TKeptOrigin origin = ReadKeptOrigin(record);
    const QString of = origin.Project.isEmpty()
                           ? QString()
                           : Lang3(" von %1", " of %1", " de %1")
                                 .arg(QDir::toNativeSeparators(origin.Project));
    // Work a save under the project's name came after (opened and saved with something dropped,
    // or the project itself saved since) is older than that save: the box says so.
    QString since;
    const QFileInfo project(origin.Project);
    // The saved project is newer than the kept file when its modification time is later.
    if (!origin.Project.isEmpty() && project.exists() &&
        project.lastModified() > QFileInfo(kept).lastModified())
      since = Lang3("\r\rDas Projekt wurde danach gespeichert, am %1: Die gesicherte "
                    "Schaltung ist älter als diese Speicherung.",
                    "\r\rThe project was saved since, on %1: the kept circuit is older than "
                    "that save.",
                    "\r\rLe projet a été sauvegardé depuis, le %1 : le circuit conservé est plus "
                    "ancien que cette sauvegarde.")
                  .arg(QLocale().toString(project.lastModified(), QLocale::ShortFormat));
    // %1 is the kept file, %2 " of <project>" or nothing for a never-saved project, and %3 the
    // newer-save note or nothing.
    const int answer = MessageBox(
        Lang3("Kalvoran wurde beendet, ohne nach dem Speichern zu fragen (zum Beispiel beim "
              "Abmelden). Die ungespeicherte Schaltung%2 wurde in\r%1\rgesichert.%3\r\r"
              "Möchten Sie sie jetzt öffnen? Bei Nein bleibt die Datei dort und wird nicht "
              "wieder angeboten.",
              "Kalvoran was ended without asking to save (for example at a logout). The "
              "unsaved circuit%2 was kept in\r%1%3\r\rDo you want to open it now? With No the "
              "file stays there and is not offered again.",
              "Kalvoran a été fermé sans demander de sauvegarder (par exemple lors d'une "
              "déconnexion). Le circuit non sauvegardé%2 a été conservé dans\r%1%3\r\r"
              "Voulez-vous l'ouvrir maintenant ? Avec Non, le fichier y reste et n'est plus "
              "proposé.")
            .arg(QDir::toNativeSeparators(kept), of, since),
        QStringLiteral("Kalvoran"), TMsgType::Confirmation, TMsgButtons::YesNo);
    // Declined, the file stays as the box says. A box closed without an answer (the program is
    // ending) declines nothing: what is left is offered at the next start. Opened, the work is
    // the project's, unsaved, and its file stays until the work has another copy; not opened
    // (the file unreadable, or the project shown kept at the save question the opening asked),
    // it is offered again at the next start.
    if (answer == IDNO)
      QFile::remove(record);
    else if (answer == IDYES)
      RunCommand([&] { LoadKeptWork(kept, record, origin.Project, origin.Folder); });
    else
      return;
  }
}

// Once a close has been accepted, FClosing lets every later close event through without asking
// again.
void TForm1::closeEvent(QCloseEvent* event) {
  if (FClosing) {
    event->accept();
    return;
  }
  bool allowed = false;
  try {
    // An exception from the close checks is shown and the window stays open.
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
  // The program ends with its main window: the front panel and every other window go too,
  // so that the last window closes and the event loop ends.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->hide();
}

// Removes the Qt translator, then runs the unload hooks and frees the translations.
void TForm1::FormDestroy() {
  if (FQtTranslator) QCoreApplication::removeTranslator(FQtTranslator.get());
  FQtTranslator.reset();
  RunAll(MainWindowHooks.UnloadVendorLibraries);
  FreeTranslations();
}

// ================= captions =================

void TForm1::TranslateUI() {
  // The window title is not translated.
  setWindowTitle(QStringLiteral("Kalvoran Expert 4.0"));
  DateiMenu->setTitle(Lang3("&Datei", "&File", "&Fichier"));
  BearbeitenMenu->setTitle(Lang3("&Bearbeiten", "&Edit", "&Editer"));
  FrontplatteMenu->setTitle(Lang3("&Frontplatte", "&Front panel", "&Panneau de contrôle"));
  KonfigurationMenu->setTitle(Lang3("Konfiguration", "&Configuration", "&Configuration"));
  OptionenMenu->setTitle(Lang3("&Optionen", "&Options", "&Options"));
  FensterMenu->setTitle(Lang3("&Fenster", "&Window", "&Fenêtre"));
  for (const TCommand& c : kCommands) {
    if (QAction* action = FCommandActions[size_t(&c - kCommands)]) {
      // Only entries with text or a hint get them; the configuration items are given theirs from
      // translated words below.
      if (!c.Text.Empty()) action->setText(c.Text.Get());
      if (!c.Hint.Empty()) action->setToolTip(c.Hint.Get());
    }
    if (c.PopItem) (this->*c.PopItem)->setText(c.PopText.Get());
  }
  // Captions and hints built from translated words.
  Anwendung1->setText(u'&' + Translate(QStringLiteral("Anwendung")) + QStringLiteral("..."));
  Hardware1->setText(u'&' + Translate(QStringLiteral("Hardware")) + QStringLiteral("..."));
  const QString configure = Translate(QStringLiteral("Konfiguration")) + QStringLiteral(": ");
  Anwendung1->setToolTip(configure + Translate(QStringLiteral("Anwendung")) + "...");
  Hardware1->setToolTip(configure + Translate(QStringLiteral("Hardware")) + "...");
  FPEigenschaften1->setToolTip(configure + Translate(QStringLiteral("Frontplatte")) + "...");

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

// Keys reach here only when they went to this window. True when the key did something here: it
// goes no further, so a key whose command ran a whole run or a dialog inside it is not handed
// on (and back) once that ends.
bool TForm1::FormKeyDown(uint16_t key, uint8_t shift) {
  // While a Ctrl combination is held, every key, Escape included, is passed on untouched; this is
  // how an auto-repeated combination runs its command once per press.
  if (KeyComboDown) return false;
  switch (key) {
    // Escape, F1 and F9 are called directly, not through Perform, so a lock does not hold them
    // back; Delete and F12 go through Perform.
    case VK_ESCAPE: StopSimulation(); return true;
    case VK_DELETE: Perform(&TForm1::DeleteClick); return true;
    case VK_F1: HelpContentsClick(); return true;
    case VK_F9: StartSimulation(); return true;
    case VK_F12: Perform(&TForm1::ShowPanelClick); return true;
    default: break;
  }
  // Only Ctrl combinations follow.
  if (!(shift & KeyCtrlBit)) return false;
  KeyComboDown = true;
  switch (key) {
    case VK_TAB: Perform(&TForm1::NextTabClick); return true;
    case 'A': Perform(&TForm1::SelectAllClick); return true;
    case 'C': Perform(&TForm1::CopyClick); return true;
    case 'D': Perform(&TForm1::DuplicateClick); return true;
    case 'V': Perform(&TForm1::PasteClick); return true;
    case 'X': Perform(&TForm1::CutClick); return true;
    case VK_F4: Perform(&TForm1::CloseMacroTab); return true;
    // An unused Ctrl key clears the flag again, so it does not block the next keys.
    default: KeyComboDown = false; return false;
  }
}

void TForm1::FormKeyUp(uint16_t, uint8_t) { KeyComboDown = false; }

// ================= edit commands =================

void TForm1::CutClick() {
  // Copied before deleting, so the clipboard stream holds what was cut.
  CurrentSheet->CopySelection();
  CurrentSheet->DeleteSelection();
}

void TForm1::CopyClick() { CurrentSheet->CopySelection(); }

void TForm1::PasteClick() {
  CurrentSheet->PasteFromStream(*ClipboardStream, CurrentFormatVersion);
}

// Duplicating passes through the clipboard stream and replaces whatever it held.
void TForm1::DuplicateClick() {
  CurrentSheet->CopySelection();
  CurrentSheet->PasteFromStream(*ClipboardStream, CurrentFormatVersion);
  // The pasted objects follow the pin-state button.
  CurrentSheet->SetComponentStateDisplay(SB_Status->isChecked());
}

void TForm1::DeleteClick() {
  // Del in the front-panel window belongs to the panel's elements.
  if (QApplication::activeWindow() != FrontPanel->Window()) CurrentSheet->DeleteSelection();
}

void TForm1::SelectAllClick() { CurrentSheet->SelectAll(true); }

void TForm1::ZoomAllClick() { CurrentSheet->ZoomToBoard(); }

void TForm1::ZoomObjectsClick() { CurrentSheet->ZoomToComponents(false); }

void TForm1::ZoomMarkedClick() { CurrentSheet->ZoomToComponents(true); }

void TForm1::CleanUpClick() {
  CurrentSheet->SelectAll(false);
  // SelectDanglingWire is called until it returns false.
  while (CurrentSheet->SelectDanglingWire()) {
  }
  CurrentSheet->update();
}

void TForm1::ToFrontClick() { CurrentSheet->BringSelectionToFront(); }

void TForm1::ToBackClick() { CurrentSheet->SendSelectionToBack(); }

void TForm1::PropertiesClick() { CurrentSheet->ConfigureSelection(); }

void TForm1::FlipClick() { CurrentSheet->ToggleMirror(); }

void TForm1::NewTextClick() {
  // As with the other tools, a wire being drawn ends first.
  CurrentSheet->EndWire();
  // Mode 4 places a label; PlatineModeChange shows it as standard mode.
  CurrentSheet->EditMode = 4;
  CurrentSheet->SetCursorNumber(15);
  PlatineModeChange(CurrentSheet);
}

// ================= menu and tool enabling =================

void TForm1::FileMenuPopup() {
  // Printing needs at least one object on the current sheet.
  Drucken1->setEnabled(!CurrentSheet->Objects.empty());
  for (size_t i = 0; i < HistoryItems.size(); ++i)
    HistoryItems[i]->setVisible(History[i].length() > 1);
  // The separator is shown only when the first history item is.
  HistorySeparator->setVisible(HistoryItems[0]->isVisible());
  EnableSaveCommands();
}

void TForm1::EnableSaveCommands() {
  // A project is saved from its top level only, and never during a run.
  const bool enabled = CurrentSheet == TopSheet && !EditingLocked();
  Speichern1->setEnabled(enabled);
  Speichernals1->setEnabled(enabled);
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
  // Adding panels and editing their properties work only on the root design.
  const bool root = FrontPanel->ShownDesign() == FrontPanel->RootDesign();
  FPHinzufuegen1->setEnabled(root);
  FPEigenschaften1->setEnabled(root);
  // The last remaining panel cannot be deleted.
  FPLoeschen1->setEnabled(FrontPanel->PanelCount() > 1);
}

void TForm1::WindowMenuPopup() {
  // Closing a macro tab needs a macro sheet; Next needs more than one open sheet.
  Makrofensterschliessen1->setEnabled(CurrentSheet != TopSheet);
  Naechstes1->setEnabled(OpenSheets.size() > 1);
}

void TForm1::PlatineAktTools(TPlatine*) {
  // A run keeps every edit command off; the stop brings them back.
  if (!CurrentSheet || EditingLocked()) return;
  const bool any = CurrentSheet->AnySelected();
  for (QToolButton* b : {SB_Cut, SB_Copy, SB_Delete, SB_Dupliz, SB_ZoomMarked})
    b->defaultAction()->setEnabled(any);
  Einfuegen1->setEnabled(CurrentSheet->HasClipboardData());
  SB_ZoomObjects->defaultAction()->setEnabled(!CurrentSheet->Objects.empty());
}

// A null sender means the current sheet.
void TForm1::PlatinePopupRequest(TPlatine* sender) {
  TPlatine* sheet = sender ? sender : CurrentSheet;
  const bool any = sheet->AnySelected();
  for (QAction* a : {PopCut, PopDuplicate, PopCopy, PopDelete, PopToFront, PopToBack})
    a->setEnabled(any);
  PopPaste->setEnabled(sheet->HasClipboardData());
  TBauteil* single = sheet->HasSingleSelection() ? sheet->SingleSelected() : nullptr;
  // Properties needs exactly one selected object that can be edited.
  PopProperties->setEnabled(single && single->Editable);
  const bool oneComponent = sheet->SingleComponentSelected();
  PopFlip->setEnabled(oneComponent);
  PopEditMacro->setEnabled(oneComponent && sheet->SingleMacroSelected());
  PopHelp->setVisible(oneComponent);
  // More information is offered only for components that are hardware components.
  PopMoreInfo->setVisible(oneComponent &&
                          dynamic_cast<IHardwareComponent*>(sheet->SingleSelected()));
  if (oneComponent)
    PopHelp->setText(Lang3("Hilfe zu ´", "Help for ´", "Aide pour ´") +
                     OneLineCaption(sheet->SingleSelected()) + u'´');
  BauteilMenu->popup(QCursor::pos());
}

void TForm1::PlatineModeChange(TPlatine*) {
  // Mode 0 checks zoom, modes 1 and 4 check standard, mode 2 checks connections; any other mode
  // leaves the buttons as they are.
  switch (CurrentSheet->EditMode) {
    case 0: SB_Zoom->setChecked(true); break;
    // A label is placed in select mode, which its placing ends in.
    case 1:
    case 4: SB_Standard->setChecked(true); break;
    case 2: SB_Verbindungen->setChecked(true); break;
    default: break;
  }
}

// ================= front panel and configuration =================

void TForm1::FPEigenschaften1Click() { FrontPanel->PropertiesCommand(); }

void TForm1::FPLoeschen1Click() {
  // A second guard alongside the menu's enabling.
  if (FrontPanel->PanelCount() > 1) FrontPanel->DeletePanelCommand();
}

void TForm1::FPDrucken1Click() { FrontPanel->PrintCommand(); }

void TForm1::FPKopieren1Click() { FrontPanel->CopyCommand(); }

void TForm1::PanelAddClick() {
  FrontPanel->AddPanelCommand();
  // The new panel is brought forward and given the keyboard.
  ShowPanelClick();
}

void TForm1::ShowPanelInFront() {
  // In front, but the keyboard stays with the window the user works in.
  QWidget* panel = FrontPanel->Window();
  panel->show();
  panel->raise();
}

void TForm1::ShowPanelClick() {
  ShowPanelInFront();
  // Unlike ShowPanelInFront, this also gives the panel the keyboard.
  FrontPanel->Window()->activateWindow();
}

void TForm1::Bauteileinstellungenbersicht1Click() { ShowConfigurationTree(CurrentSheet); }

void TForm1::ConfigureApplicationAtRuntime() {
  ReconfigureRun([this] { ShowConfigurationTree(TopSheet); });
}

void TForm1::ConfigureHardwareAtRuntime() {
  ReconfigureRun([this] { Hardwareverbindungen1Click(); });
}


// ================= help =================

void TForm1::HelpContentsClick() {
  // With no single component selected, the help opens at context 0.
  TBauteil* single = CurrentSheet->SingleComponentSelected() ? CurrentSheet->SingleSelected()
                                                             : nullptr;
  ShowHelpContext(single ? single->HelpContext : 0);
}

void TForm1::ComponentHelpClick() {
  if (CurrentSheet->SingleComponentSelected())
    ShowHelpContext(CurrentSheet->SingleSelected()->HelpContext);
}

void TForm1::MoreInfoClick() {
  if (CurrentSheet->SingleComponentSelected() && MainWindowHooks.ShowManufacturerInfo)
    MainWindowHooks.ShowManufacturerInfo(CurrentSheet->SingleSelected());
}

void TForm1::Beenden1Click() { close(); }

void TForm1::Compilieren1Click() {
  // The compiler dialog is created on first use and kept afterwards.
  if (!CompilerDlg) CompilerDlg = new TCompiler(this);
  CompilerDlg->Execute({.ProjectFile = ProjectFile,
                        .TopSheet = TopSheet,
                        .WriteStandaloneProject =
                            [this](const QString& fileName) {
                              // Written with RandomPrefix set, as the stand-alone program writes
                              // comp.mod.
                              const QScopedValueRollback prefix(RandomPrefix, true);
                              WriteSideFile(fileName);
                            },
                        .ShowStatus = [this](const QString& text) { Status->setText(text); }});
}

void TForm1::Hardwareverbindungen1Click() {
  if (MainWindowHooks.ShowHardwareDialog)
    EditHardwareConnections(TopSheet, MainWindowHooks.ShowHardwareDialog);
}

void TForm1::UnterstuetzteHardware1Click() {
  if (MainWindowHooks.ShowSupportedHardware) MainWindowHooks.ShowSupportedHardware();
}

void TForm1::InternetUpdate1Click() { RunUpdater(false); }

void TForm1::AutoUpdateCheck() {
  if (!StandAlone) RunUpdater(true);
}

// Without an offered server this does nothing. When onlyNewer is set, the dialog opens only if a
// newer version exists, with the search already started; the auto-check box then sets UpdateInfo,
// which the settings keep.
void TForm1::RunUpdater(bool onlyNewer) {
  const TUpdateServer server = TUpdateServer::FromSettings(*SettingsIni);
  if (!server.Offered()) return;
  TIUpdater updater(server, ProgramFile, this);
  updater.cb_Auto->setChecked(UpdateInfo);
  updater.cb_Auto->show();
  if (onlyNewer) {
    if (!updater.UpdateIsNewer()) return;
    updater.B_SucheUpdatesClick();
  }
  updater.exec();
  UpdateInfo = updater.cb_Auto->isChecked();
}

void TForm1::Info1Click() {
  TInfoDlg box(this);
  box.LoadTitle(FindFileNoCase(ExeDir, QStringLiteral("titel.bmp")));
  box.exec();
}

// The splash stays for SplashWaitMs while events run without user input; it deletes itself on
// close, which FormShow triggers.
void TForm1::ShowSplash() {
  auto* splash = new TInfoDlg;
  splash->LoadTitle(FindFileNoCase(ExeDir, QStringLiteral("titel.bmp")));
  splash->ShowAsSplash();
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  splash->repaint();
  FSplash = splash;
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < SplashWaitMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

void TForm1::ForumClick() { ShowOnDesktop(QString::fromLatin1(kForumUrl)); }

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
  // The next press on a pin starts a new wire.
  EndWires();
  for (TPlatine* sheet : OpenSheets) {
    sheet->EditMode = mode;
    sheet->PreviousMode = mode;
    sheet->SetCursorNumber(cursor);
  }
}

void TForm1::RecentreZoomIn() {
  // Zooms about the viewport's centre, mapped into the sheet's coordinates.
  const QPoint c = CurrentSheet->mapFrom(ScrollBox->viewport(),
                                         ScrollBox->viewport()->rect().center());
  CurrentSheet->ZoomInAt(TPoint{c.x(), c.y()});
}

void TForm1::RecentreZoomOut() {
  const QPoint c = CurrentSheet->mapFrom(ScrollBox->viewport(),
                                         ScrollBox->viewport()->rect().center());
  CurrentSheet->ZoomOutAt(TPoint{c.x(), c.y()});
}

// The grid belongs to the top sheet even while a macro sheet is shown; the current sheet is
// repainted.
void TForm1::SB_RasterClick() {
  TopSheet->GridVisible = !TopSheet->GridVisible;
  Raster1->setChecked(TopSheet->GridVisible);
  CurrentSheet->update();
}

void TForm1::HintsMenuClick() { FToolTips = !FToolTips; }

void TForm1::SB_HintClick() { ShowHints = SB_Hint->isChecked(); }

void TForm1::StoreScrollPosition() {
  // Skipped while the scroll box holds a widget other than the current sheet, for example during a
  // sheet switch.
  if (!CurrentSheet || ScrollBox->widget() != CurrentSheet) return;
  CurrentSheet->ScrollX = ScrollBox->horizontalScrollBar()->value();
  CurrentSheet->ScrollY = ScrollBox->verticalScrollBar()->value();
  CurrentSheet->HideCrosshair();
  CurrentSheet->update();
}

void TForm1::ScrollboxMouseDown(Qt::MouseButton button, QPoint viewPoint) {
  const QPoint p = CurrentSheet->mapFrom(ScrollBox->viewport(), viewPoint);
  if (button == Qt::LeftButton) {
    // The rubber band starts at the pressed point in logical coordinates; a right press zooms out
    // there instead.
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
  // Only a wire stub at a pin end counts as a pin under the mouse.
  TSegment* stub = CurrentSheet->PinEndAt(CurrentSheet->ToLogical(TPoint{p.x(), p.y()}));
  if (!stub || !stub->IsStub()) return;
  PinUnderMouse = stub->Pin();
  if (HintBox) {
    const QPoint at = ScrollBox->viewport()->mapTo(this, viewPoint);
    // The hint box sits 22 pixels to the right of the mouse and 6 pixels above it.
    HintBox->move(at.x() + 22, at.y() - 6);
  }
}

void TForm1::WMRedrawComponent(TBauteil* component) {
  CurrentSheet->InvalidateComponent(component);
}

void TForm1::HideCircuitHint() {
  PinUnderMouse = nullptr;
  if (HintBox) HintBox->hide();
}

void TForm1::WMComponentHint(const QString* text) {
  if (!HintBox) return;
  // A null or empty text hides the hint.
  if (!text || text->isEmpty()) {
    HintBox->hide();
    return;
  }
  // The box is hidden and refilled only when its text changes.
  if (FrontPanel->HintBoxText(HintBox) != *text) {
    HintBox->hide();
    FrontPanel->SetHintBoxText(HintBox, *text);
    HintBox->update();
  }
  const QPoint mouse = mapFromGlobal(QCursor::pos());
  int left = mouse.x();
  // Placed 5 pixels above the mouse and kept 10 pixels from the window's right edge: with a window
  // width of 1000, a box width of 200 and the mouse at x 900, left becomes 790.
  const int top = mouse.y() - 5 - HintBox->height();
  if (left + HintBox->width() > width() - 10) left = width() - 10 - HintBox->width();
  HintBox->move(left, top);
  HintBox->show();
  HintBox->raise();
  update();
}

void TForm1::AppIdle() {
  // Nothing is done during a run or without a sheet.
  if (SimRunning || !CurrentSheet) return;
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  if (!under || !ScrollBox->isAncestorOf(under)) {
    CurrentSheet->HideCrosshair();
    CurrentSheet->HideTempLine();
  }
  // The front panel's hint goes once the mouse leaves that window's frame.
  if (FrontPanel->HintBoxVisible() &&
      !FrontPanel->Window()->frameGeometry().contains(QCursor::pos()))
    FrontPanel->HideHintBox();
}

// ================= events =================

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Later shows skip FormShow.
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  StoreScrollPosition();
  // Both events record the normal place for WriteWindowSettings.
  NoteNormalBounds();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // When the place was set before the frame was known, it is applied once more as soon as the
  // margins exist; std::exchange clears it, so this happens once, and only in the normal state.
  if (!FPlaceWhenFramed.isNull() && !FrameMargins().isNull()) {
    const QRect stored = std::exchange(FPlaceWhenFramed, QRect());
    if (windowState() == Qt::WindowNoState) PlaceNormal(stored);
  }
  NoteNormalBounds();
}

void TForm1::NoteNormalBounds() {
  // Maximised or minimised states are not recorded, so FNormalBounds keeps the place that the
  // window returns to.
  if (FShown && windowState() == Qt::WindowNoState) FNormalBounds = QRect(pos(), size());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // The window sees every key first, once: at its first receiver (its own focus widget;
      // the application's may still be in the window the user just left, as the activation
      // can come after the key). Text fields keep their keys, so that Del in the search field
      // deletes no circuit objects.
      auto* w = qobject_cast<QWidget*>(watched);
      QWidget* first = focusWidget() ? focusWidget() : this;
      if (!w || w != first || w->window() != this || qobject_cast<QLineEdit*>(w)) break;
      auto* key = static_cast<QKeyEvent*>(event);
      const uint16_t vk = KeyEventToVK(*key);
      const uint8_t shift = ShiftStateFromQt(key->modifiers());
      // A press ends here with FormKeyDown's answer; true stops the event.
      if (event->type() == QEvent::KeyPress) return FormKeyDown(vk, shift);
      // Auto-repeated releases are ignored, so KeyComboDown holds until the key really comes up.
      if (!key->isAutoRepeat()) FormKeyUp(vk, shift);
      break;
    }
    case QEvent::WindowDeactivate:
      // The key-up of a held combination may go to the window that took over, and a hint
      // would stay over the dialog or window that did.
      if (watched == this) {
        KeyComboDown = false;
        HideCircuitHint();
      }
      break;
    case QEvent::Leave:
      if (watched == ScrollBox->viewport()) HideCircuitHint();
      break;
    case QEvent::ToolTip:
      // Tool tips are suppressed only for this window's widgets; other windows keep theirs.
      if (!FToolTips) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) return true;
      }
      break;
    case QEvent::MouseMove:
      // The position is taken globally and mapped to the viewport, because events on the sheet
      // itself carry sheet-relative positions.
      if (CurrentSheet && (watched == CurrentSheet || watched == ScrollBox->viewport()))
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
      // The library widget follows the viewport's width, since the pane has no horizontal scroll
      // bar.
      if (watched == BiboScrollBox->viewport() && Bibo)
        Bibo->resize(BiboScrollBox->viewport()->width(), Bibo->height());
      break;
    default:
      break;
  }
  // Every case except the handled key presses and suppressed tool tips goes on to the normal
  // handling.
  return QMainWindow::eventFilter(watched, event);
}
