/*
 * Implements the correction table component, its point list and the dialog that edits the points.
 * TKorrekturwerte keeps (input, output) points sorted by input through AddPoint. It maps a value
 * by a binary search and the straight line through the two neighbouring points, and it is stored
 * as a count followed by float pairs. On each Step the component passes its input through its
 * table. EditProperties hands a copy of the table to TKorrekturtabelleDlg, which edits that copy
 * through a grid, two edit fields and four buttons; only OK copies it back, re-sorted by Assign.
 * The dialog keeps the grid selection on the row where the input field's value belongs, and
 * FSelecting and AllowCopy decide when a selection change copies a row into the edits.
 */
#include "components/analog/correction_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <optional>
#include <utility>

#include "core/class_registry.h"
#include "core/context_help.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

// ---- the table ----

namespace {

// Digits of the grid's number text.
constexpr int kGridDigits = 15;
// A point's record: two tagged 80-bit floats of 11 bytes each.
constexpr qint64 kPointRecordSize = 22;

// The line through a and b at x; a segment standing on one input gives b's output.
Extended Line(const TKorrekturwert& a, const TKorrekturwert& b, Extended x) {
  if (a.Input == b.Input) return b.Output;
  // Slope and intercept of the line. For example, a = (0, 0), b = (2, 4) and x = 3 give m = 2 and
  // 2*3 + (4 - 4) = 6.
  const Extended m = (b.Output - a.Output) / (b.Input - a.Input);
  return m * x + (b.Output - m * b.Input);
}

}  // namespace

// The points (0, 0) and (1, 1) make a new table map every value to itself, extrapolation included.
TKorrekturwerte::TKorrekturwerte() { Reset(); }

void TKorrekturwerte::AddPoint(Extended input, Extended output) {
  FPoints.push_back(TKorrekturwert{input, output});
  Sort();
}

void TKorrekturwerte::Sort() {
  const size_t n = FPoints.size();
  if (n < 2) return;
  const auto less = [this](size_t j, size_t i) { return FPoints[j].Input < FPoints[i].Input; };
  bool prefixSorted = true;
  // Checks whether all points but the last are in order, which holds after AddPoint on a sorted
  // table.
  for (size_t i = 1; i + 1 < n && prefixSorted; ++i) prefixSorted = !less(i, i - 1);
  if (prefixSorted) {
    // Only the last point can be out of place, and among the pairs of the full sort only
    // those with the last point can swap: the same result in one pass.
    for (size_t i = 0; i + 1 < n; ++i)
      if (less(n - 1, i)) std::swap(FPoints[i], FPoints[n - 1]);
    return;
  }
  // Otherwise the full exchange sort with n(n-1)/2 comparisons.
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (less(j, i)) std::swap(FPoints[i], FPoints[j]);
}

void TKorrekturwerte::SetPoint(int32_t index, Extended input, Extended output) {
  if (index < 0 || index >= Count()) return;
  FPoints[size_t(index)] = TKorrekturwert{input, output};
}

void TKorrekturwerte::DeletePoint(int32_t index) {
  if (index < 0 || index >= Count()) return;
  FPoints.erase(FPoints.begin() + index);
}

void TKorrekturwerte::Reset() {
  FPoints.clear();
  AddPoint(0, 0);
  AddPoint(1, 1);
}

int32_t TKorrekturwerte::FindIndex(Extended x) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FPoints[size_t(i)].Input >= x) return i;
  return Count() - 1;
}

void TKorrekturwerte::Assign(const TKorrekturwerte& other) {
  const std::vector<TKorrekturwert> points = other.FPoints;  // other may be this table
  FPoints.clear();
  // Adding the points one by one sorts the copy, even when SetPoint broke the source's order.
  for (const TKorrekturwert& p : points) AddPoint(p.Input, p.Output);
}

Extended TKorrekturwerte::Interpolate(Extended x) const {
  const int32_t n = Count();
  if (n == 0) return x;
  if (n == 1) return FPoints[0].Output;
  const auto& p = FPoints;
  // Beyond the ends the outermost segment is extended; with (0,0) and (1,1), the value 5 maps to
  // 5.
  if (x > p[size_t(n - 1)].Input) return Line(p[size_t(n - 2)], p[size_t(n - 1)], x);
  if (x < p[0].Input) return Line(p[0], p[1], x);
  int32_t lo = 0;
  int32_t hi = n - 1;
  // Binary search keeping p[lo].Input <= x <= p[hi].Input, which relies on ascending order. For
  // example, points (0,0), (1,10), (2,30) with x = 1.5: mid 1 moves lo to 1, leaving the segment
  // from 1 to 2, which gives 20.
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (x <= p[size_t(mid)].Input)
      hi = mid;
    else
      lo = mid;
  }
  // At a point's own input, the segment ending at that point is used, so the point's own output
  // comes back.
  return Line(p[size_t(lo)], p[size_t(hi)], x);
}

