// Editing the selection: selecting, moving with elastic wires, placing a pasted block,
// stacking order, mirroring, multi-object properties, the clipboard and zooming.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "core/stream.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace {

// The overlap is strict: rectangles that only share an edge (Right 10 against Left 10) do not
// meet.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRect Union(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

}  // namespace

// ---- selection ----

void TPlatine::SelectComponent(TBauteil* object, bool flag) {
  // An unchanged state does nothing, so there is no redraw and no hook call.
  if (object->GetSelected() == flag) return;
  object->SetSelected(flag);
  SyncElementSelection(object, flag);
  InvalidateComponent(object);
}

void TPlatine::SyncElementSelection(TBauteil* object, bool flag) {
  // A macro passes its selection on to its Design only; other components tell the front-panel
  // element through the hook.
  if (auto* macro = KindCast<TMakro>(object)) {
    if (macro->Design) macro->Design->SetSelected(flag);
    return;
  }
  auto* io = AsComponent(object);
  if (io && io->FrontElement && ElementSelectionHook) ElementSelectionHook(io->FrontElement, flag);
}

void TPlatine::SelectAll(bool flag) {
  // Passing through SelectComponent means only the objects whose state changes are redrawn.
  for (size_t i = 0; i < Objects.size(); ++i) SelectComponent(Objects[i].get(), flag);
}

int32_t TPlatine::SelectedCount() const {
  int32_t n = 0;
  // Segments, wires as well as stubs, are not counted.
  for (auto& o : Objects)
    if (o->GetSelected() && !KindCast<TSegment>(o.get())) ++n;
  return n;
}

TBauteil* TPlatine::SingleSelected() const {
  if (SelectedCount() != 1) return nullptr;
  for (auto& o : Objects)
    if (o->GetSelected() && !KindCast<TSegment>(o.get())) return o.get();
  return nullptr;
}

bool TPlatine::AnySelected() const {
  return std::any_of(Objects.begin(), Objects.end(), [](auto& o) { return o->GetSelected(); });
}

// True when some selected object is editable and either exactly one non-segment is selected, or
// every selected non-segment has the class of the last editable selected one.
bool TPlatine::HasSingleSelection() const {
  const TBauteil* lastEditable = nullptr;
  for (auto& o : Objects)
    if (o->GetSelected() && o->Editable) lastEditable = o.get();
  if (!lastEditable) return false;
  if (SelectedCount() == 1) return true;
  for (auto& o : Objects) {
    const TBauteil* obj = o.get();
    if (!obj->GetSelected() || KindCast<TSegment>(obj)) continue;
    if (typeid(*obj) != typeid(*lastEditable)) return false;
  }
  return true;
}

bool TPlatine::SingleComponentSelected() const {
  int32_t n = 0;
  for (auto& o : Objects)
    if (o->GetSelected() && AsComponent(o.get())) ++n;
  return n == 1;
}

bool TPlatine::SingleMacroSelected() const {
  const TBauteil* found = nullptr;
  int32_t n = 0;
  for (auto& o : Objects) {
    if (o->GetSelected() && AsComponent(o.get())) {
      ++n;
      found = o.get();
    }
  }
  return n == 1 && KindCast<TMakro>(found);
}

bool TPlatine::HasClipboardData() const { return ClipboardStream && ClipboardStream->Size() > 0; }

bool TPlatine::ComponentsRect(bool selectedOnly, TRect& rect) const {
  // When nothing qualifies, rect stays empty and the result is false; otherwise rect is the union
  // of all the bounds.
  rect = TRect{};
  bool any = false;
  for (auto& o : Objects) {
    if (selectedOnly && !o->GetSelected()) continue;
    const TRect b = o->GetBounds();
    rect = any ? Union(rect, b) : b;
    any = true;
  }
  return any;
}

