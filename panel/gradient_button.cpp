/*
 * Draws and drives a push button whose face is a colour gradient inside a 3D frame, with a shaded
 * caption. Every paint rebuilds the whole face in the work bitmap (gradient, then frame, then
 * caption, then the optional focus rectangle) and copies it to the widget. FAtRest selects the
 * rest or pressed look. A left press clears it and, with SwapColors, exchanges the gradient
 * colours; ReleaseStep undoes both. A release inside the button, Return/Enter and the caption's
 * accelerator all end in Click, which sets FClicked so that the release handler does not repeat
 * the release step.
 */
#include "panel/gradient_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "panel/property_store.h"
#include "platform/colors.h"

namespace {

// Signed channels, so the end-minus-begin differences in FillGradient can be negative.
struct TChannels {
  int32_t R, G, B;
};

// The colour goes through ColorToRGB before its channels are taken, so FillGradient interpolates
// between plain RGB values.
TChannels Split(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

}  // namespace

void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int32_t width) {
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  // Right and Bottom are exclusive, so stepping them in puts the right and bottom edges on the
  // last pixel inside; the increments after the loop make them exclusive again. Example: a 75x25
  // rectangle with width 2 gets rings spanning columns 0..74 and 1..73 and leaves r as {2, 2, 73,
  // 23}. A width of zero or less draws nothing and leaves r unchanged.
  --r.Right;
  --r.Bottom;
  for (; width > 0; --width) {
    canvas.Pen.Color = topColor;
    canvas.Polyline({{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}});
    canvas.Pen.Color = bottomColor;
    canvas.Polyline({{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left - 1, r.Bottom}});
    ++r.Left;
    ++r.Top;
    --r.Right;
    --r.Bottom;
  }
  ++r.Right;
  ++r.Bottom;
}

TGradBtn::TGradBtn(QWidget* parent)
    : QWidget(parent),
      FDisabledColor(clGrayText),
      FBtnHiliteClr(clBtnHighlight),
      FBtnShadowClr(clBtnShadow),
      FTxtHiliteClr(clBtnHighlight),
      FTxtShadowClr(clBtnShadow) {
  FFont.Color = clBlack;
  // StrongFocus lets both Tab and a click give the button focus, which the focus rectangle and
  // Return/Enter depend on.
  resize(75, 25);
  setFocusPolicy(Qt::StrongFocus);
  // Every paint covers the whole control from the work bitmap.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradBtn::SetDisabledColor(TColor value) {
  if (Store(FDisabledColor, value)) update();
}
void TGradBtn::SetBtnHiliteClr(TColor value) {
  if (Store(FBtnHiliteClr, value)) update();
}
void TGradBtn::SetBtnShadowClr(TColor value) {
  if (Store(FBtnShadowClr, value)) update();
}
void TGradBtn::SetBtnFrameSize(int32_t value) {
  // Checked against the current size. On 75x25 the limit is min(37 - 5, 12 - 5) = 7, so 8 is
  // dropped without notice. A later resize does not recheck the stored value.
  if (value > width() / 2 - 5 || value > height() / 2 - 5) return;
  if (Store(FBtnFrameSize, value)) update();
}
void TGradBtn::SetTxtHiliteClr(TColor value) {
  if (Store(FTxtHiliteClr, value)) update();
}
void TGradBtn::SetTxtShadowClr(TColor value) {
  if (Store(FTxtShadowClr, value)) update();
}
void TGradBtn::SetBeginColor(TColor value) {
  if (Store(FBeginColor, value)) update();
}
void TGradBtn::SetEndColor(TColor value) {
  if (Store(FEndColor, value)) update();
}
void TGradBtn::SetGradientStyle(TGradientStyle value) {
  if (Store(FGradientStyle, value)) update();
}
void TGradBtn::SetTextStyle(TTextStyle value) {
  if (Store(FTextStyle, value)) update();
}
void TGradBtn::SetTextShadeType(TShadeType value) {
  if (Store(FTextShadeType, value)) update();
}
void TGradBtn::SetJustification(TJustification value) {
  if (Store(FJustification, value)) update();
}

