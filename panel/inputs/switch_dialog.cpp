/*
 * Builds the fixed-size property dialog for a TSchalter. It stacks four panels in one place, one
 * for each display kind chosen in TypCombo, and shows one at a time. LoadFrom copies the element's
 * settings into the widgets, into the preview copies (Drehung, BitmapEin, BitmapAus, GradBtn1,
 * Lampe) and into the hotkey pointers. StoreTo writes back only the settings of the chosen kind,
 * then the hint, the default and the state. For kinds 0, 2 and 3, a one-second timer flips
 * PreviewOn so that the preview blinks between off and on; kind 1 shows GradBtn1 live instead.
 */
#include "panel/inputs/switch_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "core/globals.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/wheel_guard.h"
#include "panel/bitmap_rotation.h"
#include "panel/frame_dialog.h"
#include "panel/gradient_button.h"
#include "panel/inputs/pictures.h"
#include "panel/inputs/switch.h"
#include "panel/led_painter.h"
#include "platform/dialogs.h"

namespace {

// Help topic passed to ShowHelpContext, only when not running stand-alone.
constexpr int kHelpContext = 17900;

// A new child made from `args` (the parent last) at `geometry`.
template <class W, class... TArgs>
W* Placed(const QRect& geometry, TArgs&&... args) {
  // The parent comes last among `args`, so Placed<QGroupBox>({x, y, w, h}, caption, parent)
  // becomes new QGroupBox(caption, parent) and Qt's parent takes ownership.
  auto* widget = new W(std::forward<TArgs>(args)...);
  widget->setGeometry(geometry);
  return widget;
}

QGroupBox* Group(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
  return Placed<QGroupBox>({x, y, w, h}, caption, parent);
}

// Combos are always 22 pixels high. An empty `items` is allowed for lists that are filled later,
// such as cbFontFX, cbVerlauf and CB_Form in TranslateCaptions.
QComboBox* Combo(QWidget* parent, const QStringList& items, int x, int y, int w) {
  auto* c = Placed<QComboBox>({x, y, w, 22}, parent);
  c->addItems(items);
  return c;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  // The label sits 3 pixels below `y` so its text lines up with the 22-pixel controls placed at
  // the same `y`.
  l->move(x, y + 3);
  return l;
}

// The picture centred in the label, scaled by `scale`.
void ShowCentred(QLabel* label, const QImage& picture, qreal scale) {
  // The canvas is the label's size and filled transparent, so a null or empty picture leaves a
  // blank label. Example: a 64×64 picture at scale 0.5 in a 130×130 label is drawn 32×32 at (49,
  // 49).
  QImage view(label->size(), QImage::Format_ARGB32);
  view.fill(Qt::transparent);
  if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
    QPainter p(&view);
    const QSizeF s = QSizeF(picture.size()) * scale;
    p.drawImage(QRectF((view.width() - s.width()) / 2, (view.height() - s.height()) / 2, s.width(),
                       s.height()),
                picture);
  }
  label->setPixmap(QPixmap::fromImage(view));
}

