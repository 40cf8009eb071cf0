// Project, macro and library files: their shared layout, the main window's writer and reader,
// the file commands and the list of recently used projects.
#include "editor/project_files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabBar>
#include <stdexcept>
#include <utility>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/routines.h"
#include "core/scroll_box.h"
#include "core/stream.h"
#include "editor/front_panel_link.h"
#include "editor/macro.h"
#include "editor/open_project.h"
#include "editor/palette_commands.h"
#include "editor/run_control.h"
#include "editor/sheet.h"
#include "editor/sheet_events.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace {

// Settings section that holds the four recent-project names D1 to D4.
const QString kHistory = QStringLiteral("History");

// The hourglass for the lifetime of the guard.
class TBusyCursor {
 public:
  // Qt stacks override cursors; pairing the set here with the restore in the destructor keeps the
  // stack balanced even when an exception leaves the scope, and the deleted copy keeps one guard
  // from restoring twice.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Label and pattern pairs separated by '|', as OpenFileDialog takes them.
QString ProjectFilter() {
  return Lang3("Projektdatei|*.prj|Makro|*.mak", "Project|*.prj|Macro|*.mak",
               "Projet|*.prj|Macro|*.mak");
}

QString MacroFilter() { return Lang3("Makro|*.mak", "Macro|*.mak", "Makro|*.mak"); }

// A history entry as the File menu shows it: a long name loses its middle, so that the menu
// stays narrower than the screen; an `&` in a name is shown, not taken as a mnemonic.
QString HistoryCaption(const QString& name) {
  constexpr qsizetype kMaxShown = 80;
  QString shown = name;
  if (shown.size() > kMaxShown)
    shown = shown.left(kMaxShown / 2 - 2) + QStringLiteral("...") + shown.right(kMaxShown / 2 - 1);
  return shown.replace(u'&', QStringLiteral("&&"));
}

QString FolderOf(const QString& fileName) {
  // The folder ends with '/', so a name can be appended to it directly.
  return QFileInfo(fileName).absolutePath() + u'/';
}

bool IsMacroFile(const QString& fileName) {
  // Compares the suffix upper-cased, so ".mak" and ".MAK" both count as a macro.
  return QFileInfo(fileName).suffix().toUpper() == QStringLiteral("MAK");
}

// A project's bytes in memory, read as a file's are: print trailers and panel numbers belong
// to them.
class TProjectImage : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Claiming to be a file stream makes the image carry what a saved file carries, so it can be
  // compared byte for byte with one.
  bool IsFileStream() const override { return true; }
};

// Why a file did not open as a project: one that cannot be opened says so; whatever the reader
// refused means the file is no project or a damaged one. A component class this program lacks
// is named, since such a file may well be whole.
QString OpenErrorText(const QString& file, const std::exception& error) {
  // A file that would not open keeps the stream's own message.
  if (dynamic_cast<const EFOpenError*>(&error)) return QString::fromUtf8(error.what());
  QString text = Lang3("Die Datei %1 ist keine Projektdatei oder sie ist beschädigt.",
                       "The file %1 is not a project file or it is damaged.",
                       "Le fichier %1 n'est pas un fichier projet ou il est endommagé.")
                     .arg(QDir::toNativeSeparators(file));
  if (dynamic_cast<const EClassNotFound*>(&error))
    text += QStringLiteral("\r") + QString::fromUtf8(error.what());
  return text;
}

}  // namespace

// ================= shared layout =================

void WriteHeaderBytes(TWriter& writer, const TFileHeader& header, bool randomPrefix) {
  // RandomPrefixCount random integers below RandomPrefixRange precede the header when the flag is
  // set; ReadHeaderBytes must get the same flag to read past them.
  if (randomPrefix)
    for (int32_t i = 0; i < RandomPrefixCount; ++i)
      writer.WriteInteger(int32_t(QRandomGenerator::global()->bounded(RandomPrefixRange)));
  writer.Write(header.data(), qint64(header.size()));
}

