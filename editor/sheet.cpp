/*
 * Registers the editor's object classes and implements the core of the circuit sheet widget:
 * coordinate mapping under a zoom, ownership and deletion of objects, painting, mouse dispatch and
 * edge auto-scrolling. Logical units map to pixels as LogicalExtent (254) units to
 * ViewportExtent() pixels, and both origins stay at zero, so every conversion is a pure scale.
 * Objects owns every item, while RunList, TickList, MacroList, SegmentList, WorkList, NetWorkList,
 * JumpList and LastSegment hold raw pointers into it. Each deletion path therefore purges them
 * before freeing, then renumbers the affected classes and refreshes level names and DDE server
 * items. Qt mouse events become MouseDown, MouseMove and MouseUp, which branch on EditMode;
 * MouseMove also feeds the edge detection that starts the 20 ms scroll timer.
 */
#include "editor/sheet.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/class_registry.h"
#include "core/globals.h"
#include "editor/labels.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet_cursors.h"
#include "editor/sheet_hooks.h"
#include "platform/canvas.h"

void RegisterEditorClasses() {
  RegisterBauteilClass<TSegment>(QStringLiteral("TSegment"));
  RegisterBauteilClass<TText>(QStringLiteral("TText"));
  RegisterBauteilClass<TBTJump>(QStringLiteral("TBTJump"));
  RegisterBauteilClass<TMakro>(QStringLiteral("TMakro"));
  RegisterBauteilClass<TBTPin>(QStringLiteral("TBTPin"));
}

void FreeRunTimeComponents() { RunTimeComponents.clear(); }

namespace {

// The stub's selection follows its component's; only the sheet knows segments.
void SelectPinStub(TSegment* stub, bool selected) {
  stub->Selected = selected;
  // A stub not bound to a sheet only records the flag; there is no area to repaint.
  if (stub->Platine) stub->Platine->InvalidateComponent(stub);
}

TMouseButton ToButton(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::Right;
  if (b == Qt::MiddleButton) return TMouseButton::Middle;
  // Any other button, such as an extra side button, counts as the left one.
  return TMouseButton::Left;
}

// Truncates toward zero rather than rounding, so a position of 12.7 becomes 12.
TPoint ToPoint(const QPointF& p) { return TPoint{int32_t(p.x()), int32_t(p.y())}; }

}  // namespace

