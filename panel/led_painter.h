#pragma once
// TIAgaloLED: paints one plastic LED or lamp lens: a body in one of six shapes, shaded like
// moulded plastic with a little grain, an optional gap ring, inner and outer bevel borders,
// rotation in tenths of a degree and an optional glow halo around it while lit. It keeps a lit
// and an unlit picture, so switching the lamp costs one picture copy; the pictures are rendered
// again only when a property changes.
//
// The control is as large as its rotated outer outline and masked to it. Its size follows the
// properties; at a multiple of 90 degrees a new size from outside (Width, Height, a layout) is
// taken over as the new body size.
#include <QImage>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/basic_types.h"

enum TIALedClass : uint8_t {
  ialcRect,
  ialcRound,
  ialcRomb,
  ialcHalfCircle,
  ialcTriangle,
  ialcTrapezium,
};
enum TIABorderLedStyle : uint8_t { iablsUp, iablsDown, iablsNone };
enum TIAglSubstanceMode : uint8_t { iasmTile, iasmStretch };

// 32 added to (taken from) each of R, G and B, capped at 255 (floored at 0); system colours are
// resolved first.
TColor LighterColor(TColor color);
TColor DarkerColor(TColor color);
// A copy with 64 added to (taken from) every colour byte, capped at 255 (floored at 0).
QImage LightenBitmap(const QImage& picture);
QImage DarkenBitmap(const QImage& picture);

class TIAgaloLED : public QWidget {
 public:
  explicit TIAgaloLED(QWidget* parent = nullptr);
  ~TIAgaloLED() override;

  // Every setter ignores a value equal to the current one and values out of its range.
  // --- size; Width and Height are taken only at a multiple of 90 degrees ---
  virtual void SetHeight(int32_t value);
  virtual void SetWidth(int32_t value);
  virtual int32_t Height() const { return FHeight; }
  virtual int32_t Width() const { return FWidth; }
  // --- shape, borders and colours ---
  virtual void SetLedClass(TIALedClass value);
  // Tenths of a degree, counter-clockwise; brought into -1799..1800.
  virtual void SetAngle(int32_t value);
  virtual void SetBorderColor(TColor value);
  virtual void SetGap(int32_t value);
  virtual void SetInnerBorderDepth(int32_t value);
  virtual void SetInnerBorderStyle(TIABorderLedStyle value);
  virtual void SetGapColor(TColor value);
  virtual void SetLedPlasticColor(TColor value);
  virtual void SetLedPlasticDepth(int32_t value);  // 1..10
  virtual void SetOuterBorderDepth(int32_t value);
  virtual void SetOuterBorderStyle(TIABorderLedStyle value);
  virtual void SetLedOn(bool value);
  virtual void SetLedHeight(int32_t value);
  virtual void SetLedWidth(int32_t value);
  virtual void SetLedPlasticSubsMode(TIAglSubstanceMode value);
  virtual void SetBorderSubsMode(TIAglSubstanceMode value);
  // --- glow ---
  virtual void SetGaloON(bool value);
  virtual void SetGaloSize(int32_t value);       // 0..49
  virtual void SetGaloIntensity(int32_t value);  // 1..10

  // Pictures that replace the border colour and the plastic colour; an empty one clears.
  void SetBorderSubstance(const QImage& picture);
  void SetLedPlasticSubstance(const QImage& picture);
  // The owner's background, drawn first into every picture rendered from now on.
  void SetBackgroundPicture(const QImage& picture) { FBackground = picture; }

