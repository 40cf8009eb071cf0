/*
 * Three panel inputs, each wrapping one Qt control through TControlElement. TControlElement places
 * the control in the element's inner area, colours it, keeps the element's height in step with the
 * control's, and turns double-clicks into ElementDblClick. TTastatur records the code of the last
 * typed key and whether a key is held. TSetliste lists the settings files of ProjectDir and loads
 * the one picked through EinstellungenLadenHook. TAuswahlliste is a drop-down list of entries.
 * Each list copies its control's selection into its cached index and text in Follow, and maps
 * hotkey actions through ListAction. Each ReadFromStream reads fields in the order its
 * WriteToStream wrote them.
 */
#include "panel/inputs/lists.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>

#include "core/component.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/element_settings.h"
#include "panel/inputs/input_rows.h"
#include "panel/inputs/record_fields.h"
#include "platform/codec.h"
#include "platform/colors.h"
#include "platform/ini_file.h"

namespace {

// Base, Window and Button all take the background, so that text editors, item views and combo
// boxes, which paint with different roles, all show it; the three text roles all take the text
// colour.
void Colour(QWidget* w, TColor background, TColor text) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, ToQColor(background));
  p.setColor(QPalette::Window, ToQColor(background));
  p.setColor(QPalette::Button, ToQColor(background));
  p.setColor(QPalette::Text, ToQColor(text));
  p.setColor(QPalette::ButtonText, ToQColor(text));
  p.setColor(QPalette::WindowText, ToQColor(text));
  w->setPalette(p);
}

// The position in this array is the action number ListAction switches on: 0 does nothing, 1 goes
// to the first entry, 2 to the last, 3 to the preset, 4 to the next and 5 to the previous.
constexpr const char* kListActions[] = {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"};

// The index a list hotkey action leads to from `index` in a list of `count` entries.
int32_t ListAction(int32_t action, int32_t index, int32_t count, int32_t preset) {
  // Next and previous stop at the ends: action 4 at index 4 of 5 entries stays 4. Action 2 on an
  // empty list gives -1, and action 3 returns the preset as it stands, so each caller's
  // SetItemIndex decides what an out-of-range index means.
  switch (action) {
    case 1:
      return 0;
    case 2:
      return count - 1;
    case 3:
      return preset;
    case 4:
      return index < count - 1 ? index + 1 : index;
    case 5:
      return index > 0 ? index - 1 : index;
    default:
      return index;
  }
}

}  // namespace

// ---- TControlElement ----

void TControlElement::Host(QWidget* control, QWidget* clickSource) {
  // The filter goes on `clickSource` rather than the control, because a scroll area such as a list
  // or text editor gets its mouse events on its viewport, not on itself.
  FControl = control;
  FClickSource = clickSource;
  clickSource->installEventFilter(this);
}

void TControlElement::ColourControl() {
  // While no control is hosted yet, a colour change only reaches the element itself.
  if (FControl) Colour(FControl, HintergrundFarbe, TextColour());
}

void TControlElement::SetHintergrundFarbe(TColor value) {
  // The base stores the colour first, since ColourControl reads HintergrundFarbe back.
  TFP_Element::SetHintergrundFarbe(value);
  ColourControl();
}

void TControlElement::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  if (!FControl) return;
  const int32_t f = FrameWidth();
  // Example: frame 2 and element height 30 give an inner area of 26; the base ControlHeight keeps
  // 26, so no resize follows, while a drop-down list wanting 24 makes the element 28 high.
  const int32_t inner = ControlHeight(std::max(0, height() - 2 * f));
  FControl->setGeometry(f, f, std::max(0, width() - 2 * f), inner);
  // The element's height follows the control's; the next resize finds them in step.
  if (height() != inner + 2 * f) SetBounds(Left(), Top(), width(), inner + 2 * f);
}

bool TControlElement::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the double-click, so the control itself never acts on it.
  if (watched == FClickSource && event->type() == QEvent::MouseButtonDblClick) {
    ElementDblClick();
    return true;
  }
  return TFP_Element::eventFilter(watched, event);
}