TPlatine::TPlatine(QWidget* parent) : QWidget(parent) {
  // A sheet is its own top sheet until TopSheet is set otherwise; paintEvent reads the running and
  // grid flags from TopSheet.
  TopSheet = this;
  // Each constructed sheet sets this global hook to SelectPinStub, which finds the stub's sheet
  // through its Platine.
  PinStubSelectedHook = SelectPinStub;
  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(20);
  // Only DetectScrollEdge starts the timer; each 20 ms tick runs AutoScrollTick.
  connect(FScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
  // Move events must arrive with no button held, or UpdateCursor, ShowHintAt and edge detection
  // would only run during drags.
  setMouseTracking(true);
  ResizeToZoom();
  ReleaseCursorClip();
}

TPlatine::~TPlatine() {
  // Set first so paintEvent and InvalidateLogical do nothing while the objects go.
  Destroying = true;
  FScrollTimer->stop();
  // Last first, each component announced as a deletion would; the per-object bookkeeping of
  // DeleteComponent (renumbering, list upkeep) is skipped: it would cost time quadratic in
  // the size of the circuit and the sheet and its lists go away anyway.
  RunList.clear();
  // These lists hold raw pointers into Objects; clearing them before any object is freed leaves
  // none dangling while destructors run.
  TickList.clear();
  MacroList.clear();
  SegmentList.clear();
  WorkList.clear();
  NetWorkList.clear();
  if (JumpList) JumpList->clear();
  LastSegment = nullptr;
  // Frees in reverse list order; OnEntferneBauteil sees each component while it still exists.
  while (!Objects.empty()) {
    TBauteil* last = Objects.back().get();
    if (OnEntferneBauteil && AsComponent(last)) OnEntferneBauteil(this, last);
    Objects.pop_back();
  }
}

// ---- zoom and coordinates ----

void TPlatine::SetZoom(double zoom) {
  // With the zoom clamped to 0.5..20, ViewportExtent ranges from 8 to 320.
  FZoom = std::clamp(zoom, MinZoom, MaxZoom);
  ResizeToZoom();
}

// At the default zoom of 5 this is 80, so 254 logical units span 80 pixels.
int32_t TPlatine::ViewportExtent() const { return int32_t(std::rint(FZoom * 16)); }

void TPlatine::ResizeToZoom() {
  const int64_t v = ViewportExtent();
  // 64-bit products keep the multiplication from overflowing: at zoom 5, a 20000-unit sheet
  // becomes 20000×80/254 = 6299 pixels, truncated.
  resize(int(int64_t(SheetWidth) * v / LogicalExtent), int(int64_t(SheetHeight) * v / LogicalExtent));
}

void TPlatine::ApplyMapping(TCanvas& canvas) const {
  // Both origins stay at zero, so scrolling is not part of the mapping; the conversion functions
  // below rely on this.
  canvas.SetWindowOrg(0, 0);
  canvas.SetWindowExt(LogicalExtent, LogicalExtent);
  canvas.SetViewportOrg(0, 0);
  canvas.SetViewportExt(ViewportExtent(), ViewportExtent());
}

TCanvas& TPlatine::MappingCanvas() {
  // Created on first use as a 1×1 image, because the canvas needs a device to carry the mapping,
  // not pixels.
  if (!FMapCanvas) {
    FMapImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
    FMapCanvas = std::make_unique<TCanvas>(FMapImage.get());
  }
  // Reapplied on every call because the zoom may have changed since the last one.
  ApplyMapping(*FMapCanvas);
  return *FMapCanvas;
}

TPoint TPlatine::ToLogical(TPoint controlPoint) const {
  const int64_t v = ViewportExtent();
  auto map = [v](int32_t d) {
    // std::rint in the default rounding mode sends halves to even: at zoom 5, pixel 100 gives
    // 100×254/80 = 317.5, which becomes 318.
    return int32_t(std::rint(double(d) * LogicalExtent / double(v)));
  };
  return TPoint{map(controlPoint.X), map(controlPoint.Y)};
}

// With zero origins, a point maps exactly as a distance does.
TPoint TPlatine::ToDevice(TPoint logical) const { return ToDeviceDelta(logical); }

TRect TPlatine::ToDevice(const TRect& logical) const {
  const TPoint a = ToDevice(TPoint{logical.Left, logical.Top});
  const TPoint b = ToDevice(TPoint{logical.Right, logical.Bottom});
  return TRect{a.X, a.Y, b.X, b.Y};
}

TPoint TPlatine::ToDeviceDelta(TPoint d) const {
  const int64_t v = ViewportExtent();
  // This is the inverse scale of ToLogical: at zoom 5, 20 logical units give 20×80/254 ≈ 6.3, so 6
  // pixels.
  auto map = [v](int32_t l) { return int32_t(std::rint(double(l) * double(v) / LogicalExtent)); };
  return TPoint{map(d.X), map(d.Y)};
}

TPoint TPlatine::SnapToGrid(TPoint p) const {
  auto snap = [this](int32_t c) {
    // Each coordinate goes to the nearest multiple of GridPitch: with pitch 20, 37 → 1.85 → 2 →
    // 40; a half such as 50 → 2.5 rounds to even, giving 40.
    return int32_t(std::rint(double(c) / GridPitch)) * GridPitch;
  };
  return TPoint{snap(p.X), snap(p.Y)};
}

QSize TPlatine::HostSize() const { return parentWidget() ? parentWidget()->size() : size(); }

// ---- object management ----

void TPlatine::BindObject(TBauteil* object) {
  // Every object, component or not, gets this sheet and its palette.
  object->Platine = this;
  object->Palette = Palette;
  if (auto* io = AsComponent(object)) {
    // The lambdas capture this sheet, so the hooks report to the sheet that bound them.
    io->OnPinsChanged() = [this](TIOBauteil* c) { PinsChanged(c); };
    io->OnPinsChanging() = [this](TIOBauteil* c) { PinsChanging(c); };
  }
  if (auto* pin = KindCast<TBTPin>(object))
    pin->OnLabelChanged = [this](TBTPin* p) { PinLabelChanged(p); };
  if (auto* macro = KindCast<TMakro>(object)) {
    macro->OnReadContents = [this](TMakro* m, TStream& s, TReader& r) {
      ReadMacroContents(m, s, r);
    };
    macro->OnWriteContents = [this](TMakro* m, TStream& s, TWriter& w) {
      WriteMacroContents(m, s, w);
    };
    // A macro that already has its own sheet is bound to that sheet, overriding the assignment
    // made above.
    if (macro->Sheet()) macro->Platine = macro->Sheet();
  }
  if (auto* text = KindCast<TText>(object))
    text->OnNeuZeichnen = [this](TText* t) { RedrawComponent(t); };
}

TBauteil* TPlatine::AddObject(std::unique_ptr<TBauteil> object) {
  TBauteil* raw = object.get();
  // Appended last, the object is drawn over everything before it and comes last in list order.
  Objects.push_back(std::move(object));
  BindObject(raw);
  return raw;
}

// Linear search by address; returns -1 when the object is not on this sheet.
int32_t TPlatine::IndexOf(const TBauteil* object) const {
  for (size_t i = 0; i < Objects.size(); ++i)
    if (Objects[i].get() == object) return int32_t(i);
  return -1;
}

namespace {

template <class T>
void Forget(std::vector<T*>& list, const TBauteil* object) {
  // Elements are compared as TBauteil pointers, so lists of derived types match the object's base
  // address.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [object](T* p) { return static_cast<const TBauteil*>(p) == object; }),
             list.end());
}

}  // namespace