// The angle's entry in the angle list, -1 for an angle the list does not offer.
int AngleIndex(int32_t angle) {
  // Angles are in tenths of a degree, as cbWinkel sets index × 900 for its entries 0° to 270°.
  // Both 2700 and -900 select 270°. Returning -1 leaves the combo with no entry chosen.
  switch (angle) {
    case 0:
      return 0;
    case 900:
      return 1;
    case 1800:
      return 2;
    case 2700:
    case -900:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

TSchalterDlg::TSchalterDlg(QWidget* parent) : QDialog(parent) {
  setFixedSize(375, 394);
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);

  GroupBox1 = Group(this, QStringLiteral("Darstellung"), 8, 4, 360, 48);
  // The entry index is the display kind 0..3 that KindChanged, UpdatePreview, StoreTo and
  // TSchalter::Darstellung use.
  TypCombo =
      Combo(GroupBox1,
            {QStringLiteral("Schalter / Taster"), QStringLiteral("Schaltfläche"),
             QStringLiteral("Benutzerdefinierte Bitmap"), QStringLiteral("Plastiklampenschalter")},
            10, 18, 340);

  // Kind 0: stock model.
  GB_Bitmap = Group(this, QStringLiteral("Eigenschaften"), 8, 56, 360, 190);
  // Entry indices equal the TSchalterTyp and TFarbe values; UpdatePreview and StoreTo cast them
  // directly.
  Typ = Combo(GB_Bitmap, SchalterTypNames(), 10, 20, 200);
  Farbe = Combo(GB_Bitmap, FarbeNames(), 10, 50, 200);
  Image1 = Placed<QLabel>({220, 20, 130, 130}, GB_Bitmap);
  Image1->setFrameShape(QFrame::Panel);
  BitBtn1 = Placed<QPushButton>({230, 156, 40, 26}, QStringLiteral("↺"), GB_Bitmap);
  BitBtn2 = Placed<QPushButton>({300, 156, 40, 26}, QStringLiteral("↻"), GB_Bitmap);
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // Drehung counts quarter turns from 0 to 3 and wraps: left from 0 gives 3, and right from 3
    // gives 0.
    Drehung = Drehung == 0 ? 3 : Drehung - 1;
    UpdatePreview();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    Drehung = Drehung == 3 ? 0 : Drehung + 1;
    UpdatePreview();
  });
  connect(Typ, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  connect(Farbe, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });

  // Kind 1: gradient face.
  GB_Button = Group(this, QString(), 8, 56, 360, 190);
  GroupBox3 = Group(GB_Button, QStringLiteral("Beschriftung"), 6, 6, 200, 120);
  Text = Placed<QLineEdit>({8, 18, 184, 22}, GroupBox3);
  cbFontName = Placed<QFontComboBox>({8, 44, 130, 22}, GroupBox3);
  cbFontSize = Combo(GroupBox3, {}, 142, 44, 50);
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    cbFontSize->addItem(QString::number(size));
  // The size box is editable, so any text can be typed; FaceFontChanged accepts only a positive
  // whole number.
  cbFontSize->setEditable(true);
  int x = 8;
  // Creates the four checkable style buttons 24 pixels apart, at x = 8, 32, 56 and 80.
  for (QToolButton** b : {&BoldBtn, &ItalicBtn, &UnderlineBtn, &StrikeoutBtn}) {
    *b = new QToolButton(GroupBox3);
    (*b)->setCheckable(true);
    (*b)->setGeometry(x, 70, 22, 22);
    x += 24;
  }
  BoldBtn->setText(QStringLiteral("B"));
  ItalicBtn->setText(QStringLiteral("I"));
  UnderlineBtn->setText(QStringLiteral("U"));
  StrikeoutBtn->setText(QStringLiteral("S"));
  cbFontFX = Combo(GroupBox3, {}, 106, 70, 86);
  FontColShape = Placed<TColorShape>({8, 96, 22, 18}, GroupBox3);
  GroupBox2 = Group(GB_Button, QStringLiteral("Farbverlauf"), 6, 128, 200, 56);
  VonColShape = Placed<TColorShape>({8, 22, 30, 22}, GroupBox2);
  cbVerlauf = Combo(GroupBox2, {}, 44, 22, 110);
  bisColShape = Placed<TColorShape>({160, 22, 30, 22}, GroupBox2);
  GroupBox5 = Group(GB_Button, QStringLiteral("Vorschau"), 212, 6, 142, 178);
  GradBtn1 = Placed<TGradBtn>({16, 40, 110, 90}, GroupBox5);
  GradBtn1->SetBisteKnopf(true);
  GradBtn1->SetSwapColors(false);
  connect(Text, &QLineEdit::textChanged, this,
          [this](const QString& t) { GradBtn1->SetCaption(t); });
  connect(cbFontName, &QFontComboBox::currentFontChanged, this, [this] { FaceFontChanged(); });
  connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] { FaceFontChanged(); });
  for (QToolButton* b : {BoldBtn, ItalicBtn, UnderlineBtn, StrikeoutBtn})
    connect(b, &QToolButton::toggled, this, [this] { FaceFontChanged(); });
  connect(cbFontFX, &QComboBox::currentIndexChanged, this,
          [this](int i) { GradBtn1->SetTextStyle(TTextStyle(std::max(i, 0))); });
  FontColShape->OnClick = [this] {
    FontColShape->SetColor(PickColor(FontColShape->Color()));
    FaceFontChanged();
  };
  // The start colour also serves as the text highlight, and the end colour below as the text
  // shadow; LoadFrom and StoreTo keep the same pairing.
  VonColShape->OnClick = [this] {
    VonColShape->SetColor(PickColor(VonColShape->Color()));
    GradBtn1->SetBeginColor(VonColShape->Color());
    GradBtn1->SetTxtHiliteClr(VonColShape->Color());
  };
  bisColShape->OnClick = [this] {
    bisColShape->SetColor(PickColor(bisColShape->Color()));
    GradBtn1->SetEndColor(bisColShape->Color());
    GradBtn1->SetTxtShadowClr(bisColShape->Color());
  };
  connect(cbVerlauf, &QComboBox::currentIndexChanged, this,
          [this](int i) { GradBtn1->SetGradientStyle(i > 0 ? gsVertical : gsHorizontal); });

  // Kind 2: user pictures.
  GB_Btmap3 = Group(this, QString(), 8, 56, 360, 190);
  BitBtn3 = Placed<QPushButton>({8, 12, 210, 26}, GB_Btmap3);
  BitBtn4 = Placed<QPushButton>({8, 42, 210, 26}, GB_Btmap3);
  cb_Transparent = new QCheckBox(QStringLiteral("&transparent"), GB_Btmap3);
  cb_Transparent->move(8, 76);
  BitBtn5 = Placed<QPushButton>({8, 150, 40, 26}, QStringLiteral("↺"), GB_Btmap3);
  BitBtn6 = Placed<QPushButton>({56, 150, 40, 26}, QStringLiteral("↻"), GB_Btmap3);
  Image2 = Placed<QLabel>({226, 12, 126, 170}, GB_Btmap3);
  Image2->setFrameShape(QFrame::Panel);
  // Tag 0 loads the off picture and tag 1 the on picture, matching the captions TranslateCaptions
  // gives BitBtn3 and BitBtn4.
  connect(BitBtn3, &QPushButton::clicked, this, [this] { LoadPicture(0); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { LoadPicture(1); });
  connect(cb_Transparent, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  // Turns both user pictures a quarter turn and skips any that is still null, so one picture can
  // be loaded without the other.
  auto rotateBoth = [this](bool left) {
    for (QImage* picture : {&BitmapAus, &BitmapEin})
      if (!picture->isNull()) left ? RotateBitmapLeft(*picture) : RotateBitmapRight(*picture);
    UpdatePreview();
  };
  connect(BitBtn5, &QPushButton::clicked, this, [rotateBoth] { rotateBoth(true); });
  connect(BitBtn6, &QPushButton::clicked, this, [rotateBoth] { rotateBoth(false); });

  // Kind 3: plastic lamp.
  GB_Plastik = Group(this, QString(), 8, 56, 360, 190);
  GroupBox7 = Group(GB_Plastik, QStringLiteral("Design"), 6, 6, 200, 178);
  // The object names must match the findChild lookups in TranslateCaptions, which set these
  // captions by name.
  Label(GroupBox7, QStringLiteral("Farbe:"), 8, 22)->setObjectName(QStringLiteral("Label1"));
  PlastikColShape = Placed<TColorShape>({90, 22, 40, 22}, GroupBox7);
  Label(GroupBox7, QStringLiteral("Form:"), 8, 52)->setObjectName(QStringLiteral("Label6"));
  CB_Form = Combo(GroupBox7, {}, 90, 52, 100);
  Label(GroupBox7, QStringLiteral("Winkel:"), 8, 82)->setObjectName(QStringLiteral("Label7"));
  cbWinkel = Combo(
      GroupBox7,
      {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")},
      90, 82, 100);
  Label(GroupBox7, QStringLiteral("Randstärke:"), 8, 112)->setObjectName(QStringLiteral("Label2"));
  SE_Rand = new QSpinBox(GroupBox7);
  SE_Rand->setRange(0, 8);
  SE_Rand->setValue(2);
  SE_Rand->setGeometry(90, 112, 60, 22);
  GroupBox8 = Group(GB_Plastik, QStringLiteral("Vorschau"), 212, 6, 142, 178);
  Lampe = new TIAgaloLED(GroupBox8);
  Lampe->move(20, 50);
  Lampe->SetGap(1);
  Lampe->SetGapColor(0);
  Lampe->SetOuterBorderStyle(iablsUp);
  // The preview lamp starts lit; UpdatePreview later switches it with PreviewOn.
  Lampe->SetLedOn(true);
  Lampe->SetWidth(89);
  Lampe->SetHeight(55);
  // The shape list in the order of the lamp classes it offers.
  static constexpr TIALedClass kForms[] = {ialcRect,     ialcRound,     ialcHalfCircle,
                                           ialcTriangle, ialcTrapezium, ialcRomb};
  PlastikColShape->OnClick = [this] {
    PlastikColShape->SetColor(PickColor(PlastikColShape->Color()));
    Lampe->SetLedPlasticColor(PlastikColShape->Color());
  };
  connect(CB_Form, &QComboBox::currentIndexChanged, this, [this](int i) {
    // -1 means no entry is chosen, and it would index outside kForms.
    if (i >= 0) Lampe->SetLedClass(kForms[i]);
  });
  connect(cbWinkel, &QComboBox::currentIndexChanged, this, [this](int i) {
    // The index becomes tenths of a degree: entry 2 gives 1800, which is 180°. AngleIndex maps it
    // back.
    if (i >= 0) Lampe->SetAngle(i * 900);
  });
  // After every border change the preview lamp is resized to 95×60, up from the 89×55 it starts
  // with.
  connect(SE_Rand, &QSpinBox::valueChanged, this, [this](int v) {
    Lampe->SetOuterBorderDepth(v);
    Lampe->SetWidth(95);
    Lampe->SetHeight(60);
  });

  DefaultBox = Group(this, QStringLiteral("Default"), 8, 250, 120, 90);
  RB_DefOn = new QRadioButton(QStringLiteral("O&N"), DefaultBox);
  RB_DefOn->move(12, 24);
  RB_DefOff = new QRadioButton(QStringLiteral("O&FF"), DefaultBox);
  RB_DefOff->move(12, 52);
  // OFF is the initial default. LoadFrom disables the box for push buttons, which keep OFF.
  RB_DefOff->setChecked(true);
  GB_Hint = Group(this, QStringLiteral("Hinweistext"), 136, 250, 232, 56);
  HintEdit = Placed<QLineEdit>({8, 22, 216, 22}, GB_Hint);
  // Hidden, yet LoadFrom and StoreTo still copy its state to and from ZurLaufzeitEinstellbar.
  cb_Editierbar = new QCheckBox(QStringLiteral("Eigenschaften zur Laufzeit einstellbar"), this);
  cb_Editierbar->move(136, 312);
  cb_Editierbar->hide();
  HotBtn = Placed<QPushButton>({136, 314, 100, 26}, QStringLiteral("&Hotkeys..."), this);
  Button1 = Placed<QPushButton>({176, 356, 90, 28}, QStringLiteral("&OK"), this);
  Button1->setDefault(true);
  Button2 = Placed<QPushButton>({276, 356, 90, 28}, QStringLiteral("A&bbrechen"), this);
  // exec returns 1 for OK and 2 for Cancel.
  connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
  // Rebuilds the hotkey property list on each click from FHotkeys, which LoadFrom fills with
  // pointers to the element's hotkey objects. Entries are numbered from 1. Nothing happens while
  // Default_Dlg is null.
  connect(HotBtn, &QPushButton::clicked, this, [this] {
    if (!Default_Dlg) return;
    Default_Dlg->Props->Clear();
    for (size_t i = 0; i < FHotkeys.size(); ++i)
      Default_Dlg->Props->AddHotkeyProp(
          Translate(QStringLiteral("Hotkey")) + u' ' + QString::number(i + 1), *FHotkeys[i],
          FAktionen);
    Default_Dlg->setWindowTitle(Translate(QStringLiteral("Hotkeys")));
    Default_Dlg->exec();
  });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });

  // Each tick flips PreviewOn, so the preview changes state once a second.
  VorschauTimer = new QTimer(this);
  VorschauTimer->setInterval(1000);
  connect(VorschauTimer, &QTimer::timeout, this, [this] { PreviewTick(); });
  connect(TypCombo, &QComboBox::currentIndexChanged, this, [this](int i) { KindChanged(i); });

  // Gives CB_Form, cbFontFX and cbVerlauf their only entries and refills TypCombo. KindChanged(0)
  // then sets the panels and the timer, whatever signals that refill sent.
  TranslateCaptions();
  KindChanged(0);
  (new TWheelGuard(this))->Guard(this);
}

