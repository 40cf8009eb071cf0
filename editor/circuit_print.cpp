/*
 * Prints the current sheet through the front panel's print preview. Drucken1Click copies the
 * sheet's print settings into the preview, stores them back unless the preview is cancelled, and
 * prints only when the preview answers 6 and a printer is installed. PreviewZoomChange keeps the
 * sheet's zoom and scale in step with the size slider. PrintCircuit fits the sheet into the area,
 * applies the scale and an origin, and paints the components through a scaled canvas mapping.
 */
#include "editor/circuit_print.h"

#include <QPrinter>
#include <cmath>

#include "core/globals.h"
#include "core/printing.h"
#include "core/routines.h"
#include "editor/front_panel_link.h"
#include "editor/open_project.h"
#include "editor/sheet.h"
#include "platform/canvas.h"
#include "platform/printers.h"

// For example, position 150 gives 10 ^ -0.5, about 0.316 of the fitting size.
Extended PrintScaleFor(int32_t sliderPosition) {
  return std::pow(10.0L, Extended(100 - sliderPosition) / 100.0L);
}

void TCircuitPrint::Drucken1Click() {
  TPlatine& sheet = *FProject.CurrentSheet;
  sheet.SelectAll(false);
  QPrinter printer(QPrinter::HighResolution);
  auto selectPrinter = [&] {
    SelectListedPrinter(printer, sheet.PrinterIndex, sheet.PrintOrientation);
  };
  selectPrinter();
  TPrintPreviewSettings settings{sheet.PrintHeadline, sheet.PrintComment, sheet.PrintCentred,
                                 sheet.PrintMonochrome, sheet.PrintZoom,
                                 TPoint{sheet.PreviewOffsetX, sheet.PreviewOffsetY},
                                 sheet.PrinterIndex, sheet.PrintOrientation};
  // Puts the stored zoom's scale on the sheet before the preview draws.
  PreviewZoomChange(settings.Zoom);
  const int32_t result = FrontPanel->ShowPrintPreview(
      printer, settings,
      [this](TCanvas& canvas, QSize box, TPoint& offset, bool centred, bool monochrome) {
        PrintCircuit(canvas, box, &offset, centred, monochrome);
      },
      [this](int32_t zoom) { PreviewZoomChange(zoom); });
  // Answer 2 leaves the sheet's settings as they were.
  if (result == 2) return;
  sheet.PrintOrientation = settings.Orientation;
  sheet.PrinterIndex = settings.PrinterIndex;
  sheet.PrintCentred = settings.Centred;
  sheet.PrintMonochrome = settings.Monochrome;
  sheet.PrintZoom = settings.Zoom;
  sheet.PrintHeadline = settings.Headline;
  sheet.PrintComment = settings.Comment;
  sheet.PreviewOffsetX = settings.PreviewOffset.X;
  sheet.PreviewOffsetY = settings.PreviewOffset.Y;
  PreviewZoomChange(settings.Zoom);
  if (result != 6 || !PrinterInstalled()) return;
  // Selected again because the preview may have changed the printer index and orientation now
  // stored on the sheet.
  selectPrinter();
  PrintCircuitOn(printer);
}

void TCircuitPrint::PrintCircuitOn(QPrinter& printer) {
  PrintPage(printer, QStringLiteral("Kalvoran"), [this](TCanvas& canvas, int32_t w, int32_t h) {
    // A null preview offset makes the print use the offset last stored by the preview.
    PrintCircuit(canvas, QSize(w, h), nullptr, false, FProject.CurrentSheet->PrintMonochrome);
  });
}

void TCircuitPrint::PreviewZoomChange(int32_t position) {
  FProject.CurrentSheet->PrintZoom = position;
  FProject.CurrentSheet->PrintScale = PrintScaleFor(position);
}

void TCircuitPrint::PrintCircuit(TCanvas& canvas, QSize area, TPoint* previewOffset,
                                 bool centred, bool blackWhite) {
  TPlatine& sheet = *FProject.CurrentSheet;
  TRect r{};
  sheet.ComponentsRect(false, r);
  // At least 1 keeps the divisions below from dividing by zero on an empty sheet.
  const Extended w = std::max(1, sheet.width()), h = std::max(1, sheet.height());
  // The fitting factor is the smaller of the two axis ratios: a 2000 by 1000 area for a 1000 by
  // 1000 sheet gives 1, then times the slider's scale.
  const Extended s = std::min(area.width() / w, area.height() / h) * sheet.PrintScale;
  int32_t x = sheet.PrintOffsetX, y = sheet.PrintOffsetY;
  if (previewOffset) {
    // The preview offset is in area pixels; dividing by s turns it into sheet units.
    x = RoundHalfEven(previewOffset->X / s);
    y = RoundHalfEven(previewOffset->Y / s);
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.FillRect({0, 0, area.width(), area.height()});
    if (centred) {
      // Chooses the origin that puts the centre of the components' rectangle at the centre of the
      // area, and hands the matching pixel offset back to the preview.
      x = RoundHalfEven(area.width() / 2.0L / s - r.Left - (r.Right - r.Left) / 2.0L);
      y = RoundHalfEven(area.height() / 2.0L / s - r.Top - (r.Bottom - r.Top) / 2.0L);
      *previewOffset = {RoundHalfEven(x * s), RoundHalfEven(y * s)};
    }
    sheet.PrintOffsetX = x;
    sheet.PrintOffsetY = y;
  }
  canvas.SetWindowExt(1000, 1000);
  // Every 1000 sheet units map to s * 1000 device units, so the drawing is scaled by s.
  canvas.SetViewportExt(RoundHalfEven(s * 1000), RoundHalfEven(s * 1000));
  canvas.SetWindowOrg(0, 0);
  canvas.SetViewportOrg(RoundHalfEven(x * s), RoundHalfEven(y * s));
  canvas.SetClipRect(canvas.DPtoLP(TRect{0, 0, area.width(), area.height()}));
  sheet.PrintBlackAndWhite = blackWhite;
  UseGradients = !blackWhite;
  sheet.PaintComponents(canvas);
  // Restored after painting so later drawing is again in colour with gradients.
  sheet.PrintBlackAndWhite = false;
  UseGradients = true;
  canvas.ResetMapping();
}
