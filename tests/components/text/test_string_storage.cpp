/*
 * Tests the string storage components: an edge-driven buffer, a channel multiplexer, a hold, and a
 * splitter that cuts text at a separator. A table checks each class's construction and pin names.
 * Step-by-step tests drive one bench through level and edge changes; others check that retained
 * texts survive a stop and a start through a state file, even when they hold special bytes. Record
 * tests pin down the splitter's exact bytes and the pin counts a record refuses on reading. Dialog
 * tests check how the combos map to the separator, output count and channel count.
 */
#include <QComboBox>
#include <QFile>
#include <string>
#include <vector>

#include "components/text/string_storage.h"
#include "tests/components/text/text_fixtures.h"

namespace {

using namespace std::string_literals;
using StringStorage = TextTest;
using StringStorageDialog = TextDialogTest;

// Input pin indices of the buffer, in the order "$", "|W", "|R", "/CLR", "N".
constexpr int32_t kText = 0, kWrite = 1, kRead = 2, kClear = 3, kCount = 4;
// The buffer's two outputs: the buffer's contents and the last data read out.
constexpr int32_t kBuf = 0, kData = 1;

TEST_F(StringStorage, ConstructionFollowsTheTable) {
  const struct {
    const char* Class;
    const char* Caption[3];
    const char* Prefix;
    std::vector<const char*> Inputs;
    std::vector<const char*> Outputs;
    bool Editable;
  } rows[] = {
      {"TBTStrBuffer", {"$Buffer", "$Buffer", "$Buffer"}, "$BUF",
       {"$", "|W", "|R", "/CLR", "N"}, {"$Buf", "$Data"}, false},
      {"TBTStrMux", {"$Multiplexer", "$Multiplexer", "$Multipléxeur"}, "$MUX",
       {"EN", "S0", "S1", "S2", "$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7"}, {"$"}, true},
      {"TBTStrHold", {"$Hold", "$Hold", "$Hold"}, "$HLD", {"$", "/Hld"}, {"$"}, false},
      {"TBTStrParts", {"$Part", "$Part", "$Part"}, "$Part", {"$"}, {"$4", "$3", "$2", "$1"}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Class);
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    ExpectMadeAs(c, row.Class, row.Caption, row.Prefix, 35010, row.Editable);
    ExpectPinNames(c, row.Inputs, row.Outputs);
  }
}

// One step of the buffer: the inputs set before it and both outputs after it.
struct BufferStep {
  // The text fed to "$"; W, R and Clr are the digital levels set on the matching pins.
  const char* Text;
  bool W, R, Clr;
  // The character count read out on a falling R.
  Extended N;
  // Buf and Data are the outputs expected after this row's step.
  const char* Buf;
  const char* Data;
};

// All rows run on one bench in order, so each row's edges come from the previous row's levels.
// Example: with "ABCDEF" buffered, R falls with N = 4, so Data becomes "ABCD" and the buffer keeps
// "EF".
TEST_F(StringStorage, BufferFillsAndEmptiesOnFallingEdges) {
  const BufferStep steps[] = {
      {"ABC", true, true, true, 0, "", ""},
      {"ABC", false, true, true, 0, "ABC", ""},      // falling W appends
      {"DEF", false, true, true, 0, "ABC", ""},      // no edge, nothing appended
      {"DEF", true, true, true, 0, "ABC", ""},       // rising W: nothing
      {"DEF", false, true, true, 0, "ABCDEF", ""},
      {"DEF", false, false, true, 4, "EF", "ABCD"},  // falling R takes N characters
      {"DEF", false, true, true, 4, "EF", "ABCD"},
      {"DEF", false, false, true, 0, "EF", ""},      // N = 0: empty data, buffer kept
      {"DEF", false, true, true, 9, "EF", ""},
      {"DEF", false, false, true, 9, "", "EF"},      // N beyond the end takes all
      // A write and a read in one step: the written text is already in the buffer.
      {"xyz", true, true, true, 2, "", "EF"},
      {"xyz", false, false, true, 2, "z", "xy"},
      // "/CLR" low: everything emptied, and edges ignored while it stays low.
      {"xyz", true, true, false, 2, "", ""},
      {"xyz", false, false, false, 2, "", ""},
      {"xyz", true, true, false, 2, "", ""},
      // Released: the previous levels were reset low, so W and R high are rising edges.
      {"xyz", true, true, true, 2, "", ""},
      {"xyz", false, true, true, 2, "xyz", ""},
  };
  TComponentBench b("TBTStrBuffer");
  b.Start();
  int n = 0;
  for (const BufferStep& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << n++);
    // The setters return the bench, so all five inputs of a row are set before its single step.
    b.SetText(kText, QString::fromLatin1(s.Text))
        .SetDigital(kWrite, s.W)
        .SetDigital(kRead, s.R)
        .SetDigital(kClear, s.Clr)
        .Set(kCount, s.N);
    b.Step();
    EXPECT_EQ(b.Text(kBuf), QString::fromLatin1(s.Buf));
    EXPECT_EQ(b.Text(kData), QString::fromLatin1(s.Data));
  }
}

