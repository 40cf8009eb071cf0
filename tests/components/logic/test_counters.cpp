/*
 * Tests the eight counter classes of Members against one table of behaviour: falling-edge counting
 * with wrap at both ends, active-low reset and load, the two enables and a carry that shows one
 * step late, a count kept between runs in a state file, and the record and the painted body.
 * OnEveryMember and OnEveryMemberObject run a check once for each Members row. Count reads the Q
 * outputs as a word of the member's width. Pins are addressed by the index enums, so the data
 * inputs of the loadable classes start at D0, after LD.
 */
#include "components/logic/counters.h"

#include <QFile>
#include <QImage>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/support/component_bench.h"

#include <gtest/gtest.h>

namespace {

// Input indices in pin order; D0 and the data inputs after it exist only on loadable classes.
enum : int32_t { CK, RST, UD, ENT, ENP, LD, D0 };
// Output 0 is the carry /RCO; the bits of the count start at index 1.
enum : int32_t { RCO, Q };

// Width is the number of Q bits, Max the terminal count when counting up (15 for four bits, 9 for
// a decade), Loadable whether LD and data inputs exist, and Retained whether the count survives a
// stop through the state file.
struct TMember {
  const char* ClassName;
  int32_t Width;
  int32_t Max;
  bool Loadable;
  bool Retained;
  TMemberTexts Texts;
};

const TMember Members[] = {
    {"TBTCNT4", 4, 15, false, true,
     {"ZBIN", "4-bit Zähler", "Counter\r(4 bit)", "Compteur\r4 bits"}},
    {"TBTCNT8", 8, 255, false, true,
     {"Z8BIN", "8-bit Zähler", "Counter\r(8 bit)", "Compteur\r8 bits"}},
    {"TBTCNT16", 16, 65535, false, true,
     {"Z16BIN", "16-bit Zähler", "Counter\r(16 bit)", "Compteur\r16 bits"}},
    {"TBTCNT4D", 4, 9, false, true,
     {"ZDEK", "4-bit Zähler\r(dekade)", "Decade counter\r(4 bit)", "Compteur décade\r4 bits"}},
    {"TBTCNTLD", 4, 9, true, true,
     {"ZDEKL", "4-bit Zähler\r(dekade, ladbar)",
      "Decade counter\rwith load", "Compteur décade\ravec chargement"}},
    {"TBTCNTL", 4, 15, true, false,
     {"ZBINL", "4-bit Zähler\r(ladbar)",
      "Counter\rwith load (4 bit)", "Compteur avec\rchargement 4 bits"}},
    {"TBTCNTL8", 8, 255, true, true,
     {"Z8BINL", "8-bit Zähler\r(ladbar)",
      "Counter (8 bit)\rwith load", "Compteur avec\rchargement 8 bits"}},
    {"TBTCNTL16", 16, 65535, true, true,
     {"Z16BINL", "16-bit Zähler\r(ladbar)",
      "Counter (16 bit)\rwith load", "Coumpteur 16 bits\ravec chargement"}},
};

class Counters : public LogicTest {};

uint32_t Count(const TComponentBench& b, int32_t width) { return Word(b, Q, width); }

TEST_F(Counters, MembersHaveTheirPinsCaptionsAndSettings) {
  TLanguageGuard german(0);
  OnEveryMemberObject<TBTCounter>(Members, [](const TMember& m, TBTCounter& c) {
    // Loadable classes add LD and Width data inputs to five control inputs: TBTCNTL8 has 6 + 8 =
    // 14.
    const int32_t inputs = m.Loadable ? 6 + m.Width : 5;
    ASSERT_EQ(c.InputCount, inputs);
    ASSERT_EQ(c.OutputCount, m.Width + 1);
    const char* const names[] = {"|CK", "/RST", "U/D", "/ENT", "/ENP", "/LD"};
    ExpectInputNames(c, std::span(names, m.Loadable ? 6 : 5));
    EXPECT_EQ(c.Outputs[RCO].Name(), QStringLiteral("/RCO"));
    ExpectWordOutputNames(c, Q, m.Width);

    // Every member has help context 24000 and starts with count 0, no carry and the clock last
    // seen low.
    ExpectMemberSettings(c, m.Texts, 24000);
    EXPECT_EQ(c.Count, 0);
    EXPECT_FALSE(c.Carry);
    EXPECT_FALSE(c.LastClock);
  });
}

TEST_F(Counters, CountFallingEdgesAndWrapAtBothEnds) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    // Everything but the clock unconnected: reset inactive, counting up, both enables on.
    b.SetDigital(CK, false);
    b.Start();
    b.Step();
    ASSERT_EQ(Count(b, m.Width), 0u);
    // Max + 1 edges in all: the last one wraps to 0, so for a decade counter edge 10 gives 10 % 10
    // = 0.
    for (int32_t n = 1; n <= m.Max + 1; ++n) {
      Pulse(b, CK);
      ASSERT_EQ(Count(b, m.Width), uint32_t(n % (m.Max + 1))) << "after " << n << " edges";
    }
    // Counting down from 0 wraps to Max and then goes on to Max - 1.
    b.SetDigital(UD, false);
    Pulse(b, CK);
    EXPECT_EQ(Count(b, m.Width), uint32_t(m.Max));
    Pulse(b, CK);
    EXPECT_EQ(Count(b, m.Width), uint32_t(m.Max - 1));
  });
}

