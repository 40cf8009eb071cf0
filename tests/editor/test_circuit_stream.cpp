/*
 * Tests how a sheet reads and writes its circuit stream. Byte fixtures built with TBytes are read
 * into a TPlatine, checked field by field, and usually written back and compared byte for byte.
 * The fixture registers the test classes once per suite. It resets the global Language and the
 * static TPlatine::ReadProgress hooks after every test, because some tests set both. Read and
 * Write use memory streams; ReadFile and WriteFile go through a temporary file. The cases show
 * that macro panel numbers, print trailers and the progress window appear only for file streams.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/globals.h"
#include "editor/labels.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

class CircuitStream : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so class registration and translation loading
  // are not repeated per test.
  static void SetUpTestSuite() { RegisterSheetTestClasses(); }
  void SetUp() override { Language = 0; }
  // Language and ReadProgress outlive a test, so a language or progress hooks set by one case
  // would otherwise reach the next.
  void TearDown() override {
    Language = 0;
    TPlatine::ReadProgress = {};
  }

  static QByteArray Write(TPlatine& sheet, bool selectedOnly = false) {
    TMemoryStream stream;
    TWriter writer(stream);
    sheet.WriteCircuit(stream, writer, selectedOnly);
    return stream.Data();
  }
  // Version 42 is the one every current-format fixture here is read with; OldFile shows that older
  // layouts fail under it.
  static void Read(TPlatine& sheet, const QByteArray& bytes, uint8_t version = 42) {
    TMemoryStream stream(bytes);
    TReader reader(stream);
    sheet.ReadCircuit(stream, reader, version);
  }
  // Reads the bytes as a file; returns how many bytes the read left over.
  static qint64 ReadFile(TPlatine& sheet, const QByteArray& bytes, uint8_t version) {
    // The temporary directory and its file last only for this call, so the file is read while it
    // still exists.
    QTemporaryDir dir;
    QFile f(dir.filePath("circuit.kal"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TFileStream stream(f.fileName(), fmOpenRead);
    TReader reader(stream);
    sheet.ReadCircuit(stream, reader, version);
    // Zero means the read consumed the whole file; a nonzero rest means the reader expected less
    // than the file holds.
    return reader.Remaining();
  }
  // Writes the sheet as a new file at `path`; returns the file's bytes.
  static QByteArray WriteFile(TPlatine& sheet, const QString& path) {
    {
      // The stream lives in its own block so it is committed and closed before the same file is
      // opened for reading back.
      TFileStream stream(path, fmCreate);
      TWriter writer(stream);
      sheet.WriteCircuit(stream, writer, false);
      stream.Commit();
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
};

// One object of each of the sheet's own classes, as a clipboard stream holds them.
QByteArray OwnClassesFixture() {
  // The leading integer is the entry count; each entry is a class name followed by that class's
  // record.
  TBytes b;
  b.Int(4);
  // Version 0, end points (100,200) and (300,200), then two flags; the test reads the second one
  // back as Dot2.
  b.Str("TSegment").Int(0).Int(100).Int(200).Int(300).Int(200).Bool(false).Bool(true);
  b.Str("TText").Int(0).ShortString("Arial", 31);
  const int16_t height = -27, x = 400, y = -20;
  const int32_t color = 0x0000FF;
  // Height, style byte 1|4 (read back as bold plus underline), colour and both positions are raw
  // fixed-size fields, not tagged values; the text is a 50-character short string.
  b.Raw(&height, 2).Byte(1 | 4).Raw(&color, 4).Raw(&x, 2).Raw(&y, 2).ShortString("Hallo", 50);
  // A pin record: one input, no outputs, its user text, then the label and a closing flag.
  b.Str("TBTPin").IORecord(600, 300, 1, 0, "Pin (Makros)").Str("clk").Bool(false);
  b.Str("TBTJump").IORecord(900, 300, 1, 0, "Ziel").Bool(false);
  return b.B;
}

TEST_F(CircuitStream, OwnClassRecordsReadAndWriteByteExactly) {
  TPlatine sheet;
  Read(sheet, OwnClassesFixture());
  // Stubs are made by the read, not taken from the stream, so three segments come from only one
  // segment entry.
  ASSERT_EQ(Count<TSegment>(sheet), 3);  // the wire and the stubs of the pin and the jump
  TSegment* wire = Find<TSegment>(sheet);
  EXPECT_EQ(wire->P1, (TPoint{100, 200}));
  EXPECT_EQ(wire->P2, (TPoint{300, 200}));
  EXPECT_TRUE(wire->Dot2);
  TText* text = Find<TText>(sheet);
  EXPECT_EQ(text->Text, "Hallo");
  EXPECT_EQ(text->Font.Height, -27);
  EXPECT_EQ(text->Font.Style, fsBold | fsUnderline);
  EXPECT_EQ(text->Font.Color, 0x0000FFu);
  EXPECT_EQ(text->X, 400);
  EXPECT_EQ(text->Y, -20);
  TBTPin* pin = Find<TBTPin>(sheet);
  EXPECT_EQ(pin->Label, "clk");
  // The stream holds no pin number; the read numbers the only pin 1.
  EXPECT_EQ(pin->Number, 1);
  EXPECT_EQ(Find<TBTJump>(sheet)->GetUserText(), "Ziel");
  for (auto& o : sheet.Objects) EXPECT_TRUE(o->Selected);  // every object read is selected
  // Writing reproduces the fixture exactly, which also shows that the stubs the read added are not
  // written.
  EXPECT_EQ(Write(sheet), OwnClassesFixture());
}

// What a read can confirm of a save's bytes without writing: a wire's entry and a plain
// component's entry whose text and element flag are as a save writes them. Every entry the read
// confirms is written again exactly as read; the others are listed with where they lie.
TEST_F(CircuitStream, ReadConfirmsEntriesASaveWritesUnchanged) {
  const auto gate = [](int32_t x, const char* text) {
    TBytes b;
    // Two inputs and one output; the final false is the entry's element flag.
    b.Str("TTestGate").IORecord(x, 100, 2, 1, text).Bool(false);
    return b.B;
  };
  const QByteArray longText(256, 'a');
  TBytes longGate;
  // Written by hand because Str stores its length in one byte and cannot hold 256 characters:
  // after the position, counts and four flags comes a tag byte, a 4-byte length and the raw
  // characters.
  longGate.Str("TTestGate").Int(0).Int(900).Int(100).Int(2).Int(1).Bool(false);
  longGate.Bool(false).Bool(false).Bool(false).Bool(false).Byte(12);
  const int32_t length = 256;
  longGate.Raw(&length, 4).Raw(longText.constData(), 256).Bool(false);
  TBytes wire, farWire, text;
  wire.Str("TSegment").Int(0).Int(100).Int(300).Int(500).Int(300).Bool(false).Bool(false);
  // The end point x of 2000000000 is what puts this wire outside the kept range.
  farWire.Str("TSegment").Int(0).Int(100).Int(400).Int(2000000000).Int(400).Bool(false).Bool(false);
  text.Str("TText").Int(0).ShortString("Arial", 31);
  const int16_t height = -27, x = 400, y = 20;
  const int32_t color = 0;
  text.Raw(&height, 2).Byte(0).Raw(&color, 4).Raw(&x, 2).Raw(&y, 2).ShortString("Hallo", 50);
  // The entries in stream order, each with whether the read should be able to confirm its bytes.
  const struct {
    const char* what;
    QByteArray entry;
    bool confirmed;
  } entries[] = {
      {"wire", wire.B, true},
      {"gate", gate(600, "G1"), true},
      {"gate without text", gate(700, ""), true},
      {"gate whose text holds a line break", gate(800, "G\r2"), false},
      {"gate whose text is long", longGate.B, false},
      {"gate beyond the kept range", gate(2000000000, "G3"), false},
      {"wire beyond the kept range", farWire.B, false},
      {"text label", text.B, false},
  };
  TBytes all;
  all.Int(int32_t(std::size(entries)));
  for (const auto& e : entries) all.B += e.entry;
  TPlatine sheet;
  TPlatine::TSaveCheck check;
  // With SaveCheck set, the read lists in check.Unconfirmed each object it cannot confirm, with
  // the byte range of its entry.
  sheet.SaveCheck = &check;
  TMemoryStream stream(all.B);
  TReader reader(stream);
  sheet.ReadCircuit(stream, reader, 42);
  EXPECT_TRUE(reader.AsWritten());

  // The count 8 fits in -128..127, so Int writes it as a tag byte and one value byte: the first
  // entry starts at offset 2.
  qint64 at = 2;  // after the count
  size_t k = 0;
  for (auto& o : sheet.Objects) {
    // Segments with an owner are the pin stubs the read created; skipping them leaves the objects
    // in entry order.
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && s->Owner) continue;
    ASSERT_LT(k, std::size(entries));
    const auto& e = entries[k++];
    SCOPED_TRACE(e.what);
    const auto listed = std::find_if(check.Unconfirmed.begin(), check.Unconfirmed.end(),
                                     [&](const auto& u) { return u.Object == o.get(); });
    // Exactly the entries marked unconfirmed in the table must appear in the list.
    EXPECT_EQ(listed == check.Unconfirmed.end(), e.confirmed);
    if (listed != check.Unconfirmed.end()) {
      // Begin and End are stream offsets, e.g. the wire spans 2 up to 2 plus its size, and the
      // gate starts where the wire ends.
      EXPECT_EQ(listed->Begin, at);
      EXPECT_EQ(listed->End, at + e.entry.size());
    }
    TMemoryStream written;
    TWriter writer(written);
    // Each object is written on its own; only confirmed entries are compared, since the read does
    // not promise that the others come out as they came in.
    sheet.WriteEntry(o.get(), written, writer);
    if (e.confirmed) {
      EXPECT_EQ(written.Data().toHex(' '), e.entry.toHex(' '));
    }
    at += e.entry.size();
  }
  EXPECT_EQ(k, std::size(entries));
  // Five rows of the table are marked unconfirmed.
  EXPECT_EQ(check.Unconfirmed.size(), 5u);
}

TEST_F(CircuitStream, LabelsAreCutOnReading) {
  TBytes b;
  // The eight-letter label is cut to its first five characters on reading.
  b.Int(1).Str("TBTPin").IORecord(0, 0, 1, 0, "x").Str("abcdefgh").Bool(false);
  TPlatine sheet;
  Read(sheet, b.B);
  EXPECT_EQ(Find<TBTPin>(sheet)->Label, "abcde");
}

// A top level holding a macro with two macro pins, in a file: both levels have a trailer.
QByteArray TwoLevelFile() {
  TBytes b;
  b.Int(1).Str("TMakro").IORecord(300, 300, 1, 1, "Makro").Str("Zaehler");
  // Marker -2 leads the macro block; the next seven values are the design fields the test expects,
  // including panel number 2.
  b.Int(-2).Int(3).Bool(true).Int(10).Int(20).Int(300).Int(200).Int(2);
  // The sub-circuit's own count: its two macro pins.
  b.Int(2);
  b.Str("TBTPin").IORecord(100, 100, 1, 0, "Pin (Makros)").Str("ein").Bool(false);
  b.Str("TBTPin").IORecord(100, 300, 1, 0, "Pin (Makros)").Str("aus").Bool(false);
  // The sub-circuit level ends in a default trailer, since this is a file.
  b.Trailer();
  // Seven integers and two flags follow the sub-circuit in each macro entry, as the other macro
  // fixtures also write them.
  b.Int(0).Int(1).Int(2).Int(1).Int(2).Int(0xC0C0C0).Int(-16777201).Bool(true).Bool(false);
  b.Bool(false);  // the macro has no element
  // The top level's trailer, carrying the values the test checks: scale 0.75, headline Kopf,
  // printer index 2, orientation 1 and one comment line.
  b.Int(5).Int(6).Int(7).Int(8).Int(150).Float(0.75L).Str("Kopf").Bool(false).Bool(true);
  b.Bool(true).Int(2).Int(1).Int(1).Str("Zeile 1");
  return b.B;
}

TEST_F(CircuitStream, TwoLevelFileRoundTripsByteExactly) {
  QTemporaryDir dir;
  const QString in = dir.filePath("in.kal"), out = dir.filePath("out.kal");
  QFile f(in);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(TwoLevelFile());
  f.close();

  TPlatine sheet;
  {
    TFileStream stream(in, fmOpenRead);
    TReader reader(stream);
    sheet.ReadCircuit(stream, reader, 42);
    // Nothing is left after the top level's trailer.
    EXPECT_EQ(reader.Remaining(), 0);
  }
  TMakro* macro = Find<TMakro>(sheet);
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->Label, "Zaehler");
  EXPECT_EQ(macro->PinTotal, 2);
  EXPECT_EQ(macro->Inputs[0].Name(), "ein");
  EXPECT_EQ(macro->Outputs[0].Name(), "aus");
  EXPECT_EQ(macro->DesignFields, (TMacroDesignFields{3, true, 10, 20, 300, 200, 2}));
  ASSERT_NE(macro->Sheet(), nullptr);
  // The macro, its sub-sheet and the enclosing sheet must point at each other both ways after the
  // read.
  EXPECT_EQ(macro->Platine, macro->Sheet());
  EXPECT_EQ(macro->Sheet()->LevelName, "MAIN_MCR1");
  EXPECT_EQ(macro->Sheet()->OwnerMacro, macro);
  EXPECT_EQ(macro->Sheet()->ParentSheet, &sheet);
  EXPECT_EQ(sheet.PrintHeadline, "Kopf");
  EXPECT_EQ(sheet.PrintComment, QStringList{"Zeile 1"});
  EXPECT_EQ(sheet.PrintScale, 0.75L);
  EXPECT_EQ(sheet.PrinterIndex, 2);
  EXPECT_EQ(sheet.PrintOrientation, 1);

  // The write gives back both trailers and the macro block exactly as the file had them.
  EXPECT_EQ(WriteFile(sheet, out), TwoLevelFile());
}

TEST_F(CircuitStream, OlderMacroBlocksAndMemoryStreams) {
  struct Case {
    const char* name;
    std::function<void(TBytes&)> header;
    TMacroDesignFields expected;
  };
  // The panel number is the last design field; it stays 0 without marker -2, and in a memory
  // stream even the -2 case reads its value 5 only to keep the following bytes aligned.
  const std::vector<Case> cases = {
      {"marker -1: no panel number",
       [](TBytes& b) { b.Int(-1).Int(4).Bool(true).Int(1).Int(2).Int(3).Int(4); },
       {4, true, 1, 2, 3, 4, 0}},
      {"no marker: the first value is the left edge",
       [](TBytes& b) { b.Int(11).Int(12).Int(13).Int(14); },
       {0, false, 11, 12, 13, 14, 0}},
      {"marker -2 in a memory stream: the panel is not taken",
       [](TBytes& b) { b.Int(-2).Int(1).Bool(false).Int(1).Int(2).Int(3).Int(4).Int(5); },
       {1, false, 1, 2, 3, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBytes b;
    b.Int(1).Str("TMakro").IORecord(300, 300, 1, 1, "Makro").Str("");
    c.header(b);
    b.Int(0);                                                   // empty sub-circuit
    // The macro's fields after its sub-circuit, then at 583 its element flag.
    b.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Bool(false).Bool(false);
    b.Bool(false);
    TPlatine sheet;
    Read(sheet, b.B);  // a memory stream has no trailer, whatever the version
    TMakro* macro = Find<TMakro>(sheet);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->DesignFields, c.expected);
    // An empty sub-circuit gives the macro no pins.
    EXPECT_EQ(macro->PinTotal, 0);
  }
}

TEST_F(CircuitStream, UnknownClassStopsTheReadAndKeepsWhatWasRead) {
  TBytes b;
  b.Int(2).Str("TSegment").Int(0).Int(0).Int(0).Int(100).Int(0).Bool(false).Bool(false);
  // The integer after the unknown name is never reached.
  b.Str("TNichtDa").Int(0);
  TPlatine sheet;
  try {
    Read(sheet, b.B);
    FAIL() << "no error";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.ClassName, "TNichtDa");
    EXPECT_NE(QString::fromStdString(e.what()).indexOf("TNichtDa"), -1);
  }
  // The segment read before the unknown class stays on the sheet.
  EXPECT_EQ(sheet.Objects.size(), 1u);
  // It is a read error as well, for callers that only know those.
  TPlatine other;
  // A caller that only catches EReadError still stops on an unknown class.
  EXPECT_THROW(Read(other, b.B), EReadError);
}

TEST_F(CircuitStream, EveryTruncationIsAReadErrorNeverACrash) {
  const QByteArray full = TwoLevelFile();
  // Every prefix from 2 bytes to one byte short of the whole file, each in its own file and sheet.
  for (int n = 2; n < full.size(); ++n) {
    QTemporaryDir dir;
    QFile f(dir.filePath("cut.kal"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(full.left(n));
    f.close();
    TPlatine sheet;
    TFileStream stream(f.fileName(), fmOpenRead);
    TReader reader(stream);
    EXPECT_THROW(sheet.ReadCircuit(stream, reader, 42), EReadError) << "length " << n;
  }
}

TEST_F(CircuitStream, HostileCountsAndNestingAreRefused) {
  TPlatine sheet;
  TBytes huge;
  // A count of 2000000000 with one entry behind it must be refused.
  huge.Int(2000000000).Str("TSegment");
  EXPECT_THROW(Read(sheet, huge.B), EReadError);
  TBytes negative;
  negative.Int(-5);
  EXPECT_THROW(Read(sheet, negative.B), EReadError);

  // Macros nested deeper than the sheet allows.
  std::function<void(TBytes&, int)> nest = [&](TBytes& b, int depth) {
    // One macro entry with a -2 block and no panel; its sub-circuit holds one deeper macro until
    // depth reaches 0, so depth d builds d+1 nested macros.
    b.Str("TMakro").IORecord(300, 300, 1, 1, "Makro").Str("");
    b.Int(-2).Int(0).Bool(false).Int(0).Int(0).Int(0).Int(0).Int(0);
    if (depth > 0) {
      b.Int(1);
      nest(b, depth - 1);
    } else {
      b.Int(0);
    }
    b.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Bool(false).Bool(false);
    b.Bool(false);
  };
  TBytes ok, deep;
  ok.Int(1);
  // Depth MaxMacroDepth-1 gives exactly MaxMacroDepth nested macros, which is accepted; depth
  // MaxMacroDepth+5 gives six more, which is refused.
  nest(ok, MaxMacroDepth - 1);
  TPlatine shallow;
  EXPECT_NO_THROW(Read(shallow, ok.B));
  deep.Int(1);
  nest(deep, MaxMacroDepth + 5);
  TPlatine tooDeep;
  EXPECT_THROW(Read(tooDeep, deep.B), EReadError);
}

TEST_F(CircuitStream, SelectedOnlyLibraryModeAndTinyStreams) {
  TPlatine sheet;
  auto* gate = static_cast<TIOBauteil*>(sheet.AddObject(CreateBauteil("TTestGate")));
  sheet.AttachPinWires(gate);
  sheet.AddWire({0, 0}, {0, 100});
  sheet.SelectAll(false);
  sheet.SelectComponent(gate, true);  // its stubs follow, and are never written
  // Only the selected gate is written; the wire and the stubs are left out.
  const QByteArray selected = Write(sheet, true);
  TPlatine copy;
  Read(copy, selected);
  EXPECT_EQ(Count<TTestGate>(copy), 1);
  // The copy's three segments are the stubs for the gate's two inputs and one output, made by the
  // read.
  EXPECT_EQ(Count<TSegment>(copy), 3);  // only the new stubs
  TMemoryStream selectedStream(selected);
  EXPECT_EQ(TReader(selectedStream).ReadInteger(), 1);

  sheet.LibraryMode = true;
  const QByteArray library = Write(sheet, true);
  // Library mode drops exactly one byte for the single entry: its element flag.
  EXPECT_EQ(library.size(), selected.size() - 1);  // no element flag

  TPlatine empty;
  Read(empty, QByteArray(1, '\x02'));  // one byte: nothing, not even a count
  EXPECT_TRUE(empty.Objects.empty());
}

TEST_F(CircuitStream, TextPositionsKeepSixteenBits) {
  TPlatine sheet;
  auto* text = static_cast<TText*>(sheet.AddObject(CreateBauteil("TText")));
  // 19980 fits in a signed 16-bit field; 40000 does not and reads back as 40000-65536 = -25536.
  text->X = 19980;
  text->Y = 40000;
  TPlatine copy;
  Read(copy, Write(sheet));
  EXPECT_EQ(Find<TText>(copy)->X, 19980);
  EXPECT_EQ(Find<TText>(copy)->Y, 40000 - 65536);
}

// A file of an older version: a mirrored gate and a macro with one macro pin. Version 2 records
// have no inversion flags, versions below 40 neither the adjustable flag nor the user text, and
// no level of such a file ends in a print trailer.
QByteArray OldFile(uint8_t version) {
  // Version 2 records lack the inversion flags, so this decides whether they are written.
  const bool flags = version >= 3;
  TBytes b;
  b.Int(2);
  b.Str("TTestGate").Int(0).Int(300).Int(300).Int(2).Int(1).Bool(true);
  // Three inversion flags for two inputs and one output: first input and the output inverted.
  if (flags) b.Bool(true).Bool(false).Bool(true);
  // The closing flag of the gate entry, as in current entries.
  b.Bool(false);
  b.Str("TMakro").Int(0).Int(900).Int(300).Int(1).Int(1).Bool(false);
  if (flags) b.Bool(false).Bool(false);
  b.Str("Alt");
  b.Int(10).Int(20).Int(300).Int(200);  // a block without marker
  // The sub-circuit: count 1 and a single macro pin, also with flags only from version 3.
  b.Int(1).Str("TBTPin").Int(0).Int(100).Int(100).Int(1).Int(0).Bool(false);
  if (flags) b.Bool(true);
  b.Str("ein").Bool(false);
  b.Int(0);  // no decorations
  b.Bool(false);
  return b.B;
}

TEST_F(CircuitStream, OlderFileVersionsHaveNoFlagsTextsOrTrailers) {
  for (uint8_t version : {uint8_t(2), uint8_t(39)}) {
    SCOPED_TRACE(int(version));
    TPlatine sheet;
    sheet.PrintHeadline = "bleibt";
    // Zero left over confirms that neither level expects a trailer.
    EXPECT_EQ(ReadFile(sheet, OldFile(version), version), 0);
    TTestGate* gate = Find<TTestGate>(sheet);
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->Mirrored);
    // With no stored user text the gate shows its type caption.
    EXPECT_EQ(gate->GetUserText(), "Gate");  // the type caption
    EXPECT_FALSE(gate->RuntimeAdjustable);
    const bool flags = version >= 3;
    EXPECT_EQ(gate->Inputs[0].Inverted, flags);
    EXPECT_FALSE(gate->Inputs[1].Inverted);
    EXPECT_EQ(gate->Outputs[0].Inverted, flags);
    TMakro* macro = Find<TMakro>(sheet);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->Label, "Alt");
    EXPECT_EQ(macro->DesignFields, (TMacroDesignFields{0, false, 10, 20, 300, 200, 0}));
    EXPECT_EQ(macro->PinTotal, 2);
    EXPECT_EQ(macro->Inputs[0].Name(), "ein");
    TBTPin* pin = Find<TBTPin>(*macro->Sheet());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->Inputs[0].Inverted, flags);  // the sub-circuit is read with the same version
    EXPECT_EQ(sheet.PrintHeadline, "bleibt");    // no trailer was read
    EXPECT_EQ(macro->Sheet()->PrintZoom, 120);
  }
  // The same file read as the current version expects what it lacks.
  TPlatine current;
  // Read as version 42 the missing flags and texts shift every later field, and the read fails.
  EXPECT_THROW(ReadFile(current, OldFile(39), 42), EReadError);
}

TEST_F(CircuitStream, ReadingReportsItsProgress) {
  struct Case {
    const char* name;
    int language;
    bool file;
    QByteArray bytes;
    std::vector<QString> expected;
  };
  TBytes three;
  three.Int(3);
  for (int i = 0; i < 3; ++i)
    three.Str("TSegment").Int(0).Int(0).Int(100 * i).Int(50).Int(100 * i).Bool(false).Bool(false);
  const std::vector<Case> cases = {
      {"a file opens the window; the macro level shows its label", 0, true, TwoLevelFile(),
       {"open Öffnen... ", "bar 100", "caption Öffnen... Zaehler", "close"}},
      {"a memory stream only sets the bar and the caption", 1, false, three.B,
       {"bar 0", "caption Reading... ", "bar 33", "bar 67", "bar 100", "close"}},
      {"a failed read still closes the window", 2, true, TwoLevelFile().left(75),
       {"open Lecture... ", "bar 100", "caption Lecture... Zaehler", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Language = c.language;
    std::vector<QString> seen;
    // The four hooks are, in order, opening the window, setting its caption, setting the bar and
    // closing, each recorded in seen.
    TPlatine::ReadProgress = {
        [&](const QString& t) { seen.push_back("open " + t); },
        [&](const QString& t) { seen.push_back("caption " + t); },
        [&](int32_t p) { seen.push_back("bar " + QString::number(p)); },
        [&] { seen.push_back("close"); }};
    TPlatine sheet;
    try {
      // Read errors are caught so the truncated case's progress sequence can still be compared.
      if (c.file) ReadFile(sheet, c.bytes, 42);
      else Read(sheet, c.bytes);
    } catch (const EReadError&) {
    }
    // For three objects the bar goes 33, 67, 100, i.e. 1/3, 2/3 and 3/3 of the count rounded.
    EXPECT_EQ(seen, c.expected);
  }
}

// Small real circuits, which also seed the fuzzing of the circuit reader: a test writes them to
// the folder named by KAL_FUZZ_SEED_DIR, each led by the byte that picks version 42 and the
// stream kind (2: memory stream, 5: file with trailers).
TEST_F(CircuitStream, SeedCircuitsRoundTrip) {
  struct Seed {
    const char* name;
    bool file;
    std::function<void(TPlatine&)> build;
  };
  const std::vector<Seed> seeds = {
      {"gates_and_wires", false,
       [](TPlatine& s) {
         auto* a = static_cast<TIOBauteil*>(s.AddObject(CreateBauteil("TTestGate")));
         s.AttachPinWires(a);
         auto* b = static_cast<TIOBauteil*>(s.AddObject(CreateBauteil("TTestGate")));
         b->MoveBy({400, 0});
         s.AttachPinWires(b);
         // An inverted input puts one set inversion flag into the round trip.
         b->Inputs[1].Inverted = true;
         const TPoint out{a->Outputs[0].X(), a->Outputs[0].Y()};
         const TPoint in{b->Inputs[0].X(), b->Inputs[0].Y()};
         // A wire from the first gate's output across to the second gate's input, plus a branch
         // running 200 further down.
         s.AddWire(out, {out.X + 100, out.Y});
         s.AddWire({out.X + 100, out.Y}, {out.X + 100, in.Y});
         s.AddWire({out.X + 100, in.Y}, in);
         s.AddWire({out.X + 100, in.Y}, {out.X + 100, in.Y + 200});
       }},
      {"labels_and_jump", false,
       [](TPlatine& s) {
         auto* text = static_cast<TText*>(s.AddObject(CreateBauteil("TText")));
         text->X = 40;
         text->Y = 60;
         text->Text = "Pumpe";
         text->Font.Style = fsBold;
         auto* jump = static_cast<TIOBauteil*>(s.AddObject(CreateBauteil("TBTJump")));
         jump->SetUserText("A1");
         jump->SetMirrored(true);
         s.AttachPinWires(jump);
       }},
      {"macro_in_file", true,
       [](TPlatine& s) {
         auto* macro = static_cast<TMakro*>(s.AddObject(CreateBauteil("TMakro")));
         macro->Label = "Zaehler";
         macro->SetSheet(s.CreateSubSheet(macro));
         TPlatine& sub = *macro->Sheet();
         for (int i = 0; i < 2; ++i) {
           auto* pin = static_cast<TBTPin*>(sub.AddObject(CreateBauteil("TBTPin")));
           pin->MoveBy({0, 200 * i});
           pin->Label = i == 0 ? "ein" : "aus";
           sub.AttachPinWires(pin);
           // The pins are renumbered after each is added, so each gets its own number.
           sub.RenumberClass(typeid(TBTPin));
         }
         sub.AddWire({100, 700}, {500, 700});
         s.AttachPinWires(macro);
         s.PrintHeadline = "Kopf";
         s.PrintComment = QStringList{"Zeile"};
       }},
  };
  const QString seedDir = qEnvironmentVariable("KAL_FUZZ_SEED_DIR");
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    TPlatine sheet;
    seed.build(sheet);
    QTemporaryDir dir;
    // Memory seeds write with no trailers; file seeds go through a real file so both levels get
    // theirs.
    auto write = [&](TPlatine& s) -> QByteArray {
      if (!seed.file) {
        TMemoryStream memory;
        TWriter writer(memory);
        s.WriteCircuit(memory, writer, false);
        return memory.Data();
      }
      return WriteFile(s, dir.filePath("circuit.kal"));
    };
    const QByteArray bytes = write(sheet);
    TPlatine copy;
    if (seed.file) {
      EXPECT_EQ(ReadFile(copy, bytes, 42), 0);
    }
    else Read(copy, bytes);
    // Reading and writing again must give the same bytes as the first write.
    EXPECT_EQ(write(copy), bytes);
    if (seedDir.isEmpty()) continue;
    QFile out(QDir(seedDir).filePath(seed.name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The leading byte 5 or 2 picks the stream kind for the fuzzer, as the comment above the test
    // describes.
    out.write(QByteArray(1, seed.file ? '\x05' : '\x02') + bytes);
  }
}

}  // namespace
