/*
 * Tests that drawing wires on a TPlatine leaves them in one canonical form: split where an end
 * lands mid-wire, merged when collinear, dotted where three ends meet, and stored with the smaller
 * endpoint first. Each test builds a sheet, adds wires through AddWire or simulated mouse events,
 * and checks the result through SortedWires. SortedWires leaves out pin stubs (segments with an
 * Owner) and sorts the rest, so a result does not depend on the order the segments were created.
 * Further tests cover the corner point, pin stubs, painting and writing, dead-end selection and
 * wire mode entered by clicks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "editor/segment.h"
#include "editor/sheet.h"
#include "platform/canvas.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

// The defaulted equality compares both ends and both dot flags, so a case fails when a dot is
// missing or an end is swapped.
struct Wire {
  TPoint a, b;
  bool dot1 = false, dot2 = false;
  friend bool operator==(const Wire&, const Wire&) = default;
};

std::vector<Wire> SortedWires(TPlatine& sheet) {
  std::vector<Wire> list;
  for (auto& o : sheet.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner)
      list.push_back({s->P1, s->P2, s->Dot1, s->Dot2});
  // Sorts lexicographically on a.X, a.Y, b.X, b.Y, so expected lists are written in that order.
  std::sort(list.begin(), list.end(), [](const Wire& x, const Wire& y) {
    return std::tie(x.a.X, x.a.Y, x.b.X, x.b.Y) < std::tie(y.a.X, y.a.Y, y.b.X, y.b.Y);
  });
  return list;
}

class Wiring : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, ahead of every CreateBauteil call below.
  static void SetUpTestSuite() { RegisterSheetTestClasses(); }
  TPlatine sheet;
};

struct GeometryCase {
  const char* name;
  std::vector<std::pair<TPoint, TPoint>> wires;  // drawn in this order
  std::vector<Wire> expected;
};

// In the first case the horizontal wire 0..200 at y=100 is cut at (100,100), where the vertical
// wire ends; three ends then meet there, and each one carries a dot.
TEST_F(Wiring, CanonicalFormAfterDrawing) {
  const std::vector<GeometryCase> cases = {
      {"end on the middle of a wire splits it, three ends get dots",
       {{{0, 100}, {200, 100}}, {{100, 0}, {100, 100}}},
       {{{0, 100}, {100, 100}, false, true},
        {{100, 0}, {100, 100}, false, true},
        {{100, 100}, {200, 100}, true, false}}},
      {"collinear continuation merges",
       {{{0, 100}, {100, 100}}, {{100, 100}, {200, 100}}},
       {{{0, 100}, {200, 100}}}},
      {"collinear overlap merges",
       {{{0, 100}, {150, 100}}, {{100, 100}, {300, 100}}},
       {{{0, 100}, {300, 100}}}},
      {"collinear wires meeting where a third ends stay apart",
       {{{100, 0}, {100, 100}}, {{0, 100}, {100, 100}}, {{100, 100}, {200, 100}}},
       {{{0, 100}, {100, 100}, false, true},
        {{100, 0}, {100, 100}, false, true},
        {{100, 100}, {200, 100}, true, false}}},
      {"crossing middles do not join",
       {{{0, 100}, {200, 100}}, {{100, 0}, {100, 200}}},
       {{{0, 100}, {200, 100}}, {{100, 0}, {100, 200}}}},
      {"a corner is two segments without dots",
       {{{0, 100}, {100, 100}}, {{100, 100}, {100, 0}}},
       {{{0, 100}, {100, 100}}, {{100, 0}, {100, 100}}}},
      {"a wire drawn backwards is normalised",
       {{{300, 40}, {100, 40}}},
       {{{100, 40}, {300, 40}}}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh sheet, so wires from one case never touch the next; the fixture's
    // sheet is unused here.
    TPlatine s;
    for (auto [a, b] : c.wires) s.AddWire(a, b);
    EXPECT_EQ(SortedWires(s), c.expected);
    // After every AddWire the sheet has drained its pending work.
    EXPECT_TRUE(s.WorkList.empty());
  }
}

// From (100,100) to (300,150), dx=200 and dy=50, so the corner keeps start.Y and gives (300,100);
// with dx equal to dy the vertical leg wins and start.X is kept.
TEST_F(Wiring, OrthogonalPointFollowsTheLargerDistance) {
  const TPoint start{100, 100};
  const std::vector<std::pair<TPoint, TPoint>> cases = {
      {{300, 150}, {300, 100}},  // mostly horizontal
      {{150, 300}, {100, 300}},  // mostly vertical
      {{200, 200}, {100, 200}},  // exact diagonal: vertical
      {{0, 0}, {100, 0}},        // exact diagonal up-left: vertical
  };
  for (auto [p, expected] : cases) EXPECT_EQ(TPlatine::OrthogonalPoint(start, p), expected);
}

TEST_F(Wiring, PinStubsMarkConnectionsAndKeepCollinearWiresApart) {
  auto* gate = static_cast<TTestGate*>(sheet.AddObject(CreateBauteil("TTestGate")));
  sheet.AttachPinWires(gate);
  // Three segments appear, yet SortedWires skips all of them because each has an Owner.
  EXPECT_EQ(Count<TSegment>(sheet), 3);
  TBauteilPin& out = gate->Outputs[0];
  const TPoint end{out.X(), out.Y()};
  sheet.SelectAll(false);
  sheet.AddWire({end.X, end.Y - 100}, end);
  EXPECT_TRUE(out.Connected());
  // This wire is collinear with the first and meets it at the pin end, where the stub is a third
  // end, so the two stay apart and both carry a dot there.
  sheet.AddWire(end, {end.X, end.Y + 100});
  const auto wires = SortedWires(sheet);
  ASSERT_EQ(wires.size(), 2u);
  EXPECT_TRUE(wires[0].dot2);
  EXPECT_TRUE(wires[1].dot1);
  EXPECT_FALSE(gate->Inputs[0].Connected());
}

TEST_F(Wiring, StubsAreNeverPaintedNorWritten) {
  auto* gate = static_cast<TTestGate*>(sheet.AddObject(CreateBauteil("TTestGate")));
  sheet.AttachPinWires(gate);
  TSegment* stub = gate->Inputs[0].Segment();
  ASSERT_NE(stub, nullptr);
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    // Centres the 50x50 image on the stub's first point, so a painted stub would change some
    // pixel.
    canvas.SetWindowOrg(stub->P1.X - 25, stub->P1.Y - 25);
    stub->Selected = true;
    stub->Paint(canvas);
  }
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
  TMemoryStream stream;
  TWriter writer(stream);
  sheet.WriteCircuit(stream, writer, false);
  TReader reader(stream);
  // Writing leaves the position at the end; reading starts from 0 again.
  stream.SetPosition(0);
  // One object, the gate, is written; its stubs are not.
  EXPECT_EQ(reader.ReadInteger(), 1);
  EXPECT_EQ(reader.ReadString(), "TTestGate");
}

TEST_F(Wiring, TidyUpSelectsDeadEndsOneAfterAnother) {
  auto* gate = static_cast<TTestGate*>(sheet.AddObject(CreateBauteil("TTestGate")));
  sheet.AttachPinWires(gate);
  sheet.SelectAll(false);
  const TPoint out{gate->Outputs[0].X(), gate->Outputs[0].Y()};
  const TPoint in{gate->Inputs[0].X(), gate->Inputs[0].Y()};
  // A loop from the output back to the first input stays; a branch to nowhere does not.
  sheet.AddWire(out, {out.X, out.Y + 200});
  sheet.AddWire({out.X, out.Y + 200}, {in.X, out.Y + 200});
  sheet.AddWire({in.X, out.Y + 200}, in);
  sheet.AddWire({out.X + 200, out.Y + 200}, {out.X + 200, out.Y + 400});
  sheet.AddWire({out.X + 500, out.Y + 500}, {out.X + 500, out.Y + 500});  // zero length
  // This wire meets the loop's horizontal leg where the first vertical piece ends, so the two stay
  // separate segments and the branch can be picked off alone.
  sheet.AddWire({out.X, out.Y + 200}, {out.X + 200, out.Y + 200});
  const size_t before = SortedWires(sheet).size();
  int selected = 0;
  while (sheet.SelectDanglingWire()) ++selected;
  EXPECT_EQ(selected, 2);  // the branch end, then the piece that only led to it
  int loopSelected = 0;
  for (auto& o : sheet.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner && s->Selected) ++loopSelected;
  // Only the two dead-end pieces are selected; the loop's pieces stay unselected.
  EXPECT_EQ(loopSelected, 2);
  // The count was taken after the zero-length wire was added, so the tidy-up removed exactly one
  // segment.
  EXPECT_EQ(SortedWires(sheet).size(), before - 1);  // the zero-length wire is gone
}

class MouseWiring : public Wiring {
 protected:
  TSheetHost host;
  // Initialised from host, which is declared first and so already built.
  TPlatine* sheetWidget = host.Sheet;
};

TEST_F(MouseWiring, ClicksDrawACornerWireAndRightClickEndsIt) {
  TPlatine& s = *sheetWidget;
  s.EditMode = 2;
  // The press at (101,99) starts the wire at (100,100), as the expected wires show.
  MouseClick(&s, Qt::LeftButton, QPoint(101, 99));
  EXPECT_TRUE(s.Dragging);
  MouseMove(&s, QPoint(300, 130));
  // From (100,100) the cursor is 200 right and 30 down, so the horizontal leg is taken.
  EXPECT_EQ(s.WireEnd, (TPoint{300, 100}));
  MouseClick(&s, Qt::LeftButton, QPoint(300, 130));
  // From (300,100) this is 120 across and 400 down, so the segment ends at (300,500).
  MouseClick(&s, Qt::LeftButton, QPoint(420, 500));  // mostly vertical
  MouseClick(&s, Qt::RightButton, QPoint(420, 500));
  EXPECT_FALSE(s.Dragging);
  // The first right click only ends the wire; wire mode is left by a second right click when
  // nothing is being drawn.
  EXPECT_EQ(s.EditMode, 2);
  EXPECT_EQ(SortedWires(s),
            (std::vector<Wire>{{{100, 100}, {300, 100}}, {{300, 100}, {300, 500}}}));
  MouseClick(&s, Qt::RightButton, QPoint(10, 10));
  EXPECT_EQ(s.EditMode, 1);
}

TEST_F(MouseWiring, ClickOnAFreePinEndStartsAWire) {
  TPlatine& s = *sheetWidget;
  auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
  s.AttachPinWires(gate);
  int modeChanges = 0;
  s.OnModeChange = [&](TPlatine*) { ++modeChanges; };
  const TBauteilPin& out = gate->Outputs[0];
  // A click a few units off the pin's end, in the default mode, switches to wire mode and raises
  // OnModeChange once.
  MouseClick(&s, Qt::LeftButton, QPoint(out.X() + 3, out.Y() - 2));
  EXPECT_EQ(s.EditMode, 2);
  EXPECT_EQ(modeChanges, 1);
  MouseClick(&s, Qt::LeftButton, QPoint(out.X() + 200, out.Y()));
  EXPECT_TRUE(gate->Outputs[0].Connected());
}

// Ten units are under a pixel when zoomed out: a press a few pixels off the pin's end still
// starts a wire there instead of taking the component along.
TEST_F(MouseWiring, APressNearAPinEndStartsAWireAtAnyZoom) {
  TPlatine& s = *sheetWidget;
  s.SetZoom(1.0);
  auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
  gate->MoveBy(TPoint{2000, 2000});
  s.AttachPinWires(gate);
  const TPoint before{gate->X, gate->Y};
  // Converted to widget pixels, as mouse events use device coordinates.
  const TPoint end = s.ToDevice(TPoint{gate->Outputs[0].X(), gate->Outputs[0].Y()});
  const QPoint press(end.X - 3, end.Y + 1);  // on the pin, towards the body
  MousePress(&s, Qt::LeftButton, press);
  MouseMove(&s, press + QPoint(60, 0));
  MouseRelease(&s, Qt::LeftButton, press + QPoint(60, 0));
  EXPECT_EQ(s.EditMode, 2);
  EXPECT_TRUE(s.Dragging);
  // Pressing, moving and releasing started a wire and left the gate where it was.
  EXPECT_EQ((TPoint{gate->X, gate->Y}), before);
}

}  // namespace
