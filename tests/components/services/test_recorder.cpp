/*
 * Tests TBTMesswertRecorder, which appends one line of channel values to a text file in the data
 * folder at each falling edge of |Add, while /RST empties the file or starts a new numbered one.
 * TwoChannels makes a two-channel recorder, rewires the bench and parks |Add low and /RST high, so
 * no edge happens when the run starts. Lines are read back through RecorderLines as lists of
 * fields, and the tests follow file numbering, value and date formats, the prefix kept inside the
 * data folder, records of old and current versions, and the dialog.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSpinBox>

#include "components/services/recorder.h"
#include "core/property_dialog.h"
#include "platform/codec.h"
#include "tests/components/services/services_fixtures.h"

namespace {

using Recorder = ServicesTest;
using RecorderDialog = ServicesDialogTest;

// Two channels: E1, E2, |Add, /RST.
constexpr int32_t kAdd = 2, kReset = 3;

// Creates an empty file; the ASSERT on open leaves only this helper, not the test.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

struct TwoChannels {
  explicit TwoChannels(bool overwrite = true) : Bench("TBTMesswertRecorder") {
    auto& r = Recorder();
    // The channel count is set before Rewire so that kAdd and kReset, 2 and 3, address |Add and
    // /RST.
    r.SetChannels(2);
    r.Overwrite = overwrite;
    Bench.Rewire();
    Bench.SetDigital(kAdd, false).SetDigital(kReset, true);
  }
  TBTMesswertRecorder& Recorder() { return Bench.As<TBTMesswertRecorder>(); }
  // One add pulse: high in one step, low in the next.
  void Add() {
    Bench.SetDigital(kAdd, true).Step();
    // The line is written in this second step, at the falling edge.
    Bench.SetDigital(kAdd, false).Step();
  }
  TComponentBench Bench;
};

TEST_F(Recorder, ConstructionAndPins) {
  const char* prefixes[] = {"Datei", "File", "Fichier"};
  const char* captions[] = {"Messwert-\rRekorder", "Data recorder", "Enregistreur\rde données"};
  for (uint8_t language = 0; language < 3; ++language) {
    Language = language;
    TComponentBench b("TBTMesswertRecorder");
    EXPECT_EQ(b.As<TBTMesswertRecorder>().FilePrefix, QString::fromLatin1(prefixes[language]));
    EXPECT_EQ(b.Component().GetTypeCaption(), QString::fromUtf8(captions[language]));
  }
  Language = 0;
  TwoChannels r;
  TIOBauteil& c = r.Bench.Component();
  EXPECT_EQ(c.Prefix, QStringLiteral("REC"));
  EXPECT_EQ(c.HelpContext, 18560);
  EXPECT_TRUE(c.Editable);
  EXPECT_EQ(c.OutputCount, 0);
  ASSERT_EQ(c.InputCount, 4);
  const char* names[] = {"E1", "E2", "|Add", "/RST"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(c.Inputs[i].Name(), QString::fromLatin1(names[i]));
  // Channel 0 defaults to fixed format, four digits and two decimals, with no prefix or suffix.
  EXPECT_EQ(r.Recorder().Formats[0], (TFormat{ffFixed, 4, 2, {}, {}, false}));
  // The hint's last line is the file prefix in double quotes.
  EXPECT_EQ(c.GetHint().section('\r', -1), QStringLiteral("\"Datei\""));
}

TEST_F(Recorder, NumberedFilesFollowTheLastOne) {
  QDir().mkpath(Exe.Path("DATA"));  // the data folder in another letter case is the same one
  Touch(Exe.Path("DATA/Datei1.TXT"));
  Touch(Exe.Path("DATA/datei2.txt"));
  // With overwrite off the run start takes the number after the highest existing file, ignoring
  // letter case: Datei1 and datei2 exist, so Datei3.TXT is created at once.
  TwoChannels r(false);
  r.Bench.Start();
  EXPECT_EQ(r.Recorder().FileName, Exe.Path("DATA/Datei3.TXT"));
  EXPECT_TRUE(QFile::exists(Exe.Path("DATA/Datei3.TXT")));
  r.Bench.Step();
  r.Bench.SetDigital(kReset, false).Step();  // falling /RST starts the next file
  EXPECT_EQ(r.Recorder().FileName, Exe.Path("DATA/Datei4.TXT"));
  EXPECT_TRUE(QFile::exists(Exe.Path("DATA/Datei4.TXT")));
  r.Bench.Step();  // staying low starts nothing more
  EXPECT_FALSE(QFile::exists(Exe.Path("DATA/Datei5.TXT")));
}

TEST_F(Recorder, FallingAddAppendsOneLine) {
  QDir().mkpath(Exe.Path("Data"));
  TwoChannels r;
  // Channel 1 gets two digits, one decimal, the suffix " V" and an explicit sign, as "+07,5 V"
  // shows.
  r.Recorder().Formats[1] = TFormat{ffFixed, 2, 1, QString(), QStringLiteral(" V"), true};
  r.Bench.Set(0, 12.345L).Set(1, -3.26L);
  r.Bench.Start();
  r.Bench.Step();
  r.Add();
  // The values change here, but the first line was written with 12.345 and -3.26 and is emptied by
  // the truncation below.
  r.Bench.Set(0, 1.0L).SetDigital(kAdd, true).Step();  // a rising edge writes nothing
  r.Bench.SetDigital(kReset, false).SetDigital(kAdd, false).Step();  // /RST low: truncate
  r.Bench.SetDigital(kAdd, true).Step();
  r.Bench.SetDigital(kAdd, false).Step();  // no line while /RST is low
  EXPECT_TRUE(RecorderLines(r.Recorder().FileName).empty());

  r.Bench.SetDigital(kReset, true).Step();
  r.Add();
  r.Bench.Set(1, 7.5L);
  r.Add();
  // With overwrite on the file has the bare prefix, no number.
  const auto lines = RecorderLines(Exe.Path("Data/Datei.TXT"));
  ASSERT_EQ(lines.size(), 2u);
  // The values in their channels' formats, then the time of the platform clock (noon).
  EXPECT_EQ(lines[0].mid(0, 2), QStringList({" 0001,00", "-03,3 V"}));
  EXPECT_EQ(lines[1].mid(0, 2), QStringList({" 0001,00", "+07,5 V"}));
  ASSERT_EQ(lines[0].size(), 3);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^12\\D00\\D00( ?[AP]M)?$")).match(lines[0][2]).hasMatch())
      << lines[0][2].toStdString();
}

TEST_F(Recorder, TextChannelAndDateFields) {
  QDir().mkpath(Exe.Path("Data"));
  TwoChannels r;
  auto& rec = r.Recorder();
  // An unformatted channel writes the text on its input unchanged.
  rec.Formats[0].Flags = ffUnformatted;
  rec.RecordTime = false;
  rec.RecordDate = true;
  // The text is built from Windows-1252 bytes, where C4 is Ä.
  r.Bench.SetText(0, FromAnsi(QByteArray("a\xC4 b"))).Set(1, 2.0L);
  r.Bench.Start();
  r.Bench.Step();
  r.Add();
  const auto lines = RecorderLines(rec.FileName);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 3);
  EXPECT_EQ(lines[0][0], QStringLiteral("aÄ b"));  // the text as it came, in Windows-1252
  EXPECT_EQ(lines[0][1], QStringLiteral(" 0002,00"));
  // 45000 days after 1899-12-30.
  EXPECT_EQ(lines[0][2], QLocale::system().toString(QDate(2023, 3, 15), QLocale::ShortFormat));
}

TEST_F(Recorder, PrefixStaysInTheDataFolder) {
  QDir().mkpath(Exe.Path("Data"));
  TwoChannels r;
  // The path parts of the prefix are not followed: the file stays in the data folder and nothing
  // appears two levels up.
  r.Recorder().FilePrefix = QStringLiteral("../../aus");
  r.Bench.Start();
  r.Bench.Step();
  r.Add();
  EXPECT_EQ(QFileInfo(r.Recorder().FileName).absolutePath(), QFileInfo(Exe.Path("Data")).absoluteFilePath());
  EXPECT_EQ(RecorderLines(r.Recorder().FileName).size(), 1u);
  EXPECT_FALSE(QFile::exists(Exe.Path("aus.TXT")));
}

TEST_F(Recorder, MissingDataFolderLosesTheLineQuietly) {
  // No data folder exists, so the add must neither create the file nor fail the step.
  TwoChannels r;
  r.Bench.Start();
  r.Bench.Step();
  r.Add();
  EXPECT_FALSE(QFile::exists(r.Recorder().FileName));
}

TEST_F(Recorder, RecordsOfEveryVersion) {
  TwoChannels r(false);
  auto& rec = r.Recorder();
  rec.FilePrefix = QStringLiteral("Ofen");
  rec.RecordDate = true;
  rec.Formats[1] = TFormat{ffHex, 4, 0, QStringLiteral("$"), QString(), false};
  TComponentBench copy(r.Bench.RoundTrip());
  auto& back = copy.As<TBTMesswertRecorder>();
  EXPECT_EQ(back.Channels(), 2);
  EXPECT_EQ(back.FilePrefix, QStringLiteral("Ofen"));
  EXPECT_TRUE(back.RecordDate);
  EXPECT_TRUE(back.RecordTime);
  EXPECT_FALSE(back.Overwrite);
  EXPECT_EQ(back.Formats[1], rec.Formats[1]);
  // Writing the read copy gives byte for byte the same record.
  EXPECT_EQ(copy.Record(), r.Bench.Record());

  // The values after the component record: channels, prefix, date, time, overwrite; records
  // before version 40 end there.
  const QByteArray tail = Bytes({0x02, 0x02, 0x06, 0x04, 'O', 'f', 'e', 'n', 0x09, 0x09, 0x08});
  const QByteArray full = r.Bench.Record();
  const qsizetype at = full.indexOf(tail);
  ASSERT_GT(at, 0);
  // Before version 40 the component record also lacked the adjustable flag and the user text.
  const QByteArray user = Bytes({0x08, 0x06, 18}) + ToAnsi(QStringLiteral("Messwert- Rekorder"));
  ASSERT_EQ(full.mid(at - user.size(), user.size()), user);
  TComponentBench old(TComponentBench::ReadRecord(QStringLiteral("TBTMesswertRecorder"),
                                                 full.left(at - user.size()) + tail, 39));
  EXPECT_EQ(old.As<TBTMesswertRecorder>().FilePrefix, QStringLiteral("Ofen"));
  EXPECT_EQ(old.As<TBTMesswertRecorder>().Formats[1], (TFormat{ffFixed, 4, 2, {}, {}, false}));

  QByteArray bad = full;
  // Changing the tail's second byte makes the record unreadable, and reading throws instead of
  // giving a component.
  bad[at + 1] = char(17);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTMesswertRecorder"), bad), EReadError);
}

TEST_F(RecorderDialog, DialogRowsAndChannelCount) {
  TComponentBench b("TBTMesswertRecorder");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->HelpContext, 18560);
    auto* channels = Row<TSpinProp>(d, 0);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->Caption, QStringLiteral("Kanäle"));
    EXPECT_EQ(Row<TEditProp>(d, 1)->Caption, QStringLiteral("Dateipräfix"));
    // Row 6 is the first channel's format, after channels, prefix and four more rows.
    EXPECT_EQ(Row<TFormatProp>(d, 6)->Caption, QStringLiteral("Kanal 1"));
    channels->Ed()->Spin->setValue(3);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  // Three channels give five inputs, and |Add moves to index 3.
  EXPECT_EQ(b.Component().InputCount, 5);
  EXPECT_EQ(b.Component().Inputs[3].Name(), QStringLiteral("|Add"));
}

}  // namespace