void TPlatine::DeleteComponent(TBauteil* object) {
  // Objects not on this sheet are ignored, so a repeated call does nothing.
  const int32_t index = IndexOf(object);
  if (index < 0) return;
  auto* io = AsComponent(object);
  std::optional<std::type_index> cls;
  if (io) {
    // The removal handler runs while the object is still alive and listed.
    if (OnEntferneBauteil) OnEntferneBauteil(this, object);
    // The dynamic class is read before the object is freed, so its remaining peers can be
    // renumbered afterwards.
    cls = std::type_index(typeid(*object));
  }
  TRect area;
  // Bounds are taken before freeing, for the repaint; during destruction nothing repaints, so they
  // are skipped.
  if (!Destroying) area = object->GetBounds();
  std::unique_ptr<TBauteil> owned = std::move(Objects[index]);
  Objects.erase(Objects.begin() + index);
  if (LastSegment == object) LastSegment = nullptr;
  Forget(RunList, object);
  Forget(TickList, object);
  Forget(MacroList, object);
  Forget(SegmentList, object);
  Forget(WorkList, object);
  Forget(NetWorkList, object);
  if (JumpList) Forget(*JumpList, object);
  // The object is destroyed only after every list has dropped it, so no list points at it while
  // its destructor runs.
  owned.reset();
  // A component's stubs cannot outlive it: they would point at the freed component.
  if (io) {
    // Walks from the back, deleting each segment whose Owner is this component through the
    // recursive call.
    for (size_t i = Objects.size(); i-- > 0;) {
      // Checked again because the recursive removals shorten Objects under the loop.
      if (i >= Objects.size()) continue;
      auto* s = KindCast<TSegment>(Objects[i].get());
      if (s && s->Owner == io) DeleteComponent(s);
    }
  }
  if (!Destroying) InvalidateLogical(area);
  // The remaining components of the deleted class are renumbered 1..n in list order, closing the
  // gap.
  if (cls) RenumberClass(*cls);
  // Renaming derives the sub-sheet names from the new numbers and clears DDE server items; the
  // next call builds them again.
  SetLevelName(LevelName);
  CreateDdeServerItems();
}

