#pragma once
// TGraf: the recorder chart. A value axis on the left, a plot area with grid and zero lines, one
// trace per channel drawn over the plot area, a time axis below it, two captions and a playback
// cursor. The chart owns the visible range: SetRange is the one way to change it and keeps the
// plot area, both axes and every trace in step. SetRange never repaints; callers repaint what
// they changed, once.
//
// The plot area draws into a backing image. A full repaint renders grid and traces into it; a
// soft scroll moves its pixels left and draws only the new strip and the newest trace segments,
// so following new data costs a strip, not a picture.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/basic_types.h"
#include "platform/colors.h"

class QLabel;
class QPrinter;
class QRubberBand;
class TCanvas;
class TElementDialog;
class TGraf;
class TKommentar;
class TPreviewDlg;
class TReader;
class TWriter;

enum TTimeMode : uint8_t { tmNone = 0, tmZeit = 1, tmUhrzeit = 2 };

// One recorded point: time (or x), then value (or y).
struct TGrafPoint {
  double X = 0;
  double Y = 0;
};
static_assert(sizeof(TGrafPoint) == 16);

// A range the recorders' dialogs take: one the chart shows as typed, its high end above its low
// end by at least the smallest span the chart scales to.
bool ChartShowsRange(Extended low, Extended high);

// Returned instead of a pixel when a mapped value does not fit the pixel range.
inline constexpr int32_t kXPixelOutside = 2147482646;
inline constexpr int32_t kYPixelOutside = 2147482647;

// The value to be rounded, rounded half to even, or the sentinel when it lies 2147482647 or
// further from 0 (or is not a number).
int32_t ChartPixel(Extended value, int32_t outside);

// Four significant digits, general format, decimal comma ("12,35", "1,235E5").
QString ChartNumberText(Extended value);
// The label of time or x value t: a plain number (tmNone, and tmZeit while lo and hi both lie
// strictly within -60..60), DurationText (tmZeit), or the trimmed time of day of start + t
// seconds (tmUhrzeit).
QString ChartTimeText(TTimeMode mode, Extended t, Extended lo, Extended hi, double startZeit);
// The text of a new comment label: "x=" + number where the axis shows plain numbers, else the
// axis' time text, then " ; y=" + number.
QString CommentText(TTimeMode mode, Extended x, Extended y, Extended lo, Extended hi,
                    double startZeit);

// Spacing search along x. range = |XMax - XMin|; pixels(s) the pixel distance from XMin to
// XMin + s under the drawing control's mapping. forGrid halves the time-regime step once more
// when it is still wider than 40 pixels, so grid lines fall between labelled ticks.
Extended ChooseXSpacing(TTimeMode mode, Extended range,
                        const std::function<int32_t(Extended)>& pixels, bool forGrid);
// Spacing search along y; pixels(s) is the absolute pixel distance from YMin to YMin + s.
Extended ChooseYSpacing(Extended range, const std::function<int32_t(Extended)>& pixels);
// The first tick at or above lo for the spacing step.
Extended FirstTick(Extended lo, Extended step);

// One trace: a view onto points that others own.
class TKurve {
 public:
  std::vector<const TGrafPoint*> Points;  // not owned
  QString Name = QStringLiteral("Kurve");
  QString Unit;
  TColor Color = clRed;
  int32_t PenWidth = 0;
  double XMin = -1.2, XMax = 11.2, YMin = -1.5, YMax = 11.2;

  void SetRange(double xMin, double xMax, double yMin, double yMax);
  int32_t XToPixel(double x, int32_t w) const;
  int32_t YToPixel(double y, int32_t h) const;
  // The polyline through every point; nothing with fewer than 2.
  void Draw(TCanvas& canvas, int32_t w, int32_t h);
  // The polyline through the last n + 1 points; nothing with fewer.
  void DrawLast(TCanvas& canvas, int32_t n, int32_t w, int32_t h);
  // The segments that reach into the pixel columns left..right, for points kept in x order.
  void DrawColumns(TCanvas& canvas, int32_t left, int32_t right, int32_t w, int32_t h);
  // The trace scaled by s onto a printout whose plot area (w x h chart pixels) has its origin
  // at chart pixel (ox, oy).
  void PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, Extended s, int32_t w,
               int32_t h) const;

 private:
  // The polyline through points first..last.
  void DrawRange(TCanvas& canvas, size_t first, size_t last, int32_t w, int32_t h);
  std::vector<TPoint> FPixels;  // reused between paints, grows only
};

// The plot area: the visible range, the grid, the mouse zoom and the cursor read-out.
class TRaster : public QWidget {
 public:
  TRaster(TGraf* graf, QWidget* parent);
  ~TRaster() override;

