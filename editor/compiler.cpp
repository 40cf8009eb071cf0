/*
 * Builds a stand-alone program folder from the open project, and gives each hardware component an
 * INI section name. WalkHardware visits a sheet's hardware components and then each macro's
 * sub-sheet, numbering sheets with a shared counter. Saving, loading, lookup and the
 * temporary-file editing path all start that counter at 1, so a component gets the same section
 * name every time. TCompiler is the dialog: Execute proposes a folder and a program name, and
 * CompileProject prepares the folder and runs BuildStandalone. Every copy or write step goes
 * through CopyLogged or LogStep into the status list, and failures are counted in FErrors for the
 * closing line.
 */
#include "editor/compiler.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/routines.h"
#include "core/stream.h"
#include "editor/front_panel_link.h"
#include "editor/macro.h"
#include "editor/palette.h"
#include "editor/project_files.h"
#include "editor/sheet.h"
#include "platform/dialogs.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// The help context AnswerWhatsThis receives for this dialog.
constexpr int32_t kCompilerHelpContext = 45000;

// Calls visit for each non-macro hardware component with its section name, level first. Example: a
// top sheet holding L1 and two macros that each hold S1 gives "1.L1", then "2.S1" for the first
// macro and "3.S1" for the second.
template <class F>
void WalkHardware(TPlatine* sheet, int32_t& counter, F&& visit) {
  // Taken before the macros are walked, because the recursion raises the shared counter and this
  // sheet's components must all carry this sheet's level.
  const int32_t level = counter;
  // The first pass names only this sheet's own components, so they come before those of any
  // sub-circuit. A macro that passes as TIOBauteil is left out here.
  for (auto& o : sheet->Objects)
    if (auto* io = dynamic_cast<TIOBauteil*>(o.get()); io && !dynamic_cast<TMakro*>(io))
      visit(io, QString::number(level) + QLatin1Char('.') + io->Prefix +
                    QString::number(io->Number));
  for (auto& o : sheet->Objects)
    if (auto* macro = dynamic_cast<TMakro*>(o.get())) {
      // Raised even when the macro has no sheet, so such a macro still uses up one level number.
      ++counter;
      if (macro->Sheet()) WalkHardware(macro->Sheet(), counter, visit);
    }
}

void WalkHardwareIni(TPlatine* sheet, TIniFile& ini, int32_t& counter, bool save) {
  // Without the hook nothing is read or written, and the counter stays as it was.
  if (!CompilerHooks.HardwareIni) return;
  WalkHardware(sheet, counter, [&](TIOBauteil* component, const QString& section) {
    CompilerHooks.HardwareIni(component, ini, section, save);
  });
}

// A file a project names: Windows separators mapped, a relative name taken in the project's
// folder (the working folder is wherever the program happened to start).
QString ProjectFilePath(const QString& name) {
  // An absolute path is returned as mapped. Only a relative one is joined to ProjectDir.
  const QString path = MapWindowsPath(name);
  return QDir::isRelativePath(path) ? QDir(ProjectDir).filePath(path) : path;
}

// Copies in chunks through a temporary file, so that the destination is either the old file or
// the whole new one.
bool CopyWhole(const QString& source, const QString& destination) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(destination);
  // Returning before commit leaves the destination untouched, because QSaveFile discards
  // uncommitted data.
  if (!out.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk;
  // Reads 1 MiB at a time until a read comes back empty, and gives up on the first short write.
  while (!(chunk = in.read(1 << 20)).isEmpty())
    if (out.write(chunk) != chunk.size()) return false;
  // An empty read ends the loop both at end of file and on a read error, so the error is checked
  // here. Commit replaces the destination only after everything was written.
  if (in.error() != QFileDevice::NoError || !out.commit()) return false;
  // QSaveFile makes a new file, so without this the copied program would lose the source's execute
  // permissions.
  QFile::setPermissions(destination, QFileInfo(source).permissions());
  return true;
}

}  // namespace

// Created on first use, so the map exists whatever the order in which registering code runs.
std::map<QString, TNamedFiles>& NamedFileClasses() {
  static std::map<QString, TNamedFiles> classes;
  return classes;
}