void TPlatine::DeleteObjects(const std::vector<TBauteil*>& objects) {
  if (objects.empty()) return;
  // The set gives constant-time membership tests and makes duplicates in the input count once.
  std::unordered_set<const TBauteil*> doomed;
  doomed.reserve(objects.size() * 2);
  std::vector<std::type_index> classes;
  bool components = false;
  for (TBauteil* o : objects) {
    if (!doomed.insert(o).second) continue;
    auto* io = AsComponent(o);
    if (!io) continue;
    components = true;
    if (OnEntferneBauteil) OnEntferneBauteil(this, o);
    const std::type_index cls(typeid(*o));
    // Each class is collected once, so each is renumbered a single time at the end.
    if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
  }
  // A component's stubs cannot outlive it: they would point at the freed component.
  if (components)
    for (auto& o : Objects)
      if (auto* s = KindCast<TSegment>(o.get()); s && s->Owner && doomed.count(s->Owner))
        doomed.insert(s);
  TRect area;
  bool any = false;
  std::vector<std::unique_ptr<TBauteil>> freed;
  freed.reserve(doomed.size());
  // Compacts Objects in place in one pass, keeping the survivors' order however many objects go.
  size_t kept = 0;
  for (auto& o : Objects) {
    if (!doomed.count(o.get())) {
      Objects[kept++] = std::move(o);
      continue;
    }
    if (!Destroying) {
      const TRect r = o->GetBounds();
      // The repaint area is the union of all deleted bounds, so one invalidation covers them.
      area = any ? TRect{std::min(area.Left, r.Left), std::min(area.Top, r.Top),
                         std::max(area.Right, r.Right), std::max(area.Bottom, r.Bottom)}
                 : r;
      any = true;
    }
    freed.push_back(std::move(o));
  }
  // Drops the tail of moved-from slots the compaction left behind.
  Objects.resize(kept);
  if (LastSegment && doomed.count(LastSegment)) LastSegment = nullptr;
  auto forget = [&doomed](auto& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&doomed](const auto* p) {
                                return doomed.count(static_cast<const TBauteil*>(p)) > 0;
                              }),
               list.end());
  };
  forget(RunList);
  forget(TickList);
  forget(MacroList);
  forget(SegmentList);
  forget(WorkList);
  forget(NetWorkList);
  if (JumpList) forget(*JumpList);
  // The deleted objects are destroyed here, after every list has dropped them.
  freed.clear();
  if (any) InvalidateLogical(area);
  for (const std::type_index& cls : classes) RenumberClass(cls);
  SetLevelName(LevelName);
  CreateDdeServerItems();
}

void TPlatine::DeleteSelection() {
  // Restored at the end, so a delete during the sheet's own destruction keeps the flag set.
  const bool wasDestroying = Destroying;
  if (!Destroying) DetachSelection();
  // While this is set, the deletions below skip bounds and repaint requests; the single update()
  // afterwards repaints once.
  Destroying = true;
  // Macro pins go one by one: the level's remaining pins are renamed from the list as it is
  // after each of them.
  std::vector<TBauteil*> pins;
  for (auto& o : Objects)
    if (o->GetSelected() && KindCast<TBTPin>(o.get())) pins.push_back(o.get());
  // DeletingMacroPin is true only around each pin's own deletion.
  for (TBauteil* pin : pins) {
    DeletingMacroPin = true;
    DeleteComponent(pin);
    DeletingMacroPin = false;
  }
  // Collected after the pins are gone, so the list holds only objects still on the sheet.
  std::vector<TBauteil*> selected;
  for (auto& o : Objects)
    if (o->GetSelected()) selected.push_back(o.get());
  DeleteObjects(selected);
  Destroying = wasDestroying;
  if (!wasDestroying) update();
  if (OnAktTools) OnAktTools(this);
}

void TPlatine::NumberComponent(TIOBauteil* io, int32_t n) {
  io->SetNumber(n);
  InvalidateComponent(io);
  if (auto* analyser = ComponentAs<IAnalyserComponent>(io)) analyser->SetWindowCaption();
  if (auto* macro = KindCast<TMakro>(io)) {
    // The design's name is the type caption, then the number and a colon, then the label: number 3
    // reads "<caption> 3: <label>".
    if (macro->Design)
      macro->Design->SetBauteilName(macro->GetTypeCaption() + QLatin1Char(' ') +
                                    QString::number(n) + QStringLiteral(": ") + macro->Label);
  } else if (io->FrontElement && ElementNameHook) {
    // Other components with a front-panel element name it with prefix plus number; for example,
    // prefix P and number 3 give P3.
    ElementNameHook(io->FrontElement, io->Prefix + QString::number(n));
  }
}

