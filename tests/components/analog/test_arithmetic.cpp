/*
 * Tests the add, subtract, multiply and divide classes. The checks cover per-language captions,
 * prefixes and help contexts, results over 2 to 16 inputs including open ones, inverted pins, text
 * sources and shared nets. Records must round trip and refuse an input count of one. A
 * hand-assembled divider record is read, the four painted symbols must differ, and the input-count
 * combo row is driven with cancel, OK and during a run.
 */
#include <QComboBox>
#include <QImage>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "tests/components/analog/arithmetic_test_support.h"

namespace {

using AnalogArithmetic = AnalogTest;
using AnalogArithmeticDialog = AnalogDialogTest;

// One class per row with its caption in each of languages 0 to 2.
struct ArithmeticRow {
  const char* Class;
  const char* Caption[3];
  const char* Prefix;
  int32_t Help;
};

const ArithmeticRow kRows[] = {
    {"TBTAdd", {"Addierer", "Addition", "Addition"}, "ADD", 18465},
    {"TBTSub", {"Subtrahierer", "Subtraction", "Soustraction"}, "SUB", 18470},
    {"TBTMul", {"Multiplizierer", "Multiplication", "Multiplication"}, "MUL", 18475},
    {"TBTDiv", {"Dividierer", "Division", "Division"}, "DIV", 18480},
};

TEST_F(AnalogArithmetic, ConstructionFollowsTheTable) {
  for (const ArithmeticRow& row : kRows) {
    SCOPED_TRACE(row.Class);
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t language) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(row.Caption[language]));
      // A new component's user text is its type caption.
      EXPECT_EQ(c.GetUserText(), c.GetTypeCaption());
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix));
    EXPECT_EQ(c.HelpContext, row.Help);
    EXPECT_TRUE(c.Editable);
    EXPECT_FALSE(c.TimeDriven);
    EXPECT_TRUE(c.FrontClassName().isEmpty());
    ASSERT_EQ(c.InputCount, 2);
    ASSERT_EQ(c.OutputCount, 1);
    EXPECT_EQ(c.Inputs[0].Name(), QStringLiteral("E0"));
    EXPECT_EQ(c.Inputs[1].Name(), QStringLiteral("E1"));
    EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("A"));
    // Raising the count to 16 names the added pins through E15.
    c.SetInputCount(16);
    EXPECT_EQ(c.Inputs[15].Name(), QStringLiteral("E15"));
  }
}

// Inputs left to right; "open" stands for an unconnected input.
TEST_F(AnalogArithmetic, ResultsOverTheInputs) {
  // -999 is only a marker the loop turns into an open pin; it is never set as a value.
  constexpr Extended open = -999;
  // An open input counts as zero: it adds nothing, is skipped in subtraction (10 − 2 = 8) and
  // zeroes a product. 2^12000 × 2^4000 = 2^16000 fits the 80-bit range unclamped. Any zero or open
  // divisor gives 1e12, even for -6.
  const struct {
    const char* Class;
    std::vector<Extended> Inputs;
    Extended A;
  } cases[] = {
      {"TBTAdd", {1.5, 2.25}, 3.75},
      {"TBTAdd", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 136},
      {"TBTAdd", {open, -4}, -4},
      {"TBTSub", {10, 3, 2}, 5},
      {"TBTSub", {10, open, 2}, 8},
      {"TBTSub", {7.5, open}, 7.5},
      {"TBTMul", {3, -4, 0.5}, -6},
      {"TBTMul", {3, open}, 0},
      {"TBTMul", {std::ldexp(1.0L, 12000), std::ldexp(1.0L, 4000)}, std::ldexp(1.0L, 16000)},
      {"TBTDiv", {6, 2, 3}, 1},
      {"TBTDiv", {-6, 0, 3}, 1e12L},
      {"TBTDiv", {0, 0}, 1e12L},
      {"TBTDiv", {-1, 4}, -0.25},
      {"TBTDiv", {5, open}, 1e12L},
      {"TBTDiv", {1, 3}, 1.0L / 3},
  };
  for (const auto& c : cases) {
    TComponentBench b(QString::fromLatin1(c.Class));
    const int32_t n = static_cast<int32_t>(c.Inputs.size());
    b.Component().SetInputCount(n);
    for (int32_t i = 0; i < n; ++i) {
      if (c.Inputs[size_t(i)] == open) {
        b.Open(i);
      } else {
        b.Set(i, c.Inputs[size_t(i)]);
      }
    }
    b.Start();
    EXPECT_EQ(b.Out(0), 0.0L) << "run start clears the output";
    b.Step();
    EXPECT_EQ(b.Out(0), c.A) << c.Class << " of " << n << " inputs, case A = " << double(c.A);
  }
}

