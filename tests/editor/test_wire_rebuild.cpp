// The wire rebuild and the reading of a level at scale: the indexed rebuild against the plain
// pairwise passes kept here, a nested project read back with the same numbers, level names
// and wires, and the junction dot a deleted component must not leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "core/stream.h"
#include "editor/labels.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

struct Seg {
  TPoint a, b;
  bool dot1 = false, dot2 = false;
  friend bool operator==(const Seg&, const Seg&) = default;
};

bool operator<(const Seg& x, const Seg& y) {
  return std::tie(x.a.X, x.a.Y, x.b.X, x.b.Y, x.dot1, x.dot2) <
         std::tie(y.a.X, y.a.Y, y.b.X, y.b.Y, y.dot1, y.dot2);
}

std::vector<Seg> Wires(const TPlatine& sheet, bool withDots) {
  std::vector<Seg> list;
  for (auto& o : sheet.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner)
      list.push_back({s->P1, s->P2, withDots && s->Dot1, withDots && s->Dot2});
  std::sort(list.begin(), list.end());
  return list;
}

// The rebuild as plain pairwise passes over a list of wires: the first mergeable pair merges
// and the pass starts again; the first end found inside a segment splits it.
class PairwiseWires {
 public:
  std::vector<Seg> W;

  void Rebuild() {
    Join();
    Split();
    Dots();
  }
  void AddWire(TPoint a, TPoint b) {
    Seg s{a, b};
    Normalize(s);
    std::vector<Seg> touching, rest;
    for (const Seg& t : W) (Touch(s, t) ? touching : rest).push_back(t);
    // The work list: the touching wires in list order, then the new one; the others wait.
    std::vector<Seg> others = rest;
    W = touching;
    W.push_back(s);
    Join();
    Split();
    Dots();
    W.insert(W.begin(), others.begin(), others.end());
  }
  std::vector<Seg> Sorted(bool withDots) const {
    std::vector<Seg> list = W;
    for (Seg& s : list)
      if (!withDots) s.dot1 = s.dot2 = false;
    std::sort(list.begin(), list.end());
    return list;
  }

