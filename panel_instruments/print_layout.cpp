/*
 * Scales and places an instrument's page for the print preview and the printer. Both mappings fit
 * the element's reference size into the available area, multiply by the zoom and move the origin,
 * so PaintPage can draw in element pixels. The preview dialog keeps the paper offset in screen
 * pixels, while PageOrigin holds the same place in page units. PrintPreview restores every setting
 * when cancelled and takes the dialog's settings when accepted. The settings are stored through
 * one field list for both reading and writing.
 */
#include "panel_instruments/print_layout.h"

#include <QCheckBox>
#include <QPrinter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/printing.h"
#include "core/routines.h"
#include "core/stream.h"
#include "core/stored_fields.h"
#include "panel/print_preview.h"
#include "platform/canvas.h"
#include "platform/printers.h"

double TPrintSettings::ZoomOf(int32_t position) {
  // Maps the slider position to a zoom factor: 100 gives 1, 0 gives 10, 200 gives 0.1, and 120
  // gives about 0.63.
  return std::pow(10.0, (100 - position) / 100.0);
}

void TPrintSettings::SetZoomPosition(int32_t position) {
  ZoomPosition = position;
  Zoom = ZoomOf(position);
}

namespace {

// Maps the canvas so that one logical unit is r device pixels and origin lies at the top left.
void MapCanvas(TCanvas& canvas, double r, TPoint origin) {
  canvas.ResetMapping();
  canvas.SetViewportOrg(0, 0);
  canvas.SetWindowOrg(-origin.X, -origin.Y);
  canvas.SetWindowExt(100, 100);
  // The window extent of 100 against a viewport of round(r * 100) gives a scale of r with
  // two-decimal precision. The scale is at least 1/100, even when r is close to zero.
  const int32_t extent = std::max(1, RoundHalfEven(r * 100));
  canvas.SetViewportExt(extent, extent);
}

}  // namespace

void TInstrumentPrint::SelectPrinter(QPrinter& printer) const {
  SelectListedPrinter(printer, PrintSettings.PrinterIndex, PrintSettings.Orientation);
}

double TInstrumentPrint::MapPrinterPage(TCanvas& canvas, int32_t pageWidth,
                                        int32_t pageHeight) const {
  const TPoint ref = ReferenceSize();
  const double rw = std::max(1, ref.X), rh = std::max(1, ref.Y);
  const double pw = std::max(1, pageWidth), ph = std::max(1, pageHeight);
  const double n = double(PrintSettings.Comments.size());
  // When the page is relatively wider than the reference, its height limits the scale, with 10
  // units reserved per comment line; otherwise its width does. Example: reference 192 x 192, page
  // 4800 x 6000 and no comments: 25 < 31.25, so r = 25.
  double r = pw / rw >= ph / rh ? ph / (rh + 10 * n) : pw / rw;
  r *= PrintSettings.Zoom;
  MapCanvas(canvas, r, PrintSettings.PageOrigin);
  return r;
}

double TInstrumentPrint::MapPreviewPage(TCanvas& canvas, int32_t previewWidth,
                                        int32_t previewHeight, bool centred) {
  const TPoint ref = ReferenceSize(), drawing = DrawingSize();
  const double rw = std::max(1, ref.X), rh = std::max(1, ref.Y);
  const double pw = std::max(1, previewWidth), ph = std::max(1, previewHeight);
  const double n = double(PrintSettings.Comments.size());
  // Mirrors the printer fit, but with 12 more units of height reserved and the ratios compared
  // strictly the other way round.
  const double r = (ph / rh > pw / rw ? pw / rw : ph / (rh + 10 * n + 12)) * PrintSettings.Zoom;
  TPoint origin{RoundHalfEven(PrintSettings.PaperOffset.X / r),
                RoundHalfEven(PrintSettings.PaperOffset.Y / r)};
  canvas.ResetMapping();
  canvas.Brush = TBrush{clWhite, bsSolid};
  canvas.FillRect({0, 0, previewWidth, previewHeight});
  if (centred) {
    // Centring puts the drawing's middle at the preview's middle and writes the resulting offset
    // back in pixels, so the dialog shows the image where it is drawn.
    origin = {RoundHalfEven(pw / 2 / r - drawing.X / 2.0),
              RoundHalfEven(ph / 2 / r - drawing.Y / 2.0)};
    PrintSettings.PaperOffset = {RoundHalfEven(origin.X * r), RoundHalfEven(origin.Y * r)};
  }
  PrintSettings.PageOrigin = origin;
  MapCanvas(canvas, r, origin);
  return r;
}

