/*
 * Implements front-panel inputs: an entry base with a line edit and a return button, numeric and
 * text entries built on it, and a one-digit selector with minus and plus buttons. In the entries,
 * typing switches the editor to black on white. Return, the button and leaving the field call the
 * subclass's AcceptInput, which stores the value, notifies OnSetWert and restores the configured
 * colours through ShowAccepted. Text set by code goes through SetEditText so it does not count as
 * typing. Entry records are read completely, the preset through ReadPreset, before ApplyReadPreset
 * uses any of it.
 */
#include "panel/inputs/entries.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/component.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/inputs/input_rows.h"
#include "panel/inputs/pictures.h"
#include "panel/inputs/record_fields.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace {

// Base and Window colour the field and Text its characters.
void SetColours(QWidget* w, TColor background, TColor text) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, ToQColor(background));
  p.setColor(QPalette::Window, ToQColor(background));
  p.setColor(QPalette::Text, ToQColor(text));
  w->setPalette(p);
}

}  // namespace

// ---- TEntryField ----

void TEntryField::Create() {
  TFP_Element::Create();
  SetBevelOuter(bvLowered);
  SetBevelWidth(2);
  SetBorderWidth(0);
  HintergrundFarbe = clBlack;
  ZeichenFarbe = 0xFFFF00;
  delete Edit;
  Edit = new QLineEdit(this);
  Edit->setFrame(false);
  QFont font(MapFontName(QStringLiteral("Arial")));
  Edit->setFont(font);
  // The filter lets the element see keys, focus changes and double-clicks before the editor
  // handles them.
  Edit->installEventFilter(this);
  connect(Edit, &QLineEdit::textChanged, this, [this] {
    // Typing shows the editing look.
    if (!FSettingText) SetColours(Edit, clWhite, clBlack);
  });
  connect(Edit, &QLineEdit::returnPressed, this, [this] { AcceptInput(); });
  delete Button;
  Button = new QToolButton(this);
  Button->setIcon(QPixmap::fromImage(InputPicture(QStringLiteral("RETURN"))));
  Button->setFocusPolicy(Qt::NoFocus);
  connect(Button, &QToolButton::clicked, this, [this] { AcceptInput(); });
  // Subclasses build their own hotkeys after this Create returns.
  Hotkeys.clear();
  ShowAccepted();
}

QString TEntryField::GetText() const { return Edit->text(); }

void TEntryField::SetEditText(const QString& text) {
  // While the flag is set, the textChanged handler keeps the accepted colours.
  FSettingText = true;
  Edit->setText(text);
  FSettingText = false;
}

void TEntryField::ShowAccepted() { SetColours(Edit, HintergrundFarbe, ZeichenFarbe); }

void TEntryField::SetZeichenFarbe(TColor value) {
  ZeichenFarbe = value;
  ShowAccepted();
}

void TEntryField::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  // Only once Create has made the editor.
  if (Edit) ShowAccepted();
}

void TEntryField::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  if (!Edit) return;
  const int32_t f = FrameWidth();
  // The editor leaves room for the 17-pixel button and its font follows its height. At the numeric
  // field's 96x21, the editor is 75x15 with a 14-pixel font.
  Edit->setGeometry(f, f + 1, std::max(0, width() - 21), std::max(0, height() - 6));
  QFont font = Edit->font();
  font.setPixelSize(std::max(1, Edit->height() - 1));
  Edit->setFont(font);
  Button->setGeometry(width() - f - 17, f, 17, std::max(0, height() - 2 * f));
}

bool TEntryField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are left to returnPressed, which accepts. Any other key lets the
        // subclass react first; the numeric field clears its shown value this way.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) EditKey();
        break;
      }
      case QEvent::FocusIn:
        Edit->deselect();
        break;
      // Leaving the editor accepts what was typed.
      case QEvent::FocusOut:
        AcceptInput();
        break;
      case QEvent::MouseButtonDblClick:
        ElementDblClick();
        // Consumed, so the editor does not also act on the double-click.
        return true;
      default:
        break;
    }
  }
  return TFP_Element::eventFilter(watched, event);
}