 private:
  static void Normalize(Seg& s) {
    if ((s.a.Y == s.b.Y && s.b.X < s.a.X) || (s.a.X == s.b.X && s.b.Y < s.a.Y)) std::swap(s.a, s.b);
  }
  static bool Vertical(const Seg& s) { return s.a.X == s.b.X; }
  static bool Inside(const Seg& s, TPoint p) {
    if (Vertical(s)) return p.X == s.a.X && s.a.Y < p.Y && p.Y < s.b.Y;
    return p.Y == s.a.Y && s.a.X < p.X && p.X < s.b.X;
  }
  static bool Touch(const Seg& a, const Seg& b) {
    return a.a == b.a || a.a == b.b || a.b == b.a || a.b == b.b || Inside(a, b.a) ||
           Inside(a, b.b) || Inside(b, a.a) || Inside(b, a.b);
  }
  int Count(TPoint p) const {
    int n = 0;
    for (const Seg& s : W) n += s.a == p || s.b == p;
    return n;
  }
  bool CanMerge(const Seg& a, const Seg& b) const {
    if (Vertical(a) != Vertical(b)) return false;
    auto free = [this](TPoint p) { return Count(p) < 3; };
    return (a.a == b.b && free(a.a)) || (a.b == b.a && free(a.b)) || (a.a == b.a && free(a.a)) ||
           (a.b == b.b && free(a.b)) || (Inside(a, b.a) && free(b.a)) ||
           (Inside(a, b.b) && free(b.b)) || (Inside(b, a.a) && free(a.a)) ||
           (Inside(b, a.b) && free(a.b));
  }
  void Join() {
    for (bool found = true; found;) {
      found = false;
      for (size_t i = 0; i < W.size() && !found; ++i) {
        for (size_t j = i + 1; j < W.size(); ++j) {
          if (!CanMerge(W[i], W[j])) continue;
          Seg& a = W[i];
          const Seg b = W[j];
          const Seg before = a;
          if (Vertical(a)) {
            a.a.Y = std::min(a.a.Y, b.a.Y);
            a.b.Y = std::max(a.b.Y, b.b.Y);
          } else {
            a.a.X = std::min(a.a.X, b.a.X);
            a.b.X = std::max(a.b.X, b.b.X);
          }
          // An end taken over brings its dot.
          if (!(a.a == before.a)) a.dot1 = b.dot1;
          if (!(a.b == before.b)) a.dot2 = b.dot2;
          W.erase(W.begin() + long(j));
          Dots();
          found = true;
          break;
        }
      }
    }
  }
  void SplitAt(size_t i, TPoint p) {
    const TPoint end = W[i].b;
    W[i].b = p;
    W.push_back(Seg{p, end});
  }
  void Split() {
    for (bool found = true; found;) {
      found = false;
      for (size_t i = 0; i + 1 < W.size() && !found; ++i) {
        for (size_t j = i + 1; j < W.size() && !found; ++j) {
          const Seg b = W[j];
          if (Inside(W[i], b.a)) SplitAt(i, b.a), found = true;
          if (Inside(W[i], b.b)) SplitAt(i, b.b), found = true;
          const Seg a = W[i];
          if (Inside(W[j], a.a)) SplitAt(j, a.a), found = true;
          if (Inside(W[j], a.b)) SplitAt(j, a.b), found = true;
        }
      }
    }
  }
  void Dots() {
    for (Seg& s : W) {
      const int n1 = Count(s.a), n2 = Count(s.b);
      if (n1 > 2) s.dot1 = true;
      else if (n1 == 2) s.dot1 = false;
      if (n2 > 2) s.dot2 = true;
      else if (n2 == 2) s.dot2 = false;
    }
  }
};

class WireRebuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterSheetTestClasses(); }
};

// Random wires on a small grid, so that collinear pieces, overlaps, T-junctions, crossings
// and zero-length wires all occur.
std::vector<std::pair<TPoint, TPoint>> RandomWires(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> coord(0, 8), len(0, 5), dir(0, 1);
  std::vector<std::pair<TPoint, TPoint>> list;
  for (int i = 0; i < n; ++i) {
    const TPoint a{coord(rng) * 20, coord(rng) * 20};
    const int d = len(rng) * 20;
    list.push_back({a, dir(rng) ? TPoint{a.X + d, a.Y} : TPoint{a.X, a.Y + d}});
  }
  return list;
}

}  // namespace

TEST_F(WireRebuild, IndexedRebuildGivesTheWiresOfThePairwisePasses) {
  std::mt19937 rng(13);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const auto wires = RandomWires(rng, 4 + round % 20);
    TPlatine sheet;
    PairwiseWires reference;
    for (auto [a, b] : wires) {
      sheet.AddSegment(a, b);
      reference.W.push_back({a, b});
    }
    sheet.RebuildWireLinks();
    reference.Rebuild();
    // Which piece of a segment cut twice keeps the old dot flag depends on the search order,
    // so only the geometry is compared here.
    ASSERT_EQ(Wires(sheet, false), reference.Sorted(false));
    EXPECT_TRUE(sheet.WorkList.empty());
  }
}

TEST_F(WireRebuild, DrawnWiresGetTheWiresAndDotsOfThePairwisePasses) {
  std::mt19937 rng(7);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    TPlatine sheet;
    PairwiseWires reference;
    for (auto [a, b] : RandomWires(rng, 2 + round % 12)) {
      sheet.AddWire(a, b);
      reference.AddWire(a, b);
      ASSERT_EQ(Wires(sheet, true), reference.Sorted(true)) << a.X << "," << a.Y << " " << b.X
                                                             << "," << b.Y;
    }
  }
}

