// The sheet's wiring: pin stubs, drawing wires, and the rebuild that keeps wires in their
// canonical form (collinear touching segments merged, segments split where another ends,
// junction dots where three or more ends meet, pins marked where a wire reaches them).
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/class_registry.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "platform/large_blocks.h"

// ---- pin stubs ----

void TPlatine::AttachPinWires(TIOBauteil* component) {
  auto attach = [&](TPinList& pins, bool isInput) {
    for (int32_t i = 0; i < pins.Count(); ++i) {
      TBauteilPin& pin = pins[i];
      TSegment* stub = AddSegment(TPoint{pin.X(), pin.Y()}, TPoint{pin.X(), pin.Y()});
      stub->Owner = component;
      stub->IsInput = isInput;
      stub->Selected = true;
      stub->PinIndex = i;
      pin.Segment() = stub;
    }
  };
  attach(component->Inputs, true);
  attach(component->Outputs, false);
}

void TPlatine::DeletePinWires(TIOBauteil* component) {
  std::vector<TBauteil*> stubs;
  for (auto& o : Objects)
    if (auto* s = KindCast<TSegment>(o.get()); s && s->Owner == component) stubs.push_back(s);
  DeleteObjects(stubs);
  for (TBauteilPin& pin : component->Inputs) pin.Segment() = nullptr;
  for (TBauteilPin& pin : component->Outputs) pin.Segment() = nullptr;
}

void TPlatine::PinsChanging(TIOBauteil*) { DetachSelection(); }

void TPlatine::PinsChanged(TIOBauteil* component) {
  DeletePinWires(component);
  AttachPinWires(component);
  RebuildAroundSelection();
  if (KindCast<TMakro>(component)) InvalidateComponent(component);
  else update();
}

// ---- segments and wires ----

TSegment* TPlatine::AddSegment(TPoint a, TPoint b) {
  auto owned = NewObject<TSegment>();
  TSegment* s = owned.get();
  s->P1 = a;
  s->P2 = b;
  s->Normalize();
  AddObject(std::move(owned));
  InvalidateComponent(s);
  LastSegment = s;
  return s;
}

void TPlatine::AddWire(TPoint a, TPoint b) {
  TSegment* s = AddSegment(a, b);
  CollectTouching(s);
  AddToWorkList(s);
  JoinSegments();
  SplitSegments();
  UpdateJunctionDots();
  MarkConnectedPins();
  ClearWorkList();
}

// Everything a read leaves is selected, but it is no moving selection: a wire that ends inside
// another cuts it, as placing it would have. Wires as a save writes them are canonical already:
// then only the junction dots and the pin marks are brought up to date.
void TPlatine::RebuildWireLinks() {
  if (MarkCanonicalWires()) return;
  ++FullWireRebuilds;
  WorkList.clear();
  for (auto& o : Objects)
    if (auto* s = KindCast<TSegment>(o.get())) WorkList.push_back(s);
  JoinSegments();
  SplitSegments(true);
  UpdateJunctionDots();
  MarkConnectedPins();
  // The list held every segment of the level: its room is given back.
  std::vector<TSegment*>().swap(WorkList);
}

namespace {

std::vector<TSegment*> SelectedSegments(std::vector<std::unique_ptr<TBauteil>>& objects) {
  std::vector<TSegment*> list;
  for (auto& o : objects)
    if (auto* s = KindCast<TSegment>(o.get()); s && s->Selected) list.push_back(s);
  return list;
}

}  // namespace

void TPlatine::RebuildAroundSelection() {
  CollectTouchingAll(SelectedSegments(Objects), true);
  JoinSegments();
  SplitSegments();
  UpdateJunctionDots();
  MarkConnectedPins();
  ClearWorkList();
}

