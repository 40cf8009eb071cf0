/*
 * Tests how an instrument's drawing is laid out on a printer page and in the preview: the zoom
 * taken from the scroll position, the scale set by the tighter side, the placement of the drawing,
 * the preview dialog's cancel and OK, and PDF output. `TBlockInstrument` provides the print hooks
 * with a 200 x 100 reference and a 100 x 50 drawing. `Mapped` and `RedBox` find where the red
 * drawing lands under a mapping, so each scale and origin can be read back as a pixel rectangle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "core/routines.h"
#include "panel/print_preview.h"
#include "panel_instruments/print_layout.h"
#include "platform/canvas.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

// Fills the instrument's drawing, 100 x 50 at the origin, red on the canvas as it is mapped.
void FillDrawing(TCanvas& canvas) {
  // The brush is solid pure red, so `RedBox` can find exactly these pixels.
  canvas.Brush = TBrush{clRed, bsSolid};
  canvas.FillRect({0, 0, 100, 50});
}

// An instrument window of 200 x 100 whose display is a 100 x 50 red block at its origin.
class TBlockInstrument : public QWidget, public TInstrumentPrint {
 public:
  TBlockInstrument() { resize(200, 100); }
  // These count and record the calls to `PaintPage`, so tests can see whether and how the page was
  // drawn.
  int Pages = 0;
  bool LastBlackWhite = false, LastBackground = false;

 protected:
  QWidget* PrintOwner() override { return this; }
  QString DocumentTitle() const override { return QStringLiteral("OSC"); }
  TPoint ReferenceSize() const override { return {width(), height()}; }
  TPoint DrawingSize() const override { return {100, 50}; }
  void PaintPage(TCanvas& canvas, bool blackWhite, bool background) override {
    ++Pages;
    LastBlackWhite = blackWhite;
    LastBackground = background;
    // A clear pen leaves no outline, so the red box is exactly the filled 100 x 50 area times the
    // scale.
    canvas.Pen.Style = psClear;
    FillDrawing(canvas);
  }
};

// A w x h image cleared to `background` on which `map` maps the page and the drawing is filled.
QImage Mapped(int w, int h, Qt::GlobalColor background,
              const std::function<void(TCanvas&)>& map) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(background);
  {
    TCanvas canvas(&image);
    map(canvas);
    FillDrawing(canvas);
  }
  return image;
}

// Returns the bounding box of all pure red pixels, or an empty `QRect` when there are none.
QRect RedBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(255, 0, 0)) box |= QRect(x, y, 1, 1);
  return box;
}

class PrintLayout : public ::testing::Test {
 protected:
  // Every test builds instrument widgets, which need the instruments set up first.
  void SetUp() override { InstrumentsReady(); }
};

}  // namespace

TEST_F(PrintLayout, ZoomFollowsTheScrollPosition) {
  const struct {
    int position;
    double zoom;
  } cases[] = {{0, 10.0}, {100, 1.0}, {200, 0.1}, {120, std::pow(10.0, -0.2)}};
  for (const auto& c : cases) {
    TPrintSettings s;
    s.SetZoomPosition(c.position);
    EXPECT_NEAR(s.Zoom, c.zoom, 1e-12) << c.position;
  }
}

TEST_F(PrintLayout, PrinterPageIsScaledByTheTighterSideAndPlacedAtThePageOrigin) {
  TBlockInstrument inst;
  inst.PrintSettings.SetZoomPosition(100);
  inst.PrintSettings.PageOrigin = {10, 20};
  // A page wider than the window's proportions: its height sets the scale, less the comments.
  const QImage wide = Mapped(1000, 300, Qt::white, [&](TCanvas& canvas) {
    // For the 1000 x 300 page the width ratio is 1000 / 200 = 5 and the height ratio is 300 / 100
    // = 3. The smaller ratio, 3, wins.
    EXPECT_DOUBLE_EQ(inst.MapPrinterPage(canvas, 1000, 300), 3.0);
    inst.PrintSettings.Comments = {"a", "b"};
    // With two comment lines the reference height becomes 120, so the scale is 300 / 120 = 2.5.
    EXPECT_DOUBLE_EQ(inst.MapPrinterPage(canvas, 1000, 300), 300.0 / 120);
    inst.PrintSettings.Comments.clear();
    inst.MapPrinterPage(canvas, 1000, 300);
  });
  // The origin (10, 20) times 3 gives (30, 60), and the 100 x 50 drawing becomes 300 x 150.
  EXPECT_EQ(RedBox(wide), QRect(30, 60, 300, 150));
  // A tall page: its width sets the scale, comments do not matter.
  QImage tall(400, 1000, QImage::Format_RGB32);
  TCanvas canvas(&tall);
  inst.PrintSettings.Comments = {"a", "b"};
  inst.PrintSettings.SetZoomPosition(200);
  // 400 / 200 = 2, multiplied by the zoom of 0.1 at position 200, gives 0.2.
  EXPECT_NEAR(inst.MapPrinterPage(canvas, 400, 1000), 0.2, 1e-12);
}

TEST_F(PrintLayout, CentredPreviewPlacesTheDrawingInTheMiddleAndTheNextPrintUsesIt) {
  TBlockInstrument inst;
  inst.PrintSettings.SetZoomPosition(100);
  inst.PrintSettings.PaperOffset = {3, 4};
  // Taller than the window's proportions: r = 400 / 200.
  const QImage preview = Mapped(400, 600, Qt::black, [&](TCanvas& canvas) {
    // The ratios are 400 / 200 = 2 and 600 / 100 = 6, so r = 2.
    EXPECT_DOUBLE_EQ(inst.MapPreviewPage(canvas, 400, 600, true), 2.0);
  });
  // The drawing is 200 x 100 at r = 2. Centred in 400 x 600, its top-left corner is at (100, 250).
  EXPECT_EQ(RedBox(preview), QRect(100, 250, 200, 100));
  EXPECT_EQ(preview.pixel(0, 0), qRgb(255, 255, 255)) << "the preview is cleared to white";
  // Centring writes back both values: the page origin in drawing units (100 / 2, 250 / 2) and the
  // paper offset in preview pixels.
  EXPECT_EQ(inst.PrintSettings.PageOrigin, (TPoint{50, 125}));
  EXPECT_EQ(inst.PrintSettings.PaperOffset, (TPoint{100, 250}));

  // Not centred: the origin comes from the paper offset; a wide preview leaves room for the
  // comment lines and 12 more units.
  inst.PrintSettings.PaperOffset = {40, 10};
  QImage wide(800, 300, QImage::Format_RGB32);
  TCanvas canvas(&wide);
  const double r = inst.MapPreviewPage(canvas, 800, 300, false);
  // The reference height is 100 + 12 with no comments, giving 300 / 112. The width ratio of 4 is
  // larger, so it does not apply.
  EXPECT_DOUBLE_EQ(r, 300.0 / 112);
  // The origin is the paper offset divided by r, rounded half to even.
  EXPECT_EQ(inst.PrintSettings.PageOrigin, (TPoint{RoundHalfEven(40 / r), RoundHalfEven(10 / r)}));
}

TEST_F(PrintLayout, CancelledPreviewRestoresEverySettingOkKeepsThem) {
  TBlockInstrument inst;
  inst.show();
  TPrintSettings& s = inst.PrintSettings;
  s.Headline = "alt";
  s.Comments = {"eins"};
  s.SetZoomPosition(120);
  s.Centred = true;
  s.PaperOffset = {7, 8};
  s.PageOrigin = {1, 2};
  s.PrinterIndex = -1;
  // A copy taken before the dialog opens, compared after cancel to show nothing leaked.
  const TPrintSettings before = s;
  // The callback runs once the preview dialog is modal. `ran` reports whether it ran.
  auto ran = WhenModal<TPreviewDlg>([&](TPreviewDlg* d) {
    EXPECT_EQ(d->TextDlg->Headline(), "alt");
    EXPECT_EQ(d->ZoomScroller->value(), 120);
    EXPECT_TRUE(d->CB_Mitte->isChecked());
    d->ZoomScroller->setValue(40);
    d->CB_SW->setChecked(true);
    d->cb_Hintergrund->setChecked(true);
    d->TextDlg->SetText("neu", {"x", "y"});
    d->OnBeschriftungChange(d);
    d->ImagePos = {90, 91};
    QImage box(300, 400, QImage::Format_RGB32);
    TCanvas canvas(&box);
    // Draws the preview once while the changed values are in place, so cancel must undo them
    // afterwards.
    inst.PreviewPaint(d, canvas);
    d->CancelBtn->click();
  });
  inst.PrintPreview();
  ASSERT_TRUE(*ran);
  EXPECT_GT(inst.Pages, 0) << "the preview drew the page";
  EXPECT_TRUE(s == before);

  ran = WhenModal<TPreviewDlg>([&](TPreviewDlg* d) {
    d->ZoomScroller->setValue(100);
    d->CB_Mitte->setChecked(false);
    d->CB_SW->setChecked(true);
    d->TextDlg->SetText("neu", {"x", "y"});
    d->ImagePos = {30, 40};
    d->OKBtn->click();
  });
  inst.PrintPreview();
  ASSERT_TRUE(*ran);
  EXPECT_EQ(s.ZoomPosition, 100);
  // OK applies position 100, which gives a zoom of exactly 1.
  EXPECT_DOUBLE_EQ(s.Zoom, 1.0);
  EXPECT_FALSE(s.Centred);
  EXPECT_TRUE(s.BlackWhite);
  EXPECT_EQ(s.Headline, "neu");
  EXPECT_EQ(s.Comments, QStringList({"x", "y"}));
  EXPECT_EQ(s.PaperOffset, (TPoint{30, 40}));
}

TEST_F(PrintLayout, PrintButtonWithoutPrinterSaysSoAndPrintsNothing) {
  // The message only appears when there is no printer, so the test cannot run on a machine that
  // has one.
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
  // Language 1 gives the English message text. It is set back to 0 at the end.
  Language = 1;
  TBlockInstrument inst;
  inst.show();
  TDialogScript script;
  script.ExpectMessage("No printer is installed.", IDOK);
  auto ran = WhenModal<TPreviewDlg>([](TPreviewDlg* d) { d->PrintBtn->click(); });
  inst.PrintPreview();
  EXPECT_TRUE(*ran);
  EXPECT_TRUE(script.Done());
  Language = 0;
}

TEST_F(PrintLayout, PrintsOnePdfPageWithTheDocumentTitleAndSettings) {
  QTemporaryDir dir;
  const QString path = dir.filePath("osc.pdf");
  TBlockInstrument inst;
  inst.PrintSettings.BlackWhite = true;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  ASSERT_TRUE(inst.PrintOn(printer));
  EXPECT_EQ(printer.docName(), "OSC");
  EXPECT_TRUE(inst.LastBlackWhite);
  EXPECT_FALSE(inst.LastBackground);
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // `[^s]` excludes "/Pages", so only single page objects are counted.
  EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
}