void TGradBtn::SetCaption(const QString& value) {
  // An unchanged caption keeps its registration. Otherwise the old accelerator is released before
  // the new mnemonic is grabbed, so only one is registered. FShortcutId 0 stands for none, which a
  // caption without an & mark also gives, and event() matches Shortcut events against it.
  if (!Store(FCaption, value)) return;
  // The accelerator follows the caption.
  if (FShortcutId != 0) releaseShortcut(FShortcutId);
  const QKeySequence key = QKeySequence::mnemonic(value);
  FShortcutId = key.isEmpty() ? 0 : grabShortcut(key);
  update();
}

void TGradBtn::SetFont(const TFont& value) {
  FFont = value;
  update();
}

// Only swaps; the callers request the repaint.
void TGradBtn::ExchangeColors() { std::swap(FBeginColor, FEndColor); }

void TGradBtn::ReleaseStep() {
  // Already at rest means no second swap, so a press and its release together exchange the colours
  // twice or not at all.
  if (FAtRest) return;
  if (FSwapColors) ExchangeColors();
  FAtRest = true;
  update();
}

void TGradBtn::SetDownState(bool on) {
  // The first exchange follows each change of the on/off state, and the on branch exchanges again
  // when SwapColors is set. FAtRest is assigned only after the branch, so the ReleaseStep in the
  // off branch acts on the state the previous call left. Right after an on call it finds FAtRest
  // true and returns.
  if (on != FLastDownState) ExchangeColors();
  FLastDownState = on;
  if (on) {
    if (FSwapColors) ExchangeColors();
    update();
  } else {
    ReleaseStep();
  }
  FAtRest = on;
}

void TGradBtn::Click() {
  if (FBisteKnopf) return;
  // FClicked tells the mouse release that follows that the release step is already done. Key and
  // shortcut clicks clear it at once because no release follows them.
  FClicked = true;
  ReleaseStep();
  // The rest look is on the screen before the handler runs.
  if (isVisible()) repaint();
  if (OnClick) OnClick(this);
}

// Drops each single &, turns && into one & and keeps a lone & at the end: "Sa&ve && Exit&" becomes
// "Save & Exit&".
QString TGradBtn::PlainCaption() const {
  QString plain;
  for (qsizetype i = 0; i < FCaption.size(); ++i) {
    if (FCaption[i] == u'&' && i + 1 < FCaption.size()) {
      if (FCaption[i + 1] == u'&') {
        plain += u'&';
        ++i;
      }
      continue;
    }
    plain += FCaption[i];
  }
  return plain;
}