// ---- TTastatur ----

void TTastatur::Create() {
  TFP_Element::Create();
  Zeichen = 0;
  TasteGedrueckt = false;
  ZeichenFarbe = 0x00FF00;
  HintergrundFarbe = clWhite;
  SetBevelInner(bvLowered);
  SetBevelWidth(2);
  SetDefaultHint({"ASCII-Eingabefeld", "ASCII input field", "Entrée de saisie ASCII"});
  setFocusPolicy(Qt::StrongFocus);
  // Deleting a null pointer does nothing, so a first Create passes; a repeated Create drops the
  // former editor before hosting a new one.
  delete Memo;
  Memo = new QPlainTextEdit(this);
  Memo->setFrameShape(QFrame::NoFrame);
  // Key events go to the editor itself, so the filter is installed here as well as on the viewport
  // that Host watches for double-clicks.
  Memo->installEventFilter(this);
  Host(Memo, Memo->viewport());
  FFont = TFont();
  FFont.Color = clBlack;
  SetFont(FFont);
  // Hotkey action 1 ("= CLR") empties the text field; action 0 does nothing.
  MakeHotkeys(*this, 5, {QStringLiteral(" ---"), QStringLiteral("= CLR")}, [this](THotkey* h) {
    if (h->Aktion == 1) Clear();
  });
  // This runs after Host, so the background reaches the editor as well as the element.
  SetHintergrundFarbe(clWhite);
  SetBounds(Left(), Top(), 128, 32);
}

void TTastatur::Clear() { Memo->clear(); }

void TTastatur::SetZeichenFarbe(TColor value) {
  ZeichenFarbe = value;
  update();
}

TFont TTastatur::Font() const { return FFont; }

void TTastatur::SetFont(const TFont& font) {
  FFont = font;
  Memo->setFont(ToQFont(font));
  ColourControl();
}

bool TTastatur::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo) {
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      // Keys without text, such as Shift or the arrows, leave the last code unchanged but still
      // count as held.
      if (!text.isEmpty()) Zeichen = AnsiCode(text.at(0));
      TasteGedrueckt = true;
    } else if (event->type() == QEvent::KeyRelease &&
               !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      TasteGedrueckt = false;
    }
  }
  // The key event is passed on rather than consumed, so the typed text still goes into the editor.
  return TControlElement::eventFilter(watched, event);
}

void TTastatur::SaveSettings(TIniFile& ini, const QString& prefix) {
  // Only the last key code is kept in the settings; the editor's text is not saved.
  SaveElementSetting(*this, ini, prefix, QStringLiteral("Value"), Zeichen);
}

bool TTastatur::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  return LoadElementSetting(*this, ini, prefix, QStringLiteral("Value"), 0, checkOnly,
                            [this](int32_t v) { Zeichen = uint8_t(v); });
}

void TTastatur::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  writer.WriteString(FFont.Name);
  // Layout: width, height, font name, font height as 16 bits, a style byte, font colour and
  // background raw; ReadFromStream reads back in this order.
  writer.WriteInteger(int16_t(FFont.Height));
  WriteRaw<uint8_t>(writer, FFont.Style);
  WriteRaw<uint32_t>(writer, FFont.Color);
  WriteRaw<uint32_t>(writer, HintergrundFarbe);
}

void TTastatur::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int32_t w = reader.ReadIntegerIn(0, MaxCoordinate);
  const int32_t h = reader.ReadIntegerIn(0, MaxCoordinate);
  TFont font = FFont;
  font.Name = reader.ReadString();
  font.Height = int16_t(reader.ReadInteger());
  // Only the low four style bits are taken from the record.
  font.Style = ReadRaw<uint8_t>(reader) & 0x0F;
  // The colours are read signed so that negative values can be recognised and skipped below.
  const auto color = ReadRaw<int32_t>(reader);
  const auto background = ReadRaw<int32_t>(reader);
  SetBounds(Left(), Top(), w, h);
  // Negative values name system colours, which are not restored.
  if (color >= 0) font.Color = TColor(color);
  SetFont(font);
  if (background >= 0) SetHintergrundFarbe(TColor(background));
}