// A component dropped with a pin on the middle of a wire splits it there with a junction; once
// the component is deleted the wire is whole again and no dot is left, neither where the pin
// was nor at the corner further on.
TEST_F(WireRebuild, DeletedComponentLeavesNoJunctionDot) {
  TPlatine sheet;
  sheet.AddWire({0, 100}, {400, 100});
  sheet.AddWire({400, 100}, {400, 400});
  auto* gate = static_cast<TTestGate*>(sheet.AddObject(CreateBauteil("TTestGate")));
  gate->X = 600;
  gate->Y = 600;
  gate->Relayout();
  sheet.AttachPinWires(gate);
  sheet.SelectAll(false);
  sheet.SelectComponent(gate, true);
  // The drop: the selection moves so that the output's end lies on the wire.
  const TBauteilPin& out = gate->Outputs[0];
  const TPoint delta{200 - out.X(), 100 - out.Y()};
  sheet.DetachSelection();
  for (auto& o : sheet.Objects)
    if (o->GetSelected()) o->MoveBy(delta);
  sheet.RebuildAroundSelection();
  ASSERT_TRUE(out.Connected());
  const std::vector<Seg> split = {{{0, 100}, {200, 100}, false, true},
                                  {{200, 100}, {400, 100}, true, false},
                                  {{400, 100}, {400, 400}, false, false}};
  ASSERT_EQ(Wires(sheet, true), split);

  sheet.DeleteSelection();
  const std::vector<Seg> whole = {{{0, 100}, {400, 100}, false, false},
                                  {{400, 100}, {400, 400}, false, false}};
  EXPECT_EQ(Wires(sheet, true), whole);
  EXPECT_EQ(Count<TTestGate>(sheet), 0);
  EXPECT_EQ(Count<TSegment>(sheet), 2);
}

namespace {

TTestGate* PlaceGate(TPlatine& sheet, int32_t x, int32_t y) {
  auto* gate = static_cast<TTestGate*>(sheet.AddObject(CreateBauteil("TTestGate")));
  gate->X = x;
  gate->Y = y;
  gate->Relayout();
  sheet.AttachPinWires(gate);
  return gate;
}

TMakro* PlaceMacro(TPlatine& sheet, int32_t x, int32_t y, const char* label) {
  auto* macro = static_cast<TMakro*>(sheet.AddObject(CreateBauteil("TMakro")));
  macro->Label = label;
  macro->SetSheet(sheet.CreateSubSheet(macro));
  macro->X = x;
  macro->Y = y;
  return macro;
}

// Collinear pieces in a row, meeting at points no third wire reaches, and a wire ending on the
// middle of one of them: reading merges the pieces and cuts the result where the wire ends,
// although what it has read is selected.
void AddPieces(TPlatine& sheet, int32_t y) {
  sheet.AddSegment({100, y}, {200, y});
  sheet.AddSegment({200, y}, {300, y});
  sheet.AddSegment({250, y}, {500, y});
  sheet.AddSegment({400, y - 100}, {400, y});
}

// The wires of a level as reading it leaves them.
std::vector<Seg> PairwiseOf(const TPlatine& sheet) {
  PairwiseWires reference;
  for (auto& o : sheet.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner)
      reference.W.push_back({s->P1, s->P2, s->Dot1, s->Dot2});
  reference.Rebuild();
  return reference.Sorted(true);
}

struct LevelShape {
  QString Name;
  std::vector<std::pair<QString, int32_t>> Numbers;  // class and number, in list order
  std::vector<Seg> Wires;
};

void Describe(TPlatine& sheet, std::vector<LevelShape>& out) {
  LevelShape level{sheet.LevelName, {}, Wires(sheet, true)};
  for (auto& o : sheet.Objects)
    if (auto* io = dynamic_cast<TIOBauteil*>(o.get())) level.Numbers.push_back({o->ClassName(), io->Number});
  out.push_back(level);
  for (auto& o : sheet.Objects)
    if (auto* m = dynamic_cast<TMakro*>(o.get()); m && m->Sheet()) Describe(*m->Sheet(), out);
}

}  // namespace

