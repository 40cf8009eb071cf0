/*
 * Implements the DLL import component, which runs numeric functions exported by a user library.
 * TUserDll loads the library from its own folder, the program folder, the project folder or the
 * data files, and binds each known export, leaving absent ones null. TBTDLL sizes and names its
 * pins from the library. Each step it copies the inputs into Extended and double arrays and text
 * buffers, calls whichever Calculate variants exist and writes their results to the outputs. The
 * user values are kept in both precisions and synchronised around each double call. TDLLDlg lists
 * a library's exports and runs its Configure functions on the component's user values.
 */
#include "components/services/user_library.h"

#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "components/services/data_paths.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// No pin counts here: LoadDll takes the pins from the loaded library.
constexpr TLibraryInfo kDllInfo{.Caption = {"DLL-Import", "DLL import", "Import DLL"},
                                .Prefix = {"DLL", "DLL", "DLL"},
                                .HelpContext = 18515,
                                .Editable = true};
// Layout written by WriteData; records from version 5 on carry the user values.
constexpr int32_t kDataVersion = 5;

// An export by its plain name, else with a leading underscore.
template <class F>
F Bind(const TDynLib& module, const char* name) {
  // When neither name is exported, the result is a null function pointer, which callers test
  // before each call.
  void* p = module.Symbol(name);
  if (!p) p = module.Symbol((std::string("_") + name).c_str());
  return reinterpret_cast<F>(p);
}

// An absent count function gives 0 pins; a larger count is capped at Values, the size of the value
// arrays.
int32_t Count(TUserDll::TCountFunc f) { return f ? std::min<int32_t>(f(), TUserDll::Values) : 0; }

// Copies text into a text buffer, cut to what the buffer holds with its terminator.
void CopyText(std::array<char, TUserDll::TextSize>& buffer, const QString& text) {
  const QByteArray bytes = ToAnsi(text);
  // A text longer than TextSize - 1 bytes keeps its first TextSize - 1 bytes, leaving room for the
  // terminating zero.
  const size_t n = std::min<size_t>(size_t(bytes.size()), TUserDll::TextSize - 1);
  std::memcpy(buffer.data(), bytes.constData(), n);
  buffer[n] = 0;
}

}  // namespace

// ---- TUserDll ----

bool TUserDll::Load(const QString& fileName) {
  // Unloading first means a failed load leaves none of the old library's entries bound.
  Unload();
  const QFileInfo info(MapWindowsPath(fileName));
  bool loaded = false;
  // A name with a folder is tried in that folder first; a plain name, or one not found there, is
  // tried in the program folder.
  if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
    loaded = FModule.Load(info.fileName(), info.absolutePath() + QLatin1Char('/'));
  if (!loaded) loaded = FModule.Load(info.fileName(), ExeDir);
  if (!loaded) return false;
  // Every entry is bound, and any may come back null; success means only that the module loaded.
  SimStart = Bind<TExtendedFunc>(FModule, "SimStart");
  SimStop = Bind<TExtendedFunc>(FModule, "SimStop");
  CSimStart = Bind<TDoubleFunc>(FModule, "CSimStart");
  CSimStop = Bind<TDoubleFunc>(FModule, "CSimStop");
  NumInputs = Bind<TCountFunc>(FModule, "NumInputs");
  NumOutputs = Bind<TCountFunc>(FModule, "NumOutputs");
  Calculate = Bind<TExtendedFunc>(FModule, "Calculate");
  CCalculate = Bind<TDoubleFunc>(FModule, "CCalculate");
  CalculateEx = Bind<TExtendedExFunc>(FModule, "CalculateEx");
  CCalculateEx = Bind<TDoubleExFunc>(FModule, "CCalculateEx");
  InputName = Bind<TShortNameFunc>(FModule, "InputName");
  GetInputName = Bind<TNameFunc>(FModule, "GetInputName");
  OutputName = Bind<TShortNameFunc>(FModule, "OutputName");
  GetOutputName = Bind<TNameFunc>(FModule, "GetOutputName");
  Configure = Bind<TExtendedConfigFunc>(FModule, "Configure");
  CConfigure = Bind<TDoubleConfigFunc>(FModule, "CConfigure");
  return true;
}