TEST_F(Counters, OnlyTheFallingEdgeCounts) {
  TComponentBench b("TBTCNT4");
  b.SetDigital(CK, true);
  b.Start();
  b.Step();  // a new component saw the clock low: this is a rising edge
  EXPECT_EQ(Count(b, 4), 0u);
  b.Step(3);  // held high
  EXPECT_EQ(Count(b, 4), 0u);
  b.SetDigital(CK, false).Step();
  EXPECT_EQ(Count(b, 4), 1u);
  b.Step(5);  // held low
  EXPECT_EQ(Count(b, 4), 1u);
}

TEST_F(Counters, ResetHoldsZeroAndTheEdgeOnlyLooksOneStepBack) {
  TComponentBench b("TBTCNT4");
  b.SetDigital(CK, false).SetDigital(RST, true);
  b.Start();
  for (int k = 0; k < 3; ++k) Pulse(b, CK);
  ASSERT_EQ(Count(b, 4), 3u);

  b.SetDigital(RST, false).Step();  // at once, without a clock edge
  EXPECT_EQ(Count(b, 4), 0u);
  // While /RST is held low the count stays 0 whatever the clock does.
  for (int k = 0; k < 3; ++k) {
    Pulse(b, CK);
    EXPECT_EQ(Count(b, 4), 0u);
  }
  // Released in the step where the clock falls: that step counts.
  b.SetDigital(CK, true).Step();
  b.SetDigital(RST, true).SetDigital(CK, false).Step();
  EXPECT_EQ(Count(b, 4), 1u);
}

TEST_F(Counters, CarryShowsOneStepAfterTheTerminalCount) {
  TComponentBench b("TBTCNT4");
  b.SetDigital(CK, false);
  b.Start();
  // 14 edges leave the counter one short of the 4-bit terminal count, 15.
  for (int k = 0; k < 14; ++k) Pulse(b, CK);
  ASSERT_EQ(Count(b, 4), 14u);
  EXPECT_FALSE(b.High(RCO));

  b.SetDigital(CK, true).Step();
  b.SetDigital(CK, false).Step();
  ASSERT_EQ(Count(b, 4), 15u);
  EXPECT_FALSE(b.High(RCO)) << "the step that reaches 15 still shows the old carry";
  for (int k = 0; k < 3; ++k) {
    b.Step();
    EXPECT_TRUE(b.High(RCO));
  }
  b.SetDigital(CK, true).Step();
  b.SetDigital(CK, false).Step();
  ASSERT_EQ(Count(b, 4), 0u);
  EXPECT_TRUE(b.High(RCO)) << "the step that leaves 15 still shows the old carry";
  b.Step();
  EXPECT_FALSE(b.High(RCO));

  // Counting down, the terminal count is 0.
  b.SetDigital(UD, false).Step();
  EXPECT_FALSE(b.High(RCO));  // the carry of the step before, counting up at 0
  b.Step();
  // At 0 counting down, the carry shows from the following step on.
  EXPECT_TRUE(b.High(RCO));
  Pulse(b, CK);
  // Down from 0 wraps to 15, which is no terminal count when counting down, so the carry drops a
  // step later.
  EXPECT_EQ(Count(b, 4), 15u);
  b.Step();
  EXPECT_FALSE(b.High(RCO));
}