void TPlatine::DetachSelection() {
  const std::vector<TSegment*> selected = SelectedSegments(Objects);
  CollectTouchingAll(selected, false);
  for (TSegment* s : selected) {
    s->Dot1 = false;
    s->Dot2 = false;
    if (TBauteilPin* pin = s->Pin()) {
      pin->Connected() = false;
      InvalidateComponent(s->Owner);
    }
  }
  JoinSegments();
  SplitSegments();
  UpdateJunctionDots();
  UnmarkLonePins();
  ClearWorkList();
}

void TPlatine::DeleteZeroLengthWires() {
  std::vector<TBauteil*> wires;
  for (auto& o : Objects) {
    auto* s = KindCast<TSegment>(o.get());
    if (s && !s->Owner && s->P1 == s->P2) wires.push_back(s);
  }
  DeleteObjects(wires);
}

bool TPlatine::SelectDanglingWire() {
  DeleteZeroLengthWires();
  auto endTouched = [this](TSegment* self, TPoint p) {
    for (auto& o : Objects) {
      auto* t = KindCast<TSegment>(o.get());
      if (t && t != self && !t->Selected && (t->P1 == p || t->P2 == p)) return true;
    }
    return false;
  };
  for (size_t i = Objects.size(); i-- > 0;) {
    auto* s = KindCast<TSegment>(Objects[i].get());
    if (!s || s->Owner || s->Selected) continue;
    if (!endTouched(s, s->P1) || !endTouched(s, s->P2)) {
      SelectComponent(s, true);
      return true;
    }
  }
  return false;
}

// ---- drawing a wire ----

TPoint TPlatine::OrthogonalPoint(TPoint start, TPoint p) {
  if (std::abs(p.Y - start.Y) >= std::abs(p.X - start.X)) return TPoint{start.X, p.Y};
  return TPoint{p.X, start.Y};
}

// Ten units are three pixels at the usual zoom and less than one zoomed out: a pin's end is
// found within four pixels at any zoom, the nearest where several are.
TSegment* TPlatine::PinEndAt(TPoint logical) {
  const int32_t reach = std::max<int32_t>(10, (4 * 254 + ViewportExtent() - 1) / ViewportExtent());
  TSegment* nearest = nullptr;
  int32_t best = std::numeric_limits<int32_t>::max();
  for (auto& o : Objects) {
    const TPoint* end = o->EndPointAt(logical, reach);
    if (!end) continue;
    const int32_t distance = std::abs(end->X - logical.X) + std::abs(end->Y - logical.Y);
    if (distance < best) {
      best = distance;
      nearest = static_cast<TSegment*>(o.get());
    }
  }
  return nearest;
}

void TPlatine::WireClick(TMouseButton button, TPoint controlPoint) {
  const TPoint lp = ToLogical(controlPoint);
  if (!Templine) {
    if (button == TMouseButton::Left) {
      Templine = std::make_unique<TTempline>();
      Templine->Width = 5;
      Templine->Palette = Palette;
      Templine->Repaint = [this](const TRect& area) { InvalidateLogical(area); };
      SelectAll(false);
      Dragging = true;
      ClipCursorToView();
      WireStart = SnapToGrid(lp);
      WireEnd = WireStart;
      Templine->P1 = WireStart;
      Templine->P2 = WireStart;
      Templine->Show();
    } else {
      HideCrosshair();
      EditMode = 1;
      SetCursorNumber(0);
      if (OnModeChange) OnModeChange(this);
    }
    return;
  }
  if (button == TMouseButton::Left) {
    HideCrosshair();
    HideTempLine();
    const TPoint end = SnapToGrid(OrthogonalPoint(WireStart, lp));
    AddWire(WireStart, end);
    WireStart = end;
    WireEnd = end;
    Templine->P1 = end;
    Templine->P2 = end;
    Templine->Show();
    ShowCrosshair();
  } else {
    EndWire();
  }
}

void TPlatine::EndWire() {
  if (!Templine) return;
  Templine->Hide();
  Templine.reset();
  Dragging = false;
  ReleaseCursorClip();
  HideCrosshair();
}

