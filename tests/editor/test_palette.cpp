// The component palette: reading a page, its layout and hit boxes, and what a click hands on.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/globals.h"
#include "editor/palette.h"
#include "editor/project_files.h"
#include "tests/editor/sheet_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

// A gate whose caption takes two lines.
class TTwoLineGate : public TTestGate {
 public:
  // The caption holds a carriage return between its two words; the last palette test expects
  // EntryHint to give it as "Two Lines", with the break turned into a space.
  QString GetTypeCaption() override { return QStringLiteral("Two\rLines"); }
};

// Each test gets a 200 x 100 palette and a temporary folder for the page files it writes.
class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSheetTestClasses();
    RegisterBauteilClass<TTwoLineGate>(QStringLiteral("TTwoLineGate"));
    ASSERT_TRUE(dir.isValid());
    bibo.resize(200, 100);
    // The palette reads the five header bytes without a random prefix and keeps their version in
    // FileVersion, so a test can tell which version the page declared.
    bibo.OnReadHeader = [this](TStream&, TReader& reader) {
      bibo.FileVersion = HeaderFileVersion(ReadHeaderBytes(reader, false));
    };
  }

  // A page file: header with the given format version, then the entries.
  QString WritePage(const QByteArray& entries, uint8_t version = 42) {
    QByteArray bytes;
    // Five header bytes, with the format version as the fourth; WritePage then appends the entries
    // unchanged.
    bytes.append(char(2)).append(char(0)).append(char(0)).append(char(version)).append(char(0));
    bytes.append(entries);
    // The counter gives every call its own file, page1.bib, page2.bib and so on, so a later page
    // never overwrites one a palette has already read.
    const QString file = dir.filePath(QStringLiteral("page%1.bib").arg(++pages));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return file;
  }

  // Two gates: the first with 2 inputs, the second with 3, each with a stored user text.
  QString TwoGates() {
    TBytes b;
    // The entry count comes first, then each entry as its class name followed by its record.
    b.Int(2);
    b.Str("TTestGate").IORecord(500, 500, 2, 1, "stored");
    b.Str("TTwoLineGate").IORecord(900, 900, 3, 1, "stored");
    // Version 41 differs from the default 42, so reading 41 back proves the header of this page
    // was read.
    return WritePage(b.B, 41);
  }

  QPoint Device(int32_t x, int32_t y) {
    // Maps logical units through the palette's own conversion, so a click lands on the intended
    // entry whatever the scale.
    const TPoint d = bibo.ToDevice(TPoint{x, y});
    return QPoint(d.X, d.Y);
  }

  // The application object comes before the widget member, so it exists when the palette is built.
  QApplication& app = TestApp();
  QTemporaryDir dir;
  int pages = 0;
  TBibo bibo;
};

TEST_F(Palette, ReadsEntriesInFileOrderWithTheHeaderVersionAndLaysThemOut) {
  bibo.LoadPage(TwoGates());
  ASSERT_EQ(bibo.Entries.size(), 2u);
  EXPECT_EQ(bibo.FileVersion, 41);
  EXPECT_EQ(bibo.Entries[0]->ClassName(), QStringLiteral("TTestGate"));
  EXPECT_EQ(bibo.Entries[1]->InputCount, 3);
  for (auto& e : bibo.Entries) {
    // A palette component keeps its default user text, and is drawn as wired.
    EXPECT_NE(e->UserText(), QStringLiteral("stored"));
    for (const TBauteilPin& pin : e->Inputs) EXPECT_TRUE(pin.Connected());
    for (const TBauteilPin& pin : e->Outputs) EXPECT_TRUE(pin.Connected());
  }
  // Both loading flags are expected to be cleared again once LoadPage returns.
  EXPECT_FALSE(LoadingLibrary);
  EXPECT_FALSE(IoPortsLibraryLoading);

  const TRect b0 = bibo.Entries[0]->GetBounds();
  const TRect b1 = bibo.Entries[1]->GetBounds();
  ASSERT_EQ(bibo.EntryBottoms.size(), 2u);
  // Entry 0 starts at 20, each band ends 75 below its component's height, and the next entry
  // starts 45 further down; with a height of 100 the first bottom is 195 and entry 1 stands at
  // 240.
  EXPECT_EQ(bibo.EntryBottoms[0], 20 + b0.Height() + 75);
  EXPECT_EQ(bibo.EntryBottoms[1], bibo.EntryBottoms[0] + 45 + b1.Height() + 75);
  EXPECT_EQ(bibo.Entries[1]->Y, bibo.EntryBottoms[0] + 45);
  // The widget is as tall as the device position of CurrentY, the end of the layout.
  EXPECT_EQ(bibo.height(), bibo.ToDevice(TPoint{0, bibo.CurrentY}).Y);

  // In text-only mode every band is 99 units high whatever the bounds, so the bottoms become 99
  // and 198.
  bibo.TextOnly = true;
  bibo.LayoutEntries();
  EXPECT_EQ(bibo.EntryBottoms, (std::vector<int32_t>{99, 198}));
  EXPECT_EQ(TBibo::EntryHint(bibo.Entries[1].get()), QStringLiteral("Two Lines"));
}

