/*
 * Builds the pin editor frame, the pins dialog that holds it, a dialog for one pin and the
 * byte-sequence dialog. The editor shows a port list, a grid of the chosen port's pins and a group
 * for the chosen pin. Picking a port or a row first writes the grid's descriptions back into the
 * port still current, then rebuilds the grid or shows the new pin. FPortIndex and FRow record
 * which port and row the grid shows; FRow is -1 while the grid is rebuilt, so the grid's own
 * selection signals cannot store rows into the wrong port. The pins dialog and the byte dialog are
 * each created once and kept.
 */
#include "io/pin_editor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/transfer_dialogs.h"
#include "io/device.h"

namespace {

// The Cancel and OK buttons of the pin dialogs, ending the dialog with 2 and 1.
QHBoxLayout* CancelOkRow(QDialog* dialog, QPushButton*& cancel, QPushButton*& ok) {
  auto* row = new QHBoxLayout;
  cancel = new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), dialog);
  ok = new QPushButton(QStringLiteral("&OK"), dialog);
  row->addWidget(cancel);
  row->addWidget(ok);
  // done is virtual, so for the pins dialog these calls go through TPinPortDlg::done, which stores
  // the descriptions before closing.
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
  return row;
}

}  // namespace

TPinEdit::TPinEdit(QWidget* parent) : QFrame(parent) {
  setFixedSize(210, 274);
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  PortList = new QListWidget(this);
  PortList->setFixedHeight(65);
  layout->addWidget(PortList);
  Grid = new QTableWidget(this);
  Grid->setColumnCount(2);
  Grid->setHorizontalHeaderLabels(
      {Lang3("Anschluss", "Connection", "Connexion"),
       Lang3("Beschreibung", "Comment", "Commentaire")});
  Grid->verticalHeader()->setVisible(false);
  Grid->verticalHeader()->setDefaultSectionSize(16);
  // The pin column is at least as wide as its header in the user's language; the comment
  // column takes the rest.
  Grid->setColumnWidth(0, std::max(60, Grid->horizontalHeader()->sectionSizeHint(0)));
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid, 1);
  PinGroup = new QGroupBox(this);
  // At least 65 high, and as high as its title, the button and the range below it need in the
  // user's font, so that the range never lies under the button; the grid gives way.
  PinGroup->setMinimumHeight(65);
  PinGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* group = new QVBoxLayout(PinGroup);
  group->setContentsMargins(4, 2, 4, 2);
  group->setSpacing(2);
  ConfigButton =
      new QPushButton(Lang3("&Konfigurieren...", "&Configuration...", "&Configuration..."), PinGroup);
  ConfigButton->setFixedSize(120, 25);
  group->addWidget(ConfigButton, 0, Qt::AlignHCenter);
  RangeLabel = new QLabel(PinGroup);
  RangeLabel->setAlignment(Qt::AlignCenter);
  RangeLabel->setStyleSheet(QStringLiteral("color: #808080"));
  group->addWidget(RangeLabel);
  layout->addWidget(PinGroup);

  // Clearing the list reports row -1; only a real row reaches PortListClick.
  connect(PortList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) PortListClick(row);
  });
  // FRow is -1 while ShowPort rebuilds the grid, and CurrentPort is then still the previous port,
  // so a row change at that moment would write the new rows into the old port's pins; choosing the
  // same row again would only show its pin once more.
  connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (row >= 0 && FRow >= 0 && row != FRow) GridClick(row);
  });
  connect(ConfigButton, &QPushButton::clicked, this, [this] { ButtonClick(); });
  // Starts with the pin group hidden and the button disabled.
  ShowPin(nullptr);
}

TIOPort* TPinEdit::CurrentPort() const {
  // Null without a list or when the stored index lies outside it, as index 0 of an empty list
  // does.
  return FPorts && FPortIndex >= 0 && FPortIndex < int(FPorts->size())
             ? (*FPorts)[size_t(FPortIndex)].get()
             : nullptr;
}

void TPinEdit::SetPortliste(TPorts* list) {
  FPorts = list;
  // The grid's rows still belong to a port of the previous list; FRow -1 and the blocked list
  // signals keep setCurrentRow from running PortListClick, which would store those rows into a
  // port of the new list.
  FRow = -1;
  const QSignalBlocker block(PortList);
  PortList->clear();
  if (!list || list->empty()) {
    // An empty or missing list leaves an empty, disabled grid and no pin; CurrentPort is then
    // null.
    FPortIndex = 0;
    ShowPort(nullptr);
    return;
  }
  for (const auto& port : *list) PortList->addItem(port->Name);
  PortList->setCurrentRow(0);
  FPortIndex = 0;
  ShowPort((*list)[0].get());
}

