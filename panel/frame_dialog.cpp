/*
 * Implements the frame and background dialog, a preview widget that paints a frame the way an
 * element does, and a clickable colour swatch. Execute copies a TFrameSettings into the controls,
 * runs the dialog modally and, on OK, copies the controls back into the same settings. Every
 * control change goes through UpdatePreview, which copies the current values into the preview and
 * repaints it. PanelDlg creates one shared dialog on first use, and InstallFrameDialog routes
 * FrameDialogHook to it, so all elements reuse the same controls, which Execute refills each time.
 */
#include "panel/frame_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/number_format.h"
#include "core/routines.h"
#include "core/wheel_guard.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

// The frame as an element would paint it: outer bevel, border in the frame colour, inner bevel,
// and the background area outlined with a dotted grey pen.
class TFramePreview : public QWidget {
 public:
  explicit TFramePreview(QWidget* parent) : QWidget(parent) {}
  // UpdatePreview sets these fields before each repaint.
  TColor BorderColor = clBtnFace;
  TColor BackColor = clBtnFace;
  TBevelCut Outer = bvNone;
  TBevelCut Inner = bvNone;
  int32_t BevelWidth = 1;
  int32_t BorderWidth = 0;

 protected:
  // Paints layer by layer from the outside in. The whole area is filled in the border colour, then
  // the outer bevel shrinks r, then r shrinks by BorderWidth on each side, then the inner bevel
  // shrinks it again. What is left is outlined as the background. Example: width 120, outer bevel
  // raised, BevelWidth 1 and BorderWidth 4 leave r from Left 5 to Right 115.
  void paintEvent(QPaintEvent*) override {
    TCanvas c(this);
    TRect r{0, 0, width(), height()};
    c.Pen = TPen{BorderColor, 0, psSolid};
    c.Brush = TBrush{BorderColor, bsSolid};
    c.FillRect(r);
    Bevel(c, r, Outer);
    r = {r.Left + BorderWidth, r.Top + BorderWidth, r.Right - BorderWidth,
         r.Bottom - BorderWidth};
    Bevel(c, r, Inner);
    c.Pen = TPen{clGray, 1, psDot};
    c.Brush = TBrush{BackColor, bsSolid};
    c.Rectangle(r);
  }

 private:
  // Draws the bevel inside r and shrinks r by it.
  void Bevel(TCanvas& c, TRect& r, TBevelCut cut) {
    if (cut == bvNone) return;
    // Raised puts the light colour on the top and left edges. Lowered swaps the two colours.
    const TColor topLeft = cut == bvRaised ? clBtnHighlight : clBtnShadow;
    const TColor bottomRight = cut == bvRaised ? clBtnShadow : clBtnHighlight;
    // Each pass draws one ring and moves r in by a pixel, so BevelWidth 3 draws three nested rings
    // and shrinks r by 3 on every side. Right and Bottom are exclusive, so the lines run on the
    // last pixel inside r.
    for (int32_t i = 0; i < BevelWidth; ++i) {
      c.Pen = TPen{topLeft, 1, psSolid};
      c.MoveTo(r.Left, r.Bottom - 1);
      c.LineTo(r.Left, r.Top);
      c.LineTo(r.Right - 1, r.Top);
      c.Pen.Color = bottomRight;
      c.LineTo(r.Right - 1, r.Bottom - 1);
      c.LineTo(r.Left, r.Bottom - 1);
      r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
  }
};

// Auto-fill makes the palette's Window colour the visible swatch. The swatch starts white.
TColorShape::TColorShape(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  SetColor(clWhite);
}

// The colour is kept in FColor as well as in the palette, so Color() returns exactly the TColor
// that was set, not a value converted back from QColor.
void TColorShape::SetColor(TColor color) {
  FColor = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(color));
  setPalette(p);
}

void TColorShape::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts only when the left button is released inside the swatch, so dragging off
  // cancels it. Nothing happens while OnClick is empty.
  if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && OnClick) OnClick();
}

namespace {

// UpdatePreview and Execute cast item positions to TBevelCut, so this order must follow the order
// of that enumeration.
QStringList BevelItems() {
  return {Lang3("Kein", "None", "Aucun"), Lang3("Vertiefung", "Lowered", "Enfoncé"),
          Lang3("Erhöhung", "Raised", "Surélevé")};
}

}  // namespace

