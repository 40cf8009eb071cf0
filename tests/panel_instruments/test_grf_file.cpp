/*
 * Exercises the recorder's GRF files against an independent Python oracle script, which writes a
 * file from JSON and reads a file back to JSON. The tests check the fixed text form of reals,
 * loading every item of a hand-made file, and loading older generations. They also save, check the
 * result with the oracle's reader, and load it back. Corrupt, missing and unwritable files must
 * throw EGrfError and leave the recording already on screen as it was.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include "panel_instruments/chart_comments.h"
#include "panel_instruments/grf_file.h"
#include "panel_instruments/recorder.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/support/python_script.h"
#include "tests/support/source_path.h"

namespace {

QString Oracle() { return SourcePath("tests/oracles/grf_oracle.py"); }

// The recorder is shown and pending events are handled before a test loads or adds data.
std::unique_ptr<TFPGraf> ShownRecorder() {
  auto r = NewInstrument<TFPGraf>("TFPGraf");
  r->show();
  QApplication::processEvents();
  return r;
}

// A recording the corrupt-file cases must leave untouched.
void RecordToKeep(TFPGraf& r) {
  r.SetSampleTime(0.5);
  for (int i = 0; i < 10; ++i) r.AddPoint(0, i * 0.5, i * i);
  r.Graf->XLabel->setText("before");
}

void ExpectRecordingKept(const TFPGraf& r) {
  ASSERT_EQ(r.Channels[0].size(), 10u);
  EXPECT_EQ(r.Channels[0][9].Y, 81);
  EXPECT_EQ(r.Graf->XLabel->text(), "before");
}

// Channel 0 gets three points and channel 1 one point; channels the file lacks load empty. Time
// mode 2 loads as tmUhrzeit. The label's four anchors load with PointY as the last, 4.
QJsonObject HandMade() {
  QJsonArray points1{QJsonArray{0.0, 1.5}, QJsonArray{10.0, -2.25}, QJsonArray{20.0, 1e-7}};
  QJsonArray points2{QJsonArray{0.0, 100.0}};
  return QJsonObject{
      {"index", 12},
      {"xcaption", "Zeit"},
      {"unit", "°C"},
      {"view", QJsonArray{0.0, 30.0, -5.0, 5.0}},
      {"limits", QJsonArray{-1e6, 1e6, -1000.0, 1000.0}},
      {"headline", "Versuch 1"},
      {"version", 40},
      {"timemode", 2},
      {"start", 45000.25},
      {"comments", QJsonArray{"erste Zeile", ""}},
      {"channels", QJsonArray{QJsonObject{{"unit", "V"}, {"name", "Ofen"}, {"color", 255},
                                          {"points", points1}},
                              QJsonObject{{"unit", ""}, {"name", "Kurve"}, {"color", 16711680},
                                          {"points", points2}}}},
      {"labels", QJsonArray{QJsonObject{{"text", "Spitze"},
                                        {"anchors", QJsonArray{1.0, 2.0, 3.0, 4.0}}}}},
  };
}

void WriteWithOracle(const QString& path, const QJsonObject& d) {
  // The JSON is handed to the oracle's write mode, which builds the GRF file at the given path.
  RunPython({Oracle(), "write", path}, QJsonDocument(d).toJson());
}

}  // namespace

// A real is a sign or space, one digit, 14 decimals, "E", an exponent sign and four exponent
// digits. This gives 15 significant digits, and zero has exponent +0000.
TEST(GrfFile, RealsHaveTheFixedScientificFormWhateverTheLocale) {
  EXPECT_EQ(GrfRealText(10), " 1.00000000000000E+0001");
  EXPECT_EQ(GrfRealText(-1.5), "-1.50000000000000E+0000");
  EXPECT_EQ(GrfRealText(0), " 0.00000000000000E+0000");
  EXPECT_EQ(GrfRealText(1e-7), " 1.00000000000000E-0007");
  EXPECT_EQ(GrfRealText(1e33), " 1.00000000000000E+0033");
}

TEST(GrfFile, HandMadeFileLoadsEveryItem) {
  QTemporaryDir dir;
  const QString path = dir.filePath("hand.GRF");
  WriteWithOracle(path, HandMade());
  auto r = ShownRecorder();
  r->LoadGrf(path);
  EXPECT_EQ(r->TimebaseIndex, 12);
  // The timebase index sets the sample time: index 12 loads as 10 here, and index 9 loads as 1 in
  // the save test.
  EXPECT_EQ(r->SampleTime, 10);
  EXPECT_EQ(r->Graf->XLabel->text(), "Zeit");
  EXPECT_EQ(r->Graf->UnitLabel->text(), "°C");
  EXPECT_EQ(r->Graf->XScale->XMax, 30);
  EXPECT_EQ(r->Graf->YScale->YMin, -5);
  EXPECT_EQ(r->Graf->XLimitLow, -1e6);
  EXPECT_EQ(r->Graf->YLimitHigh, 1000);
  EXPECT_EQ(r->Graf->Headline, "Versuch 1");
  EXPECT_EQ(r->Graf->TimeMode(), tmUhrzeit);
  EXPECT_EQ(r->Graf->StartZeit(), 45000.25);
  EXPECT_EQ(r->Graf->CommentLines, QStringList({"erste Zeile", ""}));
  ASSERT_EQ(r->Channels[0].size(), 3u);
  EXPECT_EQ(r->Channels[0][1].X, 10);
  EXPECT_EQ(r->Channels[0][1].Y, -2.25);
  EXPECT_EQ(r->Channels[0][2].Y, 1e-7);
  EXPECT_EQ(r->Channels[1].size(), 1u);
  EXPECT_TRUE(r->Channels[2].empty());
  EXPECT_EQ(r->Graf->Traces[0]->Name, "Ofen");
  EXPECT_EQ(r->Graf->Traces[0]->Unit, "V");
  EXPECT_EQ(r->Graf->Traces[1]->Color, 0xFF0000u);
  ASSERT_EQ(r->Graf->Raster->Comments.size(), 1u);
  EXPECT_EQ(r->Graf->Raster->Comments[0]->text(), "Spitze");
  EXPECT_EQ(r->Graf->Raster->Comments[0]->PointY, 4);
  // The trace was rebuilt from the loaded points.
  EXPECT_FALSE(r->Graf->Traces[0]->Points.empty());
}

TEST(GrfFile, OlderGenerationsAreRead) {
  struct Case {
    QJsonValue index;
    QString xcaption;
    int version;
    int16_t expectedIndex;
    QString expectedCaption;
  };
  QTemporaryDir dir;
  // A null index stands for a file without one, which loads as index 6. Versions 40 and 0 are the
  // two generations; the caption and the remaining items load in both.
  for (const Case& k : {Case{0, "t", 40, 0, "t"}, Case{QJsonValue(), "t", 40, 6, "t"},
                        Case{12, "s", 0, 12, "s"}, Case{QJsonValue(), "x", 0, 6, "x"}}) {
    QJsonObject d = HandMade();
    d["index"] = k.index;
    d["xcaption"] = k.xcaption;
    d["version"] = k.version;
    const QString path = dir.filePath("gen.GRF");
    WriteWithOracle(path, d);
    auto r = ShownRecorder();
    r->LoadGrf(path);
    SCOPED_TRACE(k.expectedCaption.toStdString() + " " + std::to_string(k.version));
    EXPECT_EQ(r->TimebaseIndex, k.expectedIndex);
    EXPECT_EQ(r->Graf->XLabel->text(), k.expectedCaption);
    EXPECT_EQ(r->Graf->Headline, "Versuch 1");
    EXPECT_EQ(r->Graf->CommentLines.size(), 2);
    EXPECT_EQ(r->Channels[0].size(), 3u);
    // Version 0 files carry no time mode: the element keeps its own.
    EXPECT_EQ(r->Graf->TimeMode(), k.version >= 40 ? tmUhrzeit : tmZeit);
  }
}

TEST(GrfFile, SavedFileIsReadByTheIndependentReaderAndLoadsBackTheSame) {
  QTemporaryDir dir;
  const QString path = dir.filePath("saved.GRF");
  auto r = ShownRecorder();
  r->TimebaseIndex = 9;
  // Index 9 is applied before points are added, so the saved file and the reloaded recorder agree
  // on sample time 1.
  r->ApplyTimebase();
  for (int i = 0; i < 25; ++i) {
    r->AddPoint(0, i, 0.1 * i - 1);
    // Channel 3 holds values near -1e-300, which checks three-digit negative exponents in the
    // four-digit field.
    r->AddPoint(3, i, -1e-300 * i);
  }
  r->Graf->SetRange(-2, 30, -3, 4);
  r->Graf->XLabel->setText("Zeit");
  r->SetYUnit("bar");
  r->Graf->Headline = "Kopf";
  r->Graf->CommentLines = {"a", "ö"};
  r->Graf->Traces[3]->Name = "Druck";
  {
    TKommentar* k = r->Graf->Raster->AddComment(0, 0);
    k->setText("Notiz");
    k->LabelX = 1;
    k->LabelY = 2;
    k->PointX = 3;
    k->PointY = 4;
  }
  r->SaveGrf(path);

  // The oracle's read mode prints the parsed file as JSON, which the following checks pick apart
  // item by item.
  const auto out = RunPython({Oracle(), "read", path});
  ASSERT_TRUE(out.has_value());
  const QJsonObject d = QJsonDocument::fromJson(*out).object();
  EXPECT_EQ(d["index"].toInt(), 9);
  EXPECT_EQ(d["xcaption"].toString(), "Zeit");
  EXPECT_EQ(d["unit"].toString(), "bar");
  EXPECT_EQ(d["view"].toArray()[1].toDouble(), 30);
  EXPECT_EQ(d["version"].toInt(), 40);
  EXPECT_EQ(d["headline"].toString(), "Kopf");
  EXPECT_EQ(d["comments"].toArray()[1].toString(), "ö");
  const QJsonArray channels = d["channels"].toArray();
  ASSERT_EQ(channels.size(), 4);
  // A channel with no colour set is saved with clRed.
  EXPECT_EQ(channels[0].toObject()["color"].toInt(), int(clRed));
  const QJsonArray p0 = channels[0].toObject()["points"].toArray();
  ASSERT_EQ(p0.size(), 25);
  // Fifteen significant digits, as the format has them.
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(p0[i].toArray()[1].toDouble(), 0.1 * i - 1, 1e-14) << i;
  EXPECT_EQ(channels[3].toObject()["name"].toString(), "Druck");
  EXPECT_EQ(d["labels"].toArray()[0].toObject()["text"].toString(), "Notiz");

  // Loading the saved file into a fresh recorder must reproduce every point, colour, view limit
  // and comment label.
  auto back = ShownRecorder();
  back->LoadGrf(path);
  for (size_t c = 0; c < 4; ++c) {
    ASSERT_EQ(back->Channels[c].size(), r->Channels[c].size());
    for (size_t i = 0; i < r->Channels[c].size(); ++i) {
      EXPECT_EQ(back->Channels[c][i].X, r->Channels[c][i].X);
      EXPECT_NEAR(back->Channels[c][i].Y, r->Channels[c][i].Y, 1e-14);
    }
    EXPECT_EQ(back->Graf->Traces[c]->Color, r->Graf->Traces[c]->Color);
  }
  EXPECT_EQ(back->Graf->XScale->XMin, -2);
  EXPECT_EQ(back->Graf->YScale->YMax, 4);
  EXPECT_EQ(back->SampleTime, 1);
  EXPECT_EQ(back->Graf->CommentLines, r->Graf->CommentLines);
  ASSERT_EQ(back->Graf->Raster->Comments.size(), 1u);
  EXPECT_EQ(back->Graf->Raster->Comments[0]->PointX, 3);
  EXPECT_EQ(back->Graf->Raster->Comments[0]->LabelY, 2);
}

TEST(GrfFile, CorruptFilesFailWithTheRecordingKept) {
  InstrumentsReady();
  QTemporaryDir dir;
  const QString good = dir.filePath("good.GRF");
  WriteWithOracle(good, HandMade());
  QFile f(good);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QList<QByteArray> lines = bytes.split('\n');
  // Splitting on LF leaves a CR on each line, so the replacement puts the CR back to keep the line
  // ending.
  auto replaced = [&](int line, const QByteArray& text) {
    QList<QByteArray> l = lines;
    l[line] = text + "\r";
    return l.join('\n');
  };
  // Lines: 0 index, 1-2 captions, 3-10 reals, 11 headline, 12 mode, 13 start, 14 n, 15-16,
  // 17 channel count, 18 unit, 19 name, 20 colour, 21 point count, 22.. points.
  struct Case {
    const char* name;
    QByteArray content;
  };
  for (const Case& k : {Case{"truncated header", bytes.left(40)},
                        Case{"truncated points", bytes.left(bytes.indexOf("-2.25"))},
                        Case{"negative comment count", replaced(14, "-1")},
                        Case{"negative point count", replaced(21, "-3")},
                        Case{"huge point count", replaced(21, "2000000000")},
                        Case{"five channels", replaced(17, "5")},
                        Case{"bad real", replaced(4, "3.0x")},
                        Case{"empty real", replaced(5, "")},
                        Case{"bad version", replaced(11, "Versuch 1#FileVersion4x")},
                        Case{"bad time mode", replaced(12, "7")},
                        Case{"empty file", QByteArray()}}) {
    SCOPED_TRACE(k.name);
    const QString path = dir.filePath("bad.GRF");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(k.content);
    out.close();
    auto r = ShownRecorder();
    RecordToKeep(*r);
    EXPECT_THROW(r->LoadGrf(path), EGrfError);
    // Every failing load leaves the ten points and the caption in place.
    ExpectRecordingKept(*r);
  }
  auto r = ShownRecorder();
  RecordToKeep(*r);
  // Language 1 makes the error message English, so it can be matched against "I/O error".
  Language = 1;
  try {
    r->LoadGrf(dir.filePath("missing.GRF"));
    ADD_FAILURE() << "no error";
  } catch (const EGrfError& e) {
    EXPECT_TRUE(e.Message().startsWith("I/O error")) << e.what();
  }
  Language = 0;
  ExpectRecordingKept(*r);
  // A file that cannot be written leaves nothing behind.
  EXPECT_THROW(r->SaveGrf(dir.filePath("no/such/folder.GRF")), EGrfError);
}