void TPlatine::SelectAt(TPoint p, Qt::KeyboardModifiers shift, TMouseButton button) {
  TCanvas& canvas = MappingCanvas();
  const bool withShift = shift.testFlag(Qt::ShiftModifier);
  bool hit = false;
  // Every object under the point is handled, not only the topmost. With Shift each one toggles;
  // without it, a click on an unselected object makes it the only selection, while a click on a
  // selected one keeps the whole selection so that it can be dragged together.
  for (size_t i = 0; i < Objects.size(); ++i) {
    TBauteil* o = Objects[i].get();
    if (!o->HitTest(p, canvas)) continue;
    hit = true;
    if (withShift) {
      SelectComponent(o, !o->GetSelected());
      continue;
    }
    if (!o->GetSelected()) {
      SelectAll(false);
      SelectComponent(o, true);
    }
    if (button == TMouseButton::Left) {
      DragOrigin = p;
      Dragging = true;
      CollectRubberBandPoints();
      // Bands are drawn only where a moved wire meets a segment that stays in place.
      RubberBandActive = !RubberBandPoints.empty();
      ClipCursorToView();
    }
  }
  // A left press on an empty spot starts a selection rectangle; with Shift the current selection
  // is kept and added to.
  if (!hit && button == TMouseButton::Left) {
    if (!withShift) SelectAll(false);
    StartRubberBand(ToLogical(p));
  }
}

void TPlatine::FinishRubberBand() {
  if (!Selector) return;
  const TRect band = Selector->Normalized();
  Selector->Stop();
  // Objects whose bounds overlap the band are added; nothing is deselected here.
  for (size_t i = 0; i < Objects.size(); ++i)
    if (Meets(Objects[i]->GetBounds(), band)) SelectComponent(Objects[i].get(), true);
  Selector.reset();
}

// ---- moving ----

void TPlatine::AddRubberBandPoint(TPoint p) {
  // A joint shared by several wire ends gets only one point.
  for (auto& g : RubberBandPoints)
    if (g->StartPoint == p) return;
  RubberBandPoints.push_back(std::make_unique<TGummibandPoint>(p));
}

// Each end of a selected wire is paired with each end of an unselected segment, wire or stub;
// wherever they coincide, the joint will stretch. Selected stubs are in neither list.
void TPlatine::CollectRubberBandPoints() {
  RubberBandPoints.clear();
  std::vector<TSegment*> moved, fixed;
  for (auto& o : Objects) {
    auto* s = KindCast<TSegment>(o.get());
    if (!s) continue;
    if (s->Selected && !s->Owner) moved.push_back(s);
    else if (!s->Selected) fixed.push_back(s);
  }
  for (TSegment* a : moved)
    for (TSegment* b : fixed)
      for (TPoint pa : {a->P1, a->P2})
        for (TPoint pb : {b->P1, b->P2})
          if (pa == pb) AddRubberBandPoint(pa);
}

void TPlatine::MoveSelection(TPoint p) {
  const TPoint now = ToLogical(p);
  const TPoint origin = ToLogical(DragOrigin);
  // The offset is rounded to whole grid steps: with GridPitch 10, 14 units give 10, and 16 give
  // 20.
  auto snap = [this](int32_t d) {
    return int32_t(std::rint(double(d) / GridPitch)) * GridPitch;
  };
  const TPoint delta{snap(now.X - origin.X), snap(now.Y - origin.Y)};
  TRect r;
  if (!ComponentsRect(true, r)) return;
  // A move that would take the selection's box past an edge of the sheet is refused whole.
  if (r.Left + delta.X < 0 || r.Top + delta.Y < 0 || r.Right + delta.X > SheetWidth ||
      r.Bottom + delta.Y > SheetHeight)
    return;
  // Until the mouse crosses half a grid step, nothing moves.
  if (delta == TPoint{}) return;
  Moved = true;
  // FirstMove is set again only in EndDrag, so the selection is detached once per drag.
  if (FirstMove) {
    FirstMove = false;
    DetachSelection();
  }
  // The old and the new area, each with a 50-unit margin, are redrawn.
  InvalidateLogical(TRect{r.Left - 50, r.Top - 50, r.Right + 50, r.Bottom + 50});
  for (auto& o : Objects)
    if (o->GetSelected()) o->MoveBy(delta);
  InvalidateLogical(
      TRect{r.Left + delta.X - 50, r.Top + delta.Y - 50, r.Right + delta.X + 50,
            r.Bottom + delta.Y + 50});
  if (RubberBandActive) {
    DrawRubberBands(true);
    for (auto& g : RubberBandPoints) g->MoveBy(delta);
    // Once the first point is invalid, the bands are dropped for the rest of the drag.
    if (!RubberBandPoints.empty() && !RubberBandPoints.front()->IsValid())
      RubberBandActive = false;
    DrawRubberBands(RubberBandActive);
  }
  const TPoint d = ToDeviceDelta(delta);
  // The origin advances by the offset actually applied, so a remainder below one grid step carries
  // over to the next mouse move.
  DragOrigin = TPoint{DragOrigin.X + d.X, DragOrigin.Y + d.Y};
}

