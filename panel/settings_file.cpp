/*
 * Reads and writes the front panel's settings in two forms. Settings files are ini files. Their
 * Kalvoran section holds the window options, written by WriteOptions and read by ReadOptions, and
 * the root element adds one section per element under SettingsPrefix. The save and open buttons
 * handle user-chosen .EST files, and a default file named after the project is saved and loaded
 * beside it. WriteToStream writes the panel block of the project stream, and ReadFromStream reads
 * the block whole into a TPanelBlock before applying any of it.
 */
#include "panel/settings_file.h"

#include <QFileInfo>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>

#include "core/globals.h"
#include "core/stream.h"
#include "core/stored_fields.h"
#include "core/write_failure.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"

// Cuts at the last dot only: "Motor.v2.prj" gives "MOTOR.V2", a name without a dot is kept whole,
// and ".prj" gives an empty string.
QString ProjectBaseName(const QString& path) {
  const QString name = ExtractFileName(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  return (dot < 0 ? name : name.left(dot)).toUpper();
}

// The folder is the path minus its file name, keeping its trailing separator, so "D:/p/Motor.prj"
// gives "D:/p/MOTOR_Default.set".
QString DefaultSettingsFileName(const QString& projectFile) {
  const QString project = projectFile.isEmpty() ? ExeDir + QStringLiteral("UNSAVED.PRJ")
                                                : projectFile;
  const QString file = ExtractFileName(project);
  const QString folder = project.left(project.size() - file.size());
  return folder + ProjectBaseName(project) + QStringLiteral("_Default.set");
}

namespace {

const QString Kalvoran = SettingsSection;

// Each text pairs a description with a pattern after the bar, in the chosen language.
QString SettingsFilter() {
  return Lang3("Einstellungen (*.EST)|*.EST", "Settings (*.EST)|*.EST",
               "Réglages (*.EST)|*.EST");
}

// Everything the panel block holds, read completely before any of it is applied.
struct TPanelBlock {
  QRect Bounds;
  QString Titel;
  QStringList Tabs;
  // Clamped to the tab range when applied.
  int32_t TabIndex = 0;
  // FullScreen is never read from the stream; it keeps the panel's current value.
  TFrontplattenOptionen Options;
  QString HelpFile;
  bool HintsOn = true;
  QString IconFile;
  TColor Farbe = clBtnFace;
  bool HasPrint = false;  // version 40 and newer
  TFrontplattenDruck Druck;
  int32_t ToolbarMode = 0;
};

// The panel's print settings in stored order.
template <class Settings>
auto StoredPanelPrintFields(Settings& d) {
  // std::tie yields references, so the one list serves both WriteStoredFields and
  // ReadStoredFields. The order is the stored format, so reordering it breaks existing project
  // files.
  return std::tie(d.PagePos.X, d.PagePos.Y, d.PreviewPos.X, d.PreviewPos.Y, d.ZoomPos,
                  d.ScaleFactor, d.Headline, d.BlackWhite, d.PageCentre, d.Background,
                  d.PrinterIndex, d.Orientation, d.Comments);
}

}  // namespace

// The key names are the file format; ReadOptions reads the same keys.
void TFrontplatte::WriteOptions(TIniFile& ini) {
  ini.WriteBool(Kalvoran, "InternalBtn", Options.InternalBtn);
  ini.WriteBool(Kalvoran, "OpenBtn", Options.OpenBtn);
  ini.WriteBool(Kalvoran, "SaveBtn", Options.SaveBtn);
  ini.WriteBool(Kalvoran, "HelpBtn", Options.HelpBtn);
  ini.WriteBool(Kalvoran, "ToolTitel", Options.ToolTitel);
  ini.WriteInteger(Kalvoran, "ToolbarMode", ToolbarMode);
  ini.WriteBool(Kalvoran, "Skalierbar", Options.Skalierbar);
  ini.WriteBool(Kalvoran, "AutoSave", Options.AutoSave);
  ini.WriteString(Kalvoran, "HelpFile", HelpFile);
  ini.WriteBool(Kalvoran, "ShowHint", HintsOn);
  ini.WriteBool(Kalvoran, "HintBtn", Options.HintBtn);
  ini.WriteBool(Kalvoran, "PrintBtn", Options.PrintBtn);
  ini.WriteBool(Kalvoran, "CopyBtn", Options.CopyBtn);
  ini.WriteString(Kalvoran, "IconFile", IconFile);
  ini.WriteBool(Kalvoran, "HWBtn", Options.HWBtn);
  ini.WriteInteger(Kalvoran, "Color", int32_t(FrontplattenFarbe));
  ini.WriteBool(Kalvoran, "FullScreen", Options.FullScreen);
  const Qt::WindowStates state = windowState();
  // Minimised wins over maximised when both flags are set; ReadOptions turns 1 and 2 back into a
  // window state.
  ini.WriteInteger(Kalvoran, "Window state",
                   state.testFlag(Qt::WindowMinimized)   ? 1
                   : state.testFlag(Qt::WindowMaximized) ? 2
                                                         : 0);
  const QRect bounds = Bounds();
  ini.WriteInteger(Kalvoran, "Left", bounds.left());
  ini.WriteInteger(Kalvoran, "Top", bounds.top());
  ini.WriteInteger(Kalvoran, "Width", bounds.width());
  ini.WriteInteger(Kalvoran, "Height", bounds.height());
  // The window is left in its normal state after every write, so saving restores a minimised or
  // maximised panel.
  setWindowState(Qt::WindowNoState);
}

// Missing keys fall back to the defaults given here: every flag off, ToolbarMode 1 and colour
// clBtnFace.
void TFrontplatte::ReadOptions(TIniFile& ini) {
  Options.InternalBtn = ini.ReadBool(Kalvoran, "InternalBtn", false);
  Options.OpenBtn = ini.ReadBool(Kalvoran, "OpenBtn", false);
  Options.SaveBtn = ini.ReadBool(Kalvoran, "SaveBtn", false);
  Options.HelpBtn = ini.ReadBool(Kalvoran, "HelpBtn", false);
  Options.ToolTitel = ini.ReadBool(Kalvoran, "ToolTitel", false);
  ToolbarMode = ini.ReadInteger(Kalvoran, "ToolbarMode", 1);
  Options.Skalierbar = ini.ReadBool(Kalvoran, "Skalierbar", false);
  Options.AutoSave = ini.ReadBool(Kalvoran, "AutoSave", false);
  HelpFile = ini.ReadString(Kalvoran, "HelpFile", QString());
  HintsOn = ini.ReadBool(Kalvoran, "ShowHint", false);
  Options.HintBtn = ini.ReadBool(Kalvoran, "HintBtn", false);
  Options.PrintBtn = ini.ReadBool(Kalvoran, "PrintBtn", false);
  Options.CopyBtn = ini.ReadBool(Kalvoran, "CopyBtn", false);
  const QString icon = ini.ReadString(Kalvoran, "IconFile", QString());
  Options.HWBtn = ini.ReadBool(Kalvoran, "HWBtn", false);
  FrontplattenFarbe = TColor(ini.ReadInteger(Kalvoran, "Color", int32_t(clBtnFace)));
  HintBtn->setChecked(HintsOn);
  LoadIcon(icon);
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(FrontplattenFarbe));
  setPalette(p);
  // While SetlisteLaedt is set, full-screen and the window's placement are left as they are.
  // Otherwise the placement defaults to 10, 10, 600 × 400, and SavedRect is applied only for the
  // normal state.
  if (!SetlisteLaedt) {
    Options.FullScreen = ini.ReadBool(Kalvoran, "FullScreen", false);
    SavedRect = QRect(ini.ReadInteger(Kalvoran, "Left", 10), ini.ReadInteger(Kalvoran, "Top", 10),
                      ini.ReadInteger(Kalvoran, "Width", 600),
                      ini.ReadInteger(Kalvoran, "Height", 400));
    const int32_t state = ini.ReadInteger(Kalvoran, "Window state", 0);
    if (state == 1)
      setWindowState(Qt::WindowMinimized);
    else if (state == 2)
      setWindowState(Qt::WindowMaximized);
    else {
      setWindowState(Qt::WindowNoState);
      SetBounds(SavedRect);
    }
  }
  SetRunMode(Running);
}

