#include <vector>

#include "components/logic/flip_flops.h"
#include "platform/ini_file.h"
#include "tests/components/logic/logic_fixtures.h"

namespace {

struct FlipFlopRow {
  const char* Class;
  const char* Caption[3];
  const char* Prefix[3];
  std::vector<const char*> InputNames;
  int32_t Help;
  bool StartQ;
};

const FlipFlopRow kFlipFlops[] = {
    {"TBTRSFF", {"RS-FlipFlop", "RS-FF", "RS-FF"}, {"RS", "RS", "RS"}, {"S", "R"}, 18300, false},
    {"TBTRSFFZ",
     {"RS-FF\r(zustandsgest.)", "RS-FF\rwith clock", "RS-FF\ravec horloge"},
     {"RSZ", "RSC", "RSC"}, {"1S", "C1", "1R"}, 18305, true},
    {"TBTRSFFF",
     {"RS-FF\r(flankengest.)", "RS-FF\r(master-slave)", "RS-FF\r(maître-esclave)"},
     {"RSF", "RS-MS", "RS-MS"}, {"/S", "1S", "|C1", "1R", "/R"}, 18310, true},
    {"TBTJKFF",
     {"JK-FlipFlop\r(master-slave)", "JK-FF\r(master-slave)", "JK-FF\r(maître-esclave)"},
     {"JK", "JK", "JK"}, {"/S", "1J", "|C1", "1K", "/R"}, 18315, true},
    {"TBTDFFZ",
     {"D-FF\r(zustandsgest.)", "D-FF\r(transparent latch)", "Latch D-FF\r(transparent)"},
     {"DZ", "DL", "LT"}, {"1D", "C1"}, 18320, true},
    {"TBTDFFF",
     {"D-FF\r(flankengest.)", "D-FF\r(master-slave)", "D-FF\r(maître-esclave)"},
     {"DF", "D-MS", "D-MS"}, {"/S", "1D", "|C1", "/R"}, 18325, false},
};

using FlipFlops = LogicTest;

// One step: the level of every input (index order), then the expected Q.
struct FFStep {
  std::vector<int> In;
  bool Q;
};

void RunSteps(TComponentBench& b, const std::vector<FFStep>& steps) {
  for (size_t k = 0; k < steps.size(); ++k) {
    for (size_t i = 0; i < steps[k].In.size(); ++i)
      b.SetDigital(static_cast<int32_t>(i), steps[k].In[i] != 0);
    b.Step();
    EXPECT_EQ(b.High(1), steps[k].Q) << "step " << k;
    EXPECT_EQ(b.High(0), !steps[k].Q) << "step " << k << ", /Q";
  }
}

TEST_F(FlipFlops, ConstructionAndRunStartFollowTheTable) {
  for (const FlipFlopRow& row : kFlipFlops) {
    SCOPED_TRACE(row.Class);
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t language) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(row.Caption[language]));
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix[language]));
      // The prefix stays what it was at construction.
      Language = (language + 1) % 3;
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix[language]));
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    ASSERT_EQ(c.InputCount, static_cast<int32_t>(row.InputNames.size()));
    for (int32_t k = 0; k < c.InputCount; ++k)
      EXPECT_EQ(c.Inputs[k].Name(), QString::fromLatin1(row.InputNames[k]));
    ASSERT_EQ(c.OutputCount, 2);
    EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("/Q"));
    EXPECT_EQ(c.Outputs[1].Name(), QStringLiteral("Q"));
    EXPECT_EQ(c.HelpContext, row.Help);
    EXPECT_FALSE(c.Editable);
    EXPECT_FALSE(c.TimeDriven);
    EXPECT_EQ(c.GetUserText(), c.GetTypeCaption().replace(QLatin1Char('\r'), QLatin1Char(' ')));

    b.Start();
    EXPECT_EQ(b.Out(1), row.StartQ ? 5.0L : 0.0L) << "Q at run start";
    EXPECT_EQ(b.Out(0), row.StartQ ? 0.0L : 5.0L) << "/Q at run start";
    EXPECT_EQ(dynamic_cast<TBTFlipFlop&>(c).State, row.StartQ);
  }
}

