/*
 * Tests the bus driver, address decoder, adders and comparators of the digital class library. A
 * row table first checks each class's captions and prefixes in every language, then its help
 * context, editability and pin names. The behaviour tests use a TComponentBench in a fixed order:
 * set inputs, Start, then set inputs and Step before reading outputs. The dialog tests run the
 * shared property dialog through the LogicDialogTest helpers. The record tests compare written
 * bytes with hand-made fixtures and check that records read back into equal objects.
 */
#include <QComboBox>
#include <QLineEdit>
#include <vector>

#include "components/logic/arithmetic.h"
#include "core/routines.h"
#include "tests/components/logic/logic_fixtures.h"

namespace {

using Arithmetic = LogicTest;
using ArithmeticDialog = LogicDialogTest;

// Builds stem+k for every k from `from` to `to`, both included, counting down when from > to:
// ("D", 7, 0) gives D7 … D0. The break comes after the append, so from == to yields a single name.
QStringList Numbered(const char* stem, int32_t from, int32_t to) {
  QStringList names;
  const int32_t step = from <= to ? 1 : -1;
  for (int32_t k = from;; k += step) {
    names << QString::fromLatin1(stem) + QString::number(k);
    if (k == to) break;
  }
  return names;
}

// Caption and Prefix are indexed by the language number that ForEachLanguage passes, German first.
// Inputs and Outputs list the expected pin names in pin order.
struct ClassRow {
  const char* Class;
  const char* Caption[3];
  const char* Prefix[3];
  int32_t Help;
  bool Editable;
  QStringList Inputs;
  QStringList Outputs;
};

TEST_F(Arithmetic, ConstructionFollowsTheTable) {
  // The cascade inputs come in the order A<B, A>B, A=B, while the comparator outputs run the other
  // way (A=B, A>B, A<B).
  const QStringList cascade = {QStringLiteral("A<B"), QStringLiteral("A>B"),
                               QStringLiteral("A=B")};
  const QStringList compareOut = {QStringLiteral("A=B"), QStringLiteral("A>B"),
                                  QStringLiteral("A<B")};
  // Pin orders worth knowing: the bus driver takes D0..D7 then EN and names its outputs D7 down to
  // D0; an adder's output 0 is the carry and its sums follow from the most significant bit. Only
  // the comparator's prefix differs between German and the other languages.
  const ClassRow rows[] = {
      {"TBTBustreiber", {"Bustreiber\rdigital", "Digital bus\rdriver", "Driver\rbus digital"},
       {"DBus", "DBus", "DBus"}, 18360, true,
       Numbered("D", 0, 7) << QStringLiteral("EN"), Numbered("D", 7, 0)},
      {"TBTAdressdekoder", {"Adressdekoder", "Address decoder", "Décodeur\rd´adresses"},
       {"ADEC", "ADEC", "ADEC"}, 18365, true, Numbered("A", 0, 7), {QStringLiteral("CS")}},
      {"TBTADD2", {"2-bit-Volladdierer", "Full adder (2 bit)", "Additionneur\rcomplet 2 bits"},
       {"2ADD", "2ADD", "2ADD"}, 18375, false,
       Numbered("A", 0, 1) + Numbered("B", 0, 1) << QStringLiteral("C0"),
       QStringList{QStringLiteral("C2")} + Numbered("S", 1, 0)},
      {"TBTADD4", {"4-bit-Volladdierer", "Full adder (4 bit)", "Additionneur\rcomplet 4 bits"},
       {"4ADD", "4ADD", "4ADD"}, 18375, false,
       Numbered("A", 0, 3) + Numbered("B", 0, 3) << QStringLiteral("C0"),
       QStringList{QStringLiteral("C4")} + Numbered("S", 3, 0)},
      {"TBTADD8", {"8-bit-Volladdierer", "Full adder (8 bit)", "Additionneur\rcomplet 8 bits"},
       {"8ADD", "8ADD", "8ADD"}, 18375, false,
       Numbered("A", 0, 7) + Numbered("B", 0, 7) << QStringLiteral("C0"),
       QStringList{QStringLiteral("C8")} + Numbered("S", 7, 0)},
      {"TBTVGL4", {"4-bit Vergleicher", "Comparator (4 bit)", "Comparateur\r4 bits"},
       {"VGL", "CMP", "CMP"}, 18380, false, Numbered("A", 0, 3) + Numbered("B", 0, 3) + cascade,
       compareOut},
      {"TBTVGL8", {"8-bit Vergleicher", "Comparator (8 bit)", "Comparateur\r8 bits"},
       {"VGL", "CMP", "CMP"}, 18380, false, Numbered("A", 0, 7) + Numbered("B", 0, 7) + cascade,
       compareOut},
  };
  // Captions and prefixes are checked under each language. Help context, editability and pin names
  // are checked once, on a bench.
  for (const ClassRow& row : rows) {
    SCOPED_TRACE(row.Class);
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t language) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(row.Caption[language]));
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix[language]));
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    EXPECT_EQ(b.Component().HelpContext, row.Help);
    EXPECT_EQ(b.Component().Editable, row.Editable);
    EXPECT_EQ(NamesOf(b.Component().Inputs), row.Inputs);
    EXPECT_EQ(NamesOf(b.Component().Outputs), row.Outputs);
  }
}

