/*
 * Tests the six basic gates against a table that gives, for each class, its prefix, help context,
 * captions per language, default input count, whether the count is editable, and a function from
 * the number of high inputs to the output. A TComponentBench drives one component: set inputs,
 * Start, Step, then read outputs, where 5.0 is high and 0.0 is low. The tests cover construction,
 * every input pattern, how inputs read, inverted and joined outputs, the hint, the exact record
 * bytes, round trips, the input count dialog, the painted negation stroke, and a size limit on the
 * inverter.
 */
#include <QComboBox>
#include <QImage>
#include <bit>
#include <functional>

#include "components/logic/gates.h"
#include "platform/canvas.h"
#include "tests/components/logic/logic_fixtures.h"

namespace {

struct GateRow {
  const char* Class;
  const char* Prefix;
  int32_t Help;
  const char* Caption[3];
  // The input count a new component has.
  int32_t Inputs;
  // Whether the input count can be changed; this also decides whether pattern tests go beyond one
  // input.
  bool Editable;
  // The output for a number of high inputs out of n.
  bool (*Function)(int32_t high, int32_t n);
};

// Example for EXOR: with three inputs and two of them high, h & 1 is 0, so the output is low (odd
// parity).
const GateRow kGates[] = {
    {"TBTInverter", "INV", 18230, {"Inverter", "Inverter", "Inverseur"}, 1, false,
     [](int32_t h, int32_t) { return h == 0; }},
    {"TBTAnd", "AND", 18235, {"AND", "AND", "AND"}, 2, true,
     [](int32_t h, int32_t n) { return h == n; }},
    {"TBTNand", "NAND", 18240, {"NAND", "NAND", "NAND"}, 2, true,
     [](int32_t h, int32_t n) { return h != n; }},
    {"TBTOr", "OR", 18245, {"OR", "OR", "OR"}, 2, true,
     [](int32_t h, int32_t) { return h > 0; }},
    {"TBTNor", "NOR", 18250, {"NOR", "NOR", "NOR"}, 2, true,
     [](int32_t h, int32_t) { return h == 0; }},
    {"TBTExor", "EXOR", 18255, {"EXOR", "EXOR", "EXOR"}, 2, true,
     [](int32_t h, int32_t) { return (h & 1) != 0; }},
};

using Gates = LogicTest;
using GateDialog = LogicDialogTest;

TEST_F(Gates, ConstructionFollowsTheTable) {
  for (const GateRow& row : kGates) {
    SCOPED_TRACE(row.Class);
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t language) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(row.Caption[language]));
      EXPECT_EQ(c.GetUserText(), c.GetTypeCaption());
      // The prefix is the same in every language.
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix));
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    EXPECT_EQ(c.InputCount, row.Inputs);
    EXPECT_EQ(c.OutputCount, 1);
    EXPECT_EQ(c.HelpContext, row.Help);
    EXPECT_EQ(c.Editable, row.Editable);
    EXPECT_FALSE(c.TimeDriven);
    EXPECT_EQ(c.DataVersion, 0);
    EXPECT_TRUE(c.FrontClassName().isEmpty());
    // A new component's X position is 300, as the record fixture below also shows.
    EXPECT_EQ(c.X, 300);
    for (const TBauteilPin& pin : c.Inputs) EXPECT_TRUE(pin.Name().isEmpty());
    EXPECT_TRUE(c.Outputs[0].Name().isEmpty());
  }
}

// Every input pattern of 1 to 5 inputs, driven by numeric outputs.
TEST_F(Gates, LogicFunctionOverEveryInputPattern) {
  for (const GateRow& row : kGates) {
    // Editable gates are tried from their default two inputs up to five; the inverter only with
    // one.
    const int32_t maxInputs = row.Editable ? 5 : 1;
    for (int32_t n = row.Inputs; n <= maxInputs; ++n) {
      TComponentBench b(QString::fromLatin1(row.Class));
      b.Component().SetInputCount(n);
      b.Start();
      for (uint32_t pattern = 0; pattern < (1u << n); ++pattern) {
        b.SetBits(0, n, pattern);
        b.Step();
        // The expected output depends only on how many inputs are high. Pattern 5 (binary 101)
        // with three inputs has two high: AND is low, OR is high, EXOR is low.
        const int32_t high = std::popcount(pattern);
        EXPECT_EQ(b.Out(0), row.Function(high, n) ? 5.0L : 0.0L)
            << row.Class << " with " << n << " inputs, pattern " << pattern;
      }
    }
  }
}

