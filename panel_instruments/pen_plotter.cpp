/*
 * Implements the pen plotter element, which draws into a bitmap that the paper widget only shows.
 * The component first stores its state with SetPenState, then calls MovePen; while the pen is down
 * and the previous point was valid, MovePen draws one segment from LastPoint and repaints just
 * that rectangle. FadeTick pulls every pixel towards the background and then redraws the grid.
 * ClearPaper refills the bitmap and redraws the frame, grid and captions. Snapshots of the bitmap
 * go to the clipboard, to JPEG or BMP files and to the printed page through TInstrumentPrint.
 */
#include "panel_instruments/pen_plotter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <jpeglib.h>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/element_menu.h"
#include "panel_instruments/wall_clock.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace {

// Hotkey action names, indexed by THotkey::Aktion: 1 resets and 2 saves automatically when
// pressed, 4 copies when pressed, and 3 prints when released.
constexpr const char* kPlotterHotkeyActions[] = {" ---", "= RST", "= SAV", "= PRT", "= CPY"};
// Menu tags have their own numbering and do not match the hotkey action numbers above.
enum : int32_t { tagCopy = 1, tagReset = 2, tagSave = 3, tagPrint = 4 };
// The marker is square; MovePen moves it to the pen pixel minus 3 so that its middle pixel sits on
// the pen.
constexpr int32_t kPlotterMarkerSize = 7;

// The paper: shows the plotter's bitmap, and lets every mouse event through to the element.
class TPaper : public QWidget {
 public:
  // The paper ignores the mouse, so right clicks reach the element's contextMenuEvent.
  TPaper(TStiftplotter* owner) : QWidget(owner), FOwner(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every paint covers its whole rectangle with the bitmap, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // With the grid in front, the grid and captions are drawn into the bitmap again before each
    // paint, so traces never cover them.
    if (FOwner->GridInFront) FOwner->DrawGrid();
    QPainter painter(this);
    // Paper and bitmap have the same size (LayoutPaper), so the dirty rectangle has the same
    // coordinates in both.
    painter.drawImage(event->rect(), FOwner->Bitmap, event->rect());
  }

 private:
  TStiftplotter* FOwner;
};

// Writes a picture as a JPEG file with libjpeg's default settings, whole or not at all.
bool WriteJpeg(const QImage& picture, const QString& fileName) {
  // Three bytes per pixel in RGB order match input_components = 3 and JCS_RGB below.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  // QSaveFile writes a temporary file, and the target only appears on commit; if the function
  // returns before that, nothing is left behind.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  // libjpeg's default error handler ends the process; a picture of our own never fails, so
  // the handler is left as it is and only sizes are checked before.
  if (rgb.width() <= 0 || rgb.height() <= 0) return false;
  jpeg_create_compress(&info);
  // libjpeg allocates and grows the memory buffer itself, and it is released with free once it has
  // been written.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the input fields must be set before it is called.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the rows; the cast is needed because JSAMPROW is not const.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The write counts only when every byte was written; otherwise commit is skipped and the
  // temporary file is discarded.
  const bool ok = file.write(reinterpret_cast<const char*>(buffer), qint64(size)) == qint64(size);
  std::free(buffer);
  return ok && file.commit();
}

QString CaptionText(Extended value, const QString& unit) { return ValueToText(value) + unit; }

}  // namespace

TStiftplotter::TStiftplotter() {
  Paper = new TPaper(this);
  // The marker is a child of the paper, so it moves in bitmap coordinates. The ellipse mask makes
  // it round, and autofill paints it with its palette's Window colour.
  Marker = new QWidget(Paper);
  Marker->resize(kPlotterMarkerSize, kPlotterMarkerSize);
  Marker->setMask(QRegion(0, 0, kPlotterMarkerSize, kPlotterMarkerSize, QRegion::Ellipse));
  Marker->setAutoFillBackground(true);
  Marker->move(1, 1);
  PopupMenu = new QMenu(this);
  AddMenuEntries(PopupMenu,
                 {{Translate(QStringLiteral("Kopieren")), tagCopy},
                  {QStringLiteral("Reset"), tagReset},
                  {Lang3("Speichern als...", "Save as...", "Sauvegarder..."), tagSave},
                  {Translate(QStringLiteral("Drucken")) + QStringLiteral("..."), tagPrint}},
                 [this](int32_t tag) { MenuClick(tag); });
}

