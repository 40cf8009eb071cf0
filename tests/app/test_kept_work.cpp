// An end without a question (the program's answer to SIGTERM and SIGINT) keeps unsaved work in
// a file of its own in the program folder: the next start names it and opens it on Yes, and no
// run start overwrites it. A project without changes keeps nothing.
#include <QDir>
#include <QFile>
#include <QTest>

#include "platform/ini_file.h"
#include "tests/app/user_journey.h"
#include "tests/support/dialog_script.h"

namespace {

class KeptWorkTest : public TUserJourney {
 protected:
  QStringList KeptFiles() const {
    return QDir(FDir.path()).entryList({QStringLiteral("Kept_*.prj")}, QDir::Files);
  }

  QByteArray Bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Ends the program as a signal does, and waits until its windows are gone.
  void EndWithoutQuestion() {
    Form().CloseWithoutQuestion();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form().isVisible(); }, 5000));
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }

  // Starts the program, lets the script answer the offer and makes the main window active.
  TForm1& StartAndAnswer(const TDialogScript& script) {
    TForm1& form = Start();
    form.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 5000)) << "nothing was offered";
    Activate();
    return form;
  }

  QString KeptSetting() const {
    const TIniFile settings(Path(QStringLiteral("Settings/EXPKAL.INI")));
    return settings.ReadString(QStringLiteral("KeptWork"), QStringLiteral("File"), QString());
  }
};

TEST_F(KeptWorkTest, EndDuringARunKeepsTheChangeForTheNextStart) {
  TForm1& form = Launch();
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  form.cbSpeed->setCurrentIndex(1);
  QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  EndWithoutQuestion();

  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
  const QString keptFile = Path(kept[0]);
  EXPECT_EQ(KeptSetting(), keptFile);
  const QByteArray keptBytes = Bytes(keptFile);
  EXPECT_TRUE(keptBytes.startsWith(QByteArray("\x02\x00\x00\x2a\x00", 5)));

  {
    // The next start names the file and opens it on Yes.
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(keptFile), IDYES);
    TForm1& again = StartAndAnswer(script);
    EXPECT_EQ(again.ProjectFile, keptFile);
    EXPECT_EQ(CircuitBytes(*again.TopSheet), circuit);
  }
  EXPECT_EQ(KeptSetting(), QString()) << "offered once";

  // A run start writes its backup beside it and leaves the kept file as it was.
  TForm1& again = Form();
  const QString backup = Path(QStringLiteral("Backup.prj"));
  QFile::remove(backup);
  again.cbSpeed->setCurrentIndex(1);
  QTest::keyClick(KeyTarget(&again), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  EXPECT_TRUE(QFile::exists(backup));
  QTest::keyClick(KeyTarget(&again), Qt::Key_Escape);
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(Bytes(keptFile), keptBytes);
}

TEST_F(KeptWorkTest, NoChangeKeepsNothingAndNoIsNotAskedAgain) {
  // An end with nothing unsaved writes no file.
  Launch();
  EndWithoutQuestion();
  EXPECT_TRUE(KeptFiles().isEmpty());
  EXPECT_EQ(KeptSetting(), QString());

  // No leaves the kept file where it is, and the start after asks no more.
  AddComponent(*Launch().TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  EndWithoutQuestion();
  ASSERT_EQ(KeptFiles().size(), 1);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Kept_"), IDNO);
    TForm1& again = StartAndAnswer(script);
    EXPECT_TRUE(again.ProjectFile.isEmpty());
  }
  EXPECT_EQ(KeptFiles().size(), 1);
  EXPECT_EQ(KeptSetting(), QString());
}

}  // namespace
