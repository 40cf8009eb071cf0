/*
 * Implements the lifetime link between a component and its front-panel element. SetFrontElement
 * unbinds the old element, links the new one and watches its destroyed signal. The destructor and
 * each relinking run Unbind, so the bound callbacks are cleared only while their element still
 * lives. Two free helpers draw a framed screen and a centred word on a symbol.
 */
#include "components/panel_link/front_link.h"

#include "panel/element.h"

TBTFront::~TBTFront() { Unbind(); }

void TBTFront::Unbind() {
  // Each binding's Clear sets its callback back to nullptr, so the element cannot call into this
  // component any more.
  for (const TBinding& b : FBindings) b.Clear();
  FBindings.clear();
  QObject::disconnect(FElementEnd);
}

void TBTFront::SetFrontElement(TFP_Element* element) {
  Unbind();
  TBTLibrary::SetFrontElement(element);
  if (!element) return;
  // When the element goes, its callbacks went with it, so the bindings are dropped without
  // clearing them. The virtual relink to nullptr then disconnects this watch and lets a derived
  // class drop its typed pointer.
  FElementEnd = QObject::connect(element, &QObject::destroyed, [this] {
    FBindings.clear();  // they lived in the element
    SetFrontElement(nullptr);
  });
}

void TBTFront::Create() {
  TBTLibrary::Create();
  BodyColor = 0xEAEAEA;
  BodyColor2 = 0xCAA0A0;
  if (Info().FrontClass) FrontClassName() = QString::fromLatin1(Info().FrontClass);
}

QString TBTFront::GetHint() {
  QString hint = TBTLibrary::GetHint();
  if (FrontElement && !FrontElement->Hint.isEmpty())
    hint += QStringLiteral("\r\"") + FrontElement->ShownHint() + QLatin1Char('"');
  return hint;
}

void DrawScreen(TCanvas& canvas, int32_t cx, int32_t cy, int32_t halfWidth, int32_t halfHeight,
                int32_t penWidth, TColor frame, TColor fill) {
  canvas.Pen.Color = frame;
  canvas.Pen.Width = penWidth;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = fill;
  canvas.Rectangle(cx - halfWidth, cy - halfHeight, cx + halfWidth + 1, cy + halfHeight + 1);
}

void DrawBodyWord(TCanvas& canvas, int32_t cx, int32_t cy, const QString& word, int32_t height,
                  TColor color, TFontStyles style) {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = height;
  canvas.Font.Style = style;
  canvas.Font.Color = color;
  canvas.TextOut(cx - canvas.TextWidth(word) / 2, cy - height / 2, word);
  canvas.Font.Style = 0;
}