int32_t TTastatur::EditProperties() {
  return EditTextAndHotkeys(*this, FFont, [this](const TFont& font) { SetFont(font); });
}

// ---- TSetliste ----

void TSetliste::Create() {
  TFP_Element::Create();
  Vorgabe = 0;
  TextFarbe = 0x00FF00;
  HintergrundFarbe = clBlack;
  SetDefaultHint({"Setliste", "Setlist", "Liste de réglages"});
  delete FileList;
  FileList = new QListWidget(this);
  FileList->setFrameShape(QFrame::NoFrame);
  FileList->setSelectionMode(QAbstractItemView::SingleSelection);
  FileList->setFont(QFont(MapFontName(QStringLiteral("Arial"))));
  FileList->installEventFilter(this);
  Host(FileList, FileList->viewport());
  // Moving the selection only refreshes the cache; only a mouse click on an entry loads a file, so
  // arrow keys browse without loading.
  connect(FileList, &QListWidget::currentRowChanged, this, [this] { Follow(); });
  connect(FileList, &QListWidget::itemClicked, this, [this] { LoadSelected(); });
  MakeHotkeys(*this, 10, kListActions);
  SetHintergrundFarbe(clBlack);
  SetBounds(Left(), Top(), 96, 128);
}

void TSetliste::Follow() {
  FIndex = FileList->currentRow();
  const QListWidgetItem* item = FIndex >= 0 ? FileList->item(FIndex) : nullptr;
  // No selection gives index -1 and an empty text.
  FText = item ? item->text() : QString();
}

int32_t TSetliste::Count() const { return FileList->count(); }

void TSetliste::SetItemIndex(int32_t index) {
  FLoading = true;
  // An index outside the entries clears the selection rather than being clamped.
  FileList->setCurrentRow(index >= 0 && index < Count() ? index : -1);
  FLoading = false;
  Follow();
}

void TSetliste::RefreshFileList() {
  FLoading = true;
  FileList->clear();
  const QDir dir(ProjectDir);
  // Both patterns are given so that files with either case of suffix are found; the suffix check
  // then keeps only files whose last suffix is EST in any case. completeBaseName drops only that
  // last suffix: "gig.v2.EST" is listed as "gig.v2". Entries stay in the folder's own order.
  for (const QFileInfo& f :
       dir.entryInfoList({QStringLiteral("*.EST"), QStringLiteral("*.est")},
                         QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
    if (f.suffix().compare(QLatin1String("EST"), Qt::CaseInsensitive) == 0)
      FileList->addItem(f.completeBaseName());
  FLoading = false;
  Follow();
}

void TSetliste::LoadSelected() {
  // While the element changes the selection itself, nothing is loaded.
  if (FLoading) return;
  const int32_t index = FileList->currentRow();
  if (index < 0 || index >= Count()) return;
  const QString file =
      QDir(ProjectDir).filePath(FileList->item(index)->text() + QStringLiteral(".EST"));
  // The global flag is true only for the duration of the hook call.
  SetlisteLaedt = true;
  if (EinstellungenLadenHook) EinstellungenLadenHook(file);
  SetlisteLaedt = false;
  // After loading, the list is rebuilt from the folder and the same row is selected again.
  RefreshFileList();
  SetItemIndex(index);
}

void TSetliste::HotkeyPressed(THotkey* hotkey) {
  // Action 0 stands for no action: nothing is chosen and nothing loaded.
  if (hotkey->Aktion <= 0 || Count() == 0) return;
  // Example: preset 7 with 3 files listed; action 3 gives 7, SetItemIndex clears the selection
  // because 7 is out of range, and LoadSelected then finds no row and loads nothing.
  const int32_t index = ListAction(hotkey->Aktion, FIndex, Count(), Vorgabe);
  SetItemIndex(index);
  LoadSelected();
}

void TSetliste::SetTextFarbe(TColor value) {
  TextFarbe = value;
  ColourControl();
  update();
}

// This only selects the preset entry; nothing is loaded.
void TSetliste::ResetToDefault() { SetItemIndex(Vorgabe); }

bool TSetliste::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the list clears its selection, so FIndex is -1 and the text empty until an entry is
  // picked again.
  if (watched == FileList && event->type() == QEvent::FocusOut) SetItemIndex(-1);
  return TControlElement::eventFilter(watched, event);
}

void TSetliste::SaveSettings(TIniFile& ini, const QString& prefix) {
  SaveElementSetting(*this, ini, prefix, QStringLiteral("Index"), FIndex);
}

bool TSetliste::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  return LoadElementSetting(*this, ini, prefix, QStringLiteral("Index"), Vorgabe, checkOnly,
                            [this](int32_t index) {
                              // An index beyond the listed files is ignored and the current
                              // selection stays; a negative one clears it through SetItemIndex.
                              if (index < Count()) SetItemIndex(index);
                            });
}

