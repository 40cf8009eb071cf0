/*
 * Builds and runs the LCD configuration form and the format form for one insert. TLCDDlg holds 256
 * screens. The screen combo picks one screen, and the program list shows that screen's inserts.
 * Selection and edit changes go through Refresh, which sizes the preview to the display type,
 * renders the screen, rebuilds the list and loads the selected insert into the editors through
 * ShowInsert. Editor signals write back into the selected insert unless ShowInsert is filling the
 * editors. The list is rebuilt with signals blocked so that Refresh does not call itself.
 * TLCDFormatDLG is modal: Load fills it from one insert, and Store writes the values back after
 * OK.
 */
#include "io/lcd/lcd_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>
#include <functional>
#include <optional>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/wheel_guard.h"
#include "io/pin_editor.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace {

// Form geometry: the display group's left edge and width decide both widths of the form.
constexpr int kLeft = 8;
constexpr int kDisplayWidth = 420;
constexpr int kPinPanelWidth = 300;
constexpr int kHeight = 470;

// True for the kinds that read an input channel, ikInt up to ikBar plus ikString; for the other
// kinds ShowInsert hides the channel combo and disables the format button.
bool HasInput(uint8_t kind) { return (kind >= ikInt && kind <= ikBar) || kind == ikString; }

// Sets a widget's geometry and returns the widget, so creating, placing and storing it in a member
// fit in one expression.
template <class W>
W* Place(W* widget, int x, int y, int w, int h) {
  widget->setGeometry(x, y, w, h);
  return widget;
}

// Calls draw(line, column, character, bold) for every character the preview shows: the
// placeable inserts of the screen, each character whose column the display has.
void ForEachPreviewChar(TLCDScreen& screen, int32_t type, const TInsert* selected,
                        const std::function<void(int32_t, int32_t, QChar, bool)>& draw) {
  const int32_t columns = LcdColumnCount(type);
  const int32_t lines = LcdLineCount(type);
  for (const auto& insert : screen.Inserts) {
    // Inserts on lines the display lacks are skipped, and each text is cut at the display's last
    // column: on a 2x16 display an insert at column 14 showing "12345" draws only "123".
    if (!insert->Placeable() || insert->Line > lines) continue;
    const QString text = insert->FormatValue();
    for (qsizetype k = 0; k < text.size() && insert->Column + k <= columns; ++k)
      draw(insert->Line, int32_t(insert->Column + k), text[k], insert.get() == selected);
  }
}

}  // namespace

// --- TLCDDlg ---