void TKorrekturwerte::WriteToStream(TWriter& writer) const {
  writer.WriteInteger(Count());
  for (const TKorrekturwert& p : FPoints) {
    writer.WriteFloat(p.Input);
    writer.WriteFloat(p.Output);
  }
}

void TKorrekturwerte::ReadFromStream(TReader& reader) {
  const int32_t n = reader.ReadInteger();
  // Each point takes 22 bytes, so a count that the rest of the stream cannot hold is refused
  // before any allocation; 3 points need 66 bytes. The product is formed in 64 bits so that a
  // large count cannot overflow it.
  if (n < 0 || qint64(n) * kPointRecordSize > reader.Remaining()) throw EReadError();
  TKorrekturwerte read;
  // read starts with the default two points, so they are cleared first. Reading into a separate
  // table leaves this one untouched when a float read throws.
  read.FPoints.clear();
  read.FPoints.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const Extended input = reader.ReadFloat();
    const Extended output = reader.ReadFloat();
    read.AddPoint(input, output);
  }
  // Only a complete read replaces the points.
  FPoints = std::move(read.FPoints);
}

// ---- the component ----

namespace {

constexpr TLibraryInfo kTableInfo{
    .Caption = {"Korrekturtabelle", "Correction table", "Table de\rcorrection"},
    .Prefix = {"KT", "CT", "TC"}, .InputCount = 1, .InputNames = {"E"}, .OutputCount = 1,
    .OutputNames = {"A"}, .HelpContext = TKorrekturtabelleDlg::HelpContextId, .Editable = true};

}  // namespace

TBTKorrekturtabelle::TBTKorrekturtabelle() : TBTStoredFields(kTableInfo) {}

void TBTKorrekturtabelle::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawText(canvas, 40, -32, -34, Lang3("KT", "CT", "TC"), LineColor());
}

// The output is 0 until the first Step.
void TBTKorrekturtabelle::SimStart() { SetAnalogOutput(OutA, 0); }

void TBTKorrekturtabelle::Step() { SetAnalogOutput(OutA, Table.Interpolate(GetAnalogInput(InE))); }

int32_t TBTKorrekturtabelle::EditProperties() {
  TKorrekturtabelleDlg dlg;
  dlg.setWindowTitle(GetUserText());
  // The dialog edits a copy, so Cancel leaves Table as it was.
  dlg.Table.Assign(Table);
  dlg.cb_RuntimeEdit->setChecked(RuntimeAdjustable);
  // The run-time option is hidden during a simulation and in stand-alone mode, yet OK still takes
  // its state.
  dlg.cb_RuntimeEdit->setVisible(!SimRunning && !StandAlone);
  const int32_t result = dlg.exec();
  // Only 1 (OK) applies the dialog's values; 2 from Cancel, Escape or closing changes nothing.
  if (result == 1) {
    RuntimeAdjustable = dlg.cb_RuntimeEdit->isChecked();
    Table.Assign(dlg.Table);
  }
  return result;
}

// ---- the dialog ----

TKorrekturtabelleDlg::TKorrekturtabelleDlg(QWidget* parent) : QDialog(parent) {
  setFixedSize(376, 299);
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);

  Grid = new QTableWidget(0, 2, this);
  Grid->setGeometry(15, 12, 193, 203);
  Grid->setColumnWidth(0, 79);
  Grid->setColumnWidth(1, 83);
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(16);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // The grid only displays the points; they change through the edits and buttons.
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(224, 7, 137, 210);
  Label1 = new QLabel(GroupBox1);
  Label1->move(16, 18);
  E_Edit = new QLineEdit(QStringLiteral("0"), GroupBox1);
  E_Edit->setGeometry(16, 34, 105, 21);
  Label2 = new QLabel(GroupBox1);
  Label2->move(16, 59);
  A_Edit = new QLineEdit(QStringLiteral("0"), GroupBox1);
  A_Edit->setGeometry(16, 74, 105, 21);
  auto button = [this](int top) {
    auto* b = new QToolButton(GroupBox1);
    b->setGeometry(15, top, 106, 22);
    return b;
  };
  ChangeBtn = button(104);
  AddBtn = button(128);
  DeleteBtn = button(152);
  DeleteAllBtn = button(176);

  Label3 = new QLabel(this);
  Label3->setGeometry(16, 222, 345, 29);
  Label3->setWordWrap(true);
  Label3->setStyleSheet(QStringLiteral("color: gray"));
  cb_RuntimeEdit = new QCheckBox(this);
  cb_RuntimeEdit->move(16, 272);
  OKBtn = new QPushButton(this);
  OKBtn->setGeometry(202, 264, 75, 25);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(this);
  CancelBtn->setGeometry(286, 264, 75, 25);

  TranslateCaptions();

  // A click copies the clicked row into the edits, unless AllowCopy is off.
  connect(Grid, &QTableWidget::cellClicked, this, [this] { GridClick(); });
  // Moves by keyboard count as clicks; a mouse press is answered by its click.
  connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
    if (!FSelecting && QApplication::mouseButtons() == Qt::NoButton) GridClick();
  });
  // Every change of either edit re-evaluates the buttons; a change of the input edit also
  // reselects the matching row.
  connect(E_Edit, &QLineEdit::textChanged, this, [this] { E_EditChange(); });
  connect(A_Edit, &QLineEdit::textChanged, this, [this] { A_EditChange(); });
  connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
  connect(ChangeBtn, &QToolButton::clicked, this, [this] { ChangeBtnClick(); });
  connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(DeleteAllBtn, &QToolButton::clicked, this, [this] { DeleteAllBtnClick(); });
  // OK returns 1 and Cancel returns 2, the values EditProperties tests.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TKorrekturtabelleDlg::reject() { done(2); }