TStiftplotter::~TStiftplotter() = default;

void TStiftplotter::Create() {
  TFP_Element::Create();
  SetBevelInner(bvLowered);
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
  SetBorderWidth(0);
  HintergrundFarbe = clWhite;
  setFocusPolicy(Qt::NoFocus);
  SetDefaultHint({"Stiftplotter", "Pen plotter", "Plotteur"});
  MakeTenHotkeys(*this, kPlotterHotkeyActions);
  QPalette palette = Marker->palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 0));
  Marker->setPalette(palette);
  // Zoom position 120 gives a zoom of 10^(-0.2), about 0.63 (see TPrintSettings::ZoomOf).
  PrintSettings.SetZoomPosition(120);
  PrintSettings.Centred = true;
  PrintSettings.PrinterIndex = -1;
  // The default size is 192 by 192; LayoutPaper then sizes the paper and bitmap inside the frame.
  SetBounds(Left(), Top(), 192, 192);
  LayoutPaper();
}

// Insets the paper by the frame width on every side, with at least one pixel each way. For
// example, a 192-pixel element with a frame of 2 gives 188. A new size replaces the bitmap, and
// ClearPaper then erases the drawing; the same size keeps it.
void TStiftplotter::LayoutPaper() {
  const int32_t f = FrameWidth();
  const int32_t w = std::max(1, width() - 2 * f), h = std::max(1, height() - 2 * f);
  Paper->setGeometry(f, f, w, h);
  if (Bitmap.size() != QSize(w, h)) {
    Bitmap = QImage(w, h, QImage::Format_RGB32);
    ClearPaper();
  }
}

void TStiftplotter::resizeEvent(QResizeEvent* event) {
  LayoutPaper();
  TFP_Element::resizeEvent(event);
}

void TStiftplotter::contextMenuEvent(QContextMenuEvent* event) {
  PopupMenu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TStiftplotter::DrawBackground() {
  {
    // The canvas lives in its own block and is gone before DrawGrid opens another canvas on the
    // same bitmap.
    TCanvas canvas(&Bitmap);
    canvas.Pen = TPen{GridColor, 2, psSolid};
    canvas.Brush = TBrush{HintergrundFarbe, bsSolid};
    canvas.Rectangle(1, 1, Bitmap.width(), Bitmap.height());
  }
  DrawGrid();
}

void TStiftplotter::DrawGrid() {
  {
    TCanvas canvas(&Bitmap);
    const int32_t w = Bitmap.width() - 1, h = Bitmap.height() - 1;
    if (CentreLineY) {
      canvas.Pen = TPen{GridColor, 2, psSolid};
      // w and h are the last pixel indices. With w = 189 the centre line lies at 94.5, which
      // rounds half-even to 94.
      canvas.MoveTo(RoundHalfEven(w / 2.0L), 0);
      canvas.LineTo(RoundHalfEven(w / 2.0L), h);
    }
    if (CentreLineX) {
      canvas.Pen = TPen{GridColor, 2, psSolid};
      canvas.MoveTo(0, RoundHalfEven(h / 2.0L));
      canvas.LineTo(w, RoundHalfEven(h / 2.0L));
    }
    canvas.Pen = TPen{GridColor, 0, psSolid};
    if (GridKind == 1) {
      for (int32_t i = 0; i <= 20; ++i) {
        const int32_t x = RoundHalfEven(Extended(w) * i / 20), y = RoundHalfEven(Extended(h) * i / 20);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, h);
        canvas.MoveTo(0, y);
        canvas.LineTo(w, y);
      }
    } else if (GridKind == 2) {
      canvas.Brush = TBrush{HintergrundFarbe, bsClear};
      // Draws 11 concentric ellipses, each inset by a twentieth of the width and height. The last
      // one (i = 10) collapses to the centre. A clear brush keeps inner rings from filling over
      // the outer ones.
      for (int32_t i = 0; i <= 10; ++i) {
        const Extended dx = Extended(w) * i / 20, dy = Extended(h) * i / 20;
        canvas.Ellipse(RoundHalfEven(dx), RoundHalfEven(dy), RoundHalfEven(w - dx),
                       RoundHalfEven(h - dy));
      }
      canvas.Brush = TBrush{HintergrundFarbe, bsSolid};
    }
  }
  // Every grid redraw (ClearPaper, FadeTick, grid in front) also redraws the captions on top.
  DrawCaptions();
}

