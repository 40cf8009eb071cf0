// Printing and the clipboard copy of the recorder chart: one drawing routine (TGraf::DrawTo)
// renders the chart scaled onto the printer, the preview or a bitmap.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <cmath>
#include <tuple>

#include "core/globals.h"
#include "core/printing.h"
#include "core/routines.h"
#include "core/stream.h"
#include "core/stored_fields.h"
#include "panel/print_preview.h"
#include "panel_instruments/chart.h"
#include "platform/canvas.h"
#include "platform/printers.h"

void TGraf::SelectPrinter(QPrinter& printer) const {
  SelectListedPrinter(printer, PrinterIndex, PrintOrientation);
}

void TGraf::ApplyPrintZoom(int32_t position) {
  PrintZoom = position;
  // Each 100 steps of zoom position scale by ten: position 200 gives 10^0/10 = 0.1, 100 gives 1,
  // and 0 gives 10.
  PrintScale = std::pow(10.0, (200 - position) / 100.0) / 10;
}

void TGraf::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer);
  // A cancelled preview leaves every setting as it was, whatever it changed on the way.
  const TGrafPrintSettings before = *this;
  TPreviewDlg dlg(this, &printer);
  dlg.TextDlg->SetText(Headline, CommentLines);
  // The preview paints through DrawTo, reading the dialog's current check boxes.
  dlg.OnPaint = [this](TPreviewDlg* sender, TCanvas& canvas) { PreviewPaint(sender, canvas); };
  dlg.OnBeschriftungChange = [this](TPreviewDlg* sender) { PreviewTextChanged(sender); };
  // Zoom changes set PrintScale at once, so the repaint shows the new scale.
  dlg.OnZoomChange = [this](TPreviewDlg* sender) {
    ApplyPrintZoom(sender->ZoomScroller->value());
    sender->Repaint();
  };
  dlg.CB_Mitte->setChecked(PrintCentered);
  dlg.CB_SW->setChecked(PrintBlackWhite);
  dlg.cb_Hintergrund->setChecked(PrintBackground);
  dlg.SetZoomPosition(PrintZoom);
  dlg.ImagePos = {PreviewOffsetX, PreviewOffsetY};
  // The scale is set from the stored zoom before the first preview paint.
  ApplyPrintZoom(PrintZoom);
  const int result = dlg.Run();
  // Both an accepted preview and the print button keep the dialog's settings.
  if (result == 1 || result == PreviewResultPrint) {
    PrintOrientation = dlg.Orientation();
    PrinterIndex = dlg.PrinterIndex();
    PrintCentered = dlg.CB_Mitte->isChecked();
    PrintBlackWhite = dlg.CB_SW->isChecked();
    PrintBackground = dlg.cb_Hintergrund->isChecked();
    ApplyPrintZoom(dlg.ZoomScroller->value());
    Headline = dlg.TextDlg->Headline();
    CommentLines = dlg.TextDlg->Lines();
    PreviewOffsetX = dlg.ImagePos.X;
    PreviewOffsetY = dlg.ImagePos.Y;
  } else {
    // Only the settings base part is assigned back, restoring the texts, offsets and scale changed
    // during the preview.
    static_cast<TGrafPrintSettings&>(*this) = before;
  }
  // Printing follows the storing, so PrintNow uses the accepted settings.
  if (result == PreviewResultPrint) PrintNow();
}

void TGraf::PreviewPaint(TPreviewDlg* sender, TCanvas& canvas) {
  DrawTo(canvas, sender->CB_SW->isChecked(), sender->cb_Hintergrund->isChecked(),
         TPrintTarget::Preview, sender->pvPaintBox->width(), sender->pvPaintBox->height(), sender);
}

// Text edits go straight into the members; a cancelled preview restores them from the saved copy.
void TGraf::PreviewTextChanged(TPreviewDlg* sender) {
  Headline = sender->TextDlg->Headline();
  CommentLines = sender->TextDlg->Lines();
}

void TGraf::PrintNow() {
  // Without an installed printer nothing is printed.
  if (!PrinterInstalled()) return;
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer);
  PrintOn(printer);
}

