/*
 * Builds a scrollable property dialog out of rows. Each TProp pairs a caption with a TPropEditor
 * widget, made of a name panel and a value panel, and holds a pointer to the caller's variable.
 * TPropScrollbox creates the rows on its content widget, stacks them top to bottom, sizes the name
 * and value columns to fit, and collapses the rows under a heading when that heading is clicked.
 * TDefault_Dlg sets the scroll box above an OK/Cancel strip. Its exec fits the dialog to the rows
 * and calls FillOnShow on each row. OK asks every row for a Refusal and calls WriteBack on all
 * rows only when none refuses. Many rows remember the text or index they showed and leave their
 * variable alone when it is unchanged.
 */
#include "core/property_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/real48.h"
#include "core/routines.h"
#include "core/transfer_dialogs.h"
#include "core/wheel_guard.h"
#include "platform/colors.h"
#include "platform/dialogs.h"

namespace {

// Fixed pixel sizes. kPanelHeight is the strip under the rows that holds OK and Cancel.
// kMaxDialogHeight caps the dialog so that taller rows scroll. kScrollBarAllowance is the extra
// width added when they do.
constexpr int kRowHeight = 25;
constexpr int kHeadingHeight = 16;
constexpr int kNameWidth = 150;
constexpr int kChangeBtnWidth = 20;
constexpr int kControlWidth = 64;
constexpr int kControlHeight = 20;
// Wide enough for the installed family names ("Liberation Sans Narrow"), not just their ends.
constexpr int kFontComboWidth = 170;
constexpr int kPanelHeight = 47;
constexpr int kMaxDialogHeight = 400;
constexpr int kMinDialogWidth = 200;
constexpr int kScrollBarAllowance = 18;
// Converts between a fraction of a day and seconds in the time-of-day row.
constexpr double kSecondsPerDay = 86400.0;

// Places a control and marks it shown, so that its own visibility is what later checks see
// even before the dialog is on screen.
template <class W>
W* Place(W* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
  widget->show();
  return widget;
}

// The length limit of an edit showing `text`: never shorter than the text, so that a stored text
// longer than the row takes is shown whole and kept by an untouched OK.
int ShownLength(int maxLength, const QString& text) {
  // For example, a limit of 8 with a 12-character stored text gives 12, and a limit of 8 with a
  // 5-character text stays 8.
  return std::max(maxLength, int(text.size()));
}

// Place creates labels with zero size, so each new text needs adjustSize to show the label at the
// size of its text.
void FitLabel(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// A checkable tool button. `flat` gives the auto-raise look: the font style buttons pass true, and
// the hotkey modifier buttons pass false so they look like buttons.
QToolButton* MakeToggle(QWidget* parent, const QString& text, bool flat) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setCheckable(true);
  button->setAutoRaise(flat);
  return button;
}

// Paints the pin button's 16x16 icon in code on a transparent background: three dark grey lines at
// y 3, 8 and 13 run into a light grey rectangle with a black outline.
QIcon PinGlyph() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::darkGray, 2));
  for (int y : {3, 8, 13}) painter.drawLine(1, y, 6, y);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::lightGray);
  painter.drawRect(6, 1, 8, 14);
  return QIcon(pixmap);
}

}  // namespace

// ---------------------------------------------------------------------------------- rows

TPropPanel::TPropPanel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }

// Remembers whether the left button went down on this panel. Every press is accepted so that it
// does not also reach the row beneath.
void TPropPanel::mousePressEvent(QMouseEvent* event) {
  FPressed = event->button() == Qt::LeftButton;
  event->accept();
}

void TPropPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press and a left release inside the panel. Releasing outside, or pressing
  // another button, runs nothing. FPressed is cleared before OnClick runs, so a callback that
  // opens a modal dialog leaves no stale press behind.
  const bool click = FPressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  FPressed = false;
  event->accept();
  if (click && OnClick) OnClick();
}

// Each row is a name panel on the left, filled with the info-background colour and kNameWidth wide
// until SizeCaptionColumn resizes it, and a PropPanel taking the rest of the row. Editing controls
// are children of PropPanel. The row starts as wide as its parent, but never narrower than
// MinWidth.
TPropEditor::TPropEditor(QWidget* parent, int rowHeight) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  setMinimumWidth(MinWidth);
  resize(parent ? std::max(parent->width(), MinWidth) : MinWidth, rowHeight);
  NamePanel = new QFrame(this);
  NamePanel->setFrameShape(QFrame::NoFrame);
  NamePanel->setAutoFillBackground(true);
  QPalette namePalette = NamePanel->palette();
  namePalette.setColor(QPalette::Window, ToQColor(clInfoBk));
  NamePanel->setPalette(namePalette);
  NamePanel->resize(kNameWidth, rowHeight);
  NamePanel->show();
  NameLabel = Place(new QLabel(NamePanel), 2, 4, 0, 0);
  PropPanel = new TPropPanel(this);
  PropPanel->show();
  // The "..." button starts hidden. Only label rows show it. Relayout keeps it pinned to the right
  // edge of PropPanel.
  ChangeBtn = new QPushButton(QStringLiteral("..."), PropPanel);
  ChangeBtn->setAutoDefault(false);
  ChangeBtn->setDefault(false);
  ChangeBtn->hide();
  Relayout();
}

void TPropEditor::SetNameWidth(int width) {
  NamePanel->resize(width, height());
  Relayout();
}

void TPropEditor::Relayout() {
  // A hidden name panel, as on headings, gives its width to PropPanel. PropPanel then starts at x
  // 0 and spans the whole row.
  const int nameWidth = NamePanel->isHidden() ? 0 : NamePanel->width();
  NamePanel->setGeometry(0, 0, NamePanel->width(), height());
  PropPanel->setGeometry(nameWidth, 0, std::max(0, width() - nameWidth), height());
  // ChangeBtn takes the last kChangeBtnWidth pixels of PropPanel, so it follows every change of
  // the row's width.
  ChangeBtn->setGeometry(PropPanel->width() - kChangeBtnWidth, 0, kChangeBtnWidth, height());
}

// Keeps the panels fitted whenever AddRow or SizeValueColumn resizes the row.
void TPropEditor::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Relayout();
}

TProp::TProp(const QString& caption, TPropEditor* editor) : Caption(caption), Editor(editor) {}

// A prop owns its editor widget. Deleting that widget also takes it out of its Qt parent, so the
// scroll box must drop its rows before its content widget is destroyed.
TProp::~TProp() { delete Editor; }

void TProp::Changed() {
  if (OnChange) OnChange(this);
}

// Only the value panel is disabled, so the caption stays readable.
void TProp::SetEnabled(bool enabled) { Editor->PropPanel->setEnabled(enabled); }

// Uses isHidden, not isVisible: the answer comes from the row's own flag, so a row of a dialog
// that is not yet on screen still counts as shown.
bool TProp::Visible() const { return !Editor->isHidden(); }

void TProp::SetVisible(bool visible) { Editor->setVisible(visible); }

// Sets the colour on every text role, so line edits, labels and buttons in the value panel all
// take it.
void TProp::SetFontColor(TColor color) {
  QPalette palette = Editor->PropPanel->palette();
  const QColor c = ToQColor(color);
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    palette.setColor(role, c);
  }
  Editor->PropPanel->setPalette(palette);
}

void TProp::SetCaption(const QString& caption) {
  Caption = caption;
  FitLabel(Editor->NameLabel, caption);
}

// ---------------------------------------------------------------------------------- colour

TColorPropEditor::TColorPropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  ColorBtn = Place(new QPushButton(PropPanel), 4, 3, 16, 16);
  ColorBtn->setAutoDefault(false);
  ColorBtn->setFocusPolicy(Qt::StrongFocus);
}

// FColor is the value that counts. The style sheet only paints the button. TColorProp compares
// against FColor and writes it back.
void TColorPropEditor::SetColor(TColor color) {
  FColor = color;
  ColorBtn->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }")
                              .arg(ToQColor(color).name()));
}

TColorProp::TColorProp(const QString& caption, QWidget* parent, TColor& variable)
    : TPropOf(caption, new TColorPropEditor(parent)), Variable(&variable) {
  Ed()->SetColor(variable);
  QObject::connect(Ed()->ColorBtn, &QPushButton::clicked, Ed(), [this] { Edit(); });
}

// Picking the colour that is already shown raises no Changed.
void TColorProp::Edit() {
  const TColor chosen = PickColor(Ed()->Color());
  if (chosen == Ed()->Color()) return;
  Ed()->SetColor(chosen);
  Changed();
}

