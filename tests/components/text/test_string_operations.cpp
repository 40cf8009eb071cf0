/*
 * Tests the text components that transform strings, each built by name in a TComponentBench that
 * drives its pins, runs steps and reads its outputs. A class table checks each component's
 * caption, prefix, help context, editability and pin names. A case table feeds each component its
 * inputs, runs one step and compares every output; texts are compared as Windows-1252 bytes, so
 * NUL and bytes above 127 are checked exactly. Further tests check that input changes propagate,
 * the constant's writes at start and stop, its exact record bytes and round trips, and the two
 * editable components' dialogs.
 */
#include <QComboBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "components/text/string_operations.h"
#include "tests/components/text/text_fixtures.h"

namespace {

using namespace std::string_literals;
using StringOperations = TextTest;
using StringOperationsDialog = TextDialogTest;

// One row per class. ExpectPinNames matches Inputs and Outputs against the built component's pins
// in the order the field comments give.
struct ClassRow {
  const char* Class;
  const char* Caption;
  const char* Prefix;
  std::vector<const char*> Inputs;   // top down
  std::vector<const char*> Outputs;  // output 0 first
  bool Editable;
};

// kClasses is also reused by ConstantRecordBytes, which round-trips a default instance of every
// class. Only the two rows marked editable, the constant and $Add, get dialog tests below.
const ClassRow kClasses[] = {
    {"TBT_Str_Fest", "$Const", "$CNST", {}, {"$"}, true},
    {"TBT_Str_Value", "$Value", "$VAL", {"$"}, {"V"}, false},
    {"TBTStrPlus", "$Add", "$ADD", {"$1", "$2"}, {"$"}, true},
    {"TBTStrCopy", "$Copy", "$C", {"$", "P", "N"}, {"$"}, false},
    {"TBTStrReplace", "$Replace", "$RPL", {"$", "$Old", "$New", "All", "CS"}, {"$"}, false},
    {"TBTStrCompare", "$Compare", "$CMP", {"$A", "$B"}, {"A>B", "A=B", "A<B"}, false},
    {"TBTStrChr", "$Character", "$CHR", {"ASC"}, {"$CHR"}, false},
    {"TBTStrASCII", "$ASCII", "$ASC", {"$CHR"}, {"ASC"}, false},
    {"TBTStrInsert", "$Insert", "$INS", {"$", "$Ins", "Pos"}, {"$"}, false},
    {"TBTStrLength", "$Length", "$LEN", {"$"}, {"L"}, false},
    {"TBTStrPos", "$Position", "$POS", {"$M", "$S"}, {"Pos"}, false},
    {"TBTStrTrim", "$Trim", "$TRM", {"$", "L", "R"}, {"$"}, false},
    {"TBTStrUpper", "$Upper", "$UPP", {"$", "U/L"}, {"$"}, false},
    {"TBTStrIndex", "$Index", "$Idx", {"$", "[i]"}, {"$Chr"}, false},
    {"TBTStrDelete", "$Delete", "$DEL", {"$", "P", "N"}, {"$"}, false},
};

TEST_F(StringOperations, ConstructionFollowsTheTable) {
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.Class);
    // The caption and prefix must be the same in every language ForEachLanguage builds, because a
    // row holds only one of each; the lambda ignores its second argument.
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromLatin1(row.Caption));
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix));
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    // Every class in the table shares help context 35010 and none is time driven.
    EXPECT_EQ(c.HelpContext, 35010);
    EXPECT_EQ(c.Editable, row.Editable);
    EXPECT_FALSE(c.TimeDriven);
    ExpectPinNames(c, row.Inputs, row.Outputs);
  }
}

// One input of a case: a text (its Windows-1252 bytes), a number, or left open.
struct In {
  // Kind decides which of Bytes or Value Feed uses; the other field is left at its default.
  enum Kinds { Text, Number, Open } Kind;
  std::string Bytes;
  Extended Value = 0;
};
In T(const std::string& bytes) { return {In::Text, bytes, 0}; }
In N(Extended v) { return {In::Number, {}, v}; }
// Logic levels are fed as plain numbers, 5 for high and 0 for low, the same two values LOut
// expects.
In Hi() { return N(5); }
In Lo() { return N(0); }
// O disconnects the pin. The cases show how an open input reads: as empty text for Length and
// Compare, and as high for Replace's All and CS, Trim's L and R, and Upper's U/L, because O, O
// gives the same result as Hi, Hi.
const In O{In::Open, {}, 0};