// ---- bus driver ----

TEST_F(Arithmetic, BusDriverPassesWhileEnabledAndReleasesOtherwise) {
  TComponentBench b("TBTBustreiber");  // D0..D7, EN; output i is "D(7-i)"
  // Output 3 is inverted so the test can show that releasing the bus overrides the inversion.
  b.InvertOutput(3);
  b.Start();
  for (const TBauteilPin& pin : b.Component().Outputs) EXPECT_EQ(pin.Value, 0.0L) << "run start";
  // Output i repeats input D(7-i), so it expects bit 7-i of the word. For 0xA5 (10100101), output
  // 0 expects bit 7, which is 1, giving 5. Output 3 expects bit 4, which is 0, and its inversion
  // turns that into 5.
  for (uint32_t word : {0x00u, 0xA5u, 0x3Cu, 0xFFu}) {
    b.SetBits(0, 8, word).SetDigital(8, true);
    b.Step();
    for (int32_t i = 0; i < 8; ++i) {
      const bool level = (word >> (7 - i)) & 1u;
      const bool inverted = i == 3;
      EXPECT_EQ(b.Out(i), level != inverted ? 5.0L : 0.0L) << word << " output " << i;
    }
    // With EN low, every output reads 0, the inverted output 3 included.
    b.SetDigital(8, false);
    b.Step();
    for (int32_t i = 0; i < 8; ++i)
      EXPECT_EQ(b.Out(i), 0.0L) << "released, also the inverted output " << i;
  }
}

TEST_F(Arithmetic, DisabledBusDriverLeavesTheNetToTheOtherDriver) {
  TComponentBench bus("TBTBustreiber");
  TComponentBench gate("TBTOr");
  // The bus's D0 output and the OR gate's output share one net.
  TBauteilPin& line = bus.Component().Outputs[7];  // "D0"
  TComponentBench::Join({&line, &gate.Component().Outputs[0]});
  // The bus would drive the net high but is disabled, and the gate drives it low. A net at 0 shows
  // the disabled driver does not impose its level; enabling it then raises the net to 5.
  bus.SetDigital(0, true).SetDigital(8, false);
  gate.SetDigital(0, false).SetDigital(1, false);
  TComponentBench::StartAll({&bus, &gate});
  TComponentBench::StepAll({&bus, &gate});
  EXPECT_EQ(line.Value, 0.0L);
  bus.SetDigital(8, true);
  bus.Step();
  EXPECT_EQ(line.Value, 5.0L);
}

