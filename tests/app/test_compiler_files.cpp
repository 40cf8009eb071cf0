// The stand-alone compiler with the program's own hooks: a project holding every component class
// that names a file, one inside a macro, and front-panel elements that name files, compiled into
// a new folder through the compiler dialog of the real main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include "app/libraries.h"
#include "app/library_hooks.h"
#include "components/logic/memories.h"
#include "components/panel_link/media_components.h"
#include "components/panel_link/register_panel_link.h"
#include "components/services/file_components.h"
#include "components/services/recorder.h"
#include "components/services/register_services.h"
#include "components/services/sound.h"
#include "components/services/user_library.h"
#include "editor/compiler.h"
#include "editor/macro.h"
#include "panel/design.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/value_table.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/fake_media.h"

namespace {

class CompilerFiles : public TUserJourney {
 protected:
  void SetUp() override {
    TUserJourney::SetUp();
    UseClasses({RegisterLogicClasses, RegisterServiceClasses, RegisterPanelLinkClasses});
    QDir(FDir.path()).mkpath(QStringLiteral("quellen"));
  }
  void TearDown() override {
    CompilerHooks = TCompilerHooks{};
    NamedFileClasses().clear();
    RunningProgramFile = QStringLiteral("/proc/self/exe");
    TUserJourney::TearDown();
  }

  // No sound or video device is touched: the media player's element opens nothing here.
  TFakeMediaGuard FMedia;

  // A file of the test's source folder holding its own name; written unless `missing`.
  QString Source(const char* name, bool missing = false) {
    const QString path = Path(QStringLiteral("quellen/") + QLatin1String(name));
    if (!missing) WriteFile(QStringLiteral("quellen/") + QLatin1String(name), name);
    return path;
  }

  template <class T>
  static T& Only(TPlatine& sheet, const char* className) {
    auto found = All<T>(sheet, className);
    if (found.size() != 1 || !found[0]) throw std::runtime_error(className);
    return *found[0];
  }

  // The components, one below the other on the top sheet, none selected.
  static TPlatine& Place(TForm1& form, std::initializer_list<const char*> classes) {
    TDraft d;
    int32_t y = 200;
    for (const char* cls : classes) {
      d.Add(cls, {300, y});
      y += 1000;
    }
    return d.PasteInto(*form.TopSheet);
  }

  // Compiles into `target` with the dialog's compile button; the status lines it showed.
  static QStringList Compile(TForm1& form, const QString& target) {
    QStringList status;
    QTimer::singleShot(0, [&] {
      form.CompilerDlg->CompilePath->setText(target);
      form.CompilerDlg->FileEdit->setText(QStringLiteral("anlage"));
      form.CompilerDlg->CompileBtn->click();
      status = form.CompilerDlg->StatusTexts();
      form.CompilerDlg->close();
    });
    form.Compilieren1Click();
    return status;
  }
};

TEST_F(CompilerFiles, EveryFileThatComponentsAndElementsNameIsCopied) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  RunningProgramFile = Source("programm");

  TPlatine& sheet = Place(form, {"TBTSound", "TBTMediaPlayer", "TBTDLL", "TBTFileRead", "TBTROM",
                                 "TBTRAM", "TBTSampler", "TBTProjektor", "TBTGraf", "TBTTabelle"});