void TPlatine::EndDrag(TMouseButton button) {
  // Bands still valid at the release become new wire segments, selected so that the rebuild covers
  // them.
  if (RubberBandActive && Moved) {
    for (auto& g : RubberBandPoints) {
      if (!g->IsValid()) continue;
      TSegment* s = AddSegment(g->StartPoint, g->EndPoint);
      SelectComponent(s, true);
      RebuildAroundSelection();
    }
  }
  DrawRubberBands(false);
  RubberBandActive = false;
  RubberBandPoints.clear();
  // A left release rebuilds around the selection; a right release deletes it.
  if (button == TMouseButton::Left) RebuildAroundSelection();
  else if (button == TMouseButton::Right) DeleteSelection();
  Moved = false;
  // Mode 3 is the placement that PasteFromStream starts; ending the drop restores the mode and
  // cursor saved there.
  if (EditMode == 3) {
    EditMode = PreviousMode;
    SetCursorNumber(SavedCursor);
    update();
    if (ConfigureAfterDrop && button == TMouseButton::Left) {
      ReleaseCursorClip();
      // After a drop that asks for it, the properties dialog opens when the last object in the
      // list is a hardware component.
      if (!Objects.empty() && ComponentAs<IHardwareComponent>(Objects.back().get()))
        ConfigureSelection();
    }
  }
  Dragging = false;
  ConfigureAfterDrop = false;
  FirstMove = true;
  ReleaseCursorClip();
}

// ---- stacking order, mirroring, properties ----

namespace {

// Takes the selected objects out of the list, both parts keeping their order.
using TObjectList = std::vector<std::unique_ptr<TBauteil>>;

TObjectList TakeSelected(TObjectList& objects) {
  TObjectList taken, kept;
  for (auto& o : objects) (o->GetSelected() ? taken : kept).push_back(std::move(o));
  objects = std::move(kept);
  return taken;
}

}  // namespace

void TPlatine::BringSelectionToFront() {
  // The selected objects go to the end of the list, keeping their order among themselves.
  TObjectList moved = TakeSelected(Objects);
  for (auto& o : moved) {
    InvalidateComponent(o.get());
    Objects.push_back(std::move(o));
  }
}

void TPlatine::SendSelectionToBack() {
  TObjectList moved = TakeSelected(Objects);
  // Each goes in front of the one moved before it.
  for (auto& o : moved) {
    InvalidateComponent(o.get());
    // Selected A and then B end up as B, A at the start of the list.
    Objects.insert(Objects.begin(), std::move(o));
  }
}

void TPlatine::ToggleMirror() {
  for (auto& o : Objects) {
    auto* io = AsComponent(o.get());
    // Only the first selected component is mirrored; the method returns after it. Its pin wires
    // are rebuilt and its pins marked unconnected before the rebuild.
    if (!io || !io->GetSelected()) continue;
    io->SetMirrored(!io->Mirrored);
    DeletePinWires(io);
    AttachPinWires(io);
    for (TBauteilPin& pin : io->Inputs) pin.Connected() = false;
    for (TBauteilPin& pin : io->Outputs) pin.Connected() = false;
    RebuildAroundSelection();
    update();
    return;
  }
}

