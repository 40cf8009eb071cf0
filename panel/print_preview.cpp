/*
 * Builds the print preview dialog and its headline-and-comment dialog in code. The preview draws
 * nothing itself: the paint box hands each paint to OnPaint, and hands mouse presses and moves to
 * the dialog, which shifts ImagePos and repaints. The page widget is sized to the printer's
 * proportions on show, on resize and after printer setup. Buttons end the dialog with 1 (OK), 2
 * (Cancel) or PreviewResultPrint, and Run clears the handlers after exec so that references
 * captured by a caller are not kept past the call.
 */
#include "panel/print_preview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/language.h"
#include "platform/canvas.h"
#include "platform/printers.h"

TprTextDlg::TprTextDlg(QWidget* parent) : QDialog(parent) {
  auto* l = new QVBoxLayout(this);
  FHeadLabel = new QLabel(this);
  HeadlineEdit = new QLineEdit(this);
  HeadlineEdit->setMaxLength(40);
  FMemoLabel = new QLabel(this);
  Memo1 = new QPlainTextEdit(this);
  OKBtn = new QPushButton(this);
  l->addWidget(FHeadLabel);
  l->addWidget(HeadlineEdit);
  l->addWidget(FMemoLabel);
  l->addWidget(Memo1);
  l->addWidget(OKBtn);
  // Only OK gives result 1; closing any other way gives 0, which EditText ignores.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  setWindowTitle(Lang3("Ausdruck beschriften...", "Inscription for printout",
                       "Inscription pour sortie imprimante"));
  FHeadLabel->setText(Lang3("Überschrift", "Headline", "En-tête"));
  FMemoLabel->setText(Lang3("Kommentar", "Comment", "Commentaire"));
  OKBtn->setText(Lang3("Beschriftung fertigstellen", "&Finished", "&Terminer"));
}

QString TprTextDlg::Headline() const { return HeadlineEdit->text(); }

QStringList TprTextDlg::Lines() const {
  const QString text = Memo1->toPlainText();
  // An empty memo gives an empty list rather than one empty line; "a\nb" gives two lines, and
  // "a\n" gives "a" and an empty line.
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TprTextDlg::SetText(const QString& headline, const QStringList& lines) {
  HeadlineEdit->setText(headline);
  // The inverse of Lines: joining with newlines and splitting again returns the same list.
  Memo1->setPlainText(lines.join(u'\n'));
}

// The paint box is a child of the owner's Paper, so Paper must exist before this constructor runs.
TPreviewPaintBox::TPreviewPaintBox(TPreviewDlg* owner) : QWidget(owner->Paper), FOwner(owner) {}

void TPreviewPaintBox::paintEvent(QPaintEvent*) {
  TCanvas canvas(this);
  // Once Run has cleared OnPaint, paints leave the box blank.
  if (FOwner->OnPaint) FOwner->OnPaint(FOwner, canvas);
}

void TPreviewPaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FOwner->PaintBoxMouseDown({p.x(), p.y()});
}

void TPreviewPaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FOwner->PaintBoxMouseMove({p.x(), p.y()});
}

void TPreviewPaintBox::mouseReleaseEvent(QMouseEvent*) { FOwner->PaintBoxMouseUp(); }

