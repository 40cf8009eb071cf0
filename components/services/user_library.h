#pragma once
// The "DLL import" component: a user's shared library, written against kalvoran_user_dll.h,
// gives the component its pins and computes its outputs once per cycle. TDLLDlg chooses the
// library and lets it show its own settings.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "core/library_component.h"
#include "platform/dynlib.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The sixteen entry points of a user library, each nullptr when not exported.
struct TUserDllEntries {
  static constexpr int32_t Values = 101;
  static constexpr int32_t TextSize = 1001;
  static constexpr int32_t NameSize = 256;
  static constexpr int32_t NameLength = 10;

  using TExtendedArray = std::array<Extended, Values>;
  using TDoubleArray = std::array<double, Values>;
  using TCountFunc = uint8_t (*)();
  using TShortNameFunc = void (*)(int32_t, unsigned char*);
  using TNameFunc = void (*)(int32_t, char*);
  using TExtendedFunc = void (*)(Extended*, Extended*, Extended*);
  using TExtendedExFunc = void (*)(Extended*, Extended*, Extended*, char**);
  using TExtendedConfigFunc = void (*)(Extended*);
  using TDoubleFunc = void (*)(double*, double*, double*);
  using TDoubleExFunc = void (*)(double*, double*, double*, char**);
  using TDoubleConfigFunc = void (*)(double*);

  TExtendedFunc SimStart = nullptr;
  TExtendedFunc SimStop = nullptr;
  TDoubleFunc CSimStart = nullptr;
  TDoubleFunc CSimStop = nullptr;
  TCountFunc NumInputs = nullptr;
  TCountFunc NumOutputs = nullptr;
  TExtendedFunc Calculate = nullptr;
  TDoubleFunc CCalculate = nullptr;
  TExtendedExFunc CalculateEx = nullptr;
  TDoubleExFunc CCalculateEx = nullptr;
  TShortNameFunc InputName = nullptr;
  TNameFunc GetInputName = nullptr;
  TShortNameFunc OutputName = nullptr;
  TNameFunc GetOutputName = nullptr;
  TExtendedConfigFunc Configure = nullptr;
  TDoubleConfigFunc CConfigure = nullptr;
};

// A loaded user library.
class TUserDll : public TUserDllEntries {
 public:
  // Releases the module held so far and loads fileName: first from its own folder, under the
  // names the platform's loader uses ("x.dll" is also tried as "libx.so" and "x.so"), then from
  // the program folder and the loader's path. False when nothing loaded.
  bool Load(const QString& fileName);
  // Loads the library a project or the dialog names: a name with folders first with them (a
  // relative one from the project's folder, the folders in any letter case), then the file
  // name where the program finds data files (FindDataFile). False when nothing loaded.
  bool LoadNamed(const QString& name);
  void Unload();
  bool Loaded() const { return FModule.Loaded(); }
  // The file the loader took; empty when none loaded.
  QString LoadedFile() const { return FModule.LoadedPath(); }

  // 0 when absent; at most Values, the size of the arrays.
  int32_t InputCount() const;
  int32_t OutputCount() const;
  // The name of pin i from the naming functions (the C function wins), cut to NameLength;
  // fallback when neither exists.
  QString InputPinName(int32_t i, const QString& fallback) const;
  QString OutputPinName(int32_t i, const QString& fallback) const;
  // "NumInputs = n", "NumOutputs = n" and the names of the other present functions, in the
  // dialog's order.
  QStringList FunctionList() const;


 private:
  QString PinName(int32_t i, TShortNameFunc shortName, TNameFunc cName, const QString& fallback) const;
  TDynLib FModule;
};

class TBTDLL : public TBTLibrary {
 public:
  static constexpr int32_t Values = TUserDll::Values;
  static constexpr int32_t TextSize = TUserDll::TextSize;

  TBTDLL();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetHint() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  void SimStart() override;
  void Step() override;
  void SimStop() override;

  // Releases the library held so far, loads the library fileName names (TUserDll::LoadNamed)
  // and rebuilds the pins from it. DllName keeps fileName as given, so that a project keeps
  // naming its library as the user did.
  void LoadDll(const QString& fileName);
  const TUserDll& Dll() const { return FDll; }
  // Text buffer i, as the library last left it.
  QString TextBuffer(int32_t i) const;

  QString DllName;
  TUserDll::TExtendedArray EInputs{}, EOutputs{}, EUser{};
  TUserDll::TDoubleArray CInputs{}, COutputs{}, CUser{};

 protected:
  // The library decides the pin counts.
  bool PinCountsValid() const override { return true; }

 private:
  void ReadInputs();
  void WriteExtendedOutputs();
  void WriteDoubleOutputs();
  void WriteTextOutputs();
  void RefreshDoubleUser();
  void TakeDoubleUser();
  // Output array index i is the i-th output from the top.
  int32_t OutputPin(int32_t i) const { return OutputCount - 1 - i; }
  // Calls the extended and then the double form with the arrays, writing the outputs.
  void CallPair(TUserDll::TExtendedFunc extended, TUserDll::TDoubleFunc c);

  TUserDll FDll;
  std::array<char*, Values> FTextTable{};
  std::array<std::array<char, TextSize>, Values> FTexts{};
};

class TDLLDlg : public QDialog {
 public:
  explicit TDLLDlg(QWidget* parent = nullptr);
  ~TDLLDlg() override;

  // Loads the library, binds its functions and lists them.
  void SetDllName(const QString& fileName);
  QString DllName() const { return FDllName; }
  const TUserDll& Dll() const { return FDll; }
  // The component's user arrays, which "Configure..." hands to the library.
  Extended* ExtendedUser = nullptr;
  double* DoubleUser = nullptr;

  QLabel* FileLabel;
  QPushButton* ImportBtn;
  QPushButton* ConfigureBtn;
  QPlainTextEdit* FunctionMemo;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void ImportClick();
  void ConfigureClick();

 protected:
  bool event(QEvent* event) override;

 private:
  QString FDllName;
  TUserDll FDll;
};

void RegisterUserLibraryClasses();