// Texts holding CR, LF, NUL, ";", "=", blanks at the ends and backslashes come back after a
// stop and a start; plain texts are written into the file as they are.
TEST_F(StringStorage, RetainedTextsSurviveAnyByte) {
  // Each text is checked in a fresh buffer and a fresh hold, so one text's retained state cannot
  // mask another's.
  const std::vector<std::string> texts = {
      "a;b=c", "line1\r\nline2", "nul\0inside"s, "mid blanks \\x0d\\", " \r ", "\xE4\x80;", ""};
  for (const std::string& bytes : texts) {
    SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
    const QString text = Ansi(bytes);
    TComponentBench b("TBTStrBuffer");
    b.Start();
    auto& buffer = b.As<TBTStrBuffer>();
    // The fields are set directly after Start; Stop stores them and the next Start must bring them
    // back both into the fields and onto the outputs.
    buffer.Buffer = text;
    buffer.Data = text + QStringLiteral("!");
    b.Stop();
    b.Start();
    EXPECT_EQ(buffer.Buffer, text);
    EXPECT_EQ(buffer.Data, text + QStringLiteral("!"));
    EXPECT_EQ(b.Text(kBuf), text);
    EXPECT_EQ(b.Text(kData), text + QStringLiteral("!"));

    TComponentBench h("TBTStrHold");
    // With the input open and /Hld low the hold keeps its text, so the output after a step can
    // only be the restored Held value.
    h.Open(0).SetDigital(1, false);
    h.Start();
    h.As<TBTStrHold>().Held = text;
    h.Stop();
    h.Start();
    h.Step();
    EXPECT_EQ(h.Text(0), text);
  }

  // A plain value is the same line in the file as ever, with no other key beside it.
  TComponentBench b("TBTStrBuffer");
  b.Start();
  b.As<TBTStrBuffer>().Buffer = QStringLiteral("a;b=c");
  b.As<TBTStrBuffer>().Data = QStringLiteral("x\ny");
  b.Stop();
  QFile file(b.StateFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray content = file.readAll();
  // CRs are dropped before splitting on LF, so the line matches whichever line ending the file
  // uses.
  EXPECT_TRUE(content.replace('\r', "").split('\n').contains("Buffer=a;b=c"))
      << content.toStdString();
  // A plain value must not bring an extra escape key with it.
  EXPECT_FALSE(content.contains("BufferEscaped")) << content.toStdString();
  EXPECT_EQ(ConfigParserValue(b.StateFile(), b.Section(), QStringLiteral("Buffer")),
            QStringLiteral("a;b=c"));

  // Once the value turns plain again its escape mark goes.
  b.Start();
  b.As<TBTStrBuffer>().Buffer = QStringLiteral("x\ry");
  b.Stop();
  b.Start();
  b.As<TBTStrBuffer>().Buffer = QStringLiteral("\\x0d");
  b.Stop();
  b.Start();
  EXPECT_EQ(b.As<TBTStrBuffer>().Buffer, QStringLiteral("\\x0d"));
}

// Example: "three" is set while /Hld is low, so it is never taken; after Stop clears the output,
// Start restores "two", the last text passed through.
TEST_F(StringStorage, HoldIsTransparentWhileHoldIsHigh) {
  TComponentBench b("TBTStrHold");
  b.SetText(0, QStringLiteral("one"));
  b.Start();
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("one")) << "an open /Hld reads high";
  b.SetDigital(1, false).SetText(0, QStringLiteral("two"));
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("one"));
  b.SetDigital(1, true);
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("two"));
  b.SetDigital(1, false).SetText(0, QStringLiteral("three"));
  b.Step();
  b.Stop();
  EXPECT_EQ(b.Text(0), QString()) << "stop resets as start does";
  b.Start();
  EXPECT_EQ(b.Text(0), QStringLiteral("two")) << "the held text comes back";
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("two"));
}

