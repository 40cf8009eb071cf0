/*
 * Writes and reads the recorder's GRF text file. SaveGrf builds the whole text in a fixed order:
 * time base, captions, view, limits, headline with version, time mode, start time, comment lines,
 * channels with their points, then comment labels. It commits that text in one step. LoadGrf reads
 * the same order through TLineReader into locals and only then hands them to the element, so a
 * short or malformed file throws EGrfError before anything changes.
 */
#include "panel_instruments/grf_file.h"

#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "core/routines.h"
#include "panel_instruments/chart_comments.h"
#include "panel_instruments/recorder.h"
#include "platform/codec.h"

namespace {

// Written after the marker; only files from version 40 on carry the time mode and start time.
constexpr int32_t kFileVersion = 40;
const QString kVersionMarker = QStringLiteral("#FileVersion");

QString IoMessage(const QString& fileName) {
  return Lang3("Ein-/Ausgabefehler in Datei", "I/O error in file",
               "Erreur d'entrée/sortie dans le fichier") +
         QStringLiteral(" \"") + fileName + u'"';
}

QString ConversionMessage(const QString& text) {
  return Lang3("'%1' ist kein gültiger ganzzahliger Wert", "'%1' is not a valid integer value",
               "'%1' n'est pas une valeur entière correcte")
      .arg(text);
}

// The lines of a file being read; every read past the end or of a malformed number throws.
class TLineReader {
 public:
  // Splits at LF and drops a CR before it, so CR LF and bare LF files both read. A last line
  // without LF still counts, and a final LF adds no empty line: "a\n" gives the one line "a".
  TLineReader(const QByteArray& bytes, const QString& fileName) : FFile(fileName) {
    qsizetype start = 0;
    while (start < bytes.size()) {
      qsizetype end = bytes.indexOf('\n', start);
      if (end < 0) end = bytes.size();
      qsizetype stop = end;
      if (stop > start && bytes[stop - 1] == '\r') --stop;
      FLines.push_back(FromAnsi(bytes.constData() + start, stop - start));
      start = end + 1;
    }
  }
  QString Text() {
    if (FNext >= FLines.size()) throw EGrfError(IoMessage(FFile));
    return FLines[FNext++];
  }
  // Blanks may surround the number, but anything else after it throws; strtod also takes the
  // "Nan", "+Inf" and "-Inf" that GrfRealText writes.
  double Real() {
    const QByteArray text = Text().toLatin1();
    const char* p = text.constData();
    while (*p == ' ') ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) throw EGrfError(IoMessage(FFile));
    while (*end == ' ') ++end;
    if (*end != 0) throw EGrfError(IoMessage(FFile));
    return v;
  }
  // A whole number within lo..hi.
  int64_t Integer(int64_t lo, int64_t hi) {
    const double v = Real();
    // The negated test also throws on NaN, as every comparison with NaN is false; 3.5 fails the
    // floor test.
    if (!(v >= double(lo) && v <= double(hi)) || v != std::floor(v)) {
      throw EGrfError(IoMessage(FFile));
    }
    return int64_t(v);
  }

 private:
  QString FFile;
  QStringList FLines;
  qsizetype FNext = 0;
};

struct TGrfChannel {
  QString Unit, Name;
  TColor Color = 0;
  std::vector<TGrafPoint> Points;
};

}  // namespace

// Example: 12.5 prints as "1.25000000000000E+01", with exponent 1, and comes out as "
// 1.25000000000000E+0001". Printing fabs and adding the sign by hand gives the blank for positives
// and keeps "-" for -0.0 through signbit.
QString GrfRealText(double value) {
  if (std::isnan(value)) return QStringLiteral("Nan");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(value));
  const char* e = std::strchr(buffer, 'E');
  const int exponent = std::atoi(e + 1);
  char out[64];
  std::snprintf(out, sizeof out, "%c%.*sE%c%04d", std::signbit(value) ? '-' : ' ',
                int(e - buffer), buffer, exponent < 0 ? '-' : '+', std::abs(exponent));
  return QString::fromLatin1(out);
}

void TFPGraf::SaveGrf(const QString& fileName) {
  QString text;
  auto line = [&](const QString& s) { text += s + QStringLiteral("\r\n"); };
  auto real = [&](double v) { line(GrfRealText(v)); };
  auto integer = [&](int64_t v) { line(QString::number(v)); };
  const TRaster& r = *Graf->Raster;
  integer(TimebaseIndex);
  line(Graf->XLabel->text());
  line(Graf->UnitLabel->text());
  // View range first, then limits: LoadGrf reads them back as view[0..3] and limits[0..3] in this
  // order.
  for (Extended v : {r.XMin, r.XMax, r.YMin, r.YMax}) real(double(v));
  for (double v : {Graf->XLimitLow, Graf->XLimitHigh, Graf->YLimitLow, Graf->YLimitHigh}) real(v);
  line(Graf->Headline + kVersionMarker + QString::number(kFileVersion));
  integer(Graf->TimeMode());
  real(Graf->StartZeit());
  integer(Graf->CommentLines.size());
  for (const QString& s : Graf->CommentLines) line(s);
  integer(kChannelCount);
  for (size_t i = 0; i < Channels.size(); ++i) {
    const TKurve& trace = *Graf->Traces[i];
    line(trace.Unit);
    line(trace.Name);
    integer(trace.Color);
    integer(int64_t(Channels[i].size()));
    for (const TGrafPoint& p : Channels[i]) {
      real(p.X);
      real(p.Y);
    }
  }
  integer(int64_t(r.Comments.size()));
  for (const auto& c : r.Comments) {
    line(c->text());
    for (Extended v : {c->LabelX, c->LabelY, c->PointX, c->PointY}) real(double(v));
  }
  // QSaveFile writes a temporary file and replaces the target only on commit, so a failure at any
  // step throws and leaves the old file as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(ToAnsi(text)) < 0 || !file.commit()) {
    throw EGrfError(IoMessage(fileName));
  }
}