void TPlatine::RenumberClass(std::type_index type) {
  int32_t n = 0;
  for (auto& o : Objects) {
    TBauteil* obj = o.get();
    // Only objects of exactly this dynamic class count, not subclasses; the cast relies on the
    // class being a component's, as both callers in this file ensure.
    if (std::type_index(typeid(*obj)) == type) NumberComponent(static_cast<TIOBauteil*>(obj), ++n);
  }
}

void TPlatine::SetLevelName(const QString& name) {
  LevelName = name;
  for (auto& o : Objects) {
    if (auto* macro = KindCast<TMakro>(o.get())) {
      // The name passes down recursively: on level MAIN, a macro numbered 2 names its sheet MAIN_
      // followed by its prefix and 2, and so on below.
      if (macro->Sheet())
        macro->Sheet()->SetLevelName(name + QLatin1Char('_') + macro->Prefix +
                                     QString::number(macro->Number));
    } else if (auto* server = ComponentAs<IDdeServerComponent>(o.get())) {
      // DDE servers get the new path and lose their items; CreateDdeServerItems builds them again.
      server->SetCircuitPath(name);
      server->ClearItems();
    }
  }
}

void TPlatine::CreateDdeServerItems() {
  // A sub-circuit being read has not been named yet.
  if (OwnerMacro && LevelName == QLatin1String("MAIN")) return;
  // Descends into every macro's sheet, so one call on the top sheet covers the whole circuit.
  for (auto& o : Objects) {
    if (auto* server = ComponentAs<IDdeServerComponent>(o.get())) server->CreateItems();
    if (auto* macro = KindCast<TMakro>(o.get()))
      if (macro->Sheet()) macro->Sheet()->CreateDdeServerItems();
  }
}

// A sheet out of view repaints nothing: a circuit is read with its view hidden.
void TPlatine::InvalidateLogical(const TRect& area) {
  if (Destroying || !isVisible()) return;
  const TRect r = ToDevice(area);
  // The repaint rectangle reaches one pixel beyond the mapped area on the left and top and two on
  // the right and bottom, a margin for rounding in ToDevice.
  update(QRect(r.Left - 1, r.Top - 1, r.Width() + 3, r.Height() + 3));
}

void TPlatine::InvalidateComponent(TBauteil* object) {
  if (isVisible()) InvalidateLogical(object->GetBounds());
}

// Painting happens in paintEvent; a redraw is a repaint request of the object's area.
void TPlatine::RedrawComponent(TBauteil* object) { InvalidateComponent(object); }

namespace {

// Turns one kind of run-state display on or off for every object of the sheet and of the
// sheets below it, and clears the objects' matching changed marks.
void SetStateDisplay(TPlatine& sheet, bool TBauteil::*shown, bool TBauteil::*changed,
                     bool flag) {
  // The member pointers choose which flag pair is written, so one routine serves both wires and
  // components.
  for (auto& o : sheet.Objects) {
    o.get()->*shown = flag;
    o.get()->*changed = false;
  }
  // A hidden sheet only takes the flags and is painted when shown.
  if (sheet.isVisible()) sheet.update();
  // Recursing through MacroList makes the whole subtree follow this sheet's setting.
  for (TMakro* m : sheet.MacroList)
    if (m->Sheet()) SetStateDisplay(*m->Sheet(), shown, changed, flag);
}

}  // namespace

void TPlatine::SetWireStateDisplay(bool flag) {
  SetStateDisplay(*this, &TBauteil::ShowLineState, &TBauteil::LinesChanged, flag);
}

void TPlatine::SetComponentStateDisplay(bool flag) {
  SetStateDisplay(*this, &TBauteil::ShowState, &TBauteil::StateChanged, flag);
}

// ---- painting ----

