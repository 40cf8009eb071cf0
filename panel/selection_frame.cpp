/*
 * Lets the user move and resize selected elements of a design with the mouse. A press goes first
 * to OnSelectAt. If that does not take it, the press starts a resize on a usable handle or else a
 * move. A move only reports MoveDelta through OnChange and leaves the repositioning to the design.
 * A resize shows a dotted track rectangle on a TDottedOverlay in the parent, and FinishResize
 * applies it to frame and element on release. Points snap to the RasterSchritt grid unless Ctrl is
 * held, and every mouse handler holds a THandlerScope so that Release defers the delete while a
 * handler runs.
 */
#include "panel/selection_frame.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>
#include <cstdlib>

#include "core/globals.h"
#include "core/routines.h"
#include "panel/design.h"
#include "panel/element.h"
#include "panel/property_store.h"
#include "platform/canvas.h"

namespace {

constexpr int32_t kInset = 5;        // the track rectangle starts 5 px inside the frame
constexpr int32_t kClipMargin = 7;   // the cursor stays this far inside the design

// Counts nested mouse handlers of a frame so that it is never freed under its own feet.
class THandlerScope {
 public:
  // Each mouse handler takes one on entry; a depth above zero makes Release use deleteLater
  // instead of delete.
  explicit THandlerScope(int32_t& depth) : FDepth(depth) { ++FDepth; }
  ~THandlerScope() { --FDepth; }
  THandlerScope(const THandlerScope&) = delete;
  THandlerScope& operator=(const THandlerScope&) = delete;

 private:
  int32_t& FDepth;
};

// Handle numbers as LayoutHandles places them: 1–3 are the left column (top, middle, bottom), 6–8
// the right column (middle, top, bottom), 4 and 5 the top and bottom middles; these tests pick the
// edges a handle drags.
bool DraggesLeft(int32_t h) { return h >= 1 && h <= 3; }
bool DraggesRight(int32_t h) { return h >= 6 && h <= 8; }
bool DraggesTop(int32_t h) { return h == 1 || h == 4 || h == 7; }
bool DraggesBottom(int32_t h) { return h == 3 || h == 5 || h == 8; }

}  // namespace

TPoint ToTPoint(const QPointF& p) { return {int32_t(p.x()), int32_t(p.y())}; }