TEST_F(Gates, UnconnectedInputsReadHighUnlessInverted) {
  // Open inputs read high, so all n inputs count as high. AND and OR are high, NAND and NOR low,
  // and EXOR is high only for odd n. 16 is the largest count the dialog offers.
  for (int32_t n : {2, 3, 4, 16}) {
    for (const GateRow& row : kGates) {
      if (!row.Editable) continue;
      TComponentBench b(QString::fromLatin1(row.Class));
      b.Component().SetInputCount(n);
      b.Start();
      b.Step();
      EXPECT_EQ(b.High(0), row.Function(n, n)) << row.Class << " with " << n << " inputs";
    }
  }
  TComponentBench inverter("TBTInverter");
  inverter.Start();
  inverter.Step();
  EXPECT_FALSE(inverter.High(0));

  TComponentBench gate("TBTAnd");
  gate.Invert(1);
  gate.Start();
  gate.Step();
  // Inverting input 1 makes that open input low, so the AND goes low.
  EXPECT_EQ(gate.Out(0), 0.0L) << "an inverted unconnected input reads low";
}

// What a connected input reads: the 2.5 threshold, text sources, inverted pins.
TEST_F(Gates, InputLevelsFromNumbersAndTexts) {
  // A number is high from 2.5 up. A text is high if it parses as a number at or above 2.5, with
  // comma decimals, or if it contains "true". Inverting the pin flips the result.
  struct Case {
    const char* What;
    std::function<void(TComponentBench&)> Drive;
    bool High;
  } cases[] = {
      {"2.5", [](TComponentBench& b) { b.Set(0, 2.5L); }, true},
      {"2.4999", [](TComponentBench& b) { b.Set(0, 2.4999L); }, false},
      {"-7", [](TComponentBench& b) { b.Set(0, -7); }, false},
      {"\"3\"", [](TComponentBench& b) { b.SetText(0, QStringLiteral("3")); }, true},
      {"\"1,5\"", [](TComponentBench& b) { b.SetText(0, QStringLiteral("1,5")); }, false},
      {"\"x true y\"", [](TComponentBench& b) { b.SetText(0, QStringLiteral("x true y")); },
       true},
      {"\"abc\"", [](TComponentBench& b) { b.SetText(0, QStringLiteral("abc")); }, false},
      {"5 inverted", [](TComponentBench& b) { b.Set(0, 5).Invert(0); }, false},
      {"0 inverted", [](TComponentBench& b) { b.Set(0, 0).Invert(0); }, true},
  };
  for (const Case& c : cases) {
    TComponentBench b("TBTOr");
    b.SetDigital(1, false);  // the OR passes input 0
    c.Drive(b);
    b.Start();
    b.Step();
    EXPECT_EQ(b.High(0), c.High) << c.What;
  }
}

TEST_F(Gates, InvertedOutputAndWiredOrNet) {
  TComponentBench inverted("TBTAnd");
  inverted.InvertOutput(0);
  inverted.Start();
  inverted.Step();
  EXPECT_EQ(inverted.Out(0), 0.0L) << "AND of open inputs is high, inverted on the pin";

  // Two gate outputs on one net: high when either drives high.
  TComponentBench a("TBTAnd");
  TComponentBench b("TBTAnd");
  // Both outputs are joined on one net; StartAll and StepAll run the two gates together, so each
  // output reads the net's level.
  TComponentBench::Join({&a.Component().Outputs[0], &b.Component().Outputs[0]});
  TComponentBench::StartAll({&a, &b});
  struct {
    bool A, B, Net;
  } table[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& t : table) {
    // Only input 0 is set; each gate's open input 1 reads high, so each AND follows its input 0.
    a.SetDigital(0, t.A);
    b.SetDigital(0, t.B);
    TComponentBench::StepAll({&a, &b});
    EXPECT_EQ(a.Out(0), t.Net ? 5.0L : 0.0L) << t.A << t.B;
    EXPECT_EQ(b.Out(0), a.Out(0));
  }
}