void TSchalterDlg::TranslateCaptions() {
  setWindowTitle(
      Lang3("Schalter / Taster", "Switch / Push button", "Interrupteur / Bouton-poussoir"));
  GB_Hint->setTitle(Lang3("Hinweistext", "Hint", "Commentaire"));
  GroupBox1->setTitle(Lang3("Darstellung", "Representation", "Représentation"));
  GroupBox3->setTitle(Lang3("Beschriftung", "Inscription", "Inscription"));
  GroupBox2->setTitle(Lang3("Farbverlauf", "Colour", "Couleur"));
  GroupBox5->setTitle(Lang3("Vorschau", "Preview", "Vue préliminaire"));
  GroupBox8->setTitle(Lang3("Vorschau", "Preview", "Vue préliminaire"));
  GB_Bitmap->setTitle(Lang3("Eigenschaften", "Properties", "Propriétés"));
  findChild<QLabel*>(QStringLiteral("Label1"))->setText(Lang3("Farbe:", "Colour:", "Couleur:"));
  findChild<QLabel*>(QStringLiteral("Label6"))->setText(Lang3("Form:", "Shape:", "Forme:"));
  findChild<QLabel*>(QStringLiteral("Label7"))->setText(Lang3("Winkel:", "Angle:", "Angle:"));
  findChild<QLabel*>(QStringLiteral("Label2"))
      ->setText(Lang3("Randstärke:", "Borderwidth:", "Bordure:"));
  Button2->setText(Lang3("A&bbrechen", "&Cancel", "&Annuler"));
  BitBtn3->setText(Lang3("Bitmap für &ausgeschalteten Zustand laden...",
                         "Load bitmap for OFF status", "Charger image pour état OFF"));
  BitBtn4->setText(Lang3("Bitmap für &eingeschalteten Zustand laden...",
                         "Load bitmap for ON status", "Charger image pour état ON"));
  cb_Editierbar->setText(Lang3("Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
                               "&Modifiable en mode-RUN"));
  HotBtn->setText(Lang3("&Hotkeys...", "&Hotkeys...", "&Raccourcis..."));
  // clear() drops the selection to -1, so the kind is saved first and chosen again. Before any
  // entries exist it is -1 and becomes 0.
  const int kind = TypCombo->currentIndex();
  TypCombo->clear();
  TypCombo->addItems(
      {Lang3("Schalter / Taster", "Switch / Push button", "Interrupteur / Bouton-poussoir"),
       Lang3("Schaltfläche", "Active area", "Zone active"),
       Lang3("Benutzerdefinierte Bitmap", "User-defined bitmap", "Avec image personnalisée"),
       Lang3("Plastiklampenschalter", "Plastic lamp switch", "Interrupteur avec lampe plastique")});
  TypCombo->setCurrentIndex(std::max(kind, 0));
  CB_Form->addItems(
      {Lang3("Rechteck", "Rectangle", "Rectangle"), Lang3("Kreis", "Circle", "Cercle"),
       Lang3("Halbkreis", "Semicircle", "Demi-cercle"), Lang3("Dreieck", "Triangle", "Triangle"),
       Lang3("Trapez", "Trapezium", "Trapèze"), Lang3("Raute", "Rhomb", "Losange")});
  cbFontFX->addItems({Translate(QStringLiteral("Kein")), Translate(QStringLiteral("Erhöhung")),
                      Translate(QStringLiteral("Vertiefung"))});
  cbVerlauf->addItems(
      {Translate(QStringLiteral("Horizontal")), Translate(QStringLiteral("Vertikal"))});
}