  Only<TBTSound>(sheet, "TBTSound").FileName = Source("klang.wav");
  ElementOf<TMediPlayer>(&Only<TBTMediaPlayer>(sheet, "TBTMediaPlayer")).FileName = Source("film.mp4");
  Only<TBTDLL>(sheet, "TBTDLL").DllName = Source("libnutzer.so");
  Only<TBTFileRead>(sheet, "TBTFileRead").FileName = Source("bytes.bin");
  auto& rom = Only<TBTMemory>(sheet, "TBTROM");
  rom.AutoLoad = true;
  rom.ContentFile = Source("rom.hex");
  auto& ram = Only<TBTMemory>(sheet, "TBTRAM");
  ram.AutoLoad = false;  // a content file not read at the start is not needed
  ram.ContentFile = Source("ram.hex");
  auto& sampler = Only<TBTSampler>(sheet, "TBTSampler");
  sampler.UseFile = true;
  sampler.SampleFileName = Source("fehlt.dat", true);
  ElementOf<TProjektor>(&Only<TBTProjektor>(sheet, "TBTProjektor")).Pictures =
      QStringList{Source("bild1.png"), Source("bild2.jpg")};
  ElementOf<TFPGraf>(&Only<TIOBauteil>(sheet, "TBTGraf")).ImportFile = Source("kurve.grf");
  auto& table = ElementOf<TTabelle>(&Only<TIOBauteil>(sheet, "TBTTabelle"));
  table.WordTemplate = Source("bericht.dot");
  table.ExcelTemplate = Source("liste.xlt");
  // A logo of the panel, and a component inside a macro.
  auto* logo = dynamic_cast<TLogo*>(Frontplatte->Root->AddElement(QStringLiteral("TLogo")));
  ASSERT_NE(logo, nullptr);
  logo->Dateiname = Source("logo.bmp");
  auto macro = NewObject<TMakro>();
  macro->SetSheet(std::make_unique<TPlatine>());
  TPlatine& inner = *macro->Sheet();
  sheet.AddObject(std::move(macro));
  static_cast<TBTFileReadLine*>(AddComponent(inner, "TBTFileReadLine", {200, 200}))->FileName =
      Source("zeilen.txt");

  const QString target = Path(QStringLiteral("ziel/"));
  const QStringList status = Compile(form, target);
  ASSERT_FALSE(status.isEmpty());
  for (const char* file : {"klang.wav", "film.mp4", "libnutzer.so", "bytes.bin", "rom.hex",
                           "bild1.png", "bild2.jpg", "kurve.grf", "bericht.dot", "liste.xlt", "logo.bmp",
                           "zeilen.txt"}) {
    EXPECT_TRUE(status.contains(QLatin1String(file) + " ... OK")) << file;
    QFile copy(target + QLatin1String(file));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << file;
    EXPECT_EQ(copy.readAll(), QByteArray(file));
  }
  EXPECT_FALSE(QFile::exists(target + "ram.hex"));
  // The missing sample file is reported.
  EXPECT_TRUE(status.contains("fehlt.dat ... *** FEHLER ***"));
  EXPECT_EQ(status.last(), "Fertig. 1 Fehler") << status.join('\n').toStdString();
}

TEST_F(CompilerFiles, FilesAreTakenWhereTheProjectFindsThem) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  RunningProgramFile = Source("programm");
  const QString project = Path(QStringLiteral("projekt/"));
  const QString elsewhere = Path(QStringLiteral("anderswo/"));
  for (const QString& folder : {project, elsewhere}) QDir().mkpath(folder + "daten");
  // The example library under the names the loader tries for a stored "x.dll".
  const QString library = QCoreApplication::applicationDirPath() + "/libuser_example.so";
  ASSERT_TRUE(QFile::copy(library, project + "librechner.so"));
  ASSERT_TRUE(QFile::copy(library, project + "messen.so"));
  WriteFile(QStringLiteral("projekt/klang.wav"), "im Projekt");
  WriteFile(QStringLiteral("projekt/daten/werte.txt"), "im Projekt");
  // The working folder holds other files of the same names.
  WriteFile(QStringLiteral("anderswo/klang.wav"), "woanders");
  WriteFile(QStringLiteral("anderswo/daten/werte.txt"), "woanders");

  TPlatine& sheet = Place(form, {"TBTDLL", "TBTDLL", "TBTSound", "TBTFileRead"});
  const auto dlls = All<TBTDLL>(sheet, "TBTDLL");
  ASSERT_EQ(dlls.size(), 2u);
  dlls[0]->LoadDll(project + "rechner.dll");
  dlls[1]->LoadDll(project + "messen.DLL");
  for (TBTDLL* dll : dlls) ASSERT_TRUE(dll->Dll().Loaded()) << dll->DllName.toStdString();
  Only<TBTSound>(sheet, "TBTSound").FileName = QStringLiteral("klang.wav");
  Only<TBTFileRead>(sheet, "TBTFileRead").FileName = QStringLiteral("daten\\werte.txt");
  SaveAs(form, project + "anlage.prj");

  const QString workingFolder = QDir::currentPath();
  QDir::setCurrent(elsewhere);
  const QString target = Path(QStringLiteral("ziel/"));
  const QStringList status = Compile(form, target);
  QDir::setCurrent(workingFolder);

  for (const auto& [copied, source] :
       {std::pair{"librechner.so", "librechner.so"}, {"messen.so", "messen.so"},
        {"klang.wav", "klang.wav"}, {"werte.txt", "daten/werte.txt"}}) {
    EXPECT_TRUE(status.contains(QLatin1String(copied) + " ... OK")) << copied;
    QFile copy(target + QLatin1String(copied)), original(project + QLatin1String(source));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copied;
    ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << source;
    EXPECT_EQ(copy.readAll(), original.readAll()) << copied;
  }
  // Nothing is listed that this system does not have, such as a port driver of another one.
  EXPECT_EQ(status.last(), "Fertig.") << status.join('\n').toStdString();
}

