#include "components/panel_link/front_link.h"

#include "panel/element.h"

TBTFront::~TBTFront() { Unbind(); }

void TBTFront::Unbind() {
  for (const TBinding& b : FBindings) b.Clear();
  FBindings.clear();
  QObject::disconnect(FElementEnd);
}

void TBTFront::SetFrontElement(TFP_Element* element) {
  Unbind();
  TBTLibrary::SetFrontElement(element);
  if (!element) return;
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
    hint += QStringLiteral("\r\"") + FrontElement->Hint + QLatin1Char('"');
  return hint;
}
