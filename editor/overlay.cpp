/*
 * Implements the sheet's drawing aids: a rubber-band selector, a temporary wire line, a
 * grid-snapped crosshair and the elastic wires of a move. Each aid keeps its own geometry and a
 * repaint callback. Changing an aid only invalidates the old and new areas through that callback;
 * the sheet's PaintOverlays then paints every live aid on top in its paint handler. Pen colours
 * are each palette entry XOR the paper entry, which gives the colour an inverted drawing would
 * have shown. The TPlatine methods create the aids on demand, handing over the sheet palette and a
 * callback into InvalidateLogical.
 */
#include "editor/overlay.h"

#include <algorithm>

#include "core/globals.h"
#include "editor/sheet.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

// The aids were drawn by inverting the paper; on the paper colour that is the colour below.
TColor OnPaper(const TPaletteEntries* palette, int entry) {
  // Without a palette, paper and pen are both white, so the XOR gives black. With white paper
  // 0xFFFFFF and a pen of 0x0000FF the result is 0xFFFF00. The mask keeps the low 24 bits.
  const TColor paper = palette ? (*palette)[1] : clWhite;
  const TColor pen = palette ? (*palette)[entry] : clWhite;
  return (ColorToRGB(paper) ^ ColorToRGB(pen)) & 0xFFFFFF;
}