TFileHeader ReadHeaderBytes(TReader& reader, bool randomPrefix) {
  if (randomPrefix)
    for (int32_t i = 0; i < RandomPrefixCount; ++i) reader.ReadInteger();
  TFileHeader header{};
  reader.Read(header.data(), qint64(header.size()));
  return header;
}

void WriteLibraryPage(const QString& fileName, TPlatine& sheet, const TFileHeader& header) {
  TFileStream stream(fileName, fmCreate);
  TWriter writer(stream);
  WriteHeaderBytes(writer, header, false);
  // Library mode is forced only for this write and restored both on success and before the
  // exception is rethrown.
  const bool libraryMode = sheet.LibraryMode;
  sheet.LibraryMode = true;
  try {
    sheet.WriteCircuit(stream, writer, false);
  } catch (...) {
    sheet.LibraryMode = libraryMode;
    throw;
  }
  sheet.LibraryMode = libraryMode;
  // Commit is reached only once the whole circuit was written.
  stream.Commit();
}

void ReportCommandError(const std::exception& error) {
  MessageBox(QString::fromUtf8(error.what()), QStringLiteral("Kalvoran"), TMsgType::Error,
             TMsgButtons::OK);
}

// ================= header =================

TProjectFiles::TProjectFiles(QWidget* window, TOpenProject& project, TRunControl& run,
                             TSheetEvents& sheets, TPaletteCommands& palette,
                             const std::unique_ptr<TIniFile>& settings)
    : FWindow(window),
      FProject(project),
      FRun(run),
      FSheets(sheets),
      FPalette(palette),
      FSettings(settings) {}

void TProjectFiles::WriteFileHeader(TStream&, TWriter& writer) {
  WriteHeaderBytes(writer, FileHeader, RandomPrefix);
}

bool TProjectFiles::ReadFileHeader(TStream&, TReader& reader) {
  // The version taken from the header is what ReadProject passes on to the circuit and panel
  // readers; the result is always true.
  FileVersion = HeaderFileVersion(ReadHeaderBytes(reader, RandomPrefix));
  return true;
}

// ================= writing =================

void TProjectFiles::WriteAsSaveDoes(bool levelShown, const std::function<void()>& write) {
  // The root design is shown during the write unless only the shown level is saved, its z-order is
  // numbered first, and the current design is shown again afterwards.
  TBusyCursor busy;
  TDesign* root = FrontPanel->RootDesign();
  if (!levelShown) FrontPanel->ShowDesign(root);
  FrontPanel->NumberZOrder(root);
  write();
  FrontPanel->ShowDesign(FProject.CurrentDesign);
}

qint64 TProjectFiles::WritePanelPart(TDesign* design, TStream& stream, TWriter& writer) {
  FrontPanel->WriteDecorations(design, stream, writer);
  // Offset of the window block, just after the decorations; SameProject skips the window placement
  // bytes found there.
  const qint64 windowBlockAt = stream.Position();
  FrontPanel->WriteToStream(stream, writer);
  return windowBlockAt;
}

qint64 TProjectFiles::WriteProject(TStream& stream, bool levelShown) {
  // Stays -1 for a library-mode sheet, which ends with its circuit; SameProject then compares all
  // bytes.
  qint64 windowBlockAt = -1;
  WriteAsSaveDoes(levelShown, [&] {
    // A level save writes the shown sheet with the shown design; otherwise the top sheet with the
    // root design.
    TPlatine* sheet = levelShown ? FProject.CurrentSheet : FProject.TopSheet;
    TWriter writer(stream);
    WriteFileHeader(stream, writer);
    sheet->WriteCircuit(stream, writer, false);
    // A library page ends with its circuit.
    if (!sheet->LibraryMode)
      windowBlockAt = WritePanelPart(levelShown ? FProject.CurrentDesign : FrontPanel->RootDesign(),
                                     stream, writer);
  });
  return windowBlockAt;
}