TPanelDlg::TPanelDlg(QWidget* parent) : QDialog(parent) {
  // The title-bar help button is offered only when not StandAlone. The event override answers its
  // what's-this requests.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  top->addLayout(row);

  auto* left = new QVBoxLayout;
  row->addLayout(left);
  GroupRand = new QGroupBox(this);
  auto* g = new QGridLayout(GroupRand);
  FBorderLabel = new QLabel(GroupRand);
  se_Border = new QSpinBox(GroupRand);
  // Border and bevel widths are limited to 0 through 100 pixels.
  se_Border->setRange(0, 100);
  FOuterLabel = new QLabel(GroupRand);
  cb_Outer = new QComboBox(GroupRand);
  FInnerLabel = new QLabel(GroupRand);
  cb_Inner = new QComboBox(GroupRand);
  FBevelLabel = new QLabel(GroupRand);
  se_Bevel = new QSpinBox(GroupRand);
  se_Bevel->setRange(0, 100);
  g->addWidget(FBorderLabel, 0, 0);
  g->addWidget(se_Border, 0, 1);
  g->addWidget(FOuterLabel, 1, 0);
  g->addWidget(cb_Outer, 1, 1);
  g->addWidget(FInnerLabel, 2, 0);
  g->addWidget(cb_Inner, 2, 1);
  g->addWidget(FBevelLabel, 3, 0);
  g->addWidget(se_Bevel, 3, 1);
  left->addWidget(GroupRand);

  // Builds one colour group: an own-colour radio beside its swatch, and an adopt radio below that
  // spans both columns. The pointer references fill the dialog's member fields, which the handlers
  // below use.
  auto colourGroup = [this](QGroupBox*& box, TColorShape*& shape, QRadioButton*& own,
                            QRadioButton*& adopt) {
    box = new QGroupBox(this);
    auto* l = new QGridLayout(box);
    own = new QRadioButton(box);
    shape = new TColorShape(box);
    shape->setFixedSize(40, 20);
    adopt = new QRadioButton(box);
    l->addWidget(own, 0, 0);
    l->addWidget(shape, 0, 1);
    l->addWidget(adopt, 1, 0, 1, 2);
    return box;
  };
  left->addWidget(colourGroup(GroupRandfarbe, ColorShape, rb_Individuell, rb_Anpassen));
  left->addWidget(
      colourGroup(GroupHintergrund, BK_Shape, rb_BK_Individuell, rb_BK_Anpassen));

  auto* right = new QVBoxLayout;
  row->addLayout(right);
  GroupVorschau = new QGroupBox(this);
  auto* pv = new QVBoxLayout(GroupVorschau);
  VorschauPanel = new TFramePreview(GroupVorschau);
  VorschauPanel->setMinimumSize(120, 90);
  pv->addWidget(VorschauPanel);
  right->addWidget(GroupVorschau);
  right->addStretch();

  cb_Transparent = new QCheckBox(this);
  top->addWidget(cb_Transparent);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  // OK ends exec with 1 and Cancel with 2. Execute takes only 1 as confirmation.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

  // Captions come before the signal connections. TranslateCaptions also blocks the combo signals
  // while it refills the bevel lists.
  TranslateCaptions();

  // A swatch click first selects its own-colour radio, so the picked colour is what Execute
  // stores. The picker then opens at the swatch's current colour.
  auto pick = [this](TColorShape* shape, QRadioButton* own) {
    own->setChecked(true);
    shape->SetColor(PickColor(shape->Color()));
    UpdatePreview();
  };
  ColorShape->OnClick = [this, pick] { pick(ColorShape, rb_Individuell); };
  BK_Shape->OnClick = [this, pick] { pick(BK_Shape, rb_BK_Individuell); };
  // Choosing to match the front panel copies FrontplattenFarbe into the swatch. Going back to the
  // own colour keeps that value until the user picks another one.
  connect(rb_Anpassen, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ColorShape->SetColor(FrontplattenFarbe);
    UpdatePreview();
  });
  connect(rb_BK_Anpassen, &QRadioButton::toggled, this, [this](bool on) {
    if (on) BK_Shape->SetColor(FrontplattenFarbe);
    UpdatePreview();
  });
  // Any change of width or bevel repaints the preview.
  for (QSpinBox* s : {se_Border, se_Bevel})
    connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  for (QComboBox* c : {cb_Outer, cb_Inner})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  connect(cb_Transparent, &QCheckBox::toggled, this, [this] { TransparentChanged(); });
  (new TWheelGuard(this))->Guard(this);
}

// Can run again after a language change. Each bevel combo keeps its selected index across the
// refill, and its signals are blocked so the preview is not updated halfway. An empty combo (index
// -1) falls back to 0.
void TPanelDlg::TranslateCaptions() {
  setWindowTitle(Lang3("Rahmen & Hintergrund", "Frame & Background", "Cadre & Fond"));
  GroupRand->setTitle(Lang3("Rand", "Frame", "Bordure"));
  GroupRandfarbe->setTitle(Lang3("Randfarbe", "Frame colour", "Couleur bordure"));
  GroupVorschau->setTitle(Lang3("Vorschau", "Preview", "Prévision"));
  GroupHintergrund->setTitle(Lang3("Hintergrundfarbe", "Background colour", "Couleur fond"));
  FBorderLabel->setText(Lang3("Randbreite:", "Frame width:", "Largeur bordure:"));
  FOuterLabel->setText(Lang3("Äusserer Rand:", "Outer frame:", "Bordure externe:"));
  FInnerLabel->setText(Lang3("Innerer Rand:", "Inner frame:", "Bordure intérieur:"));
  FBevelLabel->setText(Lang3("Höhe/Tiefe:", "Pen width:", "Pen width:"));
  cb_Transparent->setText(Lang3("&transparent (Rahmen unsichtbar)",
                                "transparent (invisible frame)", "&transparent"));
  rb_Individuell->setText(
      Lang3("&individuelle Farbe:", "&individual colour:", "&couleur individuellement:"));
  rb_Anpassen->setText(Lang3("an &Frontplatte anpassen", "&match with frontpanel",
                             "a&dapter avant panneau de contrôle"));
  rb_BK_Individuell->setText(
      Lang3("i&ndividuelle Farbe:", "&individual colour:", "c&ouleur individuellement:"));
  rb_BK_Anpassen->setText(Lang3("an F&rontplatte anpassen", "&match with frontpanel",
                                "ada&pter avant panneau de contrôle"));
  CancelBtn->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  for (QComboBox* c : {cb_Outer, cb_Inner}) {
    const int i = c->currentIndex();
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(BevelItems());
    c->setCurrentIndex(i < 0 ? 0 : i);
  }
}

