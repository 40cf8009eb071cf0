/*
 * Drives the word register and latch classes through TComponentBench: each test sets input levels,
 * calls Start, Step and Stop, and reads the outputs back as one word with Value. The Members table
 * lists every class with its width, whether it is edge-triggered, its captions and its body texts.
 * Tests either loop over the table themselves or hand it to OnEveryMember or OnEveryMemberObject.
 * Inputs are /RST, then the clock, then the data bits from D0, so a member has Width + 2 inputs
 * and Width outputs. Stop writes retained values to the bench's state file, and the next Start
 * shows them before the first step.
 */
#include "components/logic/registers.h"

#include <QImage>
#include <cstdint>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/support/component_bench.h"

#include <gtest/gtest.h>

namespace {

class Registers : public LogicTest {
 protected:
  // The active-low reset is input 0, the clock is input 1 and the data bits start at input 2, so
  // setting RST true releases the reset.
  enum : int32_t { RST, CK, D0 };

  struct TMember {
    const char* ClassName;
    int32_t Width;
    bool Edge;  // register (edge-triggered) or latch
    TMemberTexts Texts;
    const char* BodyDe;  // German and English
    // Body text for language 2 only; every other language uses BodyDe.
    const char* BodyFr;
    // When false, language 3 paints no body text. Languages 0 to 2 always paint it, as the body
    // test checks.
    bool BodyInAnyLanguage;
  };

