/*
 * Shows a box in the info background colour, with a grey border and a black shadow edge, holding
 * lines of black Arial text. SetHintText splits the text and resizes the box, using the same font
 * setup as Paint.
 */
#include "panel/hint_box.h"

#include <QImage>
#include <algorithm>

#include "platform/canvas.h"

THintBox::THintBox(QWidget* parent) : QWidget(parent) {
  // Mouse events pass through to whatever lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setEnabled(false);
  hide();
}

void THintBox::SetupFont(TCanvas& canvas) const {
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Height = 12;
  canvas.Font.Style = 0;
  canvas.Font.Color = clBlack;
}

void THintBox::SetHintText(const QString& text) {
  // An unchanged text neither resizes nor repaints.
  if (text == FText) return;
  FText = text;
  QString body = text;
  if (body.endsWith(u'\r')) body.chop(1);
  // "A\rB\r" gives two lines; an empty text gives one empty line.
  FLines = body.split(u'\r');
  // Measured on a scratch image: the box may be hidden and not yet have a paint device.
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  SetupFont(canvas);
  int32_t w = 0, h = 5;
  for (const QString& line : FLines) {
    w = std::max(w, canvas.TextWidth(line));
    h += canvas.TextHeight(line);
  }
  resize(w + 7, h);
  update();
}

void THintBox::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  Paint(canvas);
}

void THintBox::Paint(TCanvas& canvas) {
  const int32_t w = width(), h = height();
  canvas.Pen = TPen{RGB(128, 128, 128), 0, psSolid};
  canvas.Brush = TBrush{clInfoBk, bsSolid};
  canvas.Rectangle(0, 0, w - 1, h - 1);
  canvas.Pen.Color = clBlack;
  // Black lines along the bottom and right edges, starting 2 pixels in, form the shadow.
  canvas.MoveTo(2, h - 1);
  canvas.LineTo(w - 1, h - 1);
  canvas.LineTo(w - 1, 2);
  SetupFont(canvas);
  canvas.Brush.Style = bsClear;
  int32_t y = 2;
  for (const QString& line : FLines) {
    canvas.TextOut(3, y, line);
    y += canvas.TextHeight(line);
  }
}
