#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "components/panel_link/yt_recorder.h"
#include "core/stream.h"
#include "panel_instruments/register_instruments.h"
#include "tests/components/panel_link/linked_bench.h"
#include "tests/support/temp_exe_dir.h"

namespace {

constexpr int kRec = 0, kStp = 1, kE1 = 2, kE2 = 3, kPly = 6;

struct Recorder : TLinkedBench {
  Recorder() : TLinkedBench("TBTGraf") {}
  TBTGraf& C() { return Bench.As<TBTGraf>(); }
  TFPGraf& E() { return As<TFPGraf>(); }
  // Wires input i as a sheet would (the pin end then counts as connected).
  void Wire(int i, Extended v) {
    Bench.Set(i, v);
    Bench.Component().Inputs[i].Connected() = true;
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) C().OnRecordTimer();
  }
};

}  // namespace

TEST(YtRecorder, PlaybackOptionSetsThePinsAndTravelsInTheRecord) {
  Recorder r;
  TBTGraf& c = r.C();
  EXPECT_EQ(c.FrontClassName(), "TFPGraf");
  EXPECT_EQ(NamesOf(c.Inputs), QStringList({"|REC", "|STP", "E1", "E2", "E3", "E4"}));
  EXPECT_EQ(c.OutputCount, 0);
  c.SetAllowPlayback(true);
  EXPECT_EQ(NamesOf(c.Inputs), QStringList({"|REC", "|STP", "E1", "E2", "E3", "E4", "|PLY"}));
  EXPECT_EQ(NamesOf(c.Outputs), QStringList({"REC", "PLY", "O4", "O3", "O2", "O1"}));
  auto copy = r.Bench.RoundTrip();
  auto* back = dynamic_cast<TBTGraf*>(copy.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->AllowPlayback);
  EXPECT_EQ(NamesOf(back->Outputs), NamesOf(c.Outputs));

  // A flag that contradicts the pin counts is refused rather than stepping missing pins.
  QByteArray record = r.Bench.Record();
  ASSERT_EQ(record.back(), char(0x09));  // true
  record[record.size() - 1] = char(0x08);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTGraf"), record), EReadError);
}

TEST(YtRecorder, TimebaseSetsTheUpdateDividerAndTheTimerInterval) {
  Recorder r;
  struct Case {
    int16_t index;
    int divider, interval;
  };
  r.Wire(kE1, 1);
  r.Bench.Start();
  for (const Case& k : {Case{0, 100, 1}, Case{5, 2, 50}, Case{6, 1, 100}, Case{9, 1, 1000},
                        Case{16, 1, 60000}}) {
    r.E().TimebaseIndex = k.index;
    r.C().StartRecording();
    EXPECT_EQ(r.C().UpdateDivider(), k.divider) << k.index;
    EXPECT_EQ(r.E().SampleTimer.interval(), k.interval) << k.index;
    EXPECT_TRUE(r.E().SampleTimer.isActive());
    r.C().StopRecording();
    EXPECT_FALSE(r.E().SampleTimer.isActive());
  }
}

TEST(YtRecorder, RecordsWiredChannelsOnTimerTicksBetweenTheEdges) {
  Recorder r;
  r.C().SetAllowPlayback(true);
  r.Wire(kE1, 1.5);
  r.Bench.Open(kE2);
  r.Bench.SetDigital(kRec, false).SetDigital(kStp, false).SetDigital(kPly, false);
  r.Bench.Start();
  r.E().TimebaseIndex = 6;
  r.Pulse(kRec);
  ASSERT_TRUE(r.C().Active());
  EXPECT_EQ(r.E().ControlFrame->StatusLabel->text(), "REC");
  r.Bench.Step();
  EXPECT_TRUE(r.Bench.High(0));  // REC
  EXPECT_FALSE(r.Bench.High(1));
  r.Tick();
  r.Wire(kE1, -2);
  r.Tick(2);
  const auto& points = r.E().Channels[0];
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].X, 0);  // the first sample at counter 0
  EXPECT_EQ(points[1].Y, -2);
  EXPECT_DOUBLE_EQ(points[2].X, 2 * r.E().SampleTime);
  EXPECT_TRUE(r.E().Channels[1].empty());  // not wired
  EXPECT_EQ(r.Bench.Read(5), -2);          // O1 passes E1 through
  // A second falling edge on |REC is ignored while recording.
  r.Pulse(kRec);
  EXPECT_EQ(r.E().Channels[0].size(), 3u);
  r.Pulse(kStp);
  EXPECT_FALSE(r.C().Active());
  EXPECT_EQ(r.E().ControlFrame->StatusLabel->text(), "STOP");
  EXPECT_FALSE(r.E().Running);

  // Playback replays from the left edge of the view and stops after the data.
  r.E().Graf->SetRange(0, 10, -5, 5);
  r.Pulse(kPly);
  ASSERT_TRUE(r.C().Playing());
  r.Bench.Step();
  EXPECT_TRUE(r.Bench.High(1));  // PLY
  EXPECT_TRUE(r.E().Graf->PlayCursor->isVisibleTo(&r.E()));
  r.Tick();
  EXPECT_EQ(r.Bench.Read(5), 1.5);
  r.Tick(2);
  EXPECT_EQ(r.Bench.Read(5), -2);
  r.Tick();  // no point left
  EXPECT_FALSE(r.C().Active());
  EXPECT_EQ(r.E().Channels[0].size(), 3u);  // playback keeps the recording
}