  TIALedClass LedClass() const { return FLedClass; }
  int32_t Angle() const { return FAngle; }
  TColor BorderColor() const { return FBorderColor; }
  int32_t Gap() const { return FGap; }
  int32_t InnerBorderDepth() const { return FInnerBorderDepth; }
  TIABorderLedStyle InnerBorderStyle() const { return FInnerBorderStyle; }
  TColor GapColor() const { return FGapColor; }
  TColor LedPlasticColor() const { return FLedPlasticColor; }
  int32_t LedPlasticDepth() const { return FLedPlasticDepth; }
  int32_t OuterBorderDepth() const { return FOuterBorderDepth; }
  TIABorderLedStyle OuterBorderStyle() const { return FOuterBorderStyle; }
  bool LedOn() const { return FLedOn; }
  int32_t LedHeight() const { return FLedHeight; }
  int32_t LedWidth() const { return FLedWidth; }
  TIAglSubstanceMode LedPlasticSubsMode() const { return FLedPlasticSubsMode; }
  TIAglSubstanceMode BorderSubsMode() const { return FBorderSubsMode; }
  bool GaloON() const { return FGaloON; }
  int32_t GaloSize() const { return FGaloSize; }
  int32_t GaloIntensity() const { return FGaloIntensity; }
  const QImage& BorderSubstance() const { return FBorderSubstance; }
  const QImage& LedPlasticSubstance() const { return FLedPlasticSubstance; }

  // The finished pictures, the size of the control; drawn now when a change left them stale.
  const QImage& LitPicture() const {
    RenderStates();
    return FLitPicture;
  }
  const QImage& UnlitPicture() const {
    RenderStates();
    return FUnlitPicture;
  }
  // The outer outline in control pixels (the control's mask).
  const QPolygon& OuterOutline() const { return FOutlines[3]; }
  // The glow around the control while it is lit; null while there is none.
  QWidget* Halo() const;

  // Whether an edge pointing in direction phi (tenths of a degree, screen y upwards) lies in
  // the shade: edges from 135 through 315 degrees do.
  static bool EdgeIsShaded(int32_t phi);

  // Width of everything around the body: gap and the borders that are drawn.
  int32_t FrameThickness() const;
  void BuildOutlines();
  void FitWindowSize();
  // Draws both pictures when a change since the last drawing left them stale.
  void RenderStates() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  using TOutline = std::vector<QPointF>;

  void ShapeChanged();
  void ColourChanged();
  void FollowClientSize(int32_t w, int32_t h);
  bool AtRightAngle() const;
  TOutline BodyOutline(int32_t t) const;
  TOutline Grown(const TOutline& outline, int32_t d) const;
  void RotateOutline(TOutline& outline) const;
  void RoundOutlines();
  QImage RenderPicture(bool lit) const;
  void ShadeBody(QImage& picture, bool lit) const;
  // The bevel between outlines `inner` and `inner` + 1, shaded by the edges of the latter.
  void DrawBorder(QImage& picture, int inner, TIABorderLedStyle style) const;
  void Cover(QImage& picture, const QRegion& region, TColor colour,
             const QImage& substance) const;
  void SyncHalo();

  TIALedClass FLedClass = ialcRect;
  int32_t FLedWidth = 22;
  int32_t FLedHeight = 12;
  TColor FLedPlasticColor = 0x0000FF;
  int32_t FLedPlasticDepth = 5;
  bool FLedOn = false;
  int32_t FGap = 0;
  TColor FGapColor = 0x808080;
  TIABorderLedStyle FInnerBorderStyle = iablsNone;
  TIABorderLedStyle FOuterBorderStyle = iablsDown;
  int32_t FInnerBorderDepth = 0;
  int32_t FOuterBorderDepth = 2;
  TColor FBorderColor = 0x808080;
  int32_t FAngle = 0;
  TIAglSubstanceMode FBorderSubsMode = iasmTile;
  TIAglSubstanceMode FLedPlasticSubsMode = iasmTile;
  bool FGaloON = false;
  int32_t FGaloSize = 10;
  int32_t FGaloIntensity = 5;
  int32_t FWidth = 24;
  int32_t FHeight = 14;

  QImage FBorderSubstance;
  QImage FBorderLight;
  QImage FBorderDark;
  QImage FLedPlasticSubstance;
  QImage FBackground;
  // Drawn when first needed after a change, so that a colour set in every cycle while the
  // panel is hidden costs no drawing.
  mutable QImage FLitPicture;
  mutable QImage FUnlitPicture;
  mutable bool FStatesStale = true;
  // Body, gap, inner-border and outer outline, rotated; and rounded to pixels.
  TOutline FRealOutlines[4];
  QPolygon FOutlines[4];
  QPointer<QWidget> FHalo;
};
