/*
 * Checks the cursor table. A sheet shows the table's bitmap cursor for a cursor number and falls
 * back to a standard shape when the entry is missing. Loading a folder of PNG pictures takes each
 * cursor's hot spot from text keys stored in the picture. The table is shared state, so TearDown
 * clears it after every test to keep entries from carrying over into the next one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "editor/segment.h"
#include "editor/sheet.h"
#include "editor/sheet_cursors.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

class SheetCursors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterSheetTestClasses(); }
  void TearDown() override { ClearCursorTable(); }
};

// A solid 32 by 32 picture, used both as the cursor bitmap and as the reference for its pixels.
QImage Square(QColor color) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

TEST_F(SheetCursors, SheetShowsTheTablesCursorOverAFreePinEnd) {
  const QImage connector = Square(Qt::blue);
  SetTableCursor(14, QCursor(QPixmap::fromImage(connector), 5, 7));
  TSheetHost host;
  TPlatine& s = *host.Sheet;
  auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
  s.AttachPinWires(gate);
  TSegment* stub = gate->Inputs[0].Segment();
  ASSERT_NE(stub, nullptr);

  // The stub's free end P1 is where the sheet picks cursor 14.
  MouseMove(&s, QPoint(stub->P1.X, stub->P1.Y));
  EXPECT_EQ(s.CursorNumber, 14);
  EXPECT_EQ(s.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(s.cursor().hotSpot(), QPoint(5, 7));
  // The pixmap is converted back to ARGB32, so the comparison is of pixels rather than of storage
  // format.
  EXPECT_EQ(s.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32), connector);

  MouseMove(&s, QPoint(5000, 5000));  // away from every pin: the arrow again
  EXPECT_EQ(s.CursorNumber, 0);
  EXPECT_EQ(s.cursor().shape(), Qt::ArrowCursor);

  // Without a table entry the number keeps a standard shape.
  ClearCursorTable();
  s.SetCursorNumber(14);
  EXPECT_EQ(s.cursor().shape(), Qt::PointingHandCursor);
  s.SetCursorNumber(-1);  // wiring: the sheet draws its own crosshair
  EXPECT_EQ(s.cursor().shape(), Qt::BlankCursor);
}

TEST_F(SheetCursors, LoadingTakesTheHotSpotFromThePicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    int32_t number;
    const char* hotX;  // nullptr: no text key
    const char* hotY;
    QPoint expected;
  };
  // An unreadable X ("x") falls back to the middle on its own while Y 31, the last row, is kept,
  // so each coordinate is checked separately.
  const Case cases[] = {
      {"LUPE", 1, "3", "4", {3, 4}},
      {"HAND", 4, nullptr, nullptr, {16, 16}},  // no key: the middle
      {"TEXT", 15, "40", "-1", {16, 16}},       // outside the picture: the middle
      {"INVERT", 16, "x", "31", {16, 31}},
  };
  for (const Case& c : cases) {
    QImage image = Square(Qt::red);
    if (c.hotX) image.setText(QStringLiteral("HotX"), QString::fromLatin1(c.hotX));
    if (c.hotY) image.setText(QStringLiteral("HotY"), QString::fromLatin1(c.hotY));
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("%1.png").arg(c.name))));
  }
  ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("Finger.png"))).open(QIODevice::WriteOnly));

  // Only the four pictures that load are counted; the empty Finger.png is not.
  EXPECT_EQ(LoadCursorTable(dir.path()), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableCursor(c.number).shape(), Qt::BitmapCursor);
    EXPECT_EQ(TableCursor(c.number).hotSpot(), c.expected);
  }
  // An empty picture and a missing one leave the standard shapes.
  EXPECT_EQ(TableCursor(2).shape(), Qt::PointingHandCursor);
  EXPECT_EQ(TableCursor(3).shape(), Qt::CrossCursor);
}

}  // namespace