// Stores whatever the button shows, whether or not it was changed.
void TColorProp::WriteBack() { *Variable = Ed()->Color(); }

// ---------------------------------------------------------------------------------- fonts

TFontNamePropEditor::TFontNamePropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  // The font list is kFontComboWidth wide. The editable size list sits 5 pixels to its right. Its
  // validator allows 1 to 999 while typing, and Refusal applies MinSize..MaxSize at OK.
  FontCombo = Place(new QFontComboBox(PropPanel), 4, 1, kFontComboWidth, kControlHeight);
  FontCombo->setMaxVisibleItems(20);
  SizeCombo = Place(new QComboBox(PropPanel), 4 + kFontComboWidth + 5, 1, 40, kControlHeight);
  SizeCombo->setEditable(true);
  SizeCombo->setInsertPolicy(QComboBox::NoInsert);
  SizeCombo->setValidator(new QIntValidator(1, 999, SizeCombo));
}

TFontNameProp::TFontNameProp(const QString& caption, QWidget* parent, TFont& variable)
    : TPropOf(caption, new TFontNamePropEditor(parent)), Variable(&variable) {}

// The lists are filled each time the dialog is shown. The stored size is set as text even when it
// is not one of the standard sizes. FShownSize records that text so that WriteBack can tell an
// untouched size.
void TFontNameProp::FillOnShow() {
  QComboBox* sizes = Ed()->SizeCombo;
  sizes->clear();
  for (int size : QFontDatabase::standardSizes()) sizes->addItem(QString::number(size));
  FShownSize = QString::number(Variable->Size());
  sizes->setCurrentText(FShownSize);
  // MapFontName gives the family actually displayed for the stored name. WriteBack compares
  // against the same mapping.
  Ed()->FontCombo->setCurrentFont(QFont(MapFontName(Variable->Name)));
}

// For example, text such as "12x" or an empty box fails toInt and is refused with the range. A
// stored size outside MinSize..MaxSize passes only while its text still parses to that same size.
QString TFontNameProp::Refusal() const {
  const QString text = Ed()->SizeCombo->currentText().trimmed();
  bool ok = false;
  const int size = text.toInt(&ok);
  // The size a record brought passes while it is left as it is.
  if (ok && ((size >= MinSize && size <= MaxSize) || size == Variable->Size())) return {};
  return NumberRefusal(Caption, text, {MinSize, MaxSize, true});
}

void TFontNameProp::WriteBack() {
  // The combo shows the installed stand-in of a Windows font name; an untouched choice keeps
  // the stored name, so files keep "Arial" rather than its stand-in.
  const QString family = Ed()->FontCombo->currentFont().family();
  // The stored name is replaced only when the chosen family differs from the family the stored
  // name maps to.
  if (family != QFont(MapFontName(Variable->Name)).family()) Variable->Name = family;
  // The size in points rounds the stored height: an untouched size keeps the height.
  const QString shown = Ed()->SizeCombo->currentText();
  const int size = shown.toInt();
  // Text left exactly as FShownSize is not written, so the stored height is kept. Otherwise the
  // size is stored only when it parses to a positive number.
  if (shown != FShownSize && size > 0) Variable->SetSize(size);
}

TFontStylePropEditor::TFontStylePropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  const struct {
    QToolButton** slot;
    const char* key;
  } buttons[] = {{&BoldBtn, "FETT"}, {&ItalicBtn, "KURSIV"}, {&UnderBtn, "UNTERSTR."},
                 {&StrikeBtn, "DURCHSTR."}};
  // x runs along the row: each button starts 1 pixel after the previous one ends. The captions are
  // German keys passed through Translate.
  int x = 4;
  for (const auto& b : buttons) {
    QToolButton* button = MakeToggle(PropPanel, Translate(QString::fromUtf8(b.key)), true);
    // At least 47 wide; a longer word in the user's language widens its button.
    const int width = std::max(47, button->fontMetrics().horizontalAdvance(button->text()) + 10);
    *b.slot = Place(button, x, 2, width, kControlHeight);
    x += width + 1;
  }
}

TFontStyleProp::TFontStyleProp(const QString& caption, QWidget* parent, TFont& variable)
    : TPropOf(caption, new TFontStylePropEditor(parent)), Variable(&variable) {
  Ed()->BoldBtn->setChecked(variable.Style & fsBold);
  Ed()->ItalicBtn->setChecked(variable.Style & fsItalic);
  Ed()->UnderBtn->setChecked(variable.Style & fsUnderline);
  Ed()->StrikeBtn->setChecked(variable.Style & fsStrikeOut);
}

void TFontStyleProp::WriteBack() {
  // Clears only the four bits the buttons control, keeping any other style bits of the variable,
  // and then sets the bits whose buttons are checked.
  TFontStyles style = Variable->Style & ~(fsBold | fsItalic | fsUnderline | fsStrikeOut);
  if (Ed()->BoldBtn->isChecked()) style |= fsBold;
  if (Ed()->ItalicBtn->isChecked()) style |= fsItalic;
  if (Ed()->UnderBtn->isChecked()) style |= fsUnderline;
  if (Ed()->StrikeBtn->isChecked()) style |= fsStrikeOut;
  Variable->Style = style;
}

// ---------------------------------------------------------------------------------- hotkey

THotkeyPropEditor::THotkeyPropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  // The key list sits at x 4. The Ctrl, Alt and Shift toggles follow from x 65, and the action
  // list comes after the last toggle. THotkeyProp hides the action list when it has no actions.
  KeyCombo = Place(new QComboBox(PropPanel), 4, 2, 60, kControlHeight);
  int x = 65;
  for (auto [slot, key] : {std::pair{&CtrlBtn, "Ctrl"}, {&AltBtn, "Alt"}, {&ShiftBtn, "Shift"}}) {
    QToolButton* button = MakeToggle(PropPanel, QString::fromLatin1(key), false);
    // At least 25 wide; wider where the style needs more room for the key's whole name.
    const int width = std::max(25, button->sizeHint().width());
    *slot = Place(button, x, 2, width, kControlHeight);
    x += width + 1;
  }
  ActionCombo = Place(new QComboBox(PropPanel), x, 2, 60, kControlHeight);
}

// FHasActions records whether a list pointer was given. Only a null pointer hides the action list;
// an empty list leaves it shown but empty.
THotkeyProp::THotkeyProp(const QString& caption, QWidget* parent, THotkey& variable,
                         const QStringList* actions)
    : TPropOf(caption, new THotkeyPropEditor(parent)),
      Variable(&variable),
      FHasActions(actions != nullptr),
      FActions(actions ? *actions : QStringList()) {
  Ed()->CtrlBtn->setChecked(variable.Umschalt & ssCtrl);
  Ed()->AltBtn->setChecked(variable.Umschalt & ssAlt);
  Ed()->ShiftBtn->setChecked(variable.Umschalt & ssShift);
  Ed()->ActionCombo->setVisible(FHasActions);
}

// Both lists are refilled on every show. FShownKey and FShownAction record the index each list
// actually displays after the stored values are set, and WriteBack compares against these.
void THotkeyProp::FillOnShow() {
  Ed()->KeyCombo->clear();
  Ed()->KeyCombo->addItems(THotkeyKeyNames);
  Ed()->KeyCombo->setCurrentIndex(VKToKeyIndex(Variable->Taste));
  Ed()->ActionCombo->clear();
  if (FHasActions) Ed()->ActionCombo->addItems(FActions);
  // Without actions the list is empty, so its index reads -1 both here and at OK, and Aktion is
  // never written.
  Ed()->ActionCombo->setCurrentIndex(Variable->Aktion);
  FShownKey = Ed()->KeyCombo->currentIndex();
  FShownAction = Ed()->ActionCombo->currentIndex();
}

void THotkeyProp::WriteBack() {
  // A key or action the lists do not hold shows as none; left so, it stays as it was.
  if (Ed()->ActionCombo->currentIndex() != FShownAction)
    Variable->Aktion = Ed()->ActionCombo->currentIndex();
  if (Ed()->KeyCombo->currentIndex() != FShownKey)
    Variable->Taste = KeyIndexToVK(Ed()->KeyCombo->currentIndex());
  // Modifier bits without a button stay as they were.
  Variable->Umschalt = uint8_t((Variable->Umschalt & ~(ssCtrl | ssAlt | ssShift)) |
                               (Ed()->CtrlBtn->isChecked() ? ssCtrl : 0) |
                               (Ed()->AltBtn->isChecked() ? ssAlt : 0) |
                               (Ed()->ShiftBtn->isChecked() ? ssShift : 0));
}

// ---------------------------------------------------------------------------------- combos