TEST_F(FlipFlops, PlainRs) {
  TComponentBench b("TBTRSFF");
  b.Start();
  RunSteps(b, {{{1, 0}, true},
          {{0, 0}, true},
          {{1, 1}, false},  // R wins
          {{0, 0}, false},
          {{0, 1}, false},
          {{1, 0}, true}});
}

TEST_F(FlipFlops, ClockedRs) {
  TComponentBench b("TBTRSFFZ");  // 1S, C1, 1R
  b.Start();
  RunSteps(b, {{{0, 1, 1}, false},
          {{1, 1, 1}, false},  // both high: no change
          {{1, 0, 0}, false},  // clock low: ignored
          {{0, 0, 1}, false},
          {{1, 1, 0}, true},
          {{1, 0, 1}, true},
          {{0, 1, 0}, true}});
}

TEST_F(FlipFlops, DLatchFollowsWhileClockHigh) {
  TComponentBench b("TBTDFFZ");  // 1D, C1
  b.Start();
  RunSteps(b, {{{0, 1}, false},
              {{1, 1}, true},
              {{0, 0}, true},  // clock low: holds
              {{0, 0}, true},
              {{0, 1}, false},
              {{1, 0}, false}});
}

TEST_F(FlipFlops, JkTogglesOnTheFallingEdge) {
  TComponentBench b("TBTJKFF");  // /S, 1J, |C1, 1K, /R
  b.Start();
  RunSteps(b, {{{1, 1, 0, 1, 1}, true},
          {{1, 1, 1, 1, 1}, true},  // rising edge: master takes J and K
          {{1, 1, 0, 1, 1}, false},  // falling edge: toggle
          {{1, 1, 0, 1, 1}, false},
          {{1, 1, 1, 1, 1}, false},
          {{1, 1, 0, 1, 1}, true},
          // J and K changing while the clock stays high do not count.
          {{1, 1, 1, 0, 1}, true},  // rising: J=1, K=0
          {{1, 0, 1, 1, 1}, true},
          {{1, 0, 0, 1, 1}, true},  // falling: set (Q already high)
          {{1, 0, 1, 1, 1}, true},  // rising: J=0, K=1
          {{1, 1, 1, 0, 1}, true},
          {{1, 1, 0, 0, 1}, false}});  // falling: reset
}

TEST_F(FlipFlops, AsynchronousResetWinsAndBlocksTheClock) {
  for (const char* cls : {"TBTJKFF", "TBTRSFFF", "TBTDFFF"}) {
    SCOPED_TRACE(cls);
    TComponentBench b(QString::fromLatin1(cls));
    const int32_t n = b.Component().InputCount;
    const int32_t r = n - 1;
    b.Start();
    b.SetBits(0, n, (1u << n) - 1);  // everything high, clock high
    b.Step();
    b.SetDigital(r, false).SetDigital(0, false);
    b.Step();
    EXPECT_FALSE(b.High(1)) << "/R low forces Q low at once, over /S low";
    b.SetDigital(0, true);
    b.SetDigital(2, false);  // a falling edge during the reset
    b.Step();
    EXPECT_FALSE(b.High(1));
    b.SetDigital(r, true);
    b.Step();
    EXPECT_FALSE(b.High(1)) << "the edge seen during the reset is not acted on later";
    b.SetDigital(0, false);
    b.Step();
    EXPECT_TRUE(b.High(1)) << "/S low sets";
  }
}

