#pragma once
// TSizer: the frame a design puts around each selected element while the front panel is
// edited. The element sits inside, 6 px from each edge; eight grab handles resize a single
// selected element, a drag inside moves the whole selection (the design moves every frame).
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"

struct ElementZelle;
class TFP_Element;

// A mouse position in whole pixels, as the design and its frames take it.
TPoint ToTPoint(const QPointF& p);

// A dotted rectangle drawn over a widget's children: the rubber band of the design and the
// track rectangle of a resize. Passes every mouse event through.
class TDottedOverlay : public QWidget {
 public:
  explicit TDottedOverlay(QWidget* parent);
  // r in the parent's coordinates, drawn from (Left, Top) to (Right - 1, Bottom - 1).
  void ShowRect(const TRect& r);
  void HideRect();
  bool Shown() const { return FShown; }
  TRect Rect() const { return FRect; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TRect FRect;
  bool FShown = false;
};

class TSizer : public QWidget {
 public:
  // A frame without bevels at (0, 0, 0, 0) in FrontplattenFarbe; the design sets the rest.
  explicit TSizer(QWidget* owner);
  ~TSizer() override;

  using TSizerEvent = std::function<void(TSizer* sender)>;
  TSizerEvent OnChange;       // while moving, and after a move or resize
  TSizerEvent OnSetMoving;    // a move starts
  TSizerEvent OnResetMoving;  // the mouse goes up
  TSizerEvent MachTransparent;  // after a resize
  // A press asks the design to select the element under the cursor instead (point in design
  // coordinates); true when it did, and the press then does nothing more.
  std::function<bool(TSizer* sender, TPoint designPoint)> OnSelectAt;
  // Mouse moves over the frame, passed to the design in its coordinates.
  std::function<void(Qt::MouseButtons buttons, TPoint designPoint)> OnDesignMouseMove;

  bool Sizeable = true;  // handles usable (only one element selected)
  void SetSizeable(bool value);
  TColor Color = 0;
  void SetColor(TColor value);

  bool Moving = false;
  int32_t ResizeHandle = 0;  // 1..8 while resizing
  ElementZelle* Element = nullptr;
  TPoint MoveDelta;          // pending offset for the design

  TFP_Element* HeldElement() const;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  // Handle rectangles 1..8 (index 0 unused), from the frame size.
  std::array<TRect, 9> Handles{};
  void LayoutHandles();
  // 1..8 for a usable handle under p (frame coordinates), else 0.
  int32_t HandleAt(TPoint p) const;
  // This frame's grid phase, continuing the design's grid.
  TPoint GridOffset() const;
  // The resize rectangle for the mouse at p (frame coordinates), in the design's coordinates.
  TRect TrackRect(TPoint p);
  void DrawTrackRect(const TRect& rect);
  void EraseTrackRect();
  // Frees the frame at once, or later when called from inside its own mouse handler.
  void Release();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Whether the element's scalability allows handle h.
  bool HandleUsable(int32_t h) const;
  TPoint ToDesign(TPoint p) const;
  // The cursor is kept 7 px inside the design while a move or resize runs.
  TPoint ClipToParent(TPoint p) const;
  void FrameMouseUp();
  void FinishResize();

  TPoint FPressPoint;
  TPoint FResizePress;
  TRect FTrack;              // last track rectangle (design coordinates)
  bool FTrackDrawn = false;
  bool FShiftSnap = false;
  bool FDoubleClicked = false;
  bool FOverHandle = false;
  bool FClipped = false;
  int32_t FHandlerDepth = 0;  // inside one of the mouse handlers
  bool FReleaseLater = false;
  TDottedOverlay* FOverlay = nullptr;
};
