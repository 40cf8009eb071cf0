#pragma once
// What the small analog library components share: drawing about the body centre, the dialog
// of one number setting, and the general number text their bodies and dialogs show.
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "core/library_component.h"
#include "core/stored_fields.h"
#include "platform/basic_types.h"

class TBTAnalog : public TBTLibrary {
 protected:
  explicit TBTAnalog(const TLibraryInfo& info) : TBTLibrary(info) {}
  // A characteristic curve (body-centre coordinates) in red over black axes.
  void DrawCharacteristic(TCanvas& canvas, std::initializer_list<TPoint> curve);
  // A polyline of the body symbol, width 2 in the line colour, in body-centre coordinates.
  void DrawSymbolLines(TCanvas& canvas, std::initializer_list<TPoint> points);
  // ARIAL of the given height in the line colour, clear brush: the font of the body texts.
  void SetBodyFont(TCanvas& canvas, int32_t height);
  // text in the body font, centred across the body, its top at y.
  void DrawCentredText(TCanvas& canvas, int32_t height, int32_t y, const QString& text);
};

// The black 80 x 80 screen of the controller pictures about the body centre (cx, cy), framed
// with a black pen of width 1; returns its rectangle.
TRect DrawBlackScreen(TCanvas& canvas, int32_t cx, int32_t cy);

// How a class with one number setting shows and keeps it.
struct TNumberSetting {
  const char* RowCaption = "";
  bool TranslateCaption = true;
  // The record holds the number as its 10 raw x87 bytes with no type mark, else as a typed
  // float.
  bool RawRecord = false;
};

// An 80-bit float as its 10 raw x87 bytes, no type mark.
void WriteRawExtended(TWriter& writer, const Extended& x);
Extended ReadRawExtended(TReader& reader);

// A record field in that raw form.
using TRawExtended = TRawField<WriteRawExtended, ReadRawExtended, Extended>;

// The number of a one-setting class as a record field: raw or typed, as its setting says.
struct TSettingNumber {
  Extended& Value;
  bool Raw;
};
inline void WriteStoredField(TWriter& writer, const TSettingNumber& field) {
  if (field.Raw)
    WriteRawExtended(writer, field.Value);
  else
    writer.WriteFloat(field.Value);
}
inline void ReadStoredField(TReader& reader, const TSettingNumber& field) {
  field.Value = field.Raw ? ReadRawExtended(reader) : reader.ReadFloat();
}

// A class with one number setting: its dialog, hint and record field. The number itself stays
// a member of the class under the class's own name, which the step reads directly.
class TBTNumberSetting : public TBTStoredFields<TBTAnalog, TBTNumberSetting> {
 public:
  // The user text as caption, an edit row of width 64 holding ValueToText(number), then the
  // design rows. After the dialog, whatever its result, number := TextToValue(row text).
  // Returns the modal result.
  int32_t EditProperties() override;
  // The inherited hint + CR + "= " + ValueToText(number).
  QString GetHint() override;
  // The inherited record, then the number.
  auto StoredFields() { return std::tuple(TSettingNumber{FNumber, FSetting.RawRecord}); }

 protected:
  TBTNumberSetting(const TLibraryInfo& info, const TNumberSetting& setting, Extended& number)
      : TBTStoredFields(info), FSetting(setting), FNumber(number) {}

 private:
  const TNumberSetting& FSetting;
  Extended& FNumber;
};

// x in the general number format with `precision` significant digits (1 .. 18): fixed point
// while the number has at most `precision` digits before the decimal separator and is at least
// 0.0001 in magnitude, else "mantissa" + "E" + exponent ("1,23E5", "1E-5"). Trailing zeros are
// dropped; the decimal separator is the comma whatever the locale. "NAN", "INF", "-INF" for
// the values no digits can show.
QString GeneralFloatText(Extended x, int precision);