TEST_F(Arithmetic, WidthIndexFollowsTheInputCount) {
  TComponentBench bus("TBTBustreiber");
  TComponentBench dec("TBTAdressdekoder");
  auto& driver = bus.As<TBTBustreiber>();
  auto& decoder = dec.As<TBTAdressdekoder>();
  const struct {
    int32_t Inputs, Index;
  } busTable[] = {{3, 0}, {5, 1}, {9, 2}, {17, 3}, {4, 2}, {1, 2}},
    decTable[] = {{2, 0}, {4, 1}, {8, 2}, {16, 3}, {3, 2}, {17, 2}};
  // Input counts 3, 5, 9 and 17 (2, 4, 8 or 16 channels plus EN) map to indices 0 to 3. The counts
  // 4 and 1, which fit no channel width, give 2.
  for (const auto& t : busTable) {
    driver.SetInputCount(t.Inputs);
    EXPECT_EQ(driver.ChannelIndex(), t.Index) << t.Inputs;
  }
  // Line counts 2, 4, 8 and 16 map to indices 0 to 3; the other counts tried (3 and 17) give 2.
  for (const auto& t : decTable) {
    decoder.SetInputCount(t.Inputs);
    EXPECT_EQ(decoder.LineIndex(), t.Index) << t.Inputs;
  }
}

TEST_F(ArithmeticDialog, BusDriverChannelDialog) {
  TComponentBench b("TBTBustreiber");
  TIOBauteil& bus = b.Component();
  QStringList items;
  // The title is the German caption with its line break turned into a blank. Entry 2 (8 channels)
  // is current when the dialog opens, and picking entry 3 asks for 16 channels.
  int32_t result = RunComboRowDialog(
      bus,
      {.Title = QStringLiteral("Bustreiber digital"), .Help = 18360,
       .Caption = QStringLiteral("Kanäle"), .Current = 2, .Pick = 3, .Confirm = true},
      items);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(items, (QStringList{"2", "4", "8", "16"}));
  // 16 channels give 17 inputs with EN last, and 16 outputs.
  ASSERT_EQ(bus.InputCount, 17);
  EXPECT_EQ(bus.OutputCount, 16);
  EXPECT_EQ(bus.Inputs[16].Name(), QStringLiteral("EN"));
  EXPECT_EQ(bus.Outputs[15].Name(), QStringLiteral("D0")) << "D0 is the top output";

  // Input 0 is driven before the dialog shrinks the driver to 2 channels. Afterwards no input
  // keeps a source, so resizing drops the bench's connections.
  b.SetDigital(0, true);
  result = RunDialog(bus, [&](TDefault_Dlg* d) {
    Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(0);
    Ok(d);
  });
  EXPECT_EQ(bus.InputCount, 3);
  EXPECT_EQ(bus.OutputCount, 2);
  EXPECT_EQ(NamesOf(bus.Inputs), (QStringList{"D0", "D1", "EN"}));
  for (const TBauteilPin& pin : bus.Inputs) EXPECT_EQ(pin.Source, nullptr);
}

// ---- address decoder ----

TEST_F(Arithmetic, DecoderSelectsItsRange) {
  TComponentBench b("TBTAdressdekoder");
  auto& dec = b.As<TBTAdressdekoder>();
  // A range of 0x80..0xFF selects exactly the addresses whose bit 7 is set: 0x7F reads low and
  // 0x80 reads high.
  dec.RangeLow = 0x80;
  dec.RangeHigh = 0xFF;
  b.Start();
  for (uint32_t a = 0; a < 256; ++a) {
    b.SetBits(0, 8, a);
    b.Step();
    ASSERT_EQ(b.High(0), (a & 0x80) != 0) << a;
  }
  // Low bound above high bound: no address is in the range.
  dec.RangeLow = 0x11;
  dec.RangeHigh = 0x10;
  for (uint32_t a : {0x10u, 0x11u, 0u, 0xFFu}) {
    b.SetBits(0, 8, a);
    b.Step();
    EXPECT_FALSE(b.High(0)) << "low above high never selects";
  }
  b.Stop();
  // 16 lines, everything open: address FFFF.
  TComponentBench wide("TBTAdressdekoder");
  wide.As<TBTAdressdekoder>().ApplyLineIndex(3);
  wide.As<TBTAdressdekoder>().RangeLow = 0xFFFF;
  wide.As<TBTAdressdekoder>().RangeHigh = 0xFFFF;
  wide.Start();
  // No input is set, so the step sees the open inputs as all ones.
  wide.Step();
  EXPECT_TRUE(wide.High(0));
}

