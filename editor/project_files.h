#pragma once
// The layout shared by every file that holds a whole circuit (project, macro, library page,
// backup, stand-alone project): an optional prefix of random integers, a five-byte header,
// the circuit stream, and, except in library pages, the front-panel design and window block.
// Then the main window's side of these files: its writer and reader, the file commands and
// the list of recently used projects.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "editor/sheet.h"

class QAction;
class QWidget;
class TIniFile;
class TDesign;
class TPaletteCommands;
class TReader;
class TRunControl;
class TSheetEvents;
class TStream;
class TWriter;
struct TOpenProject;

// Edition byte, edition word (little-endian), format version (little-endian).
using TFileHeader = std::array<uint8_t, 5>;
inline constexpr TFileHeader ExpertFileHeader{2, 0, 0, 42, 0};
// Integers in front of the header of a stand-alone project ("comp.mod").
inline constexpr int32_t RandomPrefixCount = 59;
inline constexpr int32_t RandomPrefixRange = 30000;

// The random prefix when asked for (typed integers 0 .. 29999), then the header's raw bytes.
void WriteHeaderBytes(TWriter& writer, const TFileHeader& header, bool randomPrefix);
// Skips the prefix when there is one (its values are not looked at) and reads the header.
TFileHeader ReadHeaderBytes(TReader& reader, bool randomPrefix);
// The file version a header gives to the record readers: the low byte of the format version.
inline uint8_t HeaderFileVersion(const TFileHeader& header) { return header[3]; }

// Writes a library page: the header without prefix and the sheet's circuit stream with the
// library flag set (no element data). The file is replaced only once it is complete.
void WriteLibraryPage(const QString& fileName, TPlatine& sheet, const TFileHeader& header);

// Shows an error that ended a command, in the current language, in a message box.
void ReportCommandError(const std::exception& error);

// Runs a command the user started; an error it raises is reported instead of leaving the
// event handler. False when it was.
template <class F>
bool RunCommand(F&& command) {
  try {
    command();
    return true;
  } catch (const std::exception& e) {
    ReportCommandError(e);
    return false;
  }
}

class TProjectFiles {
 public:
  // The window whose caption names the project, the project it reads and writes, the run
  // whose state file goes with a project and whose hint a new project hides, the circuit view
  // that shows what is read, the palette whose macro folder macro files use, and the settings
  // that keep the recent-files list.
  TProjectFiles(QWidget* window, TOpenProject& project, TRunControl& run, TSheetEvents& sheets,
                TPaletteCommands& palette, const std::unique_ptr<TIniFile>& settings);
  virtual ~TProjectFiles() = default;

  TFileHeader FileHeader = ExpertFileHeader;
  bool RandomPrefix = false;
  // The version the header of the file being read gives.
  uint8_t FileVersion = HeaderFileVersion(ExpertFileHeader);
  bool Loading = false;
  // Opens whose saved state took writing the project again, the file not being as a save
  // writes it (for tests and benchmarks: a file a save wrote takes none).
  int32_t OpensWrittenAgain = 0;
  std::array<QString, 4> History;
  // The File menu's recent-files items; the window builds them.
  std::array<QAction*, 4> HistoryItems{};

