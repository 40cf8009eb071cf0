/*
 * Implements the chart's comment labels, their edit dialog, and the plot area's handling of its
 * labels. A double click on the plot area creates a TKommentar and stores its commented point and
 * top-left corner in chart units. PlaceComments turns those units back into pixels, and
 * PaintLeaders draws a line from each point to its label's centre. On each mouse release and on an
 * accepted edit, a label calls OnPosChange, which converts its pixel position back into chart
 * units. A label being deleted sets Deleted and calls OnDelete, and DeleteTimer then frees flagged
 * labels one per tick.
 */
#include "panel_instruments/chart_comments.h"

#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "panel_instruments/chart.h"
#include "platform/dialogs.h"

namespace {

// Font of every new label: Arial, 12 pixels high, in the window-text colour.
TFont CommentFont() {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Height = 12;
  font.Color = clWindowText;
  return font;
}

TFont FromQFont(const QFont& q, TColor color) {
  TFont font;
  font.Name = q.family();
  // A font sized in points is converted at 96 pixels per inch, so 9 pt gives lround(9 * 96 / 72) =
  // 12.
  font.Height = q.pixelSize() > 0 ? q.pixelSize() : int32_t(std::lround(q.pointSizeF() * 96 / 72));
  // The four style flags are combined into one set; the colour comes from the caller because a
  // QFont carries none.
  font.Style = TFontStyles((q.bold() ? fsBold : 0) | (q.italic() ? fsItalic : 0) |
                           (q.underline() ? fsUnderline : 0) | (q.strikeOut() ? fsStrikeOut : 0));
  font.Color = color;
  return font;
}

// The number in the edit that showed `shown`, as the number rows take it: `value` as it was
// while the edit is untouched; reported, naming the edit by its label, when it is none.
std::optional<double> EditNumber(const QLineEdit* edit, const QLabel* label,
                                 const QString& shown, double value) {
  const QString text = edit->text();
  // The texts are compared, not the numbers, so an untouched edit returns the full stored value
  // even when the shown text is rounded.
  if (text == shown) return value;
  const TNumberLimits limits = TNumberLimits::Of(TNumberLimits::TStored::Double);
  // The field is named by its label text with colons removed, so "x-Wert:" becomes "x-Wert"; an
  // empty refusal means the text gives a number, which is taken.
  const QString refusal = limits.Refusal(label->text().remove(u':').trimmed(), text, shown);
  if (refusal.isEmpty()) return double(*limits.Number(text));
  // The message carries the dialog's window title.
  MessageBox(refusal, edit->window()->windowTitle(), TMsgType::Error, TMsgButtons::OK);
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKommentar

TKommentar::TKommentar(QWidget* parent) : QLabel(parent) {
  // Auto-filling with a white Window colour makes the label an opaque white box over the plot.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  SetLabelFont(CommentFont());
}

void TKommentar::SetLabelFont(const TFont& font) {
  // FFont keeps the font for the edit dialog; its colour goes into the WindowText palette entry,
  // since the QFont holds none.
  FFont = font;
  setFont(ToQFont(font));
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ToQColor(font.Color));
  setPalette(p);
  // The label is resized to fit its text in the new font.
  adjustSize();
}

// Any mouse button starts a drag.
void TKommentar::mousePressEvent(QMouseEvent* event) {
  Dragging = true;
  // Global coordinates are used because the label moves under the cursor, which would shift any
  // position measured in its own coordinates.
  FDragStart = event->globalPosition().toPoint();
}

void TKommentar::mouseMoveEvent(QMouseEvent* event) {
  // Edit sets this guard, so the first move after the edit dialog only ends the drag and leaves
  // the label where it is.
  if (DblClickGuard) {
    DblClickGuard = false;
    Dragging = false;
    return;
  }
  if (!Dragging) return;
  const QPoint now = event->globalPosition().toPoint();
  // The label moves by the distance since the last event: from (100,50) to (104,47) shifts it by
  // (4,-3).
  move(pos() + (now - FDragStart));
  FDragStart = now;
}

void TKommentar::mouseReleaseEvent(QMouseEvent*) {
  Dragging = false;
  // This is reported on every release, even a click without motion, so the owner always recomputes
  // the chart position.
  if (OnPosChange) OnPosChange(this);
}

void TKommentar::mouseDoubleClickEvent(QMouseEvent*) { Edit(); }

void TKommentar::Edit() {
  DblClickGuard = true;
  TFont font = FFont;  // a cancelled dialog leaves the label's font as it was
  int result;
  {
    // The dialog lives only in this block, so it is destroyed before OnDelete runs.
    TKommentarDlg dialog(this);
    dialog.KommentarEdit->setText(text());
    dialog.PointX = double(PointX);
    dialog.PointY = double(PointY);
    // The font button edits this local copy through the pointer; only an accepted dialog applies
    // it below.
    dialog.LabelFont = &font;
    result = dialog.exec();
    if (result == QDialog::Accepted) {
      setText(dialog.KommentarEdit->text());
      // The dialog holds doubles: a coordinate it did not change keeps its extended value.
      if (dialog.PointX != double(PointX)) PointX = dialog.PointX;
      if (dialog.PointY != double(PointY)) PointY = dialog.PointY;
      SetLabelFont(font);
      // An accepted edit is reported like a move, so the owner stores the position again and
      // repaints.
      if (OnPosChange) OnPosChange(this);
    }
  }
  Dragging = false;
  // Deleted is set before OnDelete so the owner's timer can find the label by its flag.
  if (result == TKommentarDlg::DeleteResult) {
    Deleted = true;
    if (OnDelete) OnDelete(this);
  }
}

// ---------------------------------------------------------------------------------------------
// TKommentarDlg

TKommentarDlg::TKommentarDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Beschriftung bearbeiten"));
  setFixedSize(315, 191);
  GroupBox1 = new QGroupBox(QStringLiteral("kommentierter Punkt"), this);
  GroupBox1->setGeometry(10, 10, 293, 139);
  auto label = [this](const char* text, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), GroupBox1);
    l->move(x, y);
    return l;
  };
  auto edit = [this](int x, int y, int w) {
    auto* e = new QLineEdit(GroupBox1);
    e->setGeometry(x, y, w, 21);
    return e;
  };
  Label2 = label("x-Wert:", 12, 26);
  Label3 = label("y-Wert:", 12, 50);
  Label4 = label("Text:", 24, 82);
  xEdit = edit(56, 22, 101);
  yEdit = edit(56, 46, 101);
  KommentarEdit = edit(56, 78, 221);
  defaultBtn = new QPushButton(QStringLiteral("&Standardtext"), GroupBox1);
  defaultBtn->setFlat(true);
  defaultBtn->setGeometry(56, 106, 113, 21);
  FontBtn = new QPushButton(QStringLiteral("Schri&ftart..."), GroupBox1);
  FontBtn->setFlat(true);
  FontBtn->setGeometry(204, 106, 73, 21);
  BitBtn1 = new QPushButton(QStringLiteral("   Beschriftung &löschen"), this);
  BitBtn1->setGeometry(10, 156, 125, 27);
  Button1 = new QPushButton(QStringLiteral("&OK"), this);
  Button1->setGeometry(227, 157, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("&Abbrechen"), this);
  Button2->setGeometry(148, 157, 75, 25);
  connect(defaultBtn, &QPushButton::clicked, this, [this] { defaultBtnClick(); });
  connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
  // Each button goes through the overridden done, so the point check runs for OK alone.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(DeleteResult); });
  connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(CancelResult); });
  // This must run after the widgets exist, since it replaces their texts.
  Localize();
}