TComboPropEditor::TComboPropEditor(QWidget* parent, int rowHeight, bool editable)
    : TPropEditor(parent, rowHeight) {
  // Editable lists use NoInsert, so typed text never becomes a new item. Only the edit text
  // changes.
  Combo = Place(new QComboBox(PropPanel), 4, 1, kControlWidth, kControlHeight);
  Combo->setMaxVisibleItems(20);
  Combo->setEditable(editable);
  if (editable) Combo->setInsertPolicy(QComboBox::NoInsert);
}

TComboProp::TComboProp(const QString& caption, QWidget* parent, int32_t& variable, int width,
                       const QStringList& items)
    : TComboProp(caption, new TComboPropEditor(parent, kRowHeight, false), variable, width,
                 items) {}

TComboProp::TComboProp(const QString& caption, TComboPropEditor* editor, int32_t& variable,
                       int width, const QStringList& items)
    : TPropOf(caption, editor), Variable(&variable) {
  QComboBox* combo = Ed()->Combo;
  combo->addItems(items);
  // FShown is read back from the list rather than copied from the variable. An index the items
  // cannot hold is therefore remembered as the list shows it.
  combo->setCurrentIndex(variable);
  FShown = combo->currentIndex();
  combo->resize(width, combo->height());
  // Connected after the starting index is set, so building the row raises no Changed.
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this] { Changed(); });
}

int32_t TComboProp::ItemIndex() const { return Ed()->Combo->currentIndex(); }

void TComboProp::WriteBack() {
  // An index the list has no entry for shows as none; left so, it stays as it was.
  if (ItemIndex() != FShown) *Variable = ItemIndex();
}

namespace {

// The height of an image row follows the first image. For example, 32-pixel images give a 40-pixel
// row and a 38-pixel list. An empty list of images gives 0: the row is 8 pixels tall and the list
// falls back to kControlHeight.
int ImageHeight(const QList<QPixmap>& images) {
  return images.isEmpty() ? 0 : images.first().height();
}

}  // namespace

TImageComboProp::TImageComboProp(const QString& caption, QWidget* parent, int32_t& variable,
                                 const QList<QPixmap>& images, int width,
                                 const QStringList& items)
    : TComboProp(caption, new TComboPropEditor(parent, ImageHeight(images) + 8, false),
                 variable, width, items) {
  QComboBox* combo = Ed()->Combo;
  const int imageHeight = ImageHeight(images);
  if (!images.isEmpty()) combo->setIconSize(images.first().size());
  // Icons pair with items by position, up to the shorter of the two lists. Extra images, or extra
  // items, get no partner.
  for (int i = 0; i < combo->count() && i < images.size(); ++i) {
    combo->setItemIcon(i, QIcon(images[i]));
  }
  combo->resize(width, std::max(kControlHeight, imageHeight + 6));
}

TEditComboProp::TEditComboProp(const QString& caption, QWidget* parent, QString& variable,
                               int width, const QStringList& items)
    : TPropOf(caption, new TEditComboPropEditor(parent, kRowHeight, true)),
      Variable(&variable) {
  QComboBox* combo = Ed()->Combo;
  combo->addItems(items);
  // The variable's text goes into the edit field whether or not it is one of the items. WriteBack
  // stores the current text every time.
  combo->setEditText(variable);
  combo->resize(width, combo->height());
  QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this] { Changed(); });
}

QString TEditComboProp::Text() const { return Ed()->Combo->currentText(); }

void TEditComboProp::WriteBack() { *Variable = Text(); }

// ---------------------------------------------------------------------------------- heading

TCaptionPropEditor::TCaptionPropEditor(QWidget* parent) : TPropEditor(parent, kHeadingHeight) {
  // Headings have no name column. Hiding NamePanel lets Relayout give PropPanel the full row,
  // which shows a bold, centred white label on the button-shadow colour.
  NamePanel->hide();
  PropPanel->setAutoFillBackground(true);
  QPalette palette = PropPanel->palette();
  palette.setColor(QPalette::Window, ToQColor(clBtnShadow));
  palette.setColor(QPalette::WindowText, Qt::white);
  PropPanel->setPalette(palette);
  HeadingLabel = new QLabel(PropPanel);
  QFont bold = HeadingLabel->font();
  bold.setBold(true);
  HeadingLabel->setFont(bold);
  HeadingLabel->setAlignment(Qt::AlignCenter);
  auto* layout = new QHBoxLayout(PropPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(HeadingLabel);
  // Run again because the base constructor laid the row out while NamePanel was still shown.
  Relayout();
}

TCaptionProp::TCaptionProp(const QString& caption, QWidget* parent)
    : TPropOf(caption, new TCaptionPropEditor(parent)) {
  Ed()->HeadingLabel->setText(caption);
}

// ---------------------------------------------------------------------------------- texts

TEditPropEditor::TEditPropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  Edit = Place(new QLineEdit(PropPanel), 4, 1, kControlWidth, kControlHeight);
}

TEditProp::TEditProp(const QString& caption, QWidget* parent, QString& variable, int width,
                     int maxLength)
    : TPropOf(caption, new TEditPropEditor(parent)), Variable(&variable) {
  QLineEdit* edit = Ed()->Edit;
  // A maxLength of 0 sets no limit, so the edit keeps Qt's default.
  if (maxLength > 0) edit->setMaxLength(ShownLength(maxLength, variable));
  edit->setText(variable);
  edit->resize(width, kControlHeight);
  // Connected after setText, so filling the row raises no Changed.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Changed(); });
}

QString TEditProp::Text() const { return Ed()->Edit->text(); }

void TEditProp::WriteBack() { *Variable = Text(); }

// Chooses one of three messages. A plain decimal row gets "not a number" for text that does not
// parse. A whole decimal row gets the whole-number range message for a fractional value.
// Everything else gets the general range message, including every hex row and unparsable text in
// whole rows. For example, "2,5" in a whole row from 0 to 100 asks for a whole number from 0 to
// 100.
QString NumberRefusal(const QString& field, const QString& text, const TNumberLimits& limits) {
  const std::optional<Extended> number = limits.Number(text);
  if (!number && !limits.Whole && !limits.Hex) {
    // The example shows the decimal comma in every language: the rows show their numbers
    // with one, and every number row takes it.
    return Lang3("\"%1\": \"%2\" ist keine Zahl.\n"
                 "Bitte eine Zahl eingeben, zum Beispiel 1,5 oder -2E3.",
                 "\"%1\": \"%2\" is not a number.\n"
                 "Please enter a number, for example 1,5 or -2E3.",
                 "\"%1\" : \"%2\" n'est pas un nombre.\n"
                 "Veuillez saisir un nombre, par exemple 1,5 ou -2E3.")
        .arg(field, text);
  }
  // Low and High are clipped to what the stored type holds, so a row without tighter limits names
  // the type's own range.
  const QString low = limits.LimitText(limits.Low()), high = limits.LimitText(limits.High());
  if (number && limits.Whole && !limits.Hex && *number != std::trunc(*number)) {
    return Lang3("\"%1\": \"%2\" ist nicht erlaubt.\nBitte eine ganze Zahl von %3 bis %4 eingeben.",
                 "\"%1\": \"%2\" is not allowed.\nPlease enter a whole number from %3 to %4.",
                 "\"%1\" : \"%2\" n'est pas permis.\n"
                 "Veuillez saisir un nombre entier de %3 à %4.")
        .arg(field, text, low, high);
  }
  return Lang3("\"%1\": \"%2\" ist nicht erlaubt.\nBitte eine Zahl von %3 bis %4 eingeben.",
               "\"%1\": \"%2\" is not allowed.\nPlease enter a number from %3 to %4.",
               "\"%1\" : \"%2\" n'est pas permis.\nVeuillez saisir un nombre de %3 à %4.")
      .arg(field, text, low, high);
}

namespace {

// The largest magnitude each stored type holds.
Extended Largest(TNumberLimits::TStored stored) {
  switch (stored) {
    case TNumberLimits::TStored::Double: return std::numeric_limits<double>::max();
    case TNumberLimits::TStored::Real48: return AsReal48(1e300);
    case TNumberLimits::TStored::Extended: break;
  }
  return std::numeric_limits<Extended>::max();
}

}  // namespace

// For example, a Minimum of minus infinity on a Double row becomes minus the largest double.
Extended TNumberLimits::Low() const { return std::max(Minimum, -Largest(Stored)); }

Extended TNumberLimits::High() const { return std::min(Maximum, Largest(Stored)); }