void TPlatine::PaintComponents(TCanvas& canvas) {
  const TRect clip = canvas.ClipRect();
  // Widened by one logical unit so objects whose bounds just touch the clip edge still paint.
  const TRect wide{clip.Left - 1, clip.Top - 1, clip.Right + 1, clip.Bottom + 1};
  for (auto& o : Objects) {
    // Print mode holds only during this object's Paint; it is reset so later screen paints draw in
    // colour.
    o->BlackAndWhite = PrintBlackAndWhite;
    const TRect b = o->GetBounds();
    // Strict overlap against the widened clip; in list order, later objects paint over earlier
    // ones.
    if (b.Left < wide.Right && wide.Left < b.Right && b.Top < wide.Bottom && wide.Top < b.Bottom)
      o->Paint(canvas);
    o->BlackAndWhite = false;
  }
}

void TPlatine::DrawGrid(TCanvas& canvas) {
  canvas.Pen = TPen{Palette ? (*Palette)[2] : clWhite, 1, psSolid};
  // Starts at half the pitch so the first doubling tries the pitch itself.
  int32_t spacing = GridPitch / 2;
  do {
    spacing *= 2;
    const TPoint d = ToDeviceDelta(TPoint{spacing, spacing});
    // Doubles until lines are at least 10 pixels apart: at zoom 5, 20 units are 6 pixels and 40
    // units 13, so 40 is used; at zoom 0.5 it climbs to 320 units (10 pixels).
    if ((d.X > 0 ? d.X : d.Y) >= 10) break;
  } while (true);
  const TRect clip = canvas.ClipRect();
  // Integer division moves the start down to a grid line, then clamps at 0, so lines stay aligned
  // whatever the clip.
  const int32_t top = std::max(0, clip.Top / spacing * spacing);
  const int32_t bottom = std::min(SheetHeight, clip.Bottom);
  const int32_t left = std::max(0, clip.Left / spacing * spacing);
  const int32_t right = std::min(SheetWidth, clip.Right);
  for (int32_t y = top; y <= bottom; y += spacing) {
    canvas.MoveTo(0, y);
    canvas.LineTo(SheetWidth, y);
  }
  for (int32_t x = left; x <= right; x += spacing) {
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, SheetHeight);
  }
}

void TPlatine::paintEvent(QPaintEvent* event) {
  if (Destroying) return;
  TCanvas canvas(this);
  ApplyMapping(canvas);
  const QRect r = event->rect();
  // QRect::right() and bottom() are inclusive, so one is added to get the exclusive edges TRect
  // uses before converting to logical units.
  canvas.SetClipRect(canvas.DPtoLP(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}));
  // The running colour follows the top sheet, so every level shows a run; otherwise palette entry
  // 1, or white without a palette.
  canvas.Brush = TBrush{TopSheet->Running ? RunningColor : (Palette ? (*Palette)[1] : clWhite),
                        bsSolid};
  canvas.FillRect(TRect{0, 0, SheetWidth, SheetHeight});
  // Grid visibility comes from the top sheet, but the running test uses this sheet's own flag.
  if (TopSheet->GridVisible && !Running) DrawGrid(canvas);
  PaintComponents(canvas);
  PaintOverlays(canvas);
}

// ---- mouse handling ----

void TPlatine::mousePressEvent(QMouseEvent* event) {
  MouseDown(ToButton(event->button()), event->modifiers(), ToPoint(event->position()));
}

void TPlatine::mouseMoveEvent(QMouseEvent* event) {
  MouseMove(event->modifiers(), ToPoint(event->position()));
}

void TPlatine::mouseReleaseEvent(QMouseEvent* event) {
  MouseUp(ToButton(event->button()), event->modifiers(), ToPoint(event->position()));
}

// Qt delivers the second press of a double click as this event: the double click is
// handled, then the press, which the double click asked to ignore.
void TPlatine::mouseDoubleClickEvent(QMouseEvent* event) {
  DblClick();
  MouseDown(ToButton(event->button()), event->modifiers(), ToPoint(event->position()));
}

void TPlatine::wheelEvent(QWheelEvent* event) {
  // A purely horizontal wheel movement is ignored; a vertical step zooms in when upward, out when
  // downward.
  if (event->angleDelta().y() == 0) return;
  ZoomAtCursor(event->angleDelta().y() > 0, ToPoint(event->position()));
}

