// The simulation cycle, the display tick with the state redraws, and the retained states of
// the components. The cycle walks the lists of the run preparation only; a state redraw
// marks what changed and asks for a repaint of that area, the painting itself happens in
// the sheet's paint event.
#include <algorithm>

#include "core/globals.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "platform/ini_file.h"

namespace {

void Unite(TRect& area, bool& any, const TRect& r) {
  if (!any) {
    area = r;
    any = true;
    return;
  }
  area.Left = std::min(area.Left, r.Left);
  area.Top = std::min(area.Top, r.Top);
  area.Right = std::max(area.Right, r.Right);
  area.Bottom = std::max(area.Bottom, r.Bottom);
}

}  // namespace

void TPlatine::RunCycle() {
  TPlatine* const top = TopSheet;
  if (this == top) ++CycleCounter;
  // Counted down on every way out, a component's exception included.
  struct TDepth {
    int32_t& Depth;
    explicit TDepth(int32_t& depth) : Depth(depth) { ++Depth; }
    ~TDepth() { --Depth; }
  } depth(FCycleDepth);
  StepInOrder(RunList);
  for (size_t i = 0; i < MacroList.size(); ++i)
    if (TPlatine* sheet = MacroList[i]->Sheet()) sheet->RunCycle();
  // About 57 redraws a second of the measured rate; a macro level's own counter stays 0. The
  // display options are asked first: the rest costs two divisions.
  if (!top->ShowWireState && !top->ShowComponentState) return;
  if (CycleRate <= 60 || !isVisible() || CycleCounter % (CycleRate / 57) != 0) return;
  if (top->ShowWireState) DrawWireStates();
  if (top->ShowComponentState) DrawComponentStates();
}

void TPlatine::UpdateDisplays() {
  for (size_t i = 0; i < TickList.size(); ++i) TickList[i]->TimerTick();
  for (size_t i = 0; i < MacroList.size(); ++i)
    if (TPlatine* sheet = MacroList[i]->Sheet()) sheet->UpdateDisplays();
  if (!isVisible()) return;
  if (TopSheet->ShowWireState) DrawWireStates();
  if (TopSheet->ShowComponentState) DrawComponentStates();
}

// A net without driver shows as high, so the first redraw after a preparation repaints
// every driverless wire.
void TPlatine::DrawWireStates() {
  TRect area;
  bool any = false;
  for (TSegment* s : SegmentList) {
    const bool high = !s->Driver || s->Driver->Value >= 2.5L;
    if (high == s->DrawnHigh) continue;
    s->DrawnHigh = high;
    if (s->Owner) {
      s->Owner->LinesChanged = true;
      s->Owner->StateChanged = true;
    } else {
      Unite(area, any, s->GetBounds());
    }
  }
  for (TIOBauteil* c : RunList) {
    if (!c->LinesChanged) continue;
    Unite(area, any, c->GetBounds());
    c->LinesChanged = false;
  }
  if (any) InvalidateLogical(area);
}

// Every component shows its markers anew, changed or not.
void TPlatine::DrawComponentStates() {
  TRect area;
  bool any = false;
  for (TIOBauteil* c : RunList) {
    Unite(area, any, c->GetBounds());
    c->StateChanged = false;
  }
  if (any) InvalidateLogical(area);
}

void TPlatine::SaveStates(TIniFile& ini) {
  for (size_t i = 0; i < Objects.size(); ++i) {
    TBauteil* o = Objects[i].get();
    if (auto* m = dynamic_cast<TMakro*>(o)) {
      if (m->Sheet()) m->Sheet()->SaveStates(ini);
    } else {
      o->SaveState(ini, LevelName);
    }
  }
}

void TPlatine::LoadStates(TIniFile& ini, int32_t flag) {
  for (size_t i = 0; i < Objects.size(); ++i) {
    TBauteil* o = Objects[i].get();
    if (auto* m = dynamic_cast<TMakro*>(o)) {
      if (m->Sheet()) m->Sheet()->LoadStates(ini, flag);
    } else {
      o->LoadState(ini, LevelName, flag);
    }
  }
}