TEST_F(Counters, EnablesStopCountingAndOnlyEntGatesTheCarry) {
  struct TCase {
    bool ent, enp;
    bool counts;
    // Counting needs both enables high; only a low ENT clears the carry, and a low ENP alone does
    // not.
    bool carryAfter;  // /RCO at 15 from the second step on
  } const cases[] = {
      {true, true, true, true},
      {true, false, false, true},
      {false, true, false, false},
      {false, false, false, false},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "ENT " << t.ent << " ENP " << t.enp);
    TComponentBench b("TBTCNT4");
    b.SetDigital(CK, false);
    b.Start();
    // 15 edges reach the terminal count; the extra Step lets the late carry show.
    for (int k = 0; k < 15; ++k) Pulse(b, CK);
    b.Step();
    ASSERT_TRUE(b.High(RCO));

    b.SetDigital(ENT, t.ent).SetDigital(ENP, t.enp).Step();
    EXPECT_TRUE(b.High(RCO)) << "the enables act on the carry one step late";
    b.Step();
    EXPECT_EQ(b.High(RCO), t.carryAfter);
    Pulse(b, CK);
    // 15 wraps to 0 only when counting is enabled, otherwise it stays 15.
    EXPECT_EQ(Count(b, 4), t.counts ? 0u : 15u);
  }
}

TEST_F(Counters, LoadFollowsTheDataInputsAndResetWins) {
  for (const TMember& m : Members) {
    if (!m.Loadable) continue;
    SCOPED_TRACE(m.ClassName);
    TComponentBench b(QString::fromLatin1(m.ClassName));
    // LD high and all data bits 0 at first, so the first two edges count up to 2.
    b.SetDigital(CK, false).SetDigital(LD, true).SetBits(D0, m.Width, 0);
    b.Start();
    Pulse(b, CK);
    Pulse(b, CK);
    ASSERT_EQ(Count(b, m.Width), 2u);

    // Max is included to load the whole width, 65535 on TBTCNTL16.
    const uint32_t words[] = {5u, uint32_t(m.Max), 6u, 1u};
    b.SetDigital(LD, false);
    for (uint32_t w : words) {
      b.SetBits(D0, m.Width, w).Step();  // the same step, no clock edge needed
      EXPECT_EQ(Count(b, m.Width), w);
    }
    // The clock is ignored while loading.
    Pulse(b, CK);
    Pulse(b, CK);
    // While LD is low the last word loaded, 1, stays through two edges.
    EXPECT_EQ(Count(b, m.Width), 1u);
    // Reset beats load.
    b.SetDigital(RST, false).Step();
    EXPECT_EQ(Count(b, m.Width), 0u);
    // Releasing reset while LD is still low loads the data word, 1, in that same step.
    b.SetDigital(RST, true).Step();
    EXPECT_EQ(Count(b, m.Width), 1u);
    // Released, the counter counts on from the loaded word.
    b.SetDigital(LD, true);
    Pulse(b, CK);
    EXPECT_EQ(Count(b, m.Width), 2u);
  }
}

TEST_F(Counters, DecadeCounterLoadedAboveNineGoesToZeroEitherWay) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    TComponentBench b("TBTCNTLD");
    // Loads 12 into a decade counter, above its Max of 9.
    b.SetDigital(CK, false).SetDigital(UD, up).SetDigital(LD, false).SetBits(D0, 4, 12);
    b.Start();
    b.Step();
    ASSERT_EQ(Count(b, 4), 12u);
    b.SetDigital(LD, true).Step();
    b.Step();
    EXPECT_FALSE(b.High(RCO)) << "12 is no terminal count";
    Pulse(b, CK);
    // From 12 the next edge gives 0, counting up and counting down alike.
    EXPECT_EQ(Count(b, 4), 0u);
  }
  // Loaded with 9 counting up, the carry follows a step later.
  TComponentBench b("TBTCNTLD");
  b.SetDigital(CK, false).SetDigital(LD, false).SetBits(D0, 4, 9);
  b.Start();
  b.Step();
  EXPECT_FALSE(b.High(RCO));
  b.Step();
  EXPECT_TRUE(b.High(RCO));
}