  // Only the 8- and 16-bit registers leave out the body text in language 3.
  static inline const TMember Members[] = {
      {"TBTREG2", 2, true,
       {"2REG", "2-bit Register", "Register (2 bit)", "Registre (2 bits)"},
       "Regist.(2)", "Regist.(2)", true},
      {"TBTREG4", 4, true,
       {"4REG", "4-bit Register", "Register (4 bit)", "Registre (4 bits)"},
       "Register (4)", "Register (4)", true},
      {"TBTREG8", 8, true,
       {"8REG", "8-bit Register", "Register (8 bit)", "Registre 8 bits"},
       "Register (8)", "Registre (8)", false},
      {"TBTREG16", 16, true,
       {"16REG", "16-bit Register", "Register (16 bit)", "Registre 16 bits"},
       "Register (16)", "Registre (16)", false},
      {"TBTREG2_T", 2, false,
       {"2LAT", "2-bit Latch", "Latch (2-bit)", "Latch (2 bits)"},
       "Latch (2)", "Latch (2)", true},
      {"TBTREG4_T", 4, false,
       {"4LAT", "4-bit Latch", "Latch (4-bit)", "Latch 4 bits"},
       "Latch (4)", "Latch (4)", true},
      {"TBTREG8_T", 8, false,
       {"8LAT", "8-bit Latch", "Latch (8-bit)", "Latch 8 bits"},
       "Latch (8)", "Latch (8)", true},
      {"TBTREG16_T", 16, false,
       {"16LAT", "16-bit Latch", "Latch (16-bit)", "Latch (16 bits)"},
       "Latch (16)", "Latch (16)", true},
  };
};

// Reads all Width outputs, starting at output 0, as one unsigned word through the shared Word
// helper.
uint32_t Value(const TComponentBench& b, int32_t width) { return Word(b, 0, width); }

// A word that uses the top and the bottom bit of the width.
uint32_t Pattern(int32_t width, int32_t n) {
  // Sets the top bit, ORs in n, then masks to the width. Width 4 gives 8|1 = 9 for n 1 and 10 for
  // n 2. At width 2, n 1 gives 3, and for n 2 the top bit and n coincide, giving 2.
  return ((uint32_t{1} << (width - 1)) | uint32_t(n)) & ((uint32_t{1} << width) - 1u);
}

TEST_F(Registers, MembersHaveTheirPinsCaptionsAndSettings) {
  // Captions and pin names are checked in language 0.
  TLanguageGuard german(0);
  OnEveryMemberObject<TBTWordRegister>(Members, [](const TMember& m, TBTWordRegister& c) {
    ASSERT_EQ(c.InputCount, m.Width + 2);
    ASSERT_EQ(c.OutputCount, m.Width);
    // The register's clock name carries the edge mark '|'; the latch's does not.
    const char* const names[] = {"/RST", m.Edge ? "|CK" : "CK"};
    ExpectInputNames(c, names);
    ExpectWordOutputNames(c, 0, m.Width);
    ExpectMemberSettings(c, m.Texts, 25000);
  });
}

TEST_F(Registers, RegisterTakesDataAtTheRisingEdgeAndShowsItAtTheFallingEdge) {
  for (const TMember& m : Members) {
    // Latches are skipped here; the latch test covers them.
    if (!m.Edge) continue;
    SCOPED_TRACE(m.ClassName);
    TComponentBench b(QString::fromLatin1(m.ClassName));
    // Two distinct words, both with the top bit set.
    const uint32_t first = Pattern(m.Width, 1);
    const uint32_t second = Pattern(m.Width, 2);
    b.SetDigital(CK, false).SetBits(D0, m.Width, first);
    b.Start();
    b.Step();
    // At the rising edge, first is taken internally while the outputs still show the 0 left by
    // Start.
    b.SetDigital(CK, true).Step();
    EXPECT_EQ(Value(b, m.Width), 0u) << "nothing shown at the rising edge";
    b.SetBits(D0, m.Width, second).Step(3);  // changed while the clock is high: not taken
    EXPECT_EQ(Value(b, m.Width), 0u);
    // At the falling edge, the word taken at the rising edge appears, not second.
    b.SetDigital(CK, false).Step();
    EXPECT_EQ(Value(b, m.Width), first);
    b.Step(2);
    EXPECT_EQ(Value(b, m.Width), first) << "held while the clock is low";
    // One more full clock cycle takes second at the rise and shows it at the fall.
    b.SetDigital(CK, true).Step();
    b.SetDigital(CK, false).Step();
    EXPECT_EQ(Value(b, m.Width), second);
  }
}

TEST_F(Registers, ResetClearsAtOnceButKeepsTheTakenValue) {
  TComponentBench b("TBTREG4");
  // RST true keeps the reset released, so one full clock cycle puts 5 on the outputs.
  b.SetDigital(RST, true).SetDigital(CK, false).SetBits(D0, 4, 5);
  b.Start();
  b.Step();
  b.SetDigital(CK, true).Step();
  b.SetDigital(CK, false).Step();
  ASSERT_EQ(Value(b, 4), 5u);

  b.SetBits(D0, 4, 9).SetDigital(CK, true).Step();  // 9 taken
  // Pulling /RST low clears the outputs in this very step, but the 9 taken internally is kept.
  b.SetDigital(RST, false).Step();
  EXPECT_EQ(Value(b, 4), 0u) << "reset clears in its own step";
  b.SetBits(D0, 4, 3);
  b.SetDigital(CK, false).Step();
  b.SetDigital(CK, true).Step();  // a rising edge during the reset: not taken
  EXPECT_EQ(Value(b, 4), 0u);
  b.SetDigital(RST, true).Step();  // released with the clock high
  EXPECT_EQ(Value(b, 4), 0u);
  // The falling edge after the release shows 9, so neither the reset nor the ignored edge carrying
  // 3 changed the internal value.
  b.SetDigital(CK, false).Step();
  EXPECT_EQ(Value(b, 4), 9u) << "the value taken before the reset";
}

TEST_F(Registers, LatchFollowsWhileTheClockIsHighAndHoldsWhileLow) {
  for (const TMember& m : Members) {
    if (m.Edge) continue;
    SCOPED_TRACE(m.ClassName);
    TComponentBench b(QString::fromLatin1(m.ClassName));
    // With the clock high the latch is transparent from the first step.
    b.SetDigital(CK, true).SetBits(D0, m.Width, Pattern(m.Width, 1));
    b.Start();
    b.Step();
    EXPECT_EQ(Value(b, m.Width), Pattern(m.Width, 1)) << "in the same step";
    b.SetBits(D0, m.Width, Pattern(m.Width, 2)).Step();
    EXPECT_EQ(Value(b, m.Width), Pattern(m.Width, 2));
    // Clock and data change in one step: the value of the last step with the clock high stays.
    b.SetDigital(CK, false).SetBits(D0, m.Width, 1).Step();
    EXPECT_EQ(Value(b, m.Width), Pattern(m.Width, 2));
    b.SetBits(D0, m.Width, 3).Step();
    EXPECT_EQ(Value(b, m.Width), Pattern(m.Width, 2));
    // A low reset clears the outputs even though the data inputs hold 3.
    b.SetDigital(RST, false).Step();
    EXPECT_EQ(Value(b, m.Width), 0u);
    b.SetDigital(CK, true).Step();
    EXPECT_EQ(Value(b, m.Width), 0u) << "reset wins over a transparent clock";
    // Releasing the reset while the clock is still high shows the current data, 3, at once.
    b.SetDigital(RST, true).Step();
    EXPECT_EQ(Value(b, m.Width), 3u);
  }
}

TEST_F(Registers, UnconnectedInputsStoreOnesAndNeverReset) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    // All ones for the width, for example 15 for 4 bits. Unconnected data inputs read high, and
    // the unconnected reset stays released.
    const uint32_t ones = (uint32_t{1} << m.Width) - 1u;
    if (m.Edge) {
      // A register needs a full clock cycle before the floating data reach the outputs.
      b.SetDigital(CK, false);
      b.Start();
      b.Step();
      b.SetDigital(CK, true).Step();
      b.SetDigital(CK, false).Step();
    } else {
      // An unconnected clock keeps a latch transparent.
      b.Start();
      b.Step();
    }
    EXPECT_EQ(Value(b, m.Width), ones);
  });
}