void TKorrekturtabelleDlg::TranslateCaptions() {
  setWindowTitle(Lang3("Korrekturtabelle", "Table of correction", "Table de correction"));
  const QString input = Lang3("Eingang", "Input", "Entrée");
  const QString output = Lang3("Ausgang", "Output", "Sortie");
  Grid->setHorizontalHeaderLabels({input, output});
  Label1->setText(input);
  Label2->setText(output);
  GroupBox1->setTitle(Lang3("Korrekturwert", "Correction value", "Valeur de correction"));
  Label3->setText(Lang3(
      "Ausgangswerte zwischen, unter und über den Eingangswerte werden linear interpoliert. "
      "Dazu sind mindestens zwei Wertepaare erforderlich.",
      "Output values between, below and above the input values are linear interpolated. "
      "Therefore at least two points are required.",
      "Les valeurs de sortie en dessous et au dessus des valeurs saisies seront linéairement "
      "interpolées. Aussi deux points sont au minimum requis."));
  ChangeBtn->setText(Lang3("<<< Ä&ndern", "<<< Cha&nge", "<<< Cha&nger"));
  AddBtn->setText(Lang3("<<< &Hinzufügen", "<<< &Add", "<<< &Ajouter"));
  DeleteBtn->setText(Lang3("&Löschen", "&Delete", "&Effacer"));
  DeleteAllBtn->setText(Lang3("All&es löschen", "C&lear", "En&lever"));
  cb_RuntimeEdit->setText(Translate(QStringLiteral("Zur Laufzeit einstellbar")));
  cb_RuntimeEdit->adjustSize();
  OKBtn->setText(QStringLiteral("&OK"));
  CancelBtn->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  Label1->adjustSize();
  Label2->adjustSize();
}

int32_t TKorrekturtabelleDlg::SelectedRow() const { return Grid->currentRow() + 1; }

void TKorrekturtabelleDlg::SelectRow(int32_t row) {
  // FSelecting makes the currentCellChanged handler ignore this move, so selecting a row here
  // never copies it into the edits.
  FSelecting = true;
  // Row 0 or a row past the end clears the selection, as for the -1 that FindIndex gives on an
  // empty table.
  if (row >= 1 && row <= Grid->rowCount())
    Grid->setCurrentCell(row - 1, 0);
  else
    Grid->setCurrentCell(-1, -1);
  FSelecting = false;
}

void TKorrekturtabelleDlg::RefreshGrid() {
  const int32_t n = Table.Count();
  // The items are rebuilt from Table on every call; the grid keeps no data of its own.
  Grid->setRowCount(n);
  for (int32_t i = 0; i < n; ++i) {
    const TKorrekturwert& p = Table.Point(i);
    Grid->setItem(i, 0, new QTableWidgetItem(GeneralFloatText(p.Input, kGridDigits)));
    Grid->setItem(i, 1, new QTableWidgetItem(GeneralFloatText(p.Output, kGridDigits)));
  }
  // The next click after a refresh copies its row.
  AllowCopy = true;
  // Selects the first point whose input is not below the input field's value, or the last point
  // when every input is lower.
  SelectRow(Table.FindIndex(TextToValue(E_Edit->text())) + 1);
  E_Edit->selectAll();
  UpdateButtons();
}

