/*
 * Exercises the decoration elements: the scale, frame, label, filled shape and picture. The tests
 * cover clamped properties, painted pixels, reading stream records per version, refusing unknown
 * codes, and round trips through the current record form. The picture tests set ExeDir and
 * ProjectDir to a temporary folder, which decides where a stored file name is looked for. Dialog
 * tests drive TDefault_Dlg rows through WhenModal and then check what was applied.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/globals.h"
#include "instrument_fixtures.h"
#include "panel_instruments/decorations.h"
#include "tests/core/property_dialog_modal.h"

namespace {

// A pixel counts as dark when its red channel is below 100; the ticks are checked against a white
// background.
bool Dark(const QImage& image, int x, int y) { return At(image, x, y).R < 100; }

TEST(Scale, LimitsAndTickPositions) {
  auto s = NewInstrument<TSkale>("TSkale");
  EXPECT_EQ(s->size(), QSize(200, 30));
  // The part count is clamped to 1..100.
  s->SetSKTeile(0);
  EXPECT_EQ(s->SKTeile, 1);
  s->SetSKTeile(150);
  EXPECT_EQ(s->SKTeile, 100);
  s->SetSKTeile(20);
  s->HintergrundFarbe = 0xFFFFFF;
  const QImage image = Shot(*s);
  // Twenty parts give 21 ticks over x from 0 to 199, at 199*(i-1)/20; tick 2, for instance, lands
  // at x 9. Every fifth tick from the first (i = 1, 6, 11, 16, 21) is long and reaches y 5. All
  // ticks reach y 16 and the bottom row.
  for (int i = 1; i <= 21; ++i) {
    const int x = 199 * (i - 1) / 20;
    const bool major = (i - 1) % 5 == 0;
    EXPECT_TRUE(Dark(image, x, 29)) << i;
    EXPECT_TRUE(Dark(image, x, 16)) << i;
    EXPECT_EQ(Dark(image, x, 5), major) << i;  // long ticks cross the whole height
  }
  EXPECT_FALSE(Dark(image, 5, 20)) << "between the ticks";
}

TEST(Scale, RecordVersionsAndRoundTrip) {
  auto s = NewInstrument<TSkale>("TSkale");
  // Version 3: no line colour yet; orientation right.
  ReadRecord(*s,
             BaseRecordV3() + Raw<int16_t>(10) + Raw<int16_t>(2) + Raw<int16_t>(3) +
                 Raw<uint8_t>(rechts) + Raw<int16_t>(30) + Raw<int16_t>(150),
             3);
  EXPECT_EQ(s->SKTeile, 10);
  EXPECT_EQ(s->SKGrossStart, 2);
  EXPECT_EQ(s->SKGrossSchritt, 3);
  EXPECT_EQ(s->SKOrientierung, rechts);
  EXPECT_EQ(s->size(), QSize(30, 150));
  s->LinienFarbe = 0x0000FF;
  auto t = NewInstrument<TSkale>("TSkale");
  // The round trip writes the current form, which does carry the line colour.
  RoundTrip(*s, *t);
  EXPECT_EQ(t->LinienFarbe, 0x0000FFu);
  EXPECT_EQ(t->SKOrientierung, rechts);
}

TEST(Frame, RecordsRefuseUnknownCodesAndCancelKeepsTheShape) {
  auto r = NewInstrument<TRahmen>("TRahmen");
  // After the size, shape code 2 reads as TopLine and style code 1 as Raised.
  ReadRecord(*r, BaseRecordV2() + Raw<int16_t>(80) + Raw<int16_t>(4) + Raw<uint8_t>(2) +
                     Raw<uint8_t>(1),
             2);
  EXPECT_EQ(r->Shape, TRahmen::TopLine);
  EXPECT_EQ(r->Style, TRahmen::Raised);
  EXPECT_EQ(r->size(), QSize(80, 4));
  const QByteArray bad = BaseRecordV2() + Raw<int16_t>(80) + Raw<int16_t>(4) +
                         Raw<uint8_t>(6) + Raw<uint8_t>(0);
  TMemoryStream in(bad);
  TReader reader(in);
  // Shape code 6 is not a known shape, so reading throws EReadError.
  EXPECT_THROW(r->ReadFromStream(in, reader, 2), EReadError);

  // Changing the shape combo to index 0 and then rejecting the dialog applies nothing, so the
  // record's shape and style stay.
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    dynamic_cast<TComboProp*>(d->Props->Props.at(0).get())->Ed()->Combo->setCurrentIndex(0);
    d->reject();
  });
  r->EditProperties();
  EXPECT_TRUE(*shown);
  EXPECT_EQ(r->Shape, TRahmen::TopLine);
  EXPECT_EQ(r->Style, TRahmen::Raised);
}

TEST(Label, TextIsCutToSixtyAndAlignmentCountsFromVersion3) {
  auto l = NewInstrument<TBeschriftung>("TBeschriftung");
  EXPECT_EQ(l->Text, "Text");
  const QByteArray seventy(70, 'x');
  l->SetText(QString::fromLatin1(seventy));
  EXPECT_EQ(l->Text.size(), 60);
  // The label fields are the font name, font height -13, style, colour 0x0000FF, alignment code 2,
  // text, and size 90 x 24. Short builds a string field with the given maximum length.
  const QByteArray fields = Short("Arial", 31) + Raw<int16_t>(-13) + Raw<uint8_t>(fsBold) +
                            Raw<int32_t>(0x0000FF) + Raw<int32_t>(2) + Short("Hallo", 60) +
                            Raw<int16_t>(90) + Raw<int16_t>(24);
  ReadRecord(*l, BaseRecordV2() + fields, 2);
  // Version 2 passes over the alignment code, so the element keeps its default AlignLeft. Version
  // 3 maps code 2 to AlignCentre.
  EXPECT_EQ(l->Alignment, TBeschriftung::AlignLeft) << "version 2 keeps its alignment";
  EXPECT_EQ(l->Text, "Hallo");
  EXPECT_EQ(l->Font.Height, -13);
  EXPECT_EQ(l->Font.Style, fsBold);
  ReadRecord(*l, BaseRecordV3() + fields, 3);
  EXPECT_EQ(l->Alignment, TBeschriftung::AlignCentre);
  auto m = NewInstrument<TBeschriftung>("TBeschriftung");
  RoundTrip(*l, *m);
  EXPECT_EQ(m->Font.Color, 0x0000FFu);
  EXPECT_EQ(m->size(), QSize(90, 24));
}

TEST(Shape, RecordAndPaint) {
  auto f = NewInstrument<TFlaeche>("TFlaeche");
  // The shape fields are the kind, green fill, black line, line width 1 and size 60 x 40.
  ReadRecord(*f, BaseRecordV2() + Raw<uint8_t>(TFlaeche::Circle) + Raw<int32_t>(0x00FF00) +
                     Raw<int32_t>(0x000000) + Raw<int16_t>(1) + Raw<int16_t>(60) +
                     Raw<int16_t>(40),
             2);
  EXPECT_EQ(f->ShapeKind, TFlaeche::Circle);
  const QImage image = Shot(*f);
  // A circle 40 across, centred in the 60 x 40 element, covers (30, 20) but not x 3.
  EXPECT_EQ(At(image, 30, 20), (Rgb{0, 255, 0})) << "inside the circle";
  EXPECT_NE(At(image, 3, 20), (Rgb{0, 255, 0})) << "a circle of 40 in a 60 x 40 element";
  auto g = NewInstrument<TFlaeche>("TFlaeche");
  RoundTrip(*f, *g);
}

TEST(Picture, MissingFileShowsThePlaceholderAndKeepsItsName) {
  QTemporaryDir dir;
  // Both search folders point at the empty temporary folder, so the stored picture cannot be
  // found.
  ExeDir = dir.path() + u'/';
  ProjectDir = dir.path() + u'/';
  auto logo = NewInstrument<TLogo>("TLogo");
  EXPECT_EQ(logo->Hint, "Bitmap");
  const QByteArray record =
      BaseRecordV3() + Short("C:\\Bilder\\fehlt.bmp", 255) + Raw<int16_t>(100) + Raw<int16_t>(80);
  ReadRecord(*logo, record, 3);
  // A missing file gives a 40 x 40 placeholder with crossed diagonals. The element takes that size
  // instead of the stored 100 x 80, yet keeps the stored name for the next save.
  EXPECT_EQ(logo->Picture().size(), QSize(40, 40));
  EXPECT_EQ(logo->size(), QSize(40, 40));
  const QImage shot = Shot(*logo);
  EXPECT_EQ(At(shot, 20, 20), (Rgb{0, 0, 0})) << "the diagonals cross";
  EXPECT_EQ(At(shot, 10, 20), (Rgb{255, 255, 255}));
  EXPECT_EQ(logo->Dateiname, "C:\\Bilder\\fehlt.bmp");
  auto again = NewInstrument<TLogo>("TLogo");
  RoundTrip(*logo, *again);
  EXPECT_EQ(again->Dateiname, "C:\\Bilder\\fehlt.bmp") << "the next save keeps the name";
}

TEST(Picture, FoundFileLoadsButTheStoredNameStays) {
  QTemporaryDir dir;
  // The picture is found under the project's Data folder by its file name alone, even though the
  // stored path points elsewhere.
  QDir(dir.path()).mkpath("Data");
  ExeDir = dir.path() + u'/';
  ProjectDir = dir.path() + u'/';
  QImage red(12, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(dir.path() + "/Data/logo.bmp"));
  auto logo = NewInstrument<TLogo>("TLogo");
  ReadRecord(*logo,
             BaseRecordV3() + Short("D:\\anderswo\\logo.bmp", 255) + Raw<int16_t>(30) +
                 Raw<int16_t>(20),
             3);
  EXPECT_EQ(logo->Picture().size(), QSize(12, 8));
  // The 12 x 8 picture is stretched to the stored 30 x 20, so its middle pixel is red.
  EXPECT_EQ(logo->size(), QSize(30, 20)) << "stretched to the stored size";
  EXPECT_EQ(At(Shot(*logo), 15, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(logo->Dateiname, "D:\\anderswo\\logo.bmp");

  // Picking a new file in the dialog changes the name; "1:1" takes the picture's size.
  QImage blue(16, 10, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QString picked = dir.path() + "/blau.bmp";
  ASSERT_TRUE(blue.save(picked));
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    dynamic_cast<TFileProp*>(d->Props->Props.at(0).get())->Ed()->Edit->setText(picked);
    dynamic_cast<TCheckProp*>(d->Props->Props.at(1).get())->Ed()->Check->setChecked(true);
    d->OKBtnClick();
  });
  // Row 0 is the file edit and row 1 is the "1:1" check box.
  EXPECT_EQ(logo->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(logo->Dateiname, picked);
  EXPECT_EQ(logo->size(), QSize(16, 10));
}

}  // namespace