void TPanelDlg::UpdatePreview() {
  // Transparency hides the preview entirely instead of painting it.
  VorschauPanel->setVisible(!cb_Transparent->isChecked());
  VorschauPanel->BorderColor = ColorShape->Color();
  // std::max keeps index -1 of an empty combo from becoming a bevel value.
  VorschauPanel->Outer = TBevelCut(std::max(0, cb_Outer->currentIndex()));
  VorschauPanel->Inner = TBevelCut(std::max(0, cb_Inner->currentIndex()));
  VorschauPanel->BevelWidth = se_Bevel->value();
  VorschauPanel->BorderWidth = se_Border->value();
  VorschauPanel->BackColor = BK_Shape->Color();
  VorschauPanel->update();
}

void TPanelDlg::TransparentChanged() {
  // on is true when the frame is not transparent. The groups are disabled otherwise, but their
  // values are still stored on OK.
  const bool on = !cb_Transparent->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(GroupRand), static_cast<QWidget*>(GroupRandfarbe),
                     static_cast<QWidget*>(GroupHintergrund)})
    w->setEnabled(on);
  UpdatePreview();
}

bool TPanelDlg::Execute(TFrameSettings& s, const QString& captionSuffix) {
  // The plain caption is remembered, so suffixes do not pile up over repeated calls.
  const QString caption = windowTitle();
  setWindowTitle(caption + captionSuffix);
  cb_Transparent->setChecked(s.Transparent);
  cb_Outer->setCurrentIndex(s.BevelOuter);
  cb_Inner->setCurrentIndex(s.BevelInner);
  se_Border->setValue(s.BorderWidth);
  se_Bevel->setValue(s.BevelWidth);
  ColorShape->SetColor(s.Color);
  {
    // Filling is not the user's choice: the swatches keep the element's colours.
    const QSignalBlocker b1(rb_Anpassen), b2(rb_Individuell), b3(rb_BK_Anpassen),
        b4(rb_BK_Individuell);
    (s.FarbeVonFrontplatte ? rb_Anpassen : rb_Individuell)->setChecked(true);
    BK_Shape->SetColor(s.HintergrundFarbe);
    (s.HintergrundVonFrontplatte ? rb_BK_Anpassen : rb_BK_Individuell)->setChecked(true);
  }
  // Called directly because setChecked emits toggled only when the state changes. The groups and
  // the preview must match these settings in either case.
  TransparentChanged();
  // Modal. Escape or the close button end it with 0, which counts like Cancel.
  const bool ok = exec() == 1;
  setWindowTitle(caption);
  if (!ok) return false;
  s.Transparent = cb_Transparent->isChecked();
  // The combo indexes go back as TBevelCut values, relying on the order in BevelItems.
  s.BevelInner = TBevelCut(cb_Inner->currentIndex());
  s.BevelOuter = TBevelCut(cb_Outer->currentIndex());
  s.BorderWidth = se_Border->value();
  s.BevelWidth = se_Bevel->value();
  s.HintergrundVonFrontplatte = rb_BK_Anpassen->isChecked();
  s.HintergrundFarbe = BK_Shape->Color();
  s.FarbeVonFrontplatte = rb_Anpassen->isChecked();
  s.Color = ColorShape->Color();
  return true;
}

// What's-this requests go first to AnswerWhatsThis with help context 5200. Whatever it does not
// handle goes to QDialog.
bool TPanelDlg::event(QEvent* event) {
  return AnswerWhatsThis(event, 5200) || QDialog::event(event);
}

TPanelDlg& PanelDlg() {
  // Lives to the end of the program, like the window it stands for.
  static TPanelDlg* dialog = new TPanelDlg();
  return *dialog;
}

void InstallFrameDialog() {
  // Every element reaches the same dialog. Execute refills all its controls first, so nothing from
  // a previous element carries over.
  FrameDialogHook = [](TFrameSettings& s, const QString& suffix) {
    return PanelDlg().Execute(s, suffix);
  };
}
