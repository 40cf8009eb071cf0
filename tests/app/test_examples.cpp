// Every example as a new user meets it on a machine without the hardware: opened in the real
// main window, run for a second (F9), stopped (Escape), run briefly and stopped again, then
// closed or saved. Runs alone change nothing a save would keep, so closing asks nothing; and a save after
// them keeps every stored file name as it was written, with no path of this machine in its place.
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>

#include "tests/app/main_window_fixture.h"
#include "tests/app/user_journey.h"
#include "tests/support/dialog_script.h"
#include "tests/support/source_path.h"

namespace {

class EveryExample : public TDeviceJourneyFixture, public testing::WithParamInterface<std::string> {
 protected:
  // The first run is long enough for the display ticks and the slower timers; the second one
  // only has to start and stop, where what the first run left could be taken for the record.
  static constexpr int kFirstRunMs = 1000, kSecondRunMs = 150;

  QString Name() const { return QString::fromStdString(GetParam()); }

  // Opens the example.
  void Open() { ASSERT_NO_FATAL_FAILURE(OpenExample(Name())); }

  // Runs the open example for ms milliseconds in "Slow" mode, from the keyboard as a user does.
  // Devices whose hardware or library is missing may warn at the start: that is theirs to say,
  // and not what is checked here.
  void RunFor(int ms) {
    TForm1& form = Form();
    form.cbSpeed->setCurrentIndex(1);
    TDialogScript warnings([](const std::string&) {});
    Activate();
    QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
    ASSERT_TRUE(SimRunning);
    QTest::qWait(ms);
    Activate();
    QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
    ASSERT_FALSE(SimRunning);
  }

  void OpenAndRunTwice() {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(RunFor(kFirstRunMs));
    EXPECT_FALSE(Form().HasUnsavedChanges()) << "changed by the first run";
    ASSERT_NO_FATAL_FAILURE(RunFor(kSecondRunMs));
  }
};

// The file names a project file stores, with how often each is stored: every typed string
// that ends in an extension. A name written elsewhere in the record, or resolved to a path of
// this machine, shows as a name missing and one added.
std::map<std::string, int> StoredFileNames(const QByteArray& file) {
  static const QRegularExpression kFileName(QStringLiteral(R"(\.[A-Za-z][A-Za-z0-9]{0,3}$)"));
  constexpr char kString = 6;  // the typed value's tag, then a length byte
  std::map<std::string, int> names;
  for (qsizetype at = 0; at + 2 <= file.size(); ++at) {
    if (file[at] != kString) continue;
    const QByteArray text = file.mid(at + 2, uint8_t(file[at + 1]));
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 32; });
    if (text.size() == uint8_t(file[at + 1]) && printable &&
        kFileName.match(QString::fromLatin1(text)).hasMatch())
      ++names[text.toStdString()];
  }
  return names;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_P(EveryExample, QuittingAfterRunsAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenAndRunTwice());
  TDialogScript none;
  EXPECT_TRUE(Close()) << "the program asked to save a project that only ran";
}

TEST_P(EveryExample, SavingAfterRunsKeepsTheProjectAsItWasOpened) {
  ASSERT_NO_FATAL_FAILURE(Open());
  TForm1& form = Form();
  // Saved at once, the project is what this program stores of it here (the panel's place on
  // this screen included).
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_S, Qt::ControlModifier);
  const QByteArray opened = Contents(Path(Name()));
  ASSERT_NO_FATAL_FAILURE(RunFor(kFirstRunMs));
  ASSERT_NO_FATAL_FAILURE(RunFor(kSecondRunMs));
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_S, Qt::ControlModifier);

  const auto stored = StoredFileNames(Contents(SourcePath(QStringLiteral("examples/") + Name())));
  const QByteArray saved = Contents(Path(Name()));
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_EQ(StoredFileNames(saved), stored);
  EXPECT_FALSE(saved.contains(FDir.path().toLatin1())) << "a path of this machine was saved";
  // The user library's functions keep their user array in the project, which a run may change.
  if (GetParam() != "user_library.prj") {
    EXPECT_TRUE(saved == opened) << "the runs changed what a save stores";
  }
  TDialogScript none;
  EXPECT_TRUE(Close());
}