void TKommentarDlg::Localize() {
  // With Language 0 the constructor's German texts stay; 1 selects English and any other value
  // French.
  if (Language == 0) return;
  const bool en = Language == 1;
  setWindowTitle(en ? QStringLiteral("Edit inscription") : QStringLiteral("Editer inscription"));
  // The OK button and the group title text are the same in both languages.
  GroupBox1->setTitle(QStringLiteral("Point"));
  Label2->setText(en ? QStringLiteral("x-value:") : QStringLiteral("Valeur x:"));
  Label3->setText(en ? QStringLiteral("y-value:") : QStringLiteral("Valeur y:"));
  Label4->setText(en ? QStringLiteral("Text:") : QStringLiteral("Texte:"));
  defaultBtn->setText(en ? QStringLiteral("Default inscription")
                         : QStringLiteral("Inscription par défaut"));
  FontBtn->setText(en ? QStringLiteral("&Font...") : QStringLiteral("&Fonte..."));
  BitBtn1->setText(en ? QStringLiteral("      Delete inscription")
                      : QStringLiteral("      Effacer inscription"));
  Button2->setText(en ? QStringLiteral("&Cancel") : QStringLiteral("&Annuler"));
}

void TKommentarDlg::showEvent(QShowEvent* event) {
  // FormShow runs on every show, so the caller must set PointX and PointY after construction and
  // before exec.
  FormShow();
  QDialog::showEvent(event);
}

void TKommentarDlg::FormShow() {
  // The shown texts are kept so ReadPoint can tell an untouched edit and keep that value whole.
  FShownX = ChartNumberText(PointX);
  FShownY = ChartNumberText(PointY);
  xEdit->setText(FShownX);
  yEdit->setText(FShownY);
}