void TSetliste::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteInteger(int32_t(TextFarbe));
  writer.WriteInteger(Vorgabe);
}

void TSetliste::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const auto farbe = TColor(reader.ReadInteger());
  const int32_t vorgabe = reader.ReadInteger();
  // Vorgabe is set before ResetToDefault, which selects it.
  Vorgabe = vorgabe;
  SetTextFarbe(farbe);
  ResetToDefault();
}

int32_t TSetliste::EditProperties() {
  TElementDialog dialog(*this, 18140);
  TColor text = TextFarbe;
  dialog.Props().AddColorProp(Translate(QStringLiteral("Text")), text);
  dialog.AddBackground();
  const int32_t result = dialog.RunWithHotkeys();
  // The text colour changes only when the dialog was accepted.
  if (dialog.Accepted()) SetTextFarbe(text);
  update();
  return result;
}

// ---- TAuswahlliste ----

void TAuswahlliste::Create() {
  TFP_Element::Create();
  ZeichenFarbe = 0x00FF00;
  Vorgabe = 0;
  Index = -1;
  HintergrundFarbe = clBlack;
  SetDefaultHint({"Auswahlliste", "Selection", "Sélection"});
  delete ComboBox;
  ComboBox = new QComboBox(this);
  ComboBox->setEditable(false);
  ComboBox->setMaxVisibleItems(16);
  TFont font;
  font.Name = QStringLiteral("Arial");
  ComboBox->setFont(ToQFont(font));
  // A combo box has no viewport, so it is its own click source.
  Host(ComboBox, ComboBox);
  connect(ComboBox, &QComboBox::currentIndexChanged, this, [this] { Follow(); });
  MakeHotkeys(*this, 10, kListActions);
  SetHintergrundFarbe(clBlack);
  // Applies the text colour to the control after the background has been set.
  SetZeichenFarbe(ZeichenFarbe);
  SetBounds(Left(), Top(), 96, 21);
}

void TAuswahlliste::Follow() {
  Index = ComboBox->currentIndex();
  FText = ComboBox->currentText();
}

int32_t TAuswahlliste::GetItemCount() const { return ComboBox->count(); }

QStringList TAuswahlliste::Items() const {
  QStringList items;
  for (int i = 0; i < ComboBox->count(); ++i) items << ComboBox->itemText(i);
  return items;
}

void TAuswahlliste::SetItems(const QStringList& items) {
  const int32_t keep = Index;
  // Blocking the signals keeps Follow from overwriting Index with -1 while the list is cleared;
  // the index saved in `keep` is applied once the new entries are in.
  const QSignalBlocker block(ComboBox);
  ComboBox->clear();
  ComboBox->addItems(items);
  // Example: index 5 with 3 new entries gives index 2; an empty list gives -1 and an empty text.
  // The blocker is still active here, which is why SetItemIndex calls Follow itself.
  SetItemIndex(keep);
}

