/*
 * Tests the selection frame (TSizer) that the design puts around selected elements: where its
 * eight handles sit and how they are hit, how they look when the element can't scale horizontally,
 * resizing through handle 8 with and without snapping or a ratio, moving a two-element selection,
 * double-click handling and the dotted overlay shown while resizing. Each test adds elements
 * through Add, selects them and then takes the frame from Frame(0).
 */
#include "design_fixture.h"

namespace {

TEST_F(DesignTest, HandlesFollowTheFrameSizeAndTheElementsScalability) {
  // Add takes the position and then the size. The frame is 12 px larger than the element, 6 px on
  // each side, so 48 x 28 gives 60 x 40.
  auto* e = Add("TProbeElement", 100, 100, 48, 28);  // frame 60 x 40
  design->SelectElement(0);
  TSizer* f = Frame(0);
  f->LayoutHandles();
  // Index 0 is unused. Handles are 5 px squares: the columns start at 0, (60 - 5) / 2 = 27 and 60
  // - 6 = 54, and the rows at 0, 17 and 34. Handles 1 to 3 run down the left side, 4 and 5 are top
  // and bottom middle, 6 is right middle, and 7 and 8 are the right corners.
  const TRect expected[9] = {{},
                             {0, 0, 5, 5},     {0, 17, 5, 22},   {0, 34, 5, 39},
                             {27, 0, 32, 5},   {27, 34, 32, 39}, {54, 17, 59, 22},
                             {54, 0, 59, 5},   {54, 34, 59, 39}};
  for (int h = 1; h <= 8; ++h) {
    EXPECT_EQ(f->Handles[size_t(h)], expected[h]) << h;
    EXPECT_EQ(f->HandleAt({expected[h].Left, expected[h].Top}), h);
  }
  EXPECT_EQ(f->HandleAt({5, 5}), 0);  // right and bottom edges are outside

  // Not horizontally scalable: side handles and corners are grey and inactive.
  e->HScalable = false;
  f->update();
  // Rendering the frame into an image lets the test read pixels inside handles 1, 2 and 4.
  const QImage img = f->grab().toImage();
  EXPECT_EQ(img.pixelColor(2, 2), QColor(128, 128, 128));
  EXPECT_EQ(img.pixelColor(2, 19), QColor(128, 128, 128));
  EXPECT_EQ(img.pixelColor(29, 2), QColor(0, 0, 0));  // top middle stays usable
  EXPECT_EQ(f->HandleAt({1, 18}), 0);
  EXPECT_EQ(f->HandleAt({28, 1}), 4);
}

TEST_F(DesignTest, HandlesResizeTheSingleSelectedElement) {
  struct Case {
    Extended ratio;
    QPoint drag;
    Qt::KeyboardModifiers mods;
    QSize size;
  };
  // Ratio case: the width becomes 40 + 40 = 80 and the dotted rectangle 82 wide. Its height is
  // then 82 / 2 = 41, which leaves 41 - 2 = 39 for the element.
  const Case cases[] = {
      {0, {10, 30}, Qt::ControlModifier, {50, 60}},  // free, no snapping
      {0, {10, 30}, Qt::NoModifier, {40, 62}},       // grid 16: 0 across, 32 down
      // Width leads; the height follows the dotted rectangle (1 px around the element).
      {2, {40, 10}, Qt::ControlModifier, {80, 39}},
  };
  for (const Case& c : cases) {
    design->DeselectAll();
    // Removing the previous case's element keeps Element(0) and Frame(0) on the fresh one. On the
    // first pass the design is empty and nothing is removed.
    design->ElementCount() ? design->RemoveElement(design->Element(0)) : void();
    auto* e = Add("TProbeElement", 100, 100, 40, 30);
    e->Ratio = c.ratio;
    design->SelectElement(0);
    TSizer* f = Frame(0);
    // A 40 x 30 element gets a 52 x 42 frame, and 3 px in from its bottom-right corner lies inside
    // handle 8.
    const QPoint handle8(f->width() - 3, f->height() - 3);
    input->Drag(f, handle8, handle8 + c.drag, c.mods);
    EXPECT_EQ(e->size(), c.size) << "ratio " << double(c.ratio);
    EXPECT_EQ(f->size(), c.size + QSize(12, 12));
    EXPECT_EQ(DesignPos(e), QPoint(100, 100));
    EXPECT_EQ(f->ResizeHandle, 0);
  }
}

// With two elements selected, a drag on a handle moves them: the size stays at Add's default of 40
// x 30 and x shifts by 32.
TEST_F(DesignTest, WithTwoSelectedEveryHandleMovesTheSelection) {
  auto* a = Add("TProbeElement", 100, 100);
  Add("TProbeElement", 200, 100);
  design->SelectElement(0);
  design->SelectElement(1);
  TSizer* f = Frame(0);
  const QPoint corner(f->width() - 3, f->height() - 3);
  input->Drag(f, corner, corner + QPoint(32, 0));
  EXPECT_EQ(a->size(), QSize(40, 30));
  EXPECT_EQ(DesignPos(a), QPoint(132, 100));
}

TEST_F(DesignTest, DoubleClickOnAFrameOpensThePropertiesOnce) {
  auto* a = Add("TProbeElement", 100, 100);
  a->Ratio = 1;  // the frame follows the element's new size
  design->SelectElement(0);
  input->DoubleClick(Frame(0), {20, 20});
  EXPECT_EQ(a->Dialogs, 1);
  EXPECT_EQ(DesignPos(a), QPoint(100, 100));
  EXPECT_EQ(a->size(), QSize(30, 30));
  EXPECT_EQ(Frame(0)->size(), QSize(42, 42));
  EXPECT_EQ(design->Selection.size(), 1u);
}

TEST_F(DesignTest, TrackRectangleIsShownWhileResizing) {
  Add("TProbeElement", 100, 100, 40, 30);
  design->SelectElement(0);
  TSizer* f = Frame(0);
  const QPoint origin = f->mapTo(host.get(), QPoint(0, 0));
  const QPoint handle8(f->width() - 3, f->height() - 3);
  input->Press(host.get(), origin + handle8, Qt::LeftButton, Qt::ControlModifier);
  // The track rectangle starts from the frame at 100 - 6 = 94, which is 52 x 42. Going 5 px inside
  // that gives 99 to 94 + 52 - 5 = 141 across and 99 to 131 down.
  EXPECT_EQ(f->ResizeHandle, 8);
  // The start rectangle: 5 px inside the frame, in design coordinates.
  EXPECT_EQ(f->TrackRect({handle8.x(), handle8.y()}), (TRect{99, 99, 141, 131}));
  TDottedOverlay* overlay = nullptr;
  // The overlay is found among the design's children by type. It shows the element's own rectangle
  // while the button is held and hides again on release.
  for (QObject* child : design->children()) {
    if (auto* o = dynamic_cast<TDottedOverlay*>(child)) overlay = o;
  }
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->Shown());
  EXPECT_EQ(overlay->Rect(), (TRect{100, 100, 140, 130}));
  input->Release(host.get(), origin + handle8, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_FALSE(overlay->Shown());
}

}  // namespace