// Shows the text as code-set text, notifies OnSetWert, then runs the subclass's AcceptInput on it.
// In both subclasses that notifies OnSetWert a second time when the value is taken.
void TEntryField::ShowAndAccept(const QString& text) {
  SetEditText(text);
  if (OnSetWert) OnSetWert(this);
  AcceptInput();
}

void TEntryField::HotkeyPressed(THotkey* hotkey) {
  // Action numbers follow the subclasses' hotkey lists: 1 clears and 2 resets to the preset. Any
  // other action does nothing.
  if (hotkey->Aktion == 1) ClearValue();
  if (hotkey->Aktion == 2) ResetToDefault();
}

bool TEntryField::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // A check only reports whether a stored value exists and accepts the current text. A real load
  // always returns true.
  if (checkOnly) {
    const bool exists = ini.ValueExists(section, QStringLiteral("Value"));
    AcceptInput();
    return exists;
  }
  LoadValue(ini, section);
  return true;
}

void TEntryField::WriteToStream(TStream& stream, TWriter& writer) {
  // Order: base record, size, preset, background, text colour; ReadFromStream reads the same
  // order.
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  WritePreset(writer);
  WriteRaw<uint32_t>(writer, HintergrundFarbe);
  WriteRaw<uint32_t>(writer, ZeichenFarbe);
}

void TEntryField::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const int32_t w = reader.ReadIntegerIn(0, MaxCoordinate);
  const int32_t h = reader.ReadIntegerIn(0, MaxCoordinate);
  ReadPreset(reader);
  const TColor background = ReadRaw<uint32_t>(reader);
  const TColor text = ReadRaw<uint32_t>(reader);
  SetBounds(Left(), Top(), w, h);
  // Set before SetHintergrundFarbe because that repaints the editor with it.
  ZeichenFarbe = text;
  SetHintergrundFarbe(background);
  ShowAccepted();
  // Applied last, after every read has succeeded.
  ApplyReadPreset();
}

int32_t TEntryField::EditProperties() {
  TElementDialog dialog(*this, FieldHelpContext());
  // The dialog edits a copy, and the text colour changes only when the dialog is accepted.
  TColor farbe = ZeichenFarbe;
  dialog.Props().AddColorProp(Translate(QStringLiteral("Farbe")), farbe);
  dialog.AddBackground();
  AddPresetRow(dialog.Props());
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted()) {
    ZeichenFarbe = farbe;
    ShowAccepted();
  }
  return result;
}

// ---- TNumEingabe ----

void TNumEingabe::Create() {
  TEntryField::Create();
  Wert = 0;
  Vorgabe = 0;
  // The first key typed clears the shown value.
  ErsteTasteLoescht = true;
  SetDefaultHint({"Numerische Eingabe", "Numeric input", "Entrée numérique"});
  MakeHotkeys(*this, 5, {" ---", "= NUL", "= RST"});
  // Values are shown with a leading space.
  SetEditText(u' ' + FloatToDotStr(Wert));
  SetBounds(Left(), Top(), 96, 21);
}

void TNumEingabe::EditKey() {
  // Runs from the event filter before the editor handles the key, so the typed character lands in
  // the emptied field. Later keys edit normally until the next accept.
  if (!ErsteTasteLoescht) return;
  SetEditText(QString());
  ErsteTasteLoescht = false;
}

void TNumEingabe::AcceptInput() {
  const QString typed = Edit->text();
  const TNumberLimits limits = TNumberLimits::Of(TNumberLimits::TStored::Double);
  const std::optional<Extended> number = limits.Number(typed);
  if (!number || !limits.Takes(*number)) {
    // The accepted value stays; the field shows it again before the box takes the focus, so
    // that leaving the field for the box finds nothing more to refuse.
    SetEditText(u' ' + FloatToDotStr(Wert));
    // ShowAccepted runs here as well, since typing had switched to the editing look.
    ShowAccepted();
    ErsteTasteLoescht = true;
    // The message names the field by its hint, or by the component name when there is none.
    const QString field = Hint.isEmpty() ? BauteilName : Hint;
    MessageBox(NumberRefusal(field, typed.trimmed(), limits), field, TMsgType::Error, TMsgButtons::OK);
    return;
  }
  Wert = double(*number);
  // The field shows the stored number reformatted, with its leading space back.
  SetEditText(u' ' + FloatToDotStr(Wert));
  if (OnSetWert) OnSetWert(this);
  ShowAccepted();
  ErsteTasteLoescht = true;
  update();
}