void TGradBtn::FillGradient(TCanvas& canvas, int32_t w, int32_t h) {
  const TChannels b = Split(FBeginColor), e = Split(FEndColor);
  const TChannels d{e.R - b.R, e.G - b.G, e.B - b.B};
  // Colour at fraction i / n of the way, truncated towards zero.
  const auto at = [&](int64_t i, int64_t n) -> TColor {
    // Only the centre styles reach n == 0, when the half size is 0; that case gives the begin
    // colour.
    if (n == 0) return RGB(uint8_t(b.R), uint8_t(b.G), uint8_t(b.B));
    // With i from 0 to n the result lies between the two channel values, so the uint8_t casts do
    // not wrap.
    return RGB(uint8_t(b.R + i * d.R / n), uint8_t(b.G + i * d.G / n), uint8_t(b.B + i * d.B / n));
  };
  const auto fill = [&](TColor c, int32_t l, int32_t t, int32_t r, int32_t bt) {
    canvas.Brush.Color = c;
    canvas.FillRect({l, t, r, bt});
  };
  canvas.Brush.Style = bsSolid;
  switch (FGradientStyle) {
    case gsHorizontal:
      // The strip edges i*w/256 partition 0..w. When w is below 256 many strips are empty, and
      // each column takes the colour of the one strip that covers it. The last strip is exactly
      // the end colour.
      for (int32_t i = 0; i <= 255; ++i) fill(at(i, 255), i * w / 256, 0, (i + 1) * w / 256, h);
      break;
    case gsVertical:
      for (int32_t i = 0; i <= 255; ++i) fill(at(i, 255), 0, i * h / 256, w, (i + 1) * h / 256);
      break;
    case gsElliptic: {
      canvas.Pen.Style = psClear;
      // Draws 51 filled ellipses without an outline, each over the previous one. They run from one
      // reaching w/3 and h/3 past each side down to a point in the centre, with the begin colour
      // outside. For w = 75: w3 = 25, the first spans x -25..100 and the last 37..38.
      const int32_t w3 = w / 3, h3 = h / 3;
      for (int32_t i = 0; i <= 50; ++i) {
        const int32_t r = (w + 2 * w3) * i / 100, t = (h + 2 * h3) * i / 100;
        canvas.Brush.Color = at(i, 50);
        canvas.Ellipse(-w3 + r, -h3 + t, w + w3 - r, h + h3 - t);
      }
      canvas.Pen.Style = psSolid;
      break;
    }
    case gsRectangle: {
      // Without a pen a filled rectangle leaves out its right column and bottom row.
      double l = 0, t = 0, r = w + 2, bt = h + 2;
      // Each of the 256 nested rectangles moves in by w/510 and h/510 on every side. Doubles let
      // the fractional steps add up before truncation, so the last one is a sliver at the centre
      // in the end colour.
      const double dx = double(w) / 2 / 255, dy = double(h) / 2 / 255;
      for (int32_t i = 0; i <= 255; ++i) {
        l += dx;
        r -= dx;
        t += dy;
        bt -= dy;
        fill(at(i, 255), int32_t(l), int32_t(t), int32_t(r) - 1, int32_t(bt) - 1);
      }
      break;
    }
    case gsVertCenter: {
      const int32_t half = h / 2;
      // Rows i and h-i-1 share at(i, half), so the begin colour lies on the top and bottom rows
      // and the end colour in the middle. For h = 25, half = 12 and the last step paints row 12
      // twice.
      for (int32_t i = 0; i <= half; ++i) {
        fill(at(i, half), 0, i, w, i + 1);
        fill(at(i, half), 0, h - i - 1, w, h - i);
      }
      break;
    }
    case gsHorizCenter: {
      // Same as the vertical-centre case, with columns in place of rows.
      const int32_t half = w / 2;
      for (int32_t i = 0; i <= half; ++i) {
        fill(at(i, half), i, 0, i + 1, h);
        fill(at(i, half), w - i - 1, 0, w - i, h);
      }
      break;
    }
  }
}

void TGradBtn::DrawCaption(TCanvas& canvas, int32_t w, int32_t h, int32_t offset) {
  QPainter& painter = canvas.Painter();
  const QFont font = ToQFont(FFont);
  const QFontMetrics metrics(font);
  // Measured without & marks because TextShowMnemonic hides them. x0 puts the text 2 pixels from
  // the left or right edge or centres it, and y0 centres the font height.
  const int32_t tw = metrics.horizontalAdvance(PlainCaption());
  const int32_t th = metrics.height();
  const int32_t x0 = FJustification == jLeft ? 2 : FJustification == jCenter ? (w - tw) / 2 : w - tw - 2;
  const int32_t y0 = (h - th) / 2;
  painter.save();
  painter.setFont(font);
  const auto layer = [&](TColor color, int32_t dx, int32_t dy) {
    painter.setPen(ToQColor(color));
    // One pixel wider than the text and not clipped, so the shade layers offset by one pixel are
    // not cut off.
    const QRect cell(x0 + offset + dx, y0 + offset + dy, tw + 1, th);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic |
                               Qt::TextDontClip, FCaption);
  };
  const bool heavy = FTextShadeType == stHeavy;
  // Disabled forces the inset look: the highlight one pixel down-right, the shadow one pixel
  // up-left with stHeavy, then the text in the disabled colour. Raised mirrors the offsets and
  // Normal draws the text only. Later layers cover earlier ones.
  if (!isEnabled() || FTextStyle == tsInset) {
    if (heavy) layer(FTxtShadowClr, -1, -1);
    layer(FTxtHiliteClr, 1, 1);
    layer(isEnabled() ? FFont.Color : FDisabledColor, 0, 0);
  } else if (FTextStyle == tsRaised) {
    layer(FTxtHiliteClr, -1, -1);
    if (heavy) layer(FTxtShadowClr, 1, 1);
    layer(FFont.Color, 0, 0);
  } else {
    layer(FFont.Color, 0, 0);
  }
  painter.restore();
}