// A nested project with macros, macro pins, jump sources and collinear wire pieces on two
// levels, read back: every component gets its place in its class as number, every level its
// name from the macros above it, and the wires are those of the pairwise passes.
TEST_F(WireRebuild, ReadingANestedProjectNumbersNamesAndWiresAsComponentByComponent) {
  TPlatine source;
  PlaceGate(source, 1000, 1000);
  auto* jump = static_cast<TBTJump*>(source.AddObject(CreateBauteil("TBTJump")));
  jump->X = 1000;
  jump->Y = 2000;
  jump->Relayout();
  source.AttachPinWires(jump);
  TMakro* outer = PlaceMacro(source, 2000, 1000, "Outer");
  TPlatine& inner = *outer->Sheet();
  for (int32_t k = 1; k <= 2; ++k) {
    auto* pin = static_cast<TBTPin*>(inner.AddObject(CreateBauteil("TBTPin")));
    pin->SetNumber(k);
    pin->X = 100;
    pin->Y = 400 * k;
    pin->Relayout();
    inner.AttachPinWires(pin);
  }
  PlaceGate(inner, 1000, 1000);
  TMakro* nested = PlaceMacro(inner, 2000, 2000, "Deep");
  PlaceGate(*nested->Sheet(), 500, 500);
  PlaceGate(*nested->Sheet(), 900, 500);
  AddPieces(inner, 3000);
  outer->SetPinCount(2);
  source.AttachPinWires(outer);
  PlaceGate(source, 3000, 1000);
  PlaceMacro(source, 4000, 1000, "Other");
  source.AttachPinWires(static_cast<TIOBauteil*>(source.Objects.back().get()));
  PlaceGate(source, 5000, 1000);
  AddPieces(source, 5000);
  const std::vector<Seg> topWires = PairwiseOf(source);
  const std::vector<Seg> innerWires = PairwiseOf(inner);

  TMemoryStream stream;
  TWriter writer(stream);
  source.WriteCircuit(stream, writer, false);
  stream.SetPosition(0);
  TReader reader(stream);
  TPlatine read;
  read.ReadCircuit(stream, reader, CurrentFormatVersion);
  read.RebuildWireLinks();

  std::vector<LevelShape> levels;
  Describe(read, levels);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels[0].Name, "MAIN");
  const std::vector<std::pair<QString, int32_t>> top = {
      {"TTestGate", 1}, {"TBTJump", 1}, {"TMakro", 1}, {"TTestGate", 2}, {"TMakro", 2},
      {"TTestGate", 3}};
  EXPECT_EQ(levels[0].Numbers, top);
  EXPECT_EQ(levels[0].Wires, topWires);
  const QString outerName = "MAIN_" + outer->Prefix + "1";
  EXPECT_EQ(levels[1].Name, outerName);
  const std::vector<std::pair<QString, int32_t>> second = {
      {"TBTPin", 1}, {"TBTPin", 2}, {"TTestGate", 1}, {"TMakro", 1}};
  EXPECT_EQ(levels[1].Numbers, second);
  EXPECT_EQ(levels[1].Wires, innerWires);
  EXPECT_EQ(levels[2].Name, outerName + "_" + outer->Prefix + "1");
  const std::vector<std::pair<QString, int32_t>> third = {{"TTestGate", 1}, {"TTestGate", 2}};
  EXPECT_EQ(levels[2].Numbers, third);
  EXPECT_EQ(levels[3].Name, "MAIN_" + outer->Prefix + "2");
  // The collinear pieces became one wire, cut where the third one ends on it, with the dots.
  const std::vector<Seg> pieces = {{{100, 5000}, {400, 5000}, false, true},
                                   {{400, 4900}, {400, 5000}, false, true},
                                   {{400, 5000}, {500, 5000}, true, false}};
  EXPECT_EQ(levels[0].Wires, pieces);
}