// One expected output: a text, a number, or a logic level.
struct Out {
  enum Kinds { Text, Number, Level } Kind;
  std::string Bytes;
  Extended Value = 0;
};
Out TOut(const std::string& bytes) { return {Out::Text, bytes, 0}; }
Out NOut(Extended v) { return {Out::Number, {}, v}; }
// Level outputs are compared as numbers through b.Out, so LOut(true) expects exactly 5 and
// LOut(false) exactly 0.
Out LOut(bool high) { return {Out::Level, {}, high ? 5.0L : 0.0L}; }

struct Case {
  const char* Class;
  std::vector<In> Inputs;
  std::vector<Out> Outputs;  // output 0 first
};

// Bytes above 127 are Windows-1252: C4 Ä, E4 ä, 8A Š, 9A š, B5 µ, E9 é, 80 €, FF ÿ.
const std::vector<Case> kCases = {
    {"TBTStrCopy", {T("ABCDE"), N(0), N(2)}, {TOut("AB")}},
    {"TBTStrCopy", {T("ABCDE"), N(4), N(10)}, {TOut("DE")}},
    {"TBTStrCopy", {T("ABCDE"), N(6), N(1)}, {TOut("")}},
    {"TBTStrCopy", {T("ABCDE"), N(5), N(1)}, {TOut("E")}},
    {"TBTStrCopy", {T("ABCDE"), N(2), N(0)}, {TOut("")}},
    // Counts are rounded halves to even and clamped at 0.
    {"TBTStrCopy", {T("ABCDE"), N(2.5), N(1)}, {TOut("B")}},
    {"TBTStrCopy", {T("ABCDE"), N(3.5), N(1)}, {TOut("D")}},
    {"TBTStrCopy", {T("ABCDE"), N(-3), N(1.4)}, {TOut("A")}},
    {"TBTStrCopy", {T("a\0b"s), N(2), N(1)}, {TOut("\0"s)}},
    {"TBTStrReplace", {T("aXbxc"), T("x"), T("-"), Hi(), Hi()}, {TOut("aXb-c")}},
    {"TBTStrReplace", {T("aXbxc"), T("x"), T("-"), Hi(), Lo()}, {TOut("a-b-c")}},
    {"TBTStrReplace", {T("aXbxc"), T("x"), T("-"), Lo(), Lo()}, {TOut("a-bxc")}},
    {"TBTStrReplace", {T("aXbxc"), T("x"), T("-"), O, O}, {TOut("aXb-c")}},
    {"TBTStrReplace", {T("aXbxc"), T(""), T("-"), Hi(), Hi()}, {TOut("aXbxc")}},
    // No overlap, inserted text not searched again.
    {"TBTStrReplace", {T("aaaa"), T("aa"), T("a"), Hi(), Hi()}, {TOut("aa")}},
    {"TBTStrReplace", {T("ab"), T("b"), T("bb"), Hi(), Hi()}, {TOut("abb")}},
    // Ignoring case goes through the character set: ä matches Ä, š matches Š.
    {"TBTStrReplace", {T("\xC4rger \xE4"), T("\xE4"), T("ae"), Hi(), Lo()}, {TOut("aerger ae")}},
    {"TBTStrReplace", {T("\xC4rger \xE4"), T("\xE4"), T("ae"), Hi(), Hi()}, {TOut("\xC4rger ae")}},
    {"TBTStrReplace", {T("x\x8Ay"), T("\x9A"), T("s"), Hi(), Lo()}, {TOut("xsy")}},
    // µ has no upper case in the character set: it must not turn into "?".
    {"TBTStrReplace", {T("a?\xB5"), T("?"), T("-"), Hi(), Lo()}, {TOut("a-\xB5")}},
    {"TBTStrReplace", {T("a?\xB5"), T("\xB5"), T("u"), Hi(), Lo()}, {TOut("a?u")}},
    {"TBTStrCompare", {T("abc"), T("abd")}, {LOut(false), LOut(false), LOut(true)}},
    {"TBTStrCompare", {T("b"), T("abc")}, {LOut(true), LOut(false), LOut(false)}},
    {"TBTStrCompare", {T("a"), T("A")}, {LOut(true), LOut(false), LOut(false)}},
    {"TBTStrCompare", {T("ab"), T("abc")}, {LOut(false), LOut(false), LOut(true)}},
    {"TBTStrCompare", {O, T("")}, {LOut(false), LOut(true), LOut(false)}},
    // By byte code, not by the characters' Unicode order: € is 80, ÿ is FF.
    {"TBTStrCompare", {T("\x80"), T("\xFF")}, {LOut(false), LOut(false), LOut(true)}},
    {"TBTStrCompare", {T("\xE9"), T("z")}, {LOut(true), LOut(false), LOut(false)}},
    {"TBTStrChr", {N(321)}, {TOut("A")}},
    {"TBTStrChr", {N(128)}, {TOut("\x80")}},
    {"TBTStrChr", {N(0)}, {TOut("\0"s)}},
    {"TBTStrASCII", {T("\x80x")}, {NOut(128)}},
    {"TBTStrASCII", {T("")}, {NOut(0)}},
    {"TBTStrASCII", {T("\0A"s)}, {NOut(0)}},
    {"TBTStrInsert", {T("ABC"), T("xy"), N(0)}, {TOut("xyABC")}},
    {"TBTStrInsert", {T("ABC"), T("xy"), N(3)}, {TOut("ABxyC")}},
    {"TBTStrInsert", {T("ABC"), T("xy"), N(4)}, {TOut("ABCxy")}},
    {"TBTStrInsert", {T("ABC"), T("xy"), N(99)}, {TOut("ABCxy")}},
    {"TBTStrLength", {O}, {NOut(0)}},
    {"TBTStrLength", {T("a\0\xE4"s)}, {NOut(3)}},
    {"TBTStrLength", {N(12.5)}, {NOut(4)}},  // a number arrives as "12,5"
    {"TBTStrPos", {T("hello"), T("lo")}, {NOut(4)}},
    {"TBTStrPos", {T("hello"), T("")}, {NOut(0)}},
    {"TBTStrPos", {T("hello"), T("L")}, {NOut(0)}},
    {"TBTStrPos", {T("a\0b"s), T("b")}, {NOut(3)}},
    {"TBTStrTrim", {T(" \t\0ab \r\n"s), O, O}, {TOut("ab")}},
    {"TBTStrTrim", {T(" \t\0ab \r\n"s), Hi(), Lo()}, {TOut("ab \r\n")}},
    {"TBTStrTrim", {T(" \t\0ab \r\n"s), Lo(), Hi()}, {TOut(" \t\0ab"s)}},
    {"TBTStrTrim", {T(" \xA0x"), Hi(), Hi()}, {TOut("\xA0x")}},
    {"TBTStrUpper", {T("abz\xE4\x9A"), O}, {TOut("ABZ\xE4\x9A")}},
    {"TBTStrUpper", {T("ABZ\xC4\x8A"), Lo()}, {TOut("abz\xC4\x8A")}},
    {"TBTStrIndex", {T("abc"), N(0)}, {TOut("")}},
    {"TBTStrIndex", {T("abc"), N(4)}, {TOut("")}},
    {"TBTStrIndex", {T("abc"), N(3)}, {TOut("c")}},
    {"TBTStrDelete", {T("ABCDE"), N(2), N(2)}, {TOut("ADE")}},
    {"TBTStrDelete", {T("ABCDE"), N(0), N(2)}, {TOut("ABCDE")}},
    {"TBTStrDelete", {T("ABCDE"), N(6), N(2)}, {TOut("ABCDE")}},
    {"TBTStrDelete", {T("ABCDE"), N(4), N(10)}, {TOut("ABC")}},
    {"TBT_Str_Value", {T("12,5 V")}, {NOut(12.5)}},
    {"TBT_Str_Value", {T("$1F")}, {NOut(31)}},
    {"TBT_Str_Value", {T("is True")}, {NOut(5)}},
    {"TBTStrPlus", {T("a\xE4"), N(1.5)}, {TOut("a\xE4" "1,5")}},
    {"TBTStrPlus", {O, T("b")}, {TOut("b")}},
};