void TFrontplatte::SaveBtnClick() {
  // Returns early while the save button is hidden.
  if (SaveBtn->isHidden()) return;
  QString proposal = SettingsFileName;
  // Without a remembered file, the proposal is the project's base name plus .EST, or a localised
  // new-project name plus .EST when the base name is empty.
  if (proposal.isEmpty()) {
    QString base = ProjectBaseName(ProjektDateiName);
    if (base.isEmpty()) base = Lang3("Neues_Projekt", "New_project", "Nouveau_projet");
    proposal = base + QStringLiteral(".EST");
  }
  const QString file = SaveFileDialog(QString(), SettingsFilter(), QStringLiteral("EST"),
                                      ProjectDir, proposal);
  if (file.isEmpty()) return;
  TIniFile ini(file);
  // Every old section is erased first, so the file holds only what this save writes; the Project
  // key marks it as a settings file for LoadSettingsFile.
  for (const QString& section : ini.ReadSections()) ini.EraseSection(section);
  ini.WriteString(Kalvoran, "Project", ProjectBaseName(ProjektDateiName));
  WriteOptions(ini);
  Root->SaveSettings(ini, SettingsPrefix);
  // A failing UpdateFile is reported with the file name and the ini file's error text.
  if (!ini.UpdateFile()) ReportWriteFailure(file, ini.ErrorString());
}

