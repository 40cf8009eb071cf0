#pragma once
// TStiftplotter: the pen plotter element. Its component moves a pen in user units inside x and
// y ranges and lifts or lowers it; a lowered pen leaves a line on a paper bitmap. Old lines can
// fade towards the background (afterglow). The paper can be cleared, copied, saved as a JPEG or
// BMP picture (by hand or automatically into the program's "Data" folder) and printed.
//
// The drawing lives only in the bitmap: the cycle draws one line segment into it and marks that
// rectangle for repainting, so a moving pen costs a short line, not a picture.
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "panel/element.h"
#include "panel_instruments/print_layout.h"
#include "platform/colors.h"

class QMenu;

class TStiftplotter : public TFP_Element, public TInstrumentPrint {
 public:
  TStiftplotter();
  ~TStiftplotter() override;
  void Create() override;

  QWidget* Paper = nullptr;   // shows the bitmap; mouse input goes to the element
  QWidget* Marker = nullptr;  // the pen position, a child of the paper
  QMenu* PopupMenu = nullptr;
  QImage Bitmap;              // the drawing, as large as the paper

  Extended PenX = 0, PenY = 0;
  Extended XMin = -10, XMax = 10, YMin = -10, YMax = 10;
  bool PenDown = false;
  std::array<uint8_t, 3> PenColor{};  // red, green, blue
  uint8_t PenWidth = 0;
  int32_t Fade = 0;  // 0..254
  TPoint LastPoint{};
  bool PenValid = false;
  uint8_t GridKind = 1;  // 0 none, 1 cartesian, 2 polar
  bool GridInFront = false;
  bool CentreLineX = true, CentreLineY = true;
  TColor GridColor = clSilver;
  TColor TextColor = clBlack;
  QString UnitX = QStringLiteral("V"), UnitY = QStringLiteral("V");
  bool ShowTop = true, ShowBottom = true, ShowLeft = true, ShowRight = true;
  // Captions of XMin, XMax, YMin, YMax as the record holds them, and the ones last drawn,
  // which follow the ranges of a run.
  std::array<QString, 4> Captions, CaptionCopies;
  uint8_t ExportFormat = 0;  // 0 JPEG, 1 BMP

  // The component's pen state: position, ranges, pen, colour, width, afterglow and marker.
  void SetPenState(Extended x, Extended y, Extended xmin, Extended xmax, Extended ymin,
                   Extended ymax, bool down, uint8_t red, uint8_t green, uint8_t blue,
                   uint8_t width, int32_t fade, bool markerVisible);
  void MovePen();
  void ClearPaper();
  void FadeTick();

  void DrawBackground();
  void DrawGrid();
  void DrawCaptions();
  // A copy of the paper.
  QImage Snapshot() const;
  void CopyToClipboard();
  // Saves the snapshot as JPEG or BMP by ExportFormat; false (reported) when not written.
  bool ExportTo(const QString& fileName);
  // The file an automatic save writes now: hint, date and time in the "Data" folder; a name
  // already in use gets " (2)", " (3)" ... so that two saves in one second both stay.
  QString AutoSaveFileName() const;
  bool AutoSave();
  // The save dialog by ExportFormat, then ExportTo.
  void SaveWithDialog();

  // The page: headline, comment lines below the element's height, the paper picture.
  void PaintPage(TCanvas& canvas, bool blackWhite, bool background) override;
  void DrawPageImage(TCanvas& canvas);

  // Pop-up menu tags: 1 copy, 2 reset, 3 save as, 4 print.
  void MenuClick(int32_t tag);
  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

 protected:
  QWidget* PrintOwner() override { return this; }
  QString DocumentTitle() const override { return QStringLiteral("Plot"); }
  TPoint ReferenceSize() const override { return {width(), height()}; }
  TPoint DrawingSize() const override { return {width(), height()}; }
  bool PageOptionsEnabled() const override { return false; }
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void LayoutPaper();
  // The ranges and units the captions were last built from.
  std::array<Extended, 4> FCaptionRange{};
  QString FCaptionUnitX, FCaptionUnitY;
  // The pen pixel of a position inside the ranges.
  TPoint PenPixel() const;
};

void RegisterPenPlotterClasses();