// The vector index is the pin index, so a case must list its inputs top down, in the order the
// class table gives.
void Feed(TComponentBench& b, const std::vector<In>& inputs) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    const In& in = inputs[i];
    const int32_t k = int32_t(i);
    // Ansi turns the case's Windows-1252 bytes into the text placed on the pin.
    if (in.Kind == In::Text) b.SetText(k, Ansi(in.Bytes));
    if (in.Kind == In::Number) b.Set(k, in.Value);
    if (in.Kind == In::Open) b.Open(k);
  }
}

// Only as many outputs as the case lists are checked; a case that lists fewer outputs leaves the
// rest unchecked.
void Expect(TComponentBench& b, const std::vector<Out>& outputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Out& out = outputs[i];
    const int32_t k = int32_t(i);
    SCOPED_TRACE(testing::Message() << "output " << k);
    if (out.Kind == Out::Text) {
      // Both sides are shown as spaced hex, so a failure prints the differing byte codes,
      // including NUL and bytes above 127.
      EXPECT_EQ(ToAnsi(b.Text(k)).toHex(' '), QByteArray::fromStdString(out.Bytes).toHex(' '));
    } else {
      // Number and Level outputs share this exact comparison; a computed value such as 12.5 must
      // match the expected value exactly.
      EXPECT_EQ(b.Out(k), out.Value);
    }
  }
}