TEST_F(Gates, HintShowsDesignationThenCaption) {
  TComponentBench nor("TBTNor", 3);
  // The hint is the prefix and number, then the caption, separated by \r. The default user text
  // equals the caption and is shown once.
  EXPECT_EQ(nor.Component().GetHint(), QStringLiteral("NOR 3\rNOR"));
  nor.Component().SetUserText(QStringLiteral("Alarm"));
  // A user text that differs from the caption goes between the designation and the caption.
  EXPECT_EQ(nor.Component().GetHint(), QStringLiteral("NOR 3\rAlarm\rNOR"));
}

// The inherited record, hand-assembled: a 5-input NOR at (300, 300) with inputs 0 and 2
// inverted, not adjustable at run time, user text "NOR".
TEST_F(Gates, RecordBytesOfAFiveInputNor) {
  const QByteArray fixture = Bytes({
      0x02, 0x00,                    // data version 0
      0x03, 0x2C, 0x01,              // X 300
      0x03, 0x2C, 0x01,              // Y 300
      0x02, 0x05,                    // 5 inputs
      0x02, 0x01,                    // 1 output
      0x08,                          // not mirrored
      0x09, 0x08, 0x09, 0x08, 0x08,  // input inversion flags
      0x08,                          // output inversion flag
      0x08,                          // not adjustable at run time
      0x06, 0x03, 'N', 'O', 'R',     // user text
  });
  TComponentBench b("TBTNor");
  b.Component().SetInputCount(5);
  b.Invert(0).Invert(2);
  // The record must match the fixture byte for byte.
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));

  std::unique_ptr<TBauteil> read = TComponentBench::ReadRecord(QStringLiteral("TBTNor"), fixture);
  auto* nor = dynamic_cast<TBTNor*>(read.get());
  ASSERT_NE(nor, nullptr);
  ASSERT_EQ(nor->InputCount, 5);
  const bool inverted[] = {true, false, true, false, false};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(nor->Inputs[k].Inverted, inverted[k]) << k;
    // Reading restores the inversion flags but not the pin names.
    EXPECT_TRUE(nor->Inputs[k].Name().isEmpty()) << "pins are named again after reading";
  }
  nor->SetNumber(2);
  EXPECT_EQ(nor->GetHint(), QStringLiteral("NOR 2\rNOR"));
}

TEST_F(Gates, RecordsRoundTrip) {
  for (const GateRow& row : kGates) {
    SCOPED_TRACE(row.Class);
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    // Seven inputs for editable gates; the inverter keeps its one. Every other field is changed so
    // that the round trip has something to carry.
    if (row.Editable) c.SetInputCount(7);
    c.MoveBy({40, -20});
    c.SetMirrored(true);
    c.Inputs[0].Inverted = true;
    c.Outputs[0].Inverted = true;
    c.RuntimeAdjustable = true;
    c.SetUserText(QStringLiteral("Tür auf"));
    TComponentBench copy(b.RoundTrip());
    // The copy writes exactly the same record, including the non-ASCII user text.
    EXPECT_EQ(copy.Record(), b.Record());
    EXPECT_EQ(copy.Component().InputCount, c.InputCount);
    EXPECT_EQ(copy.Component().GetUserText(), QStringLiteral("Tür auf"));
  }
}

// A record with pin counts a gate cannot step is refused instead of read.
TEST_F(Gates, RecordWithoutOutputIsRefused) {
  TComponentBench b("TBTAnd");
  b.Component().SetOutputCount(0);
  const QByteArray record = b.Record();
  // A record with no output is refused with EReadError, not read.
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTAnd"), record), EReadError);
}