void TPlatine::ConfigureSelection() {
  TBauteil* first = nullptr;
  for (auto& o : Objects) {
    // The dialog of the first editable selected object decides; on OK, with more selected, the
    // user may copy its record to the others.
    if (o->GetSelected() && o->Editable) {
      first = o.get();
      break;
    }
  }
  if (!first) return;
  const TRect before = first->GetBounds();
  const int32_t result = first->EditProperties();
  // New values may change the body's size: the old and the new area are drawn again whole.
  InvalidateLogical(before);
  InvalidateComponent(first);
  if (result == IDOK && SelectedCount() > 1 &&
      Question(Translate(QStringLiteral("Sämtliche Eigenschaften für gewählte Objekte übernehmen?")),
               Translate(QStringLiteral("Eigenschaften")))) {
    TMemoryStream record;
    TWriter writer(record);
    first->WriteData(record, writer);
    const int32_t start = IndexOf(first);
    std::vector<TBauteil*> targets;
    // A record fits only an object of its own class: read into another class it would
    // corrupt the object, so other classes keep their settings.
    for (size_t i = size_t(start) + 1; i < Objects.size(); ++i) {
      TBauteil* o = Objects[i].get();
      if (o->GetSelected() && typeid(*o) == typeid(*first)) targets.push_back(o);
    }
    for (TBauteil* o : targets) {
      // The record may carry the first object's place, so each target keeps its own position.
      const int32_t x = o->X, y = o->Y;
      // A hardware component lets go of its device before its settings are overwritten.
      if (auto* hw = ComponentAs<IHardwareComponent>(o)) hw->FreeDevice();
      record.SetPosition(0);
      TReader reader(record);
      o->ReadData(record, reader, 255);
      if (auto* io = AsComponent(o)) {
        io->X = x;
        io->Y = y;
        // The new settings may change the body and its pins, so the layout and pins are updated.
        io->Relayout();
        PinsChanged(io);
      } else {
        o->X = x;
        o->Y = y;
        InvalidateComponent(o);
      }
    }
  }
  RebuildAroundSelection();
}

// ---- clipboard ----

void TPlatine::CopySelection() {
  if (!ClipboardStream) return;
  // The stream is emptied, then written with selected objects only, and rewound for a later paste.
  ClipboardStream->SetData(QByteArray());
  TWriter writer(*ClipboardStream);
  WriteCircuit(*ClipboardStream, writer, true);
  ClipboardStream->SetPosition(0);
  CopyMetafileToClipboard();
  if (OnAktTools) OnAktTools(this);
}

void TPlatine::PaintSelection(TCanvas& canvas) {
  for (auto& o : Objects) {
    if (!o->GetSelected()) continue;
    // Each object is painted as unselected, so the picture does not show the selection colour.
    o->Selected = false;
    o->Paint(canvas);
    o->Selected = true;
  }
}

// A picture of the selection, 0.2 mm per logical unit as the metafile was, at 96 dpi.
void TPlatine::CopyMetafileToClipboard() {
  TRect r;
  if (!ComponentsRect(true, r) || r.Width() <= 0 || r.Height() <= 0) return;
  constexpr int32_t kDevice = 192;  // pixels per 254 logical units: 0.2 mm at 96 dpi
  // A selection LogicalExtent units wide gives 192 + 1 = 193 pixels; the +1 keeps the far edge
  // inside.
  const int w = int(int64_t(r.Width()) * kDevice / LogicalExtent) + 1;
  const int h = int(int64_t(r.Height()) * kDevice / LogicalExtent) + 1;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    canvas.SetWindowOrg(r.Left, r.Top);
    canvas.SetWindowExt(LogicalExtent, LogicalExtent);
    canvas.SetViewportOrg(0, 0);
    canvas.SetViewportExt(kDevice, kDevice);
    PaintSelection(canvas);
  }
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setImage(image);
}