TProjectFiles::TImage TProjectFiles::ProjectImage() {
  TProjectImage image;
  // The prefix is turned off only for this image and back when the rollback leaves scope, so two
  // images of an unchanged project have the same bytes.
  const QScopedValueRollback plain(RandomPrefix, false);
  const qint64 windowBlockAt = WriteProject(image, false);
  return {image.Data(), windowBlockAt};
}

bool TProjectFiles::SameProject(const TImage& a, const TImage& b) {
  // Equal when everything matches except the WindowPlaceBytes right after the window block: with
  // the block at 1000, bytes 0..999 and those from 1000 plus WindowPlaceBytes on are compared, so
  // moving the panel window alone is no change.
  if (a.Bytes.size() != b.Bytes.size() || a.WindowBlockAt != b.WindowBlockAt) return false;
  if (a.WindowBlockAt < 0) return a.Bytes == b.Bytes;
  const QByteArrayView x(a.Bytes), y(b.Bytes);
  const qint64 place = a.WindowBlockAt + TFrontPanelLink::WindowPlaceBytes;
  return x.first(a.WindowBlockAt) == y.first(a.WindowBlockAt) && x.sliced(place) == y.sliced(place);
}

// Decides whether the file read equals what this program would write now; if so its bytes serve as
// the saved image, otherwise the empty image tells LoadProject the file will be written
// differently.
TProjectFiles::TImage TProjectFiles::ImageAsRead(const TStream& file, const TReadLayout& read,
                                                  const TPlatine::TSaveCheck& check) {
  const QByteArrayView bytes(file.Bytes());
  const QByteArrayView header(reinterpret_cast<const char*>(FileHeader.data()),
                              qsizetype(FileHeader.size()));
  // The wires first: where reading or the rebuild changed them, the objects listed may be gone.
  if (!read.AsWritten || bytes.sliced(read.HeaderAt, header.size()) != header ||
      read.WindowBlockAt < 0 || LoadingLibrary || !check.WiresAsRead(*FProject.TopSheet))
    return {};
  bool same = true;
  WriteAsSaveDoes(false, [&] {
    TProjectImage written;
    TWriter writer(written);
    // Each entry the read left unconfirmed is written alone and compared with its byte range in
    // the file; the first mismatch ends the check.
    for (const TPlatine::TSaveCheck::TEntry& e : check.Unconfirmed) {
      written.SetData(QByteArray());
      FProject.TopSheet->WriteEntry(e.Object, written, writer);
      if (QByteArrayView(written.Bytes()) != bytes.sliced(e.Begin, e.End - e.Begin)) {
        same = false;
        return;
      }
    }
    written.SetData(QByteArray());
    const qint64 windowBlockAt = WritePanelPart(FrontPanel->RootDesign(), written, writer);
    // The panel part is compared from DesignAt on, with both window block offsets made relative to
    // that start, so window placement is ignored here too.
    same = SameProject({written.Bytes(), windowBlockAt},
                       {bytes.sliced(read.DesignAt).toByteArray(), read.WindowBlockAt - read.DesignAt});
  });
  if (!same) return {};
  // The image starts at the header, leaving out any random prefix, matching the layout
  // ProjectImage produces.
  return {file.Bytes().mid(read.HeaderAt), read.WindowBlockAt - read.HeaderAt};
}

// Writes the whole project without touching its name, history or saved image.
void TProjectFiles::WriteSideFile(const QString& fileName) {
  TFileStream stream(fileName, fmCreate);
  WriteProject(stream, false);
  stream.Commit();
}

void TProjectFiles::SaveToFile(const QString& fileName, bool levelShown) {
  // On the top level the level shown is the project.
  const bool level = levelShown && FProject.CurrentSheet != FProject.TopSheet;
  TFileStream stream(fileName, fmCreate);
  const qint64 windowBlockAt = WriteProject(stream, level);
  stream.Commit();
  // A level save marks the name as holding a level, so WholeProjectFile is empty for it and a
  // later Save asks for a name.
  SetProjectName(fileName, level);
  AddToHistory(fileName);
  if (!level) {
    // The bytes just written are the project as saved, but for a random prefix.
    FSavedImage = RandomPrefix ? ProjectImage() : TImage{stream.Bytes(), windowBlockAt};
    ReleaseKeptWork();
  }
  // Saving a macro refreshes the palette's macro page from the folder it went to.
  if (IsMacroFile(fileName)) {
    FPalette.SetMacroFolder(FolderOf(fileName));
    FPalette.MakroClick();
  }
}

