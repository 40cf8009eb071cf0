#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "core/stream.h"
#include "panel_instruments/pen_plotter.h"
#include "platform/canvas.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/support/clock_at.h"
#include "tests/support/dialog_script.h"
#include "tests/support/temp_exe_dir.h"

namespace {

constexpr TColor kPen = 0x0000FF;  // red

void Pen(TStiftplotter& p, Extended x, Extended y, bool down, int32_t fade = 0,
         Extended range = 10, uint8_t width = 0);

// A 192 x 192 plotter (its paper 190 x 190 inside the bevel), its pen lifted at the centre as
// a run starts it: the first move draws the captions of the default ranges on a clear paper.
std::unique_ptr<TStiftplotter> Plotter() {
  auto p = NewInstrument<TStiftplotter>("TStiftplotter");
  p->show();
  QApplication::processEvents();
  Pen(*p, 0, 0, false);
  return p;
}

void Pen(TStiftplotter& p, Extended x, Extended y, bool down, int32_t fade, Extended range,
         uint8_t width) {
  p.SetPenState(x, y, -range, range, -range, range, down, 255, 0, 0, width, fade, true);
  p.MovePen();
}

bool Inked(const TStiftplotter& p, int x, int y) { return At(p.Bitmap, x, y) == Of(kPen); }

}  // namespace

TEST(PenPlotter, ALoweredPenDrawsFromTheCentreToTheCorner) {
  auto p = Plotter();
  ASSERT_EQ(p->Bitmap.size(), QSize(190, 190));
  Pen(*p, 0, 0, true);
  EXPECT_EQ(p->LastPoint.X, 95);
  Pen(*p, 10, 10, true);
  EXPECT_EQ(p->LastPoint.X, 190);
  EXPECT_EQ(p->LastPoint.Y, 0);
  for (int i : {100, 120, 150, 180}) EXPECT_TRUE(Inked(*p, i, 190 - i)) << i;
  EXPECT_FALSE(Inked(*p, 60, 130));  // nothing towards the other corner
  EXPECT_EQ(p->Marker->pos(), QPoint(187, -3));
}

TEST(PenPlotter, APointOutsideTheRangesBreaksTheLine) {
  auto p = Plotter();
  Pen(*p, -5, -5, true);
  Pen(*p, 20, 0, true);  // outside
  EXPECT_FALSE(p->PenValid);
  Pen(*p, 5, 5, true);  // starts a new line
  EXPECT_TRUE(p->PenValid);
  EXPECT_FALSE(Inked(*p, 95, 95));  // the middle of the would-be line stays clean

  // A position or range that is not a number is ignored: no line, no change.
  const TPoint last = p->LastPoint;
  Pen(*p, std::nan(""), 0, true);
  p->SetPenState(0, 0, std::nan(""), 10, -10, 10, true, 255, 0, 0, 0, 0, true);
  p->MovePen();
  EXPECT_EQ(p->LastPoint.X, last.X);
  EXPECT_TRUE(p->PenValid);
  EXPECT_FALSE(Inked(*p, 0, 0));
}

TEST(PenPlotter, ARangeChangeClearsThePaperOnlyWithoutAfterglow) {
  auto p = Plotter();
  Pen(*p, -5, 0, true);
  Pen(*p, 5, 0, true);
  ASSERT_TRUE(Inked(*p, 95, 95 - 1) || Inked(*p, 95, 95) || Inked(*p, 100, 95));
  const QImage drawn = p->Bitmap;
  Pen(*p, 0, 0, false, /*fade=*/10, /*range=*/20);  // new range, afterglow on: kept
  EXPECT_TRUE(Inked(*p, 100, 95));
  EXPECT_EQ(p->CaptionCopies[1], "20V");
  Pen(*p, 0, 0, false, /*fade=*/0, /*range=*/5);  // new range, no afterglow: cleared
  EXPECT_FALSE(Inked(*p, 100, 95));
  EXPECT_EQ(p->CaptionCopies[0], "-5V");
  // The run's captions are drawn, not stored: the record keeps what the project holds.
  EXPECT_EQ(p->Captions, (std::array<QString, 4>{}));
}

TEST(PenPlotter, FadeBlendsTowardsTheBackgroundTickByTick) {
  const struct {
    int32_t fade;
    int ticks;  // until the red trace (off the grid lines) is the background's white
  } cases[] = {{254, 2}, {128, 8}, {0, 50}};  // 50: never, the loop gives up
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fade);
    auto p = Plotter();
    Pen(*p, -8, 3.5, true, c.fade);
    Pen(*p, -2, 3.5, true, c.fade);
    ASSERT_TRUE(Inked(*p, 50, 62));
    int ticks = 0;
    while (At(p->Bitmap, 50, 62) != Of(clWhite) && ticks < 50) {
      p->FadeTick();
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
    if (c.fade == 0) {
      EXPECT_TRUE(Inked(*p, 50, 62));  // no afterglow, no change
    }
  }
  // After one tick at 254 the trace is almost gone.
  auto p = Plotter();
  Pen(*p, -8, 3.5, true, 254);
  Pen(*p, -2, 3.5, true, 254);
  p->FadeTick();
  EXPECT_GE(At(p->Bitmap, 50, 62).G, 250);
}

