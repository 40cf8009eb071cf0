#pragma once
// Drawing aids of the circuit sheet: the rubber-band rectangle, the temporary line of a wire
// being drawn, the crosshair of wiring mode and the elastic wires of a move. Each is state
// that its owner paints on top of the sheet in its paint handler; changing it only asks for
// a repaint of the areas concerned, so the picture below is never touched.
#include <functional>

#include "core/component.h"
#include "platform/basic_types.h"

class TCanvas;

// Asks the owner to repaint an area given in the aid's (logical) coordinates.
using TRepaintRequest = std::function<void(const TRect& area)>;

class TSelector {
 public:
  void Start(TPoint p);
  void Stop();
  void DragTo(TPoint p);
  // Draws the frame of rect; nothing for a rect whose Left is -1.
  void DrawFrame(TCanvas& canvas, const TRect& rect) const;
  // Paints the current state.
  void Paint(TCanvas& canvas) const;
  // The rectangle with Left <= Right and Top <= Bottom.
  TRect Normalized() const;

  TPoint Origin;
  TRect Rect;
  TRect LastDrawn{-1, -1, -1, -1};
  bool Active = false;
  bool Square = false;
  bool Centred = false;
  const TPaletteEntries* Palette = nullptr;
  TRepaintRequest Repaint;
};

class TTempline {
 public:
  void Show();
  void Hide();
  void Paint(TCanvas& canvas) const;
  bool Shown() const { return FShown; }
  TRect Area() const;

  TPoint P1;
  TPoint P2;
  int32_t Width = 2;
  const TPaletteEntries* Palette = nullptr;
  TRepaintRequest Repaint;

 private:
  bool FShown = false;
};

class TFadenKreuz {
 public:
  void Show();
  void Hide();
  void Move();
  // Lines across the whole of extent at LastPoint.
  void Paint(TCanvas& canvas, const TRect& extent) const;
  bool Shown() const { return FShown; }

  TPoint Point;
  TPoint LastPoint;
  const TPaletteEntries* Palette = nullptr;
  // Asked to repaint the lines through a point.
  std::function<void(TPoint p)> Repaint;

 private:
  bool FShown = false;
};

// One elastic wire of a move: StartPoint stays on the unmoved wiring, EndPoint follows.
class TGummibandPoint {
 public:
  explicit TGummibandPoint(TPoint p) : StartPoint(p), EndPoint(p) {}
  void MoveBy(TPoint delta) {
    EndPoint.X += delta.X;
    EndPoint.Y += delta.Y;
  }
  // Ends differ and lie on one horizontal or vertical.
  bool IsValid() const {
    return !(StartPoint == EndPoint) && (StartPoint.X == EndPoint.X || StartPoint.Y == EndPoint.Y);
  }
  TRect Area() const;

  TPoint StartPoint;
  TPoint EndPoint;
};