// ================= reading =================

void TProjectFiles::ReadProject(TStream& stream, TReadLayout* layout) {
  TReadLayout scratch;
  TReadLayout& read = layout ? *layout : scratch;
  TReader reader(stream);
  ReadFileHeader(stream, reader);
  // Start of the header, after any random prefix.
  read.HeaderAt = stream.Position() - qint64(sizeof(TFileHeader));
  FProject.CurrentSheet->ReadCircuit(stream, reader, FileVersion);
  // A library page ends with its circuit, so the panel offsets in the layout are not set.
  if (LoadingLibrary) return;
  TDesign* root = FrontPanel->RootDesign();
  read.DesignAt = stream.Position();
  FrontPanel->ReadDecorations(root, stream, reader, FileVersion);
  FrontPanel->RestoreZOrder(root);
  read.WindowBlockAt = stream.Position();
  FrontPanel->ReadFromStream(stream, reader, FileVersion);
  // The reader's flags say whether all was read as written, whether a value was held back and
  // whether anything was dropped.
  read.AsWritten = reader.AsWritten();
  read.ValueHeld = reader.ValueHeld();
  read.Whole = !reader.Dropped();
  KeepPanelOnScreen();
  if (StandAlone) QGuiApplication::setApplicationDisplayName(FrontPanel->Window()->windowTitle());
}

void TProjectFiles::LoadFromFile(const QString& fileName) {
  const QFileInfo info(fileName);  // a name without a folder is relative to the current one
  // The absolute path is both the file read and the project's name; LoadKeptWork instead reads
  // another file under the project's name.
  LoadProject(info.absoluteFilePath(), info.absoluteFilePath(), info.absolutePath());
}

void TProjectFiles::LoadKeptWork(const QString& keptFile, const QString& record,
                                 const QString& projectFile, const QString& folder) {
  const TLoaded read =
      LoadProject(QFileInfo(keptFile).absoluteFilePath(), projectFile, QDir::cleanPath(folder));
  if (read == TLoaded::NotRead) return;
  // What the file holds was never saved under the project's name.
  FSavedImage = {};
  // Whole only when the read dropped nothing; ReleaseKeptWork deletes the files only then.
  FKeptWork = {keptFile, record, read == TLoaded::Whole};
  const QFileInfo project(projectFile);
  // A new project's empty name or an existing folder needs no warning.
  if (projectFile.isEmpty() || project.absoluteDir().exists()) return;
  MessageBox(Lang3("Der Ordner %1 des Projekts ist nicht vorhanden. Die Schaltung kann dort "
                   "nicht gespeichert werden; speichern Sie sie mit \"Speichern unter\" an "
                   "einem anderen Ort.",
                   "The project's folder %1 is not there. The circuit cannot be saved there; "
                   "save it elsewhere with \"Save as\".",
                   "Le dossier %1 du projet n'existe pas. Le circuit ne peut pas y être "
                   "sauvegardé ; sauvegardez-le ailleurs avec \"Sauvegarder comme\".")
                 .arg(QDir::toNativeSeparators(project.absolutePath())),
             QStringLiteral("Kalvoran"), TMsgType::Warning, TMsgButtons::OK);
}

void TProjectFiles::ReleaseKeptWork() {
  // Kept work that was read only in part is never deleted; both its files stay.
  if (FKeptWork.Whole) {
    // Saved under the kept file's own name, that file is the project now.
    if (QFileInfo(FKeptWork.File) != QFileInfo(FProject.ProjectFile))
      QFile::remove(FKeptWork.File);
    QFile::remove(FKeptWork.Record);
  }
  // Cleared in every case, so the next save cannot remove these files again.
  FKeptWork = {};
}

