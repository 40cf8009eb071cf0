/*
 * Holds the switching-time records and the dialog that edits a list of them. Each TSchaltZeit is
 * stored as four 16-bit fields and an action byte, and its ranges are checked when it is read.
 * SortSwitchList puts a list into the week order that Precedes defines, and the list helpers own
 * their entries through unique_ptr. The dialog keeps its own list in Zeiten: adding, deleting or
 * editing an entry re-sorts the list and rebuilds the list widget, which reselects the entry
 * marked Selected. Clicking a row loads it into the editors under the Loading flag, so their
 * change signals do not write it back half-loaded.
 */
#include "panel_instruments/switching_times.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/routines.h"
#include "core/stream.h"
#include "core/wheel_guard.h"
#include "panel_instruments/dialog_foot.h"
#include "panel_instruments/wall_clock.h"
#include "platform/colors.h"
#include "platform/dialogs.h"

// ---- records ----

void TSchaltZeit::Assign(const TSchaltZeit& source) {
  // Only the five stored fields are copied. Selected and Done keep the target's values, so the
  // fresh entries made by CopySwitchList start with both false.
  Hour = source.Hour;
  Minute = source.Minute;
  Second = source.Second;
  Day = source.Day;
  Action = source.Action;
}

double TSchaltZeit::TimeOfDay() const { return TimeOfDayValue(Hour, Minute, Second); }

void TSchaltZeit::WriteTo(TWriter& writer) const {
  // The four fields go out as 16-bit values in declaration order, then one byte for the action,
  // which gives kRecordSize of 9. ReadFrom reads them back in the same order.
  for (uint16_t v : {Hour, Minute, Second, Day}) WriteRawInt16(writer, int16_t(v));
  WriteRawUInt8(writer, Action ? 1 : 0);
}

void TSchaltZeit::ReadFrom(TReader& reader) {
  // All five fields are read into locals first, so a record rejected by the range check leaves
  // this entry unchanged.
  const auto hour = uint16_t(ReadRawInt16(reader));
  const auto minute = uint16_t(ReadRawInt16(reader));
  const auto second = uint16_t(ReadRawInt16(reader));
  const auto day = uint16_t(ReadRawInt16(reader));
  const uint8_t action = ReadRawUInt8(reader);
  // A time that can never come would silently never switch.
  if (hour > 23 || minute > 59 || second > 59 || day > 7) throw EReadError();
  Hour = hour;
  Minute = minute;
  Second = second;
  Day = day;
  // Any nonzero byte counts as switching on.
  Action = action != 0;
}

QString TSchaltZeit::ActionText() const {
  // Language 0 gives the German words, while 1 and 2 both give ON/OFF. Any other value gives an
  // empty string.
  switch (Language) {
    case 0: return Action ? QStringLiteral("einschalten") : QStringLiteral("ausschalten");
    case 1:
    case 2: return Action ? QStringLiteral("ON") : QStringLiteral("OFF");
    default: return {};
  }
}