bool TGraf::PrintOn(QPrinter& printer) {
  return PrintPage(printer, QStringLiteral("Plot"), [this](TCanvas& canvas, int32_t w, int32_t h) {
    DrawTo(canvas, PrintBlackWhite, PrintBackground, TPrintTarget::Printer, w, h);
  });
}

QImage TGraf::ChartPicture() {
  QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  // A bitmap is drawn at scale 1 with no offset, in colour, with background.
  DrawTo(canvas, false, true, TPrintTarget::Bitmap, image.width(), image.height());
  return image;
}

void TGraf::CopyToClipboard() { QApplication::clipboard()->setImage(ChartPicture()); }

void TGraf::DrawTo(TCanvas& canvas, bool blackWhite, bool background, TPrintTarget target,
                   int32_t pageWidth, int32_t pageHeight, TPreviewDlg* preview) {
  // h is the unit label's pixel height, at least 1, and sets the headline and comment line sizes.
  const int32_t h = std::max(1, UnitLabel->font().pixelSize());
  const Extended W = std::max(1, width()), H = std::max(1, height());
  // T is the full height: the chart, one headline line and two thirds of h per comment line;
  // H=400, h=12 and 3 lines give 400+12+24 = 436.
  const Extended T = H + h + Extended((int32_t(CommentLines.size()) * h * 2) / 3);
  const Extended pw = std::max(1, pageWidth), ph = std::max(1, pageHeight);
  Extended s = 1;
  int32_t ox = 0, oy = 0;
  if (target == TPrintTarget::Printer) {
    // A page relatively wider than the chart is fitted by height, including the texts below;
    // otherwise it is fitted by width. With pw=2000, ph=3000, W=500, H=400, 4 < 7.5 picks width,
    // so s = 4 * PrintScale.
    s = (pw / W >= ph / H ? ph / T : pw / W) * PrintScale;
    ox = PrintOffsetX;
    oy = PrintOffsetY;
  } else if (target == TPrintTarget::Preview && preview) {
    s = (ph / H > pw / W ? pw / W : ph / T) * PrintScale;
    // The preview's pixel offset is turned into unscaled units.
    ox = RoundHalfEven(preview->ImagePos.X / s);
    oy = RoundHalfEven(preview->ImagePos.Y / s);
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.FillRect({0, 0, pageWidth, pageHeight});
    // Centring overrides the dragged position and writes it back, so the preview image shows the
    // centred place.
    if (preview->CB_Mitte->isChecked()) {
      ox = RoundHalfEven(pw / 2 / s - (PlotPanel->width() + YScale->width()) / 2.0L);
      oy = RoundHalfEven(ph / 2 / s - PlotPanel->height() / 2.0L);
      preview->ImagePos = {RoundHalfEven(s * ox), RoundHalfEven(s * oy)};
    }
    // The printout lands where the preview shows it.
    PrintOffsetX = ox;
    PrintOffsetY = oy;
  }
  canvas.ResetMapping();
  YScale->PrintTo(canvas, YScale->x() + ox + 2, YScale->y() + oy + 2, blackWhite, background, s);
  XScale->PrintTo(canvas, PlotPanel->x() + ox + 2, PlotPanel->y() + AxisStrip->y() + oy + 2,
                  blackWhite, background, s);
  const int32_t px = PlotPanel->x() + ox + 2, py = PlotPanel->y() + oy + 2;
  Raster->PrintTo(canvas, px, py, blackWhite, background, s);
  // From here on, positions are relative to the plot area's origin.
  const int32_t baseX = RoundHalfEven(px * s), baseY = RoundHalfEven(py * s);
  const int32_t plotW = PlotPanel->width(), plotH = PlotPanel->height();

  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Color = clBlack;
  canvas.Font.Style = fsBold;
  // The headline is bold at h scaled to the page.
  canvas.Font.Height = std::max(1, RoundHalfEven(h * s));
  if (!Headline.isEmpty()) {
    const int32_t unscaled = canvas.TextWidth(Headline);
    // A headline wider than the plot is shrunk in proportion: 600 pixels over a 500 pixel plot
    // scales the height by 500/600.
    if (unscaled > plotW * s)
      canvas.Font.Height =
          std::max(1, RoundHalfEven(canvas.Font.Height * Extended(plotW) * s / unscaled));
    const int32_t tw = canvas.TextWidth(Headline), th = canvas.TextHeight(Headline);
    // The headline is centred over the plot area, one and a half text heights above it.
    canvas.TextOut(baseX + RoundHalfEven((plotW * s - tw) / 2),
                   baseY - RoundHalfEven(th * 1.5L), Headline);
  }
  canvas.Font.Style = 0;
  // Comment lines start at two thirds of h; the loop shrinks the height until the widest line fits
  // the plot width.
  Extended lineHeight = RoundHalfEven(h * 2.0L / 3 * s);
  for (const QString& line : CommentLines) {
    canvas.Font.Height = std::max(1, RoundHalfEven(lineHeight));
    const int32_t lw = canvas.TextWidth(line);
    if (lw > plotW * s) lineHeight = lineHeight * plotW * s / lw;
  }
  canvas.Font.Height = std::max(1, RoundHalfEven(lineHeight));
  // The comment lines are stacked below the plot, line i one plus i text heights under its scaled
  // bottom edge.
  for (qsizetype i = 0; i < CommentLines.size(); ++i) {
    canvas.TextOut(baseX + RoundHalfEven(YScale->x() * s),
                   baseY + RoundHalfEven(canvas.Font.Height * Extended(i + 1) + s * plotH),
                   CommentLines[i]);
  }

  for (const auto& trace : Traces) trace->PrintTo(canvas, px, py, blackWhite, s, Raster->width(), Raster->height());

  // Captions over a filled box of their size.
  canvas.Pen.Style = psClear;
  // The caption box is filled only with the background on and in colour; otherwise the brush is
  // clear.
  canvas.Brush = TBrush{background && !blackWhite ? Raster->BackColor : clWhite,
                        background && !blackWhite ? bsSolid : bsClear};
  const TColor captionColor = blackWhite ? clBlack : CaptionColor;
  auto caption = [&](const QLabel* label, int32_t height, auto place) {
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Style = fsBold;
    canvas.Font.Color = captionColor;
    canvas.Font.Height = std::max(1, RoundHalfEven(height * s));
    const QString text = label->text();
    const int32_t tw = canvas.TextWidth(text), th = canvas.TextHeight(text);
    const TPoint at = place(tw, th);
    // The box is filled only when the brush is solid.
    if (canvas.Brush.Style == bsSolid) canvas.FillRect({at.X, at.Y, at.X + tw, at.Y + th});
    canvas.TextOut(at.X, at.Y, text);
  };
  caption(UnitLabel, h, [&](int32_t, int32_t) {
    // The unit label sits 3 scaled units inside the plot's top-left corner.
    return TPoint{baseX + RoundHalfEven(3 * s), baseY + RoundHalfEven(3 * s)};
  });
  caption(XLabel, XLabel->font().pixelSize(), [&](int32_t tw, int32_t th) {
    // The x label sits 5 scaled units inside the plot's bottom-right corner.
    return TPoint{baseX + RoundHalfEven(plotW * s) - tw - RoundHalfEven(5 * s),
                  baseY + RoundHalfEven(Raster->height() * s) - th - RoundHalfEven(5 * s)};
  });
  canvas.Pen.Style = psSolid;
}

namespace {
// The chart's print settings in stored order.
template <class Settings>
auto StoredGrafPrintFields(Settings& s) {
  // Reading and writing share this one list, so the stored order is defined once; reordering it
  // changes the stored format.
  return std::tie(s.PrintOffsetX, s.PrintOffsetY, s.PreviewOffsetX, s.PreviewOffsetY, s.PrintZoom,
                  s.PrintScale, s.Headline, s.PrintBlackWhite, s.PrintCentered, s.PrintBackground,
                  s.PrinterIndex, s.PrintOrientation, s.CommentLines);
}
}  // namespace

void WriteGrafPrintSettings(TWriter& writer, const TGrafPrintSettings& s) {
  WriteStoredFields(writer, StoredGrafPrintFields(s));
}

TGrafPrintSettings ReadGrafPrintSettings(TReader& reader) {
  TGrafPrintSettings s;
  ReadStoredFields(reader, StoredGrafPrintFields(s));
  return s;
}
