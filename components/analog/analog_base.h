#pragma once
// What the small analog library components share: fixed texts, pin names and flags per class,
// the section of their retained state, and the general number text their bodies and dialogs
// show.
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/body_drawing.h"
#include "platform/basic_types.h"

// The fixed settings of one class. Texts are German, English, French; "\r" breaks a caption.
// A nullptr pin name leaves the pin unnamed.
struct TAnalogInfo {
  std::array<const char*, 3> Caption;
  std::array<const char*, 3> Prefix;  // picked by the language at construction
  int32_t InputCount;
  std::array<const char*, 5> InputNames;  // top down
  int32_t OutputCount;
  std::array<const char*, 5> OutputNames;  // output 0 (lowest on the body) first
  int32_t HelpContext;
  bool Editable;
  bool TimeDriven;
};

class TBTAnalog : public TGrundBT {
 public:
  void Create() override;
  QString GetTypeCaption() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  // Refuses (EReadError) a record whose pin counts Step cannot work with.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  const TAnalogInfo& Info() const { return FInfo; }

 protected:
  explicit TBTAnalog(const TAnalogInfo& info) : FInfo(info) {}
  // By default exactly the counts of the info.
  virtual bool PinCountsValid() const;
  // The section of the retained-state file: level path + "." + prefix + number.
  QString StateSection(const QString& levelPath) const;
  // Red while selected, else the draw colour.
  TColor LineColor() const;
  int32_t CentreX() const { return BodyRect.Left + BodyRect.Width() / 2; }
  int32_t CentreY() const { return BodyRect.Top + BodyRect.Height() / 2; }
  // Polyline in body-centre coordinates.
  void DrawLines(TCanvas& canvas, std::initializer_list<TPoint> points);
  // Text at (dx, dy) from the body centre in ARIAL of the given height, clear brush.
  void DrawText(TCanvas& canvas, int32_t height, int32_t dx, int32_t dy, const QString& text,
                TColor color);
  // The dialog of the classes with one number setting: the user text as caption, an edit row
  // of width 64 holding ValueToText(value), then the design rows. After the dialog, whatever
  // its result, value := TextToValue(row text). Returns the modal result.
  int32_t EditValue(const QString& rowCaption, Extended& value);
  // The inherited hint + CR + "= " + ValueToText(value).
  QString HintWithValue(Extended value);

 private:
  const TAnalogInfo& FInfo;
};

// x in the general number format with `precision` significant digits (1 .. 18): fixed point
// while the number has at most `precision` digits before the decimal separator and is at least
// 0.0001 in magnitude, else "mantissa" + "E" + exponent ("1,23E5", "1E-5"). Trailing zeros are
// dropped; the decimal separator is the comma whatever the locale. "NAN", "INF", "-INF" for
// the values no digits can show.
QString GeneralFloatText(Extended x, int precision);