  void WriteFileHeader(TStream& stream, TWriter& writer);
  bool ReadFileHeader(TStream& stream, TReader& reader);
  // Writes the project. With levelShown ("Save as macro") the file holds the circuit level shown
  // and its design instead; the file saved becomes the project file either way, and a write of
  // the whole project marks it saved.
  void SaveToFile(const QString& fileName, bool levelShown = false);
  // Writes the file as Save does, but it neither becomes the project file nor enters the
  // recent-files list: for side files such as the run-start backup and the stand-alone project.
  void WriteSideFile(const QString& fileName);
  // The project stays as it was when the file cannot be read whole.
  void LoadFromFile(const QString& fileName);
  // Reads the circuit kept at an end without the save question (keptFile, with its record
  // beside it) as the project it was: named projectFile (empty: not saved yet) in folder, where
  // its relative names resolve, and not saved. Opened, the kept file and its record stay until
  // the work has another copy (ReleaseKeptWork); when the user keeps the current project at the
  // save question, nothing is read. A project whose folder is gone is named so.
  void LoadKeptWork(const QString& keptFile, const QString& record, const QString& projectFile,
                    const QString& folder);
  void InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet);
  // What the save question asks about, in design mode: the project differs from the one last
  // opened, saved or started new.
  bool HasUnsavedChanges();
  // False when the project is to stay: the user cancels, or the save Yes asks for fails or its
  // Save As is cancelled.
  bool QuerySaveChanges();
  void NewProject();
  // holdsLevel: the file named holds a macro's level only ("Save as macro" below the top).
  void SetProjectName(const QString& name, bool holdsLevel = false);
  // The file a save of the whole project goes to: the project's, unless that holds a macro's
  // level only, which the project never overwrites (empty: Save As asks, as for a new project).
  QString WholeProjectFile() const;
  void AddToHistory(const QString& name);
  void LoadHistory();
  void ShowHistory();
  void KeepPanelOnScreen();
  void KeepFormsOnScreen();
  void DateiNeuBtnClick();
  void ffnen2Click();
  void Beispiele1Click();
  void Speichern1Click() { SaveProject(); }
  void Speichernals1Click() { SaveProjectAs(); }
  // Save and Save As: true once the project is written; a failure is reported, and a Save As
  // cancelled writes nothing.
  bool SaveProject();
  bool SaveProjectAs();
  void MakroSpeichern1Click();
  void Makroimportieren1Click();
  void HistoryClick(int32_t index);  // 0..3
  void MarkSaved() { FSavedImage = ProjectImage(); }

  // What the files need of the window.
  // Save and Save As follow the tab shown and the editing lock.
  virtual void EnableSaveCommands() = 0;
  // The edit tools, as the window shows them for the sheet.
  virtual void PlatineAktTools(TPlatine* sender) = 0;

 protected:
  // Set when the program ends without asking about unsaved changes.
  bool FNoSaveQuestion = false;
  // The work opened from a kept file has another copy now (saved, or kept again): the kept file
  // and its record go, unless reading the file dropped something, which leaves the file the
  // work's only whole copy, offered again.
  void ReleaseKeptWork();

 private:
  QWidget* FWindow;
  TOpenProject& FProject;
  TRunControl& FRun;
  TSheetEvents& FSheets;
  TPaletteCommands& FPalette;
  const std::unique_ptr<TIniFile>& FSettings;
  // A project's bytes as a save writes them, and where its front-panel window block begins
  // (-1: none).
  struct TImage {
    QByteArray Bytes;
    qint64 WindowBlockAt = -1;
  };
  // Where the parts of a project file lie, as its read found them, whether every value was
  // stored as the writer stores it (TReader::AsWritten), and whether a value was read as another
  // (TReader::ValueHeld).
  struct TReadLayout {
    qint64 HeaderAt = 0;
    qint64 DesignAt = -1;
    qint64 WindowBlockAt = -1;
    bool AsWritten = false;
    bool ValueHeld = false;
    // Nothing the file holds was dropped (TReader::Dropped).
    bool Whole = false;
  };
  bool FNameHoldsLevel = false;
  // The kept work open as the project (File empty: none), whether it opened whole, and whether
  // the user let it go with No at the save question.
  struct TKeptWork {
    QString File;
    QString Record;
    bool Whole = false;
    bool Declined = false;
  };
  TKeptWork FKeptWork;
  // Kept work another project has replaced: let go at the save question, it is offered no more,
  // as when the offer itself is declined, unless it opened with something dropped, which leaves
  // its kept file the only whole copy.
  static void DeclineKeptWork(const TKeptWork& replaced);
  // The file layout after any prefix: header, circuit, and unless a library page is written,
  // the design and the front-panel window block; of the top level and the root design, or with
  // levelShown of the level shown and its design. Returns where the window block began.
  qint64 WriteProject(TStream& stream, bool levelShown);
  // The root design shown (unless the level shown is written) and the Z-order of its elements
  // numbered, as a save writes them; write; then the current design shown again.
  void WriteAsSaveDoes(bool levelShown, const std::function<void()>& write);
  // The design and the window block.
  qint64 WritePanelPart(TDesign* design, TStream& stream, TWriter& writer);
  void ReadProject(TStream& stream, TReadLayout* layout = nullptr);
  // How LoadProject read a file: not at all (the save question kept the current project),
  // whole, or with something the file holds dropped (TReader::Dropped).
  enum class TLoaded { NotRead, Whole, Dropped };
  // Reads the project from file, naming it projectFile, with folder as the project folder and
  // the current one.
  TLoaded LoadProject(const QString& file, const QString& projectFile, const QString& folder);
  // The project as Save would write it now, without the random prefix.
  TImage ProjectImage();
  // The project just read, as a save would write it, taken from the file's bytes when the read
  // and writing again what it could not confirm show that a save writes those bytes; empty
  // otherwise.
  TImage ImageAsRead(const TStream& file, const TReadLayout& layout,
                     const TPlatine::TSaveCheck& check);
  // The project as last opened, saved or started new: every change a user makes that a save
  // would keep shows as a difference from it. The front-panel window's place and size are left
  // out of the comparison: the window manager and the panel's own minimum size move them too.
  TImage FSavedImage;
  static bool SameProject(const TImage& a, const TImage& b);
};