void TProjectFiles::DeclineKeptWork(const TKeptWork& replaced) {
  // The file stays, as it does when the offer is declined.
  if (replaced.Declined && replaced.Whole) QFile::remove(replaced.Record);
}

TProjectFiles::TLoaded TProjectFiles::LoadProject(const QString& file, const QString& projectFile,
                                                  const QString& folder) {
  // Drops one override-cursor level so the save question is not shown under an hourglass.
  QApplication::restoreOverrideCursor();
  if (!QuerySaveChanges()) return TLoaded::NotRead;
  // The project as it is, to come back when the file cannot be read whole.
  TProjectImage kept(ProjectImage().Bytes);
  const QString keptName = FProject.ProjectFile;
  const QString keptDir = ProjectDir;
  // Work the save question let go goes only once another project has replaced it.
  const TKeptWork keptWork = std::exchange(FKeptWork, {});
  const bool keptHoldsLevel = FNameHoldsLevel;
  QWidget* panel = FrontPanel->Window();
  panel->hide();
  FSheets.ScrollBox->hide();
  const QString previousDir = QDir::currentPath();
  // Names in the project that are relative resolve from its folder.
  QDir::setCurrent(folder);
  // Whatever happens, the views come back.
  struct TRestore {
    TProjectFiles* Files;
    // Runs on every exit, including the rethrow of a failure and an exception from reading the
    // kept image back.
    ~TRestore() {
      Files->Loading = false;
      Files->FSheets.ScrollBox->show();
      Files->PlatineAktTools(Files->FProject.CurrentSheet);
    }
  } restore{this};
  TBusyCursor busy;
  NewProject();
  Loading = true;
  // Loading a library page leaves the project folder as it was.
  if (!LoadingLibrary) ProjectDir = folder + u'/';

  QString failure;
  // Held outside the try because ImageAsRead needs the file's bytes after the read.
  std::unique_ptr<TFileStream> stream;
  TReadLayout layout;
  TPlatine::TSaveCheck check;
  try {
    stream = std::make_unique<TFileStream>(file, fmOpenRead);
    SetProjectName(projectFile);
    // The sheet points at check only while the project is read; the rollback clears it even when
    // reading throws.
    const QScopedValueRollback checking(FProject.CurrentSheet->SaveCheck, &check);
    ReadProject(*stream, &layout);
  } catch (const std::exception& e) {
    // On failure the previous project comes back from its image, under its old name, folder and
    // kept work, with Declined reset so its record is not removed.
    failure = OpenErrorText(file, e);
    NewProject();
    // Its relative names resolve from its own folder, as when it was opened.
    ProjectDir = keptDir;
    QDir::setCurrent(previousDir);
    kept.SetPosition(0);
    const QScopedValueRollback plain(RandomPrefix, false);
    ReadProject(kept);
    SetProjectName(keptName, keptHoldsLevel);
    FKeptWork = keptWork;
    FKeptWork.Declined = false;
  }
  // Runs after either path: wires are relinked, nothing stays selected and the view fits the
  // components.
  FProject.TopSheet->RebuildWireLinks();
  FProject.TopSheet->SelectAll(false);
  FProject.TopSheet->ZoomToComponents(false);
  // Only a file that opened goes into the history.
  if (failure.isEmpty()) AddToHistory(projectFile);
  KeepFormsOnScreen();
  Loading = false;
  if (LoadingLibrary) {
    QDir::setCurrent(previousDir);
  } else if (!StandAlone) {
    panel->show();
    FrontPanel->RefreshLayout(FrontPanel->ShownDesign());
  }
  // Thrown only after the views and current folder are set back.
  if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
  // Reached only on success: work the save question let go is dropped now that another project
  // replaced it.
  DeclineKeptWork(keptWork);
  if (layout.ValueHeld) {
    // The project opened is not the file's: quitting asks whether to save it.
    FSavedImage = {};
  } else {
    FSavedImage = ImageAsRead(*stream, layout, check);
    if (FSavedImage.Bytes.isEmpty()) {
      // The file opened differs from what would be written now; such opens are counted and
      // MarkSaved is called.
      ++OpensWrittenAgain;
      MarkSaved();
    }
  }
  return layout.Whole ? TLoaded::Whole : TLoaded::Dropped;
}