void TPinEdit::ShowPort(TIOPort* port) {
  const int pins = port ? port->PinCount() : 0;
  // Set before the rows change, so that setCurrentCell below does not run GridClick; it becomes 0
  // only once pin 0 is shown.
  FRow = -1;
  Grid->setEnabled(pins > 0);
  Grid->setRowCount(pins);
  for (int i = 0; i < pins; ++i) {
    const TPin& pin = *port->Pins[size_t(i)];
    auto* name = new QTableWidgetItem(pin.Name);
    // Only the description column can be edited; names stay as the pin gives them.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    Grid->setItem(i, 0, name);
    Grid->setItem(i, 1, new QTableWidgetItem(pin.Description));
  }
  if (pins == 0) {
    ShowPin(nullptr);
    return;
  }
  // Column 1, so that typing starts in the description of pin 0.
  Grid->setCurrentCell(0, 1);
  ShowPin(port->Pins[0].get());
  FRow = 0;
}

void TPinEdit::StoreDescriptions(TIOPort* port) {
  if (!port) return;
  // Bounded by both the pin count and the grid's rows, and rows without an item are skipped, so a
  // grid of another length writes only the rows both have.
  for (int i = 0; i < port->PinCount() && i < Grid->rowCount(); ++i)
    if (const QTableWidgetItem* item = Grid->item(i, 1))
      port->Pins[size_t(i)]->Description = item->text();
}

void TPinEdit::ShowPin(TPin* pin) {
  FPin = pin;
  if (pin) {
    PinGroup->setVisible(true);
    // Description, then the name in brackets: a pin described "Motor" and named "D0" gets "Motor
    // [D0]".
    PinGroup->setTitle(pin->Description + QStringLiteral(" [") + pin->Name + QLatin1Char(']'));
    ConfigButton->setEnabled(pin->RangeAdjustable);
    if (pin->RangeAdjustable) {
      QString kind;
      // Direction 0 reads as input and 1 as output; any other value adds nothing after the range.
      if (pin->Direction == 0) kind = Lang3("(Eingang)", "(input)", "(Entrée)");
      else if (pin->Direction == 1) kind = Lang3("(Ausgang)", "(output)", "(Sortie)");
      RangeLabel->setText(ValueToText(pin->Min) + QStringLiteral(" ... ") + ValueToText(pin->Max) +
                          QLatin1Char(' ') + kind);
    } else {
      RangeLabel->clear();
    }
  } else {
    PinGroup->setVisible(false);
    PinGroup->setTitle(QString());
    ConfigButton->setEnabled(false);
    RangeLabel->clear();
  }
  // Fires on every call, with no pin too, so a listener also sees the group being hidden.
  if (OnPinChange) OnPinChange(this);
}

void TPinEdit::GridClick(int row) {
  TIOPort* port = CurrentPort();
  if (!port || row < 0 || row >= port->PinCount()) return;
  // The grid holds the only copy of typed descriptions until they are stored; FRow >= 0 means it
  // shows this port's rows.
  if (FRow >= 0) StoreDescriptions(port);
  ShowPin(port->Pins[size_t(row)].get());
  FRow = row;
}

void TPinEdit::PortListClick(int index) {
  if (!FPorts || index < 0 || index >= int(FPorts->size())) return;
  // Runs before ShowPort and before FPortIndex moves, so CurrentPort is still the port whose rows
  // the grid holds.
  StoreDescriptions(CurrentPort());
  ShowPort((*FPorts)[size_t(index)].get());
  FPortIndex = index;
}

void TPinEdit::ButtonClick() {
  if (!FPin) return;
  // A device's own handler replaces the range dialog; OnPinChange follows so listeners see the
  // changed pin, while the group itself is not redrawn on this path.
  if (OnConfigure) {
    OnConfigure(this);
    if (OnPinChange) OnPinChange(this);
    return;
  }
  // Otherwise the program's shared default dialog edits the range, with no help and no pins
  // button.
  if (!Default_Dlg) return;
  TDefault_Dlg& d = *Default_Dlg;
  d.HelpContext = 0;
  d.setWindowTitle(FPin->Description);
  d.PinBtn->setVisible(false);
  // Both ends as texts; the range row is given these texts, and they are read back after the
  // dialog closes.
  QString minText = TNumberLimits().Shown(FPin->Min);
  QString maxText = TNumberLimits().Shown(FPin->Max);
  d.Props->AddNumberRangeProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [min/max]"),
                              minText, maxText);
  // OK takes numbers only; an end shown as it was (an infinite one included) keeps its value.
  if (d.exec() == 1) {
    if (const std::optional<Extended> lo = TypedNumber(minText)) FPin->Min = *lo;
    if (const std::optional<Extended> hi = TypedNumber(maxText)) FPin->Max = *hi;
  }
  // Refreshes the title and range label and reports the pin, after Cancel too.
  ShowPin(FPin);
}

// --- pins dialog ---

TPinPortDlg::TPinPortDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Pins & Ports"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  PinEdit = new TPinEdit(this);
  layout->addWidget(PinEdit, 1);
  layout->addLayout(CancelOkRow(this, CancelBtn, OKBtn));
}

void TPinPortDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Blocked so that selecting row 0 does not run PortListClick; the explicit call then stores the
  // grid into the current port and shows port 0, so each opening starts at the first port. With no
  // ports it does nothing.
  const QSignalBlocker block(PinEdit->PortList);
  if (PinEdit->PortList->count() > 0) PinEdit->PortList->setCurrentRow(0);
  PinEdit->PortListClick(0);
}