// The pointer cannot be kept inside the view: leaving it ends the scrolling at its edge.
void TPlatine::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  ScrollEdge = 0;
  FScrollTimer->stop();
}

void TPlatine::MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, TPoint p) {
  // Consumed by one press only: the one Qt sends after a double click that DblClick handled.
  if (IgnoreNextDown) {
    IgnoreNextDown = false;
    return;
  }
  // In every mode, a right press first removes any rubber band.
  if (button == TMouseButton::Right) RemoveRubberBand();
  const TPoint lp = ToLogical(p);
  switch (EditMode) {
    case 0:
      if (button == TMouseButton::Left) StartRubberBand(lp);
      else if (button == TMouseButton::Right) ZoomOutAt(p);
      break;
    case 1:
      if (button == TMouseButton::Left) {
        // A left press on a pin end switches to wiring and passes the same press on, so the wire
        // starts there.
        if (PinEndAt(lp)) {
          EditMode = 2;
          if (OnModeChange) OnModeChange(this);
          WireClick(TMouseButton::Left, p);
          break;
        }
        // Otherwise, the first object with a pin-carrying stub at the point inverts that pin, and
        // the press ends without touching the selection.
        for (auto& o : Objects) {
          TSegment* stub = o->ConnectionAt(lp);
          if (!stub || !stub->Pin()) continue;
          stub->Pin()->Inverted = !stub->Pin()->Inverted;
          update();
          return;
        }
        SelectAt(p, shift, button);
      } else if (button == TMouseButton::Right) {
        SelectAt(p, shift, button);
        if (OnPopupRequest) OnPopupRequest(this);
      }
      break;
    case 2:
      if (button != TMouseButton::Middle) WireClick(button, p);
      break;
    case 3:
      if (button == TMouseButton::Right) EndDrag(TMouseButton::Right);
      break;
    case 4:
      if (button == TMouseButton::Left) {
        // Places one text at the grid point under the press, selects only it and opens its
        // properties, then returns to select mode.
        auto owned = NewObject<TText>();
        TText* text = owned.get();
        const TPoint g = SnapToGrid(lp);
        text->X = g.X;
        text->Y = g.Y;
        AddObject(std::move(owned));
        SelectAll(false);
        SelectComponent(text, true);
        RedrawComponent(text);
        text->EditProperties();
        EditMode = 1;
        SetCursorNumber(0);
        if (OnModeChange) OnModeChange(this);
      } else if (button == TMouseButton::Right) {
        EditMode = 1;
        SetCursorNumber(0);
        SelectAt(p, shift, button);
        if (OnPopupRequest) OnPopupRequest(this);
      }
      break;
    default:
      break;
  }
}

void TPlatine::MouseMove(Qt::KeyboardModifiers shift, TPoint p) {
  UpdateCursor(p);
  const TPoint lp = ToLogical(p);
  // While the selector is active, Shift keeps it square and Ctrl centres it on its start.
  if (Selector && Selector->Active) {
    Selector->Square = shift.testFlag(Qt::ShiftModifier);
    Selector->Centred = shift.testFlag(Qt::ControlModifier);
    Selector->DragTo(lp);
  }
  switch (EditMode) {
    case 1:
      if (Dragging) MoveSelection(p);
      break;
    case 2:
      if (Dragging && Templine) {
        // The end is first made orthogonal to the start, then snapped to the grid.
        WireEnd = SnapToGrid(OrthogonalPoint(WireStart, lp));
        // The overlay is redrawn only when an end changed; Hide runs with the old points and Show
        // with the new ones.
        if (!(Templine->P1 == WireStart && Templine->P2 == WireEnd)) {
          Templine->Hide();
          Templine->P1 = WireStart;
          Templine->P2 = WireEnd;
          Templine->Show();
        }
      }
      MoveCrosshair(p);
      break;
    case 3:
      if (Dragging) MoveSelection(p);
      break;
    default:
      break;
  }
  ShowHintAt(p);
  // Uses screen coordinates because the host's rectangle is compared in screen coordinates.
  DetectScrollEdge(mapToGlobal(QPoint(p.X, p.Y)));
}