bool TUserDll::LoadNamed(const QString& name) {
  const QFileInfo file(MapWindowsPath(name));
  // A relative folder in the name is looked up under the project folder by FindFileNoCase; failing
  // that, the name goes to FindDataFile.
  if (file.filePath().contains(QLatin1Char('/'))) {
    const QString folder = FindFileNoCase(ProjectDir, file.path());
    if (!folder.isEmpty() && Load(folder + QLatin1Char('/') + file.fileName())) return true;
  }
  return Load(FindDataFile(name));
}

void TUserDll::Unload() {
  FModule.Unload();
  // The entry part of the object is reset by assigning a value-initialized TUserDllEntries.
  static_cast<TUserDllEntries&>(*this) = {};
}

int32_t TUserDll::InputCount() const { return Count(NumInputs); }
int32_t TUserDll::OutputCount() const { return Count(NumOutputs); }

QString TUserDll::PinName(int32_t i, TShortNameFunc shortName, TNameFunc cName,
                          const QString& fallback) const {
  QString name = fallback;
  // Zeroed buffers: a function that writes nothing leaves an empty name, and a text the
  // function leaves unterminated is read only within the buffer.
  if (shortName) {
    std::array<unsigned char, NameSize> buffer{};
    shortName(i, buffer.data());
    // The short form is length-prefixed: byte 0 holds the length, capped at NameLength, and the
    // text follows from byte 1; a 3 followed by Abc gives the name Abc.
    name = FromAnsi(reinterpret_cast<const char*>(buffer.data()) + 1, std::min<int>(buffer[0], NameLength));
  }
  // When both forms are exported the zero-terminated one wins, as it is read last; with neither,
  // the fallback is returned.
  if (cName) {
    std::array<char, NameSize> buffer{};
    cName(i, buffer.data());
    // The name ends at the first zero within NameLength bytes, or at NameLength.
    const auto end = std::find(buffer.begin(), buffer.begin() + NameLength, '\0');
    name = FromAnsi(buffer.data(), end - buffer.begin());
  }
  return name;
}

QString TUserDll::InputPinName(int32_t i, const QString& fallback) const {
  return PinName(i, InputName, GetInputName, fallback);
}

QString TUserDll::OutputPinName(int32_t i, const QString& fallback) const {
  return PinName(i, OutputName, GetOutputName, fallback);
}

QStringList TUserDll::FunctionList() const {
  QStringList list;
  // The counts are shown with their values, so listing calls both count functions; the other
  // exports follow by name in a fixed order.
  if (NumInputs) list << QStringLiteral("NumInputs = %1").arg(NumInputs());
  if (NumOutputs) list << QStringLiteral("NumOutputs = %1").arg(NumOutputs());
  const std::pair<const void*, const char*> functions[] = {
      {reinterpret_cast<const void*>(InputName), "InputName"},
      {reinterpret_cast<const void*>(GetInputName), "GetInputName"},
      {reinterpret_cast<const void*>(OutputName), "OutputName"},
      {reinterpret_cast<const void*>(GetOutputName), "GetOutputName"},
      {reinterpret_cast<const void*>(SimStart), "SimStart"},
      {reinterpret_cast<const void*>(SimStop), "SimStop"},
      {reinterpret_cast<const void*>(CSimStart), "CSimStart"},
      {reinterpret_cast<const void*>(CSimStop), "CSimStop"},
      {reinterpret_cast<const void*>(Calculate), "Calculate"},
      {reinterpret_cast<const void*>(CCalculate), "CCalculate"},
      {reinterpret_cast<const void*>(CalculateEx), "CalculateEx"},
      {reinterpret_cast<const void*>(CCalculateEx), "CCalculateEx"},
      {reinterpret_cast<const void*>(Configure), "Configure"},
      {reinterpret_cast<const void*>(CConfigure), "CConfigure"}};
  for (const auto& [f, name] : functions)
    if (f) list << QString::fromLatin1(name);
  return list;
}