// Draws the run's CaptionCopies, not the stored Captions: the x limits at the ends of the
// horizontal middle, the y limits at the ends of the vertical middle, 3 pixels from the edges.
void TStiftplotter::DrawCaptions() {
  TCanvas canvas(&Bitmap);
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Height = 12;
  canvas.Font.Color = TextColor;
  canvas.Brush = TBrush{HintergrundFarbe, bsSolid};
  const int32_t W = Bitmap.width(), H = Bitmap.height();
  const QString& xMin = CaptionCopies[0];
  const QString& xMax = CaptionCopies[1];
  const QString& yMin = CaptionCopies[2];
  const QString& yMax = CaptionCopies[3];
  if (ShowLeft) canvas.TextOut(3, H / 2 + 3, xMin);
  if (ShowRight) canvas.TextOut(W - canvas.TextWidth(xMax) - 3, H / 2 + 3, xMax);
  if (ShowTop) canvas.TextOut(W / 2 + 3, 3, yMax);
  if (ShowBottom) canvas.TextOut(W / 2 + 3, H - canvas.TextHeight(yMin) - 3, yMin);
}

void TStiftplotter::ClearPaper() {
  Bitmap.fill(ToQColor(HintergrundFarbe));
  // Forgetting the pen makes the next MovePen start a new line instead of joining its last point
  // across the cleared paper.
  PenValid = false;
  DrawBackground();
  Paper->update();
}

// Only stores the state and shows or hides the marker; nothing is drawn until MovePen.
void TStiftplotter::SetPenState(Extended x, Extended y, Extended xmin, Extended xmax,
                                Extended ymin, Extended ymax, bool down, uint8_t red,
                                uint8_t green, uint8_t blue, uint8_t width, int32_t fade,
                                bool markerVisible) {
  PenX = x;
  PenY = y;
  XMin = xmin;
  XMax = xmax;
  YMin = ymin;
  YMax = ymax;
  PenDown = down;
  PenColor = {red, green, blue};
  PenWidth = width;
  // Keeps Fade at 254 or below, so FadeTick's keep factor is never zero.
  Fade = std::clamp(fade, 0, 254);
  if (Marker->isVisibleTo(Paper) != markerVisible) Marker->setVisible(markerVisible);
}

TPoint TStiftplotter::PenPixel() const {
  const int32_t W = Bitmap.width(), H = Bitmap.height();
  // Maps user units to pixels with y flipped, so YMax is at the top. Example: W = H = 190 and
  // ranges -10..10. PenX 0 gives 95; PenY 5 gives 190 - 190 * 15 / 20 = 47.5, which rounds to 48.
  // MovePen has already ruled out empty ranges.
  return {RoundHalfEven(W * (PenX - XMin) / (XMax - XMin)),
          RoundHalfEven(H - H * (PenY - YMin) / (YMax - YMin))};
}