TEST_F(FlipFlops, MasterSlaveRsAndD) {
  TComponentBench rs("TBTRSFFF");  // /S, 1S, |C1, 1R, /R
  rs.Start();
  RunSteps(rs, {{{1, 0, 1, 1, 1}, true},   // rising: 1R -> master low
           {{1, 0, 0, 0, 1}, false},  // falling: slave takes it
           {{1, 1, 1, 1, 1}, false},  // rising with both: 1R wins
           {{1, 0, 0, 0, 1}, false},
           {{1, 1, 1, 0, 1}, false},  // rising: 1S -> master high
           {{1, 0, 1, 1, 1}, false},  // still high: no effect
           {{1, 0, 0, 0, 1}, true}});

  // The D value at the rising edge counts, not its value at the falling edge.
  TComponentBench d("TBTDFFF");  // /S, 1D, |C1, /R
  d.Start();
  RunSteps(d, {{{1, 1, 0, 1}, false},
          {{1, 1, 1, 1}, false},
          {{1, 0, 1, 1}, false},
          {{1, 0, 0, 1}, true},
          {{1, 0, 1, 1}, true},
          {{1, 1, 0, 1}, false}});
}

// Master-slave outputs are written only when Q changes; the others write in every step.
TEST_F(FlipFlops, MasterSlaveWritesOnlyOnChange) {
  for (const auto& [cls, everyStep] :
       std::vector<std::pair<const char*, bool>>{{"TBTJKFF", false},
                                                 {"TBTDFFF", false},
                                                 {"TBTRSFFF", false},
                                                 {"TBTRSFF", true},
                                                 {"TBTDFFZ", true}}) {
    TComponentBench b(QString::fromLatin1(cls));
    b.Start();
    b.Step();
    b.Component().Outputs[1].Value = 1.25L;
    b.Step();
    EXPECT_EQ(b.Out(1) == 1.25L, !everyStep) << cls;
  }
}

// The clock level of the previous run's last step survives stop and start: a clock high at
// run start is a rising edge only when the previous run ended with it low.
TEST_F(FlipFlops, LastClockSurvivesStopAndStart) {
  for (bool endedHigh : {false, true}) {
    TComponentBench b("TBTJKFF");
    b.SetDigital(1, false).SetDigital(3, true);  // J low, K high
    b.SetDigital(2, false);
    b.Start();
    b.Step();
    b.SetDigital(2, endedHigh);
    b.Step();
    b.Stop();
    b.LevelPath = QStringLiteral("ELSEWHERE");  // no retained state: Q high, master empty
    b.SetDigital(2, true);
    b.Start();
    b.Step();
    b.SetDigital(2, false);
    b.Step();
    EXPECT_EQ(b.High(1), endedHigh) << (endedHigh ? "no edge, Q stays high"
                                                  : "rising edge took K, falling edge resets");
  }
}

struct StateRow {
  const char* Class;
  std::vector<std::pair<const char*, const char*>> Keys;  // key, value written
  std::function<void(TBTFlipFlop&)> Change;              // puts a non-default state
  bool OutputsWrittenByLoad;
};