TEST_F(CompilerFiles, DevicesTakeTheLibrariesTheirDriversLoad) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  RegisterAllLibraries();
  RunningProgramFile = Source("programm");
  // The program folder holds the libraries as the user supplies them; the K8061's is missing.
  for (const char* library : {"libFTLib.so", "libK8D.so"})
    WriteFile(QString::fromLatin1(library), library);

  TDraft d;
  int32_t y = 200;
  for (const char* device : {"TRoboInterface", "TK8000", "TUIO88", "TK8061"}) {
    d.AddHardware(NewDevice(QString::fromLatin1(device)), {300, y});
    y += 1500;
  }
  d.PasteInto(*form.TopSheet);
  const QString target = Path(QStringLiteral("ziel/"));
  const QStringList status = Compile(form, target);

  for (const char* copied : {"libFTLib.so", "libK8D.so"}) {
    EXPECT_TRUE(status.contains(QString::fromLatin1(copied).toLower() + " ... OK")) << copied;
    QFile copy(target + QLatin1String(copied));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copied;
    EXPECT_EQ(copy.readAll(), QByteArray(copied));
  }
  // The missing one is named as the user would supply it; the converter on libftdi and the
  // Windows files of the K8000 and K8061 are no part of it.
  EXPECT_TRUE(status.contains("libk8061.so ... *** FEHLER ***")) << status.join('\n').toStdString();
  for (const QString& line : status)
    for (const char* foreign : {"uio88", "k8e.exe", "dlportio", "mpusbapi", ".dll"})
      EXPECT_FALSE(line.contains(QLatin1String(foreign))) << line.toStdString();
  EXPECT_EQ(status.last(), "Fertig. 1 Fehler") << status.join('\n').toStdString();
}

// A target whose "Settings" is a file: the hardware INI cannot be written there, and the status
// says so below its error mark, as a failed save does: which file, and why.
TEST_F(CompilerFiles, AHardwareIniThatCannotBeWrittenIsSaidWithTheReason) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  RunningProgramFile = Source("programm");
  const QString target = Path(QStringLiteral("ziel/"));
  ASSERT_TRUE(QDir().mkpath(target));
  WriteFile(QStringLiteral("ziel/Settings"), "keine Ordner");
  const QString ini = target + QStringLiteral("Settings/HARDWARE.INI");
  QSaveFile probe(ini);
  ASSERT_FALSE(probe.open(QIODevice::WriteOnly));

  QStringList status;
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("existiert schon"), IDYES);
    status = Compile(form, target);
  }
  const qsizetype at = status.indexOf(QStringLiteral("HARDWARE.INI ... *** FEHLER ***"));
  ASSERT_GE(at, 0) << status.join('\n').toStdString();
  ASSERT_GT(status.size(), at + 2) << status.join('\n').toStdString();
  EXPECT_EQ(status[at + 1].toStdString(),
            QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(ini).toStdString());
  EXPECT_EQ(status[at + 2], probe.errorString());
  EXPECT_TRUE(status.last().startsWith(QStringLiteral("Fertig. "))) << status.last().toStdString();
}

}  // namespace