void TGradBtn::PaintFace() {
  const int32_t w = width(), h = height();
  // Rebuilt at each paint from the current size. The minimum of 1 keeps the image from being null
  // for a zero-size widget.
  FWorkBitmap = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  TCanvas canvas(&FWorkBitmap);
  canvas.Font = FFont;
  FillGradient(canvas, w, h);
  TRect r{0, 0, w, h};
  // At rest the top and left edges take the shadow colour. Pressed swaps the two, and the caption
  // moves one pixel up and left.
  if (FAtRest) {
    Frame3D(canvas, r, FBtnShadowClr, FBtnHiliteClr, FBtnFrameSize);
  } else {
    Frame3D(canvas, r, FBtnHiliteClr, FBtnShadowClr, FBtnFrameSize);
  }
  canvas.Brush.Style = bsClear;
  DrawCaption(canvas, w, h, FAtRest ? 0 : -1);
  // Drawn last, so the dotted rectangle 2 pixels inside the edge lies over the caption.
  if (FShowFocus && hasFocus()) {
    canvas.Pen = {clBlack, 1, psDot};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(2, 2, w - 2, h - 2);
  }
}

void TGradBtn::paintEvent(QPaintEvent*) {
  PaintFace();
  TCanvas canvas(this);
  // The image covers the whole control, which WA_OpaquePaintEvent relies on.
  canvas.Draw(0, 0, FWorkBitmap);
  // A small red triangle in the top-left corner shows that the parent widget has the focus.
  if (parentWidget() && parentWidget()->hasFocus()) {
    canvas.Pen = {RGB(255, 0, 0), 0, psSolid};
    canvas.Brush = {RGB(255, 0, 0), bsSolid};
    canvas.Polygon({{3, 0}, {5, 5}, {0, 3}});
  }
}

void TGradBtn::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Only a left press on a resting, free-standing button counts. A press while already down is
  // ignored, so the colours are exchanged once per press.
  if (FBisteKnopf || !FAtRest || event->button() != Qt::LeftButton) return;
  FAtRest = false;
  if (FSwapColors) ExchangeColors();
  update();
}

void TGradBtn::mouseReleaseEvent(QMouseEvent* event) {
  // As on the platform, the click comes before the release handler.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
  QWidget::mouseReleaseEvent(event);
  if (FBisteKnopf) return;
  // Click has already done the release step. Otherwise, on a release outside or of another button,
  // ReleaseStep restores the rest look.
  if (FClicked) {
    FClicked = false;
  } else {
    ReleaseStep();
  }
}

void TGradBtn::keyPressEvent(QKeyEvent* event) {
  // FClicked is cleared because no mouse release follows a key click. Other keys go to QWidget.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Click();
    FClicked = false;
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TGradBtn::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut &&
      static_cast<QShortcutEvent*>(event)->shortcutId() == FShortcutId) {
    // A disabled button still consumes its accelerator but does not click.
    if (isEnabled()) {
      Click();
      FClicked = false;
    }
    return true;
  }
  return QWidget::event(event);
}

void TGradBtn::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TGradBtn::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TGradBtn::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Repaints so that the focus rectangle appears or goes.
  update();
}

void TGradBtn::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TGradBtn::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Repaints so that the caption switches to or from the disabled look.
  if (event->type() == QEvent::EnabledChange) update();
}