TLCDDlg::TLCDDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("LCD"));
  // Every slot gets a fresh TLCDScreen, which already holds one default insert, so CurrentScreen
  // never hands out an empty slot.
  for (auto& screen : Screens) screen = std::make_unique<TLCDScreen>();

  gbDisplay = Place(new QGroupBox(this), kLeft, 8, kDisplayWidth, 100);
  PaintBox1 = new TLCDPreview(gbDisplay);
  // The preview draws through PaintPreview, which reads the dialog's current screen and display
  // type at paint time.
  PaintBox1->OnPaint = [this](QWidget* box) { PaintPreview(box); };

  FeldTitel = Place(new QLabel(this), kLeft, 116, 200, 18);
  LPT1Btn = Place(new QRadioButton(QStringLiteral("LPT1"), this), kLeft, 136, 70, 20);
  LPT2Btn = Place(new QRadioButton(QStringLiteral("LPT2"), this), kLeft + 72, 136, 70, 20);
  NoneBtn = Place(new QRadioButton(this), kLeft + 144, 136, 80, 20);
  AndereBtn = Place(new QRadioButton(this), kLeft, 158, 130, 20);
  PortEdit = Place(new QLineEdit(this), kLeft + 136, 158, 70, 22);
  TypeCombo = Place(new QComboBox(this), kLeft + 240, 136, 90, 24);
  for (const char* name : LcdTypeNames()) TypeCombo->addItem(QString::fromLatin1(name));

  gb_Screen = Place(new QGroupBox(this), kLeft, 186, 200, 52);
  cbScreen = Place(new QComboBox(gb_Screen), 8, 20, 184, 24);
  cb_clearOnStop = Place(new QCheckBox(this), kLeft + 216, 190, 200, 20);
  cb_RuntimeEdit = Place(new QCheckBox(this), kLeft + 216, 212, 200, 20);
  // Stays hidden until AddRuntimeAdjustable binds a flag to it.
  cb_RuntimeEdit->setVisible(false);

  lbKinds = Place(new QListWidget(this), kLeft, 246, 90, 176);
  for (const char* name : InsertKindNames()) lbKinds->addItem(QString::fromLatin1(name));
  AddBtn = Place(new QPushButton(QStringLiteral(">"), this), kLeft + 96, 290, 30, 26);
  DelBtn = Place(new QPushButton(QStringLiteral("<"), this), kLeft + 96, 322, 30, 26);
  gbProgramm = Place(new QGroupBox(this), kLeft + 132, 240, 150, 182);
  lbProgramm = Place(new QListWidget(gbProgramm), 6, 20, 138, 156);

  ParamLabel = Place(new QLabel(this), kLeft + 290, 246, 120, 18);
  ZeileLabel = Place(new QLabel(this), kLeft + 290, 270, 60, 18);
  seZeile = Place(new QSpinBox(this), kLeft + 350, 268, 60, 22);
  // Rows go up to 4 and columns up to 40, the most that any display type in the geometry tables
  // has.
  seZeile->setRange(1, 4);
  SpalteLabel = Place(new QLabel(this), kLeft + 290, 296, 60, 18);
  seSpalte = Place(new QSpinBox(this), kLeft + 350, 294, 60, 22);
  seSpalte->setRange(1, 40);
  TextEdit = Place(new QLineEdit(this), kLeft + 290, 322, 120, 22);
  cbKanal = Place(new QComboBox(this), kLeft + 290, 350, 120, 24);
  FormatBtn = Place(new QPushButton(QStringLiteral("Format"), this), kLeft + 290, 380, 120, 26);

  OptionsBtn = Place(new QPushButton(this), kLeft, 432, 150, 28);
  OKBtn = Place(new QPushButton(QStringLiteral("OK"), this), kLeft + 240, 432, 80, 28);
  Button2 = Place(new QPushButton(this), kLeft + 330, 432, 90, 28);
  OKBtn->setDefault(true);

  // The pin panel sits right of the display group at x 8*2+420+8 = 444; it is shown only in the
  // wide form, whose width of 752 leaves an 8 pixel margin after it.
  Panel1 = Place(new QWidget(this), 2 * kLeft + kDisplayWidth + kLeft, 8, kPinPanelWidth,
                 kHeight - 16);
  PinEdit = new TPinEdit(Panel1);
  PinEdit->setGeometry(0, 0, kPinPanelWidth, kHeight - 16);

  // Captions: the German ones are the form's own.
  FeldTitel->setText(Lang3("Anschluß", "Port address [HEX]", "Adresse port [HEX]"));
  AndereBtn->setText(Lang3("Selbstdefiniert:", "User defined:", "Definition:"));
  NoneBtn->setText(Lang3("KEIN", "None", "Aucun"));
  OptionsBtn->setText(Lang3("erweitert >>>", "&Pin information >>>", "&Information broche >>>"));
  Button2->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  gbProgramm->setTitle(Lang3("Programm", "Program", "Programme"));
  gb_Screen->setTitle(Lang3("Schirmauswahl", "Schirmauswahl", "Écran choisi"));
  gbDisplay->setTitle(Lang3("Display", "Display", "Affichage"));
  ZeileLabel->setText(Lang3("Zeile:", "Row", "Ligne"));
  SpalteLabel->setText(Lang3("Spalte:", "Column", "Colonne"));
  ParamLabel->setText(Lang3("Parameter", "Parameter", "Paramètre"));
  cb_clearOnStop->setText(
      Lang3("Anzeige bei Stop löschen", "Clear display on stop", "Affichage clair sur l´arrêt"));
  cb_RuntimeEdit->setText(Translate(QStringLiteral("Zur Laufzeit einstellbar")));
  const QString input = Lang3("Eingang ", "Input ", "Entrée ");
  for (int i = 0; i < 8; ++i) cbKanal->addItem(input + QString::number(i));
  const QString screen = Lang3("Schirm ", "Screen ", "Écran ");
  // One entry per screen slot, each numbered in decimal and again in two upper-case hex digits:
  // slot 10 ends in "($0A)".
  for (int i = 0; i < 256; ++i)
    cbScreen->addItem(screen + QString::number(i) + QStringLiteral(" ($") +
                      QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper() +
                      QLatin1Char(')'));

  // The preset buttons write a fixed address and lock the edit; only the user-defined button
  // unlocks it, and it leaves the text as it was.
  connect(LPT1Btn, &QRadioButton::clicked, this, [this] { SetPortText(QStringLiteral("378"), false); });
  connect(LPT2Btn, &QRadioButton::clicked, this, [this] { SetPortText(QStringLiteral("278"), false); });
  connect(NoneBtn, &QRadioButton::clicked, this, [this] { SetPortText(QStringLiteral("0"), false); });
  connect(AndereBtn, &QRadioButton::clicked, this, [this] { PortEdit->setEnabled(true); });
  // The combo reports index -1 when it has no current item; DisplayType then keeps its last value.
  connect(TypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) DisplayType = index;
    Refresh();
  });
  connect(cbScreen, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  connect(lbProgramm, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
  connect(lbProgramm, &QListWidget::itemDoubleClicked, this, [this] { EditFormat(); });
  connect(lbKinds, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
  connect(lbKinds, &QListWidget::itemDoubleClicked, this, [this] { AddInsert(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddInsert(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteInsert(); });
  connect(FormatBtn, &QPushButton::clicked, this, [this] { EditFormat(); });
  connect(OptionsBtn, &QPushButton::clicked, this, [this] { SetWide(!FWide); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // Edits store into the selected insert, except while ShowInsert fills the editors.
  const auto edit = [this](const std::function<void(TInsert&)>& store) {
    // Without this guard, ShowInsert's own setValue calls would store clamped editor values back
    // (a Line of 0, which the spin box shows as 1, would become 1) and would call Refresh from
    // inside Refresh.
    if (FShowing) return;
    if (TInsert* insert = CurrentInsert()) store(*insert);
    Refresh();
  };
  connect(seZeile, &QSpinBox::valueChanged, this,
          [edit](int v) { edit([v](TInsert& i) { i.Line = v; }); });
  connect(seSpalte, &QSpinBox::valueChanged, this,
          [edit](int v) { edit([v](TInsert& i) { i.Column = v; }); });
  connect(TextEdit, &QLineEdit::textChanged, this,
          [edit](const QString& t) { edit([t](TInsert& i) { i.Text = t; }); });
  connect(cbKanal, &QComboBox::currentIndexChanged, this, [edit](int v) {
    // ShowInsert sets index -1 for a channel outside 0..7, and that index must not be stored as a
    // channel.
    if (v >= 0) edit([v](TInsert& i) { i.Input = v; });
  });

  // With DisplayType at its default of 11, this moves the combo off its first entry, so the
  // connection above also runs a first Refresh.
  TypeCombo->setCurrentIndex(DisplayType);
  SetWide(false);
  (new TWheelGuard(this))->Guard(this);
}

TLCDDlg::~TLCDDlg() = default;

TLCDScreen* TLCDDlg::CurrentScreen() {
  const int i = cbScreen->currentIndex();
  // Index -1 (no entry chosen) gives nullptr.
  return i >= 0 && i < int(Screens.size()) ? Screens[size_t(i)].get() : nullptr;
}

TInsert* TLCDDlg::CurrentInsert() {
  TLCDScreen* screen = CurrentScreen();
  const int i = lbProgramm->currentRow();
  // nullptr when no screen is chosen or the list row names none of its inserts, for example while
  // the list is empty.
  if (!screen || i < 0 || i >= int(screen->Inserts.size())) return nullptr;
  return screen->Inserts[size_t(i)].get();
}

void TLCDDlg::SetPortText(const QString& text, bool editable) {
  PortEdit->setText(text);
  PortEdit->setEnabled(editable);
}

int32_t TLCDDlg::CompactWidth() const {
  // gbDisplay sits at x 8, so this gives rint(20)+420 = 440 pixels: the display group with its
  // left margin and a narrower right one.
  return int32_t(std::rint(2.5 * gbDisplay->x())) + gbDisplay->width();
}

int32_t TLCDDlg::WideWidth() const {
  // 4*8+420+300 = 752 pixels: the display group, the pin panel and the margins around them.
  return 4 * gbDisplay->x() + gbDisplay->width() + Panel1->width();
}

void TLCDDlg::SetWide(bool wide) {
  FWide = wide;
  // The fixed size also keeps the user from resizing the form.
  Panel1->setVisible(wide);
  setFixedSize(wide ? WideWidth() : CompactWidth(), kHeight);
}

void TLCDDlg::AddRuntimeAdjustable(bool& runtimeAdjustable) {
  // Only the flag's address is kept, so the flag must outlive the dialog until done has run.
  FRuntimeAdjustable = &runtimeAdjustable;
  cb_RuntimeEdit->setChecked(runtimeAdjustable);
  cb_RuntimeEdit->setVisible(true);
}

void TLCDDlg::Refresh() {
  // Adding needs a kind chosen in lbKinds.
  AddBtn->setEnabled(lbKinds->currentRow() >= 0);
  // The box allows 8 pixels per column and 16 per line, the cell size PaintPreview draws with,
  // plus a small border. A 4x20 display gives 168 by 68 pixels, centred at 126,16 in the 420 by
  // 100 group.
  const int w = LcdColumnCount(DisplayType) * 8 + 8;
  const int h = LcdLineCount(DisplayType) * 16 + 4;
  PaintBox1->setGeometry((gbDisplay->width() - w) / 2, (gbDisplay->height() - h) / 2, w, h);
  PaintBox1->update();
  TLCDScreen* screen = CurrentScreen();
  if (!screen) return;
  screen->Render();
  {
    // Signals stay blocked during the rebuild, because clear and setCurrentRow would otherwise
    // emit currentRowChanged and run Refresh again partway through.
    const QSignalBlocker block(lbProgramm);
    const int selected = lbProgramm->currentRow();
    lbProgramm->clear();
    for (const auto& insert : screen->Inserts) lbProgramm->addItem(insert->Description());
    // The previous row is kept while it still exists; otherwise (and when the clear left no
    // current row) the first insert is selected.
    if (selected < lbProgramm->count()) lbProgramm->setCurrentRow(selected);
    if (lbProgramm->currentRow() < 0 && lbProgramm->count() > 0) lbProgramm->setCurrentRow(0);
  }
  if (TInsert* insert = CurrentInsert()) ShowInsert(*insert);
}

void TLCDDlg::ShowInsert(TInsert& insert) {
  FShowing = true;
  // Setting the same text again would move the cursor of a user typing in it.
  if (TextEdit->text() != insert.Text) TextEdit->setText(insert.Text);
  seZeile->setValue(insert.Line);
  seSpalte->setValue(insert.Column);
  cbKanal->setVisible(HasInput(insert.Kind));
  FormatBtn->setEnabled(HasInput(insert.Kind));
  // cbKanal has eight entries, so a channel outside 0..7 shows as no selection.
  cbKanal->setCurrentIndex(insert.Input >= 0 && insert.Input < 8 ? insert.Input : -1);
  FShowing = false;
}

void TLCDDlg::AddInsert() {
  TLCDScreen* screen = CurrentScreen();
  if (!screen) return;
  auto insert = std::make_unique<TInsert>();
  // No kind chosen is kind 255, which shows nothing.
  insert->Kind = uint8_t(lbKinds->currentRow());
  screen->Inserts.push_back(std::move(insert));
  {
    const QSignalBlocker block(lbProgramm);
    // An empty placeholder row lets the new last row be selected now; Refresh keeps that row and
    // replaces its text with the insert's description.
    lbProgramm->addItem(QString());
    lbProgramm->setCurrentRow(lbProgramm->count() - 1);
  }
  Refresh();
}

void TLCDDlg::DeleteInsert() {
  TLCDScreen* screen = CurrentScreen();
  const int i = lbProgramm->currentRow();
  if (!screen || i < 0 || i >= int(screen->Inserts.size())) return;
  {
    const QSignalBlocker block(lbProgramm);
    // The selection moves to the previous row before the item goes. Signals are blocked so nothing
    // reads Inserts while it and the list differ. Deleting row 0 leaves row -1, which Refresh
    // turns into the new first row.
    lbProgramm->setCurrentRow(i - 1);
    screen->Inserts.erase(screen->Inserts.begin() + i);
    // takeItem hands ownership of the item to the caller, so it is deleted here.
    delete lbProgramm->takeItem(i);
  }
  Refresh();
}

void TLCDDlg::EditFormat() {
  TInsert* insert = CurrentInsert();
  if (!insert) return;
  // The format dialog is modal, and the insert changes only when it ends with OK.
  TLCDFormatDLG dialog(this);
  dialog.Load(*insert, DisplayType);
  if (dialog.exec() == QDialog::Accepted) {
    dialog.Store(*insert);
    Refresh();
  }
}

std::array<QString, 4> TLCDDlg::PreviewText() {
  std::array<QString, 4> lines;
  const int32_t columns = LcdColumnCount(DisplayType);
  // Lines the display lacks stay empty strings; each of the others starts as one space per column.
  for (int32_t l = 0; l < LcdLineCount(DisplayType); ++l)
    lines[size_t(l)] = QString(columns, QLatin1Char(' '));
  if (TLCDScreen* screen = CurrentScreen())
    ForEachPreviewChar(*screen, DisplayType, CurrentInsert(),
                       [&](int32_t line, int32_t column, QChar c, bool) {
                         // ForEachPreviewChar keeps line and column inside the display, so the
                         // 1-based positions index these strings directly.
                         lines[size_t(line - 1)][column - 1] = c;
                       });
  return lines;
}

void TLCDDlg::PaintPreview(QWidget* box) {
  TCanvas canvas(box);
  canvas.Brush.Color = PreviewColor;
  canvas.FillRect(TRect{0, 0, box->width(), box->height()});
  canvas.Brush.Style = bsClear;
  // A fixed-pitch font keeps the characters lined up with the 8 by 16 pixel cells used below.
  canvas.Font.Name = QStringLiteral("Courier New");
  canvas.Font.Height = 13;
  canvas.Font.Color = clBlack;
  TLCDScreen* screen = CurrentScreen();
  if (!screen) return;
  ForEachPreviewChar(*screen, DisplayType, CurrentInsert(),
                     [&](int32_t line, int32_t column, QChar c, bool bold) {
                       // The selected insert's characters are drawn bold so it can be found in the
                       // preview.
                       canvas.Font.Style = bold ? fsBold : 0;
                       canvas.TextOut((column - 1) * 8, (line - 1) * 16, QString(c));
                     });
}

void TLCDDlg::showEvent(QShowEvent* event) {
  // Each time the dialog opens, it starts in the compact form and shows the current screen afresh.
  SetWide(false);
  Refresh();
  QDialog::showEvent(event);
}

void TLCDDlg::done(int result) {
  // Only OK is checked; Cancel closes without validating or storing anything.
  if (result == QDialog::Accepted) {
    // The port address is four hexadecimal digits at most; OK takes no other text.
    const TNumberLimits limits = TNumberLimits::HexWord();
    const std::optional<Extended> port = limits.Number(PortEdit->text());
    if (!port || !limits.Takes(*port)) {
      MessageBox(NumberRefusal(FeldTitel->text(), PortEdit->text().trimmed(), limits),
                 windowTitle(), TMsgType::Error, TMsgButtons::OK);
      PortEdit->setFocus();
      // Returning without calling QDialog::done keeps the dialog open for a correction.
      return;
    }
    // The pin descriptions and the run-time flag are stored only after the port has passed the
    // check.
    PinEdit->StoreDescriptions(PinEdit->CurrentPort());
    if (FRuntimeAdjustable) *FRuntimeAdjustable = cb_RuntimeEdit->isChecked();
  }
  QDialog::done(result);
}

// --- TLCDFormatDLG ---

TLCDFormatDLG::TLCDFormatDLG(QWidget* parent) : QDialog(parent) {
  // Both digit spin boxes start at 1..8; Load widens the digits range for some kinds.
  setFixedSize(260, 240);
  FormatGroup = Place(new QGroupBox(QStringLiteral("Format"), this), 8, 8, 244, 184);
  DigitsLabel = Place(new QLabel(FormatGroup), 8, 22, 110, 18);
  seStellen = Place(new QSpinBox(FormatGroup), 124, 20, 60, 22);
  seStellen->setRange(1, 8);
  DecimalsLabel = Place(new QLabel(FormatGroup), 8, 48, 110, 18);
  seNachkomma = Place(new QSpinBox(FormatGroup), 124, 46, 60, 22);
  seNachkomma->setRange(1, 8);
  HighLabel = Place(new QLabel(QStringLiteral("High:"), FormatGroup), 8, 74, 40, 18);
  HighEdit = Place(new QLineEdit(FormatGroup), 50, 72, 70, 22);
  LowLabel = Place(new QLabel(QStringLiteral("Low:"), FormatGroup), 126, 74, 40, 18);
  LowEdit = Place(new QLineEdit(FormatGroup), 166, 72, 70, 22);
  cbSign = Place(new QCheckBox(FormatGroup), 8, 102, 228, 20);
  cbNoLeadingZeros = Place(new QCheckBox(FormatGroup), 8, 126, 228, 20);
  cbRight = Place(new QCheckBox(FormatGroup), 8, 150, 228, 20);
  OKBtn = Place(new QPushButton(QStringLiteral("OK"), this), 80, 204, 80, 28);
  CancelBtn = Place(new QPushButton(this), 168, 204, 84, 28);
  OKBtn->setDefault(true);

  DigitsLabel->setText(Lang3("Stellen:", "Digits", "Chiffres"));
  DecimalsLabel->setText(Lang3("Nachkomma:", "Decimal places", "Positions décimales"));
  cbSign->setText(Lang3("&Vorzeichen anzeigen", "&Sign indication", "Indication de &signe"));
  cbNoLeadingZeros->setText(
      Lang3("Führende &Nullen unterdrücken", "No leading &zero", "Aucun &zéro principal"));
  cbRight->setText(Lang3("&Rechtsbündig", "Flush &right", "Á &droite"));
  CancelBtn->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  (new TWheelGuard(this))->Guard(this);
}

void TLCDFormatDLG::Load(const TInsert& insert, int32_t displayType) {
  const uint8_t k = insert.Kind;
  const bool wide = k == ikBar || k == ikString;
  setWindowTitle(insert.Description());
  // The range is set before the value because setValue clamps to the current range: a %BAR insert
  // with 20 digits on a 4x20 display would otherwise drop to 8. Values outside the range are
  // clamped and, after OK, stored as clamped.
  seStellen->setRange(1, wide ? LcdColumnCount(displayType) : 8);
  seStellen->setValue(insert.Digits);
  seNachkomma->setValue(insert.Decimals);
  HighEdit->setText(insert.HighText);
  LowEdit->setText(insert.LowText);
  cbSign->setChecked(insert.ShowSign);
  // The check box asks for the opposite of LeadingZeros, so both Load and Store invert it.
  cbNoLeadingZeros->setChecked(!insert.LeadingZeros);
  cbRight->setChecked(insert.RightAligned);
  // Controls a kind has no use for are disabled, but Store still writes their values.
  seStellen->setEnabled((k >= ikInt && k <= ikHex) || k == ikBin || k == ikBar || k == ikString);
  seNachkomma->setEnabled(k == ikFixed);
  HighEdit->setEnabled(k == ikBool || k == ikBin);
  LowEdit->setEnabled(k == ikBool || k == ikBin);
  cbSign->setEnabled(k >= ikInt && k <= ikExp);
  cbNoLeadingZeros->setEnabled(k >= ikInt && k <= ikFloat);
  cbRight->setEnabled((k >= ikInt && k <= ikExp) || k == ikBar);
}

void TLCDFormatDLG::Store(TInsert& insert) const {
  // Every field is written whether its control is enabled or not.
  insert.Digits = seStellen->value();
  insert.Decimals = seNachkomma->value();
  insert.ShowSign = cbSign->isChecked();
  insert.LeadingZeros = !cbNoLeadingZeros->isChecked();
  insert.RightAligned = cbRight->isChecked();
  insert.HighText = HighEdit->text();
  insert.LowText = LowEdit->text();
}
