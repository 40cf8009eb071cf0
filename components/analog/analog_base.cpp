#include "components/analog/analog_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

QString Text3(const std::array<const char*, 3>& texts) {
  return Lang3(texts[0], texts[1], texts[2]);
}

QString PinName(const char* name) {
  return name ? QString::fromUtf8(name) : QString();
}

}  // namespace

void TBTAnalog::Create() {
  TGrundBT::Create();
  SetInputCount(FInfo.InputCount);
  SetOutputCount(FInfo.OutputCount);
  FrontClassName.clear();
  Prefix = Text3(FInfo.Prefix);
  Editable = FInfo.Editable;
  TimeDriven = FInfo.TimeDriven;
  HelpContext = FInfo.HelpContext;
}

QString TBTAnalog::GetTypeCaption() { return Text3(FInfo.Caption); }

void TBTAnalog::NameInputPins() {
  for (int32_t i = 0; i < Inputs.Count(); ++i)
    Inputs[i].SetName(i < FInfo.InputCount ? PinName(FInfo.InputNames[size_t(i)]) : QString());
}

void TBTAnalog::NameOutputPins() {
  for (int32_t i = 0; i < Outputs.Count(); ++i)
    Outputs[i].SetName(i < FInfo.OutputCount ? PinName(FInfo.OutputNames[size_t(i)])
                                             : QString());
}

void TBTAnalog::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TGrundBT::ReadData(stream, reader, fileVersion);
  if (!PinCountsValid()) throw EReadError();
}

bool TBTAnalog::PinCountsValid() const {
  return InputCount == FInfo.InputCount && OutputCount == FInfo.OutputCount;
}

QString TBTAnalog::StateSection(const QString& levelPath) const {
  return levelPath + QLatin1Char('.') + Prefix + QString::number(Number);
}

TColor TBTAnalog::LineColor() const { return Selected ? clRed : DrawColor; }

void TBTAnalog::DrawLines(TCanvas& canvas, std::initializer_list<TPoint> points) {
  std::vector<TPoint> moved(points);
  for (TPoint& p : moved) {
    p.X += CentreX();
    p.Y += CentreY();
  }
  canvas.Polyline(moved);
}

void TBTAnalog::DrawText(TCanvas& canvas, int32_t height, int32_t dx, int32_t dy,
                         const QString& text, TColor color) {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = height;
  canvas.Font.Style = 0;
  canvas.Font.Color = color;
  canvas.TextOut(CentreX() + dx, CentreY() + dy, text);
}

int32_t TBTAnalog::EditValue(const QString& rowCaption, Extended& value) {
  Default_Dlg->setWindowTitle(GetUserText());
  Default_Dlg->HelpContext = HelpContext;
  QString text = ValueToText(value);
  Default_Dlg->Props->AddEditProp(rowCaption, text, 64, 0);
  Default_Dlg->Props->AddOptionsSection(UserText, RuntimeAdjustable);
  const int32_t result = Default_Dlg->exec();
  value = TextToValue(text);
  return result;
}

QString TBTAnalog::HintWithValue(Extended value) {
  return TGrundBT::GetHint() + QStringLiteral("\r= ") + ValueToText(value);
}

QString GeneralFloatText(Extended x, int precision) {
  if (std::isnan(x)) return QStringLiteral("NAN");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (x == 0) return QStringLiteral("0");
  precision = std::clamp(precision, 1, 18);
  // printf rounds the exact binary value; only its digits and exponent are used, so the
  // locale's radix character never reaches the text.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(x));
  QString digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += QLatin1Char(*p);
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

  QString text;
  if (exponent >= precision || exponent < -4) {
    text = digits.left(1);
    if (digits.size() > 1) text += QLatin1Char(',') + digits.mid(1);
    text += QLatin1Char('E') + QString::number(exponent);
  } else if (exponent < 0) {
    text = QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else {
    const int whole = exponent + 1;
    if (digits.size() <= whole) {
      text = digits + QString(whole - digits.size(), QLatin1Char('0'));
    } else {
      text = digits.left(whole) + QLatin1Char(',') + digits.mid(whole);
    }
  }
  return x < 0 ? QLatin1Char('-') + text : text;
}
