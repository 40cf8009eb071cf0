#pragma once
// What the small analog library components share: drawing about the body centre, the dialog
// of one number setting, and the general number text their bodies and dialogs show.
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "core/library_component.h"
#include "platform/basic_types.h"

class TBTAnalog : public TBTLibrary {
 protected:
  explicit TBTAnalog(const TLibraryInfo& info) : TBTLibrary(info) {}
  // The dialog of the classes with one number setting: the user text as caption, an edit row
  // of width 64 holding ValueToText(value), then the design rows. After the dialog, whatever
  // its result, value := TextToValue(row text). Returns the modal result.
  int32_t EditValue(const QString& rowCaption, Extended& value);
  // The inherited hint + CR + "= " + ValueToText(value).
  QString HintWithValue(Extended value);
  // A characteristic curve (body-centre coordinates) in red over black axes.
  void DrawCharacteristic(TCanvas& canvas, std::initializer_list<TPoint> curve);
  // ARIAL of the given height in the line colour, clear brush: the font of the body texts.
  void SetBodyFont(TCanvas& canvas, int32_t height);
  // text in the body font, centred across the body, its top at y.
  void DrawCentredText(TCanvas& canvas, int32_t height, int32_t y, const QString& text);
};

// x in the general number format with `precision` significant digits (1 .. 18): fixed point
// while the number has at most `precision` digits before the decimal separator and is at least
// 0.0001 in magnitude, else "mantissa" + "E" + exponent ("1,23E5", "1E-5"). Trailing zeros are
// dropped; the decimal separator is the comma whatever the locale. "NAN", "INF", "-INF" for
// the values no digits can show.
QString GeneralFloatText(Extended x, int precision);