TEST_F(Registers, ClockLevelOfThePreviousRunDecidesTheFirstEdge) {
  // Ended low, high in the first step: a rising edge takes the data.
  {
    // The first run ends with the clock low. The second run starts with it high, and that counts
    // as a rising edge.
    TComponentBench b("TBTREG4");
    b.SetDigital(CK, false).SetBits(D0, 4, 6);
    b.Start();
    b.Step();
    b.Stop();
    b.SetDigital(CK, true);
    b.Start();
    b.Step();
    b.SetDigital(CK, false).Step();
    EXPECT_EQ(Value(b, 4), 6u);
  }
  // Ended high after taking 6: no rising edge at the start, and the falling edge shows the
  // retained value taken in the previous run, not the new data.
  {
    // In the first run the clock rises, taking 6 internally without showing it, and the run stops
    // with the clock still high.
    TComponentBench b("TBTREG4");
    b.SetDigital(CK, false).SetBits(D0, 4, 6);
    b.Start();
    b.Step();
    b.SetDigital(CK, true).Step();
    b.Stop();
    // 10 is set before the restart but is never taken, because no rising edge comes before the
    // falling one.
    b.SetBits(D0, 4, 10);
    b.Start();
    b.Step();
    b.SetDigital(CK, false).Step();
    EXPECT_EQ(Value(b, 4), 6u);
  }
}

TEST_F(Registers, RetainedStateIsBackAfterStopAndStart) {
  // Works for both kinds. A register takes the word at the first step's rising edge and shows it
  // at the falling one; a latch follows while the clock is high and holds once it drops.
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    const uint32_t shown = Pattern(m.Width, 1);
    b.SetDigital(CK, true).SetBits(D0, m.Width, shown);
    b.Start();
    b.Step();
    b.SetDigital(CK, false).Step();
    ASSERT_EQ(Value(b, m.Width), shown);
    b.Stop();
    EXPECT_EQ(Value(b, m.Width), 0u) << "the stop resets as a start does";
    EXPECT_EQ(b.As<TBTWordRegister>().State, 0);

    // The state file must hold the shown word as State. Only registers also write StateInternal,
    // the word they have taken.
    TIniFile ini(b.StateFile());
    EXPECT_EQ(ini.ReadInteger(b.Section(), QStringLiteral("State"), -1), int32_t(shown));
    EXPECT_EQ(ini.ValueExists(b.Section(), QStringLiteral("StateInternal")), m.Edge);

    // Start restores the outputs from the file before any Step.
    b.Start();
    EXPECT_EQ(Value(b, m.Width), shown) << "shown before the first step";
  });
}

// 5 is binary 0101, so Q2 and Q0 are high.
TEST_F(Registers, RetainedStateOfFiveShowsOnTheOutputsBeforeTheFirstStep) {
  // Q3, Q2, Q1, Q0 from output 0 upwards.
  ExpectRetainedStateShownAtStart("TBTREG4", 5, {false, true, false, true});
}

TEST_F(Registers, RetainedSectionsAreReadableByAnOutsideReader) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is missing";
  // The second argument is the instance number. With the level path MAIN and the prefix 8REG it
  // gives the section MAIN.8REG2.
  TComponentBench reg("TBTREG8", 2);
  reg.SetDigital(CK, false).SetBits(D0, 8, 0x81);
  reg.Start();
  reg.Step();
  reg.SetDigital(CK, true).Step();
  reg.SetDigital(CK, false).Step();  // shows 0x81
  reg.SetBits(D0, 8, 0x42).SetDigital(CK, true).Step();  // takes 0x42
  reg.Stop();
  // State holds the shown 0x81 = 129 and StateInternal the taken 0x42 = 66, both as decimal text.
  EXPECT_EQ(ConfigParserValue(reg.StateFile(), QStringLiteral("MAIN.8REG2"),
                              QStringLiteral("State")),
            QStringLiteral("129"));
  EXPECT_EQ(ConfigParserValue(reg.StateFile(), QStringLiteral("MAIN.8REG2"),
                              QStringLiteral("StateInternal")),
            QStringLiteral("66"));

  TComponentBench latch("TBTREG2_T", 7);
  latch.Start();
  latch.Step();
  latch.Stop();
  EXPECT_EQ(ConfigParserValue(latch.StateFile(), QStringLiteral("MAIN.2LAT7"),
                              QStringLiteral("State")),
            QStringLiteral("3"));
  EXPECT_EQ(ConfigParserValue(latch.StateFile(), QStringLiteral("MAIN.2LAT7"),
                              QStringLiteral("StateInternal")),
            QStringLiteral("<none>"));
}