// Deleting a large selection removes every selected object and its stubs, keeps the rest in
// order and renumbers what is left.
TEST_F(WireRebuild, DeletingASelectionKeepsTheRestInOrderAndRenumbers) {
  TPlatine sheet;
  std::vector<TTestGate*> gates;
  for (int32_t i = 0; i < 300; ++i) gates.push_back(PlaceGate(sheet, 200 + (i % 30) * 400, 200 + (i / 30) * 400));
  for (int32_t i = 0; i + 1 < 300; ++i)
    sheet.AddSegment({gates[size_t(i)]->Outputs[0].X(), gates[size_t(i)]->Outputs[0].Y()},
                     {gates[size_t(i)]->Outputs[0].X() + 20, gates[size_t(i)]->Outputs[0].Y()});
  sheet.SelectAll(false);
  for (int32_t i = 0; i < 300; i += 3) sheet.SelectComponent(gates[size_t(i)], true);
  sheet.DeleteSelection();
  EXPECT_EQ(Count<TTestGate>(sheet), 200);
  // Three stubs of each remaining gate, and every wire.
  EXPECT_EQ(Count<TSegment>(sheet), 200 * 3 + 299);
  int32_t n = 0;
  for (auto& o : sheet.Objects) {
    if (auto* gate = dynamic_cast<TTestGate*>(o.get())) {
      EXPECT_EQ(gate->Number, ++n);
      EXPECT_NE((gate->X - 200) / 400 % 3, 0);
    } else if (auto* s = dynamic_cast<TSegment*>(o.get()); s && s->Owner) {
      EXPECT_NE(dynamic_cast<TTestGate*>(s->Owner), nullptr);
    }
  }
}

// Wires as the editor leaves them need no joining or splitting: the rebuild only checks them
// and brings the junction dots and pin marks up to date. Wires that need either are rebuilt in
// full, with the pairwise passes' result.
TEST_F(WireRebuild, CanonicalWiresAreCheckedNotRebuilt) {
  using TWire = std::pair<TPoint, TPoint>;
  const struct {
    const char* what;
    std::vector<TWire> wires;
    bool rebuilt;
  } cases[] = {
      {"corner", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}}, false},
      {"crossing", {{{0, 50}, {100, 50}}, {{50, 0}, {50, 100}}}, false},
      {"collinear at a junction", {{{0, 0}, {100, 0}}, {{100, 0}, {200, 0}}, {{100, 0}, {100, 90}}},
       false},
      {"zero length at a corner", {{{0, 0}, {100, 0}}, {{100, 0}, {100, 0}}}, false},
      {"collinear meeting freely", {{{0, 0}, {100, 0}}, {{100, 0}, {200, 0}}}, true},
      {"vertical collinear", {{{0, 0}, {0, 100}}, {{0, 100}, {0, 200}}}, true},
      {"zero length on a vertical end", {{{0, 0}, {0, 100}}, {{0, 100}, {0, 100}}}, true},
      {"wire ending mid-segment", {{{0, 0}, {200, 0}}, {{100, 0}, {100, 100}}}, true},
      {"wire ending mid-segment upwards", {{{0, 0}, {0, 200}}, {{-80, 100}, {0, 100}}}, true},
      {"overlapping", {{{0, 0}, {200, 0}}, {{100, 0}, {300, 0}}}, true},
      {"one inside another", {{{0, 0}, {300, 0}}, {{100, 0}, {200, 0}}, {{0, 0}, {0, 50}},
                              {{300, 0}, {300, 50}}},
       true},
      {"same start", {{{0, 0}, {200, 0}}, {{0, 0}, {100, 0}}}, true},
      {"twice the same", {{{0, 0}, {200, 0}}, {{0, 0}, {200, 0}}}, true},
      // The pairwise passes keep a wire twice where junctions stop them joining.
      {"twice the same between junctions", {{{0, 0}, {200, 0}}, {{0, 0}, {200, 0}}, {{0, 0}, {0, 90}},
                                             {{200, 0}, {200, 90}}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPlatine sheet;
    PairwiseWires reference;
    for (auto [a, b] : c.wires) {
      sheet.AddSegment(a, b);
      reference.W.push_back({a, b});
    }
    reference.Rebuild();
    sheet.RebuildWireLinks();
    EXPECT_EQ(sheet.FullWireRebuilds, c.rebuilt ? 1 : 0);
    // The dots of a wire cut twice depend on the search order (see above).
    const std::vector<Seg> rebuilt = Wires(sheet, true);
    EXPECT_EQ(Wires(sheet, !c.rebuilt), reference.Sorted(!c.rebuilt));
    // Once rebuilt, the wires are kept as they are.
    sheet.RebuildWireLinks();
    EXPECT_EQ(sheet.FullWireRebuilds, c.rebuilt ? 1 : 0);
    EXPECT_EQ(Wires(sheet, true), rebuilt);
  }

  // Segments the editor never makes are left to the full rebuild.
  for (const TWire& odd : {TWire{{100, 0}, {0, 0}}, TWire{{0, 0}, {100, 100}}}) {
    TPlatine sheet;
    TSegment* s = sheet.AddSegment(odd.first, odd.second);
    s->P1 = odd.first;
    s->P2 = odd.second;
    sheet.RebuildWireLinks();
    EXPECT_EQ(sheet.FullWireRebuilds, 1);
  }
}

