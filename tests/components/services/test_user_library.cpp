#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "components/services/user_library.h"
#include "core/stream.h"
#include "tests/components/services/services_fixtures.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"

namespace {

using UserLibrary = ServicesTest;
using UserLibraryDialog = ServicesDialogTest;

QString Fake(const char* name) { return QStringLiteral(KAL_FAKES_DIR "lib%1.so").arg(QLatin1String(name)); }

// A bench whose component has loaded the fake library `name`.
struct Loaded {
  explicit Loaded(const char* name, int32_t number = 1) : Bench("TBTDLL", number) {
    Dll().LoadDll(Fake(name));
    Bench.Rewire();
  }
  // A component read back from a record.
  Loaded(std::unique_ptr<TBauteil> component, int32_t number) : Bench(std::move(component), number) {}
  TBTDLL& Dll() { return Bench.As<TBTDLL>(); }
  QStringList InputNames() {
    QStringList names;
    for (const TBauteilPin& pin : Bench.Component().Inputs) names << pin.Name();
    return names;
  }
  // Output names from the top.
  QStringList OutputNames() {
    QStringList names;
    const TPinList& outputs = Bench.Component().Outputs;
    for (int32_t i = outputs.Count() - 1; i >= 0; --i) names << outputs[i].Name();
    return names;
  }
  // The calls the logging library saw: code * 1000 + user[100] of each.
  std::vector<int> Log() {
    std::vector<int> log;
    for (int k = 1; k <= int(Dll().EUser[0]) && k < 100; ++k) log.push_back(int(Dll().EUser[size_t(k)]));
    return log;
  }
  TComponentBench Bench;
};

// The record of a component written with data version 4: no user values after the name.
QByteArray Version4Record(TComponentBench& bench) {
  auto& dll = bench.As<TBTDLL>();
  dll.DataVersion = 4;
  QByteArray record = bench.Record();
  TMemoryStream values;
  TWriter writer(values);
  for (Extended v : dll.EUser) writer.WriteFloat(v);
  record.chop(values.Data().size());
  dll.DataVersion = 5;
  return record;
}

}  // namespace

TEST_F(UserLibrary, NewComponentHasNoLibraryAndNoPins) {
  TComponentBench b("TBTDLL");
  TIOBauteil& c = b.Component();
  EXPECT_EQ(c.InputCount, 0);
  EXPECT_EQ(c.OutputCount, 0);
  EXPECT_EQ(c.Prefix, QStringLiteral("DLL"));
  EXPECT_EQ(c.HelpContext, 18515);
  EXPECT_EQ(c.DataVersion, 5);
  const char* captions[] = {"DLL-Import", "DLL import", "Import DLL"};
  for (uint8_t language = 0; language < 3; ++language) {
    Language = language;
    EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(captions[language]));
  }
  b.Start();
  b.Step();
  b.Stop();
}

TEST_F(UserLibrary, PinsComeFromTheLibraryWithinTheirBounds) {
  {
    Loaded only("user_underscore");
    EXPECT_EQ(only.InputNames(), QStringList({"E0", "E1"}));
    EXPECT_TRUE(only.Dll().Dll().Calculate) << "bound by its underscore name";
  }
  {
    // The C name function wins over the Pascal one; names are cut to 10 characters, also a
    // name the library left without its terminator.
    Loaded names("user_names");
    EXPECT_EQ(names.InputNames(), QStringList({"CName", "CNameThatI", "ZZZZZZZZZZ"}));
    EXPECT_EQ(names.OutputNames(), QStringList({"Top", "QQQQQQQQQQ"}));
  }
  {
    // Counts above the arrays' 101 values are cut to 101.
    Loaded bounds("user_bounds");
    EXPECT_EQ(bounds.Bench.Component().InputCount, 101);
    EXPECT_EQ(bounds.Bench.Component().OutputCount, 101);
    bounds.Bench.Set(0, 3).Set(100, 4);
    bounds.Bench.Start();
    bounds.Bench.Step();
    EXPECT_EQ(bounds.Bench.Out(100), 3) << "output 0 is the top one";
    EXPECT_EQ(bounds.Bench.Out(0), 104);
    EXPECT_EQ(bounds.Bench.Out(50), 5.0L + 50) << "an open input reads 5";
  }
}

