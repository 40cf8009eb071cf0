#pragma once
// Passive elements that decorate a front panel and belong to no component: a tick scale, a
// bevelled frame or line, a text label, a filled shape and a picture from a file. The design
// keeps them in its decorations block; none has a run-time value.
#include <QImage>
#include <QString>
#include <cstdint>

#include "panel/element.h"
#include "platform/canvas.h"

enum TOrientierung : uint8_t { rechts, links, oben, unten };

class TSkale : public TFP_Element {
 public:
  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  // Each limited to 1..100.
  void SetSKTeile(int32_t value);
  void SetSKGrossSchritt(int32_t value);
  void SetSKGrossStart(int32_t value);
  void SetSKOrientierung(TOrientierung value);

  int16_t SKTeile = 20;
  int16_t SKGrossSchritt = 5;
  int16_t SKGrossStart = 1;
  TOrientierung SKOrientierung = oben;
  TColor LinienFarbe = 0;

 protected:
  void Paint(TCanvas& canvas) override;
};

class TRahmen : public TFP_Element {
 public:
  // Codes as the record stores them.
  enum TShape : uint8_t { Box, Frame, TopLine, BottomLine, LeftLine, RightLine };
  enum TStyle : uint8_t { Lowered, Raised };

  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  TShape Shape = Box;
  TStyle Style = Lowered;

 protected:
  void Paint(TCanvas& canvas) override;
};

class TBeschriftung : public TFP_Element {
 public:
  // Codes as the record stores them.
  enum TAlignment : uint8_t { AlignLeft, AlignRight, AlignCentre };

  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  // Cut to 60 characters.
  void SetText(const QString& value);

  QString Text;
  TAlignment Alignment = AlignLeft;
  TFont Font;

 protected:
  void Paint(TCanvas& canvas) override;
};

class TFlaeche : public TFP_Element {
 public:
  // Codes as the record stores them.
  enum TShapeKind : uint8_t {
    Rectangle, Square, RoundRect, RoundSquare, Ellipse, Circle
  };

  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  TShapeKind ShapeKind = Rectangle;
  TColor BrushColour = 0xFFFFFF;
  TColor PenColour = 0x000000;
  int32_t PenWidth = 1;

 protected:
  void Paint(TCanvas& canvas) override;
};

class TLogo : public TFP_Element {
 public:
  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void EditFrame() override;

  // Loads the picture named by Dateiname, looked up in the data folders; the placeholder when
  // there is none. The stored name itself stays as it is: a file found elsewhere on this
  // machine must not turn into that machine's path in the next save.
  void LoadPicture();
  // A 40 x 40 white picture with a black frame and both diagonals; the element takes its size.
  void DrawPlaceholder();
  const QImage& Picture() const { return FPicture; }

  QString Dateiname;

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  // The picture size plus twice the frame width.
  void FitToPicture();
  QImage FPicture;
};

void RegisterDecorationClasses();