void TSchalterDlg::ShowHelp() {
  if (!StandAlone) ShowHelpContext(kHelpContext);
}

bool TSchalterDlg::event(QEvent* event) {
  // What's-this requests open the same help topic; every other event goes to QDialog.
  return AnswerWhatsThis(event, [this] { ShowHelp(); }) || QDialog::event(event);
}

void TSchalterDlg::KindChanged(int kind) {
  GB_Bitmap->setVisible(kind == 0);
  GB_Button->setVisible(kind == 1);
  GB_Btmap3->setVisible(kind == 2);
  GB_Plastik->setVisible(kind == 3);
  // GB_Button shows GradBtn1 updating live, so only the other kinds blink.
  if (kind == 1)
    VorschauTimer->stop();
  else
    VorschauTimer->start();
  UpdatePreview();
}

void TSchalterDlg::PreviewTick() {
  PreviewOn = !PreviewOn;
  UpdatePreview();
}

void TSchalterDlg::UpdatePreview() {
  switch (TypCombo->currentIndex()) {
    case 0: {
      // A combo with no selection reports -1, which is clamped to the first model or colour.
      const auto typ = TSchalterTyp(std::max(Typ->currentIndex(), 0));
      const auto farbe = TFarbe(std::max(Farbe->currentIndex(), 0));
      // Only a loaded picture is rotated. Drehung 1 turns it right, 2 turns it 180° and 3 turns it
      // left, matching the quarter-turn counter of BitBtn1 and BitBtn2.
      QImage picture = InputPicture(QString::number(StockSwitchPicture(farbe, typ, PreviewOn)));
      if (!picture.isNull()) {
        if (Drehung == 1) RotateBitmapRight(picture);
        if (Drehung == 2) RotateBitmap180(picture);
        if (Drehung == 3) RotateBitmapLeft(picture);
      }
      if (SchalterTypTransparent(typ)) picture = TransparentByCorner(picture);
      // Models that SchalterTypScalable lists are previewed at half size to fit the 130-pixel
      // label.
      ShowCentred(Image1, picture, SchalterTypScalable(typ) ? 0.5 : 1.0);
      break;
    }
    case 2: {
      // Kind 2 shows the user picture for the preview state, made transparent only while the
      // checkbox is ticked.
      const QImage& picture = PreviewOn ? BitmapEin : BitmapAus;
      ShowCentred(Image2, cb_Transparent->isChecked() ? TransparentByCorner(picture) : picture,
                  1.0);
      break;
    }
    case 3:
      // On shows the lamp lit with a lowered border; off shows it unlit with a raised border.
      Lampe->SetLedOn(PreviewOn);
      Lampe->SetOuterBorderStyle(PreviewOn ? iablsDown : iablsUp);
      break;
    default:
      break;
  }
}