void TAuswahlliste::SetItemIndex(int32_t index) {
  const int32_t n = ComboBox->count();
  // Any non-empty list always has a selection: -1 with four entries becomes 0, and 9 becomes 3.
  ComboBox->setCurrentIndex(n == 0 ? -1 : std::clamp(index, 0, n - 1));
  Follow();
}

// At least one line is always shown.
void TAuswahlliste::SetDropDownCount(int32_t n) { ComboBox->setMaxVisibleItems(std::max(n, 1)); }

void TAuswahlliste::SetZeichenFarbe(TColor value) {
  ZeichenFarbe = value;
  ColourControl();
  update();
}

void TAuswahlliste::HotkeyPressed(THotkey* hotkey) {
  if (hotkey->Aktion <= 0) return;
  // Actions start from the cached Index; on an empty list every action ends at -1.
  SetItemIndex(ListAction(hotkey->Aktion, Index, GetItemCount(), Vorgabe));
}

// A drop-down list is as high as its font's line and its frame, whatever the element's height.
int32_t TAuswahlliste::ControlHeight(int32_t) const {
  // The `inner` height is ignored: a font line of 15 pixels gives a 24-pixel control.
  return ComboBox->fontMetrics().height() + 9;
}

void TAuswahlliste::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  const QStringList items = Items();
  // Layout: entry count, each entry as a string, text colour and background raw, then the preset.
  writer.WriteInteger(int32_t(items.size()));
  for (const QString& item : items) writer.WriteString(item);
  WriteRaw<uint32_t>(writer, ZeichenFarbe);
  WriteRaw<uint32_t>(writer, HintergrundFarbe);
  writer.WriteInteger(Vorgabe);
}

void TAuswahlliste::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Each entry takes at least its type byte, so a count beyond the stream is a damaged record.
  const int32_t n =
      reader.ReadIntegerIn(0, int32_t(std::min<qint64>(reader.Remaining(), 1 << 20)));
  QStringList items;
  for (int32_t i = 0; i < n; ++i) items << reader.ReadString();
  const TColor farbe = ReadRaw<uint32_t>(reader);
  const TColor background = ReadRaw<uint32_t>(reader);
  const int32_t vorgabe = reader.ReadInteger();
  // The entries go in before ResetToDefault, so the preset is clamped against the new entries.
  SetItems(items);
  // The background is assigned directly; SetZeichenFarbe's ColourControl then puts both colours on
  // the control at once.
  HintergrundFarbe = background;
  SetZeichenFarbe(farbe);
  Vorgabe = vorgabe;
  ResetToDefault();
}

int32_t TAuswahlliste::EditProperties() {
  TElementDialog dialog(*this, 18125);
  TPropScrollbox& props = dialog.Props();
  TColor farbe = ZeichenFarbe;
  // The preset is clamped to 0 to 15 before it is shown in the spin row.
  int32_t vorgabe = std::clamp(Vorgabe, 0, 15);
  QStringList lines = Items();
  props.AddColorProp(Translate(QStringLiteral("Farbe")), farbe);
  dialog.AddBackground();
  props.AddSpinProp(Translate(QStringLiteral("Vorgabe")), vorgabe, 64, 15, 0);
  props.AddCaptionProp(Translate(QStringLiteral("Text")));
  props.AddMemoProp(Translate(QStringLiteral("Text")), lines, 150, 250);
  const int32_t result = dialog.RunWithHotkeys();
  // Compared before SetItems replaces the entries, against the list as it was.
  const bool itemsChanged = dialog.Accepted() && lines != Items();
  if (dialog.Accepted()) {
    Vorgabe = vorgabe;
    ZeichenFarbe = farbe;
    SetItems(lines);
  }
  // The colours go back onto the control whether or not the dialog was accepted.
  SetZeichenFarbe(ZeichenFarbe);
  // The callback fires only for an accepted dialog whose entries differ.
  if (itemsChanged && OnItemsChanged) OnItemsChanged(this);
  return result;
}