void TFPGraf::LoadGrf(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EGrfError(IoMessage(fileName));
  TLineReader in(file.readAll(), fileName);

  // Oldest files begin with the x caption; a first line reading 0 must say exactly "0".
  const QString first = in.Text();
  // A first line that rounds into the int16 range is taken as the time-base index; otherwise it is
  // the x caption and index 6 is used. When parsing gives 0, only the exact text "0" counts as an
  // index, so a caption that yields 0 stays a caption.
  const Extended parsed = ParseNumber(first);
  const Extended rounded = std::rint(parsed);
  const bool isIndex = rounded >= -32768 && rounded <= 32767 &&
                       !(rounded == 0 && first != QStringLiteral("0"));
  const int16_t index = isIndex ? int16_t(rounded) : int16_t(6);
  const QString xCaption = isIndex ? in.Text() : first;
  const QString unitCaption = in.Text();
  double view[4], limits[4];
  for (double& v : view) v = in.Real();
  for (double& v : limits) v = in.Real();
  QString headline = in.Text();
  int64_t version = 0;
  // Up to ten characters after the marker are the version, trimmed; a non-number there throws. A
  // headline without the marker gives version 0.
  const qsizetype marker = headline.indexOf(kVersionMarker);
  if (marker >= 0) {
    const QString versionText = headline.mid(marker + kVersionMarker.size(), 10);
    bool ok = false;
    version = versionText.trimmed().toLongLong(&ok);
    if (!ok) throw EGrfError(ConversionMessage(versionText));
    headline = headline.left(marker);
  }
  TTimeMode timeMode = Graf->TimeMode();
  double startZeit = Graf->StartZeit();
  // Older files keep the element's current time mode and start time.
  if (version >= 40) {
    timeMode = TTimeMode(in.Integer(0, 2));
    startZeit = in.Real();
  }
  QStringList commentLines;
  for (int64_t n = in.Integer(0, INT32_MAX); n > 0; --n) commentLines << in.Text();
  // More channels than the recorder has: the fifth fails, as a file of this recorder never
  // holds more than four.
  const int64_t channelCount = in.Integer(0, INT32_MAX);
  if (channelCount > kChannelCount) throw EGrfError(IoMessage(fileName));
  std::vector<TGrfChannel> channels(static_cast<size_t>(channelCount));
  for (TGrfChannel& c : channels) {
    c.Unit = in.Text();
    c.Name = in.Text();
    // The range takes a colour written either as a signed or as an unsigned 32-bit number.
    c.Color = TColor(in.Integer(INT32_MIN, UINT32_MAX));
    // The count only bounds the loop; the points come from the lines that are really there.
    int64_t count = in.Integer(0, INT32_MAX);
    // Points past kChannelCapacity are still read but dropped, so the reader stays in step with
    // the file while no channel exceeds the capacity.
    c.Points.reserve(size_t(kChannelCapacity));
    for (; count > 0; --count) {
      const double t = in.Real();
      const double v = in.Real();
      if (c.Points.size() < size_t(kChannelCapacity)) c.Points.push_back({t, v});
    }
  }
  struct TCommentRecord {
    QString Text;
    double LabelX = 0, LabelY = 0, PointX = 0, PointY = 0;
  };
  std::vector<TCommentRecord> comments;
  for (int64_t k = in.Integer(0, INT32_MAX); k > 0; --k) {
    TCommentRecord c;
    c.Text = in.Text();
    c.LabelX = in.Real();
    c.LabelY = in.Real();
    c.PointX = in.Real();
    c.PointY = in.Real();
    comments.push_back(c);
  }

  // Everything was read: now the element takes it.
  ClearRecording();
  TimebaseIndex = index;
  ApplyTimebase();
  Graf->XLabel->setText(xCaption);
  Graf->XLabel->adjustSize();
  Graf->UnitLabel->setText(unitCaption);
  Graf->UnitLabel->adjustSize();
  Graf->XLimitLow = limits[0];
  Graf->XLimitHigh = limits[1];
  Graf->YLimitLow = limits[2];
  Graf->YLimitHigh = limits[3];
  Graf->Headline = headline;
  Graf->SetTimeMode(timeMode);
  Graf->SetStartZeit(startZeit);
  Graf->SetRange(view[0], view[1], view[2], view[3]);
  Graf->CommentLines = commentLines;
  for (size_t i = 0; i < channels.size(); ++i) {
    TKurve& trace = *Graf->Traces[i];
    trace.Points.clear();
    trace.Unit = channels[i].Unit;
    trace.Name = channels[i].Name;
    trace.Color = channels[i].Color;
    // swap moves the loaded points in without copying them. A channel loaded at capacity is
    // reported through OnStop when one is set.
    Channels[i].swap(channels[i].Points);
    if (Channels[i].size() >= size_t(kChannelCapacity) && OnStop) OnStop(*this);
  }
  for (const TCommentRecord& c : comments) {
    // Each label is added at 0,0 and then given its stored positions.
    TKommentar* k = Graf->Raster->AddComment(0, 0);
    k->setText(c.Text);
    k->adjustSize();
    k->LabelX = c.LabelX;
    k->LabelY = c.LabelY;
    k->PointX = c.PointX;
    k->PointY = c.PointY;
  }
  Graf->RasterZoomed();
}