void TInstrumentPrint::PreviewPaint(TPreviewDlg* sender, TCanvas& canvas) {
  // The dialog's paper offset is the live one: dragging the image moves it.
  PrintSettings.PaperOffset = sender->ImagePos;
  MapPreviewPage(canvas, sender->pvPaintBox->width(), sender->pvPaintBox->height(),
                 sender->CB_Mitte->isChecked());
  // Hands back the offset, which centring may have changed.
  sender->ImagePos = PrintSettings.PaperOffset;
  PaintPage(canvas, sender->CB_SW->isChecked(), sender->cb_Hintergrund->isChecked());
  canvas.ResetMapping();
}

void TInstrumentPrint::PreviewTextChanged(TPreviewDlg* sender) {
  PrintSettings.Headline = sender->TextDlg->Headline();
  PrintSettings.Comments = sender->TextDlg->Lines();
}

void TInstrumentPrint::PreviewZoomChanged(TPreviewDlg* sender) {
  PrintSettings.SetZoomPosition(sender->ZoomScroller->value());
}

void TInstrumentPrint::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer);
  // A cancelled preview leaves every setting as it was, whatever the preview changed on the way.
  const TPrintSettings before = PrintSettings;
  TPreviewDlg dlg(PrintOwner(), &printer);
  dlg.TextDlg->SetText(PrintSettings.Headline, PrintSettings.Comments);
  dlg.OnPaint = [this](TPreviewDlg* sender, TCanvas& canvas) { PreviewPaint(sender, canvas); };
  dlg.OnBeschriftungChange = [this](TPreviewDlg* sender) { PreviewTextChanged(sender); };
  dlg.OnZoomChange = [this](TPreviewDlg* sender) { PreviewZoomChanged(sender); };
  dlg.CB_Mitte->setChecked(PrintSettings.Centred);
  dlg.CB_SW->setChecked(PrintSettings.BlackWhite);
  dlg.cb_Hintergrund->setChecked(PrintSettings.Background);
  dlg.CB_SW->setEnabled(PageOptionsEnabled());
  dlg.cb_Hintergrund->setEnabled(PageOptionsEnabled());
  dlg.SetZoomPosition(PrintSettings.ZoomPosition);
  dlg.ImagePos = PrintSettings.PaperOffset;
  // Recomputes Zoom from the stored position, so both agree while the preview paints.
  PrintSettings.SetZoomPosition(PrintSettings.ZoomPosition);
  const int result = dlg.Run();
  // Only result 1 and PreviewResultPrint accept; any other result restores the settings saved
  // before the dialog.
  if (result != 1 && result != PreviewResultPrint) {
    PrintSettings = before;
    return;
  }
  PrintSettings.Orientation = dlg.Orientation();
  PrintSettings.PrinterIndex = dlg.PrinterIndex();
  PrintSettings.Centred = dlg.CB_Mitte->isChecked();
  PrintSettings.BlackWhite = dlg.CB_SW->isChecked();
  PrintSettings.Background = dlg.cb_Hintergrund->isChecked();
  PrintSettings.SetZoomPosition(dlg.ZoomScroller->value());
  PrintSettings.Headline = dlg.TextDlg->Headline();
  PrintSettings.Comments = dlg.TextDlg->Lines();
  PrintSettings.PaperOffset = dlg.ImagePos;
  if (result == PreviewResultPrint) PrintNow();
}

void TInstrumentPrint::PrintNow() {
  // Does nothing when no printer is installed.
  if (!PrinterInstalled()) return;
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer);
  PrintOn(printer);
}

bool TInstrumentPrint::PrintOn(QPrinter& printer) {
  // PrintPage calls back with the page size in device pixels, and the page is mapped before it is
  // painted.
  return PrintPage(printer, DocumentTitle(), [this](TCanvas& canvas, int32_t w, int32_t h) {
    MapPrinterPage(canvas, w, h);
    PaintPage(canvas, PrintSettings.BlackWhite, PrintSettings.Background);
  });
}

namespace {
// The print settings in stored order.
template <class Settings>
auto StoredPrintFields(Settings& s) {
  // One tied list serves both WritePrintSettings and ReadPrintSettings, so the two cannot drift
  // apart in order. Adding or moving a field changes the stored record format.
  return std::tie(s.PageOrigin.X, s.PageOrigin.Y, s.PaperOffset.X, s.PaperOffset.Y, s.ZoomPosition,
                  s.Zoom, s.Headline, s.BlackWhite, s.Centred, s.Background, s.PrinterIndex,
                  s.Orientation, s.Comments);
}
}  // namespace

void WritePrintSettings(TWriter& writer, const TPrintSettings& s) {
  WriteStoredFields(writer, StoredPrintFields(s));
}

TPrintSettings ReadPrintSettings(TReader& reader) {
  TPrintSettings s;
  ReadStoredFields(reader, StoredPrintFields(s));
  return s;
}