void TSchalterDlg::LoadPicture(int tag) {
  const QString file = OpenFileDialog(QString(), QStringLiteral("Bitmaps (*.bmp)|*.bmp"),
                                      QStringLiteral("BMP"), QString());
  // An empty name means the file dialog was cancelled. An unreadable file brings up an error box,
  // and the stored pictures stay as they were.
  if (file.isEmpty()) return;
  QImage picture(file);
  if (picture.isNull()) {
    MessageBox(Lang3("Die Datei kann nicht gelesen werden: ", "The file cannot be read: ",
                     "Impossible de lire le fichier: ") +
                   file,
               windowTitle(), TMsgType::Error, TMsgButtons::OK);
    return;
  }
  (tag == 0 ? BitmapAus : BitmapEin) = picture;
  UpdatePreview();
}

void TSchalterDlg::FaceFontChanged() {
  // Starts from the preview's current font, so anything not set here is kept. The size changes
  // only for a positive number: "12" sets 12, while "0" or "abc" keeps the old size.
  TFont font = GradBtn1->Font();
  font.Name = cbFontName->currentFont().family();
  bool ok = false;
  const int size = cbFontSize->currentText().toInt(&ok);
  if (ok && size > 0) font.SetSize(size);
  font.Style = (BoldBtn->isChecked() ? fsBold : 0) | (ItalicBtn->isChecked() ? fsItalic : 0) |
               (UnderlineBtn->isChecked() ? fsUnderline : 0) |
               (StrikeoutBtn->isChecked() ? fsStrikeOut : 0);
  font.Color = FontColShape->Color();
  GradBtn1->SetFont(font);
}