// Each case gets a fresh bench, so nothing carries over between cases; outputs are read after a
// single step. Example: Copy with "ABCDE", position 2.5 and count 1 rounds 2.5 to 2 and gives "B",
// while 3.5 rounds to 4 and gives "D".
TEST_F(StringOperations, ResultsOverTheInputs) {
  for (size_t n = 0; n < kCases.size(); ++n) {
    const Case& c = kCases[n];
    SCOPED_TRACE(testing::Message() << "case " << n << " " << c.Class);
    TComponentBench b(QString::fromLatin1(c.Class));
    Feed(b, c.Inputs);
    b.Start();
    b.Step();
    Expect(b, c.Outputs);
  }
}

// The step skips its work while nothing changes; any change at an input must still reach
// the outputs: the source's text, its value, the wiring and an input's inversion.
TEST_F(StringOperations, EveryInputChangeReachesTheOutputs) {
  TComponentBench b("TBTStrUpper");
  b.SetText(0, QStringLiteral("abc"));
  b.Start();
  // Three steps with no change must keep "ABC"; later single steps must still pick up each change.
  b.Step(3);
  EXPECT_EQ(b.Text(0), QStringLiteral("ABC"));
  b.SetText(0, QStringLiteral("abd"));
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("ABD"));
  // Driving U/L low switches to lower case and brings back the input's own "abd".
  b.Set(1, 0);
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("abd"));
  // Inverting input 1 makes the same low level read high again, so upper case returns without any
  // change to the value on the pin.
  b.Invert(1);
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("ABD"));
  // A number on the text input arrives as its text with a comma, "1,5"; upper casing leaves it
  // unchanged.
  b.Set(0, 1.5);
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("1,5"));
  // The input was already a number, so only its value changes here, and that alone must trigger a
  // new result.
  b.Set(0, 2.5);
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("2,5"));
  // Opening the input gives an empty output, not the last text.
  b.Open(0);
  b.Step();
  EXPECT_EQ(b.Text(0), QString());

  // A chain: the second component sees the first one's new text.
  TComponentBench first("TBTStrPlus");
  TComponentBench second("TBTStrLength");
  first.SetText(0, QStringLiteral("ab")).SetText(1, QStringLiteral("c"));
  // The second component's input 0 is wired to the first one's output 0, so it reads whatever text
  // the first one wrote.
  second.Connect(0, first.Component().Outputs[0]);
  first.Start();
  second.Start();
  // The first component steps before the second so the second reads this step's text: "ab" plus
  // "c" has length 3, and "ab" plus "cdef" has length 6.
  first.Step();
  second.Step();
  EXPECT_EQ(second.Out(0), 3);
  first.SetText(1, QStringLiteral("cdef"));
  first.Step();
  second.Step();
  EXPECT_EQ(second.Out(0), 6);

  // New pins recompute at once (a run refuses them, so they come between two steps).
  SimRunning = false;
  first.Component().SetInputCount(3);
  SimRunning = true;
  // Rewire is called after the count changes and before SetText(2, ...), so the bench can drive
  // the new third pin.
  first.Rewire();
  first.SetText(2, QStringLiteral("!"));
  first.Step();
  EXPECT_EQ(first.Text(0), QStringLiteral("abcdef!"));
}