TEST_F(FlipFlops, RetainedStateComesBackAfterStopAndStart) {
  const StateRow rows[] = {
      {"TBTRSFF", {{"Q", "1"}}, [](TBTFlipFlop& f) { f.State = true; }, false},
      {"TBTRSFFZ", {{"Q", "0"}}, [](TBTFlipFlop& f) { f.State = false; }, false},
      {"TBTDFFZ", {{"Q", "0"}}, [](TBTFlipFlop& f) { f.State = false; }, false},
      {"TBTRSFFF", {{"Q", "0"}, {"Qinternal", "0"}},
       [](TBTFlipFlop& f) {
         f.State = false;
         dynamic_cast<TBTRSFFF&>(f).StateInternal = false;
       },
       true},
      {"TBTJKFF", {{"Q", "0"}, {"J1internal", "1"}, {"K1internal", "1"}},
       [](TBTFlipFlop& f) {
         f.State = false;
         dynamic_cast<TBTJKFF&>(f).MasterJ = true;
         dynamic_cast<TBTJKFF&>(f).MasterK = true;
       },
       true},
      {"TBTDFFF", {{"Q", "1"}, {"Qinternal", "1"}},
       [](TBTFlipFlop& f) {
         f.State = true;
         dynamic_cast<TBTDFFF&>(f).StateInternal = true;
       },
       true},
  };
  for (const StateRow& row : rows) {
    SCOPED_TRACE(row.Class);
    TComponentBench b(QString::fromLatin1(row.Class), 4);
    b.LevelPath = QStringLiteral("MAIN_M1");
    auto& ff = b.As<TBTFlipFlop>();
    b.Start();
    row.Change(ff);
    b.Stop();
    for (const auto& [key, value] : row.Keys)
      EXPECT_EQ(ConfigParserValue(b.StateFile(), b.Section(), QString::fromLatin1(key)),
                QString::fromLatin1(value))
          << key << " in [" << b.Section().toStdString() << "]";
    EXPECT_TRUE(b.Section().startsWith(QStringLiteral("MAIN_M1.")));
    EXPECT_TRUE(b.Section().endsWith(QStringLiteral("4")));

    b.Start();  // SimStart resets, LoadState brings the bits back
    TComponentBench fresh(QString::fromLatin1(row.Class), 4);
    row.Change(fresh.As<TBTFlipFlop>());
    EXPECT_EQ(ff.State, fresh.As<TBTFlipFlop>().State);
    if (auto* jk = dynamic_cast<TBTJKFF*>(&ff)) {
      EXPECT_TRUE(jk->MasterJ);
      EXPECT_TRUE(jk->MasterK);
    }
    if (auto* rs = dynamic_cast<TBTRSFFF*>(&ff)) {
      EXPECT_FALSE(rs->StateInternal);
    }
    if (auto* d = dynamic_cast<TBTDFFF*>(&ff)) {
      EXPECT_TRUE(d->StateInternal);
    }
    if (row.OutputsWrittenByLoad) {
      EXPECT_EQ(b.High(1), ff.State) << "Q written by the load";
      EXPECT_EQ(b.High(0), !ff.State);
    }
  }
}

TEST_F(FlipFlops, NoSectionMeansRunStartValues) {
  for (const FlipFlopRow& row : kFlipFlops) {
    TComponentBench b(QString::fromLatin1(row.Class));
    {
      TIniFile other(b.StateFile());
      other.WriteBool(QStringLiteral("MAIN.XY1"), QStringLiteral("Q"), !row.StartQ);
      ASSERT_TRUE(other.UpdateFile());
    }
    b.Start();
    EXPECT_EQ(b.As<TBTFlipFlop>().State, row.StartQ) << row.Class;
    EXPECT_EQ(b.High(1), row.StartQ) << row.Class;
  }
}

// A default JK flip-flop's record, hand-assembled from the component record.
TEST_F(FlipFlops, RecordBytesOfAJkFlipFlop) {
  QByteArray fixture = Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // version, X, Y
                              0x02, 0x05, 0x02, 0x02, 0x08,                    // 5 in, 2 out
                              0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,        // inversion flags
                              0x08, 0x06, 26});                                // not adjustable
  fixture.append("JK-FlipFlop (master-slave)");
  TComponentBench b("TBTJKFF");
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  auto read = TComponentBench::ReadRecord(QStringLiteral("TBTJKFF"), fixture);
  ASSERT_NE(dynamic_cast<TBTJKFF*>(read.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TBTJKFF*>(read.get())->Inputs[2].Name(), QStringLiteral("|C1"));
}

TEST_F(FlipFlops, RecordsRoundTripAndRefuseOtherPinCounts) {
  for (const FlipFlopRow& row : kFlipFlops) {
    SCOPED_TRACE(row.Class);
    TComponentBench b(QString::fromLatin1(row.Class));
    b.Invert(0).InvertOutput(1);
    b.Component().SetMirrored(true);
    TComponentBench copy(b.RoundTrip());
    EXPECT_EQ(copy.Record(), b.Record());
    EXPECT_TRUE(copy.Component().Inputs[0].Inverted);

    b.Component().SetInputCount(1);
    EXPECT_THROW(TComponentBench::ReadRecord(QString::fromLatin1(row.Class), b.Record()),
                 EReadError);
  }
}

}  // namespace