TEST_F(UserLibrary, UnderscoreCalculateComputesEveryCycle) {
  Loaded dll("user_underscore");
  dll.Bench.Set(0, 1.5).Set(1, 0.25);
  dll.Bench.Start();
  dll.Bench.Step();
  EXPECT_EQ(dll.Bench.Out(0), 3.25L);
  dll.Bench.Set(0, -2).Step();
  EXPECT_EQ(dll.Bench.Out(0), -3.75L);
  dll.Bench.InvertOutput(0).Step();
  EXPECT_EQ(dll.Bench.Out(0), 3.75L) << "an inverted output is negated";
}

TEST_F(UserLibrary, TextsGoThroughTheTextTable) {
  Loaded dll("user_texts");
  TIOBauteil& c = dll.Bench.Component();
  dll.Bench.SetText(0, QStringLiteral("abcé"));
  dll.Bench.Start();
  dll.Bench.Step();
  // Output 0 from the top is Outputs[1]: text first, then the number.
  EXPECT_EQ(c.Outputs[1].Text(), QStringLiteral("écba"));
  EXPECT_EQ(c.Outputs[1].Value, 4);
  // The library filled the whole buffer: the text ends within it.
  EXPECT_EQ(c.Outputs[0].Text(), QString(1000, u'T'));
  EXPECT_EQ(c.Outputs[0].Value, 7);
  // An input text longer than a buffer is cut to 1000 characters.
  dll.Bench.SetText(0, QString(600, u'x') + QString(900, u'y'));
  dll.Bench.Step();
  EXPECT_EQ(c.Outputs[1].Text(), QString(400, u'y') + QString(600, u'x'));
  EXPECT_EQ(c.Outputs[1].Value, 1000);
}

TEST_F(UserLibrary, BothFamiliesAreCalledInOrderWithTheNumber) {
  Loaded dll("user_log", 7);
  dll.Bench.Set(0, 2).Set(1, 3);
  dll.Bench.Start();
  dll.Bench.Step(2);
  dll.Bench.Stop();
  EXPECT_EQ(dll.Log(), std::vector<int>({1007, 11007, 2007, 12007, 2007, 12007, 3007, 13007}));
  // Output 0 at the top; the double family, called later, overwrites the extended result.
  EXPECT_EQ(dll.OutputNames(), QStringList({"A-1", "B*10"}));
  EXPECT_EQ(dll.Bench.Out(1), 1);
  EXPECT_EQ(dll.Bench.Out(0), 30);

  // The user values are kept with the project; index 100 is the new number after reloading.
  Loaded again(dll.Bench.RoundTrip(), 9);
  EXPECT_EQ(again.Dll().EUser, dll.Dll().EUser);
  EXPECT_EQ(again.InputNames(), QStringList({"A", "B"}));
  again.Bench.Rewire();
  again.Bench.Start();
  again.Bench.Step();
  const std::vector<int> log = again.Log();
  ASSERT_EQ(log.size(), 12u);
  EXPECT_EQ(std::vector<int>(log.begin() + 8, log.end()), std::vector<int>({1009, 11009, 2009, 12009}));
}

TEST_F(UserLibrary, Version4RecordLoadsTheLibraryButNoUserValues) {
  Loaded dll("user_log", 3);
  dll.Dll().EUser[5] = 42;
  Loaded old(TComponentBench::ReadRecord(QStringLiteral("TBTDLL"), Version4Record(dll.Bench)), 3);
  EXPECT_EQ(old.InputNames(), QStringList({"A", "B"}));
  EXPECT_EQ(old.Dll().EUser[5], 0);
  EXPECT_EQ(old.Dll().DataVersion, 5);
  // Written again, it is a record of the current version.
  Loaded current(old.Bench.RoundTrip(), 3);
  EXPECT_EQ(current.Dll().DllName, Fake("user_log"));
}