// A pin stub counts as a segment: a wire reaching a pin's end marks it connected without a
// rebuild; a pin's end on the middle of a wire cuts the wire.
TEST_F(WireRebuild, PinEndsOnWiresAreCheckedLikeWireEnds) {
  for (const bool onTheMiddle : {false, true}) {
    SCOPED_TRACE(onTheMiddle);
    TPlatine sheet;
    TTestGate* gate = PlaceGate(sheet, 600, 600);
    const TPoint end = gate->Outputs[0].Segment()->P1;
    const int32_t from = onTheMiddle ? end.X - 100 : end.X;
    sheet.AddSegment({from, end.Y}, {end.X + 200, end.Y});
    EXPECT_FALSE(gate->Outputs[0].Connected());
    sheet.RebuildWireLinks();
    EXPECT_EQ(sheet.FullWireRebuilds, onTheMiddle ? 1 : 0);
    EXPECT_TRUE(gate->Outputs[0].Connected());
    EXPECT_FALSE(gate->Inputs[0].Connected());
    EXPECT_EQ(Wires(sheet, false).size(), onTheMiddle ? 2u : 1u);
  }
}

// Wires drawn in the editor need no rebuild when the level is checked: only a dot that drawing
// left off a junction is added (drawing dots the segments it touched). A dot that does not fit
// its junction is put right the same way.
TEST_F(WireRebuild, DrawnWiresPassTheCheckAndWrongDotsAreMended) {
  std::mt19937 rng(29);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    TPlatine sheet;
    for (auto [a, b] : RandomWires(rng, 2 + round % 15)) sheet.AddWire(a, b);
    PairwiseWires reference;
    for (const Seg& w : Wires(sheet, true)) reference.W.push_back(w);
    reference.Rebuild();
    sheet.RebuildWireLinks();
    EXPECT_EQ(sheet.FullWireRebuilds, 0);
    ASSERT_EQ(Wires(sheet, true), reference.Sorted(true));
    TSegment* dotted = nullptr;
    for (auto& o : sheet.Objects)
      if (auto* s = dynamic_cast<TSegment*>(o.get()); s && s->Dot1) dotted = s;
    if (!dotted) continue;
    dotted->Dot1 = false;
    sheet.RebuildWireLinks();
    EXPECT_EQ(sheet.FullWireRebuilds, 0);
    EXPECT_EQ(Wires(sheet, true), reference.Sorted(true));
  }
}