void TNumEingabe::SetAndAccept(double value) {
  // Wert is set first. AcceptInput then parses the formatted text and stores the value again.
  Wert = value;
  ShowAndAccept(u' ' + FloatToDotStr(value));
}

void TNumEingabe::ResetToDefault() { SetAndAccept(Vorgabe); }

void TNumEingabe::SaveSettings(TIniFile& ini, const QString& prefix) {
  ini.WriteFloat(SettingsSection(prefix), QStringLiteral("Value"), Wert);
}

void TNumEingabe::LoadValue(TIniFile& ini, const QString& section) {
  // A missing entry loads 0.
  SetAndAccept(ini.ReadFloat(section, QStringLiteral("Value"), 0));
}

void TNumEingabe::WritePreset(TWriter& writer) const { WriteRaw<double>(writer, Vorgabe); }

void TNumEingabe::ReadPreset(TReader& reader) {
  FReadPreset = ReadRaw<double>(reader);
  // A non-finite preset throws before ReadFromStream applies anything.
  if (!std::isfinite(FReadPreset)) throw EReadError();
}

// Shows the preset in the field but leaves Wert alone and does not notify.
void TNumEingabe::ApplyReadPreset() {
  Vorgabe = FReadPreset;
  SetEditText(u' ' + FloatToDotStr(Vorgabe));
}

void TNumEingabe::AddPresetRow(TPropScrollbox& props) {
  props.AddValueProp(Translate(QStringLiteral("Vorgabe")), Vorgabe, 64,
                     TNumberLimits::Of(TNumberLimits::TStored::Double), u'.');
}

// ---- TFP_Str_Edit ----

void TFP_Str_Edit::Create() {
  TEntryField::Create();
  Wert.clear();
  Vorgabe.clear();
  SetDefaultHint({"Texteingabe", "Text input", "Entrée texte"});
  MakeHotkeys(*this, 5, {" ---", "= CLR", "= RST"});
  SetBounds(Left(), Top(), 160, 21);
}

void TFP_Str_Edit::AcceptInput() {
  // Any text is taken unchanged; there is no parsing or refusal.
  Wert = Edit->text();
  if (OnSetWert) OnSetWert(this);
  ShowAccepted();
  update();
}

void TFP_Str_Edit::SetAndAccept(const QString& text) {
  Wert = text;
  ShowAndAccept(text);
}

void TFP_Str_Edit::ResetToDefault() { SetAndAccept(Vorgabe); }

void TFP_Str_Edit::SaveSettings(TIniFile& ini, const QString& prefix) {
  ini.WriteString(SettingsSection(prefix), QStringLiteral("Value"), Wert);
}

void TFP_Str_Edit::LoadValue(TIniFile& ini, const QString& section) {
  // A missing entry loads an empty text.
  SetAndAccept(ini.ReadString(section, QStringLiteral("Value"), QString()));
}

void TFP_Str_Edit::WritePreset(TWriter& writer) const { writer.WriteString(Vorgabe); }

void TFP_Str_Edit::ReadPreset(TReader& reader) { FReadPreset = reader.ReadString(); }

void TFP_Str_Edit::ApplyReadPreset() {
  Vorgabe = FReadPreset;
  // Shows the preset in the field but leaves Wert alone.
  SetEditText(Vorgabe);
}

void TFP_Str_Edit::AddPresetRow(TPropScrollbox& props) {
  props.AddEditProp(Translate(QStringLiteral("Vorgabe")), Vorgabe, 190, 0);
}

// ---- THexInput ----