TEST_F(UserLibrary, StoredWindowsNameFindsTheLinuxLibrary) {
  // A project from Windows names "user_log.dll" beside it; the library here is libuser_log.so.
  const QString dir = Exe.Path(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_TRUE(QFile::copy(Fake("user_log"), dir + QStringLiteral("/libuser_log.so")));
  TComponentBench b("TBTDLL");
  auto& dll = b.As<TBTDLL>();
  dll.LoadDll(dir + QStringLiteral("/user_log.dll"));
  EXPECT_TRUE(dll.Dll().Loaded());
  EXPECT_EQ(dll.InputCount, 2);
  EXPECT_EQ(dll.GetHint().section(QLatin1Char('\r'), -1), QStringLiteral("user_log.dll"));

  // The same record read elsewhere: the file is looked for in the program's data folder.
  const QByteArray record = b.Record();
  ASSERT_TRUE(QDir().mkpath(Exe.Path(QStringLiteral("Data"))));
  ASSERT_TRUE(QFile::rename(dir + QStringLiteral("/libuser_log.so"), Exe.Path(QStringLiteral("Data/libuser_log.so"))));
  ASSERT_TRUE(QDir(dir).removeRecursively());
  Loaded moved(TComponentBench::ReadRecord(QStringLiteral("TBTDLL"), record), 1);
  EXPECT_TRUE(moved.Dll().Dll().Loaded());
  EXPECT_EQ(moved.Dll().Dll().LoadedFile(), Exe.Path(QStringLiteral("Data/libuser_log.so")));
  EXPECT_EQ(moved.Dll().DllName, dir + QStringLiteral("/user_log.dll")) << "named as it was";
  // Written again, it names the library as it was written, not where this machine found it.
  EXPECT_EQ(moved.Bench.Record(), record);
}

// A project names its library relative to its own folder, in a folder of its own and in
// Windows form: the library is loaded from that folder of the project, whatever the letter case,
// before one of the same name in the data folder; the project keeps naming it as it did, so
// the record is written back unchanged.
TEST_F(UserLibrary, ALibraryNamedWithARelativeFolderIsFoundThereAndKeepsItsName) {
  const QString project = Exe.Path(QStringLiteral("Projekt"));
  ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/Bibliotheken/Eigene")));
  ASSERT_TRUE(QDir().mkpath(Exe.Path(QStringLiteral("Data"))));
  ASSERT_TRUE(QFile::copy(Fake("user_log"), project + QStringLiteral("/Bibliotheken/Eigene/libuser_log.so")));
  ASSERT_TRUE(QFile::copy(Fake("user_underscore"), Exe.Path(QStringLiteral("Data/libuser_log.so"))));
  const QString savedProjectDir = ProjectDir;
  ProjectDir = project + QLatin1Char('/');

  TComponentBench b("TBTDLL");
  b.As<TBTDLL>().LoadDll(QStringLiteral("bibliotheken\\EIGENE\\user_log.dll"));
  const QByteArray record = b.Record();
  Loaded read(TComponentBench::ReadRecord(QStringLiteral("TBTDLL"), record), 1);
  EXPECT_EQ(read.Dll().Dll().LoadedFile(),
            project + QStringLiteral("/Bibliotheken/Eigene/libuser_log.so"));
  EXPECT_EQ(read.InputNames(), QStringList({"A", "B"})) << "user_log's pins";
  EXPECT_EQ(read.Dll().DllName, QStringLiteral("bibliotheken\\EIGENE\\user_log.dll"));
  EXPECT_EQ(read.Bench.Record().toHex(' '), record.toHex(' '));
  ProjectDir = savedProjectDir;
}

TEST_F(UserLibrary, MissingLibraryLeavesNoPinsAndRunsOn) {
  Loaded dll("user_log");
  dll.Dll().LoadDll(Exe.Path(QStringLiteral("absent.dll")));
  EXPECT_FALSE(dll.Dll().Dll().Loaded());
  EXPECT_EQ(dll.Bench.Component().InputCount, 0);
  EXPECT_EQ(dll.Bench.Component().OutputCount, 0);
  EXPECT_TRUE(dll.Dll().Dll().FunctionList().isEmpty());
  dll.Bench.Start();
  dll.Bench.Step();
  dll.Bench.Stop();
}

// ---- the dialog ----

namespace {

// Runs the component's dialog; act works on the open dialog and must close it.
int32_t RunDllDialog(TBTDLL& dll, const std::function<void(TDLLDlg*)>& act) {
  auto shown = WhenModal<TDLLDlg>([&](TDLLDlg* d) { act(d); });
  const int32_t result = dll.EditProperties();
  EXPECT_TRUE(*shown) << "the dialog never showed";
  return result;
}

}  // namespace

TEST_F(UserLibraryDialog, ListsTheImportedFunctions) {
  Loaded dll("user_log", 4);
  RunDllDialog(dll.Dll(), [&](TDLLDlg* d) {
    EXPECT_EQ(d->FileLabel->text(), Fake("user_log"));
    EXPECT_EQ(d->FunctionMemo->toPlainText().split(QLatin1Char('\n')),
              QStringList({"NumInputs = 2", "NumOutputs = 2", "GetInputName", "GetOutputName",
                           "SimStart", "SimStop", "CSimStart", "CSimStop", "Calculate",
                           "CCalculate", "Configure", "CConfigure"}));
    EXPECT_TRUE(d->ConfigureBtn->isEnabled());
    // Another library through the file box replaces the list.
    TDialogScript script;
    script.ExpectOpenFile(QString(), Fake("user_underscore"));
    d->ImportBtn->click();
    EXPECT_EQ(d->FunctionMemo->toPlainText().split(QLatin1Char('\n')),
              QStringList({"NumInputs = 2", "NumOutputs = 1", "Calculate"}));
    EXPECT_FALSE(d->ConfigureBtn->isEnabled());
    d->OKBtn->click();
  });
  EXPECT_EQ(dll.Dll().DllName, Fake("user_underscore"));
  EXPECT_EQ(dll.Bench.Component().OutputCount, 1);
}

TEST_F(UserLibraryDialog, EmptyDialogInEachLanguage) {
  const char* files[] = {"Keine DLL-Datei geladen.", "No DLL file loaded.", ""};
  const char* lists[] = {"Keine Funktionen importiert.", "No functions imported.", ""};
  const char* titles[] = {"DLL-Import", "DLL import", "Import DLL"};
  for (uint8_t language = 0; language < 3; ++language) {
    Language = language;
    TComponentBench b("TBTDLL");
    const int32_t result = RunDllDialog(b.As<TBTDLL>(), [&](TDLLDlg* d) {
      EXPECT_EQ(d->windowTitle(), QString::fromUtf8(titles[language]));
      EXPECT_EQ(d->FileLabel->text(), QString::fromUtf8(files[language]));
      EXPECT_EQ(d->FunctionMemo->toPlainText(), QString::fromUtf8(lists[language]));
      EXPECT_FALSE(d->ConfigureBtn->isEnabled());
      d->CancelBtn->click();
    });
    EXPECT_EQ(result, 2);
  }
}

TEST_F(UserLibraryDialog, ConfigureStaysOnCancelConfigureCOnlyOnOk) {
  Loaded dll("user_log", 6);
  RunDllDialog(dll.Dll(), [](TDLLDlg* d) {
    d->ConfigureBtn->click();
    d->CancelBtn->click();
  });
  EXPECT_EQ(dll.Log(), std::vector<int>({4006})) << "the extended array is changed in place";
  const int32_t result = RunDllDialog(dll.Dll(), [](TDLLDlg* d) {
    d->ConfigureBtn->click();
    d->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  // On OK the double array replaces the extended one, so the library's double view wins.
  EXPECT_EQ(dll.Log(), std::vector<int>({4006, 14006}));
}