TEST_F(StringStorage, MultiplexerSelectsAChannel) {
  const struct {
    // Select pins follow EN at index 1 and number ChannelIndex + 1; the channel texts start right
    // after them, at 1 + k.
    int32_t ChannelIndex;  // 0 .. 3 for 2, 4, 8, 16 channels
    int En;                // 1 high, 0 low, -1 open
    int Address;           // -1: every select open
    const char* Expected;
  } cases[] = {
      {1, 1, 1, "t1"},    // four channels, S0 high, S1 low
      {1, 1, 2, "t2"},
      {1, 0, 3, ""},      // disabled
      {1, -1, -1, "t3"},  // all open: enabled, last channel
      {0, -1, -1, "t1"},
      {2, 1, 5, "t5"},
      {3, 1, 12, "t12"},
      {3, -1, -1, "t15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ChannelIndex << " " << c.En << " " << c.Address);
    TComponentBench b("TBTStrMux");
    auto& mux = b.As<TBTStrMux>();
    mux.SetChannels(c.ChannelIndex);
    const int32_t k = mux.SelectCount();
    ASSERT_EQ(k, c.ChannelIndex + 1);
    // Each channel carries its own number as "t<n>", so the expected text names the channel that
    // was selected.
    for (int32_t ch = 0; ch < (1 << k); ++ch)
      b.SetText(1 + k + ch, QStringLiteral("t%1").arg(ch));
    if (c.En >= 0) b.SetDigital(0, c.En == 1);
    // SetBits puts the address on the k select pins starting at pin 1. Example: ChannelIndex 1
    // gives k = 2 and four channels, so address 2 selects "t2".
    if (c.Address >= 0) b.SetBits(1, k, uint32_t(c.Address));
    b.Start();
    b.Step();
    EXPECT_EQ(b.Text(0), QString::fromLatin1(c.Expected));
  }

  TComponentBench b("TBTStrMux");
  b.As<TBTStrMux>().SetChannels(3);
  // Sixteen channels need EN, four selects and 16 texts, so 1 + 4 + 16 = 21 inputs, with "S3" at
  // pin 4 and "$15" at pin 20.
  ASSERT_EQ(b.Component().InputCount, 21);
  EXPECT_EQ(b.Component().Inputs[4].Name(), QStringLiteral("S3"));
  EXPECT_EQ(b.Component().Inputs[20].Name(), QStringLiteral("$15"));
  TComponentBench copy(b.RoundTrip());
  EXPECT_EQ(copy.Component().InputCount, 21);
  // An input count of 5 can be set, but the record it writes is refused on reading.
  b.Component().SetInputCount(5);
  EXPECT_THROW(b.RoundTrip(), EReadError);
}

TEST_F(StringStorage, PartsCutsAtTheSeparator) {
  const struct {
    int32_t Separator;
    int32_t Outputs;
    std::string Text;
    std::vector<std::string> Fields;  // "$1" first
  } cases[] = {
      {';', 4, "a;;b", {"a", "", "b", ""}},
      {';', 2, "a;b;c", {"a", "b"}},
      {';', 2, ";x", {"", "x"}},
      {';', 3, "", {"", "", ""}},
      {';', 2, "a;", {"a", ""}},
      {0, 3, "a\0b\0"s, {"a", "b", ""}},
      {0xA7, 2, "x\xA7\xE4", {"x", "\xE4"}},  // a byte above 127 as separator
  };
  // Fields the text lacks come out empty, and fields beyond the output count are dropped: "a;b;c"
  // on two outputs gives "a" and "b".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TComponentBench b("TBTStrParts");
    auto& parts = b.As<TBTStrParts>();
    parts.Separator = c.Separator;
    b.Component().SetOutputCount(c.Outputs);
    b.SetText(0, Ansi(c.Text));
    b.Start();
    b.Step();
    for (int32_t k = 1; k <= c.Outputs; ++k) {
      // The names count from the bottom: "$k" sits at output index Outputs − k, so with 4 outputs
      // "$1" is output 3.
      const int32_t out = c.Outputs - k;
      EXPECT_EQ(b.Component().Outputs[out].Name(), QStringLiteral("$%1").arg(k));
      EXPECT_EQ(b.Text(out), Ansi(c.Fields[size_t(k - 1)])) << "field " << k;
    }
  }
}