  Extended XMin = -1.2L, XMax = 11.2L, YMin = -1.5L, YMax = 11.2L;
  Extended XStep = 2, YStep = 5;
  TColor GridColor = clSilver;
  TColor AxisColor = clBlack;
  TColor BackColor = clWhite;  // the parent's colour the area is filled with
  TTimeMode TimeMode = tmZeit;
  double StartZeit = 0;
  bool Locked = false;
  bool ZoomRectDisabled = false;
  QString XText, YText;
  std::function<void()> OnCursor;
  std::function<void()> OnChange;

  int32_t XToPixel(Extended x) const;
  int32_t YToPixel(Extended y) const;
  Extended PixelToX(int32_t col) const;
  Extended PixelToY(int32_t row) const;
  void SetRange(Extended x1, Extended x2, Extended y1, Extended y2);
  void ChooseGrid();

  // Asks for a full repaint of grid and traces.
  void Invalidate();
  // Moves the picture n pixels left and draws the strip and the newest trace segments.
  void Scroll(int32_t n);
  // Draws again only the columns from x1 to x2 (and the width of a pen either side), for traces
  // whose points are kept in x order: a point set between its neighbours changes nothing else.
  void RepaintSpan(Extended x1, Extended x2);
  // The picture as it stands (rendered first if a full repaint is pending).
  const QImage& Picture();

  // Comment labels in creation order, children of the plot panel.
  std::vector<std::unique_ptr<TKommentar>> Comments;
  QTimer DeleteTimer;  // frees deleted labels outside their own events
  // A label for the point under pixel (px, py) of the plot area.
  TKommentar* AddComment(int32_t px, int32_t py);
  void CommentMoved(TKommentar* label);
  void CommentDeleted();
  // The timer's tick: frees the first deleted label; stops once none is left.
  void FreeDeletedComment();
  void ClearComments();
  // Moves every label to its anchor under the current range.
  void PlaceComments();
  // Grid, zero lines, comments and frame scaled by s with the origin at chart pixel (ox, oy).
  void PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
               Extended s) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Render();
  void PaintGrid(TCanvas& canvas);
  void PaintLeaders(TCanvas& canvas);
  void PaintStrip(TCanvas& canvas, int32_t n);
  TGraf* FGraf;
  QImage FImage;
  bool FDirty = true;
  std::unique_ptr<QRubberBand> FBand;
  QPoint FBandOrigin;
};

// What the chart's two axes share: the tick step, the text colour, painting, and the mouse that
// drags the chart's range along the axis.
class TChartScale : public QWidget {
 public:
  double Step;
  TColor TextColor = clBlack;

  virtual void Paint(TCanvas& canvas) = 0;
  virtual void PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
                       Extended s) const = 0;

 protected:
  TChartScale(TGraf* graf, QWidget* parent, Qt::Orientation along, double step);
  // Whether the chart's range along this axis is held; a drag then does nothing.
  virtual bool Locked() const = 0;
  // Moves the chart's range by `delta` pixels along this axis; false when the plot has no extent
  // there yet.
  virtual bool Drag(Qt::KeyboardModifiers shift, int32_t delta) = 0;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  TGraf* FGraf;

 private:
  int32_t Along(const QMouseEvent* event) const;
  Qt::Orientation FAlong;
  bool FDragging = false;
  int32_t FLast = 0;
};

// The time or x axis below the plot area.
class TXScale : public TChartScale {
 public:
  TXScale(TGraf* graf, QWidget* parent);
  double XMin = -1.2, XMax = 11.2;
  TTimeMode Mode = tmZeit;
  double StartZeit = 0;

  int32_t ValueToPixel(double x) const;
  void SetRange(double xMin, double xMax);
  void ChooseStep();
  void Paint(TCanvas& canvas) override;
  void PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
               Extended s) const override;

 protected:
  bool Locked() const override;
  bool Drag(Qt::KeyboardModifiers shift, int32_t delta) override;
};

// The value axis left of the plot area.
class TYScale : public TChartScale {
 public:
  TYScale(TGraf* graf, QWidget* parent);
  double YMin = -1.5, YMax = 11.2;
  TColor BackColor = clBtnFace;

  int32_t ValueToPixel(double y) const;
  void SetRange(double yMin, double yMax);
  void ChooseStep();
  void Paint(TCanvas& canvas) override;
  void PrintTo(TCanvas& canvas, int32_t ox, int32_t oy, bool blackWhite, bool background,
               Extended s) const override;

 protected:
  bool Locked() const override;
  bool Drag(Qt::KeyboardModifiers shift, int32_t delta) override;
};

// What a printout of the chart looks like; the preview edits it, the element record keeps it.
struct TGrafPrintSettings {
  double PrintScale = 1.0;  // from the zoom position
  int32_t PrintZoom = 100;  // 0..200
  bool PrintBlackWhite = false;
  bool PrintCentered = true;
  bool PrintBackground = false;
  int32_t PrinterIndex = -1;      // in the printer list; -1 the default printer
  int32_t PrintOrientation = 0;   // 0 portrait, 1 landscape
  int32_t PrintOffsetX = 0, PrintOffsetY = 0;      // chart pixels on the page
  int32_t PreviewOffsetX = 0, PreviewOffsetY = 0;  // preview pixels
  QString Headline;          // above the plot
  QStringList CommentLines;  // below the plot
};

