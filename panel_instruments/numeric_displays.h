#pragma once
// Elements that show a value as characters: the numeric display (a number formatted by a
// TFormat with a unit, in fixed-width cells so that a new value repaints only the cells that
// changed), the LED display (the same text on a seven-segment style label), the text display
// (the numeric display in text mode) and the one-digit hexadecimal display.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/number_format.h"
#include "panel/element.h"
#include "platform/canvas.h"

class TPropScrollbox;

// A caption drawn as seven-segment characters: every character cell shows all its segments,
// the lit ones in ActiveColor and the others in InactiveColor, on a transparent background.
class TLEDLabel : public QWidget {
 public:
  explicit TLEDLabel(QWidget* parent);

  void SetCaption(const QString& caption);
  QString Caption() const { return FCaption; }
  TColor ActiveColor = 0xFFFFFF;
  TColor InactiveColor = 0x808080;
  int32_t SegmentHeight = 5;     // length of a vertical segment
  int32_t SegmentWidth = 8;      // length of a horizontal segment
  int32_t SegmentThickness = 2;

  // Bit 0 = a .. bit 6 = g of a character; blank for characters without a pattern.
  static uint8_t Pattern(QChar c);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FCaption;
};

enum TTextAlignment : int32_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TNumDisplay : public TFP_Element {
  // What a run writes in every cycle, and the format kind it asks, come first: next to the
  // base's shown flag, so that a display on a hidden panel costs the cycle one cache line.
 public:
  bool NDEingeschaltet = true;

 private:
  bool FStale = false;       // the text waits to be formatted
  bool FValueWaits = false;  // FWaitingValue came after the shown value
  Extended FWaitingValue = 0.0L;

 public:
  TFormat Format{ffFloat, 6, 2, {}, {}, false};

  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetBisteTransparent(bool value) override;
  void SetHintergrundFarbe(TColor value) override;

  void SetNDValue(double value) {
    FValueWaits = false;
    NDValue = value;
    Refresh();
  }
  // A value as a run reads it. Shown, it is taken when it differs from the value shown, as a
  // double (a value that is not a number equals itself); hidden, it waits as it came until the
  // display is shown or asked.
  void TakeNDWert(const Extended& value) {
    CopyExtended(FWaitingValue, value);
    FValueWaits = true;
    if (Shown()) TakeWaitingValue();
  }
  // The value shown, or to be shown once a waiting one is taken.
  double GetNDValue() const;
  void SetNDUserText(const QString& text);
  void SetNDEingeschaltet(bool value) {
    if (NDEingeschaltet == value) return;
    NDEingeschaltet = value;
    // Hidden, nothing to mark: showing the element paints it whole.
    if (Shown()) update();
  }
  void SetNDFormat(uint8_t kind);
  uint8_t NDFormat() const { return Format.Flags; }
  void SetNDEinheit(const QString& unit);
  void SetNDVorKomma(int32_t value);
  void SetNDNachKomma(int32_t value);
  // The current display text; a value set while the panel was hidden is formatted now.
  QString GetAnzeigeText();
  // Whether the element shows NDUserText: in text mode, or with the unformatted kind.
  bool ShowsUserText() const;

  void AutoRangeValue();
  void MeasureCells();
  // Formats the value and invalidates the cells that changed. While the element is hidden
  // this only notes that the text is stale; it is formatted when shown or asked for.
  void Refresh() {
    if (Shown())
      RefreshShown();
    else
      FStale = true;
  }
  int32_t CellWidth() const { return FCellWidth; }

  QString NDEinheit = QStringLiteral("V");
  QString AnzeigeText = QStringLiteral(" 0,00000");
  QString NDUserText;
  bool FontAutoSize = false;
  bool AutoRange = false;
  double ScaledValue = 0.0;
  QString PrefixedUnit;
  bool LEDLabelMode = false;
  int32_t NDVorKomma = 0;
  int32_t NDNachKomma = 0;
  bool ShowsText = false;
  TTextAlignment Alignment = taCenter;
  TFont Font;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The unit shown now: the prefixed one with AutoRange.
  QString ShownUnit() const { return AutoRange ? PrefixedUnit : NDEinheit; }
  // The rows of the display section; the LED display adds its own before them.
  void AddDisplayRows(TPropScrollbox& props, TFormat& format, QString& unit, bool& autoRange);

 private:
  void FormatText();
  void RefreshShown();
  void TakeWaitingValue();

  double NDValue = 0.0;  // the value shown; GetNDValue also sees a waiting one
  int32_t FCellWidth = 12;
  QString FLastText;
  QString FLastUnit;
};

class TTDisplay : public TNumDisplay {
 public:
  void Create() override;
};

class TLEDDisplay : public TNumDisplay {
 public:
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  // Stores the colour bytes; the segment colour changes only when R + 256 G + 65536 B differs.
  void SetLEDFarbe(uint8_t r, uint8_t g, uint8_t b);
  // The levels of red, green and blue in volts, each a colour byte of 51 a volt
  // (VoltsToColourByte), as a run gives them. A hidden display keeps the levels as they come
  // and sets the colour bytes when it is shown or asked.
  void SetLEDPegel(const Extended& r, const Extended& g, const Extended& b);
  TColor SegmentColor() {
    TakeLevels();
    return FSegmentColour;
  }
  // The caption the label shows for the current text, unit and on state.
  QString LabelCaption();

  TLEDLabel* LEDLabel = nullptr;  // owned as a child widget
  uint8_t R = 0, G = 0, B = 0;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The segment colour from levels that came since it was last worked out.
  void TakeLevels();

  std::array<Extended, 3> FLevels{};
  bool FLevelsNew = false;
  TColor FSegmentColour = 0xFFFFFF;  // as the label's colour starts
};

class THexDisplay : public TFP_Element {
 public:
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  void SetStand(int32_t value);
  void SetZeichenFarbe(TColor value);
  QChar GetZeichen() const { return FZeichen; }

  int32_t Stand = 0;
  TColor ZeichenFarbe = 0x00FF00;

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  QChar FZeichen = u'0';
};

void RegisterNumericDisplayClasses();
