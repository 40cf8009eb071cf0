/*
 * Drives TBTSampler components on a TComponentBench: pin layout and defaults, each component's
 * temporary file, recording input frames every Interval into the sample file, playing frames back
 * once or in a loop, an absent sample file, frame timing at a fine step rate, the stored record
 * and the property dialog. The TwoChannels helper prepares a two-channel sampler with a 100 ms
 * interval. Each test then starts the bench, raises RUN and steps, moving the shared clock with
 * TComponentBench::Advance. P/R high records, with REC high; P/R low plays back, with PLY high.
 * SampleValues reads a file back as channel values, frame after frame.
 */
#include <QFile>
#include <QSpinBox>

#include "components/services/recorder.h"
#include "core/property_dialog.h"
#include "tests/components/services/services_fixtures.h"

namespace test_sampler {

namespace {

using Sampler = ServicesTest;
using SamplerDialog = ServicesDialogTest;

// Two channels: inputs RUN, P/R, E1, E2; outputs from the top REC, PLY, A1, A2.
constexpr int32_t kRun = 0, kPR = 1, kE1 = 2, kE2 = 3;
// Output indices count from the bottom, so REC, the first output from the top, is index 3.
constexpr int32_t kA2 = 0, kA1 = 1, kPly = 2, kRec = 3;

struct TwoChannels {
  // Bench is built before this body runs, so Sampler() already reaches the component; RUN low and
  // P/R high leave it idle and set to record.
  TwoChannels() : Bench("TBTSampler") {
    Sampler().SetChannels(2);
    Sampler().Interval = 100;
    // A Windows-form name with a DATA folder; the recording and playback tests show it resolved to
    // the Data folder beside the executable, whatever the letter case.
    Sampler().SampleFileName = ExeDir + QStringLiteral("DATA\\SAMPLE.SMP");
    Bench.SetDigital(kRun, false).SetDigital(kPR, true).Set(kE1, 0).Set(kE2, 0);
  }
  TBTSampler& Sampler() { return Bench.As<TBTSampler>(); }
  // Steps every ms for the given time, the inputs following f(step).
  void Steps(int32_t n, int64_t ms = 1) {
    // Each pass steps first and advances afterwards, so the first step sees the current time and n
    // passes cover n * ms of clock.
    for (int32_t i = 0; i < n; ++i) {
      Bench.Step();
      TComponentBench::Advance(ms);
    }
  }
  TComponentBench Bench;
};

TEST_F(Sampler, ConstructionAndPins) {
  TComponentBench b("TBTSampler");
  TIOBauteil& c = b.Component();
  EXPECT_EQ(c.GetTypeCaption(), QStringLiteral("Sampler"));
  EXPECT_EQ(c.Prefix, QStringLiteral("SMP"));
  EXPECT_EQ(c.HelpContext, 18575);
  // Four channels by default: RUN and P/R plus E1 to E4 in, and four outputs plus PLY and REC out.
  ASSERT_EQ(c.InputCount, 6);
  ASSERT_EQ(c.OutputCount, 6);
  const char* ins[] = {"RUN", "P/R", "E1", "E2", "E3", "E4"};
  const char* outs[] = {"A4", "A3", "A2", "A1", "PLY", "REC"};  // output 0 is the lowest
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(c.Inputs[i].Name(), QString::fromLatin1(ins[i]));
    EXPECT_EQ(c.Outputs[i].Name(), QString::fromLatin1(outs[i]));
  }
  auto& s = b.As<TBTSampler>();
  EXPECT_EQ(s.Interval, 1000);
  EXPECT_TRUE(s.LoopPlayback);
  EXPECT_FALSE(s.UseFile);
  // The temporary file exists as soon as the component is built, before any run.
  EXPECT_TRUE(QFile::exists(s.TempFileName));
  EXPECT_TRUE(QFileInfo(s.TempFileName).fileName().startsWith(QStringLiteral("SMP")));
  // The hint always ends with the interval and names the sample file only when UseFile is set.
  EXPECT_TRUE(c.GetHint().endsWith(QStringLiteral("\rT = 1000 ms")));
  s.UseFile = true;
  EXPECT_TRUE(c.GetHint().endsWith(QStringLiteral("\rSAMPLE.SMP\rT = 1000 ms")));
  const QString temp = s.TempFileName;
  { TComponentBench gone(b.RoundTrip()); }
  EXPECT_TRUE(QFile::exists(temp));  // another component's file is not touched
}

TEST_F(Sampler, TemporaryFileGoesWithTheComponent) {
  QString temp;
  {
    TComponentBench b("TBTSampler");
    temp = b.As<TBTSampler>().TempFileName;
    EXPECT_TRUE(QFile::exists(temp));
  }
  // Destroying the bench removes its component's temporary file.
  EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(Sampler, RecordsFramesAtTheIntervalAndKeepsThemInTheSampleFile) {
  // The sample file's folder must exist for the recording to be kept.
  QDir().mkpath(Exe.Path("Data"));
  TwoChannels t;
  t.Sampler().UseFile = true;
  t.Bench.Start();
  // With RUN still low, a step records nothing and REC stays low.
  t.Bench.Step();
  EXPECT_FALSE(t.Bench.High(kRec));
  t.Bench.SetDigital(kRun, true);
  // E1 follows i and E2 is -i/2; frames are taken in the step where RUN rose and every 100 ms
  // after, giving (0, -0), (100, -50) and (200, -100).
  for (int32_t i = 0; i < 250; ++i) {  // 250 ms: samples at 0, 100 and 200 ms
    t.Bench.Set(kE1, i).Set(kE2, -i * 0.5L);
    t.Steps(1);
    EXPECT_TRUE(t.Bench.High(kRec));
    EXPECT_FALSE(t.Bench.High(kPly));
    EXPECT_EQ(t.Bench.Out(kA1), i);  // recording passes the inputs through
  }
  // RUN falling ends the recording in the same step.
  t.Bench.SetDigital(kRun, false).Step();
  EXPECT_FALSE(t.Bench.High(kRec));
  // "Data" stands for the "DATA" the file name asks for.
  EXPECT_EQ(SampleValues(Exe.Path("Data/SAMPLE.SMP")),
            (std::vector<double>{0, -0, 100, -50, 200, -100}));
}

TEST_F(Sampler, StopDuringRecordingKeepsTheRecording) {
  QDir().mkpath(Exe.Path("Data"));
  TwoChannels t;
  t.Sampler().UseFile = true;
  t.Bench.Start();
  t.Bench.SetDigital(kRun, true).Set(kE1, 1.5L).Set(kE2, 2.5L);
  // 150 ms gives frames at 0 and 100 ms, both holding the constant inputs 1.5 and 2.5; Stop then
  // ends the recording without RUN falling.
  t.Steps(150);
  t.Bench.Stop();
  EXPECT_FALSE(t.Bench.High(kRec));
  EXPECT_FALSE(t.Bench.High(kPly));
  EXPECT_EQ(SampleValues(Exe.Path("Data/SAMPLE.SMP")), (std::vector<double>{1.5, 2.5, 1.5, 2.5}));
}

TEST_F(Sampler, PlaysOnceThenPassesThrough) {
  QDir().mkpath(Exe.Path("Data"));
  // Written in lower case while the stored name asks for DATA\SAMPLE.SMP.
  WriteSampleFile(Exe.Path("Data/sample.smp"), {1, 2, 3, 4});
  TwoChannels t;
  t.Sampler().UseFile = true;
  t.Sampler().LoopPlayback = false;
  // P/R low selects playback; E1 and E2 hold 7 and 8 so pass-through can be told apart from the
  // file's frames.
  t.Bench.Set(kE1, 7).Set(kE2, 8).SetDigital(kPR, false);
  t.Bench.Start();
  // The first frame (1, 2) is played in the step where RUN rose.
  t.Bench.SetDigital(kRun, true).Step();
  EXPECT_TRUE(t.Bench.High(kPly));
  EXPECT_FALSE(t.Bench.High(kRec));
  EXPECT_EQ(t.Bench.Out(kA1), 1);
  EXPECT_EQ(t.Bench.Out(kA2), 2);
  TComponentBench::Advance(100);
  t.Bench.Step();
  EXPECT_EQ(t.Bench.Out(kA1), 3);
  EXPECT_EQ(t.Bench.Out(kA2), 4);
  TComponentBench::Advance(99);
  t.Bench.Step();
  EXPECT_TRUE(t.Bench.High(kPly));  // the data ends only at the next sample
  // At 200 ms, one interval after the last frame, playback ends.
  TComponentBench::Advance(1);
  t.Bench.Step();
  EXPECT_FALSE(t.Bench.High(kPly));
  // In the following step the outputs pass E1 and E2 through again.
  t.Bench.Step();
  EXPECT_EQ(t.Bench.Out(kA1), 7);
  EXPECT_EQ(t.Bench.Out(kA2), 8);
  // The stored name now points where the file was found.
  EXPECT_EQ(QFileInfo(t.Sampler().SampleFileName).fileName(), QStringLiteral("sample.smp"));
}

TEST_F(Sampler, LoopRepeatsNFramesEveryNIntervals) {
  // Three frames of two channels, each second value ten times the first.
  WriteSampleFile(Exe.Path("loop.smp"), {1, 10, 2, 20, 3, 30});
  TwoChannels t;
  t.Sampler().UseFile = true;
  t.Sampler().SampleFileName = Exe.Path("loop.smp");
  t.Bench.SetDigital(kPR, false);
  t.Bench.Start();
  t.Bench.SetDigital(kRun, true);
  std::vector<double> seen;
  // Eight samples 100 ms apart run through the three frames and wrap back to the first, with PLY
  // high throughout, since LoopPlayback is on by default.
  for (int32_t sample = 0; sample < 8; ++sample) {
    t.Bench.Step();
    seen.push_back(double(t.Bench.Out(kA1)));
    EXPECT_EQ(t.Bench.Out(kA2), t.Bench.Out(kA1) * 10);
    EXPECT_TRUE(t.Bench.High(kPly));
    TComponentBench::Advance(100);
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 1, 2, 3, 1, 2}));
}