// The print settings as the chart elements' records hold them (offsets, zoom, scale, headline,
// options, printer, orientation, comment lines). Reading throws EReadError on a line count that
// is negative or beyond the record.
void WriteGrafPrintSettings(TWriter& writer, const TGrafPrintSettings& settings);
TGrafPrintSettings ReadGrafPrintSettings(TReader& reader);

// The chart's colours besides its traces', as the chart elements' dialogs and records hold
// them: grid, zero lines and text.
struct TGrafColors {
  TColor Grid = 0;
  TColor Axis = 0;
  TColor Text = 0;
};
void WriteGrafColors(TWriter& writer, const TGrafColors& colors);
TGrafColors ReadGrafColors(TReader& reader);
// Heading "Farbe", the background and the rows "Raster", "Nulllinien" and "Text".
void AddGrafColorRows(TElementDialog& dialog, TGrafColors& colors);

// Where TGraf::DrawTo draws.
enum class TPrintTarget : uint8_t { Printer, Bitmap, Preview };

class TGraf : public QWidget, public TGrafPrintSettings {
 public:
  explicit TGraf(QWidget* parent = nullptr);
  ~TGraf() override;

  TTimeMode TimeMode() const { return FTimeMode; }
  void SetTimeMode(TTimeMode mode);
  double StartZeit() const { return FStartZeit; }
  void SetStartZeit(double value);

  std::function<void()> OnZoomChanged;
  std::vector<std::unique_ptr<TKurve>> Traces;
  double XLimitLow = -1e33, XLimitHigh = 1e33;
  double YLimitLow = -1e20, YLimitHigh = 1e20;
  bool RunLock = false;
  bool SoftScrolling = true;
  bool AutoZoom = false;
  TColor CaptionColor = clGray;  // unit caption; with SetTextColor also x caption and axes
  // Width of border and bevels around the parts: a border of 4 between a raised and a lowered
  // bevel of 1 each; 0 for a chart without frame.
  int32_t Inset = 6;
  TColor Color = clBtnFace;  // the chart's colour

  QWidget* PlotPanel = nullptr;
  TRaster* Raster = nullptr;
  TYScale* YScale = nullptr;
  QWidget* AxisStrip = nullptr;
  TXScale* XScale = nullptr;
  QLabel* XLabel = nullptr;
  QLabel* UnitLabel = nullptr;
  QWidget* PlayCursor = nullptr;

  void SetRange(double xMin, double xMax, double yMin, double yMax);
  TKurve* AddTrace();
  void ZoomYIn();
  void ZoomYOut();
  void RasterZoomed();
  void SoftScroll(int32_t n);
  // Sets the colour behind plot area and value axis.
  void SetBackColor(TColor color);
  // The colour of both captions and of the axis texts.
  void SetTextColor(TColor color);
  TGrafColors Colors() const;
  void SetColors(const TGrafColors& colors);

  // --- printing and clipboard ---
  void PrintPreview();
  // Prints on the chosen printer; with no printer installed it says so and prints nothing.
  void PrintNow();
  // One document "Plot" on the printer; false (reported) when the printer cannot start.
  bool PrintOn(QPrinter& printer);
  void CopyToClipboard();
  // The chart at its own size, in colour, with filled backgrounds (what the clipboard gets).
  QImage ChartPicture();
  // Zoom position 0..200 to PrintScale 10..0.1.
  void ApplyPrintZoom(int32_t position);
  void PreviewPaint(TPreviewDlg* sender, TCanvas& canvas);
  void PreviewTextChanged(TPreviewDlg* sender);
  // The printout on a page of pageWidth x pageHeight device pixels.
  void DrawTo(TCanvas& canvas, bool blackWhite, bool background, TPrintTarget target,
              int32_t pageWidth, int32_t pageHeight, TPreviewDlg* preview = nullptr);
  // The stored printer (when it still exists) and orientation.
  void SelectPrinter(QPrinter& printer) const;

  // Repaint requests of the parts.
  void RepaintPlot();
  void RepaintXAxis();
  void RepaintYAxis();

  // Axis drags by `delta` pixels: the x axis moves the range, with Shift it zooms; the y axis
  // moves the range, with Shift it stretches. False when the plot has no extent yet.
  bool DragXAxis(Qt::KeyboardModifiers shift, int32_t delta);
  bool DragYAxis(Qt::KeyboardModifiers shift, int32_t delta);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void LayoutParts();
  TTimeMode FTimeMode = tmZeit;
  double FStartZeit = 0;
};