void TProjectFiles::InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet) {
  TFileStream stream(fileName, fmOpenRead);
  TReader reader(stream);
  ReadFileHeader(stream, reader);
  // The header's version tells LoadMacro how to read the rest.
  FSheets.LoadMacro(nullptr, stream, fileName, FileVersion, sheet, reader);
  sheet->SelectAll(false);
  if (sheet->Objects.empty()) return;
  // Only the last object added is left selected.
  sheet->SelectComponent(sheet->Objects.back().get(), true);
  if (followMouse) {
    // With followMouse, the selection is cut and pasted back through the sheet's clipboard stream
    // in CurrentFormatVersion.
    sheet->CopySelection();
    sheet->DeleteSelection();
    sheet->PasteFromStream(*sheet->ClipboardStream, CurrentFormatVersion);
  }
}

void TProjectFiles::KeepPanelOnScreen() {
  QWidget* panel = FrontPanel->Window();
  // Falls back to the primary screen, and does nothing when there is none.
  const QScreen* screen = panel->screen() ? panel->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  // Frame position and inside size, as the panel block keeps them.
  QRect g(panel->pos(), panel->size());
  // For a 1920x1080 screen and a 400-wide panel at x 1800, the right edge 2199 moves to 1919,
  // putting the panel at x 1520. The left and top checks come last, so a panel wider than the
  // screen ends at x 0.
  if (g.right() > s.right()) g.moveRight(s.right());
  if (g.bottom() > s.bottom()) g.moveBottom(s.bottom());
  if (g.left() < 0) g.moveLeft(0);
  if (g.top() < 0) g.moveTop(0);
  if (g.topLeft() != panel->pos()) panel->move(g.topLeft());
}

void TProjectFiles::KeepFormsOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  int offset = 50;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Only windows whose top-left lies right of or below the screen move; they cascade from 50,50
    // in steps of 20.
    if (w->x() <= s.width() && w->y() <= s.height()) continue;
    // The stand-alone main window lives off the screen on purpose.
    if (w == FWindow && StandAlone) continue;
    w->move(offset, offset);
    offset += 20;
  }
}

// ================= new project, caption, save question =================

void TProjectFiles::NewProject() {
  TBusyCursor busy;
  // A hint of the old circuit's components has nothing left to point at.
  if (FRun.HintBox) FRun.HintBox->hide();
  FRun.PinUnderMouse = nullptr;
  FProject.EndWires();
  TDesign* root = FrontPanel->RootDesign();
  FProject.CurrentDesign = root;
  FrontPanel->SetVisible(root, false);
  // Switches back to the first sheet only when another sheet was shown.
  if (FProject.CurrentSheet != FProject.TopSheet) FSheets.ShowSheet(0);
  FProject.CurrentSheet = FProject.TopSheet;
  FSheets.ShowInCircuitView(FProject.TopSheet);
  FProject.TopSheet->SelectAll(true);
  FProject.TopSheet->DeleteSelection();
  FrontPanel->ResetForNewProject(Lang3("Frontplatte", "Front panel", "Panneau de contrôle"));
  SetProjectName(QString());
  DeclineKeptWork(std::exchange(FKeptWork, {}));
  EnableSaveCommands();
  FrontPanel->SetVisible(root, true);
}

void TProjectFiles::SetProjectName(const QString& name, bool holdsLevel) {
  FProject.ProjectFile = name;
  FNameHoldsLevel = holdsLevel;
  QString caption = QStringLiteral("Kalvoran Expert 4.0");
  // Linux file names keep their letter case.
  if (!name.isEmpty()) caption += QStringLiteral(" - [") + name + u']';
  FWindow->setWindowTitle(caption);
  FrontPanel->SetProjectFileName(name);
}