// Swaps corners as needed, so {10,5,2,8} becomes {2,5,10,8}; repaint areas and frames can then be
// taken from a drag in any direction.
TRect Normalize(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

// Grown({2,5,10,8}, 4) is {-2,1,14,12}. The margin lets a repaint also cover a frame drawn just
// outside the rectangle and the width of the pen.
TRect Grown(const TRect& r, int32_t by) {
  return TRect{r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

}  // namespace

// ---- TSelector ----

void TSelector::Start(TPoint p) {
  // The rectangle starts with zero size at p. Square and Centred are reset, so a caller must set
  // them after Start for them to apply to the following drags.
  Origin = p;
  Rect = TRect{p.X, p.Y, p.X, p.Y};
  Active = true;
  Square = false;
  Centred = false;
}

void TSelector::Stop() {
  // LastDrawn.Left == -1 means nothing has been drawn yet. The old frame's area is invalidated
  // before the sentinel is restored, so the frame disappears.
  if (Repaint && LastDrawn.Left != -1) Repaint(Grown(Normalize(LastDrawn), 4));
  LastDrawn = TRect{-1, -1, -1, -1};
  Active = false;
}

void TSelector::DragTo(TPoint p) {
  if (!Active) return;
  if (Square) {
    const int32_t dx = p.X - Origin.X;
    const int32_t dy = p.Y - Origin.Y;
    // Forces a square by copying the larger offset: from Origin (0,0) to p (10,4), dx 10 > dy 4,
    // so p.Y becomes 10 and the corner is (10,10).
    if (dy < dx) p.Y = Origin.Y + dx;
    else p.X = Origin.X + dy;
  }
  // Origin is the centre, and the opposite corner is mirrored through it: Origin (50,50) and p
  // (60,70) give {40,30,60,70}.
  if (Centred) Rect = TRect{2 * Origin.X - p.X, 2 * Origin.Y - p.Y, p.X, p.Y};
  else Rect = TRect{Origin.X, Origin.Y, p.X, p.Y};
  if (Repaint) {
    // The old frame and the new frame are both invalidated, each grown by 4, so the previous frame
    // is erased and the new one drawn.
    if (LastDrawn.Left != -1) Repaint(Grown(Normalize(LastDrawn), 4));
    Repaint(Grown(Normalize(Rect), 4));
  }
  LastDrawn = Rect;
}

TRect TSelector::Normalized() const { return Normalize(Rect); }

void TSelector::DrawFrame(TCanvas& canvas, const TRect& rect) const {
  if (rect.Left == -1) return;
  const TRect r = Normalize(rect);
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{OnPaper(Palette, 1), 1, psDot};
  canvas.Rectangle(r.Left - 1, r.Top - 1, r.Right + 2, r.Bottom + 2);
}

void TSelector::Paint(TCanvas& canvas) const {
  // Paints LastDrawn, which DragTo has just set equal to Rect.
  if (Active) DrawFrame(canvas, LastDrawn);
}

// ---- TTempline ----

TRect TTempline::Area() const {
  // The margin is the pen width plus 2, so the ends of a thick line get repainted; with Width 2
  // the box grows by 4.
  return Grown(Normalize(TRect{P1.X, P1.Y, P2.X, P2.Y}), Width + 2);
}

void TTempline::Show() {
  // Show and Hide return at once when the state is unchanged, so repeated calls ask for no
  // repaint.
  if (FShown) return;
  FShown = true;
  if (Repaint) Repaint(Area());
}

void TTempline::Hide() {
  if (!FShown) return;
  FShown = false;
  if (Repaint) Repaint(Area());
}

void TTempline::Paint(TCanvas& canvas) const {
  if (!FShown) return;
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{OnPaper(Palette, 2), Width, psSolid};
  canvas.MoveTo(P1.X, P1.Y);
  canvas.LineTo(P2.X, P2.Y);
}

// ---- TFadenKreuz ----

void TFadenKreuz::Show() {
  if (FShown) return;
  // The lines are drawn at LastPoint, which is only taken here. Point may therefore change while
  // the crosshair is shown, and Hide still repaints the lines that are on screen.
  LastPoint = Point;
  FShown = true;
  if (Repaint) Repaint(LastPoint);
}

void TFadenKreuz::Hide() {
  if (!FShown) return;
  FShown = false;
  if (Repaint) Repaint(LastPoint);
}

void TFadenKreuz::Move() {
  Hide();
  Show();
}

void TFadenKreuz::Paint(TCanvas& canvas, const TRect& extent) const {
  if (!FShown) return;
  // Starts from the sheet palette, or from all white, and puts clSilver in entry 3, so the
  // crosshair comes out as silver XOR paper.
  TPaletteEntries silver{clWhite, clWhite, clWhite, clWhite};
  if (Palette) silver = *Palette;
  silver[3] = clSilver;
  canvas.Pen = TPen{OnPaper(&silver, 3), 1, psSolid};
  canvas.MoveTo(0, LastPoint.Y);
  canvas.LineTo(extent.Right, LastPoint.Y);
  canvas.MoveTo(LastPoint.X, 0);
  canvas.LineTo(LastPoint.X, extent.Bottom);
}

// ---- TGummibandPoint ----

TRect TGummibandPoint::Area() const {
  return Grown(Normalize(TRect{StartPoint.X, StartPoint.Y, EndPoint.X, EndPoint.Y}), 4);
}

// ---- the sheet's use of the aids ----

void TPlatine::StartRubberBand(TPoint logical) {
  // Each start replaces any previous selector. Its repaints go to the sheet in logical
  // coordinates.
  Selector = std::make_unique<TSelector>();
  Selector->Palette = Palette;
  Selector->Repaint = [this](const TRect& area) { InvalidateLogical(area); };
  Selector->Start(logical);
}

void TPlatine::RemoveRubberBand() {
  if (!Selector) return;
  Selector->Stop();
  Selector.reset();
}

void TPlatine::HideTempLine() {
  if (Templine) Templine->Hide();
}

void TPlatine::HideCrosshair() {
  if (FadenKreuz) FadenKreuz->Hide();
}

void TPlatine::ShowCrosshair() {
  if (FadenKreuz) FadenKreuz->Show();
}

void TPlatine::MoveCrosshair(TPoint controlPoint) {
  // Created on the first move. Point starts at (-1,-1), so the first snapped point always differs
  // and the crosshair gets shown.
  if (!FadenKreuz) {
    FadenKreuz = std::make_unique<TFadenKreuz>();
    FadenKreuz->Palette = Palette;
    FadenKreuz->Repaint = [this](TPoint p) {
      // Invalidates a band 4 units high across the whole sheet and a band 4 units wide down its
      // whole height, which covers both lines.
      InvalidateLogical(TRect{0, p.Y - 2, SheetWidth, p.Y + 2});
      InvalidateLogical(TRect{p.X - 2, 0, p.X + 2, SheetHeight});
    };
    FadenKreuz->Point = TPoint{-1, -1};
  }
  const TPoint p = SnapToGrid(ToLogical(controlPoint));
  // After snapping, mouse moves inside one grid cell give the same point and cause no repaint.
  if (p == FadenKreuz->Point && FadenKreuz->Shown()) return;
  FadenKreuz->Point = p;
  FadenKreuz->Move();
}

// Only invalidates the area of each elastic wire; PaintOverlays draws them.
void TPlatine::DrawRubberBands(bool) {
  for (auto& g : RubberBandPoints) InvalidateLogical(g->Area());
}

void TPlatine::PaintOverlays(TCanvas& canvas) {
  // The elastic wires are drawn, red and 3 wide, only while a rubber-band move is being dragged.
  if (RubberBandActive && Dragging) {
    canvas.Pen = TPen{clRed, 3, psSolid};
    for (auto& g : RubberBandPoints) {
      canvas.MoveTo(g->StartPoint.X, g->StartPoint.Y);
      canvas.LineTo(g->EndPoint.X, g->EndPoint.Y);
    }
  }
  // The crosshair is painted last, so it lies on top of the selector frame and the temporary line.
  if (Selector) Selector->Paint(canvas);
  if (Templine) Templine->Paint(canvas);
  if (FadenKreuz) FadenKreuz->Paint(canvas, TRect{0, 0, SheetWidth, SheetHeight});
}