QString TSchaltZeit::DayText() const {
  static const char* const kNames[3][7] = {
      {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
      {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
      {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"}};
  // Day 0, a day above 7 or a language past the table gives an empty string. Otherwise Day 1 picks
  // column 0, so Day 2 in language 1 gives "Mo".
  if (Day < 1 || Day > 7 || Language > 2) return {};
  return QString::fromLatin1(kNames[Language][Day - 1]);
}

bool TSchaltZeit::Precedes(const TSchaltZeit& a, const TSchaltZeit& b) {
  // A Monday entry (Day 2) precedes a Tuesday entry (Day 3) whatever their times. On the same day,
  // 07:00:00 (25200 s) precedes 08:00:00 (28800 s).
  if (a.Day != b.Day) return a.Day < b.Day;
  if (a.SecondOfDay() != b.SecondOfDay()) return a.SecondOfDay() < b.SecondOfDay();
  // At equal instants the result depends only on a. An entry that switches on never precedes
  // anything at its own instant.
  return !a.Action;
}

void SortSwitchList(TSwitchList& list) {
  const size_t n = list.size();
  if (n < 2) return;
  // Each pass i swaps in every later entry that precedes the one at i, so position i ends with an
  // entry no later one precedes. This costs n(n-1)/2 comparisons, 10 for five entries. Only the
  // unique_ptrs move, so the entries themselves stay where they are.
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (TSchaltZeit::Precedes(*list[j], *list[i])) std::swap(list[i], list[j]);
}

void ClearSwitchList(TSwitchList& list) {
  while (!list.empty()) list.pop_back();
}

void DeleteSwitchEntry(TSwitchList& list, int32_t index) {
  // A negative index, such as -1 from a list widget with no current row, or an index past the end
  // leaves the list unchanged.
  if (index >= 0 && size_t(index) < list.size()) list.erase(list.begin() + index);
}

TSwitchList CopySwitchList(const TSwitchList& source) {
  TSwitchList copy;
  copy.reserve(source.size());
  for (const auto& e : source) {
    // Each copy is a new object, so edits to one list never reach the other. Only the stored
    // fields come across through Assign.
    auto entry = std::make_unique<TSchaltZeit>();
    entry->Assign(*e);
    copy.push_back(std::move(entry));
  }
  return copy;
}

// ---- editor ----

class TColorShape : public QFrame {
 public:
  // The box frame and auto-filled background make the palette's Window colour, set by SetBrush,
  // show as the swatch.
  explicit TColorShape(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
  }
  TColor Brush() const { return FBrush; }
  // Stores the colour for Brush and repaints the swatch through the Window role of its palette.
  void SetBrush(TColor color) {
    FBrush = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
  }
  // Called on a left-button press when it is set; the dialog sets it to open the colour picker.
  std::function<void()> OnMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Other buttons, and a press with no callback set, are ignored.
    if (event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown();
  }

 private:
  TColor FBrush = 0;
};

namespace {

QSpinBox* NewSpin(QWidget* parent, int maximum) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(0, maximum);
  // With wrapping, stepping past the maximum returns to 0. For example, 59 seconds plus one gives
  // 0 without carrying into the minutes.
  spin->setWrapping(true);
  return spin;
}

void SetTextColour(QLabel* label, TColor color) {
  // Only the WindowText role changes, so the label's background still comes from its parent.
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, ToQColor(color));
  label->setPalette(p);
}

}  // namespace

// The widgets are built, laid out and wired before SetLanguage runs, because it fills TagCombo and
// retitles widgets that must already exist.
TWochenUhr_Dlg::TWochenUhr_Dlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Wochenschaltuhr"));
  resize(469, 302);

  GroupBox3 = new QGroupBox(QStringLiteral("Schaltzeiten"), this);
  Label4 = new QLabel(QStringLiteral("H   :   M   :   S"), GroupBox3);
  // The spin ranges match the bounds that ReadFrom enforces, so any entry built from the editors
  // passes that check when it is read back.
  STD = NewSpin(GroupBox3, 23);
  MIN = NewSpin(GroupBox3, 59);
  SEK = NewSpin(GroupBox3, 59);
  TagCombo = new QComboBox(GroupBox3);
  auto* GroupBox4 = new QGroupBox(GroupBox3);
  RB_Ein = new QRadioButton(QStringLiteral("E&IN"), GroupBox4);
  RB_Aus = new QRadioButton(QStringLiteral("A&US"), GroupBox4);
  // EIN starts checked, so a new entry switches on unless AUS is chosen.
  RB_Ein->setChecked(true);
  NeuBtn = new QPushButton(QStringLiteral("&Neu >>>"), GroupBox3);
  DeleteBtn = new QPushButton(QStringLiteral("&Löschen"), GroupBox3);
  DeleteAllBtn = new QPushButton(QStringLiteral("&Alle löschen"), GroupBox3);
  Label3 = new QLabel(QStringLiteral("Schaltfolge"), GroupBox3);
  ZeitenListbox = new QListWidget(GroupBox3);

  GroupBox1 = new QGroupBox(QStringLiteral("Farben"), this);
  Label1 = new QLabel(QStringLiteral("Zeichenfarbe:"), GroupBox1);
  Label2 = new QLabel(QStringLiteral("Hintergrund:"), GroupBox1);
  S_Zeichen = new TColorShape(GroupBox1);
  S_BK = new TColorShape(GroupBox1);
  GroupBox2 = new QGroupBox(QStringLiteral("Vorschau"), this);
  auto* S_Vorschau = new QFrame(GroupBox2);
  S_Vorschau->setObjectName(QStringLiteral("S_Vorschau"));
  S_Vorschau->setAutoFillBackground(true);
  L_Vorschau = new QLabel(S_Vorschau);
  L_Vorschau2 = new QLabel(S_Vorschau);
  // TDialogFoot builds the hint box, the run-time check box and the OK/Cancel buttons; the dialog
  // keeps pointers to those widgets.
  const TDialogFoot foot(*this);
  HintEdit = foot.HintEdit;
  cb_Editierbar = foot.Editable;
  Button1 = foot.Ok;
  Button2 = foot.Cancel;

  // Layout: the time editors and the list on the left, colours, preview and hint on the right.
  auto* actions = new QVBoxLayout(GroupBox4);
  actions->addWidget(RB_Ein);
  actions->addWidget(RB_Aus);
  auto* times = new QGridLayout(GroupBox3);
  times->addWidget(Label4, 0, 0, 1, 3);
  times->addWidget(STD, 1, 0);
  times->addWidget(MIN, 1, 1);
  times->addWidget(SEK, 1, 2);
  times->addWidget(TagCombo, 2, 0, 1, 3);
  times->addWidget(GroupBox4, 3, 0, 1, 3);
  times->addWidget(NeuBtn, 4, 0, 1, 3);
  times->addWidget(DeleteBtn, 5, 0, 1, 3);
  times->addWidget(DeleteAllBtn, 6, 0, 1, 3);
  times->addWidget(Label3, 0, 3);
  // The list spans rows 1 to 6 of column 3 beside the editors, and column 3 takes all the extra
  // width.
  times->addWidget(ZeitenListbox, 1, 3, 6, 1);
  times->setColumnStretch(3, 1);
  auto* colours = new QGridLayout(GroupBox1);
  colours->addWidget(Label1, 0, 0);
  colours->addWidget(S_Zeichen, 0, 1);
  colours->addWidget(Label2, 1, 0);
  colours->addWidget(S_BK, 1, 1);
  auto* previewInner = new QVBoxLayout(S_Vorschau);
  previewInner->addWidget(L_Vorschau);
  previewInner->addWidget(L_Vorschau2);
  auto* preview = new QVBoxLayout(GroupBox2);
  preview->addWidget(S_Vorschau);
  auto* right = new QVBoxLayout;
  right->addWidget(GroupBox1);
  right->addWidget(GroupBox2);
  right->addWidget(foot.HintBox);
  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox3, 1);
  top->addLayout(right);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(foot.Buttons);

  connect(NeuBtn, &QPushButton::clicked, this, [this] { NeuBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { DeleteAllBtnClick(); });
  // itemClicked fires only on a user click, so RefreshList moving the current row does not reload
  // the editors.
  connect(ZeitenListbox, &QListWidget::itemClicked, this, [this] { ZeitenListboxClick(); });
  // Every editor change writes back to the selected entry through ApplyEditors. ZeitenListboxClick
  // turns this off with Loading while it fills the editors.
  for (QSpinBox* spin : {STD, MIN, SEK})
    connect(spin, &QSpinBox::valueChanged, this, [this] { ApplyEditors(); });
  connect(TagCombo, &QComboBox::currentIndexChanged, this, [this] { ApplyEditors(); });
  connect(RB_Ein, &QRadioButton::clicked, this, [this] { ApplyEditors(); });
  connect(RB_Aus, &QRadioButton::clicked, this, [this] { ApplyEditors(); });
  S_Zeichen->OnMouseDown = [this] { S_ZeichenMouseDown(); };
  S_BK->OnMouseDown = [this] { S_BKMouseDown(); };

  // The title-bar help button is shown only when StandAlone is false.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  SetLanguage();
  (new TWheelGuard(this))->Guard(this);
}

TWochenUhr_Dlg::~TWochenUhr_Dlg() { ClearSwitchList(Zeiten); }

void TWochenUhr_Dlg::SetLanguage() {
  // The seven names start with Sunday, so combo index i stands for Day i + 1.
  for (const char* day :
       {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"})
    TagCombo->addItem(Translate(QString::fromUtf8(day)));
  // Language 0 keeps the German captions set in the constructor.
  if (Language != 1 && Language != 2) return;
  const bool en = Language == 1;
  // Gives the English text for language 1 and the French text for language 2.
  auto pick = [en](const char* e, const char* f) { return QString::fromUtf8(en ? e : f); };
  setWindowTitle(pick("Week timer", "Timer semaine"));
  GroupBox1->setTitle(pick("Colour", "Couleur"));
  GroupBox2->setTitle(pick("Preview", "Pré-visualisation"));
  GroupBox3->setTitle(pick("Alarm time", "Heure d´alarme"));
  Label1->setText(pick("System time:", "Heure système:"));
  Label2->setText(pick("Background:", "Fond:"));
  RB_Ein->setText(QStringLiteral("O&N"));
  RB_Aus->setText(QStringLiteral("O&FF"));
  DeleteBtn->setText(pick("&Delete", "&Effacer"));
  DeleteAllBtn->setText(pick("&Delete all", "&Effacer tout"));
  NeuBtn->setText(pick("&Add >>>", "&Ajouter >>>"));
  Label3->setText(pick("Sequence", "Séquence"));
}

void TWochenUhr_Dlg::SetWeekly(bool weekly) {
  // FWeekly decides whether EditorsToEntry stores a weekday and whether RefreshList shows one.
  FWeekly = weekly;
  TagCombo->setVisible(weekly);
}

void TWochenUhr_Dlg::SetTextColor(TColor color) {
  S_Zeichen->SetBrush(color);
  ColourPreview();
}

TColor TWochenUhr_Dlg::TextColor() const { return S_Zeichen->Brush(); }

void TWochenUhr_Dlg::SetBackgroundColor(TColor color) {
  S_BK->SetBrush(color);
  ColourPreview();
}

TColor TWochenUhr_Dlg::BackgroundColor() const { return S_BK->Brush(); }

// Both preview labels take the text colour, and their shared parent frame takes the background
// colour.
void TWochenUhr_Dlg::ColourPreview() {
  SetTextColour(L_Vorschau, S_Zeichen->Brush());
  SetTextColour(L_Vorschau2, S_Zeichen->Brush());
  auto* preview = L_Vorschau->parentWidget();
  QPalette p = preview->palette();
  p.setColor(QPalette::Window, ToQColor(S_BK->Brush()));
  preview->setPalette(p);
}

int TWochenUhr_Dlg::exec() {
  // FormShow runs before the modal loop, so the preview shows the current date and time and the
  // list shows Zeiten as the caller set it.
  FormShow();
  return QDialog::exec();
}

void TWochenUhr_Dlg::FormShow() {
  const TWallTime now = ReadWallTime();
  L_Vorschau->setText(ShortDateText(now.Date));
  L_Vorschau2->setText(LongTimeText(now.Time));
  // This index change reaches ApplyEditors, which writes back only to a current list row.
  TagCombo->setCurrentIndex(0);
  RefreshList();
}

void TWochenUhr_Dlg::EditorsToEntry(TSchaltZeit& entry) const {
  entry.Hour = uint16_t(STD->value());
  entry.Minute = uint16_t(MIN->value());
  entry.Second = uint16_t(SEK->value());
  // A daily switch stores Day 0. A weekly one maps combo index 0..6 to Day 1..7, so Friday (index
  // 5) gives Day 6.
  entry.Day = FWeekly ? uint16_t(TagCombo->currentIndex() + 1) : 0;
  entry.Action = RB_Ein->isChecked();
}

void TWochenUhr_Dlg::RefreshList() {
  // Clearing the widget drops its current row, so the selection is restored from the Selected
  // marks. With none marked, no row is current and Delete is disabled.
  ZeitenListbox->clear();
  int32_t selected = -1;
  for (size_t i = 0; i < Zeiten.size(); ++i) {
    const TSchaltZeit& e = *Zeiten[i];
    QString line;
    if (FWeekly) line = e.DayText() + QStringLiteral(". ");
    line += LongTimeText(QTime(e.Hour, e.Minute, e.Second)) + u' ' + e.ActionText();
    ZeitenListbox->addItem(line);
    // If several entries are marked, the last one becomes the current row.
    if (e.Selected) selected = int32_t(i);
  }
  if (selected >= 0) ZeitenListbox->setCurrentRow(selected);
  UpdateButtons();
}

void TWochenUhr_Dlg::UpdateButtons() {
  DeleteBtn->setEnabled(ZeitenListbox->currentRow() >= 0);
  DeleteAllBtn->setEnabled(ZeitenListbox->count() > 0);
}

void TWochenUhr_Dlg::NeuBtnClick() {
  // The new entry becomes the only Selected one, so RefreshList highlights it wherever sorting
  // puts it.
  auto entry = std::make_unique<TSchaltZeit>();
  EditorsToEntry(*entry);
  for (auto& e : Zeiten) e->Selected = false;
  entry->Selected = true;
  Zeiten.push_back(std::move(entry));
  SortSwitchList(Zeiten);
  RefreshList();
}

void TWochenUhr_Dlg::DeleteBtnClick() {
  // Row indices match list indices because RefreshList adds one row per entry in list order. A
  // currentRow of -1 is ignored by DeleteSwitchEntry.
  DeleteSwitchEntry(Zeiten, ZeitenListbox->currentRow());
  SortSwitchList(Zeiten);
  RefreshList();
}

void TWochenUhr_Dlg::DeleteAllBtnClick() {
  const QString question = Lang3("Liste mit Schaltzeiten komplett löschen?",
                                 "Delete all times from list?",
                                 "Effacer toutes les heures de la liste ?");
  // Nothing is cleared unless the user confirms.
  if (!Question(question, windowTitle())) return;
  ClearSwitchList(Zeiten);
  RefreshList();
}

void TWochenUhr_Dlg::ZeitenListboxClick() {
  // While Loading is true, the setValue and setCurrentIndex calls below do not reach ApplyEditors.
  // Otherwise each would write a half-loaded entry back and re-sort the list during the load.
  Loading = true;
  const int32_t row = ZeitenListbox->currentRow();
  // Only the clicked entry is marked Selected, so RefreshList restores this row after later
  // re-sorts.
  for (size_t i = 0; i < Zeiten.size(); ++i) Zeiten[i]->Selected = int32_t(i) == row;
  if (row >= 0 && size_t(row) < Zeiten.size()) {
    const TSchaltZeit& e = *Zeiten[size_t(row)];
    // An entry of Day 0 leaves the combo as it is.
    if (e.Day >= 1) TagCombo->setCurrentIndex(e.Day - 1);
    STD->setValue(e.Hour);
    MIN->setValue(e.Minute);
    SEK->setValue(e.Second);
    (e.Action ? RB_Ein : RB_Aus)->setChecked(true);
  }
  UpdateButtons();
  Loading = false;
}

void TWochenUhr_Dlg::ApplyEditors() {
  const int32_t row = ZeitenListbox->currentRow();
  // Nothing happens while loading or when no row is current.
  if (Loading || row < 0 || size_t(row) >= Zeiten.size()) return;
  EditorsToEntry(*Zeiten[size_t(row)]);
  // An edited time or day can move the entry. Its Selected mark moves with it, so RefreshList
  // reselects it at its new place.
  SortSwitchList(Zeiten);
  RefreshList();
}

// The swatch's current colour seeds the picker, and SetTextColor also refreshes the preview.
void TWochenUhr_Dlg::S_ZeichenMouseDown() { SetTextColor(PickColor(S_Zeichen->Brush())); }

void TWochenUhr_Dlg::S_BKMouseDown() { SetBackgroundColor(PickColor(S_BK->Brush())); }

bool TWochenUhr_Dlg::event(QEvent* event) {
  // Help opens only when StandAlone is false, like the help button shown by the constructor.
  const auto help = [this] {
    if (!StandAlone) ShowHelpContext(HelpContext);
  };
  // AnswerWhatsThis sees the event first; if it returns false, the dialog handles the event
  // normally.
  return AnswerWhatsThis(event, help) || QDialog::event(event);
}