TEST_F(Registers, RecordIsTheInheritedOneByteForByte) {
  TLanguageGuard english(1);
  // Data version 0, X 300, Y 300, 6 inputs, 4 outputs, mirrored; "|CK" and "Q0" (output 3)
  // inverted; adjustable; user text "Puffer".
  const QByteArray fixture =
      Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01, 0x02, 0x06, 0x02, 0x04, 0x09,
             0x08, 0x09, 0x08, 0x08, 0x08, 0x08,  // inputs
             0x08, 0x08, 0x08, 0x09,              // outputs
             0x09, 0x06, 0x06, 'P', 'u', 'f', 'f', 'e', 'r'});
  TComponentBench b("TBTREG4");
  b.Component().SetMirrored(true);
  b.Component().RuntimeAdjustable = true;
  // The helper is given the inverted input CK, the inverted output 3 and the user text named in
  // the fixture comment. The copy it returns is then checked field by field.
  auto c = ExpectRecordIs<TBTRegister>(b, CK, 3, "Puffer", fixture);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Mirrored);
  EXPECT_TRUE(c->RuntimeAdjustable);
  // In the copy the reset is not inverted, and the inverted clock keeps its '|CK' name.
  EXPECT_FALSE(c->Inputs[RST].Inverted);
  EXPECT_EQ(c->Inputs[CK].Name(), QStringLiteral("|CK"));
}

TEST_F(Registers, EveryMemberRoundTripsItsRecord) {
  OnEveryMember(Members, [](const TMember&, TComponentBench& b) {
    // Every member writes and reads back the same layout values.
    ExpectLayoutRoundTrips<TBTWordRegister>(b, {520, 80, false, false, "Zwischenspeicher", D0, 0});
  });
}

TEST_F(Registers, RecordWithOtherPinCountsIsRefused) {
  // A 2-bit register record claiming 3 inputs and 2 outputs.
  const QByteArray record = Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01, 0x02, 0x03,
                                   0x02, 0x02, 0x08, 8, 8, 8, 8, 8, 0x08, 0x06, 0x00});
  // A 2-bit member needs Width + 2 = 4 inputs and 2 outputs, so the claimed 3 inputs must make
  // both the register and the latch refuse the record.
  for (const char* name : {"TBTREG2", "TBTREG2_T"}) {
    SCOPED_TRACE(name);
    ExpectRecordRefused(QString::fromLatin1(name), record);
  }
}

TEST_F(Registers, BodyShowsTheClockWedgeAndTheBodyTextOfTheLanguage) {
  OnEveryMemberObject<TBTWordRegister>(Members, [](const TMember& m, TBTWordRegister& c) {
    // Languages 0 to 3: language 2 uses BodyFr, the others BodyDe.
    for (uint8_t lang : {0, 1, 2, 3}) {
      SCOPED_TRACE(int(lang));
      TLanguageGuard l(lang);
      const char* text = lang == 2 ? m.BodyFr : m.BodyDe;
      // Text is drawn for languages 0 to 2, and in language 3 only when BodyInAnyLanguage is set.
      const bool withText = lang <= 2 || m.BodyInAnyLanguage;
      // The body without text: the base class paint plus, for registers only, the clock wedge on
      // CK.
      auto bare = [&](TCanvas& canvas) {
        c.TGrundBT::Paint(canvas);
        if (m.Edge) c.DrawClockInput(canvas, CK);
      };
      auto expected = [&](TCanvas& canvas) {
        bare(canvas);
        if (withText) c.DrawBodyText(canvas, QString::fromLatin1(text), c.DrawColor);
      };
      const QImage painted = Painted([&c](TCanvas& canvas) { c.Paint(canvas); });
      EXPECT_EQ(painted, Painted(expected));
      // Checks that the text really changes pixels, so an empty or invisible text cannot pass the
      // equality check above.
      EXPECT_EQ(painted != Painted(bare), withText) << "the body text is visible";
    }
  });
}

}  // namespace