// Examples travel: the files they name are named relative to the project (or looked up as data
// files), never by a path of the machine that wrote them.
TEST_P(EveryExample, NamesItsFilesRelativeToTheProject) {
  static const QRegularExpression kDrive(QStringLiteral(R"(^[A-Za-z]:[\\/])"));
  for (const auto& [name, count] :
       StoredFileNames(Contents(SourcePath(QStringLiteral("examples/") + Name())))) {
    const QString text = QString::fromStdString(name);
    EXPECT_FALSE(text.startsWith(u'/') || kDrive.match(text).hasMatch()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryExample, testing::ValuesIn(ExampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.size() - 4);
                         });

namespace {

// The examples that need a device this machine lacks, run as a new user runs them: no box
// stops the run, and the status bar names the devices that did not open.
class HardwareExample : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    // No COM port of the examples reaches a device here, whatever this machine's /dev holds.
    QByteArray ports = "[Ports]\r\n";
    for (int n = 1; n <= 16; ++n)
      ports += "COM" + QByteArray::number(n) + "=" + QFile::encodeName(Path("no-tty")) + "\r\n";
    WriteFile(QStringLiteral("Settings/SerialPorts.ini"), ports);
  }

  // Opens the example and starts it (slow mode); no box may show.
  void Run(const QString& name) {
    ASSERT_NO_FATAL_FAILURE(OpenExample(name));
    TForm1& form = Form();
    form.cbSpeed->setCurrentIndex(1);
    TDialogScript none;
    Activate();
    QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
    ASSERT_TRUE(SimRunning);
    Cycles(form, 20);
    EXPECT_TRUE(SimRunning) << "the run goes on without the device";
  }

  // The names the status bar gives the example's devices: designation and device name.
  QStringList DeviceNames() {
    QStringList names;
    for (TBTHardware* hw : All<TBTHardware>(*Form().TopSheet, "TBTHardware"))
      names << hw->Prefix + QString::number(hw->Number) + u' ' + hw->Device->Name;
    return names;
  }

  QString StatusText() { return Form().statusBar()->currentMessage(); }
};

}  // namespace

TEST_F(HardwareExample, TheStatusBarNamesEveryDeviceThatDidNotOpen) {
  for (const char* example : {"serial_sensors.prj", "serial_io.prj", "serial_meter.prj",
                              "com_lines.prj", "parallel_port.prj", "ppi_8255.prj",
                              "k8055.prj"}) {
    SCOPED_TRACE(example);
    ASSERT_NO_FATAL_FAILURE(Run(QString::fromLatin1(example)));
    const QString status = StatusText();
    EXPECT_TRUE(status.startsWith(
        QStringLiteral("Ohne Verbindung (Anschluss oder Treiberbibliothek nicht geöffnet): ")))
        << status.toStdString();
    for (const QString& device : DeviceNames())
      EXPECT_TRUE(status.contains(device)) << device.toStdString() << " not in \""
                                           << status.toStdString() << '"';
    StopRun(Form());
    EXPECT_TRUE(StatusText().isEmpty()) << "a stopped run names nothing";
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
    QFile::remove(Path(QString::fromLatin1(example)));
  }
}

TEST_F(HardwareExample, TheStatusBarSpeaksTheCurrentLanguageAndNamesNoDeviceThatOpened) {
  WriteFile(QStringLiteral("SPRACHE.INI"), "[Sprache]\r\nSprache=1\r\n");
  ASSERT_NO_FATAL_FAILURE(Run(QStringLiteral("k8055.prj")));
  EXPECT_EQ(StatusText().toStdString(),
            ("Not connected (port or driver library could not be opened): " +
             DeviceNames().join(QStringLiteral(", ")))
                .toStdString());
  StopRun(Form());
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  QFile::remove(Path(QStringLiteral("k8055.prj")));
  // With the maker's library (its fake) in the program folder the board opens.
  UseFakeLibrary(QStringLiteral("libK8055D.so"));
  ASSERT_NO_FATAL_FAILURE(Run(QStringLiteral("k8055.prj")));
  EXPECT_TRUE(StatusText().isEmpty()) << StatusText().toStdString();
  StopRun(Form());
}