void TStiftplotter::MovePen() {
  // A position or range that is not a number is ignored: nothing is drawn and nothing changes.
  for (Extended v : {PenX, PenY, XMin, XMax, YMin, YMax})
    if (std::isnan(v)) return;
  // A point outside the ranges, or an empty or reversed range, breaks the line, so the next valid
  // point starts fresh instead of joining across the gap.
  if (PenX < XMin || PenY < YMin || PenX > XMax || PenY > YMax || !(XMax > XMin) ||
      !(YMax > YMin)) {
    PenValid = false;
    return;
  }
  const TPoint p = PenPixel();
  // Red goes in the low byte and blue in the high byte.
  const TColor color = TColor(PenColor[0] | PenColor[1] << 8 | PenColor[2] << 16);
  // A move that stays on the same pixel draws nothing and leaves the marker where it is.
  if (p.X != LastPoint.X || p.Y != LastPoint.Y) {
    if (PenDown && PenValid) {
      {
        TCanvas canvas(&Bitmap);
        canvas.Pen = TPen{color, PenWidth, psSolid};
        canvas.MoveTo(LastPoint.X, LastPoint.Y);
        canvas.LineTo(p.X, p.Y);
      }
      // Grows the rectangle by half the pen width plus one, so the ends of wide lines are
      // repainted too. For example, width 5 grows it by 3.
      const int32_t grow = PenWidth / 2 + 1;
      Paper->update(QRect(QPoint(std::min(LastPoint.X, p.X), std::min(LastPoint.Y, p.Y)),
                          QPoint(std::max(LastPoint.X, p.X), std::max(LastPoint.Y, p.Y)))
                        .adjusted(-grow, -grow, grow, grow));
    }
    if (Marker->isVisibleTo(Paper)) Marker->move(p.X - 3, p.Y - 3);
    LastPoint = p;
  }
  // The point stays valid while the pen is up, so lowering it later draws from here.
  PenValid = true;

  // The captions follow the ranges; their texts are built only when a range or unit changed,
  // so a cycle with steady ranges does no string work. They are the run's: the stored ones
  // stay as the project has them.
  const std::array<Extended, 4> range = {XMin, XMax, YMin, YMax};
  if (range != FCaptionRange || UnitX != FCaptionUnitX || UnitY != FCaptionUnitY) {
    FCaptionRange = range;
    FCaptionUnitX = UnitX;
    FCaptionUnitY = UnitY;
    const std::array<QString, 4> captions = {CaptionText(XMin, UnitX), CaptionText(XMax, UnitX),
                                             CaptionText(YMin, UnitY), CaptionText(YMax, UnitY)};
    // The paper is cleared only when the caption text really changes. Without afterglow this
    // erases old captions at once; with afterglow the new ones appear at the next FadeTick's grid
    // redraw.
    if (captions != CaptionCopies) {
      CaptionCopies = captions;
      if (Fade == 0) ClearPaper();
    }
  }
  if (Marker->isVisibleTo(Paper)) {
    // The marker takes the pen colour, and its palette is set only when that colour differs.
    const QColor c(PenColor[0], PenColor[1], PenColor[2]);
    if (Marker->palette().color(QPalette::Window) != c) {
      QPalette palette = Marker->palette();
      palette.setColor(QPalette::Window, c);
      Marker->setPalette(palette);
    }
  }
}