TEST_F(Palette, EmptyMissingAndBrokenPages) {
  bibo.LoadPage(TwoGates());
  // An empty file and a single byte are both shorter than the header; each load must still clear
  // the entries of the page read before.
  for (const QByteArray& bytes : {QByteArray(), QByteArray(1, '\x02')}) {
    const QString file = dir.filePath(QStringLiteral("short.bib"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    bibo.LoadPage(file);
    EXPECT_TRUE(bibo.Entries.empty()) << bytes.size() << " bytes";
  }
  // Reloaded so that the missing file is seen to clear a non-empty list.
  bibo.LoadPage(TwoGates());
  bibo.LoadPage(dir.filePath(QStringLiteral("missing.bib")));
  EXPECT_TRUE(bibo.Entries.empty());
  EXPECT_EQ(bibo.EntryAt(5, 5), nullptr);

  TBytes b;
  // The count promises two entries, but the second class is unregistered: the exception leaves
  // LoadPage, the entry read before it stays, and both flags are still reset.
  b.Int(2).Str("TTestGate").IORecord(0, 0, 2, 1, "").Str("TNobody");
  EXPECT_THROW(bibo.LoadPage(WritePage(b.B)), EClassNotFound);
  EXPECT_EQ(bibo.Entries.size(), 1u);  // what was read before stays
  EXPECT_FALSE(LoadingLibrary);
  EXPECT_FALSE(IoPortsLibraryLoading);
}

TEST_F(Palette, ClicksHandOnTheEntryAsAOneComponentStream) {
  bibo.TextOnly = true;  // bands of 99 units: entry 0 is 0..99, entry 1 is 99..198
  bibo.LoadPage(TwoGates());
  bibo.show();
  // The stream below holds the entry at (0, 0); the last check shows the palette's own entry keeps
  // this position.
  const int32_t savedX = bibo.Entries[1]->X;
  int chosen = 0;
  QByteArray stream;
  // The stream is copied inside the handler because EntryStream is null again after the clicks; it
  // must be handed on rewound to position 0.
  bibo.OnComponentChosen = [&](TBibo* sender) {
    ++chosen;
    stream = sender->EntryStream->Data();
    EXPECT_EQ(sender->EntryStream->Position(), 0);
  };
  bibo.OnMacroChosen = [&](TBibo*) { ADD_FAILURE() << "not a macro"; };

  struct TCase {
    const char* What;
    Qt::MouseButton Button;
    QPoint At;
    int Events;
    const char* Message = nullptr;  // a box the click shows
  };
  // Y 140 lies in entry 1's band of 99 to 198 and y 230 below it; x 20 hits the small boxes at the
  // left edge.
  const TCase cases[] = {
      {"body of entry 1", Qt::LeftButton, Device(150, 140), 1},
      {"right button", Qt::RightButton, Device(150, 140), 0},
      // The help file, which this program folder lacks.
      {"help box", Qt::LeftButton, Device(20, 180), 0, "Kalvoran40.CHM"},
      {"information box of a component", Qt::LeftButton, Device(20, 130), 1},
      {"below the last entry", Qt::LeftButton, Device(150, 230), 0},
  };
  const QTemporaryDir programFolder;
  const QString savedExe = ExeDir;
  // An empty program folder makes the help file lookup fail, so the scripted message appears;
  // ExeDir is restored after the loop.
  ExeDir = programFolder.path() + u'/';
  for (const TCase& c : cases) {
    chosen = 0;
    // A fresh script per case answers that case's expected message with OK.
    TDialogScript script;
    if (c.Message) script.ExpectMessage(QString::fromLatin1(c.Message), IDOK);
    MouseClick(&bibo, c.Button, c.At);
    EXPECT_EQ(chosen, c.Events) << c.What;
  }
  ExeDir = savedExe;
  EXPECT_EQ(bibo.EntryStream, nullptr);
  EXPECT_EQ(bibo.ChosenMacro, nullptr);

  // Count 1, the class, the record at (0, 0), no element data.
  TMemoryStream s(stream);
  TReader reader(s);
  EXPECT_EQ(reader.ReadInteger(), 1);
  EXPECT_EQ(reader.ReadString(), QStringLiteral("TTwoLineGate"));
  // A new component of the same class reads the record, to check what the stream carries.
  auto copy = CreateBauteil(QStringLiteral("TTwoLineGate"));
  copy->ReadData(s, reader, CurrentFormatVersion);
  EXPECT_EQ(copy->X, 0);
  EXPECT_EQ(copy->Y, 0);
  EXPECT_EQ(static_cast<TIOBauteil*>(copy.get())->InputCount, 3);
  // A false flag says no element data follows, and nothing may remain after it.
  EXPECT_FALSE(reader.ReadBoolean());
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_EQ(bibo.Entries[1]->X, savedX);
}

TEST_F(Palette, ChosenEntryHangsAtTheMouseAndIsPlacedOnTheSheet) {
  TSheetHost host;
  TPlatine& sheet = *host.Sheet;
  bibo.LoadPage(TwoGates());
  bibo.show();
  // What the main window does with a chosen component.
  bibo.OnComponentChosen = [&](TBibo* sender) {
    // Set before the paste; the placing click is expected to clear it again.
    sheet.ConfigureAfterDrop = true;
    sheet.PasteFromStream(*sender->EntryStream, CurrentFormatVersion);
  };
  const TRect first = bibo.Entries[0]->GetBounds();
  // A click on the middle of the first entry's bounds chooses it.
  MouseClick(&bibo, Qt::LeftButton,
             Device((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2));
  ASSERT_EQ(Count<TTestGate>(sheet), 1);
  // EditMode 3 holds the pasted block at the mouse until the placing click returns the sheet to 1.
  EXPECT_EQ(sheet.EditMode, 3);
  MouseMove(&sheet, QPoint(700, 400));
  MouseClick(&sheet, Qt::LeftButton, QPoint(700, 400));
  EXPECT_EQ(sheet.EditMode, 1);
  EXPECT_FALSE(sheet.ConfigureAfterDrop);
  const TRect placed = Find<TTestGate>(sheet)->GetBounds();
  EXPECT_NEAR((placed.Left + placed.Right) / 2, 700, 20);
  EXPECT_NEAR((placed.Top + placed.Bottom) / 2, 400, 20);
  // The only gate of its class on the sheet is numbered 1.
  EXPECT_EQ(Find<TTestGate>(sheet)->Number, 1);
}

TEST_F(Palette, PaintsEveryEntryOnAnImage) {
  bibo.LoadPage(TwoGates());
  // Keeps the height the layout gave and sets a width of 200.
  bibo.resize(200, bibo.height());
  QImage image(bibo.size(), QImage::Format_ARGB32);
  // Black fill shows any pixel left unpainted; the point at (100, 2) must have been painted over.
  image.fill(Qt::black);
  bibo.render(&image);
  // The background is drawn over everything, captions in grey on it.
  EXPECT_NE(image.pixelColor(100, 2), QColor(Qt::black));
  bool grey = false;
  // The scan stops at the first pure grey pixel.
  for (int y = 0; y < image.height() && !grey; ++y)
    for (int x = 0; x < image.width() && !grey; ++x)
      grey = image.pixelColor(x, y) == QColor(0x80, 0x80, 0x80);
  EXPECT_TRUE(grey);
}

}  // namespace