void TPinPortDlg::done(int result) {
  // What was typed into the row still being edited reaches its pin as well.
  PinEdit->Grid->setCurrentItem(nullptr);
  // Runs for OK, Cancel and any other ending alike, so typed descriptions are kept whichever way
  // the dialog closes.
  PinEdit->StoreDescriptions(PinEdit->CurrentPort());
  QDialog::done(result);
}

TPinPortDlg& PinPortDlg() {
  // Created without a parent on the first call and never deleted, so the editor and its state
  // persist between openings.
  static TPinPortDlg* dialog = new TPinPortDlg();
  return *dialog;
}

void ReleasePinEditor() {
  TPinEdit& editor = *PinPortDlg().PinEdit;
  // The events are cleared before the list, so the ShowPin(nullptr) that SetPortliste leads to
  // reaches no handler of the departing device.
  editor.OnConfigure = nullptr;
  editor.OnPinChange = nullptr;
  editor.SetPortliste(nullptr);
}

bool RunPinDialog(const TPin& pin, const std::function<void(TPropScrollbox&)>& rows) {
  // A dialog of its own for each call, unlike ButtonClick's shared Default_Dlg; the rows are added
  // before exec, and result 1 is OK.
  TDefault_Dlg dialog;
  dialog.setWindowTitle(pin.Description);
  dialog.HelpContext = 0;
  dialog.PinBtn->setVisible(false);
  rows(*dialog.Props);
  return dialog.exec() == 1;
}

// --- byte sequences ---

TByte_Dlg::TByte_Dlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Lang3("Bytefolgen definieren", "Byte sequences", "Séquence d´octets"));
  auto* layout = new QVBoxLayout(this);
  Grid = new QTableWidget(256, 1, this);
  Grid->setHorizontalHeaderLabels({QString()});
  QStringList rows;
  // Row labels " $00" to " $FF": i = 10 gives "0a", upper-cased to " $0A".
  for (int i = 0; i < 256; ++i)
    rows << QStringLiteral(" $") + QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
  Grid->setVerticalHeaderLabels(rows);
  Grid->setColumnWidth(0, 222);
  layout->addWidget(Grid, 1);
  layout->addWidget(new QLabel(Lang3("Übertragungsvorschau (HEX)", "Preview [HEX]",
                                     "Pré-visualisation [HEX]"),
                               this));
  PreviewMemo = new QPlainTextEdit(this);
  PreviewMemo->setReadOnly(true);
  PreviewMemo->setFixedHeight(40);
  layout->addWidget(PreviewMemo);
  HelpLabel = new QLabel(
      Lang3("Sie können 256 Bytefolgen definieren. Verwenden Sie\n\"HALLO\"\n127\n$0D $10\n"
            "Trennen Sie Werte mit Leerzeichen.",
            "You may define 256 byte sequences. Format:\n\"Hello\"\n127\n$0D $10\n"
            "Separate values with SPACE.",
            "Vous pouvez définir une séquence de 256 octets. Format:\n\"Hello\"\n127\n$0D $10\n"
            "Séparez les valeurs avec des espaces."),
      this);
  layout->addWidget(HelpLabel);
  layout->addLayout(CancelOkRow(this, CancelBtn, OKBtn));
  // The preview follows the selected cell and every edit.
  connect(Grid, &QTableWidget::currentCellChanged, this, [this] { UpdatePreview(); });
  connect(Grid, &QTableWidget::cellChanged, this, [this] { UpdatePreview(); });
}

void TByte_Dlg::SetTexts(const QStringList& texts) {
  // Blocked so that filling 256 cells does not rebuild the preview each time.
  const QSignalBlocker block(Grid);
  // Entry 0 is the column heading; missing entries give empty texts, so a short list leaves the
  // later rows empty.
  Grid->setHorizontalHeaderLabels({texts.value(0)});
  for (int i = 0; i < 256; ++i) Grid->setItem(i, 0, new QTableWidgetItem(texts.value(i + 1)));
}

QStringList TByte_Dlg::Texts() const {
  // 257 texts in the order SetTexts takes them.
  QStringList texts{Grid->horizontalHeaderItem(0) ? Grid->horizontalHeaderItem(0)->text() : QString()};
  for (int i = 0; i < 256; ++i) texts << (Grid->item(i, 0) ? Grid->item(i, 0)->text() : QString());
  return texts;
}

void TByte_Dlg::UpdatePreview() {
  const QTableWidgetItem* item = Grid->currentItem();
  // Only the selected cell's sequence is previewed, cut to 255 characters; with no selection the
  // preview is empty.
  PreviewMemo->setPlainText(HexPreview(ParseByteList(item ? item->text() : QString())).left(255));
}

void TByte_Dlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // SetTexts blocks the signals, so the preview is rebuilt whenever the dialog is shown.
  UpdatePreview();
}

TByte_Dlg& Byte_Dlg() {
  // Created on the first call and kept.
  static TByte_Dlg* dialog = new TByte_Dlg();
  return *dialog;
}