TEST_F(StringStorage, PartsRecord) {
  const QByteArray fixture = Bytes({0x02, 0x00,                          // data version 0
                                    0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // X, Y 300
                                    0x02, 0x01, 0x02, 0x03,              // 1 input, 3 outputs
                                    0x08,                                // not mirrored
                                    0x08,                                // input not inverted
                                    0x08, 0x08, 0x08,                    // outputs
                                    0x08,                                // not adjustable
                                    0x06, 0x05, '$', 'P', 'a', 'r', 't',  // user text
                                    0x02, 0x2C});                         // separator ","
  TComponentBench b("TBTStrParts");
  b.Component().X = 300;
  b.Component().Y = 300;
  b.Component().SetOutputCount(3);
  b.As<TBTStrParts>().Separator = ',';
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  // Reading the fixture must restore the separator and the output count, and writing the copy must
  // give the same bytes back.
  TComponentBench copy(TComponentBench::ReadRecord(QStringLiteral("TBTStrParts"), fixture));
  EXPECT_EQ(copy.As<TBTStrParts>().Separator, ',');
  EXPECT_EQ(copy.Component().OutputCount, 3);
  EXPECT_EQ(copy.Record(), fixture);

  QByteArray wrong = fixture;
  // Turning the separator byte into -1 makes the record unreadable.
  wrong[wrong.size() - 1] = char(0xFF);  // -1 as a byte integer
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTStrParts"), wrong), EReadError);
  // A count of 17 outputs can be set, but the record it writes is refused on reading.
  b.Component().SetOutputCount(17);
  EXPECT_THROW(b.RoundTrip(), EReadError);
}

TEST_F(StringStorageDialog, PartsDialogSetsSeparatorAndOutputs) {
  TComponentBench b("TBTStrParts");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("$Part"));
    auto* sep = Row<TComboProp>(d, 0);
    auto* outs = Row<TComboProp>(d, 1);
    ASSERT_NE(sep, nullptr);
    ASSERT_NE(outs, nullptr);
    // The separator combo has one entry per byte value, and its index is the byte code; each entry
    // shows the code in hex after "$", then " - " and the character.
    ASSERT_EQ(sep->Ed()->Combo->count(), 256);
    EXPECT_EQ(sep->Ed()->Combo->currentIndex(), ';');
    EXPECT_EQ(sep->Ed()->Combo->itemText(0x3B), QStringLiteral("$3B - ;"));
    EXPECT_EQ(sep->Ed()->Combo->itemText(0xC4), QStringLiteral("$C4 - Ä"));
    // The output combo's index is the count minus two: the default index 2 means four outputs, and
    // index 14 gives 16.
    EXPECT_EQ(outs->Ed()->Combo->currentIndex(), 2);
    sep->Ed()->Combo->setCurrentIndex('|');
    outs->Ed()->Combo->setCurrentIndex(14);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(b.As<TBTStrParts>().Separator, '|');
  EXPECT_EQ(b.Component().OutputCount, 16);

  // During a run the output count is not offered.
  SimRunning = true;
  RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->Props->Props.size(), 1u);
    Ok(d);
  });
  EXPECT_EQ(b.Component().OutputCount, 16);
}

TEST_F(StringStorageDialog, MultiplexerDialogSetsTheChannels) {
  TComponentBench b("TBTStrMux");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("$MUX"));
    EXPECT_EQ(d->HelpContext, 35010);
    auto* row = Row<TComboProp>(d, 0);
    ASSERT_NE(row, nullptr);
    // The channel combo's default index is 2, eight channels; index 0 leaves two channels, so the
    // inputs are EN, S0, "$0" and "$1", four in all.
    EXPECT_EQ(row->Ed()->Combo->currentIndex(), 2);
    row->Ed()->Combo->setCurrentIndex(0);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(b.Component().InputCount, 4);
  EXPECT_EQ(b.Component().Inputs[3].Name(), QStringLiteral("$1"));
}

}  // namespace
