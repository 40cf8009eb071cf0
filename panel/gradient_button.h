#pragma once
// TGradBtn: a button face with a colour gradient, a 3D frame and a shaded caption. Free-standing
// it presses and clicks like a button; with BisteKnopf set it is driven from outside through
// SetDownState (the switch element's gradient face).
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"
#include "platform/canvas.h"

enum TGradientStyle : uint8_t {
  gsHorizontal,
  gsVertical,
  gsElliptic,
  gsRectangle,
  gsVertCenter,
  gsHorizCenter,
};
enum TTextStyle : uint8_t { tsNormal, tsRaised, tsInset };
enum TShadeType : uint8_t { stLight, stHeavy };
enum TJustification : uint8_t { jLeft, jCenter, jRight };

// The platform's 3D frame: `width` rings from the outside in, top and left edges in topColor,
// bottom and right edges in bottomColor; r shrinks by the rings drawn.
void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int32_t width);

class TGradBtn : public QWidget {
 public:
  explicit TGradBtn(QWidget* parent = nullptr);

  using TNotifyEvent = std::function<void(TGradBtn* sender)>;
  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // Setters store and repaint only on a change; SetSwapColors and SetShowFocus only store.
  TColor DisabledColor() const { return FDisabledColor; }
  void SetDisabledColor(TColor value);
  TColor BtnHiliteClr() const { return FBtnHiliteClr; }
  void SetBtnHiliteClr(TColor value);
  TColor BtnShadowClr() const { return FBtnShadowClr; }
  void SetBtnShadowClr(TColor value);
  int32_t BtnFrameSize() const { return FBtnFrameSize; }
  // Taken only when at most width div 2 - 5 and height div 2 - 5.
  void SetBtnFrameSize(int32_t value);
  TColor TxtHiliteClr() const { return FTxtHiliteClr; }
  void SetTxtHiliteClr(TColor value);
  TColor TxtShadowClr() const { return FTxtShadowClr; }
  void SetTxtShadowClr(TColor value);
  TColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor value);
  bool SwapColors() const { return FSwapColors; }
  void SetSwapColors(bool value) { FSwapColors = value; }
  bool ShowFocus() const { return FShowFocus; }
  void SetShowFocus(bool value) { FShowFocus = value; }
  TGradientStyle GradientStyle() const { return FGradientStyle; }
  void SetGradientStyle(TGradientStyle value);
  TTextStyle TextStyle() const { return FTextStyle; }
  void SetTextStyle(TTextStyle value);
  TShadeType TextShadeType() const { return FTextShadeType; }
  void SetTextShadeType(TShadeType value);
  TJustification Justification() const { return FJustification; }
  void SetJustification(TJustification value);
  bool BisteKnopf() const { return FBisteKnopf; }
  void SetBisteKnopf(bool value) { FBisteKnopf = value; }
  QString Caption() const { return FCaption; }
  // "&" marks the accelerator letter, "&&" is one ampersand.
  void SetCaption(const QString& value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);

  // External drive: on shows the rest look with exchanged colours, off the pressed look.
  void SetDownState(bool on);
  // A click: nothing with BisteKnopf; otherwise the rest look is put on screen before OnClick.
  void Click();

  bool AtRest() const { return FAtRest; }
  bool LastDownState() const { return FLastDownState; }
  // The caption without accelerator marks.
  QString PlainCaption() const;
  // The last composed face.
  const QImage& WorkBitmap() const { return FWorkBitmap; }
  // Composes the face into WorkBitmap (paintEvent shows it).
  void PaintFace();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ExchangeColors();
  void ReleaseStep();
  void FillGradient(TCanvas& canvas, int32_t w, int32_t h);
  void DrawCaption(TCanvas& canvas, int32_t w, int32_t h, int32_t offset);

  TColor FDisabledColor;
  TColor FBtnHiliteClr;
  TColor FBtnShadowClr;
  int32_t FBtnFrameSize = 1;
  TColor FTxtHiliteClr;
  TColor FTxtShadowClr;
  TColor FBeginColor = 0x800000;
  TColor FEndColor = 0xFFFF00;
  bool FSwapColors = true;
  bool FShowFocus = false;
  TGradientStyle FGradientStyle = gsVertCenter;
  TTextStyle FTextStyle = tsRaised;
  TShadeType FTextShadeType = stLight;
  TJustification FJustification = jCenter;
  bool FBisteKnopf = false;
  QString FCaption;
  TFont FFont;
  int FShortcutId = 0;

  QImage FWorkBitmap;
  bool FAtRest = true;
  bool FClicked = false;
  bool FLastDownState = false;
};