// Rounds a value the way the target variable will hold it, so range checks and comparisons see the
// value that is actually stored.
Extended TNumberLimits::AsStored(Extended value) const {
  switch (Stored) {
    case TStored::Double: return double(value);
    case TStored::Real48: return AsReal48(double(value));
    case TStored::Extended: break;
  }
  return value;
}

// Starts from the program's usual text for the value. Only when that text does not read back to
// exactly this value does it switch to to_chars' shortest round-trip form, at double precision
// unless the row stores Extended. Both '.' and ',' then become `point`.
QString TNumberLimits::Shown(Extended value, QChar point) const {
  QString text = ValueToText(value);
  // Infinities and NaN keep ValueToText's text unchanged.
  if (std::isfinite(value) && AsStored(TextToValue(text)) != value) {
    char buf[64];
    const auto end = Stored == TStored::Extended
                         ? std::to_chars(buf, buf + sizeof buf, value).ptr
                         : std::to_chars(buf, buf + sizeof buf, double(value)).ptr;
    text = QString::fromLatin1(buf, end - buf);
  }
  text.replace(u'.', point).replace(u',', point);
  return text;
}

std::optional<Extended> TNumberLimits::Number(const QString& text) const {
  if (!Hex) return TypedValue(text);
  // Digits alone, at most eight, so that the value is exact when the limits judge it.
  const QString digits = text.trimmed();
  // Empty text, or more than eight digits, is no number. Each character is upper-cased before
  // lookup, so "ffff" and "FFFF" both give 65535. Eight digits always fit uint32_t.
  if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const QChar c : digits) {
    const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
    if (digit < 0) return std::nullopt;
    value = value * 16 + uint32_t(digit);
  }
  return Extended(value);
}

// Both ends are inclusive. Whole rows also refuse fractions; for example, 3.5 against whole limits
// 0..10 fails.
bool TNumberLimits::Takes(Extended value) const {
  return value >= Low() && value <= High() && (!Whole || value == std::trunc(value));
}

QString TNumberLimits::Refusal(const QString& field, const QString& text,
                               const QString& shown) const {
  // The shown text passes as it is, even outside the limits, so a value a file brought in can be
  // kept by an untouched OK.
  if (text == shown) return {};
  const std::optional<Extended> value = Number(text);
  if (value && Takes(*value)) return {};
  return NumberRefusal(field, text.trimmed(), *this);
}

QString TNumberLimits::LimitText(Extended limit) const {
  // Hex limits print as upper-case digits, for example 65535 as FFFF.
  if (Hex) return QString::number(uint32_t(limit), 16).toUpper();
  // Whole limits in full: 32767, not 32767 rounded to eight digits.
  if (Whole && std::fabs(limit) < 1e15L) return QString::number(int64_t(limit));
  return ValueToText(limit);
}

int TNumberLimits::Length() const {
  // Four hexadecimal digits make a word, whatever the highest number. A decimal row takes any
  // number of digits: a number too long for it is refused with its range, never cut to another
  // number the row would take without a word.
  return Hex ? 4 : 0;
}

// Hex text and text that is no number come back trimmed but otherwise unchanged. A decimal number
// that begins with its point gets a leading zero after any sign: "-,5" becomes "-0,5" and ".25"
// becomes "0.25".
QString TNumberLimits::Taken(const QString& text) const {
  QString number = text.trimmed();
  if (Hex || !TypedNumber(number)) return number;
  const qsizetype sign = number.startsWith(u'+') || number.startsWith(u'-') ? 1 : 0;
  if (number[sign] == u'.' || number[sign] == u',') number.insert(sign, u'0');
  return number;
}

namespace {

// The length limit of a number row showing `text`: 0 (none) or one that the text fits.
int NumberRowLength(const TNumberLimits& limits, const QString& text) {
  // Only hex rows get a limit: 4, or the shown text's length if that is longer. For example, a
  // stored "12345" keeps 5 characters.
  const int length = limits.Length();
  return length > 0 ? std::max(length, int(text.size())) : 0;
}

}  // namespace

// The row's text lives in TValueText::ValueText, and the edit is bound to it. FShown keeps the
// text as first shown, for Refusal and for WriteBack.
TNumberProp::TNumberProp(const QString& caption, QWidget* parent, const QString& text,
                         int width, const TNumberLimits& limits)
    : TValueText{text},
      TEditProp(caption, parent, TValueText::ValueText, width, NumberRowLength(limits, text)),
      FShown(text),
      FLimits(limits) {}

QString TNumberProp::Refusal() const { return FLimits.Refusal(Caption, Text(), FShown); }

void TNumberProp::WriteBack() {
  // An untouched row hands its text over as it was.
  if (Text() != FShown) TValueText::ValueText = FLimits.Taken(Text());
}

namespace {

// A number row bound to the caller's text.
class TNumberTextProp : public TNumberProp {
 public:
  TNumberTextProp(const QString& caption, QWidget* parent, QString& text, int width,
                  const TNumberLimits& limits)
      : TNumberProp(caption, parent, text, width, limits), FText(&text) {}
  // Copies the text through to the caller's string every time. For an untouched row that is the
  // same text that came in.
  void WriteBack() override {
    TNumberProp::WriteBack();
    *FText = TValueText::ValueText;
  }

 private:
  QString* FText;
};

}  // namespace

// Writes into whichever target the reference holds: the Extended one if it is set, otherwise the
// double, narrowing the value.
void TNumberRef::Set(Extended value) const {
  if (FExtended) {
    *FExtended = value;
  } else {
    *FDouble = double(value);
  }
}

// With TShownDigits::Eight the text comes from ValueToText alone. Otherwise limits.Shown may use
// more digits so that the text reads back to the stored value.
TValueProp::TValueProp(const QString& caption, QWidget* parent, TNumberRef value, int width,
                       const TNumberLimits& limits, QChar point, TShownDigits digits)
    : TNumberProp(caption, parent,
                  digits == TShownDigits::Eight ? ValueToText(value.Get())
                                                : limits.Shown(value.Get(), point),
                  width, limits),
      FValue(value) {}

void TValueProp::WriteBack() {
  TNumberProp::WriteBack();
  // An untouched row leaves the number exactly as it was, full precision included, rather than
  // storing the rounded text.
  if (Untouched()) return;
  // The parsed value is rounded to the stored type before it is written.
  if (const std::optional<Extended> number = Limits().Number(TValueText::ValueText)) {
    FValue.Set(Limits().AsStored(*number));
  }
}

namespace {

// The two texts a value range row edits, constructed before the row that binds them.
struct TRangeTexts {
  QString Low, High;
};

// A range row bound to two numbers; each end is stored only when its text was changed.
class TValueRangeProp : protected TRangeTexts, public TRangeProp {
 public:
  // TRangeTexts is the first base class, so its two texts are built before TRangeProp binds its
  // edits to them.
  TValueRangeProp(const QString& caption, QWidget* parent, TNumberRef low, TNumberRef high,
                  const TNumberLimits& limits, QChar point)
      : TRangeTexts{limits.Shown(low.Get(), point), limits.Shown(high.Get(), point)},
        TRangeProp(caption, parent, TRangeTexts::Low, TRangeTexts::High),
        FLow(low),
        FHigh(high) {
    // Set after the base constructor, which turns on TRangeProp::Refusal's number and range checks
    // for this row.
    Numbers = limits;
  }
  // Replaces TRangeProp::WriteBack: the caller's variables are numbers, so each end is parsed and
  // stored on its own instead of as text.
  void WriteBack() override {
    Store(Ed()->MinEdit->text(), TRangeTexts::Low, FLow);
    Store(Ed()->MaxEdit->text(), TRangeTexts::High, FHigh);
  }

 private:
  void Store(const QString& text, const QString& shown, const TNumberRef& value) const {
    if (text == shown) return;
    if (const std::optional<Extended> number = Numbers->Number(text)) {
      value.Set(Numbers->AsStored(*number));
    }
  }

  TNumberRef FLow, FHigh;
};

}  // namespace

// The limits are whole, so a changed text with a fraction is refused at OK.
TIntegerProp::TIntegerProp(const QString& caption, QWidget* parent, int32_t& value, int width,
                           int32_t minimum, int32_t maximum)
    : TNumberProp(caption, parent, QString::number(value), width,
                  {Extended(minimum), Extended(maximum), true}),
      FValue(&value) {}

void TIntegerProp::WriteBack() {
  TNumberProp::WriteBack();
  if (Untouched()) return;
  // A changed text has already passed Refusal's whole-number range check before OK calls
  // WriteBack.
  if (const std::optional<Extended> value = TypedNumber(TValueText::ValueText)) {
    *FValue = int32_t(*value);
  }
}