TEST_F(AnalogArithmetic, InvertedPinsAndTextSources) {
  TComponentBench b("TBTSub");
  // The text "1,5" is read as 1.5 and negated by the inversion, so 4 − (−1.5) = 5.5.
  b.Set(0, 4).SetText(1, QStringLiteral("1,5")).Invert(1);
  b.Start();
  b.Step();
  EXPECT_EQ(b.Out(0), 5.5L) << "an inverted input is negated";
  b.InvertOutput(0).Step();
  EXPECT_EQ(b.Out(0), -5.5L);

  // Two sums on one net are added.
  TComponentBench x("TBTAdd");
  TComponentBench y("TBTAdd");
  TComponentBench::Join({&x.Component().Outputs[0], &y.Component().Outputs[0]});
  x.Set(0, 1).Set(1, 2);
  y.Set(0, 10).Set(1, 20);
  TComponentBench::StartAll({&x, &y});
  TComponentBench::StepAll({&x, &y});
  // Both pins on the joined net read 3 + 30 = 33.
  EXPECT_EQ(x.Out(0), 33.0L);
  EXPECT_EQ(y.Out(0), 33.0L);
}

TEST_F(AnalogArithmetic, RecordsRoundTripWithTheirInputCount) {
  for (const ArithmeticRow& row : kRows) {
    TComponentBench b(QString::fromLatin1(row.Class));
    b.Component().SetInputCount(11);
    b.Invert(10);
    b.Component().SetUserText(QStringLiteral("Summe"));
    TComponentBench copy(b.RoundTrip());
    EXPECT_EQ(copy.Record(), b.Record()) << row.Class;
    EXPECT_EQ(copy.Component().InputCount, 11);
    EXPECT_TRUE(copy.Component().Inputs[10].Inverted);
  }
  // A record with a count the dialog cannot give is refused.
  TComponentBench one("TBTDiv");
  // The dialog offers 2 to 16 inputs, so a one-input record is refused.
  one.Component().SetInputCount(1);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTDiv"), one.Record()), EReadError);
}

// A 3-input divider, hand-assembled: the inherited record only.
TEST_F(AnalogArithmetic, RecordBytesOfADivider) {
  const QByteArray fixture = Bytes({
      0x02, 0x00,                          // data version 0
      0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // X, Y 300
      0x02, 0x03, 0x02, 0x01,              // 3 inputs, 1 output
      0x08,                                // not mirrored
      0x08, 0x09, 0x08,                    // input E1 inverted
      0x08,                                // output
      0x08,                                // not adjustable at run time
      0x06, 0x03, 'Q',  'u',  'o',         // user text
  });
  auto read = TComponentBench::ReadRecord(QStringLiteral("TBTDiv"), fixture);
  TComponentBench b(std::move(read));
  ASSERT_EQ(b.Component().InputCount, 3);
  EXPECT_TRUE(b.Component().Inputs[1].Inverted);
  EXPECT_EQ(b.Component().Inputs[2].Name(), QStringLiteral("E2"));
  EXPECT_EQ(b.Component().GetUserText(), QStringLiteral("Quo"));
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  // E1 is inverted, so 12 ÷ 2 ÷ 3 = 2.
  b.Set(0, 12).Set(1, -2).Set(2, 3);
  b.Start();
  b.Step();
  EXPECT_EQ(b.Out(0), 2.0L);
}

// The four bodies differ only by their symbol.
TEST_F(AnalogArithmetic, PaintShowsTheSymbol) {
  // Painting needs the application object from TestApp.
  TestApp();
  QList<QImage> images;
  for (const ArithmeticRow& row : kRows) {
    TComponentBench b(QString::fromLatin1(row.Class));
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the canvas before the image is compared and stored.
      TCanvas canvas(&image);
      b.Component().Paint(canvas);
    }
    // Each symbol must differ from every one painted before it.
    for (const QImage& other : images) EXPECT_NE(image, other) << row.Class;
    images << image;
  }
}

TEST_F(AnalogArithmeticDialog, InputCountRow) {
  TComponentBench b("TBTMul");
  TIOBauteil& mul = b.Component();
  QStringList offered;
  int32_t result = RunComboRowDialog(
      mul,
      {.Title = QStringLiteral("Multiplizierer"), .Help = 18475,
       .Caption = QStringLiteral("Eingänge"), .Current = 0, .Pick = 5, .Confirm = false},
      offered);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(mul.InputCount, 2) << "cancel keeps the count";
  // Entries run from 2 to 16, fifteen in all, so entry 5 means 7 inputs.
  EXPECT_EQ(offered.size(), 15);
  EXPECT_EQ(offered.value(0), QStringLiteral("2"));
  EXPECT_EQ(offered.value(14), QStringLiteral("16"));

  result = RunDialog(mul, [&](TDefault_Dlg* d) {
    Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(5);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(mul.InputCount, 7);

  // The row is offered during a run too, but the run keeps its pins.
  b.Start();
  RunDialog(mul, [&](TDefault_Dlg* d) {
    // The input-count combo is the only row.
    EXPECT_EQ(d->Props->Props.size(), 1u);
    Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(0);
    Ok(d);
  });
  // The pick of entry 0 is accepted during the run, but the count stays 7.
  EXPECT_EQ(mul.InputCount, 7);
  b.Step();
  b.Stop();
}

}  // namespace