TDottedOverlay::TDottedOverlay(QWidget* parent) : QWidget(parent) {
  // The overlay is only a picture: clicks fall through to the widgets beneath, and without a
  // system background the parent stays visible around the dotted lines.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

void TDottedOverlay::ShowRect(const TRect& r) {
  FRect = r;
  FShown = true;
  // The overlay covers the whole parent so that r, in parent coordinates, can lie anywhere, and
  // raise keeps it above the frames.
  setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
  raise();
  show();
  update();
}

void TDottedOverlay::HideRect() {
  FShown = false;
  hide();
}

void TDottedOverlay::paintEvent(QPaintEvent*) {
  if (!FShown) return;
  TCanvas canvas(this);
  canvas.Pen = {clBlack, 1, psDot};
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(FRect);
}

TSizer::TSizer(QWidget* owner) : QWidget(owner) {
  Color = FrontplattenFarbe;
  setGeometry(0, 0, 0, 0);
  // Mouse tracking delivers moves without a pressed button, which mouseMoveEvent needs to switch
  // the cursor over handles.
  setMouseTracking(true);
}

TSizer::~TSizer() = default;

// Null when no cell is attached; the callers below treat null as no element.
TFP_Element* TSizer::HeldElement() const { return Element ? Element->Element : nullptr; }

void TSizer::SetSizeable(bool value) {
  if (Store(Sizeable, value)) update();
}

void TSizer::SetColor(TColor value) {
  if (Store(Color, value)) update();
}

void TSizer::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

// Recomputed from the current size before each use. Example for a 40 × 30 frame: handle 6 is {34,
// 12, 39, 17} and handle 8 is {34, 24, 39, 29}.
void TSizer::LayoutHandles() {
  const int32_t w = width(), h = height();
  Handles[1] = {0, 0, 5, 5};
  Handles[2] = {0, h / 2 - 3, 5, h / 2 + 2};
  Handles[3] = {0, h - 6, 5, h - 1};
  Handles[4] = {w / 2 - 3, 0, w / 2 + 2, 5};
  Handles[5] = {w / 2 - 3, h - 6, w / 2 + 2, h - 1};
  Handles[6] = {w - 6, h / 2 - 3, w - 1, h / 2 + 2};
  Handles[7] = {w - 6, 0, w - 1, 5};
  Handles[8] = {w - 6, h - 6, w - 1, h - 1};
}

// Edge handles 2 and 6 need horizontal scalability, 4 and 5 vertical, the corners both; without an
// element no handle is usable.
bool TSizer::HandleUsable(int32_t h) const {
  const TFP_Element* e = HeldElement();
  if (!e) return false;
  const bool hs = e->GetBisteHSkalierbar(), vs = e->GetBisteVSkalierbar();
  if (h == 2 || h == 6) return hs;
  if (h == 4 || h == 5) return vs;
  return hs && vs;
}

// LayoutHandles only refreshes the cached rectangles, hence the const_cast. The search runs from 8
// down so the higher number wins where handles overlap in a small frame, and a hit on an unusable
// handle yields 0 without trying lower ones.
int32_t TSizer::HandleAt(TPoint p) const {
  TSizer* self = const_cast<TSizer*>(this);
  self->LayoutHandles();
  for (int32_t h = 8; h >= 1; --h) {
    if (Handles[size_t(h)].Contains(p)) return HandleUsable(h) ? h : 0;
  }
  return 0;
}

// The negative remainder of the frame position, so the grid drawn inside continues the design's
// lines. Example: step 8 and x 21 give offset -5, so the first line falls at frame x 3, which is
// design x 24.
TPoint TSizer::GridOffset() const {
  const int32_t step = RasterSchritt;
  if (step < 1) return {};
  return {-(x() % step), -(y() % step)};
}

TPoint TSizer::ToDesign(TPoint p) const { return {p.X + x(), p.Y + y()}; }

// Clamps in design coordinates and converts back; a parent 300 px wide keeps design X within
// 7..292.
TPoint TSizer::ClipToParent(TPoint p) const {
  const QWidget* parent = parentWidget();
  if (!parent) return p;
  const TPoint d = ToDesign(p);
  const int32_t cx = std::max(kClipMargin, std::min(parent->width() - kClipMargin - 1, d.X));
  const int32_t cy = std::max(kClipMargin, std::min(parent->height() - kClipMargin - 1, d.Y));
  return {cx - x(), cy - y()};
}

// Starts from the inset rectangle in frame coordinates and moves the edges the handle drags by the
// mouse travel since FResizePress. With a positive aspect ratio one axis leads and the other
// follows, both measured without f2, twice the frame width. A vertical lead with ratio 2, f2 4 and
// height 44 gives width round(2 × 40) + 4 = 84. The result is then shifted into design
// coordinates.
TRect TSizer::TrackRect(TPoint p) {
  const TFP_Element* e = HeldElement();
  const int32_t h = ResizeHandle;
  const int32_t dx = p.X - FResizePress.X, dy = p.Y - FResizePress.Y;
  const int32_t f2 = e ? 2 * e->FrameWidth() : 0;
  const Extended ratio = e ? e->AspectRatio() : 0;
  TRect r{kInset, kInset, width() - kInset, height() - kInset};
  if (DraggesLeft(h)) r.Left += dx;
  if (DraggesRight(h)) r.Right += dx;
  if (DraggesTop(h)) r.Top += dy;
  if (DraggesBottom(h)) r.Bottom += dy;

  const bool corner = h == 1 || h == 3 || h == 7 || h == 8;
  // A corner follows the larger travel, so dy 10 against dx 6 lets the height lead; on an edge,
  // handles 4 and 5 lead vertically, 2 and 6 horizontally.
  const bool verticalLeads = corner ? std::abs(dy) >= std::abs(dx) : (h == 4 || h == 5);
  // The edge of the other axis that follows: the handle's own on a corner, else right/bottom.
  const bool leftFollows = corner && DraggesLeft(h);
  const bool topFollows = corner && DraggesTop(h);
  const auto setWidth = [&](int32_t w) {
    if (leftFollows) {
      r.Left = r.Right - w;
    } else {
      r.Right = r.Left + w;
    }
  };
  const auto setHeight = [&](int32_t hh) {
    if (topFollows) {
      r.Top = r.Bottom - hh;
    } else {
      r.Bottom = r.Top + hh;
    }
  };
  if (ratio > 0) {
    if (verticalLeads) {
      setWidth(RoundHalfEven(ratio * Extended(r.Height() - f2)) + f2);
    } else {
      setHeight(RoundHalfEven(Extended(r.Width() - f2) / ratio) + f2);
    }
  }
  r = {r.Left + x(), r.Top + y(), r.Right + x(), r.Bottom + y()};
  // With Shift held, dragged right and bottom edges go to the grid line plus one, so step 10 turns
  // Right 137 into 131; the ratio is then applied again to the snapped size, this time without f2.
  if (FShiftSnap && RasterSchritt > 0) {
    const int32_t step = RasterSchritt;
    if (DraggesRight(h)) r.Right = r.Right / step * step + 1;
    if (DraggesBottom(h)) r.Bottom = r.Bottom / step * step + 1;
    if (ratio > 0) {
      if (verticalLeads) {
        setWidth(RoundHalfEven(ratio * Extended(r.Height())));
      } else {
        setHeight(RoundHalfEven(Extended(r.Width()) / ratio));
      }
    }
  }
  return r;
}

// The overlay is created on demand as a child of the parent and shows the rectangle one pixel
// inside on every side; FTrack keeps the unshrunk rectangle for the comparison in mouseMoveEvent
// and for FinishResize.
void TSizer::DrawTrackRect(const TRect& rect) {
  EraseTrackRect();
  QWidget* parent = parentWidget();
  if (!parent) return;
  if (!FOverlay) FOverlay = new TDottedOverlay(parent);
  FOverlay->ShowRect({rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
  FTrack = rect;
  FTrackDrawn = true;
}

void TSizer::EraseTrackRect() {
  if (!FTrackDrawn) return;
  if (FOverlay) FOverlay->HideRect();
  FTrackDrawn = false;
}

// The overlay belongs to the parent, not to this frame, so it is deleted here. FReleaseLater makes
// every handler still running, and any event arriving before deleteLater takes effect, return
// early.
void TSizer::Release() {
  EraseTrackRect();
  delete FOverlay;
  FOverlay = nullptr;
  FReleaseLater = true;
  hide();
  if (FHandlerDepth > 0) {
    deleteLater();
  } else {
    delete this;
  }
}

void TSizer::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = Color;
  canvas.FillRect({0, 0, width(), height()});
  if (RasterSichtbar && RasterSchritt > 1 && !StandAlone && !SimRunning) {
    DrawDesignGrid(canvas, width(), height(), GridOffset());
  }
  // Handles vanish while moving; they are black only when the frame is sizeable and the element's
  // scalability allows them, grey otherwise.
  if (Moving) return;
  LayoutHandles();
  for (int32_t h = 1; h <= 8; ++h) {
    const TRect& r = Handles[size_t(h)];
    canvas.Brush.Color = Sizeable && HandleUsable(h) ? clBlack : RGB(128, 128, 128);
    canvas.FillRect({r.Left, r.Top, r.Right + 1, r.Bottom + 1});
  }
}

void TSizer::mousePressEvent(QMouseEvent* event) {
  THandlerScope scope(FHandlerDepth);
  if (FReleaseLater || event->button() == Qt::RightButton) return;
  // mouseDoubleClickEvent sets this flag just before calling this handler, so that call does
  // nothing but clear it.
  if (FDoubleClicked) {
    FDoubleClicked = false;
    return;
  }
  const TPoint p = ToTPoint(event->position());
  if (OnSelectAt && OnSelectAt(this, ToDesign(p))) return;
  FClipped = true;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int32_t h = HandleAt(p);
  if (h != 0 && Sizeable) {
    ResizeHandle = h;
    update();
    const int32_t step = std::max(RasterSchritt, 1);
    // Without Ctrl the press point snaps down to the grid: step 10 turns (37, 23) into (30, 20).
    // Move points snap the same way, so the travel is whole steps.
    FResizePress = ctrl ? p : TPoint{p.X / step * step, p.Y / step * step};
    FShiftSnap = false;
    // There is no travel yet, so the first track rectangle is the frame's inset rectangle with the
    // aspect ratio applied.
    DrawTrackRect(TrackRect(FResizePress));
    return;
  }
  FPressPoint = p;
  // A Shift-press leaves the move to the first mouse move with the left button, which takes its
  // start point there.
  if (event->modifiers() & Qt::ShiftModifier) return;
  Moving = true;
  if (OnSetMoving) OnSetMoving(this);
  update();
}

void TSizer::mouseMoveEvent(QMouseEvent* event) {
  THandlerScope scope(FHandlerDepth);
  if (FReleaseLater) return;
  TPoint p = ToTPoint(event->position());
  // FClipped holds from press to release, so only drags are kept inside the design.
  if (FClipped) p = ClipToParent(p);
  const int32_t h = HandleAt(p);
  FOverHandle = h != 0 && Sizeable;
  if (OnDesignMouseMove) OnDesignMouseMove(event->buttons(), ToDesign(p));
  if (FReleaseLater) return;
  if (FOverHandle) {
    static const Qt::CursorShape shapes[9] = {
        Qt::ArrowCursor,    Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeVerCursor,
        Qt::SizeHorCursor,  Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
    setCursor(shapes[h]);
  } else {
    unsetCursor();
    // Outside the handles and with no drag running, the press point follows the mouse, so a drag
    // begun by moving with the left button measures from where it started.
    if (!Moving && ResizeHandle == 0) {
      FPressPoint = p;
      if (event->buttons() & Qt::LeftButton) {
        Moving = true;
        if (OnSetMoving) OnSetMoving(this);
        update();
      }
    }
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int32_t step = std::max(RasterSchritt, 1);
  if (Moving) {
    int32_t dx = p.X - FPressPoint.X, dy = p.Y - FPressPoint.Y;
    if (!ctrl) {
      // Division truncates toward zero: step 8 turns dx 13 into 8 and -13 into -8.
      dx = dx / step * step;
      dy = dy / step * step;
    }
    MoveDelta = {dx, dy};
    if (OnChange) OnChange(this);
    if (ctrl || shift) update();
    return;
  }
  if (ResizeHandle != 0) {
    if (!Sizeable) {
      unsetCursor();
      return;
    }
    const TPoint q = ctrl ? p : TPoint{p.X / step * step, p.Y / step * step};
    FShiftSnap = shift;
    const TRect r = TrackRect(q);
    // The overlay is redrawn only when the snapped rectangle changes.
    if (!FTrackDrawn || !(r == FTrack)) DrawTrackRect(r);
  }
}

void TSizer::mouseReleaseEvent(QMouseEvent* event) {
  THandlerScope scope(FHandlerDepth);
  if (FReleaseLater || event->button() == Qt::RightButton) return;
  FClipped = false;
  if (Sizeable) EraseTrackRect();
  Moving = false;
  if (OnResetMoving) OnResetMoving(this);
  if (FReleaseLater) return;
  unsetCursor();
  LayoutHandles();
  update();
  if (OnChange) OnChange(this);
  if (ResizeHandle != 0) FinishResize();
}

// The track may be inverted when an edge was dragged past the opposite one, so it is normalised
// first. The frame grows around it: track (100, 50)-(140, 80) gives a frame at (95, 45) of 48 ×
// 38. The element gets the frame size less 10, and the frame is refitted to the element size plus
// 12 whenever the two disagree.
void TSizer::FinishResize() {
  ResizeHandle = 0;
  const TRect r{std::min(FTrack.Left, FTrack.Right), std::min(FTrack.Top, FTrack.Bottom),
                std::max(FTrack.Left, FTrack.Right), std::max(FTrack.Top, FTrack.Bottom)};
  SetBounds(r.Left - kInset, r.Top - kInset, r.Width() + 8, r.Height() + 8);
  if (TFP_Element* e = HeldElement()) {
    e->SetBounds(e->Left(), e->Top(), width() - 10, height() - 10);
    if (width() != e->width() + 12 || height() != e->height() + 12) {
      SetBounds(x(), y(), e->width() + 12, e->height() + 12);
    }
  }
  if (MachTransparent) MachTransparent(this);
}

void TSizer::mouseDoubleClickEvent(QMouseEvent* event) {
  THandlerScope scope(FHandlerDepth);
  if (FReleaseLater || event->button() != Qt::LeftButton) return;
  FDoubleClicked = true;
  // The property dialog may change the element's size, so the frame is refitted to it plus 12.
  if (TFP_Element* e = HeldElement()) {
    e->EditProperties();
    e->ApplyAspectRatio();
    SetBounds(x(), y(), e->width() + 12, e->height() + 12);
  }
  // The press that belongs to the double-click is swallowed by the flag.
  mousePressEvent(event);
}