// ---- TBTDLL ----

TBTDLL::TBTDLL() : TBTLibrary(kDllInfo) {}

void TBTDLL::Create() {
  TBTLibrary::Create();
  DataVersion = kDataVersion;
}

void TBTDLL::LoadDll(const QString& fileName) {
  // A failed load still stores the name and leaves both counts 0, as Count gives 0 for an absent
  // function.
  FDll.LoadNamed(fileName);
  DllName = fileName;
  // Unchanged counts keep the pins and their wires; the names still come from the new library.
  if (InputCount != FDll.InputCount()) SetInputCount(FDll.InputCount());
  if (OutputCount != FDll.OutputCount()) SetOutputCount(FDll.OutputCount());
  // The current pin names are the fallback, so a pin the library does not name keeps its name.
  NameInputPins();
  NameOutputPins();
}

void TBTDLL::NameInputPins() {
  for (int32_t i = 0; i < Inputs.Count(); ++i)
    Inputs[i].SetName(FDll.InputPinName(i, Inputs[i].Name()));
}

void TBTDLL::NameOutputPins() {
  for (int32_t i = 0; i < Outputs.Count(); ++i) {
    // Library output i is the pin at OutputPin(i); the write functions below use the same mapping.
    TBauteilPin& pin = Outputs[OutputPin(i)];
    pin.SetName(FDll.OutputPinName(i, pin.Name()));
  }
}

// Reads up to the first zero, so the buffer must hold one; WriteTextOutputs sets the last byte to
// zero before it calls this.
QString TBTDLL::TextBuffer(int32_t i) const { return FromAnsi(FTexts[size_t(i)].data(), qsizetype(std::strlen(FTexts[size_t(i)].data()))); }

void TBTDLL::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  // Shows the library name without folder or extension.
  if (!DllName.isEmpty()) DrawBodyText(canvas, QFileInfo(ExtractFileName(DllName)).completeBaseName(), LineColor());
}

QString TBTDLL::GetHint() { return HintWithFile(TBTLibrary::GetHint(), DllName); }

void TBTDLL::WriteData(TStream& stream, TWriter& writer) {
  TBTLibrary::WriteData(stream, writer);
  writer.WriteString(DllName);
  // All Values user values follow the name; ReadData reads them in this order.
  for (Extended v : EUser) writer.WriteFloat(v);
}

void TBTDLL::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLibrary::ReadData(stream, reader, fileVersion);
  const int32_t inputs = InputCount, outputs = OutputCount;  // as the record holds them
  LoadDll(reader.ReadString());
  // A library not found takes its pins, and the wires on them, from the circuit read.
  if (InputCount < inputs || OutputCount < outputs) reader.NoteDropped();
  // Older records carry no user values, which then keep what they held.
  if (DataVersion >= 5)
    for (Extended& v : EUser) v = reader.ReadFloat();
  RefreshDoubleUser();
  // The component now keeps to the current layout, which WriteData always writes.
  DataVersion = kDataVersion;
}

// The double copy is refreshed before each double call and taken back after it, so both function
// families share one set of user values; the Extended values are the ones kept, and a pass through
// double rounds them.
void TBTDLL::RefreshDoubleUser() {
  for (int32_t i = 0; i < Values; ++i) CUser[size_t(i)] = double(EUser[size_t(i)]);
}

void TBTDLL::TakeDoubleUser() {
  for (int32_t i = 0; i < Values; ++i) EUser[size_t(i)] = CUser[size_t(i)];
}