void TPlatine::MouseUp(TMouseButton button, Qt::KeyboardModifiers, TPoint p) {
  if (button == TMouseButton::Left) {
    // In zoom mode, the release ends the zoom rectangle begun at the press.
    if (EditMode == 0) {
      ZoomToRect(p);
    } else if (EditMode == 1 || EditMode == 3) {
      FinishRubberBand();
      if (Dragging) EndDrag(TMouseButton::Left);
    }
  }
  // Fires after every release, whatever the button or mode.
  if (OnAktTools) OnAktTools(this);
}

void TPlatine::DblClick() {
  if (EditMode != 1 || !HasSingleSelection()) return;
  // Makes the press Qt delivers right after this call be dropped, instead of starting a drag or
  // rubber band.
  IgnoreNextDown = true;
  ConfigureSelection();
}

void TPlatine::SetCursorNumber(int32_t number) {
  CursorNumber = number;
  setCursor(TableCursor(number));
}

void TPlatine::UpdateCursor(TPoint p) {
  if (EditMode == 2) {
    // Wiring always shows cursor -1; setCursor runs only when the number changes.
    if (CursorNumber != -1) SetCursorNumber(-1);
    return;
  }
  if (EditMode != 1) return;
  const TPoint lp = ToLogical(p);
  int32_t number = 0;
  // 14 over a pin end, overridden by 16 when a connection is under the point; modes other than 1
  // and 2 leave the cursor alone.
  if (PinEndAt(lp)) number = 14;
  for (auto& o : Objects) {
    if (o->ConnectionAt(lp)) {
      number = 16;
      break;
    }
  }
  if (number != CursorNumber) SetCursorNumber(number);
}

// ---- auto-scroll ----

void TPlatine::DetectScrollEdge(QPoint globalPos) {
  // Without a host view there is no edge to scroll at.
  QWidget* host = parentWidget();
  if (!host) return;
  const QRect area(host->mapToGlobal(QPoint(0, 0)), host->size());
  uint8_t edge = 0;
  // The pointer cannot be kept inside the view: outside it, where a drag goes on, nothing
  // scrolls.
  if (area.contains(globalPos)) {
    // These are 20-pixel bands inside each edge. Later tests win, so vertical edges override
    // horizontal ones: in the top-left corner the edge is 1, top.
    if (globalPos.x() > area.right() - 20) edge = 4;
    if (globalPos.x() < area.left() + 20) edge = 3;
    if (globalPos.y() > area.bottom() - 20) edge = 2;
    if (globalPos.y() < area.top() + 20) edge = 1;
  }
  ScrollEdge = edge;
  // When the pointer leaves the bands, ScrollEdge drops to 0 and the next tick stops the timer.
  if (edge != 0) {
    HideCrosshair();
    HideTempLine();
    // The timer runs only from an edge on: a project holds a sheet for every macro.
    if (!FScrollTimer->isActive()) FScrollTimer->start();
  }
}

void TPlatine::AutoScrollTick() {
  // The timer stops itself once scrolling is off or no edge is set, so an idle sheet runs no
  // timer.
  if (!AutoScroll || ScrollEdge == 0) {
    FScrollTimer->stop();
    return;
  }
  // The step grows with the zoom: at zoom 5, each tick moves 10 units.
  const int32_t step = int32_t(std::rint(FZoom * 2));
  switch (ScrollEdge) {
    case 1: ScrollY -= step; break;
    case 2: ScrollY += step; break;
    case 3: ScrollX -= step; break;
    case 4: ScrollX += step; break;
    default: break;
  }
  HideTempLine();
  // The sheet only changes ScrollX and ScrollY; OnChange reports this to the bound handler.
  if (OnChange) OnChange(this);
  update();
}

// The pointer cannot be confined on every desktop; the sheet keeps the state and scrolls
// while the pointer is near the host's edges.
void TPlatine::ClipCursorToView() {
  CursorClipped = true;
  AutoScroll = true;
}

// The end of a drag ends its scrolling at once.
void TPlatine::ReleaseCursorClip() {
  CursorClipped = false;
  AutoScroll = false;
  FScrollTimer->stop();
}
