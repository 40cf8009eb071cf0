// The sheet's wiring: pin stubs, drawing wires, and the rebuild that keeps wires in their
// canonical form (collinear touching segments merged, segments split where another ends,
// junction dots where three or more ends meet, pins marked where a wire reaches them).
#include <algorithm>
#include <cstdlib>

#include "core/class_registry.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"

// ---- pin stubs ----

void TPlatine::AttachPinWires(TIOBauteil* component) {
  auto attach = [&](TPinList& pins, bool isInput) {
    for (int32_t i = 0; i < pins.Count(); ++i) {
      TBauteilPin& pin = pins[i];
      TSegment* stub = AddSegment(TPoint{pin.X, pin.Y}, TPoint{pin.X, pin.Y});
      stub->Owner = component;
      stub->IsInput = isInput;
      stub->Selected = true;
      stub->PinIndex = i;
      pin.Segment = stub;
    }
  };
  attach(component->Inputs, true);
  attach(component->Outputs, false);
}

void TPlatine::DeletePinWires(TIOBauteil* component) {
  for (size_t i = Objects.size(); i-- > 0;) {
    if (i >= Objects.size()) continue;
    auto* s = dynamic_cast<TSegment*>(Objects[i].get());
    if (s && s->Owner == component) DeleteComponent(s);
  }
  for (TBauteilPin& pin : component->Inputs) pin.Segment = nullptr;
  for (TBauteilPin& pin : component->Outputs) pin.Segment = nullptr;
}

void TPlatine::PinsChanging(TIOBauteil*) { DetachSelection(); }

void TPlatine::PinsChanged(TIOBauteil* component) {
  DeletePinWires(component);
  AttachPinWires(component);
  RebuildAroundSelection();
  if (dynamic_cast<TMakro*>(component)) InvalidateComponent(component);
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

void TPlatine::RebuildWireLinks() {
  WorkList.clear();
  for (auto& o : Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get())) WorkList.push_back(s);
  JoinSegments();
  UpdateJunctionDots();
  SplitSegments();
  MarkConnectedPins();
  ClearWorkList();
}

namespace {

std::vector<TSegment*> SelectedSegments(std::vector<std::unique_ptr<TBauteil>>& objects) {
  std::vector<TSegment*> list;
  for (auto& o : objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && s->Selected) list.push_back(s);
  return list;
}

}  // namespace

void TPlatine::RebuildAroundSelection() {
  for (TSegment* s : SelectedSegments(Objects)) {
    CollectTouching(s);
    AddToWorkList(s);
  }
  JoinSegments();
  SplitSegments();
  UpdateJunctionDots();
  MarkConnectedPins();
  ClearWorkList();
}