// The row is 5 pixels taller than the memo. There is no wrapping and no scroll bar, so each entry
// shows on one line.
TMemoPropEditor::TMemoPropEditor(QWidget* parent, int memoHeight)
    : TPropEditor(parent, memoHeight + 5) {
  Memo = Place(new QPlainTextEdit(PropPanel), 4, 1, kControlWidth, memoHeight);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TMemoProp::TMemoProp(const QString& caption, QWidget* parent, QStringList& variable,
                     int height, int width)
    : TPropOf(caption, new TMemoPropEditor(parent, height)), Variable(&variable) {
  // Entries are joined by line breaks. FShown is read back from the widget, so WriteBack compares
  // against exactly what the memo holds.
  Ed()->Memo->setPlainText(variable.join(QLatin1Char('\n')));
  FShown = Ed()->Memo->toPlainText();
  Ed()->Memo->resize(width, height);
  QObject::connect(Ed()->Memo, &QPlainTextEdit::textChanged, Ed()->Memo, [this] { Changed(); });
}

void TMemoProp::WriteBack() {
  // Lines the memo cannot tell apart (a last empty line, line breaks inside an entry) stay as
  // they were while the text is left as shown.
  QString text = Ed()->Memo->toPlainText();
  if (text == FShown) return;
  // One entry per line; a final line break does not start another line.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  *Variable = text.isEmpty() && Ed()->Memo->blockCount() <= 1
                  ? QStringList()
                  : text.split(QLatin1Char('\n'));
}

TCheckPropEditor::TCheckPropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  // The check box gets a single space as its text; the row's caption names it.
  Check = Place(new QCheckBox(QStringLiteral(" "), PropPanel), 4, 2, kControlWidth,
                kControlHeight);
}

TCheckProp::TCheckProp(const QString& caption, QWidget* parent, bool& variable)
    : TPropOf(caption, new TCheckPropEditor(parent)), Variable(&variable) {
  Ed()->Check->setChecked(variable);
  QObject::connect(Ed()->Check, &QCheckBox::toggled, Ed()->Check, [this] { Changed(); });
}

bool TCheckProp::Checked() const { return Ed()->Check->isChecked(); }

void TCheckProp::WriteBack() { *Variable = Checked(); }

// ---------------------------------------------------------------------------------- files

TFilePropEditor::TFilePropEditor(QWidget* parent, bool save)
    : TPropEditor(parent, kRowHeight), FSave(save) {
  // The edit and the browse button share a box with no spacing, so TFileProp can resize both at
  // once through FileBox.
  FileBox = Place(new QWidget(PropPanel), 4, 1, kControlWidth, kControlHeight);
  auto* layout = new QHBoxLayout(FileBox);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Edit = new QLineEdit(FileBox);
  BrowseBtn = new QToolButton(FileBox);
  BrowseBtn->setText(QStringLiteral("..."));
  BrowseBtn->setFixedWidth(kChangeBtnWidth);
  layout->addWidget(Edit);
  layout->addWidget(BrowseBtn);
  QObject::connect(BrowseBtn, &QToolButton::clicked, BrowseBtn, [this] { Browse(); });
}

void TFilePropEditor::Browse() {
  const QString current = Edit->text();
  // The dialog opens in the folder of the current text. An empty text passes no folder.
  const QString dir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
  const QString chosen =
      FSave ? SaveFileDialog(QString(), Filter, DefaultExt, dir, current)
            : OpenFileDialog(QString(), Filter, DefaultExt, dir, current);
  // An empty result leaves the text as it was.
  if (!chosen.isEmpty()) Edit->setText(chosen);
}

TFileProp::TFileProp(const QString& caption, QWidget* parent, QString& variable,
                     const QString& defaultExt, const QString& filter, int width,
                     int maxLength, bool save)
    : TPropOf(caption, new TFilePropEditor(parent, save)), Variable(&variable) {
  TFilePropEditor* ed = Ed();
  ed->DefaultExt = defaultExt;
  ed->Filter = filter;
  // A maxLength of 0 sets no limit, as in TEditProp.
  if (maxLength > 0) ed->Edit->setMaxLength(ShownLength(maxLength, variable));
  ed->Edit->setText(variable);
  ed->FileBox->resize(width, kControlHeight);
  QObject::connect(ed->Edit, &QLineEdit::textChanged, ed->Edit, [this] { Changed(); });
}

QString TFileProp::Text() const { return Ed()->Edit->text(); }

void TFileProp::WriteBack() { *Variable = Text(); }

TSaveFileProp::TSaveFileProp(const QString& caption, QWidget* parent, QString& variable,
                             const QString& defaultExt, const QString& filter, int width,
                             int maxLength)
    : TFileProp(caption, parent, variable, defaultExt, filter, width, maxLength, true) {}

// ---------------------------------------------------------------------------------- numbers

TSpinPropEditor::TSpinPropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  Spin = Place(new QSpinBox(PropPanel), 4, 1, kControlWidth, kControlHeight);
}

// Takes maximum before minimum.
TSpinProp::TSpinProp(const QString& caption, QWidget* parent, int32_t& variable, int width,
                     int32_t maximum, int32_t minimum)
    : TPropOf(caption, new TSpinPropEditor(parent)),
      Variable(&variable),
      FMinimum(minimum),
      FMaximum(maximum),
      FShown(variable) {
  QSpinBox* spin = Ed()->Spin;
  // Wide enough for the stored value, which a project may hold beyond the row's own range: the
  // row shows it as it is, instead of the nearest end that OK would store.
  spin->setRange(std::min(minimum, variable), std::max(maximum, variable));
  spin->resize(width, kControlHeight);
  spin->setValue(variable);
  QObject::connect(spin, &QSpinBox::valueChanged, spin, [this] { Changed(); });
}

int32_t TSpinProp::Value() const { return Ed()->Spin->value(); }

// The spin box can hold values outside FMinimum..FMaximum because its range was widened to fit the
// stored value. Only that stored value may stay out of range. For example, stored 120 with limits
// 0..100: 120 passes and 110 is refused.
QString TSpinProp::Refusal() const {
  const int32_t value = Value();
  if (value == FShown || (value >= FMinimum && value <= FMaximum)) return {};
  return NumberRefusal(Caption, QString::number(value),
                       {Extended(FMinimum), Extended(FMaximum), true});
}

void TSpinProp::WriteBack() { *Variable = Value(); }

TRangePropEditor::TRangePropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  // Two 64-pixel edits, for the low end at x 4 and the high end at x 80.
  MinEdit = Place(new QLineEdit(PropPanel), 4, 1, 64, kControlHeight);
  MaxEdit = Place(new QLineEdit(PropPanel), 80, 1, 64, kControlHeight);
}

TRangeProp::TRangeProp(const QString& caption, QWidget* parent, QString& minText,
                       QString& maxText)
    : TPropOf(caption, new TRangePropEditor(parent)), Variable(&minText), Variable2(&maxText) {
  Ed()->MinEdit->setText(minText);
  Ed()->MaxEdit->setText(maxText);
  for (QLineEdit* edit : {Ed()->MinEdit, Ed()->MaxEdit}) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Changed(); });
  }
}

// Compares with the bound variables, which stay as they were until WriteBack.
bool TRangeProp::Untouched() const {
  return Ed()->MinEdit->text() == *Variable && Ed()->MaxEdit->text() == *Variable2;
}

// Plain text ranges, which have no Numbers, are never refused. Each end is checked against the
// limits, low end first. Only when both pass, a Usable test is set and something changed are the
// two stored values compared.
QString TRangeProp::Refusal() const {
  if (!Numbers) return {};
  // Field, when set, replaces the caption in messages.
  const QString& field = Field.isEmpty() ? Caption : Field;
  const QString low = Ed()->MinEdit->text(), high = Ed()->MaxEdit->text();
  QString refusal = Numbers->Refusal(field, low, *Variable);
  if (refusal.isEmpty()) refusal = Numbers->Refusal(field, high, *Variable2);
  if (!refusal.isEmpty() || !Usable || Untouched()) return refusal;
  const std::optional<Extended> a = Numbers->Number(low), b = Numbers->Number(high);
  // Texts left as shown pass Refusal even when they do not parse, and such a pair is not compared.
  if (!a || !b) return {};
  const Extended from = Numbers->AsStored(*a), to = Numbers->AsStored(*b);
  if (Usable(from, to)) return {};
  // For example, if Usable(5, 3) is false, 3 < 5 picks the high-end message. If Usable(5, 5) is
  // false, the must-differ message follows.
  if (to < from)
    return Lang3("\"%1\": Der Bereich ist leer, das Ende muss über dem Anfang liegen.",
                 "\"%1\": The range is empty, its high end must lie above its low end.",
                 "\"%1\" : La plage est vide, sa borne haute doit dépasser sa borne basse.")
        .arg(field);
  return Lang3("\"%1\": Der Bereich ist leer, Anfang und Ende müssen verschieden sein.",
               "\"%1\": The range is empty, its low and high ends must differ.",
               "\"%1\" : La plage est vide, ses deux bornes doivent être différentes.")
      .arg(field);
}