QStringList VendorFiles(const QString& deviceClass) {
  // The names the drivers give their loaders. The FTDI converters go through the system's
  // libftdi; the makers' port driver and its program, the USB library under the K8061's and the
  // runtime their libraries were built against are Windows files that nothing here loads.
  static const std::map<QString, QStringList> table{
      {"TRoboInterface", {"FTLib.dll"}},        {"TK8055", {"K8055D.dll"}},
      {"TK8061", {"K8061.dll"}},                {"TEasyBus", {"B32E.drv"}},
      {"THT_USB_32In32Out", {"USB32IO.DLL"}},   {"THT_USB_8841", {"USB8IOADD.DLL"}},
      {"TWarrior", {"iowkit.dll"}},             {"THT_USB_REL", {"USB8IO.DLL"}},
      {"TK8000", {"K8D.dll"}},
  };
  // An unknown class, or the empty string the hook may return, gives an empty list.
  const auto it = table.find(deviceClass);
  return it == table.end() ? QStringList() : it->second;
}

QString FindVendorFile(const QString& libraryName) {
  // Candidates are tried in the order TDynLib gives them, and the first regular file in ExeDir
  // wins.
  for (const QString& candidate : TDynLib::CandidateNames(libraryName))
    if (const QString path = ExeDir + candidate; QFileInfo(path).isFile()) return path;
  return QString();
}

void SaveHardwareIni(TPlatine* sheet, TIniFile& ini, int32_t& counter) {
  WalkHardwareIni(sheet, ini, counter, true);
}

void LoadHardwareIni(TPlatine* sheet, TIniFile& ini, int32_t& counter) {
  WalkHardwareIni(sheet, ini, counter, false);
}

QString HardwareIniFile(const QString& programDir) {
  return SettingsFile(programDir, QStringLiteral("HARDWARE.INI"));
}

void WriteHardwareIniFile(TPlatine* sheet, const QString& fileName) {
  TIniFile ini(fileName);
  // A device's section is named by a level counter, a point and the designation.
  static const QRegularExpression deviceSection(QStringLiteral("^\\d+\\."));
  // Removes every section that begins with digits and a point, so a device deleted from the
  // circuit leaves no stale section. Sections of other shapes are kept.
  for (const QString& section : ini.ReadSections())
    if (deviceSection.match(section).hasMatch()) ini.EraseSection(section);
  // Starts at 1, like the read and HardwareOfSection, so the names written here are the names
  // looked up later.
  int32_t counter = 1;
  SaveHardwareIni(sheet, ini, counter);
  // Nothing reaches the disk before UpdateFile. Its failure is thrown with the file name so
  // callers can report it.
  if (!ini.UpdateFile()) throw EFCreateError(fileName, ini.ErrorString());
}

void ReadHardwareIniFile(TPlatine* sheet, const QString& fileName) {
  TIniFile ini(fileName);
  // The same start value as the write, so each component reads back the section that was written
  // for it.
  int32_t counter = 1;
  LoadHardwareIni(sheet, ini, counter);
}

TIOBauteil* HardwareOfSection(TPlatine* sheet, const QString& section) {
  TIOBauteil* found = nullptr;
  int32_t counter = 1;
  WalkHardware(sheet, counter, [&](TIOBauteil* component, const QString& named) {
    // The walk still visits every component; the !found test keeps the first match if two
    // components share a name.
    if (!found && named == section) found = component;
  });
  return found;
}

void EditHardwareConnections(
    TPlatine* sheet,
    const std::function<bool(const QString& iniFile, TPlatine* sheet)>& showDialog) {
  // A file of this process's own, never a fixed name in a folder others may write.
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kalvoran-hardware-XXXXXX.ini"));
  RunCommand([&] {
    // Opening creates the uniquely named file. It is closed at once so the INI code can open it by
    // name, and the QTemporaryFile object deletes it when the function returns.
    if (!file.open()) throw EFCreateError(file.fileTemplate(), file.errorString());
    file.close();
    WriteHardwareIniFile(sheet, file.fileName());
    // The sheet is updated only when the dialog reports confirmation; otherwise the edited file is
    // simply discarded.
    if (showDialog(file.fileName(), sheet)) ReadHardwareIniFile(sheet, file.fileName());
  });
}

// ================= the dialog =================

