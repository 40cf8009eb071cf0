#pragma once
// The stand-alone compiler: a folder holding a copy of the running program under the project's
// name (which makes it start as a stand-alone application), the project as "comp.mod", the
// settings and language files, the files the circuit names and the hardware INI. The hardware
// INI also carries the device selections between the program and the hardware dialog.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TBauteil;
class TIOBauteil;
class TIniFile;
class TPlatine;

// What the compiler and the hardware INI need of libraries below the editor; unset means the
// build has no such classes.
struct TCompilerHooks {
  // Writes (save) or reads a hardware component's device settings in an INI section; false for
  // an object that is no hardware component.
  std::function<bool(TBauteil* component, TIniFile& ini, const QString& section, bool save)>
      HardwareIni;
  // The picture and data files the front panel's elements name (every design, nested too).
  std::function<QStringList()> PanelFiles;
  // The front panel's help and icon files, as its options name them.
  std::function<QStringList()> PanelHelpAndIcon;
};
inline TCompilerHooks CompilerHooks;

// The program file the compiler copies: the running program (tests point it at the built one).
inline QString RunningProgramFile = QStringLiteral("/proc/self/exe");

// The files a component of that class names (sound, data, memory image, ...), registered by the
// library that owns the class.
using TNamedFiles = std::function<QStringList(TBauteil& component)>;
std::map<QString, TNamedFiles>& NamedFileClasses();

// The makers' libraries a device class loads, by the names its driver gives the loader; empty
// for other classes.
QStringList VendorFiles(const QString& deviceClass);
// The file in the program folder that the loader takes for such a name (the first of
// platform/dynlib's candidates present, as spelt); empty when none is there.
QString FindVendorFile(const QString& libraryName);

// Sections "<level>.<prefix><number>": the sheet's hardware first, then each macro, depth
// first, raising the shared counter by one before its sub-circuit.
void SaveHardwareIni(TPlatine* sheet, TIniFile& ini, int32_t& counter);
void LoadHardwareIni(TPlatine* sheet, TIniFile& ini, int32_t& counter);
// The hardware INI of a program folder: its "Settings/HARDWARE.INI" in any letter case.
QString HardwareIniFile(const QString& programDir);
// Writes the device sections anew, in one step (no half-written file); sections that name no
// device (the program's own settings) stay. Throws EFCreateError when the file cannot be written.
void WriteHardwareIniFile(TPlatine* sheet, const QString& fileName);
void ReadHardwareIniFile(TPlatine* sheet, const QString& fileName);
// The component that the section of a hardware INI written for the sheet names; nullptr when
// none does.
TIOBauteil* HardwareOfSection(TPlatine* sheet, const QString& section);
// The devices' selections through a private temporary hardware INI and the hardware dialog
// (true when confirmed), read back into the sheet when the dialog was confirmed.
void EditHardwareConnections(
    TPlatine* sheet,
    const std::function<bool(const QString& iniFile, TPlatine* sheet)>& showDialog);

// What the compiler takes of the main window's project.
struct TCompileSource {
  QString ProjectFile;
  TPlatine* TopSheet = nullptr;
  // Writes the project as a stand-alone project (with its random prefix) into the file.
  std::function<void(const QString& fileName)> WriteStandaloneProject;
  // The main window's status text.
  std::function<void(const QString& text)> ShowStatus;
};

class TCompiler : public QDialog {
 public:
  explicit TCompiler(QWidget* parent = nullptr);

  // Proposes the target folder and program name for the project and runs the dialog.
  void Execute(TCompileSource source);
  void BrowseClick();
  void CompileProject(bool start);
  void AddStatus(const QString& line);
  // Appends to the last status line.
  void AppendStatus(const QString& text);
  QStringList StatusTexts() const;

  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* CompilePath;
  QPushButton* BrowseBtn;
  QLabel* Label3;
  QLineEdit* FileEdit;
  QListWidget* StatusLines;
  QPushButton* CompileBtn;
  QPushButton* CompileRunBtn;
  QPushButton* CloseBtn;
  // "Compilation_" + the project's base name, the folder the browse button appends.
  QString Suffix;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // False when the user declines an existing folder or it cannot be made.
  bool PrepareTargetFolder(const QString& folder);
  void BuildStandalone(const QString& exeFile);
  void CopyProjectFiles(TPlatine* sheet, const QString& folder);
  // Copies a file the project names into the folder, keeping its name.
  void CopyNamedFile(const QString& name, const QString& folder);
  // Copies one file, logging it in the status list; a failure is counted in FErrors.
  bool CopyLogged(const QString& source, const QString& destination);
  // Runs a step that cannot be a plain copy, logging its name and its outcome; a step that
  // failed is followed by the lines of its error (which file, and why).
  void LogStep(const QString& name, const std::function<void()>& step);
  // Ends the last status line with OK or, counting it, an error mark.
  void LogOutcome(bool done);

  TCompileSource FSource;
  int32_t FErrors = 0;
};