void TFrontplatte::OpenBtnClick() {
  if (OpenBtn->isHidden()) return;
  const QString file = OpenFileDialog(QString(), SettingsFilter(), QStringLiteral("EST"),
                                      ProjectDir, SettingsFileName);
  if (file.isEmpty()) return;
  // The name is remembered before loading, even when loading then declines the file.
  SettingsFileName = file;
  LoadSettingsFile(file);
}

void TFrontplatte::LoadSettingsFile(const QString& fileName) {
  TIniFile ini(fileName);
  // A file without the Project key is rejected, and so is a stored value of ERROR. The value is
  // never compared with the open project.
  if (ini.ReadString(Kalvoran, "Project", QStringLiteral("ERROR")) == QStringLiteral("ERROR")) {
    MessageBox(Lang3("Diese Datei enthält keine gültigen Einstellungen!",
                     "No valid setting found in this file!",
                     "Aucun réglage valide trouvé dans ce fichier !"),
               windowTitle(), TMsgType::Warning, TMsgButtons::OK);
    return;
  }
  // Two checks decide whether the file fits. Every section must be Kalvoran or belong to an
  // element, and LoadSettings with checkOnly true must find the keys it expects. Only then is
  // anything applied without asking.
  bool matches = true;
  for (const QString& section : ini.ReadSections())
    if (section.compare(Kalvoran, Qt::CaseInsensitive) != 0 &&
        !Root->OwnsSection(SettingsPrefix, section))
      matches = false;
  if (matches) matches = Root->LoadSettings(ini, SettingsPrefix, true);
  // Any answer but Yes leaves the panel untouched.
  if (!matches &&
      MessageBox(Lang3("Die Einstellungsdatei stimmt nicht mit dem Projekt überein.\rDas Laden "
                       "kann zu unerwarteten Einstellungen führen.\r\rMöchten Sie die "
                       "Einstellung trotzdem laden?",
                       "The setting in this file does not match the project.\rUnexpected "
                       "settings can occur.\r\rLoad setting file anyway?",
                       "Les réglages de ce fichier ne correspondent pas à ce fichier.\rDes "
                       "réglages inappropriés peuvent survenir.\r\rCharger tout de même les "
                       "réglages ?"),
                 Lang3("Warnung", "Warning", "Warning"), TMsgType::Warning,
                 TMsgButtons::YesNo) != IDYES)
    return;
  // Window options are read before element values; after a mismatch the user is asked to check and
  // save again.
  ReadOptions(ini);
  Root->LoadSettings(ini, SettingsPrefix, false);
  if (!matches)
    MessageBox(Lang3("Bitte überprüfen Sie die Einstellungen und\rspeichern Sie die "
                     "Einstellungsdatei neu ab.",
                     "Please verify all settings and \rsave the setting file again.",
                     "Vérifiez s´il vous plait tous les réglages et \rsauvegardez à nouveau le "
                     "fichier des réglages."),
               Lang3("Hinweis", "Information", "Information"), TMsgType::Information,
               TMsgButtons::OK);
}

