/*
 * Tests for TScrollBoxEx, which reports each scroll request through OnScroll and, with WillsteZoom
 * set, turns scroll requests and wheel notches into OnZoomUp and OnZoomDown calls without moving.
 * The fixture shows a 200 by 200 box over 1000 by 1000 of content with both bars at 300, so lines
 * and pages can move either way. Every callback is recorded in scrolls, zoomUp and zoomDown for
 * the tests to check.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

#include "core/scroll_box.h"
#include "tests/support/qt_app.h"

namespace {

// One OnScroll call: the request code and whether the horizontal bar sent it.
struct ScrollLog {
  int Code;
  bool Horizontal;
};

// A 200 x 200 box over 1000 x 1000 of content, shown, with both bars in the middle.
class ScrollBox : public ::testing::Test {
 protected:
  void SetUp() override {
    box.resize(200, 200);
    auto* content = new QWidget;
    content->resize(1000, 1000);
    box.setWidget(content);
    box.show();
    box.verticalScrollBar()->setValue(300);
    box.horizontalScrollBar()->setValue(300);
    box.OnScroll = [this](TScrollBoxEx* sender, int32_t code, bool horizontal) {
      EXPECT_EQ(sender, &box);
      scrolls.push_back({code, horizontal});
    };
    box.OnZoomUp = [this](TScrollBoxEx*) { ++zoomUp; };
    box.OnZoomDown = [this](TScrollBoxEx*) { ++zoomDown; };
  }

  // Sends one wheel event to the viewport, which is where the box receives wheel input; 120 is one
  // notch.
  void Wheel(int dy, int dx = 0) {
    QWheelEvent wheel(QPointF(50, 50), box.mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(dx, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &wheel);
  }

  QApplication& app = TestApp();  // before any widget
  TScrollBoxEx box;
  std::vector<ScrollLog> scrolls;
  int zoomUp = 0;
  int zoomDown = 0;
};

}  // namespace

// Codes seen here are 0 line up, 1 line down, 2 page up and 8 end of scroll. Each request moves
// the bar by its single or page step and is reported in order.
TEST_F(ScrollBox, NormalModeScrollsAndReportsEachRequest) {
  const int step = box.verticalScrollBar()->singleStep();
  const int page = box.verticalScrollBar()->pageStep();
  box.WMVScroll(TScrollBoxEx::scLineDown);
  EXPECT_EQ(box.verticalScrollBar()->value(), 300 + step);
  box.WMVScroll(TScrollBoxEx::scPageUp);
  EXPECT_EQ(box.verticalScrollBar()->value(), 300 + step - page);
  box.WMHScroll(TScrollBoxEx::scLineUp);
  EXPECT_EQ(box.horizontalScrollBar()->value(), 300 - box.horizontalScrollBar()->singleStep());
  box.WMVScroll(TScrollBoxEx::scEndScroll);
  ASSERT_EQ(scrolls.size(), 4u);
  EXPECT_EQ(scrolls[0].Code, 1);
  EXPECT_FALSE(scrolls[0].Horizontal);
  EXPECT_EQ(scrolls[1].Code, 2);
  EXPECT_EQ(scrolls[2].Code, 0);
  EXPECT_TRUE(scrolls[2].Horizontal);
  EXPECT_EQ(scrolls[3].Code, 8);
  EXPECT_EQ(zoomUp + zoomDown, 0);

  scrolls.clear();
  Wheel(-120);  // one notch down: a line down, then the end of the scroll
  EXPECT_GT(box.verticalScrollBar()->value(), 300 + step - page);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].Code, 1);
  EXPECT_EQ(scrolls[1].Code, 8);
}

// Codes 0 and 2 mark a zoom up, and 1 and 3 a zoom down. Code 8 fires once for the last marked
// direction and clears it. Neither bar moves and OnScroll stays silent, for wheel notches too.
TEST_F(ScrollBox, ZoomModeTurnsScrollRequestsIntoZoomEventsAtTheEnd) {
  box.WillsteZoom = true;
  const struct {
    std::vector<int> Codes;
    int Up, Down;
  } cases[] = {
      {{0, 8}, 1, 0},
      {{2, 8}, 1, 0},
      {{1, 8}, 0, 1},
      {{3, 3, 8}, 0, 1},
      {{0, 1, 8}, 0, 1},  // the last direction counts
      {{8}, 0, 0},        // no pending direction
      {{0}, 0, 0},        // not ended yet
  };
  for (const auto& c : cases) {
    // The end call can fire a zoom left pending by the previous case, such as the lone 0, so the
    // counters are reset again after it.
    zoomUp = zoomDown = 0;
    box.WMVScroll(TScrollBoxEx::scEndScroll);  // clears whatever the previous case left
    zoomUp = zoomDown = 0;
    for (int code : c.Codes) box.WMVScroll(code);
    EXPECT_EQ(zoomUp, c.Up);
    EXPECT_EQ(zoomDown, c.Down);
  }
  box.WMVScroll(TScrollBoxEx::scEndScroll);
  EXPECT_EQ(box.PendingZoom(), TScrollBoxEx::TZoomDirection::None);
  zoomUp = zoomDown = 0;
  Wheel(120);
  Wheel(-120);
  Wheel(0, 120);  // the horizontal wheel zooms too
  EXPECT_EQ(zoomUp, 2);
  EXPECT_EQ(zoomDown, 1);
  EXPECT_EQ(box.verticalScrollBar()->value(), 300);
  EXPECT_EQ(box.horizontalScrollBar()->value(), 300);
  EXPECT_TRUE(scrolls.empty());
}

// Smooth scrolling is the bars' tracking flag, on by default, so dragging a thumb scrolls live.
TEST_F(ScrollBox, SmoothScrollingIsLiveThumbTracking) {
  EXPECT_TRUE(box.SmoothScrolling());
  EXPECT_TRUE(box.verticalScrollBar()->hasTracking());
  box.SetSmoothScrolling(false);
  EXPECT_FALSE(box.verticalScrollBar()->hasTracking());
  EXPECT_FALSE(box.horizontalScrollBar()->hasTracking());
}

// With no handler the answer is false; otherwise it is whatever OnWantSpecialKey sets, starting
// from false.
TEST_F(ScrollBox, SpecialKeysBelongToTheOwnerOnlyWhenClaimed) {
  EXPECT_FALSE(box.CMWantSpecialKey(Qt::Key_Left));
  int asked = 0;
  box.OnWantSpecialKey = [&](TScrollBoxEx*, int key, bool& want) {
    ++asked;
    EXPECT_FALSE(want);
    want = key != Qt::Key_Tab;
  };
  EXPECT_TRUE(box.CMWantSpecialKey(Qt::Key_Down));
  EXPECT_FALSE(box.CMWantSpecialKey(Qt::Key_Tab));
  EXPECT_EQ(asked, 2);

  // A claimed arrow reaches OnKeyDown and does not scroll the box.
  int keyDowns = 0;
  box.OnKeyDown = [&](TScrollBoxEx*, QKeyEvent* e) { keyDowns += e->key() == Qt::Key_Down; };
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&box, &down);
  EXPECT_EQ(keyDowns, 1);
  EXPECT_EQ(box.verticalScrollBar()->value(), 300);
  // Unclaimed, the same key scrolls as usual.
  box.OnWantSpecialKey = nullptr;
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&box, &again);
  EXPECT_GT(box.verticalScrollBar()->value(), 300);
}
