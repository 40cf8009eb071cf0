// The update check: the listing parser, and the updater window against a real FTP server on
// loopback (python's pyftpdlib) that answers with the maker's DOS-style listing.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/globals.h"
#include "editor/update_check.h"
#include "platform/ini_file.h"
#include "tests/support/dialog_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/source_path.h"

namespace {

const QString kUpdate = QStringLiteral("Kalvoran-Expert40(Update).exe");
// A DOS-style listing line with an MM-DD-YY date, a 12-hour time, the size in bytes and the name;
// 12-24-09 is read as 24 December 2009.
const char* const kListed =
    "12-24-09  10:30AM              1536000 Kalvoran-Expert40(Update).exe";

TEST(UpdateListing, FindsTheFirstLineInTheLayoutAndSkipsOthers) {
  struct Case {
    QStringList lines;
    bool found;
    QDate date;
    qint64 size;
  };
  // The first case skips the readme line and takes the next one. The failing cases are month 13, a
  // size that is not a number, another file name and an empty listing.
  const Case cases[] = {
      {{"01-02-10  09:00AM                 2048 readme.txt", kListed}, true, {2009, 12, 24},
       1536000},
      // The name in any letter case.
      {{"03-05-11  01:15PM                  512 KALVORAN-EXPERT40(UPDATE).EXE"}, true,
       {2011, 3, 5}, 512},
      // A line naming the file in another layout is passed over, not an error.
      {{"drwxr-xr-x 1 ftp ftp 1536000 Dec 24 2009 Kalvoran-Expert40(Update).exe", kListed}, true,
       {2009, 12, 24}, 1536000},
      {{"13-45-09  10:30AM              1536000 Kalvoran-Expert40(Update).exe"}, false, {}, 0},
      {{"12-24-09  10:30AM                 many Kalvoran-Expert40(Update).exe"}, false, {}, 0},
      {{"12-24-09  10:30AM              1536000 other.exe"}, false, {}, 0},
      {{}, false, {}, 0},
  };
  for (const Case& c : cases) {
    QDate date;
    // Starts at -1 so that a found result has to write the size.
    qint64 size = -1;
    EXPECT_EQ(ParseUpdateListing(c.lines, kUpdate, date, size), c.found) << c.lines.join('|').toStdString();
    if (c.found) {
      EXPECT_EQ(date, c.date);
      EXPECT_EQ(size, c.size);
    }
  }
}

TEST(UpdateSettings, ServerAndLoginComeFromTheSettingsOnly) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("EXPKAL.INI"));
  EXPECT_FALSE(TUpdateServer::FromSettings(ini).Offered());
  ini.WriteString("Update", "Server", "ftps://updates.example/");
  ini.WriteString("Update", "User", "kal");
  ini.WriteString("Update", "Password", "pw");
  const TUpdateServer server = TUpdateServer::FromSettings(ini);
  EXPECT_TRUE(server.Offered());
  EXPECT_EQ(server.User, "kal");
  // The file is looked for in the UPDATE folder, with the parentheses percent-encoded as %28 and
  // %29.
  EXPECT_EQ(server.FileUrl(kUpdate),
            "ftps://updates.example/UPDATE/Kalvoran-Expert40%28Update%29.exe");
}

