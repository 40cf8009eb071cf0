/*
 * Tests how a chart is printed and exported: the print zoom slider, the clipboard picture,
 * black-and-white output, fitting to a page, one-page PDF output and the print preview dialog.
 * PrintHost builds a chart with a yellow background, a red ramp of eleven points and one comment;
 * Page draws the chart onto a white image with the printer target. Drawn and AllGrey inspect the
 * result by its non-white and its colour pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "core/routines.h"
#include "panel/print_preview.h"
#include "panel_instruments/chart.h"
#include "panel_instruments/chart_comments.h"
#include "platform/canvas.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/instrument_fixtures.h"

namespace {

// A frameless chart of 318 x 175 pixels with a yellow background, one red ramp and a comment.
struct PrintHost : TChartHost {
  // The trace stores pointers into this vector, so it must live as long as the host and must not
  // grow after those pointers are taken.
  std::vector<TGrafPoint> points;

  PrintHost() : TChartHost(288, 150) {
    Show();
    graf->SetBackColor(clYellow);
    graf->SetRange(0, 10, 0, 10);
    for (int i = 0; i <= 10; ++i) points.push_back({double(i), double(i)});
    TKurve* trace = graf->AddTrace();
    trace->Color = clRed;
    trace->PenWidth = 2;
    // All eleven points are pushed before any address is taken, so these pointers stay valid.
    for (const TGrafPoint& p : points) trace->Points.push_back(&p);
    graf->Raster->AddComment(100, 40);
  }

  QImage Page(int w, int h, bool blackWhite, bool background) {
    QImage page(w, h, QImage::Format_RGB32);
    // A white start lets Drawn find everything the chart drew.
    page.fill(Qt::white);
    TCanvas canvas(&page);
    graf->DrawTo(canvas, blackWhite, background, TPrintTarget::Printer, w, h);
    return page;
  }
};

// Bounding box of all non-white pixels; an empty QRect if nothing was drawn.
QRect Drawn(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

// True when every pixel has equal red, green and blue parts, that is, the image holds only greys.
bool AllGrey(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const Rgb p = At(image, x, y);
      if (p.R != p.G || p.G != p.B) return false;
    }
  return true;
}

}  // namespace

// The pairs fit scale = 10^((100 - position) / 100): 100 gives 1, 0 gives 10, 200 gives 0.1 and
// 150 gives about 0.316.
TEST(ChartPrint, ZoomPositionGivesThePrintScale) {
  PrintHost h;
  for (auto [position, scale] : {std::pair{100, 1.0}, {0, 10.0}, {200, 0.1}, {150, 0.1 * std::pow(10.0, 0.5)}}) {
    h.graf->ApplyPrintZoom(position);
    EXPECT_NEAR(h.graf->PrintScale, scale, 1e-12) << position;
    EXPECT_EQ(h.graf->PrintZoom, position);
  }
}

TEST(ChartPrint, ClipboardCopyIsTheChartInColourWithBackgrounds) {
  PrintHost h;
  const QImage picture = h.graf->ChartPicture();
  EXPECT_EQ(picture.size(), h.graf->size());
  EXPECT_GT(CountColour(picture, Of(clYellow)), 20000);
  EXPECT_GT(CountColour(picture, Of(clRed)), 100);
  h.graf->CopyToClipboard();
  const QImage copied = QApplication::clipboard()->image();
  // Without a clipboard service the copied image is null and the rest of the check is skipped.
  if (copied.isNull()) GTEST_SKIP() << "no clipboard on this platform";
  EXPECT_EQ(copied.size(), h.graf->size());
}

TEST(ChartPrint, BlackAndWhiteDrawsEverythingBlackWithoutBackground) {
  PrintHost h;
  h.graf->Headline = "Versuch";
  const QImage colour = h.Page(800, 600, false, true);
  EXPECT_GT(CountColour(colour, Of(clYellow)), 1000);
  EXPECT_GT(CountColour(colour, Of(clRed)), 100);
  const QImage bw = h.Page(800, 600, true, true);
  // In black and white the yellow and the red are gone, and at least 500 pixels come out pure
  // black.
  EXPECT_TRUE(AllGrey(bw));
  EXPECT_GT(CountColour(bw, {0, 0, 0}), 500);
}

TEST(ChartPrint, WidePagesAreFilledByHeightNarrowOnesByWidth) {
  PrintHost h;
  h.graf->CommentLines = {"eins", "zwei", "drei", "vier", "fünf", "sechs"};
  const int H = h.graf->height(), W = h.graf->width();
  const int unit = h.graf->UnitLabel->font().pixelSize();
  // Total height to fit: chart, one unit for the headline and two thirds of a unit per comment
  // line; six lines add four units.
  const double T = H + unit + (6 * unit * 2) / 3;

  // Wider than the chart: the height of chart, headline and comment lines fills the page.
  const QImage wide = h.Page(3000, 500, true, false);
  // On a wide page the height limits the scale, so the drawing is only about (W + 2) * 500 / T
  // wide and stays in the left half.
  const double sWide = 500 / T;
  const QRect a = Drawn(wide);
  EXPECT_LE(a.bottom(), 500);
  EXPECT_NEAR(a.right(), (W + 2) * sWide, 8 * sWide);
  EXPECT_LT(a.right(), 3000 / 2);

  // Narrower: the chart's width fills the page.
  const QImage narrow = h.Page(500, 3000, true, false);
  // On a tall page the width limits the scale instead, and the drawing ends well above half the
  // page height.
  const double sNarrow = 500.0 / W;
  const QRect b = Drawn(narrow);
  EXPECT_NEAR(b.right(), (W + 2) * sNarrow, 8 * sNarrow);
  EXPECT_LT(b.bottom(), 3000 / 2);
}

TEST(ChartPrint, PrintsOnePagePdf) {
  PrintHost h;
  QTemporaryDir dir;
  const QString path = dir.filePath("plot.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  ASSERT_TRUE(h.graf->PrintOn(printer));
  EXPECT_EQ(printer.docName(), "Plot");
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // "/Page" not followed by "s" excludes the "/Pages" tree node, so exactly one page object must
  // be present.
  EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
}

TEST(ChartPrint, PreviewCancelRestoresEverySettingAndOkKeepsThem) {
  PrintHost h;
  TGraf& g = *h.graf;
  g.ApplyPrintZoom(120);
  g.PrintCentered = true;
  g.Headline = "alt";
  // Copies only the print settings part of the chart, for comparison after Cancel.
  const TGrafPrintSettings before = g;
  auto ran = WhenModal<TPreviewDlg>([](TPreviewDlg* d) {
    d->ZoomScroller->setValue(40);
    d->CB_SW->setChecked(true);
    d->CB_Mitte->setChecked(false);
    d->TextDlg->SetText("neu", {"x"});
    // The change handler is called only when the dialog has one set.
    if (d->OnBeschriftungChange) d->OnBeschriftungChange(d);
    d->ImagePos = {33, 44};
    d->Repaint();
    QApplication::processEvents();
    d->CancelBtn->click();
  });
  g.PrintPreview();
  EXPECT_TRUE(*ran);
  EXPECT_EQ(g.PrintZoom, before.PrintZoom);
  EXPECT_EQ(g.PrintScale, before.PrintScale);
  EXPECT_EQ(g.PrintBlackWhite, before.PrintBlackWhite);
  EXPECT_EQ(g.PrintCentered, before.PrintCentered);
  EXPECT_EQ(g.Headline, "alt");
  EXPECT_TRUE(g.CommentLines.isEmpty());
  EXPECT_EQ(g.PrintOffsetX, before.PrintOffsetX);

  // Centred: the preview shows the chart in the middle and the printout takes that place.
  ran = WhenModal<TPreviewDlg>([&](TPreviewDlg* d) {
    d->ImagePos = {5, 5};
    d->ZoomScroller->setValue(120);
    d->pvPaintBox->resize(400, 600);
    QImage box(400, 600, QImage::Format_RGB32);
    TCanvas canvas(&box);
    g.PreviewPaint(d, canvas);
    // The page is relatively taller than the chart: its width sets the scale.
    const double s = 400.0 / g.width() * g.PrintScale;
    // Centring puts the image origin at half the box minus half the scaled plot width plus y-scale
    // width, and half the scaled plot height vertically.
    EXPECT_NEAR(d->ImagePos.X, 200 - s * (g.PlotPanel->width() + g.YScale->width()) / 2, 2);
    EXPECT_NEAR(d->ImagePos.Y, 300 - s * g.PlotPanel->height() / 2, 2);
    // The stored offset is the preview position converted back to chart pixels, rounded half to
    // even.
    EXPECT_EQ(g.PrintOffsetX, RoundHalfEven(d->ImagePos.X / s));
    d->CB_SW->setChecked(true);
    d->OKBtn->click();
  });
  g.PrintPreview();
  EXPECT_TRUE(*ran);
  EXPECT_EQ(g.PrintZoom, 120);
  EXPECT_TRUE(g.PrintBlackWhite);
  EXPECT_GT(g.PrintOffsetX, 0);
}