void TStiftplotter::FadeTick() {
  if (Fade == 0) return;
  const TColor bg = ColorToRGB(HintergrundFarbe);
  const int32_t target[3] = {GetRValue(bg), GetGValue(bg), GetBValue(bg)};
  // Example with Fade 51: keep = 204, so a black channel on a white background becomes 255 + (0 -
  // 255) * 204 / 255 = 51. A difference of -1 becomes -204 / 255, which truncates to 0 and so
  // reaches the background.
  const int32_t keep = 255 - Fade;
  for (int y = 0; y < Bitmap.height(); ++y) {
    // The bitmap is always Format_RGB32 (LayoutPaper), so each scanline holds one QRgb per pixel.
    auto* line = reinterpret_cast<QRgb*>(Bitmap.scanLine(y));
    for (int x = 0; x < Bitmap.width(); ++x) {
      const QRgb p = line[x];
      const int32_t channel[3] = {qRed(p), qGreen(p), qBlue(p)};
      int32_t out[3];
      // The distance to the background shrinks by Fade / 255, rounded towards the background
      // so that every trace reaches it.
      for (int k = 0; k < 3; ++k) out[k] = target[k] + (channel[k] - target[k]) * keep / 255;
      line[x] = qRgb(out[0], out[1], out[2]);
    }
  }
  // Fading also dims the grid and captions, so they are redrawn at full strength, and the whole
  // paper is repainted.
  DrawGrid();
  Paper->update();
}

// ---------------------------------------------------------------------------------------------
// Pictures

QImage TStiftplotter::Snapshot() const { return Bitmap.copy(); }

void TStiftplotter::CopyToClipboard() { QApplication::clipboard()->setImage(Snapshot()); }

bool TStiftplotter::ExportTo(const QString& fileName) {
  const QImage picture = Snapshot();
  bool ok = false;
  if (ExportFormat == 0) {
    ok = WriteJpeg(picture, fileName);
  } else {
    QSaveFile file(fileName);
    // A BMP goes through QSaveFile as well, so a failed save leaves no partial file.
    ok = file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP") && file.commit();
  }
  if (!ok)
    MessageBox(Lang3("Das Bild \"%1\" kann nicht gespeichert werden.",
                     "The picture \"%1\" cannot be saved.",
                     "Impossible d'enregistrer l'image « %1 ».")
                   .arg(QDir::toNativeSeparators(fileName)),
               Hint, TMsgType::Error, TMsgButtons::OK);
  return ok;
}

QString TStiftplotter::AutoSaveFileName() const {
  const TWallTime now = ReadWallTime();
  // The hint names a file in the data folder, never another folder.
  QString base = SafeFileName(Hint).replace(QStringLiteral(".."), QStringLiteral("_")) + u' ' +
                 SafeFileName(ShortDateText(now.Date)) + u' ' +
                 SafeFileName(LongTimeText(now.Time));
  // Colons from the time text become dots, since they are not allowed in file names on every
  // platform.
  base.replace(u':', u'.');
  const QString ext = ExportFormat == 0 ? QStringLiteral(".JPG") : QStringLiteral(".BMP");
  const QString folder = ExeDir + QStringLiteral("Data/");
  QString path = folder + base + ext;
  // Counts up from 2 until the name is unused. For example, "... 12.00.05.JPG" exists, so the save
  // goes to "... 12.00.05 (2).JPG".
  for (int n = 2; QFileInfo::exists(path); ++n) path = folder + base + QStringLiteral(" (%1)").arg(n) + ext;
  return path;
}

bool TStiftplotter::AutoSave() { return ExportTo(AutoSaveFileName()); }

void TStiftplotter::SaveWithDialog() {
  const bool jpeg = ExportFormat == 0;
  const QString name = SaveFileDialog(
      Lang3("Speichern als", "Save as", "Sauvegarder"),
      jpeg ? QStringLiteral("JPEG (*.JPG)|*.JPG") : QStringLiteral("Bitmap (*.BMP)|*.BMP"),
      jpeg ? QStringLiteral("JPG") : QStringLiteral("BMP"), QString(),
      jpeg ? QStringLiteral("*.JPG") : QStringLiteral("*.BMP"));
  // An empty name means the dialog was cancelled.
  if (!name.isEmpty()) ExportTo(name);
}

void TStiftplotter::MenuClick(int32_t tag) {
  switch (tag) {
    case tagCopy: CopyToClipboard(); break;
    case tagReset: ClearPaper(); break;
    case tagSave: SaveWithDialog(); break;
    // Printing from the menu opens the preview; the print hotkey prints directly.
    case tagPrint: PrintPreview(); break;
    default: break;
  }
}