void TSchalterDlg::LoadFrom(TSchalter& e) {
  // Setting the kind fires KindChanged for the element's display. e.Schaltflaeche and e.Lampe are
  // dereferenced, so both must exist.
  TypCombo->setCurrentIndex(e.Darstellung);
  setWindowTitle(e.ShownHint());
  TGradBtn& face = *e.Schaltflaeche;
  Text->setText(face.Caption());
  VonColShape->SetColor(face.BeginColor());
  bisColShape->SetColor(face.EndColor());
  GradBtn1->SetBeginColor(face.BeginColor());
  GradBtn1->SetEndColor(face.EndColor());
  GradBtn1->SetTxtHiliteClr(face.BeginColor());
  GradBtn1->SetTxtShadowClr(face.EndColor());
  cbVerlauf->setCurrentIndex(face.GradientStyle() != gsHorizontal ? 1 : 0);
  GradBtn1->SetGradientStyle(face.GradientStyle());
  GradBtn1->SetTextStyle(face.TextStyle());
  GradBtn1->SetCaption(face.Caption());
  Typ->setCurrentIndex(e.Typ);
  Farbe->setCurrentIndex(e.Farbe);
  // The dialog works on its own copies of rotation and pictures; the element changes only through
  // StoreTo.
  Drehung = e.Drehung;
  BitmapEin = e.BitmapEin;
  BitmapAus = e.BitmapAus;
  cb_Transparent->setChecked(e.BisteTransparent);
  PlastikColShape->SetColor(e.Lampe->LedPlasticColor());
  Lampe->SetLedPlasticColor(e.Lampe->LedPlasticColor());
  Lampe->SetLedClass(e.Lampe->LedClass());
  Lampe->SetAngle(e.Lampe->Angle());
  Lampe->SetOuterBorderDepth(e.Lampe->OuterBorderDepth());
  Lampe->SetOuterBorderStyle(e.Lampe->OuterBorderStyle());
  // The lamp class, used as an index, gives the shape list entry, the inverse of kForms.
  static constexpr int kFormIndex[] = {0, 1, 5, 2, 3, 4};  // by lamp class
  CB_Form->setCurrentIndex(kFormIndex[e.Lampe->LedClass()]);
  cbWinkel->setCurrentIndex(AngleIndex(e.Lampe->Angle()));
  SE_Rand->setValue(e.Lampe->OuterBorderDepth());
  HintEdit->setText(e.Hint);
  // A push button (Taster) has no default state: the box is disabled and OFF is checked.
  DefaultBox->setEnabled(!e.Taster);
  RB_DefOn->setEnabled(!e.Taster);
  RB_DefOff->setEnabled(!e.Taster);
  (e.Taster || !e.DefaultEin ? RB_DefOff : RB_DefOn)->setChecked(true);
  const TFont& font = face.Font();
  GradBtn1->SetFont(font);
  cbFontName->setCurrentFont(QFont(MapFontName(font.Name)));
  cbFontSize->setCurrentText(QString::number(font.Size()));
  BoldBtn->setChecked(font.Style & fsBold);
  ItalicBtn->setChecked(font.Style & fsItalic);
  UnderlineBtn->setChecked(font.Style & fsUnderline);
  StrikeoutBtn->setChecked(font.Style & fsStrikeOut);
  FontColShape->SetColor(font.Color);
  cbFontFX->setCurrentIndex(face.TextStyle());
  // Setting the font controls above runs FaceFontChanged with partly loaded values, so the
  // element's font is applied again to the preview.
  GradBtn1->SetFont(font);
  cb_Editierbar->setChecked(e.ZurLaufzeitEinstellbar);
  // FHotkeys and FAktionen point into the element and are valid only while it keeps those objects.
  FHotkeys.clear();
  for (const auto& hotkey : e.Hotkeys) FHotkeys.push_back(hotkey.get());
  FAktionen = e.HotkeyAktionen.get();
  UpdatePreview();
}