void TBTDLL::ReadInputs() {
  // The text buffers are filled only when an Ex function exists.
  const bool texts = FDll.CalculateEx || FDll.CCalculateEx;
  for (int32_t i = 0; i < InputCount; ++i) {
    const Extended v = GetInputLevel(i);
    EInputs[size_t(i)] = v;
    CInputs[size_t(i)] = double(v);
    // Only the Ex functions see the text buffers.
    if (texts) CopyText(FTexts[size_t(i)], GetInputString(i));
  }
  // The last user value is set to Number whenever inputs are read, replacing what a function left
  // there.
  EUser[Values - 1] = Number;
}

void TBTDLL::WriteExtendedOutputs() {
  for (int32_t i = 0; i < OutputCount; ++i) SetAnalogOutput(OutputPin(i), EOutputs[size_t(i)]);
}

void TBTDLL::WriteDoubleOutputs() {
  for (int32_t i = 0; i < OutputCount; ++i) SetAnalogOutput(OutputPin(i), COutputs[size_t(i)]);
}

void TBTDLL::WriteTextOutputs() {
  for (int32_t i = 0; i < OutputCount; ++i) {
    // The library may have filled the whole buffer: keep the text within it.
    FTexts[size_t(i)][TextSize - 1] = 0;
    SetOutputString(OutputPin(i), TextBuffer(i));
  }
}

// Both variants see the same inputs; when both exist, the double one runs second and its outputs
// replace the Extended ones on the same pins.
void TBTDLL::CallPair(TUserDll::TExtendedFunc extended, TUserDll::TDoubleFunc c) {
  ReadInputs();
  if (extended) {
    extended(EInputs.data(), EOutputs.data(), EUser.data());
    WriteExtendedOutputs();
  }
  if (c) {
    RefreshDoubleUser();
    c(CInputs.data(), COutputs.data(), CUser.data());
    WriteDoubleOutputs();
    TakeDoubleUser();
  }
}

void TBTDLL::SimStart() {
  // The text table is set here at run start, before Step passes it to the Ex functions.
  for (int32_t i = 0; i < Values; ++i) FTextTable[size_t(i)] = FTexts[size_t(i)].data();
  CallPair(FDll.SimStart, FDll.CSimStart);
}

void TBTDLL::SimStop() { CallPair(FDll.SimStop, FDll.CSimStop); }

void TBTDLL::Step() {
  // Inputs are read once, so every variant sees the same inputs while the user values pass from
  // one variant to the next; each variant's outputs replace those of the variants before it.
  ReadInputs();
  if (FDll.Calculate) {
    FDll.Calculate(EInputs.data(), EOutputs.data(), EUser.data());
    WriteExtendedOutputs();
  }
  if (FDll.CCalculate) {
    RefreshDoubleUser();
    FDll.CCalculate(CInputs.data(), COutputs.data(), CUser.data());
    WriteDoubleOutputs();
    TakeDoubleUser();
  }
  if (FDll.CalculateEx) {
    FDll.CalculateEx(EInputs.data(), EOutputs.data(), EUser.data(), FTextTable.data());
    // The library's text results go out first, then its numbers, both on the same output pins.
    WriteTextOutputs();
    WriteExtendedOutputs();
  }
  if (FDll.CCalculateEx) {
    RefreshDoubleUser();
    FDll.CCalculateEx(CInputs.data(), COutputs.data(), CUser.data(), FTextTable.data());
    WriteTextOutputs();
    WriteDoubleOutputs();
    TakeDoubleUser();
  }
}

int32_t TBTDLL::EditProperties() {
  // The user values are brought up to date in both precisions before the dialog hands them to the
  // Configure functions.
  EUser[Values - 1] = Number;
  RefreshDoubleUser();
  TDLLDlg dialog;
  dialog.SetDllName(DllName);
  dialog.ExtendedUser = EUser.data();
  dialog.DoubleUser = CUser.data();
  // Configure writes straight into EUser, so its changes stay even when the dialog is cancelled.
  const int32_t result = dialog.exec();
  if (result == IDOK) {
    // OK reloads the chosen library even when it is unchanged, resizing and renaming the pins.
    LoadDll(dialog.DllName());
    // After a double Configure the double values are taken back into EUser, replacing what an
    // Extended Configure left there.
    if (FDll.CConfigure) TakeDoubleUser();
  }
  return result;
}

