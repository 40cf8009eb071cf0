#include "components/panel_link/front_link.h"

#include "panel/element.h"

void TBTFront::Create() {
  TBTLibrary::Create();
  BodyColor = 0xEAEAEA;
  BodyColor2 = 0xCAA0A0;
}

QString TBTFront::GetHint() {
  QString hint = TBTLibrary::GetHint();
  if (FrontElement && !FrontElement->Hint.isEmpty())
    hint += QStringLiteral("\r\"") + FrontElement->Hint + QLatin1Char('"');
  return hint;
}