// ---- work-list primitives ----
//
// The rebuild works on an index of segment end points instead of comparing every work-list
// segment with every other, so that reading a circuit of any size stays fast. The results are
// those of the pairwise passes: merged groups keep their first segment in work-list order,
// splits cut at every end that lies strictly inside a segment.

namespace {

uint64_t PointKey(TPoint p) { return (uint64_t(uint32_t(p.X)) << 32) | uint32_t(p.Y); }

// How many work-list segments end on each point; a segment with both ends on the point
// counts once.
class TEndCounts {
 public:
  explicit TEndCounts(const std::vector<TSegment*>& list) {
    FCounts.reserve(list.size() * 2);
    for (const TSegment* s : list) Add(s);
  }
  void Add(const TSegment* s) { Change(s, 1); }
  void Remove(const TSegment* s) { Change(s, -1); }
  int32_t operator()(TPoint p) const {
    const auto it = FCounts.find(PointKey(p));
    return it == FCounts.end() ? 0 : it->second;
  }

 private:
  void Change(const TSegment* s, int32_t d) {
    FCounts[PointKey(s->P1)] += d;
    if (!(s->P1 == s->P2)) FCounts[PointKey(s->P2)] += d;
  }
  std::unordered_map<uint64_t, int32_t> FCounts;
};

template <class TCount>
bool Mergeable(const TSegment* a, const TSegment* b, const TCount& count) {
  if (a->IsVertical() != b->IsVertical() || a->Owner || b->Owner) return false;
  auto free = [&count](TPoint p) { return count(p) < 3; };
  return (a->P1 == b->P2 && free(a->P1)) || (a->P2 == b->P1 && free(a->P2)) ||
         (a->P1 == b->P1 && free(a->P1)) || (a->P2 == b->P2 && free(a->P2)) ||
         (a->ContainsPoint(b->P1) && free(b->P1)) || (a->ContainsPoint(b->P2) && free(b->P2)) ||
         (b->ContainsPoint(a->P1) && free(a->P1)) || (b->ContainsPoint(a->P2) && free(a->P2));
}

// The line a segment lies on (vertical ones first, then by coordinate) and its extent on it.
int32_t LineOf(const TSegment* s) { return s->IsVertical() ? s->P1.X : s->P1.Y; }
int32_t StartOf(const TSegment* s) { return s->IsVertical() ? s->P1.Y : s->P1.X; }
int32_t EndOf(const TSegment* s) { return s->IsVertical() ? s->P2.Y : s->P2.X; }
bool SameLine(const TSegment* a, const TSegment* b) {
  return a->IsVertical() == b->IsVertical() && LineOf(a) == LineOf(b);
}

// Segment ends, sorted by (X, Y) for the lookups along vertical segments and by (Y, X) for
// those along horizontal ones.
struct TEndEntry {
  TPoint P;
  TSegment* S;
};

std::pair<int32_t, int32_t> AlongKey(TPoint p, bool vertical) {
  return vertical ? std::pair(p.X, p.Y) : std::pair(p.Y, p.X);
}

void SortEnds(std::vector<TEndEntry>& byX, std::vector<TEndEntry>& byY) {
  std::sort(byX.begin(), byX.end(), [](const TEndEntry& a, const TEndEntry& b) {
    return AlongKey(a.P, true) < AlongKey(b.P, true);
  });
  std::sort(byY.begin(), byY.end(), [](const TEndEntry& a, const TEndEntry& b) {
    return AlongKey(a.P, false) < AlongKey(b.P, false);
  });
}

// The ends from a to b (both included) on the line from a to b.
std::pair<std::vector<TEndEntry>::const_iterator, std::vector<TEndEntry>::const_iterator>
EndsAlong(const std::vector<TEndEntry>& ends, TPoint a, TPoint b, bool vertical) {
  const auto from = std::lower_bound(
      ends.begin(), ends.end(), AlongKey(a, vertical),
      [vertical](const TEndEntry& e, const std::pair<int32_t, int32_t>& k) {
        return AlongKey(e.P, vertical) < k;
      });
  const auto to = std::upper_bound(
      from, ends.end(), AlongKey(b, vertical),
      [vertical](const std::pair<int32_t, int32_t>& k, const TEndEntry& e) {
        return k < AlongKey(e.P, vertical);
      });
  return {from, to};
}

// a takes b's extent; an end a takes over brings b's dot with it, so no dot of a point a
// no longer reaches stays behind.
void Extend(TSegment* a, const TSegment* b) {
  const TPoint p1 = a->P1;
  const TPoint p2 = a->P2;
  if (a->IsVertical()) {
    a->P1.Y = std::min(a->P1.Y, b->P1.Y);
    a->P2.Y = std::max(a->P2.Y, b->P2.Y);
  } else {
    a->P1.X = std::min(a->P1.X, b->P1.X);
    a->P2.X = std::max(a->P2.X, b->P2.X);
  }
  if (!(a->P1 == p1)) a->Dot1 = b->Dot1;
  if (!(a->P2 == p2)) a->Dot2 = b->Dot2;
}

}  // namespace

