/*
 * Tests the picture projector TProjektor, its list dialog TProjektor_Dlg and the media player
 * TMediPlayer. TPictureFolder supplies real PNG files of known sizes, plus one that does not
 * decode, inside a temporary folder. The projector tests pick pictures by a 1-based index and
 * check how the element width follows the picture's ratio at a fixed height. The dialog test
 * scripts the file chooser through TDialogScript, and the media test runs against TFakeMediaGuard,
 * whose log records each player call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/globals.h"
#include "instrument_fixtures.h"
#include "panel_instruments/media_player.h"
#include "panel_instruments/projector.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_media.h"
#include "tests/support/dialog_script.h"

namespace {

// Picture files in a temporary folder, and one that does not decode.
struct TPictureFolder {
  // Writes a.png at 400 x 300, b.png at 100 x 200 and c.png at 50 x 50, each filled red;
  // QImage::save picks the format from the .png suffix.
  TPictureFolder() {
    for (const auto& [name, w, h] : {std::tuple{"a.png", 400, 300}, std::tuple{"b.png", 100, 200},
                                     std::tuple{"c.png", 50, 50}}) {
      QImage image(w, h, QImage::Format_RGB32);
      image.fill(Qt::red);
      EXPECT_TRUE(image.save(Path(name)));
    }
    // Text stored under a .png name, so the file opens but does not decode as an image.
    QFile bad(Path("broken.png"));
    EXPECT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
  }
  QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
  // QTemporaryDir removes the folder and its files when the fixture is destroyed.
  QTemporaryDir Dir;
};

}  // namespace

TEST(Projector, PictureIndexTable) {
  TPictureFolder f;
  auto p = NewInstrument<TProjektor>("TProjektor");
  p->Pictures = {f.Path("a.png"), f.Path("b.png"), f.Path("c.png")};
  p->SetBounds(0, 0, 128, 96);
  // Index 1 loads a.png, and at height 96 its 4 : 3 ratio gives a width of 96 x 400 / 300 = 128.
  p->SetPictureIndex(1);
  EXPECT_EQ(p->Image().size(), QSize(400, 300));
  EXPECT_EQ(p->width(), 128) << "400 x 300 at height 96";
  p->SetPictureIndex(5);
  EXPECT_EQ(p->PictureIndex(), 3) << "clamped to the last picture";
  EXPECT_EQ(p->Image().size(), QSize(50, 50));
  EXPECT_EQ(p->width(), 96);
  p->SetBounds(0, 0, 300, 96);
  // 7 also clamps to 3, which is already the current index, so the width set by SetBounds is left
  // alone.
  p->SetPictureIndex(7);
  EXPECT_EQ(p->width(), 300) << "already at the last picture: nothing happens";
  p->SetPictureIndex(0);
  EXPECT_TRUE(p->Image().isNull());
  // b.png is 100 x 200, so height 96 gives width 48.
  p->SetPictureIndex(2);
  EXPECT_EQ(p->width(), 48);

  // A missing file and one that does not decode hide the picture; nothing is run.
  p->Pictures = {f.Path("gone.png"), f.Path("broken.png")};
  p->SetPictureIndex(1);
  EXPECT_TRUE(p->Image().isNull());
  p->SetPictureIndex(2);
  EXPECT_TRUE(p->Image().isNull());
  Shot(*p);  // paints without a picture
}

TEST(Projector, RecordRoundTripAndDamage) {
  auto p = NewInstrument<TProjektor>("TProjektor");
  p->Pictures = {QStringLiteral("dia1.jpg"), QStringLiteral("dia2.jpg")};
  p->SetBounds(0, 0, 140, 100);
  auto copy = NewInstrument<TProjektor>("TProjektor");
  RoundTrip(*p, *copy);
  EXPECT_EQ(copy->Pictures, p->Pictures);
  EXPECT_EQ(copy->width(), 140);

  auto empty = NewInstrument<TProjektor>("TProjektor");
  RoundTrip(*empty, *copy);
  EXPECT_TRUE(copy->Pictures.isEmpty()) << "an empty list is stored as count -1";

  QByteArray bad = Record(*p);
  // Chopping ten bytes cuts the record short, so the read must throw EReadError.
  bad.chop(10);
  TMemoryStream in(bad);
  TReader reader(in);
  EXPECT_THROW(copy->ReadFromStream(in, reader, 40), EReadError);
}

TEST(ProjectorDialog, ListEditing) {
  TPictureFolder f;
  InstrumentsReady();
  TProjektor_Dlg d(nullptr);
  d.FormShow();
  // Pictures occupy grid rows from 1 on, so an empty list shows a single placeholder in row 1.
  EXPECT_EQ(d.Grid->rowCount(), 2);
  EXPECT_EQ(d.Grid->item(1, 1)->text(), QStringLiteral("keine Bilder geladen"));
  EXPECT_FALSE(d.DelBtn->isEnabled());
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), f.Path("a.png"));
    script.ExpectOpenFile(QString(), f.Path("b.png"));
    script.ExpectOpenFile(QString(), QString());  // cancelled
    d.AddBtn->click();
    d.AddBtn->click();
    d.AddBtn->click();
  }
  // The cancelled choice adds nothing; each grid row shows the entry's number and file name, and
  // the newest entry is selected.
  EXPECT_EQ(d.Pictures.size(), 2);
  EXPECT_EQ(d.Grid->item(2, 0)->text(), QStringLiteral("2"));
  EXPECT_EQ(d.Grid->item(2, 1)->text(), QStringLiteral("b.png"));
  EXPECT_EQ(d.SelectedRow(), 2);
  EXPECT_TRUE(d.UpBtn->isEnabled());
  EXPECT_FALSE(d.DownBtn->isEnabled());
  // Up swaps the selected picture with the one above and the selection moves with it, so the next
  // Delete removes b.png from row 1.
  d.UpBtn->click();
  EXPECT_EQ(d.Pictures.at(0), f.Path("b.png"));
  EXPECT_EQ(d.SelectedRow(), 1);
  d.DelBtn->click();
  EXPECT_EQ(d.Pictures, QStringList{f.Path("a.png")});
  d.DelBtn->click();
  EXPECT_TRUE(d.Pictures.isEmpty());
}

// The dialog works on its own copy of the list: Cancel returns 2 and leaves the element unchanged,
// while OK returns 1 and copies the edited list back.
TEST(ProjectorDialog, ElementTakesTheListOnlyOnOk) {
  auto p = NewInstrument<TProjektor>("TProjektor");
  p->Pictures = {QStringLiteral("x.png")};
  auto shown = WhenModal<TProjektor_Dlg>([](TProjektor_Dlg* d) {
    d->Pictures.clear();
    d->CancelBtn->click();
  });
  EXPECT_EQ(p->EditProperties(), 2);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(p->Pictures, QStringList{QStringLiteral("x.png")});
  shown = WhenModal<TProjektor_Dlg>([](TProjektor_Dlg* d) {
    d->Pictures << QStringLiteral("y.png");
    d->OKBtn->click();
  });
  EXPECT_EQ(p->EditProperties(), 1);
  EXPECT_EQ(p->Pictures, (QStringList{QStringLiteral("x.png"), QStringLiteral("y.png")}));
}

TEST(MediaPlayerElement, ReloadSeeksToHalfAndHotkeys) {
  TFakeMediaGuard media;
  TPictureFolder f;  // any file will do as a medium for the fake
  // The fake reports a length of 8000, so loading seeks to the middle at 4000.
  media.Log.Length = 8000;
  auto m = NewInstrument<TMediPlayer>("TMediPlayer");
  EXPECT_TRUE(m->HintergrundVonFrontplatte);
  m->FileName = f.Path("a.png");
  m->ReloadMedia();
  EXPECT_EQ(media.Log.Calls.join(u','), QStringLiteral("open a.png,display,seek 4000"));

  media.Log.Calls.clear();
  int resets = 0;
  m->OnReset = [&] { ++resets; };
  // Together the four actions log play and then stop, and call OnReset once.
  for (int action : {1, 2, 3, 0}) {
    m->Hotkeys[0]->Aktion = action;
    m->HotkeyPressed(m->Hotkeys[0].get());
  }
  EXPECT_EQ(media.Log.Calls.join(u','), QStringLiteral("play,stop"));
  EXPECT_EQ(resets, 1);

  // A file that is not there leaves the player empty.
  media.Log.Calls.clear();
  m->FileName = f.Path("gone.avi");
  m->ReloadMedia();
  EXPECT_EQ(m->GetPlayer().Length(), 0);
  EXPECT_FALSE(media.Log.Calls.join(u',').contains(QStringLiteral("seek")));

  auto copy = NewInstrument<TMediPlayer>("TMediPlayer");
  RoundTrip(*m, *copy);
  EXPECT_EQ(copy->FileName, m->FileName);
}