void TPlatine::PasteFromStream(TStream& stream, uint8_t fileVersion) {
  // A paste during a placement is ignored, and so is a stream shorter than 3 bytes.
  if (EditMode == 3 || stream.Size() < 3) return;
  // What is placed next is no corner of a wire being drawn.
  EndWire();
  PreviousMode = EditMode;
  EditMode = 3;
  SavedCursor = CursorNumber;
  SetCursorNumber(4);
  SelectAll(false);
  stream.SetPosition(0);
  TReader reader(stream);
  // If the read fails, the mode and cursor are restored and the error is passed on.
  try {
    ReadCircuit(stream, reader, fileVersion);
  } catch (...) {
    stream.SetPosition(0);
    EditMode = PreviousMode;
    SetCursorNumber(SavedCursor);
    throw;
  }
  stream.SetPosition(0);
  TRect r;
  // The objects just read are the selected ones, so their box is the pasted block.
  ComponentsRect(true, r);
  const TRect d = ToDevice(r);
  // The drag starts at the block's centre, and the cursor is put at the centre of the host view,
  // so the block follows the mouse from there.
  DragOrigin = TPoint{(d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2};
  ClipCursorToView();
  Dragging = true;
  AutoScroll = !ConfigureAfterDrop;
  const QSize host = HostSize();
  const QWidget* hostWidget = parentWidget() ? parentWidget() : this;
  QCursor::setPos(hostWidget->mapToGlobal(QPoint(host.width() / 2, host.height() / 2)));
  for (size_t i = 0; i < Objects.size(); ++i) {
    TBauteil* o = Objects[i].get();
    if (!o->GetSelected()) continue;
    // Deselecting and then selecting again makes SelectComponent run its hooks and redraw, which
    // it skips for an unchanged state.
    SelectComponent(o, false);
    SelectComponent(o, true);
  }
}

// ---- zoom ----

void TPlatine::CenterOn(TPoint logical) {
  const TPoint d = ToDevice(logical);
  const QSize host = HostSize();
  // Scrolls so that the point sits in the middle of the host view, clamped at 0 at the left and
  // top.
  ScrollX = std::max(0, d.X - host.width() / 2);
  ScrollY = std::max(0, d.Y - host.height() / 2);
}

void TPlatine::ZoomToBoard() {
  const QSize host = HostSize();
  // The smaller of the two ratios is taken, so the whole sheet fits both ways.
  SetZoom(std::min(host.width() * 15.0 / SheetWidth, host.height() * 15.0 / SheetHeight));
  ScrollX = 0;
  ScrollY = 0;
  update();
  if (OnChange) OnChange(this);
}

void TPlatine::ZoomToComponents(bool selectedOnly) {
  TRect r;
  if (!ComponentsRect(selectedOnly, r)) return;
  const TRect d = ToDevice(r);
  const QSize host = HostSize();
  // The zoom is scaled from the current device size, leaving 15 pixels each side: with a host 830
  // wide and an 800-pixel box at zoom 1, (830 - 30) / 800 = 1.0. A box of zero size is only
  // centred.
  if (d.Width() > 0 && d.Height() > 0)
    SetZoom(std::min((host.width() - 30.0) / d.Width() * FZoom,
                     (host.height() - 30.0) / d.Height() * FZoom));
  CenterOn(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  update();
  if (OnChange) OnChange(this);
}

void TPlatine::ZoomInAt(TPoint controlPoint) {
  const TPoint lp = ToLogical(controlPoint);
  SetZoom(FZoom * 1.4);
  CenterOn(lp);
  update();
  if (OnChange) OnChange(this);
}

void TPlatine::ZoomOutAt(TPoint controlPoint) {
  const TPoint lp = ToLogical(controlPoint);
  SetZoom(FZoom / 1.4);
  CenterOn(lp);
  update();
  if (OnChange) OnChange(this);
}

void TPlatine::ZoomToRect(TPoint controlPoint) {
  if (!Selector) return;
  const TRect band = Selector->Normalized();
  Selector->Stop();
  Selector.reset();
  const TRect d = ToDevice(band);
  // A band smaller than 5 device pixels either way counts as a click and zooms in by 1.4 at that
  // point.
  if (d.Width() < 5 || d.Height() < 5) {
    ZoomInAt(controlPoint);
    return;
  }
  const QSize host = HostSize();
  SetZoom(std::min(double(host.width()) / d.Width() * FZoom,
                   double(host.height()) / d.Height() * FZoom));
  CenterOn(TPoint{(band.Left + band.Right) / 2, (band.Top + band.Bottom) / 2});
  update();
  if (OnChange) OnChange(this);
}

void TPlatine::ZoomAtCursor(bool zoomIn, TPoint controlPoint) {
  const TPoint lp = ToLogical(controlPoint);
  SetZoom(zoomIn ? FZoom * 1.1 : FZoom / 1.1);
  CenterOn(lp);
  update();
  if (OnChange) OnChange(this);
  const TPoint d = ToDevice(lp);
  // The cursor is put back on the same logical point at its new device position.
  QCursor::setPos(mapToGlobal(QPoint(d.X, d.Y)));
}

// ---- hint ----

void TPlatine::ShowHintAt(TPoint controlPoint) {
  if (!OnHint) return;
  // Only selecting shows hints: wiring, zooming or placing would have one follow the mouse.
  if (ShowHints && EditMode == 1) {
    TCanvas& canvas = MappingCanvas();
    // The first object in list order that the point hits gives the hint.
    for (auto& o : Objects) {
      if (!o->HitTest(controlPoint, canvas)) continue;
      const QString text = o->GetHint();
      OnHint(&text);
      return;
    }
  }
  // A null text clears the hint.
  OnHint(nullptr);
}