TCompiler::TCompiler(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Compiler"));
  // The What's This button is offered only when the program is not running as a stand-alone build.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  Label1 = new QLabel(
      Lang3("Der Compiler macht aus Ihrem Projekt ein eigenständiges Programm, das auch ohne "
            "Kalvoran lauffähig ist...",
            "The compiler creates an executable file from your project, that can be run without "
            "having Kalvoran installed.",
            "Le compilateur créé un fichier exécutable à partir de votre projet, lequel pourra "
            "être lancé sans avoir besoin de disposer de Kalvoran."),
      this);
  Label1->setWordWrap(true);
  Label2 = new QLabel(Lang3("Das Projekt wird in diesen Ordner compiliert. Der Ordner wird ggf. "
                            "anglegt.",
                            "The project is compiled to this directory. The directory will be "
                            "created, if necessary.",
                            "Le projet est compilé dans ce répertoire. Le répertoire sera créé, "
                            "si nécessaire."),
                      this);
  Label2->setWordWrap(true);
  CompilePath = new QLineEdit(this);
  BrowseBtn = new QPushButton(QStringLiteral("..."), this);
  Label3 = new QLabel(Lang3("Name der ausführbaren Datei: (ohne Endung)",
                            "Name of executable file. (without extension)",
                            "Nom du fichier exécutable. (sans extension)"),
                      this);
  FileEdit = new QLineEdit(this);
  StatusLines = new QListWidget(this);
  CompileBtn = new QPushButton(Lang3("&Compilieren", "C&ompile", "C&ompiler"), this);
  CompileRunBtn = new QPushButton(
      Lang3("Compilieren + &Starten", "Compile + &Run", "Compiler + &Exécuter"), this);
  CloseBtn = new QPushButton(Lang3("&Schliessen", "&Close", "&Fermer"), this);

  // Three columns: the path edit spans two and the browse button takes the third; every other row
  // spans all three.
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 3);
  grid->addWidget(Label2, 1, 0, 1, 3);
  grid->addWidget(CompilePath, 2, 0, 1, 2);
  grid->addWidget(BrowseBtn, 2, 2);
  grid->addWidget(Label3, 3, 0, 1, 3);
  grid->addWidget(FileEdit, 4, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Status:"), this), 5, 0, 1, 3);
  grid->addWidget(StatusLines, 6, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CompileBtn);
  buttons->addWidget(CompileRunBtn);
  buttons->addStretch();
  buttons->addWidget(CloseBtn);
  grid->addLayout(buttons, 7, 0, 1, 3);
  resize(520, 480);

  connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(CompileBtn, &QPushButton::clicked, this, [this] { CompileProject(false); });
  connect(CompileRunBtn, &QPushButton::clicked, this, [this] { CompileProject(true); });
  // Close only rejects the dialog; nothing is compiled.
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TCompiler::BrowseClick() {
  // The chooser opens at the folder currently typed in the path field.
  const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), CompilePath->text());
  // A cancelled chooser leaves the path as it was.
  if (folder.isEmpty()) return;
  // Only the folder the compiler makes is lower-cased: the chosen path keeps its letters.
  CompilePath->setText(QDir(folder).filePath(Suffix.toLower()) + QLatin1Char('/'));
}

void TCompiler::AddStatus(const QString& line) {
  StatusLines->addItem(line);
  StatusLines->scrollToBottom();
  // Forces painting now, because BuildStandalone runs without returning to the event loop and the
  // lines would otherwise appear only at the end.
  StatusLines->repaint();
}

void TCompiler::AppendStatus(const QString& text) {
  // Adds an empty line first if the list is empty, so the appended text always has a line to join.
  if (StatusLines->count() == 0) StatusLines->addItem(QString());
  QListWidgetItem* last = StatusLines->item(StatusLines->count() - 1);
  last->setText(last->text() + text);
}

QStringList TCompiler::StatusTexts() const {
  QStringList lines;
  for (int i = 0; i < StatusLines->count(); ++i) lines << StatusLines->item(i)->text();
  return lines;
}

void TCompiler::showEvent(QShowEvent* event) {
  // Each time the dialog is shown, it starts with no status left over from an earlier run.
  StatusLines->clear();
  QDialog::showEvent(event);
}

bool TCompiler::event(QEvent* event) {
  // QDialog sees the event only when the help handler has not taken it.
  return AnswerWhatsThis(event, kCompilerHelpContext) ||
         QDialog::event(event);
}

// ================= compiling =================