void THexInput::Create() {
  TFP_Element::Create();
  Stand = 0;
  DigitChar = u'0';
  ZeichenFarbe = 0x00FF00;
  HintergrundFarbe = clBlack;
  // Defaults to the 0..15 range.
  Dezimal = false;
  Vorgabe = 0;
  SetBevelOuter(bvLowered);
  SetBevelWidth(1);
  SetDefaultHint({"Einsteller (HEX)", "HEX selector", "Sélecteur HEX"});
  setFocusPolicy(Qt::StrongFocus);
  // After the blank entry, actions 1 to 5 follow this list, as HotkeyPressed expects.
  MakeHotkeys(*this, 10, {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"});
  delete Minus;
  delete Plus;
  Minus = new QToolButton(this);
  Plus = new QToolButton(this);
  Minus->setText(QStringLiteral("-"));
  Plus->setText(QStringLiteral("+"));
  for (QToolButton* b : {Minus, Plus}) {
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
  }
  connect(Minus, &QToolButton::clicked, this, [this] {
    // Each click takes the focus first, so the digit shows the focused colours.
    setFocus();
    SetStand(Stand - 1);
  });
  connect(Plus, &QToolButton::clicked, this, [this] {
    setFocus();
    SetStand(Stand + 1);
  });
  StyleButtons();
  // Default 27x41: the digit on top, the two buttons side by side below.
  SetBounds(Left(), Top(), 27, 41);
  Relayout();
}

void THexInput::SetStand(int32_t n) {
  // Wraps n into 0..UpperLimit(). The adjustment is needed because % keeps the sign of n. With a
  // ring of 16, -1 becomes 15 and shows 'F', 16 becomes 0, and 12 shows 'C'.
  const int32_t ring = UpperLimit() + 1;
  n %= ring;
  if (n < 0) n += ring;
  Stand = n;
  DigitChar = QChar(n < 10 ? u'0' + n : u'A' + n - 10);
  update();
}

void THexInput::SetZeichenFarbe(TColor value) {
  ZeichenFarbe = value;
  StyleButtons();
  update();
}

void THexInput::StyleButtons() {
  // When transparent, the buttons are flat and their signs take the digit colour; otherwise they
  // are raised with black signs.
  const TColor caption = GetBisteTransparent() ? ZeichenFarbe : clBlack;
  for (QToolButton* b : {Minus, Plus}) {
    // Skips a button that Create has not made yet.
    if (!b) continue;
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, ToQColor(caption));
    b->setPalette(p);
    b->setAutoRaise(GetBisteTransparent());
  }
}

void THexInput::SetBisteTransparent(bool value) {
  TFP_Element::SetBisteTransparent(value);
  StyleButtons();
}

void THexInput::Relayout() {
  if (!Minus) return;
  const int32_t fw = FrameWidth();
  // Two square buttons at the bottom, each about half the inside width. With a frame width of 2 at
  // 27x41, each is 10x10, Minus at x 3 and Plus at x 14, both at y 29, and their signs use a
  // 10-pixel font.
  const int32_t w = std::max(0, (width() - 2 * fw) / 2 - 1);
  const int32_t h = std::max(0, std::min(w, height() - 2 * fw));
  Minus->setGeometry(fw + 1, height() - fw - h, w, h);
  Plus->setGeometry(fw + 1 + w + 1, height() - fw - h, w, h);
  for (QToolButton* b : {Minus, Plus}) {
    QFont f = b->font();
    f.setPixelSize(std::max(1, h));
    b->setFont(f);
  }
}

void THexInput::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  Relayout();
}