void TStiftplotter::HotkeyPressed(THotkey* hotkey) {
  switch (hotkey->Aktion) {
    case 1: ClearPaper(); break;
    case 2: AutoSave(); break;
    case 4: CopyToClipboard(); break;
    default: break;
  }
}

// Printing starts when the key is released, not when it is pressed.
void TStiftplotter::HotkeyReleased(THotkey* hotkey) {
  if (hotkey->Aktion == 3) PrintNow();
}

// Works in the units MapCanvas sets, one unit per element pixel. The headline sits one and a half
// lines above the picture and the comment lines start at the element's height. The black-and-white
// and background flags are ignored, since PageOptionsEnabled turns those options off.
void TStiftplotter::PaintPage(TCanvas& canvas, bool, bool) {
  const int32_t w = width(), h = height();
  canvas.Brush = TBrush{clWhite, bsClear};
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Color = clBlack;
  canvas.Font.Style = fsBold;
  canvas.Font.Height = 12;
  const int32_t headHeight = canvas.TextHeight(PrintSettings.Headline);
  canvas.TextOut((w - canvas.TextWidth(PrintSettings.Headline)) / 2,
                 -RoundHalfEven(1.5L * headHeight), PrintSettings.Headline);
  canvas.Font.Style = 0;
  canvas.Font.Height = 10;
  for (int32_t i = 0; i < PrintSettings.Comments.size(); ++i) {
    const QString& line = PrintSettings.Comments[i];
    canvas.TextOut(0, canvas.TextHeight(line) * i + h, line);
  }
  DrawPageImage(canvas);
}

void TStiftplotter::DrawPageImage(TCanvas& canvas) {
  const QImage picture = Snapshot();
  // Draws at its own pixel size; the page mapping does the scaling.
  canvas.StretchDraw({0, 0, picture.width(), picture.height()}, picture);
}

// ---------------------------------------------------------------------------------------------
// Record and property dialog

void TStiftplotter::WriteToStream(TStream& stream, TWriter& writer) {
  // The order is fixed and must match ReadFromStream field for field. Note the show flags: top,
  // bottom, right, left.
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
  writer.WriteBoolean(GridInFront);
  writer.WriteBoolean(CentreLineX);
  writer.WriteBoolean(CentreLineY);
  WriteRawInt32(writer, int32_t(TextColor));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
  WriteRawInt32(writer, int32_t(GridColor));
  for (const QString& caption : Captions) writer.WriteString(caption);
  writer.WriteString(UnitX);
  writer.WriteString(UnitY);
  writer.WriteInteger(GridKind);
  writer.WriteInteger(ExportFormat);
  for (bool b : {ShowTop, ShowBottom, ShowRight, ShowLeft}) writer.WriteBoolean(b);
  WritePrintSettings(writer, PrintSettings);
}

void TStiftplotter::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const QSize size = ReadRawSize(reader);
  const bool inFront = reader.ReadBoolean();
  const bool centreX = reader.ReadBoolean(), centreY = reader.ReadBoolean();
  const TColor text = TColor(ReadRawInt32(reader));
  const TColor back = TColor(ReadRawInt32(reader));
  const TColor grid = TColor(ReadRawInt32(reader));
  std::array<QString, 4> captions;
  for (QString& caption : captions) caption = reader.ReadString();
  const QString unitX = reader.ReadString(), unitY = reader.ReadString();
  const int32_t kind = reader.ReadInteger();
  const int32_t format = reader.ReadInteger();
  const bool top = reader.ReadBoolean(), bottom = reader.ReadBoolean();
  const bool right = reader.ReadBoolean(), left = reader.ReadBoolean();
  const TPrintSettings print = ReadPrintSettings(reader);
  // Validation comes after all reads and before any assignment, so a bad grid kind or format
  // throws and leaves the element untouched.
  if (kind < 0 || kind > 2 || format < 0 || format > 1) throw EReadError();

  GridInFront = inFront;
  CentreLineX = centreX;
  CentreLineY = centreY;
  TextColor = text;
  HintergrundFarbe = back;
  GridColor = grid;
  Captions = captions;
  UnitX = unitX;
  UnitY = unitY;
  GridKind = uint8_t(kind);
  ExportFormat = uint8_t(format);
  ShowTop = top;
  ShowBottom = bottom;
  ShowRight = right;
  ShowLeft = left;
  PrintSettings = print;
  // The bounds come first, so LayoutPaper builds a bitmap of the stored size, and ClearPaper then
  // draws it with the stored colours and grid.
  SetBounds(Left(), Top(), size.width(), size.height());
  LayoutPaper();
  ClearPaper();
}