void TRangeProp::WriteBack() {
  // Left as shown, both texts stay as they were, blanks and all.
  if (Untouched()) return;
  *Variable = Ed()->MinEdit->text();
  *Variable2 = Ed()->MaxEdit->text();
  if (!Numbers) return;
  // As the number rows hand theirs over.
  *Variable = Numbers->Taken(*Variable);
  *Variable2 = Numbers->Taken(*Variable2);
}

// Three 40-pixel spin boxes at x 4, 44 and 84, for hours 0-23, minutes 0-59 and seconds 0-59.
TDayTimePropEditor::TDayTimePropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  const struct {
    QSpinBox** slot;
    int x, maximum;
    const char* hint;
  } parts[] = {{&HourSpin, 4, 23, "H"}, {&MinuteSpin, 44, 59, "M"}, {&SecondSpin, 84, 59, "S"}};
  for (const auto& part : parts) {
    QSpinBox* spin = Place(new QSpinBox(PropPanel), part.x, 1, 40, kControlHeight);
    spin->setRange(0, part.maximum);
    spin->setToolTip(QString::fromLatin1(part.hint));
    *part.slot = spin;
  }
}

TDayTimeProp::TDayTimeProp(const QString& caption, QWidget* parent, double& variable)
    : TPropOf(caption, new TDayTimePropEditor(parent)), Variable(&variable) {
  // The time of day to whole milliseconds, as the date-time decoding rounds it; a value that is
  // no date-time shows as midnight.
  const double fraction =
      std::isfinite(variable) ? std::fabs(variable - std::trunc(variable)) : 0.0;
  // For example, 1.75 leaves 0.75, which is 64,800,000 ms, 64,800 s, and shows as 18:00:00. A
  // negative value uses its magnitude, so -1.25 shows 06:00:00. A fraction just under 1 rounds to
  // 86,400 s, and the modulo turns that into midnight.
  const int64_t ms = static_cast<int64_t>(std::rint(fraction * kSecondsPerDay * 1000.0));
  const int64_t seconds = ms / 1000 % int64_t(kSecondsPerDay);
  Ed()->HourSpin->setValue(static_cast<int>(seconds / 3600));
  Ed()->MinuteSpin->setValue(static_cast<int>(seconds / 60 % 60));
  Ed()->SecondSpin->setValue(static_cast<int>(seconds % 60));
  // FShown counts seconds, the same unit WriteBack compares.
  FShown = Seconds();
  for (QSpinBox* spin : {Ed()->HourSpin, Ed()->MinuteSpin, Ed()->SecondSpin}) {
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [this] { Changed(); });
  }
}

int TDayTimeProp::Seconds() const {
  return Ed()->HourSpin->value() * 3600 + Ed()->MinuteSpin->value() * 60 +
         Ed()->SecondSpin->value();
}

void TDayTimeProp::WriteBack() {
  // The date and milliseconds the row does not show stay while the time is left as shown.
  if (Seconds() != FShown) *Variable = Seconds() / kSecondsPerDay;
}

// ---------------------------------------------------------------------------------- sub-dialogs

TLabelPropEditor::TLabelPropEditor(QWidget* parent) : TPropEditor(parent, kRowHeight) {
  // Label rows show a text and the "..." button. AddRow wires the button, and a click on the
  // panel, to the row's edit action.
  ValueLabel = Place(new QLabel(PropPanel), 4, 4, 0, 0);
  ChangeBtn->show();
}

void TLabelPropEditor::SetText(const QString& text) { FitLabel(ValueLabel, text); }

TFormatProp::TFormatProp(const QString& caption, QWidget* parent, TFormat& variable)
    : TPropOf(caption, new TFormatPropEditor(parent)), Variable(&variable) {
  Ed()->SetText(FormatName(variable.Flags));
}

void TFormatProp::Edit() {
  // EditFormat edits the variable in place. A false return leaves the shown name and Changed
  // alone.
  if (!EditFormat(*Variable, Caption)) return;
  Ed()->SetText(FormatName(Variable->Flags));
  Changed();
}

TSyncProp::TSyncProp(const QString& caption, QWidget* parent, QString& variable)
    : TPropOf(caption, new TSyncPropEditor(parent)), Variable(&variable) {
  Ed()->SetText(variable);
}

void TSyncProp::Edit() {
  TSync_Dlg dialog(Editor->window());
  dialog.setWindowTitle(Caption);
  dialog.SynchronEdit->setText(*Variable);
  // Only a result of 1 takes the text. The variable is written here at once, not at WriteBack, so
  // Cancel on the main dialog does not undo it.
  if (dialog.exec() != 1) return;
  *Variable = dialog.SynchronEdit->text();
  Ed()->SetText(*Variable);
  Changed();
}

TDialogProp::TDialogProp(const QString& caption, QWidget* parent, int32_t& variable,
                         QDialog* form)
    : TPropOf(caption, new TDialogPropEditor(parent)), Variable(&variable), Form(form) {
  Ed()->SetText(Translate(QStringLiteral("Bearbeiten")) + QStringLiteral("..."));
}

void TDialogProp::Edit() {
  Form->setWindowTitle(Caption);
  *Variable = Form->exec();
  Changed();
}

namespace {

// For example, prefix "A" and suffix "B" show as "A // B".
QString FrameText(const QString& prefix, const QString& suffix) {
  return prefix + QStringLiteral(" // ") + suffix;
}

}  // namespace

TFrameProp::TFrameProp(const QString& caption, QWidget* parent, QString& prefix,
                       QString& suffix)
    : TPropOf(caption, new TSyncPropEditor(parent)), Variable(&prefix), Variable2(&suffix) {
  Ed()->SetText(FrameText(prefix, suffix));
}

void TFrameProp::Edit() {
  TFrame_Dlg dialog(Editor->window());
  dialog.setWindowTitle(Caption);
  dialog.PrefixEdit->setText(*Variable);
  dialog.SuffixEdit->setText(*Variable2);
  // As in TSyncProp, both variables are written as soon as the dialog returns 1.
  if (dialog.exec() != 1) return;
  *Variable = dialog.PrefixEdit->text();
  *Variable2 = dialog.SuffixEdit->text();
  Ed()->SetText(FrameText(*Variable, *Variable2));
  Changed();
}

// ---------------------------------------------------------------------------------- scroll box

TPropScrollbox::TPropScrollbox(QWidget* parent)
    : TScrollBoxEx(parent),
      FWheel(new TWheelGuard(this, [this](QWheelEvent* event) { wheelEvent(event); })) {
  // Wheel events reach the scroll box through the guard's callback.
  setFrameShape(QFrame::NoFrame);
  // The content widget keeps the size UpdateContentSize gives it from the rows.
  setWidgetResizable(false);
  FContent = new QWidget;
  setWidget(FContent);
}

// Rows go before the content widget, which would otherwise delete their editors under them.
TPropScrollbox::~TPropScrollbox() { Props.clear(); }

template <class P>
P* TPropScrollbox::AddRow(P* prop) {
  // Every Add method ends here. The row goes at NextTop, just below the previous row, and Props
  // takes ownership of the prop.
  TPropEditor* row = prop->Editor;
  FitLabel(row->NameLabel, prop->Caption);
  row->setGeometry(0, NextTop, std::max(width(), TPropEditor::MinWidth), row->height());
  row->show();
  // A heading toggles its section on a click. A row with an edit action opens it from a click on
  // its panel and from the "..." button.
  if (dynamic_cast<TCaptionProp*>(prop)) {
    TPropPanel* panel = row->PropPanel;
    panel->OnClick = [this, panel] { ToggleSection(panel); };
  } else if (prop->HasEditAction()) {
    row->PropPanel->OnClick = [prop] { prop->Edit(); };
    QObject::connect(row->ChangeBtn, &QPushButton::clicked, row, [prop] { prop->Edit(); });
  }
  // Lists and spin boxes take the wheel only once the user has chosen them: the wheel over the
  // dialog scrolls it and changes no value it passes.
  FWheel->Guard(row->PropPanel);
  NextTop += row->height();
  Props.emplace_back(prop);
  UpdateContentSize();
  return prop;
}