void THexInput::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t fw = FrameWidth();
  const int32_t bh = Minus ? Minus->height() : 0;
  // The digit area is the inside above the buttons.
  const TRect area{fw, fw, width() - fw, height() - bh - fw - 1};
  const bool focused = hasFocus();
  // Focus shows highlight colours. A transparent element paints no background unless it is
  // focused.
  if (area.Width() > 0 && area.Height() > 0 && (focused || !GetBisteTransparent())) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = focused ? clHighlight : HintergrundFarbe;
    canvas.FillRect(area);
  }
  // The digit fills the height of that area: 41 - 4 - 10 = 27 pixels in the example above.
  const int32_t fontHeight = height() - 2 * fw - bh;
  if (fontHeight <= 0) return;
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Style = fsBold;
  canvas.Font.Height = fontHeight;
  canvas.Font.Color = focused ? clHighlightText : ZeichenFarbe;
  const QString digit(DigitChar);
  // Centred horizontally in the control and vertically in the digit area.
  canvas.TextOut((width() - canvas.TextWidth(digit)) / 2,
                 fw + (height() - 2 * fw - bh) / 2 - canvas.TextHeight(digit) / 2, digit);
}

void THexInput::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Page Up and Page Down step with wrap-around. Home and End jump to 0 and to UpperLimit(), and
    // other keys go to the element.
    case Qt::Key_PageUp:
      SetStand(Stand + 1);
      break;
    case Qt::Key_PageDown:
      SetStand(Stand - 1);
      break;
    case Qt::Key_End:
      SetStand(UpperLimit());
      break;
    case Qt::Key_Home:
      SetStand(0);
      break;
    default:
      TFP_Element::keyPressEvent(event);
      break;
  }
}

void THexInput::wheelEvent(QWheelEvent* event) {
  // Accepted even when ignored, so the wheel does not reach a parent. Each event moves one step
  // whatever its size, and a purely horizontal scroll does nothing.
  event->accept();
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  setFocus();
  SetStand(Stand + (delta > 0 ? 1 : -1));
}

void THexInput::HotkeyPressed(THotkey* hotkey) {
  // The actions follow the list given in Create: MIN, MAX, RST, INC, DEC.
  switch (hotkey->Aktion) {
    case 1:
      SetStand(0);
      break;
    case 2:
      SetStand(UpperLimit());
      break;
    case 3:
      ResetToDefault();
      break;
    case 4:
      SetStand(Stand + 1);
      break;
    case 5:
      SetStand(Stand - 1);
      break;
    default:
      break;
  }
}

void THexInput::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRaw<uint32_t>(writer, ZeichenFarbe);
  WriteRaw<uint32_t>(writer, HintergrundFarbe);
  writer.WriteInteger(Vorgabe);
  writer.WriteBoolean(Dezimal);
}

void THexInput::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const TColor zeichen = ReadRaw<uint32_t>(reader);
  const TColor background = ReadRaw<uint32_t>(reader);
  const int32_t vorgabe = reader.ReadInteger();
  // Records of version 2 and older have no range flag and are read as the 0..15 range.
  const bool dezimal = version > 2 ? reader.ReadBoolean() : false;
  // Dezimal and Vorgabe are set before SetStand, so the preset is wrapped into the range just read
  // and shown as the current digit.
  Dezimal = dezimal;
  Vorgabe = vorgabe;
  SetZeichenFarbe(zeichen);
  SetHintergrundFarbe(background);
  SetStand(Vorgabe);
}

int32_t THexInput::EditProperties() {
  TElementDialog dialog(*this, 18120);
  TPropScrollbox& props = dialog.Props();
  TColor farbe = ZeichenFarbe;
  int32_t bereich = Dezimal ? 0 : 1;
  // The spin box covers 0..15, so a stored preset outside that range is shown clamped.
  int32_t vorgabe = std::clamp(Vorgabe, 0, 15);
  props.AddColorProp(Translate(QStringLiteral("Farbe")), farbe);
  dialog.AddBackground(true);
  props.AddComboProp(Translate(QStringLiteral("Bereich")), bereich, 64,
                     {QStringLiteral("0..9"), QStringLiteral("0..15")});
  props.AddSpinProp(Translate(QStringLiteral("Vorgabe")), vorgabe, 64, 15, 0);
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted()) {
    SetZeichenFarbe(farbe);
    Vorgabe = vorgabe;
  }
  Dezimal = bereich == 0;
  SetStand(Stand);  // a digit past 9 comes back into a decimal range
  return result;
}