// The constant writes its text at Start and again at Stop, but not during a step.
TEST_F(StringOperations, ConstantWritesItsTextAtStartAndStop) {
  TComponentBench b("TBT_Str_Fest");
  auto& fest = b.As<TBT_Str_Fest>();
  // The text holds ';' and '=' as well as a byte above 127; the output must carry them unchanged.
  fest.Text = Ansi("x\xE4;=y");
  b.Start();
  EXPECT_EQ(b.Text(0), Ansi("x\xE4;=y"));
  b.Component().Outputs[0].SetText(QStringLiteral("other"));
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("other")) << "the constant has no step";
  b.Stop();
  EXPECT_EQ(b.Text(0), Ansi("x\xE4;=y"));
  // The hint joins the prefix with " 1", the caption, and "= " followed by the quoted text, each
  // part separated by "\r".
  EXPECT_EQ(fest.GetHint(), QStringLiteral("$CNST 1\r$Const\r= \"") + Ansi("x\xE4;=y") +
                                QLatin1Char('"'));
}

// The record must match the fixture byte for byte, and reading the fixture must restore the same
// Text.
TEST_F(StringOperations, ConstantRecordBytes) {
  const QByteArray fixture = Bytes({0x02, 0x00,                          // data version 0
                                    0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // X, Y 300
                                    0x02, 0x00, 0x02, 0x01,              // 0 inputs, 1 output
                                    0x08,                                // not mirrored
                                    0x08,                                // output not inverted
                                    0x08,                                // not adjustable
                                    0x06, 0x06, '$', 'C', 'o', 'n', 's', 't',  // user text
                                    0x06, 0x03, 'a', ';', 'b'});               // Text
  TComponentBench b("TBT_Str_Fest");
  b.Component().X = 300;
  b.Component().Y = 300;
  b.As<TBT_Str_Fest>().Text = QStringLiteral("a;b");
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  auto read = TComponentBench::ReadRecord(QStringLiteral("TBT_Str_Fest"), fixture);
  // ReadRecord returns an owning pointer; the cast checks that the record was read back as a
  // constant.
  auto* copy = dynamic_cast<TBT_Str_Fest*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Text, QStringLiteral("a;b"));

  // Non-ASCII text and the other records come back as they were written.
  b.As<TBT_Str_Fest>().Text = Ansi("\x80\xE4\0z"s);
  TComponentBench again(b.RoundTrip());
  EXPECT_EQ(again.As<TBT_Str_Fest>().Text, Ansi("\x80\xE4\0z"s));
  EXPECT_EQ(again.Record(), b.Record());
  for (const ClassRow& row : kClasses) {
    SCOPED_TRACE(row.Class);
    TComponentBench one(QString::fromLatin1(row.Class));
    TComponentBench copyOf(one.RoundTrip());
    EXPECT_EQ(copyOf.Record(), one.Record());
  }
  TComponentBench plus("TBTStrPlus");
  // Seven inputs survive a round trip, and the seventh pin is named "$7".
  plus.Component().SetInputCount(7);
  TComponentBench plusCopy(plus.RoundTrip());
  EXPECT_EQ(plusCopy.Component().InputCount, 7);
  EXPECT_EQ(plusCopy.Component().Inputs[6].Name(), QStringLiteral("$7"));
  // An input count of 1 can be set on the component, but the record it writes is refused on
  // reading with EReadError.
  plus.Component().SetInputCount(1);
  EXPECT_THROW(plus.RoundTrip(), EReadError);
}

TEST_F(StringOperationsDialog, ConstantDialogEditsTheText) {
  TComponentBench b("TBT_Str_Fest");
  auto& fest = b.As<TBT_Str_Fest>();
  // The callback runs while the dialog is open; Ok closes it, and RunDialog then returns 1.
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("$Const"));
    EXPECT_EQ(d->HelpContext, 35010);
    auto* row = Row<TEditProp>(d, 0);
    ASSERT_NE(row, nullptr);
    row->Ed()->Edit->setText(QStringLiteral("Hallo"));
    EXPECT_EQ(d->Props->Props.size(), 4u) << "text, then heading, name, adjustable";
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(fest.Text, QStringLiteral("Hallo"));
}

// The count combo's index is the input count minus two: index 0 is the default of two inputs, and
// index 14 gives 14 + 2 = 16 inputs, the last named "$16".
TEST_F(StringOperationsDialog, AddDialogSetsTheInputCount) {
  TComponentBench b("TBTStrPlus");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("$Add"));
    auto* row = Row<TComboProp>(d, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Ed()->Combo->count(), 15);
    EXPECT_EQ(row->Ed()->Combo->currentIndex(), 0);
    row->Ed()->Combo->setCurrentIndex(14);
    EXPECT_EQ(d->Props->Props.size(), 1u);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(b.Component().InputCount, 16);
  EXPECT_EQ(b.Component().Inputs[15].Name(), QStringLiteral("$16"));
}

}  // namespace