// The dialog edits local copies, which are applied only when it is accepted.
int32_t TStiftplotter::EditProperties() {
  TElementDialog dialog(*this, 18081);
  TPropScrollbox& props = dialog.Props();
  QString unitX = UnitX, unitY = UnitY;
  bool top = ShowTop, bottom = ShowBottom, left = ShowLeft, right = ShowRight;
  int32_t kind = GridKind, format = ExportFormat;
  bool centreX = CentreLineX, centreY = CentreLineY, inFront = GridInFront;
  TColor grid = GridColor, text = TextColor;
  const QString unit = Translate(QStringLiteral("Einheit"));
  props.AddEditProp(unit + QStringLiteral(" [X]"), unitX, 64, 0);
  props.AddEditProp(unit + QStringLiteral(" [Y]"), unitY, 64, 0);
  props.AddCaptionProp(Translate(QStringLiteral("Bereich")));
  props.AddCheckProp(Translate(QStringLiteral("Oben")), top);
  props.AddCheckProp(Translate(QStringLiteral("Unten")), bottom);
  props.AddCheckProp(Translate(QStringLiteral("Links")), left);
  props.AddCheckProp(Translate(QStringLiteral("Rechts")), right);
  props.AddCaptionProp(Translate(QStringLiteral("Raster")));
  props.AddComboProp(Translate(QStringLiteral("Raster")), kind, 120,
                     {Translate(QStringLiteral("Kein")), Translate(QStringLiteral("Kartesisch")),
                      Translate(QStringLiteral("Polar"))});
  const QString centre = Translate(QStringLiteral("Mittellinie"));
  props.AddCheckProp(centre + QStringLiteral(" [X]"), centreX);
  props.AddCheckProp(centre + QStringLiteral(" [Y]"), centreY);
  props.AddCheckProp(Translate(QStringLiteral("Raster im Vordergrund")), inFront);
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  props.AddColorProp(Translate(QStringLiteral("Raster")), grid);
  props.AddColorProp(Translate(QStringLiteral("Text")), text);
  dialog.AddBackground();
  props.AddCaptionProp(Translate(QStringLiteral("Export")));
  props.AddComboProp(QStringLiteral("Format"), format, 120,
                     {QStringLiteral("JPEG (*.JPG)"), QStringLiteral("BITMAP (*.BMP)")});
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted()) {
    UnitX = unitX;
    UnitY = unitY;
    ShowTop = top;
    ShowBottom = bottom;
    ShowLeft = left;
    ShowRight = right;
    // Combo indexes are clamped to the ranges the drawing and export code handle.
    GridKind = uint8_t(std::clamp(kind, 0, 2));
    ExportFormat = uint8_t(std::clamp(format, 0, 1));
    CentreLineX = centreX;
    CentreLineY = centreY;
    GridInFront = inFront;
    GridColor = grid;
    TextColor = text;
    // The paper is cleared so the new grid, captions and colours apply; this also erases the
    // current drawing.
    ClearPaper();
  }
  update();
  return result;
}

void RegisterPenPlotterClasses() {
  RegisterElementClass<TStiftplotter>(QStringLiteral("TStiftplotter"));
}