TEST_F(Counters, RetainedCountIsBackAfterStopAndStart) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    b.SetDigital(CK, false);
    b.Start();
    // Five edges and one more Step, so the count at the stop is 5 with no carry.
    for (int k = 0; k < 5; ++k) Pulse(b, CK);
    b.Step();
    ASSERT_EQ(Count(b, m.Width), 5u);
    ASSERT_FALSE(b.High(RCO));
    b.Stop();
    // The stop resets the component as a start does.
    EXPECT_EQ(Count(b, m.Width), 0u);
    EXPECT_EQ(b.As<TBTCounter>().Count, 0);

    // Only the retained members leave the key Z in their section of the state file.
    TIniFile ini(b.StateFile());
    EXPECT_EQ(ini.ValueExists(b.Section(), QStringLiteral("Z")), m.Retained);

    b.Start();
    // A retained member puts the stored count on Q at Start, before any step; the others start at
    // 0.
    EXPECT_EQ(Count(b, m.Width), m.Retained ? 5u : 0u) << "shown before the first step";
    EXPECT_FALSE(b.High(RCO));
    Pulse(b, CK);
    EXPECT_EQ(Count(b, m.Width), m.Retained ? 6u : 1u);
  });
}

TEST_F(Counters, RetainedSectionIsReadableByAnOutsideReader) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is missing";
  // With level path MAIN_M1 and the 3 passed here, the section read back is MAIN_M1.Z8BIN3.
  TComponentBench counter("TBTCNT8", 3);
  counter.LevelPath = QStringLiteral("MAIN_M1");
  counter.SetDigital(CK, false);
  counter.Start();
  for (int k = 0; k < 200; ++k) Pulse(counter, CK);
  counter.Stop();
  // Python's configparser reads the file as written: 200 edges stored as 200.
  EXPECT_EQ(ConfigParserValue(counter.StateFile(), QStringLiteral("MAIN_M1.Z8BIN3"),
                              QStringLiteral("Z")),
            QStringLiteral("200"));

  TComponentBench plain("TBTCNTL");
  plain.Start();
  Pulse(plain, CK);
  plain.Stop();
  EXPECT_EQ(ConfigParserValue(plain.StateFile(), plain.Section(), QStringLiteral("Z")),
            QStringLiteral("<none>"))
      << "TBTCNTL keeps no state";
}

TEST_F(Counters, RetainedCountOutsideTheRangeIsTakenAsItIs) {
  struct TCase {
    const char* ClassName;
    int32_t Width;
    int32_t Stored;
    uint32_t Shown;      // the low bits on the Q outputs
    uint32_t NextUp;     // after one falling edge counting up
    uint32_t NextDown;   // after one falling edge counting down
  } const cases[] = {
      // Above the range goes to 0 and below 0 to the top, whichever way it counted.
      {"TBTCNT8", 8, 300, 300 & 255, 0, 0},
      {"TBTCNT4D", 4, 14, 14, 0, 0},
      {"TBTCNT4", 4, -3, 13, 15, 15},
      // The count step wraps as a 32-bit word: INT_MAX + 1 is below 0.
      {"TBTCNT16", 16, INT_MAX, 0xFFFF, 65535, 0},
  };
  // -3 shows its low four bits, 13, and goes to the top, 15, on either edge; INT_MAX shows 0xFFFF,
  // up wraps to INT_MIN, below 0, so 65535, and down gives INT_MAX - 1, above the range, so 0.
  for (const TCase& t : cases) {
    for (bool up : {true, false}) {
      SCOPED_TRACE(testing::Message() << t.ClassName << (up ? " up" : " down"));
      TComponentBench b(QString::fromLatin1(t.ClassName));
      // Retain puts the value under key Z before Start reads it back.
      Retain(b, QStringLiteral("Z"), t.Stored);
      b.SetDigital(CK, false).SetDigital(UD, up);
      b.Start();
      // The stored value goes into Count unchanged, even outside 0..Max.
      EXPECT_EQ(b.As<TBTCounter>().Count, t.Stored);
      EXPECT_EQ(Count(b, t.Width), t.Shown);
      Pulse(b, CK);
      EXPECT_EQ(Count(b, t.Width), up ? t.NextUp : t.NextDown);
    }
  }
}