TEST(PenPlotter, GridInFrontStaysVisibleOverAThickTrace) {
  for (bool inFront : {false, true}) {
    auto p = Plotter();
    p->GridInFront = inFront;
    p->ClearPaper();
    // A 20-pixel trace along the horizontal grid line at y = round(189 x 13 / 20) = 123.
    Pen(*p, -9, -3, true, 0, 10, 20);
    Pen(*p, 9, -3, true, 0, 10, 20);
    const QImage shown = p->Paper->grab().toImage();
    EXPECT_EQ(At(shown, 30, 123) == Of(clSilver), inFront);
  }
}

TEST(PenPlotter, PicturesAreSavedAsJpegOrBitmapAndFailuresAreReported) {
  TTempExeDir exe;
  QDir().mkpath(exe.Path("Data"));
  TManualClock clock;
  SetClock(clock, QDate(2026, 12, 13), QTime(8, 5, 9));
  TManualClockGuard guard(clock);
  auto p = Plotter();
  p->Hint = "Plot: a/b";
  Pen(*p, -5, -5, true);
  Pen(*p, 5, 5, true);
  EXPECT_TRUE(p->AutoSave());
  EXPECT_TRUE(p->AutoSave());  // same second: a second file, not an overwrite
  const QStringList files = QDir(exe.Path("Data")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 2);
  for (const QString& f : files) {
    EXPECT_TRUE(f.startsWith("Plot_ a_b ")) << f.toStdString();
    EXPECT_TRUE(f.endsWith(".JPG")) << f.toStdString();
    EXPECT_FALSE(f.contains(':'));
    QImageReader reader(exe.Path("Data/" + f));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.read().size(), QSize(190, 190));
  }
  EXPECT_NE(files[0].contains(" (2)"), files[1].contains(" (2)"));

  p->ExportFormat = 1;
  const QString bmp = exe.Path("Data/pic.bmp");
  {
    TDialogScript script;
    script.ExpectSaveFile("Speichern", bmp);
    p->MenuClick(3);
  }
  const QImage back(bmp, "BMP");
  EXPECT_EQ(back.pixel(150, 40), p->Bitmap.pixel(150, 40));

  TDialogScript script;
  script.ExpectMessage("nicht gespeichert", IDOK);
  EXPECT_FALSE(p->ExportTo(exe.Path("missing/folder/x.bmp")));

  p->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(190, 190));
}

TEST(PenPlotter, RecordRoundTripAndDamagedRecords) {
  auto a = Plotter();
  a->GridKind = 2;
  a->GridInFront = true;
  a->UnitX = "mm";
  a->ShowLeft = false;
  a->ExportFormat = 1;
  a->GridColor = 0x112233;
  a->resize(220, 180);
  a->PrintSettings.Headline = "Lissajous";
  a->PrintSettings.Comments = {"a", "b"};
  a->PrintSettings.PaperOffset = {12, 34};
  auto b = Plotter();
  RoundTrip(*a, *b);
  EXPECT_EQ(b->GridKind, 2);
  EXPECT_TRUE(b->GridInFront);
  EXPECT_EQ(b->UnitX, "mm");
  EXPECT_FALSE(b->ShowLeft);
  EXPECT_TRUE(b->ShowRight);
  EXPECT_EQ(b->ExportFormat, 1);
  EXPECT_EQ(b->GridColor, TColor(0x112233));
  EXPECT_EQ(b->size(), QSize(220, 180));
  EXPECT_EQ(b->Bitmap.size(), QSize(218, 178));
  EXPECT_EQ(b->PrintSettings, a->PrintSettings);

  // A grid kind beyond polar is a damaged record and changes nothing.
  auto c = Plotter();
  TMemoryStream out;
  TWriter writer(out);
  a->GridKind = 7;
  a->WriteToStream(out, writer);
  TMemoryStream in(out.Data());
  TReader reader(in);
  EXPECT_THROW(c->ReadFromStream(in, reader, 40), EReadError);
  EXPECT_EQ(c->GridKind, 1);
}

TEST(PenPlotter, ThePageShowsThePaperUnderTheHeadlineAndPrintsOnePdfPage) {
  auto p = Plotter();
  EXPECT_EQ(p->PrintSettings.ZoomPosition, 120);
  EXPECT_TRUE(p->PrintSettings.Centred);
  Pen(*p, -5, -5, true, 0, 10, 4);
  Pen(*p, 5, 5, true, 0, 10, 4);
  p->PrintSettings.Headline = "Kreis";
  QImage page(400, 400, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    TCanvas canvas(&page);
    canvas.SetWindowOrg(-50, -60);
    p->PaintPage(canvas, false, false);
  }
  for (QPoint q : {QPoint(142, 47), QPoint(95, 95), QPoint(10, 180)})
    EXPECT_EQ(page.pixel(q + QPoint(50, 60)), p->Bitmap.pixel(q));
  bool headline = false;  // dark text in the strip above the picture
  for (int y = 60 - 20; y < 60; ++y)
    for (int x = 50; x < 250; ++x) headline |= qGray(page.pixel(x, y)) < 100;
  EXPECT_TRUE(headline);

  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("plot.pdf"));
  ASSERT_TRUE(p->PrintOn(printer));
  EXPECT_EQ(printer.docName(), "Plot");
  QFile pdf(dir.filePath("plot.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
}
