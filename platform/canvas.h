#pragma once
// The drawing surface every component, wire and front-panel element paints on. It keeps the
// coordinate rules the drawing code was written for: logical units mapped to device pixels by a
// window/viewport pair, rectangles that exclude their right and bottom edge, lines that exclude
// their last point, text placed by the top-left corner of its cell and font heights after the
// Windows rule (negative: character height, positive: cell height).
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <initializer_list>
#include <memory>
#include <span>

#include "platform/basic_types.h"
#include "platform/colors.h"

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

// Font style set: combine with |, e.g. fsBold | fsItalic; 0 is regular.
enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

struct TPen {
  TColor Color = clBlack;
  int32_t Width = 1;  // logical units; 0 and anything thinner than a pixel draw 1 pixel wide
  TPenStyle Style = psSolid;  // broken styles apply only to pens of width 0 or 1
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;  // bsClear: shapes stay unfilled and text has no background
};

struct TFont {
  QString Name = QStringLiteral("MS Sans Serif");
  int32_t Height = -11;  // logical units: < 0 character height, > 0 cell height, 0 default
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  int32_t Orientation = 0;  // tenths of degrees, counter-clockwise about the text origin
  // Points at 96 pixels per inch, the screen resolution the stored sizes assume.
  int32_t Size() const;
  void SetSize(int32_t points);
};

// The installed font family that stands in for a Windows font name (Arial -> Liberation Sans,
// Times New Roman -> Liberation Serif, Courier New -> Liberation Mono); others are kept.
QString MapFontName(const QString& name);
// A Qt font for widgets: the height taken as device pixels.
QFont ToQFont(const TFont& font);

class TCanvas {
 public:
  // Paints on the device (a QImage, or a QWidget from inside its paintEvent) until destroyed.
  explicit TCanvas(QPaintDevice* device);
  // Paints through a painter the caller owns (printing); the painter stays active.
  explicit TCanvas(QPainter* painter);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Mapping: device = (logical - WindowOrg) * ViewportExt / WindowExt + ViewportOrg, rounded to
  // the nearest pixel. The default is one logical unit per pixel.
  void SetWindowOrg(int32_t x, int32_t y);
  void SetWindowExt(int32_t cx, int32_t cy);
  void SetViewportOrg(int32_t x, int32_t y);
  void SetViewportExt(int32_t cx, int32_t cy);
  void ResetMapping();
  TPoint LPtoDP(TPoint p) const;
  TPoint DPtoLP(TPoint p) const;
  TRect LPtoDP(const TRect& r) const;
  TRect DPtoLP(const TRect& r) const;

  // Clipping in logical units. A widget's paintEvent passes its update rectangle here, so that
  // ClipRect() tells the drawing code what needs painting; without a clip it is the device.
  void SetClipRect(const TRect& r);
  void ResetClip();
  TRect ClipRect() const;

  TPoint PenPos() const { return PenPos_; }
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);  // the end point itself is not drawn
  void Polyline(std::span<const TPoint> points);
  void Polyline(std::initializer_list<TPoint> points) {
    Polyline(std::span(points.begin(), points.size()));
  }
  void Polygon(std::span<const TPoint> points);  // filled alternately, outlined with the pen
  void Polygon(std::initializer_list<TPoint> points) {
    Polygon(std::span(points.begin(), points.size()));
  }
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                 int32_t cornerHeight);
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);  // brush only, no outline
  // Two-colour gradient over r: from a at the left to b at the right, or top to bottom.
  void GradientFill(const TRect& r, TColor a, TColor b, bool horizontal);
  // The image's pixel size taken as logical units, top-left at (x, y).
  void Draw(int32_t x, int32_t y, const QImage& image);
  void StretchDraw(const TRect& r, const QImage& image);

  // Text with the top-left corner of its cell at (x, y), turned by Font.Orientation; its cell is
  // filled with the brush unless the brush is clear.
  void TextOut(int32_t x, int32_t y, const QString& text);
  int32_t TextWidth(const QString& text) const;   // logical units
  int32_t TextHeight(const QString& text) const;  // cell height, logical units

  QPainter& Painter() { return *Painter_; }

 private:
  QPointF DevicePoint(TPoint p) const;  // pixel centre of a mapped point
  QFont DeviceFont() const;
  int32_t DeviceLength(int32_t logical, bool horizontal) const;
  int32_t LogicalLength(double device, bool horizontal) const;
  QPen DevicePen() const;
  void PrepareFill();
  void PreparePen();

  std::unique_ptr<QPainter> OwnPainter_;
  QPainter* Painter_ = nullptr;
  TPoint PenPos_;
  TPoint WindowOrg_, ViewportOrg_;
  TPoint WindowExt_{1, 1}, ViewportExt_{1, 1};
  bool Clipped_ = false;
};