// Unlike SaveBtnClick, this keeps old sections and writes no Project key.
void TFrontplatte::SaveDefaultSettings(const QString& projectFile) {
  const QString file = DefaultSettingsFileName(projectFile);
  TIniFile ini(file);
  WriteDefaultSettings(ini);
  if (!ini.UpdateFile()) ReportWriteFailure(file, ini.ErrorString());
}

void TFrontplatte::WriteDefaultSettings(TIniFile& ini) {
  WriteOptions(ini);
  Root->SaveSettings(ini, SettingsPrefix);
}

void TFrontplatte::LoadDefaultSettings(const QString& projectFile) {
  TIniFile ini(DefaultSettingsFileName(projectFile));
  // Window options come from the default file only when StandAlone, element values always;
  // checkOnly is false, so no match check runs.
  if (StandAlone) ReadOptions(ini);
  Root->LoadSettings(ini, SettingsPrefix, false);
}

// The field order here must match ReadFromStream exactly. The bounds go out as 16-bit values
// clamped to -32768..32767, and the title as a short string of at most 50 characters.
void TFrontplatte::WriteToStream(TStream&, TWriter& writer) {
  auto raw16 = [&writer](int v) {
    WriteRawInt16(writer, int16_t(std::clamp(v, -32768, 32767)));
  };
  const QRect bounds = Bounds();
  raw16(bounds.left());
  raw16(bounds.top());
  raw16(bounds.width());
  raw16(bounds.height());
  WriteRawShortString(writer, Titel, 50);
  writer.WriteInteger(TabControl1->count());
  for (int i = 0; i < TabControl1->count(); ++i) writer.WriteString(TabControl1->tabText(i));
  writer.WriteInteger(TabControl1->currentIndex());
  // Seven flags in this fixed order; ReadFromStream fills the same members in the same order.
  for (bool b : {Options.DlgBtn, Options.OpenBtn, Options.SaveBtn, Options.HelpBtn,
                 Options.ToolTitel, Options.Skalierbar, Options.AutoSave})
    writer.WriteBoolean(b);
  writer.WriteString(HelpFile);
  writer.WriteBoolean(HintsOn);
  writer.WriteBoolean(Options.HintBtn);
  writer.WriteBoolean(Options.PrintBtn);
  writer.WriteBoolean(Options.CopyBtn);
  writer.WriteString(IconFile);
  writer.WriteBoolean(Options.HWBtn);
  WriteRawInt32(writer, int32_t(FrontplattenFarbe));
  // InternalBtn, the print settings and ToolbarMode trail the block; ReadFromStream reads them
  // only from version 40 on.
  writer.WriteBoolean(Options.InternalBtn);
  WriteStoredFields(writer, StoredPanelPrintFields(Druck));
  writer.WriteInteger(ToolbarMode);
}