TColorProp* TPropScrollbox::AddColorProp(const QString& caption, TColor& color) {
  return AddRow(new TColorProp(caption, FContent, color));
}

TFontNameProp* TPropScrollbox::AddFontNameProp(const QString& caption, TFont& font) {
  return AddRow(new TFontNameProp(caption, FContent, font));
}

TFontStyleProp* TPropScrollbox::AddFontStyleProp(const QString& caption, TFont& font) {
  return AddRow(new TFontStyleProp(caption, FContent, font));
}

THotkeyProp* TPropScrollbox::AddHotkeyProp(const QString& caption, THotkey& hotkey,
                                           const QStringList* actions) {
  return AddRow(new THotkeyProp(caption, FContent, hotkey, actions));
}

TComboProp* TPropScrollbox::AddComboProp(const QString& caption, int32_t& index, int width,
                                         const QStringList& items) {
  return AddRow(new TComboProp(caption, FContent, index, width, items));
}

TImageComboProp* TPropScrollbox::AddImageComboProp(const QString& caption, int32_t& index,
                                                   const QList<QPixmap>& images, int width,
                                                   const QStringList& items) {
  return AddRow(new TImageComboProp(caption, FContent, index, images, width, items));
}

TEditComboProp* TPropScrollbox::AddEditComboProp(const QString& caption, QString& text,
                                                 int width, const QStringList& items) {
  return AddRow(new TEditComboProp(caption, FContent, text, width, items));
}

TCaptionProp* TPropScrollbox::AddCaptionProp(const QString& caption) {
  return AddRow(new TCaptionProp(caption, FContent));
}

TEditProp* TPropScrollbox::AddEditProp(const QString& caption, QString& text, int width,
                                       int maxLength) {
  return AddRow(new TEditProp(caption, FContent, text, width, maxLength));
}

TValueProp* TPropScrollbox::AddValueProp(const QString& caption, TNumberRef value, int width,
                                         const TNumberLimits& limits, QChar point,
                                         TShownDigits digits) {
  return AddRow(new TValueProp(caption, FContent, value, width, limits, point, digits));
}

TIntegerProp* TPropScrollbox::AddIntegerProp(const QString& caption, int32_t& value, int width,
                                             int32_t minimum, int32_t maximum) {
  return AddRow(new TIntegerProp(caption, FContent, value, width, minimum, maximum));
}

TNumberProp* TPropScrollbox::AddNumberProp(const QString& caption, QString& text, int width,
                                           const TNumberLimits& limits) {
  // Binds the row to the caller's text: WriteBack copies the row's text, after Taken, into `text`.
  return AddRow(new TNumberTextProp(caption, FContent, text, width, limits));
}

TNumberProp* TPropScrollbox::AddHexProp(const QString& caption, QString& text, int width,
                                        uint16_t maximum) {
  // A hex row of at most four digits, with its high limit at `maximum`.
  return AddNumberProp(caption, text, width, TNumberLimits::HexWord(maximum));
}

TMemoProp* TPropScrollbox::AddMemoProp(const QString& caption, QStringList& lines, int height,
                                       int width) {
  return AddRow(new TMemoProp(caption, FContent, lines, height, width));
}

TCheckProp* TPropScrollbox::AddCheckProp(const QString& caption, bool& flag) {
  return AddRow(new TCheckProp(caption, FContent, flag));
}

TFileProp* TPropScrollbox::AddFileProp(const QString& caption, QString& fileName,
                                       const QString& defaultExt, const QString& filter,
                                       int width, int maxLength) {
  return AddRow(new TFileProp(caption, FContent, fileName, defaultExt, filter, width, maxLength));
}

TSaveFileProp* TPropScrollbox::AddSaveFileProp(const QString& caption, QString& fileName,
                                               const QString& defaultExt, const QString& filter,
                                               int width, int maxLength) {
  return AddRow(
      new TSaveFileProp(caption, FContent, fileName, defaultExt, filter, width, maxLength));
}

TSpinProp* TPropScrollbox::AddSpinProp(const QString& caption, int32_t& value, int width,
                                       int32_t maximum, int32_t minimum) {
  return AddRow(new TSpinProp(caption, FContent, value, width, maximum, minimum));
}

TRangeProp* TPropScrollbox::AddRangeProp(const QString& caption, QString& minText, int32_t,
                                         QString& maxText) {
  return AddRow(new TRangeProp(caption, FContent, minText, maxText));
}

TRangeProp* TPropScrollbox::AddNumberRangeProp(const QString& caption, QString& minText,
                                               QString& maxText, const TNumberLimits& limits) {
  // The same row as a text range, with number limits added after it is built. On OK, its texts
  // pass through Taken.
  TRangeProp* row = AddRangeProp(caption, minText, 0, maxText);
  row->Numbers = limits;
  return row;
}

TRangeProp* TPropScrollbox::AddValueRangeProp(const QString& caption, TNumberRef low,
                                              TNumberRef high, const TNumberLimits& limits,
                                              QChar point) {
  return AddRow(new TValueRangeProp(caption, FContent, low, high, limits, point));
}

TDayTimeProp* TPropScrollbox::AddDayTimeProp(const QString& caption, double& dateTime) {
  return AddRow(new TDayTimeProp(caption, FContent, dateTime));
}

TFormatProp* TPropScrollbox::AddFormatProp(const QString& caption, TFormat& format) {
  return AddRow(new TFormatProp(caption, FContent, format));
}

TSyncProp* TPropScrollbox::AddSyncProp(const QString& caption, QString& text) {
  return AddRow(new TSyncProp(caption, FContent, text));
}

TDialogProp* TPropScrollbox::AddDialogProp(const QString& caption, int32_t& result,
                                           QDialog* form) {
  return AddRow(new TDialogProp(caption, FContent, result, form));
}

TFrameProp* TPropScrollbox::AddFrameProp(const QString& caption, QString& prefix,
                                         QString& suffix) {
  return AddRow(new TFrameProp(caption, FContent, prefix, suffix));
}

bool TPropScrollbox::AddOptionsSection(QString& userText, bool& runtimeAdjustable) {
  // Adds nothing and returns false while the simulation runs or in stand-alone mode. Otherwise it
  // adds a heading and two rows.
  if (SimRunning || StandAlone) return false;
  AddCaptionProp(Translate(QStringLiteral("Optionen")));
  AddEditProp(Translate(QStringLiteral("Name")), userText, 120, 0);
  AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")), runtimeAdjustable);
  return true;
}

// Hidden rows are still moved but take no height, so the next visible row moves up into their
// place. NextTop ends as the total height of the visible rows.
void TPropScrollbox::ArrangeRows() {
  NextTop = 0;
  for (const auto& prop : Props) {
    prop->Editor->move(0, NextTop);
    if (prop->Visible()) NextTop += prop->Editor->height();
  }
  UpdateContentSize();
}

void TPropScrollbox::SizeCaptionColumn() {
  int w = 0;
  for (const auto& prop : Props) {
    const QLabel* label = prop->Editor->NameLabel;
    w = std::max(w, label->fontMetrics().horizontalAdvance(label->text()));
  }
  // For example, a widest caption of 120 pixels gives a 130-pixel column, and any caption narrower
  // than 90 gives 100.
  w = w >= 90 ? w + 10 : 100;
  for (const auto& prop : Props) {
    TPropEditor* row = prop->Editor;
    row->SetNameWidth(w);
    QLabel* label = row->NameLabel;
    // Right-aligned captions end 5 pixels before the column edge.
    if (label->alignment() & Qt::AlignRight) {
      label->move(w - label->fontMetrics().horizontalAdvance(label->text()) - 5, label->y());
    }
  }
}

// The value column is as wide as the right edge of the rightmost visible control in any row, or a
// heading's text width if that is more. ChangeBtn is skipped because it follows the edge. The
// result gets a 4-pixel margin and is at least 100.
void TPropScrollbox::SizeValueColumn() {
  int v = 0;
  for (const auto& prop : Props) {
    TPropEditor* row = prop->Editor;
    if (auto* heading = dynamic_cast<TCaptionPropEditor*>(row)) {
      QLabel* label = heading->HeadingLabel;
      v = std::max(v, label->fontMetrics().horizontalAdvance(label->text()));
      continue;
    }
    for (QObject* child : row->PropPanel->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (!control || control == row->ChangeBtn || control->isHidden()) continue;
      v = std::max(v, control->geometry().right() + 1);
    }
  }
  v = std::max(v + 4, 100);
  for (const auto& prop : Props) {
    TPropEditor* row = prop->Editor;
    // A row that would end up narrower than MinWidth widens its name column instead. Every row
    // gets the same name width and v, so all rows end up equally wide.
    if (row->NamePanel->width() + v < TPropEditor::MinWidth) {
      row->SetNameWidth(TPropEditor::MinWidth - v);
    }
    row->resize(row->NamePanel->width() + v, row->height());
  }
  UpdateContentSize();
}