TEST(YtRecorder, LongSampleTimesTakeASampleEveryFewMinuteTicks) {
  Recorder r;
  r.Wire(kE1, 3);
  r.Bench.Start();
  r.E().TimebaseIndex = 16;  // 300 s
  r.C().StartRecording();
  r.Tick(4);
  EXPECT_TRUE(r.E().Channels[0].empty());
  r.Tick();
  EXPECT_EQ(r.E().Channels[0].size(), 1u);
  r.Tick(5);
  EXPECT_EQ(r.E().Channels[0].size(), 2u);
}

TEST(YtRecorder, NothingWiredRecordsNothing) {
  Recorder r;
  r.Bench.Start();
  r.C().StartRecording();
  const double xMax = r.E().Graf->XScale->XMax;
  r.Tick(20);
  for (const auto& ch : r.E().Channels) EXPECT_TRUE(ch.empty());
  EXPECT_EQ(r.E().Graf->XScale->XMax, xMax);
}

TEST(YtRecorder, StopSavesIntoTheDataFolderUnderASafeUniqueName) {
  TTempExeDir exe;
  ASSERT_TRUE(QDir(exe.Path()).mkpath("Data"));
  const QString data = exe.Path("Data") + '/';
  const double when = 46000.5 + 3723.0 / 86400;  // 12:00 plus 1:02:03
  const QString date = QDate(1899, 12, 30).addDays(46000).toString("dd.MM.yyyy");
  struct Case {
    const char* prefix;
    bool overwrite;
    QString name;
  };
  for (const Case& k : {Case{"Lauf", false, "Lauf " + date + " 13_02_03.GRF"},
                        Case{"Lauf", true, "Lauf.GRF"},
                        Case{"a:b", true, "a.b.GRF"},
                        Case{"../../etc/x", true, "____etc_x.GRF"}}) {
    EXPECT_EQ(TBTGraf::ExportFileName(data, k.prefix, k.overwrite, when), data + k.name)
        << k.prefix;
  }
  // A name in use gets a counter instead of being overwritten.
  QFile used(data + "Lauf " + date + " 13_02_03.GRF");
  ASSERT_TRUE(used.open(QIODevice::WriteOnly));
  used.close();
  EXPECT_EQ(TBTGraf::ExportFileName(data, "Lauf", false, when),
            data + "Lauf " + date + " 13_02_03 (2).GRF");

  // Through the component: two recordings with overwrite off give two files.
  Recorder r;
  r.Wire(kE1, 1);
  r.Bench.Start();
  r.E().FilePrefix = "Test";
  for (int i = 0; i < 2; ++i) {
    r.C().StartRecording();
    r.Tick(3);
    r.C().StopRecording();
  }
  const QStringList files = QDir(data).entryList({"Test *.GRF"});
  EXPECT_EQ(files.size(), 2) << files.join(", ").toStdString();
  EXPECT_TRUE(r.C().SaveError.isEmpty());
  // A playback saves nothing; a failing save is kept for one report.
  r.E().FilePrefix = "Test";
  QDir(data).removeRecursively();
  r.C().StartRecording();
  r.Tick();
  r.C().StopRecording();
  EXPECT_FALSE(r.C().SaveError.isEmpty());
}

TEST(YtRecorder, ARunLoadsTheImportFileAndKeepsItsNameAsWritten) {
  TTempExeDir exe;
  ASSERT_TRUE(QDir(exe.Path()).mkpath("Data"));
  Recorder r;
  r.Wire(kE1, 1);
  r.Bench.Start();
  r.C().StartRecording();
  r.Tick(3);
  r.C().StopRecording();
  r.E().SaveGrf(exe.Path("Data/kurve.grf"));
  r.Bench.Stop();

  // Found in the data folder for the run; the element still names it as its user did.
  r.E().ImportFile = "kurve.grf";
  r.C().PrepareRun();
  EXPECT_TRUE(r.E().LoadedAtStart);
  EXPECT_EQ(r.E().ImportFile, "kurve.grf");
}