// ---- TDLLDlg ----

TDLLDlg::TDLLDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Lang3("DLL-Import", "DLL import", "Import DLL"));
  setFixedSize(345, 290);
  // The help button is offered only when StandAlone is false.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  auto* fileGroup = new QGroupBox(Lang3("DLL-Datei", "DLL file", "Fichier DLL"), this);
  fileGroup->setGeometry(8, 8, 329, 45);
  FileLabel = new QLabel(fileGroup);
  FileLabel->setGeometry(10, 18, 310, 20);
  ImportBtn = new QPushButton(Lang3("&DLL importieren...", "&Import DLL...", "&Importer DLL..."), this);
  ImportBtn->setGeometry(8, 60, 160, 25);
  ConfigureBtn = new QPushButton(Lang3("&Einstellungen...", "&Configure...", "&Configurer..."), this);
  ConfigureBtn->setGeometry(177, 60, 160, 25);
  // SetDllName enables it once a library with a Configure function is loaded.
  ConfigureBtn->setEnabled(false);
  auto* functionGroup =
      new QGroupBox(Lang3("Importierte Funktionen", "Imported functions", "Fonctions importées"), this);
  functionGroup->setGeometry(8, 92, 329, 155);
  FunctionMemo = new QPlainTextEdit(functionGroup);
  FunctionMemo->setGeometry(10, 20, 310, 125);
  FunctionMemo->setReadOnly(true);
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  OKBtn->setGeometry(176, 255, 78, 25);
  CancelBtn = new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), this);
  CancelBtn->setGeometry(259, 255, 78, 25);
  // These result codes are the ones EditProperties tests.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(IDOK); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
  connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(ConfigureBtn, &QPushButton::clicked, this, [this] { ConfigureClick(); });
}

TDLLDlg::~TDLLDlg() = default;

void TDLLDlg::SetDllName(const QString& fileName) {
  FDllName = fileName;
  // The dialog loads its own TUserDll to list the exports; on OK the component loads the chosen
  // name again in LoadDll.
  FDll.LoadNamed(fileName);
  FileLabel->setText(!fileName.isEmpty() ? fileName
                                         : Lang3("Keine DLL-Datei geladen.", "No DLL file loaded.", ""));
  const QStringList functions = FDll.FunctionList();
  FunctionMemo->setPlainText(
      !functions.isEmpty()
          ? functions.join(QLatin1Char('\n'))
          : Lang3("Keine Funktionen importiert.", "No functions imported.", ""));
  ConfigureBtn->setEnabled(FDll.Configure || FDll.CConfigure);
}

void TDLLDlg::ImportClick() {
  // The Linux names of a library beside the stored Windows ones.
  const QString file = OpenFileDialog(
      windowTitle(), QStringLiteral("Dynamic Link Libraries (*.DLL *.dll *.so)|*.DLL;*.dll;*.so"),
      QStringLiteral("DLL"), QFileInfo(MapWindowsPath(FDllName)).absolutePath());
  // The file dialog opens in the current library's folder; a cancelled dialog returns an empty
  // name and keeps the current library.
  if (!file.isEmpty()) SetDllName(file);
}

void TDLLDlg::ConfigureClick() {
  // Each Configure runs only when its array was set; with both exported, both run, each on its own
  // array.
  if (FDll.Configure && ExtendedUser) FDll.Configure(ExtendedUser);
  if (FDll.CConfigure && DoubleUser) FDll.CConfigure(DoubleUser);
}

bool TDLLDlg::event(QEvent* event) {
  // What's-this events open help page 18515 unless stand-alone; other events go on to QDialog.
  return AnswerWhatsThis(event, [] { if (!StandAlone) ShowHelpContext(18515); }) ||
         QDialog::event(event);
}

void RegisterUserLibraryClasses() { KAL_REGISTER_BAUTEIL(TBTDLL); }