void TSchalterDlg::StoreTo(TSchalter& e) {
  e.ZurLaufzeitEinstellbar = cb_Editierbar->isChecked();
  e.Hint = HintEdit->text();
  // No selection (-1) is stored as kind 0. SetDarstellung runs first so that the face and lamp
  // visible on the element match the kind.
  const auto kind = int16_t(std::max(TypCombo->currentIndex(), 0));
  e.SetDarstellung(kind);
  // Only the chosen kind's settings are written; those of the other kinds stay on the element
  // unchanged.
  switch (kind) {
    case 0:
      e.SetFarbe(TFarbe(std::max(Farbe->currentIndex(), 0)));
      e.SetTyp(TSchalterTyp(std::max(Typ->currentIndex(), 0)));
      e.Drehung = Drehung;
      e.SetFarbe(e.Farbe);
      break;
    case 1: {
      TGradBtn& face = *e.Schaltflaeche;
      face.SetCaption(Text->text());
      // The face holds its colours exchanged while the switch is on.
      const bool on = e.Eingeschaltet;
      // Example: with the switch on, the face gets bisColShape as its start colour and VonColShape
      // as its end colour. The text colours are never exchanged.
      face.SetBeginColor(on ? bisColShape->Color() : VonColShape->Color());
      face.SetEndColor(on ? VonColShape->Color() : bisColShape->Color());
      face.SetTxtHiliteClr(VonColShape->Color());
      face.SetTxtShadowClr(bisColShape->Color());
      face.SetGradientStyle(cbVerlauf->currentIndex() != 0 ? gsVertical : gsHorizontal);
      // Text style and font come from the preview button, which holds every edit made to them in
      // the dialog.
      face.SetTextStyle(GradBtn1->TextStyle());
      face.SetFont(GradBtn1->Font());
      break;
    }
    case 2:
      e.SetUserPictures(BitmapEin, BitmapAus);
      e.SetBisteTransparent(cb_Transparent->isChecked());
      break;
    case 3:
      // Copies the preview lamp's settings, then applies kind 3 again after the lamp has changed.
      e.Lampe->SetLedPlasticColor(Lampe->LedPlasticColor());
      e.Lampe->SetLedClass(Lampe->LedClass());
      e.Lampe->SetAngle(Lampe->Angle());
      e.Lampe->SetOuterBorderDepth(Lampe->OuterBorderDepth());
      e.Lampe->SetOuterBorderStyle(Lampe->OuterBorderStyle());
      e.SetDarstellung(3);
      break;
    default:
      break;
  }
  // For a push button this is always OFF, since LoadFrom checked OFF and disabled the choice. The
  // element is then set to its default state.
  e.DefaultEin = RB_DefOn->isChecked();
  e.SetEingeschaltet(e.DefaultEin);
}