class UpdateCheck : public ::testing::Test {
 protected:
  // Creates the UPDATE folder and the default listing, then starts the loopback server with its
  // home folder and login. It waits until the server prints "port N" and builds the URL from that
  // port.
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(FHome.isValid());
    QDir(FHome.path()).mkpath("UPDATE");
    Listing({kListed});
    FServer.start("/usr/bin/python3", {SourcePath("tests/editor/update_server.py"), FHome.path(),
                                       "kal", "geheim"});
    while (!FServer.canReadLine())
      ASSERT_TRUE(FServer.waitForReadyRead(20000)) << FServer.readAllStandardError().toStdString();
    const QList<QByteArray> words = FServer.readLine().trimmed().split(' ');
    ASSERT_EQ(words.value(0), "port");
    Server.Url = QStringLiteral("ftp://127.0.0.1:%1/").arg(QString::fromLatin1(words.value(1)));
    Server.User = "kal";
    Server.Password = "geheim";
  }
  // Tests change the global Language, so it is set back to 0 here.
  void TearDown() override {
    FServer.kill();
    FServer.waitForFinished();
    Language = 0;
  }

  // Writes the lines, each ending in CR LF, to listing.txt in the folder passed to the server.
  void Listing(const QList<const char*>& lines) {
    QFile f(FHome.filePath("listing.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const char* line : lines) f.write(QByteArray(line) + "\r\n");
  }

  // A program file dated that day.
  QString ProgramDated(QDate day) {
    const QString path = FProgram.filePath("kalvoran40");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the program file's modification date is compared with the listed date; the time is set
    // to noon.
    EXPECT_TRUE(f.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
    return path;
  }

  // Uses the system locale's short format, as the labels do, so the expectations hold under any
  // locale.
  static QString Short(QDate d) { return QLocale::system().toString(d, QLocale::ShortFormat); }

  TUpdateServer Server;
  QTemporaryDir FHome;
  QTemporaryDir FProgram;
  QProcess FServer;
};

TEST_F(UpdateCheck, ANewerUpdateIsRecommendedAnEqualOrOlderOneIsUpToDate) {
  struct Case {
    QDate program;
    uint8_t language;
    const char* status;
    bool newer;
  };
  // Against the update of 24 December 2009, a program from 1 December or 30 November is older. The
  // same day or a later one counts as up to date. The language code selects the status text.
  for (const Case& c : {Case{{2009, 12, 1}, 0, "Aktualisierung empfohlen!", true},
                        Case{{2009, 12, 24}, 0, "+++ aktuell +++", false},  // the same day
                        Case{{2010, 1, 5}, 1, "+++ up-to-date +++", false},
                        Case{{2009, 11, 30}, 2, "Mise à jour recommandé!", true}}) {
    // An empty script, so no message box is expected during the check.
    TDialogScript noBoxes;
    Language = c.language;
    TIUpdater updater(Server, ProgramDated(c.program));
    EXPECT_EQ(updater.L_PrgDatum->text(), Short(c.program));
    updater.B_SucheUpdatesClick();
    EXPECT_EQ(updater.L_UpdateDatum->text(), Short({2009, 12, 24}));
    // 1536000 bytes divided by 1024 gives 1500 kB.
    EXPECT_EQ(updater.L_UpdateSize->text(), "1500 kB");
    EXPECT_EQ(updater.L_Status->text(), QString::fromUtf8(c.status));
    EXPECT_TRUE(updater.B_Download->isEnabled());
    EXPECT_TRUE(updater.B_SucheUpdates->isEnabled());
    EXPECT_EQ(updater.UpdateIsNewer(), c.newer);
  }
}

TEST_F(UpdateCheck, AMalformedLineIsSkippedAndAMissingUpdateShowsQuestionMarks) {
  // The first line names the update but is malformed and the second names another file, so no
  // update is found.
  Listing({"garbage Kalvoran-Expert40(Update).exe", "01-02-10  09:00AM   2048 readme.txt"});
  TDialogScript noBoxes;
  TIUpdater updater(Server, ProgramDated({2009, 1, 1}));
  updater.B_SucheUpdatesClick();
  EXPECT_EQ(updater.L_UpdateDatum->text(), "???");
  EXPECT_EQ(updater.L_UpdateSize->text(), "???");
  EXPECT_FALSE(updater.B_Download->isEnabled());
  EXPECT_EQ(updater.L_Status->text(), "+++ aktuell +++");
  EXPECT_FALSE(updater.UpdateIsNewer());
}

TEST_F(UpdateCheck, AWrongLoginReportsNoConnection) {
  Server.Password = "falsch";
  TIUpdater updater(Server, ProgramDated({2009, 1, 1}));
  TDialogScript script;
  // The wrong login is reported in a message box, which the script confirms with OK; the labels
  // keep their question marks.
  script.ExpectMessage("Es kann keine Verbindung zum Server aufgebaut werden.", IDOK);
  updater.B_SucheUpdatesClick();
  EXPECT_EQ(updater.L_UpdateDatum->text(), "???");
  EXPECT_FALSE(updater.B_Download->isEnabled());
}

TEST_F(UpdateCheck, TheUpdateIsNamedWithItsChecksumNeverFetchedOrStarted) {
  QFile sum(FHome.filePath("UPDATE/" + kUpdate + ".sha256"));
  ASSERT_TRUE(sum.open(QIODevice::WriteOnly));
  sum.write("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08  " +
            kUpdate.toLatin1() + "\n");
  sum.close();
  // An empty update file next to its checksum file on the server.
  QFile(FHome.filePath("UPDATE/" + kUpdate)).open(QIODevice::WriteOnly);
  TIUpdater updater(Server, ProgramDated({2009, 1, 1}));
  updater.B_SucheUpdatesClick();
  // Created after the search, so the expected message belongs to the download click.
  TDialogScript script;
  script.ExpectMessage("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08", IDOK);
  updater.B_DownloadClick();
  // The download only shows the checksum; nothing is written into the program folder.
  EXPECT_FALSE(QFile::exists(FProgram.filePath(kUpdate)));
}

}  // namespace
