/*
 * Implements what the analog components share: drawing helpers, the dialog and hint of a
 * one-number setting, raw 10-byte storage of an 80-bit float, and the general number text. Each
 * drawing helper sets the pen, brush or font before it draws, and leaves those settings changed on
 * the canvas. EditProperties and GetHint reach the derived class's number through the FNumber
 * reference. GeneralFloatText formats the value with printf's exponent form, then rebuilds the
 * text with a comma separator.
 */
#include "components/analog/analog_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/colors.h"

TRect DrawBlackScreen(TCanvas& canvas, int32_t cx, int32_t cy) {
  // The box is 80 × 80 but sits 14 units above cy, from cy−54 to cy+26. That is the same span that
  // DrawCharacteristic's axes cover.
  const TRect box{cx - 40, cy - 54, cx + 40, cy + 26};
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clBlack;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  canvas.Rectangle(box);
  return box;
}

void TBTAnalog::DrawCharacteristic(TCanvas& canvas, std::initializer_list<TPoint> curve) {
  canvas.Pen.Width = 2;
  canvas.Pen.Color = clBlack;
  // A horizontal axis at -14 and a vertical axis at 0, both spanning that 80 × 80 area.
  DrawLines(canvas, {{-40, -14}, {40, -14}});
  DrawLines(canvas, {{0, -54}, {0, 26}});
  canvas.Pen.Color = clRed;
  DrawLines(canvas, curve);
}

void TBTAnalog::DrawSymbolLines(TCanvas& canvas, std::initializer_list<TPoint> points) {
  canvas.Pen.Width = 2;
  canvas.Pen.Color = LineColor();
  DrawLines(canvas, points);
}

void TBTAnalog::SetBodyFont(TCanvas& canvas, int32_t height) {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = height;
  canvas.Font.Style = 0;
  canvas.Font.Color = LineColor();
}

void TBTAnalog::DrawCentredText(TCanvas& canvas, int32_t height, int32_t y, const QString& text) {
  SetBodyFont(canvas, height);
  canvas.TextOut(CentreX() - canvas.TextWidth(text) / 2, y, text);
}

int32_t TBTNumberSetting::EditProperties() {
  const QString caption = QString::fromUtf8(FSetting.RowCaption);
  // The row caption is translated only when the setting asks for it; kOffsetSetting turns
  // translation off.
  OpenDialog(GetUserText())
      .AddValueProp(FSetting.TranslateCaption ? Translate(caption) : caption, FNumber, 64, {},
                    u',', TShownDigits::Eight);
  return RunDialog(true);
}

QString TBTNumberSetting::GetHint() {
  return TGrundBT::GetHint() + QStringLiteral("\r= ") + ValueToText(FNumber);
}

// Copies the first 10 bytes of x's storage, the x87 80-bit value, with no type mark.
void WriteRawExtended(TWriter& writer, const Extended& x) { writer.Write(&x, 10); }

Extended ReadRawExtended(TReader& reader) {
  // Zero-initialised, so any bytes past the 10 read, such as padding, are defined.
  Extended x = 0;
  reader.Read(&x, 10);
  return x;
}

QString GeneralFloatText(Extended x, int precision) {
  if (std::isnan(x)) return QStringLiteral("NAN");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Zero has no meaningful exponent, so it returns early as a single "0".
  if (x == 0) return QStringLiteral("0");
  precision = std::clamp(precision, 1, 18);
  // printf rounds the exact binary value; only its digits and exponent are used, so the
  // locale's radix character never reaches the text.
  char buf[64];
  // 0.000123 at precision 3 gives "1.23e-04": digits "123", exponent -4.
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(x));
  QString digits;
  const char* p = buf;
  // Keeps only the digits before the 'e', dropping the radix character, whatever the locale makes
  // it.
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += QLatin1Char(*p);
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

  QString text;
  // Scientific form is used when the integer part would need more than precision digits, or when
  // the value is below 0.0001. 123456 at 3 digits gives "1.23e+05", which becomes "1,23E5".
  if (exponent >= precision || exponent < -4) {
    text = digits.left(1);
    if (digits.size() > 1) text += QLatin1Char(',') + digits.mid(1);
    text += QLatin1Char('E') + QString::number(exponent);
  } else if (exponent < 0) {
    // -exponent-1 zeros follow the comma, so 0.000123 becomes "0,000123".
    text = QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else {
    const int whole = exponent + 1;
    // Pads with zeros when the rounded digits end before the decimal point. 120 at 3 digits gives
    // digits "12", exponent 2 and whole 3, so the result is "120".
    if (digits.size() <= whole) {
      text = digits + QString(whole - digits.size(), QLatin1Char('0'));
    } else {
      text = digits.left(whole) + QLatin1Char(',') + digits.mid(whole);
    }
  }
  // The sign comes from x, since only its magnitude was formatted.
  return x < 0 ? QLatin1Char('-') + text : text;
}