bool TKommentarDlg::ReadPoint() {
  const auto x = EditNumber(xEdit, Label2, FShownX, PointX);
  if (!x) return false;
  const auto y = EditNumber(yEdit, Label3, FShownY, PointY);
  if (!y) return false;
  // Both values are assigned only after both parse, so a bad y leaves x unchanged as well.
  PointX = *x;
  PointY = *y;
  return true;
}

void TKommentarDlg::defaultBtnClick() {
  // The edits are read first, so the default text shows the point as typed, in the form "x=<x> ;
  // y=<y>".
  if (!ReadPoint()) return;
  KommentarEdit->setText(QStringLiteral("x=") + ChartNumberText(PointX) +
                         QStringLiteral(" ; y=") + ChartNumberText(PointY));
}

void TKommentarDlg::FontBtnClick() {
  // Without a font pointer the button does nothing.
  if (!LabelFont) return;
  QFontDialog dialog(ToQFont(*LabelFont), this);
  dialog.exec();
  // Taken whatever the font dialog's result.
  *LabelFont = FromQFont(dialog.currentFont(), LabelFont->Color);
}

void TKommentarDlg::done(int result) {
  // Only OK takes the point, so only OK needs two numbers; with a bad one the dialog stays.
  if (result == QDialog::Accepted && !ReadPoint()) return;
  QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// TRaster's labels

TKommentar* TRaster::AddComment(int32_t px, int32_t py) {
  // The clicked pixel is converted to chart units, which are the label's lasting anchor.
  const Extended x = PixelToX(px), y = PixelToY(py);
  auto label = std::make_unique<TKommentar>(parentWidget());
  TKommentar* k = label.get();
  k->setText(CommentText(TimeMode, x, y, XMin, XMax, StartZeit));
  k->adjustSize();
  k->PointX = x;
  k->PointY = y;
  // The label's corner is placed 10 pixels right of and below the click, stored in chart units so
  // it follows zoom and scrolling.
  k->LabelX = PixelToX(px + 10);
  k->LabelY = PixelToY(py + 10);
  // The label is a child of the plot area's parent, so the plot area's own position is added to
  // the pixel.
  k->move(XToPixel(k->LabelX) + this->x(), YToPixel(k->LabelY) + this->y());
  k->OnPosChange = [this](TKommentar* c) { CommentMoved(c); };
  k->OnDelete = [this](TKommentar*) { CommentDeleted(); };
  k->show();
  // Comments owns the label; the raw pointer stays valid only while the label is in the list.
  Comments.push_back(std::move(label));
  // The repaint draws the new label's leader line.
  Invalidate();
  return k;
}

void TRaster::CommentMoved(TKommentar* label) {
  // This reverses the placement: a label at parent x=150 over a plot area at x=40 lies at plot
  // pixel 110, which is converted to chart units.
  label->LabelY = PixelToY(label->y() - y());
  label->LabelX = PixelToX(label->x() - x());
  Invalidate();
}

void TRaster::CommentDeleted() {
  // Asked from the label's own event: the timer frees it afterwards.
  if (!DeleteTimer.isActive()) DeleteTimer.start();
}

void TRaster::FreeDeletedComment() {
  const auto deleted = [](const std::unique_ptr<TKommentar>& c) { return c->Deleted; };
  auto it = std::find_if(Comments.begin(), Comments.end(), deleted);
  if (it != Comments.end()) {
    // Erasing the unique_ptr destroys the label widget.
    Comments.erase(it);
    Invalidate();
  }
  // One label per tick; the timer runs on while others wait.
  if (std::none_of(Comments.begin(), Comments.end(), deleted)) DeleteTimer.stop();
}

void TRaster::ClearComments() {
  // This destroys every label; with none left flagged, the timer has nothing to do.
  Comments.clear();
  DeleteTimer.stop();
}

void TRaster::PlaceComments() {
  // Pixel positions are recomputed from the stored chart units after any change of zoom or scroll.
  for (auto& c : Comments) c->move(XToPixel(c->LabelX) + x(), YToPixel(c->LabelY) + y());
}

void TRaster::PaintLeaders(TCanvas& canvas) {
  canvas.Pen = TPen{AxisColor, 1, psSolid};
  for (auto& c : Comments) {
    // The label's centre is given in the plot area's coordinates.
    const QPoint centre = c->geometry().center() - pos();
    const int32_t px = XToPixel(c->PointX), py = YToPixel(c->PointY);
    // A point outside the visible range gets no leader line.
    if (px == kXPixelOutside || py == kYPixelOutside) continue;
    canvas.MoveTo(px, py);
    canvas.LineTo(centre.x(), centre.y());
  }
}

void TRaster::mouseDoubleClickEvent(QMouseEvent* event) {
  // A locked plot area takes no new labels.
  if (Locked) return;
  const QPoint p = event->position().toPoint();
  AddComment(p.x(), p.y());
}