TEST_F(Sampler, EmptySampleFile) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    TwoChannels t;
    t.Sampler().UseFile = true;
    t.Sampler().SampleFileName = Exe.Path("missing.smp");  // copies nothing: empty playback
    t.Sampler().LoopPlayback = loop;
    t.Bench.Set(kE1, 4).SetDigital(kPR, false);
    t.Bench.Start();
    t.Bench.Step();
    // Before RUN rises, playback mode passes E1 through.
    EXPECT_EQ(t.Bench.Out(kA1), 4);
    t.Bench.SetDigital(kRun, true).Set(kE1, 5);
    // After 250 ms the looping sampler still plays, holding the 4 it had before RUN; the single
    // pass has ended.
    t.Steps(250);
    EXPECT_EQ(t.Bench.High(kPly), loop);
    // Looping keeps the outputs; ended playback follows the inputs again.
    EXPECT_EQ(t.Bench.Out(kA1), loop ? 4 : 5);
  }
}

TEST_F(Sampler, OneFramePerSecondAtTenKilohertz) {
  TwoChannels t;
  t.Sampler().Interval = 1000;
  t.Bench.Start();
  t.Bench.SetDigital(kRun, true);
  std::vector<int32_t> frameSteps;
  // Each step adds 100 000 counter ticks, 0.1 ms, so 35 000 steps span 3.5 s and a 1000 ms
  // interval takes frames at steps 0, 10 000, 20 000 and 30 000, where E1 equals the step number.
  for (int32_t step = 0; step < 35'000; ++step) {  // 3.5 s at 10 kHz
    t.Bench.Set(kE1, step);
    t.Bench.Step();
    TComponentBench::Clock().Counter += 100'000;  // 0.1 ms
  }
  t.Bench.SetDigital(kRun, false).Step();
  // Without UseFile the frames go to the temporary file; opening it checks it is readable before
  // SampleValues reads it.
  QFile temp(t.Sampler().TempFileName);
  ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
  temp.close();
  const auto values = SampleValues(t.Sampler().TempFileName);
  ASSERT_EQ(values.size(), 8u);  // four frames of two channels
  EXPECT_EQ(values[0], 0);  // taken in the step where RUN rose
  EXPECT_EQ(values[2], 10'000);
  EXPECT_EQ(values[4], 20'000);
  EXPECT_EQ(values[6], 30'000);
}

TEST_F(Sampler, RecordRoundTrip) {
  TwoChannels t;
  auto& s = t.Sampler();
  s.SetChannels(3);
  s.Interval = 250;
  s.UseFile = true;
  s.LoopPlayback = false;
  s.SampleFileName = QStringLiteral("C:\\Mess\\ofen.smp");
  const QByteArray record = t.Bench.Record();
  // The record ends with the sampler's fields followed by the file name's bytes.
  EXPECT_TRUE(record.endsWith(Bytes({0x02, 0x03, 0x03, 0xFA, 0x00, 0x09, 0x08, 0x06, 16}) +
                              QByteArrayLiteral("C:\\Mess\\ofen.smp")));
  TComponentBench copy(t.Bench.RoundTrip());
  auto& back = copy.As<TBTSampler>();
  EXPECT_EQ(back.Channels(), 3);
  // Three channels plus PLY and REC give five outputs.
  EXPECT_EQ(copy.Component().OutputCount, 5);
  EXPECT_EQ(back.Interval, 250);
  EXPECT_TRUE(back.UseFile);
  EXPECT_FALSE(back.LoopPlayback);
  EXPECT_EQ(back.SampleFileName, s.SampleFileName);
  // Writing the copy reproduces the original bytes exactly.
  EXPECT_EQ(copy.Record(), record);

  QByteArray bad = record;
  // The two bytes after the pattern's first byte are overwritten; a record with this interval must
  // make reading throw EReadError.
  bad[record.indexOf(Bytes({0x03, 0xFA, 0x00})) + 1] = char(0xE9);  // 1001 ms
  bad[record.indexOf(Bytes({0x03, 0xFA, 0x00})) + 2] = char(0x03);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTSampler"), bad), EReadError);
}

TEST_F(SamplerDialog, DialogRowsSetChannelsAndInterval) {
  TComponentBench b("TBTSampler");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->HelpContext, 18575);
    auto* channels = Row<TSpinProp>(d, 0);
    auto* interval = Row<TSpinProp>(d, 1);
    ASSERT_NE(channels, nullptr);
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->Caption, QStringLiteral("Abtastrate [ms]"));
    EXPECT_EQ(Row<TCheckProp>(d, 2)->Caption, QStringLiteral("Wiedergabeschleife"));
    EXPECT_EQ(Row<TCheckProp>(d, 3)->Caption, QStringLiteral("Aufzeichnung in Datei"));
    EXPECT_EQ(Row<TSaveFileProp>(d, 4)->Caption, QStringLiteral("Datei [*.smp]"));
    channels->Ed()->Spin->setValue(16);
    interval->Ed()->Spin->setValue(20);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  // Sixteen channels plus the two control pins give 18 of each.
  EXPECT_EQ(b.Component().InputCount, 18);
  EXPECT_EQ(b.Component().OutputCount, 18);
  EXPECT_EQ(b.As<TBTSampler>().Interval, 20);
}

}  // namespace

}  // namespace test_sampler