void TCompiler::Execute(TCompileSource source) {
  // Kept for BuildStandalone, which uses the sheet and the callbacks.
  FSource = std::move(source);
  // For "demo.mod" the base is "demo"; for "a.b.mod" it is "a.b".
  const QString base = QFileInfo(FSource.ProjectFile).completeBaseName();
  Suffix = QStringLiteral("Compilation_") + base.toUpper();
  // An unsaved project has no ProjectDir, so the proposal falls back to the program's folder.
  QString folder = ProjectDir.isEmpty() ? ExeDir : ProjectDir;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  CompilePath->setText(folder + Suffix.toLower() + QLatin1Char('/'));
  // A project without a file name still gets a program name, "compilation".
  FileEdit->setText(base.isEmpty() ? QStringLiteral("compilation") : base.toLower());
  exec();
}

void TCompiler::CompileProject(bool start) {
  StatusLines->clear();
  QString folder = CompilePath->text();
  // The path is checked exactly as typed, so the failure line shows what the user entered.
  if (!PrepareTargetFolder(folder)) {
    AddStatus(folder + Lang3(" ... *** NICHT ERSTELLT ***", " ... *** NOT CREATED ***",
                             " ... *** NON CREE ***"));
    return;
  }
  AddStatus(folder + QStringLiteral(" ... OK"));
  // The slash is added only now, after the status line, so the Settings and Data folders and the
  // program name join cleanly.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  // BuildStandalone copies Colors.dat, Speed.ini and HARDWARE.INI into this Settings folder, so it
  // must exist first.
  QDir().mkpath(folder + QStringLiteral("Settings"));
  QDir().mkpath(folder + QStringLiteral("Data"));
  // The name is used as typed, with no extension added.
  const QString program = folder + FileEdit->text();
  BuildStandalone(program);
  // Started only after BuildStandalone returns, detached and with the build folder as its working
  // folder.
  if (start) QProcess::startDetached(program, {}, folder);
}

bool TCompiler::PrepareTargetFolder(const QString& folder) {
  // For an existing folder, the user's answer is the result: Yes means its files will be
  // overwritten.
  if (QFileInfo(folder).isDir())
    return MessageBox(Lang3("Das Zielerzeichnis existiert schon. Darin enthaltene Dateien werden "
                            "überschrieben.\rMöchten Sie das Projekt trotzdem compilieren?",
                            "The destination directory already exists! Existing files will be "
                            "overwritten.\rContinue compilation?",
                            "Le dossier de destination existe déjà ! Les fichiers existants "
                            "seront écrasés.\rContinuer la compilation?"),
                      QStringLiteral("Compiler"), TMsgType::Confirmation,
                      TMsgButtons::YesNo) == IDYES;
  // mkpath also creates any missing parent folders.
  if (QDir().mkpath(folder)) return true;
  MessageBox(Lang3("Zielverzeichnis konnte nicht angelegt werden.",
                   "Error in creation of destination directory.",
                   "Erreur dans la création du dossier de destination."),
             Language == 2 ? QStringLiteral("Compilateur") : QStringLiteral("Compiler"),
             TMsgType::Error, TMsgButtons::OK);
  return false;
}

bool TCompiler::CopyLogged(const QString& source, const QString& destination) {
  // Opens the status line with the file name in lower case; LogOutcome then appends OK or the
  // error mark to it.
  AddStatus(QFileInfo(destination).fileName().toLower() + QStringLiteral(" ... "));
  // An empty source, meaning the file was not found, counts as a failure without any copy being
  // tried.
  const bool copied = !source.isEmpty() && CopyWhole(source, destination);
  if (copied) {
    QFile file(destination);
    // The copy is stamped with the build time instead of keeping the source's time. A failure here
    // does not count as an error.
    if (file.open(QIODevice::ReadWrite))
      file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
  }
  LogOutcome(copied);
  return copied;
}

void TCompiler::LogStep(const QString& name, const std::function<void()>& step) {
  AddStatus(name + QStringLiteral(" ... "));
  try {
    // Only std::exception is caught; any other exception leaves the status line without an
    // outcome.
    step();
  } catch (const std::exception& e) {
    LogOutcome(false);
    // Error texts use '\r' as a line break, so each part gets its own status line.
    for (const QString& line : QString::fromUtf8(e.what()).split(u'\r')) AddStatus(line);
    return;
  }
  LogOutcome(true);
}

void TCompiler::LogOutcome(bool done) {
  if (done) {
    AppendStatus(QStringLiteral("OK"));
  } else {
    // BuildStandalone reads this count for its closing line.
    ++FErrors;
    AppendStatus(Lang3("*** FEHLER ***", "*** ERROR ***", "*** ERREUR ***"));
  }
}