// Versions below 3 store nothing after the title, and versions below 40 stop after the colour.
// What a version lacks gets defaults or keeps the panel's current value. Applying starts only
// after the last read, so a read that throws leaves the panel as it was.
void TFrontplatte::ReadFromStream(TStream&, TReader& reader, uint8_t version) {
  TPanelBlock b;
  const int16_t left = ReadRawInt16(reader), top = ReadRawInt16(reader);
  const int16_t w = ReadRawInt16(reader), h = ReadRawInt16(reader);
  b.Bounds = QRect(left, top, w, h);
  b.Titel = ReadRawShortString(reader, 50);
  // A count must leave at least one byte per entry: a corrupt count allocates nothing.
  auto count = [&reader]() {
    const int32_t n = reader.ReadInteger();
    // Example: a count of 1000 with 200 bytes left throws before anything is allocated.
    if (n < 0 || n > reader.Remaining()) throw EReadError();
    return n;
  };
  if (version < 3) {
    // Old panels get a fixed option set: only Skalierbar and AutoSave on, InternalBtn kept from
    // the panel, hints shown and an empty tab list.
    b.Options = TFrontplattenOptionen{};
    b.Options.DlgBtn = b.Options.OpenBtn = b.Options.SaveBtn = false;
    b.Options.HelpBtn = b.Options.ToolTitel = false;
    b.Options.Skalierbar = b.Options.AutoSave = true;
    b.Options.HintBtn = b.Options.PrintBtn = b.Options.CopyBtn = b.Options.HWBtn = false;
    b.Options.InternalBtn = Options.InternalBtn;
    b.ToolbarMode = 0;
    b.HintsOn = true;
    b.Farbe = clBtnFace;
  } else {
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i) b.Tabs << reader.ReadString();
    b.TabIndex = reader.ReadInteger();
    bool* flags[] = {&b.Options.DlgBtn,    &b.Options.OpenBtn,    &b.Options.SaveBtn,
                     &b.Options.HelpBtn,   &b.Options.ToolTitel,  &b.Options.Skalierbar,
                     &b.Options.AutoSave};
    for (bool* f : flags) *f = reader.ReadBoolean();
    b.HelpFile = reader.ReadString();
    b.HintsOn = reader.ReadBoolean();
    b.Options.HintBtn = reader.ReadBoolean();
    b.Options.PrintBtn = reader.ReadBoolean();
    b.Options.CopyBtn = reader.ReadBoolean();
    b.IconFile = reader.ReadString();
    b.Options.HWBtn = reader.ReadBoolean();
    b.Farbe = TColor(ReadRawInt32(reader));
    // Versions 3 to 39 lack InternalBtn, print settings and toolbar mode: InternalBtn goes off and
    // the other two keep the panel's current values.
    b.Options.InternalBtn = false;
    b.Druck = Druck;
    b.ToolbarMode = ToolbarMode;
    if (version >= 40) {
      b.Options.InternalBtn = reader.ReadBoolean();
      ReadStoredFields(reader, StoredPanelPrintFields(b.Druck));
      b.ToolbarMode = reader.ReadInteger();
    }
  }
  b.Options.FullScreen = Options.FullScreen;

  // Everything was read: apply it.
  SetBounds(b.Bounds);
  SavedRect = b.Bounds;
  Titel = b.Titel;
  setWindowTitle(Titel);
  Root->BauteilName = Titel;
  {
    // Signals are blocked while the tabs are rebuilt, so no change handler runs per tab;
    // TabControl1Change is called once at the end.
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0) TabControl1->removeTab(0);
    // A panel always has a tab for its elements to live on.
    if (b.Tabs.isEmpty()) b.Tabs << Root->NewPanelName();
    for (const QString& tab : b.Tabs) TabControl1->addTab(tab);
    // With three tabs, a stored index of 7 selects tab 2 and a negative index selects tab 0.
    TabControl1->setCurrentIndex(std::clamp(b.TabIndex, 0, int32_t(b.Tabs.size()) - 1));
  }
  Options = b.Options;
  HelpFile = b.HelpFile;
  // The component hints of the circuit stay as the main window's button has them.
  HintsOn = b.HintsOn;
  HintBtn->setChecked(HintsOn);
  FrontplattenFarbe = b.Farbe;
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(FrontplattenFarbe));
  setPalette(p);
  LoadIcon(b.IconFile);
  if (version >= 3) {
    Druck = b.Druck;
    ToolbarMode = b.ToolbarMode;
  } else {
    // Versions below 3 always get toolbar mode 0 and keep the panel's print settings.
    ToolbarMode = 0;
  }
  TabControl1Change();
  SetRunMode(Running);
  ShowDesign(ShownDesign);
}