TEST_F(GateDialog, InputCountDialog) {
  TComponentBench b("TBTAnd");
  TIOBauteil& gate = b.Component();
  b.SetDigital(0, true).SetDigital(1, false);
  TBauteilPin* const firstPin = &gate.Inputs[0];

  // Cancel: count and connections stay.
  QStringList offered;
  // Confirm false cancels the dialog. Current 0 stands for two inputs, and the choices run 2 to
  // 16, so index 14 would mean 16.
  int32_t result = RunComboRowDialog(
      gate,
      {.Title = QStringLiteral("AND"), .Help = 18235, .Caption = QStringLiteral("Eingänge"),
       .Current = 0, .Pick = 14, .Confirm = false},
      offered);
  EXPECT_EQ(result, 2);
  QStringList expected;
  for (int n = 2; n <= 16; ++n) expected << QString::number(n);
  EXPECT_EQ(offered, expected);
  EXPECT_EQ(gate.InputCount, 2);
  // Cancelling keeps the same pin objects at the same address, with their connections.
  EXPECT_EQ(&gate.Inputs[0], firstPin);
  EXPECT_NE(gate.Inputs[0].Source, nullptr);

  // OK with 16: sixteen new unnamed, unconnected, uninverted inputs.
  gate.Inputs[1].Inverted = true;
  result = RunDialog(gate, [&](TDefault_Dlg* d) {
    Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(14);
    Ok(d);
  });
  // OK returns 1, where cancel returned 2.
  EXPECT_EQ(result, 1);
  ASSERT_EQ(gate.InputCount, 16);
  // Changing the count replaces all inputs, so the inversion set on input 1 is lost.
  for (const TBauteilPin& pin : gate.Inputs) {
    EXPECT_TRUE(pin.Name().isEmpty());
    EXPECT_EQ(pin.Source, nullptr);
    EXPECT_FALSE(pin.Inverted);
  }
}

TEST_F(GateDialog, InverterHasNoDialog) {
  TComponentBench b("TBTInverter");
  EXPECT_FALSE(b.Component().Editable);
  // A component that is not editable opens no dialog, and EditProperties returns 0.
  EXPECT_EQ(b.Component().EditProperties(), 0);
  EXPECT_EQ(b.Component().InputCount, 1);
}

// The negation stroke sits at the output side of the inverter, NAND and NOR only, and moves
// to the left on a mirrored component.
TEST_F(GateDialog, NegationStrokeAtTheOutput) {
  // Paints the component on a white image and counts the dark pixels in a 5×5 window, 8 pixels
  // above the body's vertical centre, just outside the output side. A count above 0 means a stroke
  // is there.
  auto strokePixels = [](const char* cls, bool mirrored) {
    TComponentBench b(QString::fromLatin1(cls));
    TIOBauteil& c = b.Component();
    c.SetMirrored(mirrored);
    QImage image(700, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      c.Paint(canvas);
    }
    const int32_t cy = c.BodyRect.Top + c.BodyRect.Height() / 2;
    // The middle of the stroke, off the output pin line.
    const int32_t x = mirrored ? c.BodyRect.Left - 9 : c.BodyRect.Right + 8;
    int dark = 0;
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if (image.pixelColor(x + dx, cy - 8 + dy).lightness() < 128) ++dark;
    return dark;
  };
  for (const char* cls : {"TBTInverter", "TBTNand", "TBTNor"}) {
    EXPECT_GT(strokePixels(cls, false), 0) << cls;
    EXPECT_GT(strokePixels(cls, true), 0) << cls << " mirrored";
  }
  for (const char* cls : {"TBTAnd", "TBTOr", "TBTExor"}) EXPECT_EQ(strokePixels(cls, false), 0);
}

}  // namespace

// A cycle over a large circuit streams every component and its pins through the cache: an
// inverter (rounded to the pool's cache lines) and its two pins take at most five lines.
TEST(GateLayout, AnInverterAndItsPinsTakeAtMostFiveCacheLines) {
  // Each size is rounded up to whole 64-byte lines. For example, a 130-byte inverter takes 3 lines
  // and two 40-byte pins take 1 line each, giving 5.
  const size_t lines = (sizeof(TBTInverter) + 63) / 64 + 2 * ((sizeof(TBauteilPin) + 63) / 64);
  EXPECT_LE(lines, 5u) << "inverter " << sizeof(TBTInverter) << " bytes";
}