QString TProjectFiles::WholeProjectFile() const {
  // Empty when the name is that of a saved level, so Save asks for a file.
  return FNameHoldsLevel ? QString() : FProject.ProjectFile;
}

bool TProjectFiles::HasUnsavedChanges() {
  // A stand-alone program never has unsaved changes.
  return !StandAlone && !SameProject(ProjectImage(), FSavedImage);
}

bool TProjectFiles::QuerySaveChanges() {
  if (FNoSaveQuestion || !HasUnsavedChanges()) return true;
  const int answer =
      MessageBox(Lang3("Möchten Sie die aktuelle Schaltung speichern?", "Save changes?",
                       "Sauvegarder modifications ?"),
                 QStringLiteral("Kalvoran"), TMsgType::Confirmation, TMsgButtons::YesNoCancel);
  // A save that fails or is cancelled cancels what the question was asked for: the work stays.
  if (answer == IDYES) return SaveProject();
  FKeptWork.Declined = answer == IDNO;
  return answer == IDNO;
}

// ================= history =================

void TProjectFiles::LoadHistory() {
  for (int32_t i = 0; i < 4; ++i)
    History[size_t(i)] =
        FSettings->ReadString(kHistory, QStringLiteral("D%1").arg(i + 1), QString());
  ShowHistory();
}

void TProjectFiles::ShowHistory() {
  for (int32_t i = 0; i < 4; ++i) {
    const QString& name = History[size_t(i)];
    HistoryItems[size_t(i)]->setText(QStringLiteral("&%1 ").arg(i + 1) + HistoryCaption(name));
    // A stand-alone program writes nothing to the settings.
    if (!StandAlone) FSettings->WriteString(kHistory, QStringLiteral("D%1").arg(i + 1), name);
  }
  if (!StandAlone) {
    // Creates the settings folder before writing the file.
    QDir().mkpath(QFileInfo(FSettings->FileName()).absolutePath());
    FSettings->UpdateFile();
  }
}

void TProjectFiles::AddToHistory(const QString& name) {
  // Only names with a .prj suffix, in any case, enter the history, and none in a stand-alone
  // program.
  if (QFileInfo(name).suffix().toLower() != QStringLiteral("prj") || StandAlone) return;
  for (const QString& entry : History)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return;
  // Shifts the entries down one, dropping the fourth and oldest.
  for (size_t i = History.size() - 1; i > 0; --i) History[i] = History[i - 1];
  History[0] = name;
  ShowHistory();
}

void TProjectFiles::HistoryClick(int32_t index) {
  // An index outside the four entries is ignored.
  if (index < 0 || index >= int32_t(History.size())) return;
  RunCommand([&] { LoadFromFile(History[size_t(index)]); });
}

// ================= commands =================

void TProjectFiles::DateiNeuBtnClick() {
  QApplication::restoreOverrideCursor();
  // Cancel keeps the circuit.
  if (!QuerySaveChanges()) return;
  NewProject();
  MarkSaved();
}

void TProjectFiles::ffnen2Click() {
  const QString file =
      OpenFileDialog(QString(), ProjectFilter(), QStringLiteral("prj"), ProjectDir,
                     QStringLiteral("*.prj"));
  if (!file.isEmpty()) RunCommand([&] { LoadFromFile(file); });
}

void TProjectFiles::Beispiele1Click() {
  const QString folder = ExeDir + Lang3("Beispiele", "Examples", "Exemples");
  const QString file = OpenFileDialog(QString(), ProjectFilter(), QStringLiteral("prj"), folder,
                                      QStringLiteral("*.prj"));
  if (!file.isEmpty()) RunCommand([&] { LoadFromFile(file); });
}

bool TProjectFiles::SaveProject() {
  const QString file = WholeProjectFile();
  // A new project, or a name that holds only a level, goes to Save As.
  if (file.isEmpty()) return SaveProjectAs();
  return RunCommand([&] { SaveToFile(file); });
}