TPreviewDlg::TPreviewDlg(QWidget* owner, QPrinter* printer) : QDialog(owner), Printer(printer) {
  setMinimumSize(300, 300);
  resize(600, 480);
  auto* row = new QHBoxLayout(this);
  pvPanel = new QWidget(this);
  pvPanel->setAutoFillBackground(true);
  QPalette grey = pvPanel->palette();
  grey.setColor(QPalette::Window, Qt::darkGray);
  pvPanel->setPalette(grey);
  Paper = new QWidget(pvPanel);
  // Must follow the creation of Paper, since the paint box takes owner->Paper as its parent.
  pvPaintBox = new TPreviewPaintBox(this);
  row->addWidget(pvPanel, 1);

  auto* side = new QVBoxLayout;
  row->addLayout(side);
  TextBtn = new QPushButton(this);
  BitBtn1 = new QPushButton(this);
  CB_SW = new QCheckBox(this);
  GroupSize = new QGroupBox(this);
  auto* zoom = new QGridLayout(GroupSize);
  FMaxLabel = new QLabel(QStringLiteral("Max"), GroupSize);
  FMinLabel = new QLabel(QStringLiteral("Min"), GroupSize);
  ZoomScroller = new QScrollBar(Qt::Vertical, GroupSize);
  // The range and starting value are set before the valueChanged connection exists, so no handler
  // fires here.
  ZoomScroller->setRange(0, 200);
  ZoomScroller->setValue(100);
  zoom->addWidget(FMaxLabel, 0, 0);
  zoom->addWidget(ZoomScroller, 0, 1, 2, 1);
  zoom->addWidget(FMinLabel, 1, 0, Qt::AlignBottom);
  CB_Mitte = new QCheckBox(this);
  CB_Mitte->setChecked(true);
  cb_Hintergrund = new QCheckBox(this);
  cb_Hintergrund->setChecked(true);
  PrintBtn = new QPushButton(this);
  CancelBtn = new QPushButton(this);
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  for (QWidget* w : {static_cast<QWidget*>(TextBtn), static_cast<QWidget*>(BitBtn1),
                     static_cast<QWidget*>(CB_SW), static_cast<QWidget*>(GroupSize),
                     static_cast<QWidget*>(CB_Mitte), static_cast<QWidget*>(cb_Hintergrund),
                     static_cast<QWidget*>(PrintBtn), static_cast<QWidget*>(CancelBtn),
                     static_cast<QWidget*>(OKBtn)})
    side->addWidget(w);
  TextDlg = new TprTextDlg(this);
  TranslateCaptions();

  connect(TextBtn, &QPushButton::clicked, this, [this] { EditText(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { SetupPrinter(); });
  // The owner hears of the new zoom before the repaint, so the printout is drawn at the new zoom.
  connect(ZoomScroller, &QScrollBar::valueChanged, this, [this] {
    if (OnZoomChange) OnZoomChange(this);
    Repaint();
  });
  for (QCheckBox* c : {CB_SW, CB_Mitte, cb_Hintergrund})
    connect(c, &QCheckBox::clicked, this, [this] { Repaint(); });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { done(PreviewResultPrint); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
}

TPreviewDlg::~TPreviewDlg() = default;

void TPreviewDlg::TranslateCaptions() {
  setWindowTitle(Lang3("Schreiber-Druckvorschau", "Preview", "Vue préliminaire"));
  GroupSize->setTitle(Lang3("Größe", "Size", "Dimensions"));
  TextBtn->setText(Lang3("&Beschriftung...", "&Inscription...", "&Inscription..."));
  BitBtn1->setText(QStringLiteral("&Setup..."));
  CB_SW->setText(Lang3("s/w-&Druck", "&Black&&White", "&Noir&&Blanc"));
  PrintBtn->setText(Lang3("Drucken", "&Print", "&Imprimer"));
  CancelBtn->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  CB_Mitte->setText(Lang3("Seitenmitte", "&Center", "&Centrer"));
  cb_Hintergrund->setText(QStringLiteral("&") + Translate(QStringLiteral("Hintergrund")));
}

void TPreviewDlg::SetZoomPosition(int32_t position) {
  const QSignalBlocker block(ZoomScroller);
  ZoomScroller->setValue(position);
}

// Handlers are cleared even though the dialog stays alive in the caller, because they may refer to
// the caller's locals.
int TPreviewDlg::Run() {
  const int result = exec();
  OnPaint = nullptr;
  OnBeschriftungChange = nullptr;
  OnZoomChange = nullptr;
  return result;
}

int32_t TPreviewDlg::PrinterIndex() const {
  return int32_t(InstalledPrinters().indexOf(Printer->printerName()));
}

int32_t TPreviewDlg::Orientation() const {
  return Printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void TPreviewDlg::Repaint() { pvPaintBox->update(); }

void TPreviewDlg::UpdateCaption() {
  if (Printer) setWindowTitle(Printer->printerName());
}

void TPreviewDlg::LayoutPaper() {
  const int W = pvPanel->width(), H = pvPanel->height();
  // Without a printer, or with an empty page rectangle, the 210 by 297 proportions are used.
  double pw = 210, ph = 297;
  bool landscape = false;
  if (Printer) {
    const QRect page = Printer->pageLayout().fullRectPixels(Printer->resolution());
    if (page.width() > 0 && page.height() > 0) {
      pw = page.width();
      ph = page.height();
    }
    landscape = Printer->pageLayout().orientation() == QPageLayout::Landscape;
  }
  auto byHeight = [&] {
    const int h = H - 10;
    const int w = int(h * pw / ph);
    Paper->setGeometry((W - w) / 2, 5, w, h);
  };
  auto byWidth = [&] {
    const int w = W - 10;
    const int h = int(w * ph / pw);
    Paper->setGeometry(5, (H - h) / 2, w, h);
  };
  // A 400 by 300 panel with 210 by 297 portrait proportions, fitted by height, gives a page 205 by
  // 290 at x 97. With landscape 297 by 210, fitted by width, it gives 390 by 275 at y 12. The
  // other fit is used only when the first one overflows.
  if (!landscape) {
    byHeight();
    if (Paper->width() > W) byWidth();
  } else {
    byWidth();
    if (Paper->height() > H) byHeight();
  }
  // The paint box covers the whole page from its corner, so ImagePos is measured from the page's
  // top left.
  pvPaintBox->setGeometry(0, 0, Paper->width(), Paper->height());
}

void TPreviewDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  UpdateCaption();
  // Laid out on show because pvPanel has its real size only once the dialog is shown.
  LayoutPaper();
  Repaint();
}

void TPreviewDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutPaper();
}

void TPreviewDlg::SetupPrinter() {
  if (!Printer) return;
  QPageSetupDialog setup(Printer, this);
  // The setup result is ignored: caption, layout and painting are renewed even after a cancel.
  setup.exec();
  UpdateCaption();
  LayoutPaper();
  Repaint();
}

void TPreviewDlg::EditText() {
  // Only a result of 1 counts; a closed text dialog leaves the owner unnotified and the page
  // unrepainted.
  if (TextDlg->exec() != 1) return;
  if (OnBeschriftungChange) OnBeschriftungChange(this);
  Repaint();
}

void TPreviewDlg::PaintBoxMouseDown(TPoint p) {
  // Unchecking by code emits no clicked signal, so the press itself does not repaint.
  CB_Mitte->setChecked(false);
  Dragging = true;
  LastMouse = p;
}

void TPreviewDlg::PaintBoxMouseMove(TPoint p) {
  if (!Dragging) return;
  // Moves the image by the mouse delta: from (10,10) to (15,8) shifts ImagePos by (5,-2).
  ImagePos.X += p.X - LastMouse.X;
  ImagePos.Y += p.Y - LastMouse.Y;
  LastMouse = p;
  Repaint();
}

void TPreviewDlg::PaintBoxMouseUp() { Dragging = false; }