void TCompiler::CopyNamedFile(const QString& name, const QString& folder) {
  const QString source = ProjectFilePath(name);
  // Only the file part of the name is kept, so every named file lands directly in the target
  // folder whatever its subfolder.
  CopyLogged(source, folder + ExtractFileName(source));
}

void TCompiler::BuildStandalone(const QString& exeFile) {
  // Repaints the main window before the long, blocking build, so the area the dialog covers is not
  // left unpainted.
  if (QWidget* window = parentWidget()) window->repaint();
  show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FSource.ShowStatus(QStringLiteral("Compilation..."));
  // Reset so the count covers only this build.
  FErrors = 0;
  const QString folder = QFileInfo(exeFile).absolutePath() + QLatin1Char('/');
  // With always false, a file missing from the program folder is skipped silently instead of being
  // logged as an error.
  auto copyFromExeDir = [&](const QString& name, bool always) {
    const QString source = FindFileNoCase(ExeDir, name);
    if (always || !source.isEmpty()) CopyLogged(source, folder + name);
  };

  // The running program is copied under the new name, which is what makes the copy start as a
  // stand-alone program.
  CopyLogged(RunningProgramFile, exeFile);
  copyFromExeDir(QStringLiteral("Sprache.ini"), false);
  copyFromExeDir(QStringLiteral("Settings/Colors.dat"), false);
  copyFromExeDir(QStringLiteral("Settings/Speed.ini"), false);

  // Writing comp.mod through the project callback can throw; LogStep turns the throw into status
  // lines.
  LogStep(QStringLiteral("comp.mod"),
          [&] { FSource.WriteStandaloneProject(folder + QStringLiteral("comp.mod")); });

  CopyProjectFiles(FSource.TopSheet, folder);
  if (CompilerHooks.PanelFiles)
    for (const QString& file : CompilerHooks.PanelFiles()) CopyNamedFile(file, folder);
  // No port-access driver file: port access is this program's own.
  if (CompilerHooks.PanelHelpAndIcon)
    for (const QString& file : CompilerHooks.PanelHelpAndIcon())
      if (QFileInfo(ProjectFilePath(file)).isFile()) CopyNamedFile(file, folder);

  // Goes to the build folder's Settings/HARDWARE.INI and reuses the same section naming as the
  // editor.
  LogStep(QStringLiteral("HARDWARE.INI"),
          [&] { WriteHardwareIniFile(FSource.TopSheet, HardwareIniFile(folder)); });

  // Writes into the comp.mod written above, so this must follow that step. Run mode is switched on
  // only for this save.
  if (FrontPanel->AutoSave()) {
    FrontPanel->SetRunMode(true);
    FrontPanel->SaveDefaultSettings(folder + QStringLiteral("comp.mod"));
    FrontPanel->SetRunMode(false);
  }
  FSource.ShowStatus(QStringLiteral("---"));
  QApplication::restoreOverrideCursor();
  AddStatus(QString());
  QString done = Lang3("Fertig.", "Completed.", "Terminé.");
  // A copy that failed must not read as a plain success.
  if (FErrors > 0)
    done += QLatin1Char(' ') + Lang3("%1 Fehler", "%1 error(s)", "%1 erreur(s)").arg(FErrors);
  AddStatus(done);
}

void TCompiler::CopyProjectFiles(TPlatine* sheet, const QString& folder) {
  for (auto& o : sheet->Objects) {
    TBauteil& component = *o;
    // Looked up by class name in the registry that libraries fill.
    const auto named = NamedFileClasses().find(component.ClassName());
    if (named != NamedFileClasses().end())
      for (const QString& file : named->second(component))
        if (!file.isEmpty()) CopyNamedFile(file, folder);
    if (HardwareDeviceClassHook)
      for (const QString& name : VendorFiles(HardwareDeviceClassHook(&component))) {
        // One that is missing is named as the user supplies it ("libFTLib.so").
        const QString found = FindVendorFile(name);
        // A library missing from the program folder is still logged as an error, under the second
        // candidate name. QStringList::value gives an empty name when there is no second
        // candidate.
        CopyLogged(found, folder + (found.isEmpty() ? TDynLib::CandidateNames(name).value(1)
                                                    : QFileInfo(found).fileName()));
      }
    // Recurses into macro sub-sheets with the same target folder, so nested components' files are
    // collected too.
    if (auto* macro = dynamic_cast<TMakro*>(&component); macro && macro->Sheet())
      CopyProjectFiles(macro->Sheet(), folder);
  }
}