bool TProjectFiles::SaveProjectAs() {
  const QString file = SaveFileDialog(
      Lang3("Projekt speichern", "Save project", "Sauvegarder projet"),
      Lang3("Projektdatei|*.prj", "Project|*.prj", "Projet|*.prj"), QStringLiteral("prj"),
      ProjectDir, QFileInfo(WholeProjectFile()).fileName());
  // Cancelling the dialog reports failure, which cancels whatever the save question was asked for.
  if (file.isEmpty()) return false;
  return RunCommand([&] {
    SaveToFile(file);
    // The project folder and state file follow only if SaveToFile did not throw.
    ProjectDir = FolderOf(file);
    FRun.SaveStateFile(file);
  });
}

void TProjectFiles::MakroSpeichern1Click() {
  const QString caption = Lang3("Als Makro speichern (", "Save as macro (",
                                "Sauvegarder comme une macro (") +
                          FSheets.TabSet->tabText(FSheets.TabSet->currentIndex()) + u')';
  // A sheet without macro pins cannot be saved as a macro.
  if (FProject.CurrentSheet->CountMacroPins() == 0) {
    MessageBox(Lang3("Diese Schaltung hat keine Pins für Makros definiert.\r"
                     "Wechseln Sie evt. in das Innenleben eines Makros\r"
                     "um dieses zu ändern und zu speichern.",
                     "Missing macro pins!\rActivate a macro circuit or add macro pins\r"
                     "before saving as macro.",
                     "Aucune broche macro n´est présente !\r"
                     "Activez un circuit macro ou ajoutez des broches macro\r"
                     "avant de sauvegarder comme une macro."),
               caption, TMsgType::Information, TMsgButtons::OK);
    return;
  }
  // On the top level a macro may use only one front panel.
  if (FrontPanel->ShownDesign() == FrontPanel->RootDesign() && FrontPanel->PanelCount() >= 2) {
    MessageBox(Lang3("Diese Schaltung verwendet mehr als eine Frontplatte.\r"
                     "Dies ist für Makros nicht erlaubt. Setzen Sie alle Bedienungs-\r"
                     "elemente des Makros nur auf eine Frontplatte.",
                     "This circuit contains more than one front panel.\r"
                     "Move all macro controls to a single front panel\r"
                     "before saving as macro.",
                     "Ce circuit dispose de plusieurs panneaux de contrôle.\r"
                     "Déplacez toutes les commandes de macro sur un seul panneau de contrôle\r"
                     "avant de sauvegarder comme une macro."),
               caption, TMsgType::Information, TMsgButtons::OK);
    return;
  }
  // The name offered is that of what is saved: the macro whose tab is shown, or on the top
  // level the project's (none for a new project).
  const int32_t tab = FSheets.TabSet->currentIndex();
  // Tab 0 is the top level, which offers the project's base name.
  const QString name = tab > 0 ? FSheets.TabSet->tabText(tab).trimmed()
                               : QFileInfo(FProject.ProjectFile).completeBaseName();
  const QString file = SaveFileDialog(
      Lang3("Makro speichern", "Save macro", "Sauvegarder macro"), MacroFilter(),
      QStringLiteral("mak"), FPalette.MacroDir,
      name.isEmpty() ? QString() : SafeFileName(name) + QStringLiteral(".mak"));
  // Saved as the shown level; on the top level SaveToFile treats it as the whole project.
  if (!file.isEmpty()) RunCommand([&] { SaveToFile(file, true); });
}

void TProjectFiles::Makroimportieren1Click() {
  const QString file = OpenFileDialog(QString(), MacroFilter(), QStringLiteral("mak"),
                                      FPalette.MacroDir, QStringLiteral("*.mak"));
  // Inserted into the shown sheet through the copy and paste path.
  if (!file.isEmpty()) RunCommand([&] { InsertMacroFile(file, true, FProject.CurrentSheet); });
}