TEST_F(Arithmetic, HexToWordWeighsTheLastFourCharacters) {
  const struct {
    const char* Text;
    int32_t Value;
  } table[] = {{"1F", 31}, {"12345", 9029}, {"xyz", 0}, {"00ff", 255}, {"FFFF", 65535},
               {"", 0},    {"G1", 1},       {"1 2", 258}};
  for (const auto& t : table) EXPECT_EQ(HexToWord(QString::fromLatin1(t.Text)), t.Value) << t.Text;
}

TEST_F(Arithmetic, DecoderHintAndRecord) {
  TComponentBench b("TBTAdressdekoder", 2);
  auto& dec = b.As<TBTAdressdekoder>();
  dec.RangeLow = 0x80;
  dec.RangeHigh = 0xABC;
  // The hint has three lines: prefix and number, then the caption, then the range as four
  // upper-case hex digits with an "h" in front of each bound.
  EXPECT_EQ(dec.GetHint(), QStringLiteral("ADEC 2\rAdressdekoder\rh0080 - h0ABC"));

  // The component record, then the range as two raw little-endian integers.
  dec.ApplyLineIndex(0);
  const QByteArray fixture = Bytes({
      0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // version 0, X, Y
      0x02, 0x02, 0x02, 0x01, 0x08,                    // 2 inputs, 1 output, not mirrored
      0x08, 0x08, 0x08, 0x08,                          // inversion flags
      0x06, 0x0D, 'A', 'd', 'r', 'e', 's', 's', 'd', 'e', 'k', 'o', 'd', 'e', 'r',
      0x80, 0x00, 0x00, 0x00,  // RangeLow
      0xBC, 0x0A, 0x00, 0x00,  // RangeHigh
  });
  // Comparing hex text makes a failure show which bytes differ.
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  auto read = TComponentBench::ReadRecord(QStringLiteral("TBTAdressdekoder"), fixture);
  auto* copy = dynamic_cast<TBTAdressdekoder*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->InputCount, 2);
  EXPECT_EQ(copy->RangeLow, 0x80);
  EXPECT_EQ(copy->RangeHigh, 0xABC);

  // A record cut inside the range is an error, not a half-read component.
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTAdressdekoder"),
                                           fixture.left(fixture.size() - 2)),
               EReadError);
}