void TKorrekturtabelleDlg::UpdateButtons() {
  // At least two points must stay, the count Interpolate needs for a line.
  const bool canDelete = Table.Count() > 2;
  DeleteBtn->setEnabled(canDelete);
  DeleteAllBtn->setEnabled(canDelete);
  const Extended e = TextToValue(E_Edit->text());
  const Extended a = TextToValue(A_Edit->text());
  Extended ri = 0;
  Extended ro = 0;
  const int32_t row = Grid->currentRow();
  // Without a selected row, the edits are compared with 0 and 0.
  if (row >= 0) {
    if (const QTableWidgetItem* item = Grid->item(row, 0)) ri = TextToValue(item->text());
    if (const QTableWidgetItem* item = Grid->item(row, 1)) ro = TextToValue(item->text());
  }
  // Change needs a pair that differs from the selected row, and Add needs a different input. For
  // example, a click that copies row (1, 1) disables both buttons until an edit changes.
  ChangeBtn->setEnabled(e != ri || a != ro);
  AddBtn->setEnabled(e != ri);
}

void TKorrekturtabelleDlg::GridClick() {
  const int32_t row = Grid->currentRow();
  // AllowCopy is false after the user typed into the input field. The first click then keeps the
  // typed pair and only re-arms copying for the next click.
  if (AllowCopy && row >= 0) {
    const QTableWidgetItem* input = Grid->item(row, 0);
    const QTableWidgetItem* output = Grid->item(row, 1);
    // Setting the texts fires E_EditChange and A_EditChange, which reselect the row for the copied
    // input and update the buttons; E_EditChange clears AllowCopy, and the line below sets it
    // again.
    E_Edit->setText(input ? input->text() : QString());
    A_Edit->setText(output ? output->text() : QString());
  }
  AllowCopy = true;
}

void TKorrekturtabelleDlg::E_EditChange() {
  // Typing in the input field suspends copying for the next click.
  AllowCopy = false;
  SelectRow(Table.FindIndex(TextToValue(E_Edit->text())) + 1);
  UpdateButtons();
}

void TKorrekturtabelleDlg::A_EditChange() { UpdateButtons(); }

namespace {

// The edit's number as the number rows take it; refused, naming the edit by its label, when it
// is none.
std::optional<Extended> EditNumber(QLineEdit* edit, const QLabel* label) {
  const TNumberLimits limits;
  const std::optional<Extended> number = limits.Number(edit->text());
  if (number && limits.Takes(*number)) return number;
  // The message names the field by its label's text and shows the trimmed entry; focus then
  // returns to the field.
  MessageBox(NumberRefusal(label->text(), edit->text().trimmed(), limits),
             edit->window()->windowTitle(), TMsgType::Error, TMsgButtons::OK);
  edit->setFocus();
  return std::nullopt;
}

}  // namespace

void TKorrekturtabelleDlg::AddBtnClick() {
  const std::optional<Extended> input = EditNumber(E_Edit, Label1);
  // The output field is checked only when the input passed, so at most one message appears.
  const std::optional<Extended> output = input ? EditNumber(A_Edit, Label2) : std::nullopt;
  if (!output) return;
  Table.AddPoint(*input, *output);
  RefreshGrid();
}

void TKorrekturtabelleDlg::ChangeBtnClick() {
  const std::optional<Extended> input = EditNumber(E_Edit, Label1);
  const std::optional<Extended> output = input ? EditNumber(A_Edit, Label2) : std::nullopt;
  if (!output) return;
  // With no selected row the index is -1 and SetPoint does nothing. The point is overwritten
  // without sorting; the order is restored only when Assign copies the table back on OK.
  Table.SetPoint(SelectedRow() - 1, *input, *output);
  RefreshGrid();
}

void TKorrekturtabelleDlg::DeleteBtnClick() {
  // Keeps at least two points, the same limit that disables the button; with no selected row
  // DeletePoint gets -1 and does nothing.
  if (Table.Count() <= 2) return;
  Table.DeletePoint(SelectedRow() - 1);
  RefreshGrid();
}

void TKorrekturtabelleDlg::DeleteAllBtnClick() {
  if (!Question(Lang3("Liste mit Korrekturwerten komplett löschen?",
                      "Clear list of correction values?",
                      "Effacer la liste des valeurs de correction ?"),
                Lang3("Bestätigen", "Confirm", "Confirmation")))
    return;
  // Returns the table to (0, 0) and (1, 1), not to an empty table.
  Table.Reset();
  RefreshGrid();
}

void TKorrekturtabelleDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Fills the grid each time the dialog is shown, which happens after EditProperties has assigned
  // the table.
  RefreshGrid();
}

bool TKorrekturtabelleDlg::event(QEvent* event) {
  // AnswerWhatsThis gets the event first; QDialog handles it only when AnswerWhatsThis returns
  // false.
  return AnswerWhatsThis(event, HelpContextId) || QDialog::event(event);
}

void RegisterCorrectionTableClasses() {
  KAL_REGISTER_BAUTEIL(TBTKorrekturtabelle);
}