TEST_F(Counters, ClockLevelOfThePreviousRunIsKept) {
  TComponentBench b("TBTCNT4");
  b.SetDigital(CK, true);
  b.Start();
  b.Step();
  b.Stop();
  // Stop keeps LastClock high, so the next run compares its first step against it.
  EXPECT_TRUE(b.As<TBTCounter>().LastClock);
  // Low in the first step of the next run: a falling edge.
  b.SetDigital(CK, false);
  b.Start();
  b.Step();
  EXPECT_EQ(Count(b, 4), 1u);
}

TEST_F(Counters, RecordIsTheInheritedOneByteForByte) {
  TLanguageGuard german(0);
  // Data version 0, X 300, Y 300, 5 inputs, 5 outputs, not mirrored; "/RST" and "/RCO"
  // inverted; not adjustable; user text "Takt".
  const QByteArray fixture =
      Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01, 0x02, 0x05, 0x02, 0x05, 0x08,
             0x08, 0x09, 0x08, 0x08, 0x08,  // inputs
             0x09, 0x08, 0x08, 0x08, 0x08,  // outputs
             0x08, 0x06, 0x04, 'T', 'a', 'k', 't'});
  TComponentBench b("TBTCNT4");
  auto c = ExpectRecordIs<TBTCounter>(b, RST, RCO, "Takt", fixture);
  ASSERT_NE(c, nullptr);
  // Among the inputs only /RST is inverted in the fixture, so CK comes back plain.
  EXPECT_FALSE(c->Inputs[CK].Inverted);
  EXPECT_EQ(c->Inputs[UD].Name(), QStringLiteral("U/D"));
}

TEST_F(Counters, EveryMemberRoundTripsItsRecord) {
  OnEveryMember(Members, [](const TMember&, TComponentBench& b) {
    const TIOBauteil& c = b.Component();
    // The indices passed are the last input and output of each member, which vary with width and
    // loadability.
    auto r = ExpectLayoutRoundTrips<TIOBauteil>(
        b, {140, 660, true, true, "Stückzahl", c.InputCount - 1, c.OutputCount - 1});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Inputs[0].Name(), QStringLiteral("|CK"));
  });
}

TEST_F(Counters, RecordWithOtherPinCountsIsRefused) {
  // A 4-bit counter record claiming 3 inputs, then one claiming 4 outputs.
  const QByteArray head = Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01});
  const QByteArray tail = Bytes({0x08, 0x06, 0x00});
  const QByteArray threeInputs =
      head + Bytes({0x02, 0x03, 0x02, 0x05, 0x08, 8, 8, 8, 8, 8, 8, 8, 8}) + tail;
  const QByteArray fourOutputs =
      head + Bytes({0x02, 0x05, 0x02, 0x04, 0x08, 8, 8, 8, 8, 8, 8, 8, 8, 8}) + tail;
  for (const QByteArray& record : {threeInputs, fourOutputs}) {
    // Each record differs from the five inputs and five outputs of a 4-bit counter in one count
    // only.
    ExpectRecordRefused(QStringLiteral("TBTCNT4"), record);
  }
}

TEST_F(Counters, BodyTextOnlyInTheThreeLanguages) {
  auto c = CreateAs<TBTCounter>("TBTCNT4");
  ASSERT_NE(c, nullptr);
  // The standard body and the clock wedge, without a body text.
  auto bare = BareClockedBody(*c, CK);
  auto full = [&c](TCanvas& canvas) { c->Paint(canvas); };
  // Languages 0 to 2 each draw a body text over the bare body.
  for (uint8_t lang = 0; lang < 3; ++lang) {
    TLanguageGuard l(lang);
    EXPECT_NE(Painted(full), Painted(bare)) << "language " << int(lang);
  }
  // Language 3 draws none, so the picture equals the bare body.
  TLanguageGuard other(3);
  EXPECT_EQ(Painted(full), Painted(bare));
}

}  // namespace