// Finds the heading by its panel. While collapsed, the heading's text ends in "..."; reopening
// removes the last three characters.
void TPropScrollbox::ToggleSection(TPropPanel* clicked) {
  size_t i = 0;
  while (i < Props.size() && Props[i]->Editor->PropPanel != clicked) ++i;
  if (i == Props.size()) return;
  auto* heading = dynamic_cast<TCaptionPropEditor*>(Props[i]->Editor);
  if (!heading) return;
  heading->Collapsed = !heading->Collapsed;
  QString text = heading->HeadingLabel->text();
  if (heading->Collapsed) {
    text += QStringLiteral("...");
  } else {
    text.chop(3);
  }
  heading->HeadingLabel->setText(text);
  size_t j = i + 1;
  // Each row up to the next heading flips its own visibility.
  for (; j < Props.size() && !dynamic_cast<TCaptionProp*>(Props[j].get()); ++j) {
    Props[j]->SetVisible(!Props[j]->Visible());
  }
  // When the section runs to the end of the list, the view returns to the top.
  if (j == Props.size()) verticalScrollBar()->setValue(0);
  ArrangeRows();
  if (OnSectionToggled) OnSectionToggled(this);
}

void TPropScrollbox::Clear() {
  // Deletes every prop and with it every row widget.
  Props.clear();
  NextTop = 0;
  UpdateContentSize();
}

// The content is as wide as the widest row and as tall as NextTop.
void TPropScrollbox::UpdateContentSize() {
  int w = 0;
  for (const auto& prop : Props) w = std::max(w, prop->Editor->width());
  FContent->resize(w, NextTop);
}

// ---------------------------------------------------------------------------------- dialog

TDefault_Dlg::TDefault_Dlg(QWidget* parent) : QDialog(parent) {
  // The window has a title, a system menu and a close box only.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  Props = new TPropScrollbox(this);
  Props->OnSectionToggled = [this](TPropScrollbox*) { SectionToggled(); };
  Panel1 = new QFrame(this);
  Panel1->setFrameShape(QFrame::NoFrame);
  PinBtn = new QToolButton(Panel1);
  PinBtn->setGeometry(5, 19, 24, 24);
  PinBtn->setIcon(PinGlyph());
  PinBtn->setAutoRaise(true);
  PinBtn->hide();
  OKBtn = new QPushButton(Panel1);
  OKBtn->setDefault(true);
  Button1 = new QPushButton(Panel1);
  Button1->setAutoDefault(false);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { done(2); });
  connect(PinBtn, &QToolButton::clicked, this, [this] { PinBtnClick(); });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
  // A starting size; FitToRows replaces it when the dialog is shown.
  setFixedSize(kMinDialogWidth, 231);
  TranslateCaptions();
}

TDefault_Dlg::~TDefault_Dlg() {
  // Only the dialog registered in Default_Dlg clears the pin callbacks and resets the pointer.
  if (Default_Dlg != this) return;
  if (ClearPinEditCallbacks) ClearPinEditCallbacks();
  Default_Dlg = nullptr;
}

void TDefault_Dlg::TranslateCaptions() {
  OKBtn->setText(QStringLiteral("&OK"));
  Button1->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  PinBtn->setToolTip(Lang3("Anschlüsse...", "Pins connections...", "Raccordements..."));
}

void TDefault_Dlg::LayoutChildren() {
  const int w = width();
  const int h = height();
  Props->setGeometry(0, 0, w, std::max(0, h - kPanelHeight));
  Panel1->setGeometry(0, h - kPanelHeight, w, kPanelHeight);
  // Both buttons keep their distance from the right edge of the 192-pixel design width.
  OKBtn->setGeometry(w - 82, 18, 78, 25);
  Button1->setGeometry(w - 161, 18, 76, 25);
}

void TDefault_Dlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutChildren();
}

// The height is the rows plus the button strip, capped at kMaxDialogHeight; for example, rows 500
// pixels tall give 400 and a 353-pixel scroll box. The first row's width stands for all, since the
// column passes make every row equally wide.
void TDefault_Dlg::FitToRows() {
  Props->ArrangeRows();
  Props->SizeCaptionColumn();
  Props->SizeValueColumn();
  int w = width();
  if (!Props->Props.empty()) w = Props->Props.front()->Editor->width();
  w = std::max(w, kMinDialogWidth);
  const int h = std::min(Props->NextTop + kPanelHeight, kMaxDialogHeight);
  setFixedSize(w, h);
  LayoutChildren();
  // When the rows still do not fit, the dialog widens by kScrollBarAllowance to make room for the
  // vertical scroll bar.
  if (Props->height() < Props->NextTop) {
    setFixedSize(w + kScrollBarAllowance, h);
    LayoutChildren();
  }
}

bool TDefault_Dlg::FocusEditorIn(TPropEditor* row) {
  // Focuses the first control findChildren returns that takes Tab focus, is enabled and would be
  // visible with its row.
  for (QWidget* control : row->PropPanel->findChildren<QWidget*>()) {
    if (control->focusPolicy() & Qt::TabFocus && control->isEnabled() &&
        control->isVisibleTo(row)) {
      control->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return false;
}

void TDefault_Dlg::FocusFirstEditor() {
  for (QObject* child : Props->Content()->children()) {
    auto* row = dynamic_cast<TPropEditor*>(child);
    if (row && !row->isHidden() && FocusEditorIn(row)) return;
  }
}

void TDefault_Dlg::SectionToggled() {
  FitToRows();
  FitToRows();
}

// Help is offered only when there is a context and the program is not stand-alone.
bool TDefault_Dlg::HelpAvailable() const { return HelpContext != 0 && !StandAlone; }

void TDefault_Dlg::ShowHelp() {
  if (HelpAvailable()) ShowHelpContext(HelpContext);
}

bool TDefault_Dlg::event(QEvent* event) {
  // What's-This requests open the same help as F1. Every other event goes to QDialog.
  return AnswerWhatsThis(event, [this] { ShowHelp(); }) || QDialog::event(event);
}

void TDefault_Dlg::FormShow() {
  QString title = windowTitle();
  // The first carriage return in the title becomes a space.
  const qsizetype cr = title.indexOf(QLatin1Char('\r'));
  if (cr >= 0) {
    title[cr] = QLatin1Char(' ');
    setWindowTitle(title);
  }
  setWindowFlag(Qt::WindowContextHelpButtonHint, HelpAvailable());
  // Rows are sized first. FillOnShow then fills the lists, and focus goes to the first row with a
  // focusable control.
  FitToRows();
  for (const auto& prop : Props->Props) prop->FillOnShow();
  FocusFirstEditor();
  // At the first row, whatever the last dialog was scrolled to: the scroll box kept its place
  // while its rows were away.
  Props->verticalScrollBar()->setValue(0);
  Props->horizontalScrollBar()->setValue(0);
}

int TDefault_Dlg::exec() {
  // Every step of showing runs before the modal loop starts.
  FormShow();
  return QDialog::exec();
}

void TDefault_Dlg::OKBtnClick() {
  // A row that cannot take its text keeps the dialog open and every variable as it was.
  for (const auto& prop : Props->Props) {
    const QString refusal = prop->Refusal();
    if (refusal.isEmpty()) continue;
    MessageBox(refusal, windowTitle(), TMsgType::Error, TMsgButtons::OK);
    FocusEditorIn(prop->Editor);
    return;
  }
  // Rows write back in the order they were added, and only after every row has passed.
  for (const auto& prop : Props->Props) prop->WriteBack();
  done(1);
}

void TDefault_Dlg::done(int result) {
  // Escape and the close box reject with 0; the program's callers expect 2 for Cancel.
  QDialog::done(result == QDialog::Rejected ? 2 : result);
  // FormClose deletes every row, so no row may be read after the dialog closes. OK has already
  // written the variables.
  FormClose();
}

void TDefault_Dlg::FormClose() {
  Props->Clear();
  // PinBtn starts hidden again for the next use of the dialog.
  PinBtn->hide();
}

void TDefault_Dlg::PinBtnClick() {
  // The pin connection dialog is reached through a callback that may be unset, in which case
  // nothing happens.
  if (ShowPinPortDlg) ShowPinPortDlg(windowTitle());
}