void TPlatine::DetachSelection() {
  for (TSegment* s : SelectedSegments(Objects)) {
    CollectTouching(s);
    s->Dot1 = false;
    s->Dot2 = false;
    if (TBauteilPin* pin = s->Pin()) {
      pin->Connected = false;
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
  for (size_t i = Objects.size(); i-- > 0;) {
    auto* s = dynamic_cast<TSegment*>(Objects[i].get());
    if (s && !s->Owner && s->P1 == s->P2) DeleteComponent(s);
  }
}

bool TPlatine::SelectDanglingWire() {
  DeleteZeroLengthWires();
  auto endTouched = [this](TSegment* self, TPoint p) {
    for (auto& o : Objects) {
      auto* t = dynamic_cast<TSegment*>(o.get());
      if (t && t != self && !t->Selected && (t->P1 == p || t->P2 == p)) return true;
    }
    return false;
  };
  for (size_t i = Objects.size(); i-- > 0;) {
    auto* s = dynamic_cast<TSegment*>(Objects[i].get());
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

TSegment* TPlatine::PinEndAt(TPoint logical) {
  for (auto& o : Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && s->EndPointAt(logical)) return s;
  return nullptr;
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
    Templine->Hide();
    Templine.reset();
    Dragging = false;
    ReleaseCursorClip();
    AutoScroll = false;
    HideCrosshair();
  }
}

// ---- work-list primitives ----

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
    auto* t = dynamic_cast<TSegment*>(o.get());
    if (t && t != s && !t->Selected && SegmentsTouch(s, t)) AddToWorkList(t);
  }
}

// ---- merging ----

bool TPlatine::CanMerge(const TSegment* a, const TSegment* b) const {
  if (a->IsVertical() != b->IsVertical() || a->Owner || b->Owner) return false;
  auto free = [this](TPoint p) { return EndCount(p) < 3; };
  return (a->P1 == b->P2 && free(a->P1)) || (a->P2 == b->P1 && free(a->P2)) ||
         (a->P1 == b->P1 && free(a->P1)) || (a->P2 == b->P2 && free(a->P2)) ||
         (a->ContainsPoint(b->P1) && free(b->P1)) || (a->ContainsPoint(b->P2) && free(b->P2)) ||
         (b->ContainsPoint(a->P1) && free(a->P1)) || (b->ContainsPoint(a->P2) && free(a->P2));
}

void TPlatine::MergeSegments(TSegment* a, TSegment* b) {
  if (a->IsVertical()) {
    a->P1.Y = std::min(a->P1.Y, b->P1.Y);
    a->P2.Y = std::max(a->P2.Y, b->P2.Y);
  } else {
    a->P1.X = std::min(a->P1.X, b->P1.X);
    a->P2.X = std::max(a->P2.X, b->P2.X);
  }
  InvalidateComponent(a);
  // Deleting b also takes it off the work list.
  DeleteComponent(b);
}

void TPlatine::JoinSegments() {
  bool found = true;
  while (found) {
    found = false;
    for (size_t i = 0; i < WorkList.size() && !found; ++i) {
      for (size_t j = i + 1; j < WorkList.size(); ++j) {
        if (!CanMerge(WorkList[i], WorkList[j])) continue;
        MergeSegments(WorkList[i], WorkList[j]);
        UpdateJunctionDots();
        found = true;
        break;
      }
    }
  }
}

// ---- splitting ----

void TPlatine::SplitSegmentAt(TSegment* s, TPoint p) {
  const TPoint end = s->P2;
  InvalidateComponent(s);
  if (s->IsVertical()) s->P2.Y = p.Y;
  else s->P2.X = p.X;
  WorkList.push_back(AddSegment(p, end));
}

void TPlatine::SplitSegments() {
  bool found = true;
  while (found) {
    found = false;
    for (size_t i = 0; i + 1 < WorkList.size() && !found; ++i) {
      for (size_t j = i + 1; j < WorkList.size() && !found; ++j) {
        TSegment* a = WorkList[i];
        TSegment* b = WorkList[j];
        if (a->Selected && b->Selected) continue;
        if (a->ContainsPoint(b->P1)) {
          SplitSegmentAt(a, b->P1);
          found = true;
        }
        if (a->ContainsPoint(b->P2)) {
          SplitSegmentAt(a, b->P2);
          found = true;
        }
        if (b->ContainsPoint(a->P1)) {
          SplitSegmentAt(b, a->P1);
          found = true;
        }
        if (b->ContainsPoint(a->P2)) {
          SplitSegmentAt(b, a->P2);
          found = true;
        }
      }
    }
  }
}

// ---- dots and pin marks ----

void TPlatine::UpdateJunctionDots() {
  for (TSegment* s : WorkList) {
    const bool old1 = s->Dot1;
    const bool old2 = s->Dot2;
    const int32_t n1 = EndCount(s->P1);
    if (n1 > 2) s->Dot1 = true;
    else if (n1 == 2) s->Dot1 = false;
    const int32_t n2 = EndCount(s->P2);
    if (n2 > 2) s->Dot2 = true;
    else if (n2 == 2) s->Dot2 = false;
    if (old1 != s->Dot1 || old2 != s->Dot2) InvalidateComponent(s);
  }
}

void TPlatine::MarkConnectedPins() {
  for (TSegment* s : WorkList) {
    TBauteilPin* pin = s->Pin();
    if (!pin || EndCount(s->P1) <= 1) continue;
    pin->Connected = true;
    InvalidateComponent(s->Owner);
  }
}

void TPlatine::UnmarkLonePins() {
  for (TSegment* s : WorkList) {
    TBauteilPin* pin = s->Pin();
    if (!pin || EndCount(s->P1) >= 2) continue;
    pin->Connected = false;
    InvalidateComponent(s->Owner);
  }
}