bool TPlatine::SegmentsTouch(const TSegment* a, const TSegment* b) {
  return a->P1 == b->P1 || a->P1 == b->P2 || a->P2 == b->P1 || a->P2 == b->P2 ||
         a->ContainsPoint(b->P1) || a->ContainsPoint(b->P2) || b->ContainsPoint(a->P1) ||
         b->ContainsPoint(a->P2);
}

int32_t TPlatine::EndCount(TPoint p) const {
  int32_t n = 0;
  for (const TSegment* s : WorkList)
    if (s->P1 == p || s->P2 == p) ++n;
  return n;
}

void TPlatine::AddToWorkList(TSegment* s) {
  if (std::find(WorkList.begin(), WorkList.end(), s) == WorkList.end()) WorkList.push_back(s);
}

void TPlatine::CollectTouching(TSegment* s) {
  for (auto& o : Objects) {
    auto* t = KindCast<TSegment>(o.get());
    if (t && t != s && !t->Selected && SegmentsTouch(s, t)) AddToWorkList(t);
  }
}

// For each of the segments in turn, the work list gets every unselected segment touching it
// in list order and then (withSelf) the segment itself: what CollectTouching and
// AddToWorkList one by one give, with the touching segments found through an index of the
// unselected ones instead of a scan of the level per segment.
void TPlatine::CollectTouchingAll(const std::vector<TSegment*>& segments, bool withSelf) {
  if (segments.empty()) return;
  std::unordered_set<const TSegment*> listed(WorkList.begin(), WorkList.end());
  std::unordered_map<const TSegment*, size_t> order;
  std::vector<TEndEntry> byX;
  for (auto& o : Objects) {
    auto* t = KindCast<TSegment>(o.get());
    if (!t || t->Selected) continue;
    order.emplace(t, order.size());
    byX.push_back({t->P1, t});
    if (!(t->P1 == t->P2)) byX.push_back({t->P2, t});
  }
  std::vector<TEndEntry> byY = byX;
  SortEnds(byX, byY);
  // Each line's unselected wires by start, with the furthest end reached so far, for the
  // wires whose middle holds a given point.
  struct TLineEntry {
    int32_t Start;
    int32_t End;
    int32_t Reach;
    TSegment* S;
  };
  std::unordered_map<uint64_t, std::vector<TLineEntry>> lines;
  auto lineKey = [](bool vertical, int32_t line) {
    return (uint64_t(vertical) << 32) | uint32_t(line);
  };
  for (const auto& [t, index] : order)
    if (!(t->P1 == t->P2))
      lines[lineKey(t->IsVertical(), LineOf(t))].push_back(
          {StartOf(t), EndOf(t), 0, const_cast<TSegment*>(t)});
  for (auto& [key, list] : lines) {
    std::sort(list.begin(), list.end(), [](const TLineEntry& a, const TLineEntry& b) {
      return a.Start < b.Start;
    });
    int32_t reach = std::numeric_limits<int32_t>::min();
    for (TLineEntry& e : list) e.Reach = reach = std::max(reach, e.End);
  }
  std::vector<TSegment*> found;
  auto stab = [&](TPoint p, bool vertical) {
    const auto it = lines.find(lineKey(vertical, vertical ? p.X : p.Y));
    if (it == lines.end()) return;
    const std::vector<TLineEntry>& list = it->second;
    const int32_t c = vertical ? p.Y : p.X;
    auto i = std::lower_bound(list.begin(), list.end(), c,
                              [](const TLineEntry& e, int32_t v) { return e.Start < v; });
    while (i != list.begin()) {
      --i;
      if (i->Reach <= c) break;
      if (i->End > c) found.push_back(i->S);
    }
  };
  for (TSegment* s : segments) {
    found.clear();
    // Ends on s's ends, ends strictly inside s, and segments with s's ends strictly inside.
    const bool vertical = s->IsVertical();
    const std::vector<TEndEntry>& ends = vertical ? byX : byY;
    auto [from, to] = EndsAlong(ends, s->P1, s->P2, vertical);
    for (auto it = from; it != to; ++it) found.push_back(it->S);
    for (const TPoint p : {s->P1, s->P2}) {
      stab(p, true);
      stab(p, false);
    }
    found.erase(std::remove(found.begin(), found.end(), s), found.end());
    std::sort(found.begin(), found.end(),
              [&order](const TSegment* a, const TSegment* b) { return order.at(a) < order.at(b); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (TSegment* t : found)
      if (listed.insert(t).second) WorkList.push_back(t);
    if (withSelf && listed.insert(s).second) WorkList.push_back(s);
  }
}

// ---- merging ----

bool TPlatine::CanMerge(const TSegment* a, const TSegment* b) const {
  return Mergeable(a, b, [this](TPoint p) { return EndCount(p); });
}

void TPlatine::MergeSegments(TSegment* a, TSegment* b) {
  Extend(a, b);
  InvalidateComponent(a);
  // Deleting b also takes it off the work list.
  DeleteComponent(b);
}

// Each line's wires in order along it: a wire that touches the run before it on the same line
// merges into it where the meeting point is free. Merges free points, so the passes repeat
// until one merges nothing.
void TPlatine::JoinSegments() {
  TEndCounts counts(WorkList);
  // The wires with their work-list places: of two wires merged, the earlier one stays.
  struct TWire {
    TSegment* S;
    size_t Position;
  };
  std::vector<TWire> wires;
  for (size_t i = 0; i < WorkList.size(); ++i)
    if (!WorkList[i]->Owner) wires.push_back({WorkList[i], i});
  auto lineOrder = [](const TWire& x, const TWire& y) {
    const TSegment* a = x.S;
    const TSegment* b = y.S;
    if (a->IsVertical() != b->IsVertical()) return a->IsVertical();
    if (LineOf(a) != LineOf(b)) return LineOf(a) < LineOf(b);
    if (StartOf(a) != StartOf(b)) return StartOf(a) < StartOf(b);
    return x.Position < y.Position;
  };
  std::unordered_set<const TSegment*> merged;
  std::vector<TBauteil*> gone;
  for (bool again = true; again;) {
    again = false;
    std::sort(wires.begin(), wires.end(), lineOrder);
    const TWire* run = nullptr;
    for (const TWire& w : wires) {
      TSegment* s = w.S;
      if (!run || !SameLine(run->S, s) || StartOf(s) > EndOf(run->S)) {
        run = &w;
        continue;
      }
      if (!Mergeable(run->S, s, counts)) {
        if (EndOf(s) > EndOf(run->S)) run = &w;
        continue;
      }
      // The dots as the first merge finds them; counts only fall from here on.
      if (gone.empty()) UpdateDotsWith(counts);
      const TWire* keep = run->Position < w.Position ? run : &w;
      TSegment* drop = keep == run ? s : run->S;
      counts.Remove(keep->S);
      counts.Remove(drop);
      Extend(keep->S, drop);
      counts.Add(keep->S);
      InvalidateComponent(keep->S);
      merged.insert(drop);
      gone.push_back(drop);
      run = keep;
      again = true;
    }
    wires.erase(std::remove_if(wires.begin(), wires.end(),
                               [&merged](const TWire& w) { return merged.count(w.S) > 0; }),
                wires.end());
  }
  if (gone.empty()) return;
  WorkList.erase(std::remove_if(WorkList.begin(), WorkList.end(),
                                [&merged](const TSegment* s) { return merged.count(s) > 0; }),
                 WorkList.end());
  UpdateDotsWith(counts);
  DeleteObjects(gone);
}

// ---- splitting ----

void TPlatine::SplitSegmentAt(TSegment* s, TPoint p) {
  const TPoint end = s->P2;
  InvalidateComponent(s);
  if (s->IsVertical()) s->P2.Y = p.Y;
  else s->P2.X = p.X;
  WorkList.push_back(AddSegment(p, end));
}

// Every work-list segment is cut at each end of another work-list segment that lies strictly
// inside it, unless both are selected (and not selectedToo). The ends are looked up in two
// sorted lists, one per direction; the pieces' ends are ends already listed, so a second pass
// normally finds nothing.
void TPlatine::SplitSegments(bool selectedToo) {
  std::vector<int32_t> cuts;
  for (bool again = true; again;) {
    again = false;
    std::vector<TEndEntry> byX;
    byX.reserve(WorkList.size() * 2);
    for (TSegment* s : WorkList) {
      byX.push_back({s->P1, s});
      if (!(s->P1 == s->P2)) byX.push_back({s->P2, s});
    }
    std::vector<TEndEntry> byY = byX;
    SortEnds(byX, byY);
    const size_t count = WorkList.size();
    for (size_t i = 0; i < count; ++i) {
      TSegment* a = WorkList[i];
      const bool vertical = a->IsVertical();
      const auto [from, to] = EndsAlong(vertical ? byX : byY, a->P1, a->P2, vertical);
      cuts.clear();
      for (auto it = from; it != to; ++it)
        if (a->ContainsPoint(it->P) && (selectedToo || !(a->Selected && it->S->Selected)))
          cuts.push_back(AlongKey(it->P, vertical).second);
      if (cuts.empty()) continue;
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      const TPoint end = a->P2;
      auto at = [&](int32_t c) { return vertical ? TPoint{end.X, c} : TPoint{c, end.Y}; };
      SplitSegmentAt(a, at(cuts[0]));
      // The piece beyond the first cut is cut again at the next ones.
      for (size_t k = 1; k < cuts.size(); ++k) SplitSegmentAt(WorkList.back(), at(cuts[k]));
      again = true;
    }
  }
}

// ---- the check for canonical wires ----
//
// One sorted list of every segment end of the level, walked along the vertical lines (sorted by X,
// then Y) and then along the horizontal ones (sorted by Y, then X). On each line the segments
// of that direction open at their first end and close at their second: an end met while a
// segment is open and does not close there lies strictly inside it. Where exactly two
// segments end, two wires of one direction would merge. The lists are sorted by radix, so the
// check stays linear in the size of the circuit.

namespace {

enum : uint8_t {
  kSecondEnd = 1,   // the end is P2 of a segment of length
  kOpensVertical = 2,
  kOpensHorizontal = 4,
  kWire = 8,        // no pin stub
  kVertical = 16,   // as IsVertical counts it: a zero-length segment too
};
constexpr int kFlagBits = 5;

// One end: its point as a key in the order of the walk, in two halves so that an end takes
// twelve bytes, and the segment's place among the level's objects with what the end is.
struct TEndKey {
  uint32_t High;
  uint32_t Low;
  uint32_t IndexAndFlags;
  uint64_t Key() const { return uint64_t(High) << 32 | Low; }
  uint32_t Index() const { return IndexAndFlags >> kFlagBits; }
  uint8_t Flags() const { return uint8_t(IndexAndFlags & ((1u << kFlagBits) - 1)); }
};

// Signed coordinates as unsigned ones in the same order.
uint32_t Ordered(int32_t c) { return uint32_t(c) ^ 0x80000000u; }

// The ends of a level, sorted by radix between two buffers taken once.
class TEnds {
 public:
  explicit TEnds(size_t capacity)
      : FData(new TEndKey[capacity]), FScratch(new TEndKey[capacity]) {
    AdviseHugePages(FData.get(), capacity * sizeof(TEndKey));
    AdviseHugePages(FScratch.get(), capacity * sizeof(TEndKey));
  }
  void Add(TPoint p, size_t index, uint8_t flags) {
    FData[FCount++] = {Ordered(p.X), Ordered(p.Y), uint32_t(index) << kFlagBits | flags};
  }
  // By X, then Y, as added; after it by Y, then X.
  void SwapAxes() {
    for (size_t i = 0; i < FCount; ++i) std::swap(FData[i].High, FData[i].Low);
  }
  // Least significant digit first, 16 bits a pass; a digit every key shares is skipped.
  void Sort() {
    if (FCount == 0) return;
    uint64_t varying = 0;
    for (size_t i = 0; i < FCount; ++i) varying |= FData[i].Key() ^ FData[0].Key();
    std::vector<uint32_t> start(1 << 16);
    for (int shift = 0; shift < 64; shift += 16) {
      if (((varying >> shift) & 0xFFFF) == 0) continue;
      std::fill(start.begin(), start.end(), 0);
      for (size_t i = 0; i < FCount; ++i) ++start[(FData[i].Key() >> shift) & 0xFFFF];
      uint32_t sum = 0;
      for (uint32_t& n : start) sum += std::exchange(n, sum);
      for (size_t i = 0; i < FCount; ++i)
        FScratch[start[(FData[i].Key() >> shift) & 0xFFFF]++] = FData[i];
      FData.swap(FScratch);
    }
  }
  // Walks the sorted ends point by point: visit(from, to, inside) sees the ends at one point
  // and whether the point lies strictly inside a segment of the direction that `opens` names.
  // False as soon as visit returns false.
  template <class TVisit>
  bool Walk(uint8_t opens, TVisit visit) const {
    int64_t open = 0;
    for (size_t i = 0; i < FCount;) {
      size_t j = i;
      int64_t closing = 0, opening = 0;
      for (; j < FCount && FData[j].Key() == FData[i].Key(); ++j) {
        if (!(FData[j].Flags() & opens)) continue;
        if (FData[j].Flags() & kSecondEnd) ++closing;
        else ++opening;
      }
      // A segment opened on another line would have closed before the line changed.
      if (!visit(i, j, open > closing)) return false;
      open += opening - closing;
      i = j;
    }
    return true;
  }
  const TEndKey& operator[](size_t i) const { return FData[i]; }

 private:
  std::unique_ptr<TEndKey[]> FData;
  std::unique_ptr<TEndKey[]> FScratch;
  size_t FCount = 0;
};

}  // namespace

bool TPlatine::MarkCanonicalWires() {
  // The segments are known by their places among the level's objects.
  const size_t n = Objects.size();
  if (n >= (size_t(1) << (32 - kFlagBits))) return false;
  TEnds ends(n * 2);
  for (size_t i = 0; i < n; ++i) {
    const TSegment* s = KindCast<TSegment>(Objects[i].get());
    if (!s) continue;
    const bool vertical = s->IsVertical();
    // A slanting or reversed segment is left to the rebuild.
    if (!vertical && s->P1.Y != s->P2.Y) return false;
    if (vertical ? s->P2.Y < s->P1.Y : s->P2.X < s->P1.X) return false;
    const uint8_t kind = uint8_t((s->Owner ? 0 : kWire) | (vertical ? kVertical : 0));
    if (s->P1 == s->P2) {
      ends.Add(s->P1, i, kind);
      continue;
    }
    const uint8_t opens = vertical ? kOpensVertical : kOpensHorizontal;
    ends.Add(s->P1, i, kind | opens);
    ends.Add(s->P2, i, kind | opens | kSecondEnd);
  }
  ends.Sort();
  // How many segments end at each end of each segment, at most 3.
  std::vector<uint8_t> counts(n * 2, 0);
  const bool verticalsWhole = ends.Walk(kOpensVertical, [&](size_t from, size_t to, bool inside) {
    if (inside) return false;
    if (to - from == 2) {
      const uint8_t a = ends[from].Flags(), b = ends[from + 1].Flags();
      if ((a & b & kWire) && (a & kVertical) == (b & kVertical)) return false;
    }
    const uint8_t count = uint8_t(std::min<size_t>(to - from, 3));
    for (size_t k = from; k < to; ++k) {
      const size_t at = size_t(ends[k].Index()) * 2;
      counts[at + ((ends[k].Flags() & kSecondEnd) ? 1 : 0)] = count;
      // A zero-length segment's one end is both of its ends.
      if (!(ends[k].Flags() & (kOpensVertical | kOpensHorizontal))) counts[at + 1] = count;
    }
    return true;
  });
  if (!verticalsWhole) return false;
  ends.SwapAxes();
  ends.Sort();
  if (!ends.Walk(kOpensHorizontal, [](size_t, size_t, bool inside) { return !inside; }))
    return false;
  // What UpdateJunctionDots and MarkConnectedPins would do, in list order.
  for (size_t i = 0; i < n; ++i) {
    TSegment* s = KindCast<TSegment>(Objects[i].get());
    if (!s) continue;
    const bool old1 = s->Dot1, old2 = s->Dot2;
    const uint8_t n1 = counts[i * 2], n2 = counts[i * 2 + 1];
    if (n1 > 2) s->Dot1 = true;
    else if (n1 == 2) s->Dot1 = false;
    if (n2 > 2) s->Dot2 = true;
    else if (n2 == 2) s->Dot2 = false;
    if (old1 != s->Dot1 || old2 != s->Dot2) InvalidateComponent(s);
    if (TBauteilPin* pin = s->Pin(); pin && n1 > 1) {
      pin->Connected() = true;
      InvalidateComponent(s->Owner);
    }
  }
  return true;
}

// ---- dots and pin marks ----

void TPlatine::UpdateJunctionDots() { UpdateDotsWith(TEndCounts(WorkList)); }

template <class TCount>
void TPlatine::UpdateDotsWith(const TCount& count) {
  for (TSegment* s : WorkList) {
    const bool old1 = s->Dot1;
    const bool old2 = s->Dot2;
    const int32_t n1 = count(s->P1);
    if (n1 > 2) s->Dot1 = true;
    else if (n1 == 2) s->Dot1 = false;
    const int32_t n2 = count(s->P2);
    if (n2 > 2) s->Dot2 = true;
    else if (n2 == 2) s->Dot2 = false;
    if (old1 != s->Dot1 || old2 != s->Dot2) InvalidateComponent(s);
  }
}

void TPlatine::MarkConnectedPins() {
  const TEndCounts count(WorkList);
  for (TSegment* s : WorkList) {
    TBauteilPin* pin = s->Pin();
    if (!pin || count(s->P1) <= 1) continue;
    pin->Connected() = true;
    InvalidateComponent(s->Owner);
  }
}

void TPlatine::UnmarkLonePins() {
  const TEndCounts count(WorkList);
  for (TSegment* s : WorkList) {
    TBauteilPin* pin = s->Pin();
    if (!pin || count(s->P1) >= 2) continue;
    pin->Connected() = false;
    InvalidateComponent(s->Owner);
  }
}