TEST_F(ArithmeticDialog, DecoderDialogAtDesignTimeAndDuringARun) {
  TComponentBench b("TBTAdressdekoder");
  auto& dec = b.As<TBTAdressdekoder>();
  dec.SetUserText(QStringLiteral("Port"));
  dec.RangeLow = 0x10;
  dec.RangeHigh = 0x1F;

  // Design time: with a user text set, that text becomes the window title.
  int32_t result = RunDialog(dec, [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Port"));
    EXPECT_EQ(d->HelpContext, 18365);
    // Lines, range, heading, name, adjustable.
    if (d->Props->Props.size() != 5u) {
      ADD_FAILURE() << d->Props->Props.size() << " rows";
      Cancel(d);
      return;
    }
    auto* lines = Row<TComboProp>(d, 0);
    EXPECT_EQ(lines->Caption, QStringLiteral("Eingänge"));
    // Entry 3 asks for 16 address lines.
    lines->Ed()->Combo->setCurrentIndex(3);
    auto* range = Row<TRangeProp>(d, 1);
    EXPECT_EQ(range->Caption, QStringLiteral("Adressbereich [hex]"));
    // The range opens as four-digit upper-case hex.
    EXPECT_EQ(range->Ed()->MinEdit->text(), QStringLiteral("0010"));
    EXPECT_EQ(range->Ed()->MaxEdit->text(), QStringLiteral("001F"));
    range->Ed()->MinEdit->setText(QStringLiteral("a000"));
    // The blanks around "bfff" do not change the value read, which is 0xBFFF.
    range->Ed()->MaxEdit->setText(QStringLiteral(" bfff "));
    Row<TCaptionProp>(d, 2);
    Row<TEditProp>(d, 3)->Ed()->Edit->setText(QStringLiteral("Bank"));
    Row<TCheckProp>(d, 4);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dec.InputCount, 16);
  EXPECT_EQ(dec.RangeLow, 0xA000);
  EXPECT_EQ(dec.RangeHigh, 0xBFFF);
  EXPECT_EQ(dec.GetUserText(), QStringLiteral("Bank"));

  // Cancelled: nothing changes.
  result = RunDialog(dec, [&](TDefault_Dlg* d) {
    Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(0);
    Row<TRangeProp>(d, 1)->Ed()->MinEdit->setText(QStringLiteral("0"));
    Cancel(d);
  });
  // Cancelling makes EditProperties return 2, and the line count and range stay as they were.
  EXPECT_EQ(result, 2);
  EXPECT_EQ(dec.InputCount, 16);
  EXPECT_EQ(dec.RangeLow, 0xA000);

  // During a run only the range is offered.
  b.Start();
  // While the run lasts, the dialog has the range as its only row, so the line count cannot
  // change.
  result = RunDialog(dec, [&](TDefault_Dlg* d) {
    if (d->Props->Props.size() != 1u) {
      ADD_FAILURE() << d->Props->Props.size() << " rows";
      Cancel(d);
      return;
    }
    Row<TRangeProp>(d, 0)->Ed()->MaxEdit->setText(QStringLiteral("C000"));
    Ok(d);
  });
  EXPECT_EQ(dec.InputCount, 16);
  EXPECT_EQ(dec.RangeHigh, 0xC000);
  b.Stop();
}

// ---- adders and comparators ----

struct WidthRow {
  const char* Class;
  int32_t Bits;
};

TEST_F(Arithmetic, AddersOverTheirWholeRange) {
  for (const WidthRow& row : {WidthRow{"TBTADD2", 2}, WidthRow{"TBTADD4", 4},
                              WidthRow{"TBTADD8", 8}}) {
    const int32_t n = row.Bits;
    TComponentBench b(QString::fromLatin1(row.Class));
    // Every input is set high before Start, yet all outputs read low until the first Step.
    b.SetBits(0, 2 * n + 1, ~0u);
    b.Start();
    EXPECT_EQ(b.Bits(0, n + 1), 0u) << "run start: all low";
    // Byte-wide adders: a stride over A and B keeps the run short.
    const uint32_t top = 1u << n;
    // A stride of 17 over 0..255 visits 0, 17, …, 255, so both ends of the byte range are still
    // tried.
    const uint32_t stride = n == 8 ? 17 : 1;
    for (uint32_t a = 0; a < top; a += stride)
      for (uint32_t bv = 0; bv < top; bv += stride)
        for (uint32_t c : {0u, 1u}) {
          b.SetBits(0, n, a).SetBits(n, n, bv).SetDigital(2 * n, c != 0);
          b.Step();
          const uint32_t sum = a + bv + c;
          // Output n-k carries bit k of the sum and output 0 carries the carry (bit n). For
          // example, with n = 2, 3+3+1 = 7 sets all three outputs.
          uint32_t got = 0;  // output 0 is the carry, output n is "S0"
          for (int32_t k = 0; k <= n; ++k)
            if (b.High(n - k)) got |= 1u << k;
          ASSERT_EQ(got, sum) << row.Class << " " << a << "+" << bv << "+" << c;
        }
  }
  // Inputs never set read high, so all three operands are at their maximum.
  TComponentBench open("TBTADD8");
  open.Start();
  open.Step();
  EXPECT_EQ(open.Bits(0, 9), 0x1FFu) << "255 + 255 + 1 = 511: every output high";
}

// The comparator against its rules, written out independently.
TEST_F(Arithmetic, ComparatorsWithEveryCascade) {
  for (const WidthRow& row : {WidthRow{"TBTVGL4", 4}, WidthRow{"TBTVGL8", 8}}) {
    const int32_t n = row.Bits;
    TComponentBench b(QString::fromLatin1(row.Class));
    b.SetBits(0, 2 * n + 3, 0);
    b.Start();
    EXPECT_EQ(b.Bits(0, 3), 0u);
    // Both strides are multiples of 23, so bv always reaches a and equal pairs are tested. For
    // every third a, bv steps by 1 and covers the values next to a as well.
    const uint32_t stride = n == 8 ? 23 : 1;
    for (uint32_t a = 0; a < (1u << n); a += stride)
      for (uint32_t bv = 0; bv < (1u << n); bv += (a % 3 == 0 ? 1 : stride))
        for (uint32_t cascade = 0; cascade < 8; ++cascade) {
          b.SetBits(0, n, a).SetBits(n, n, bv).SetBits(2 * n, 3, cascade);
          b.Step();
          // Bit 0 of the cascade feeds the A<B input, bit 1 feeds A>B and bit 2 feeds A=B,
          // matching the input order.
          const bool cl = cascade & 1, cg = cascade & 2, ce = cascade & 4;
          bool eq = false, gt = false, lt = false;
          if (a < bv) lt = true;
          if (a > bv) gt = true;
          // With equal words the cascade decides. A high A=B input wins. All three low also gives
          // equal. A>B gives greater whenever A=B is low, even with A<B high. A<B alone gives
          // less. Cascade 3, for example, yields greater only.
          if (a == bv) {
            eq = ce || (!cl && !cg && !ce);
            lt = cl && !ce && !cg;
            gt = cg && !ce;
          }
          ASSERT_EQ(b.High(0), eq) << a << " " << bv << " cascade " << cascade;
          ASSERT_EQ(b.High(1), gt) << a << " " << bv << " cascade " << cascade;
          ASSERT_EQ(b.High(2), lt) << a << " " << bv << " cascade " << cascade;
        }
  }
}

TEST_F(Arithmetic, ComparatorCascadeCases) {
  TComponentBench b("TBTVGL4");
  b.SetBits(0, 8, 0x55);  // A = B = 5
  b.Start();
  // Bits(0, 3) puts output k at bit k, so 0b100 means that output 2 (A<B) alone is high.
  b.SetBits(8, 3, 0b001);  // cascade A<B only
  b.Step();
  EXPECT_EQ(b.Bits(0, 3), 0b100u) << "A<B only";
  b.SetBits(8, 3, 0b011);  // cascade A<B and A>B
  b.Step();
  EXPECT_EQ(b.Bits(0, 3), 0b010u) << "A>B only";
  // The open cascade inputs read as if all three were high, and the A=B input then wins.
  for (int32_t k = 8; k < 11; ++k) b.Open(k);
  b.Step();
  EXPECT_EQ(b.Bits(0, 3), 0b001u) << "open cascade: A=B";

  TComponentBench wide("TBTVGL8");
  wide.SetBits(0, 8, 200).SetBits(8, 8, 100);
  wide.Start();
  // Since A = 200 is greater than B = 100, the cascade is ignored and only output 1 (A>B) is high
  // for each of the eight values.
  for (uint32_t cascade = 0; cascade < 8; ++cascade) {
    wide.SetBits(16, 3, cascade);
    wide.Step();
    EXPECT_EQ(wide.Bits(0, 3), 0b010u) << cascade;
  }
}

TEST_F(Arithmetic, RecordsRoundTrip) {
  for (const char* cls : {"TBTBustreiber", "TBTAdressdekoder", "TBTADD2", "TBTADD4", "TBTADD8",
                          "TBTVGL4", "TBTVGL8"}) {
    SCOPED_TRACE(cls);
    TComponentBench b(QString::fromLatin1(cls));
    // Non-default settings (4 channels; 16 decoder lines with a range) make the round trip carry
    // more than the construction defaults.
    if (auto* bus = dynamic_cast<TBTBustreiber*>(&b.Component())) bus->ApplyChannelIndex(1);
    if (auto* dec = dynamic_cast<TBTAdressdekoder*>(&b.Component())) {
      dec->ApplyLineIndex(3);
      dec->RangeLow = 0x1234;
      dec->RangeHigh = 0xFEDC;
    }
    b.Invert(1).InvertOutput(0);
    TComponentBench copy(b.RoundTrip());
    // The copy must write its record byte for byte like the original.
    EXPECT_EQ(copy.Record(), b.Record());
    EXPECT_EQ(copy.Component().InputCount, b.Component().InputCount);
    EXPECT_EQ(copy.Component().OutputCount, b.Component().OutputCount);
  }
}

}  // namespace
