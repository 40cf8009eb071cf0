/*
 * Reads and writes content files as lines of hex pairs, and builds the memory-content dialog
 * around a table model. The model asks the dialog for every cell's text and hands edited text back
 * to it. The dialog's Buffer holds the bytes, Size limits the part shown, and ViewMode picks
 * hexadecimal or decimal (8 bytes per row) or binary (one byte per row, one bit per column). An
 * edited cell goes from the model's setData to TakeCell, which either stores the byte or keeps the
 * rejected text as pending and warns; the grid then moves the cursor back to that cell. Changing
 * the view, the size or the file first commits any open cell editor, so typed text is not lost.
 */
#include "components/logic/memory_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/routines.h"
#include "core/wheel_guard.h"
#include "platform/dialogs.h"

namespace {

QString FileFilter() {
  return Lang3("Alle Dateien|*.*", "All files|*.*", "Tous fichiers|*.*");
}

// Only upper-case hex digits count; lower-case letters are skipped like any other character.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
// Valid only after IsUpperHex: 'A' gives 10 and 'F' gives 15.
uint8_t UpperHexValue(char c) { return uint8_t(c <= '9' ? c - '0' : c - 'A' + 10); }

}  // namespace

// ---- content files ----

THexImport ImportHexContent(const QString& name, std::span<uint8_t> buffer) {
  // An empty path or a missing file returns Count 0 with the error text and leaves the buffer
  // untouched.
  const QString path = FindDataFile(name);
  QFile file(path);
  if (path.isEmpty() || !file.exists())
    return {0, Lang3("Die Datei \"%1\" wurde nicht gefunden.", "The file \"%1\" was not found.",
                     "Le fichier \"%1\" est introuvable.")
                   .arg(name)};
  if (!file.open(QIODevice::ReadOnly))
    return {0, Lang3("Die Datei \"%1\" kann nicht geöffnet werden: %2",
                     "The file \"%1\" cannot be opened: %2",
                     "Impossible d'ouvrir le fichier \"%1\" : %2")
                   .arg(path, file.errorString())};
  // Cleared only after the file opened, so bytes past the last pair read stay 0.
  std::fill(buffer.begin(), buffer.end(), uint8_t(0));
  size_t count = 0;
  // A pair never spans a line break (CR and LF are no hex digits), so lines need no care.
  while (count < buffer.size() && !file.atEnd()) {
    // A read takes at most about 1 MiB, so a longer line is handled in pieces.
    const QByteArray line = file.readLine(1 << 20);
    // A pair of hex digits becomes one byte and skips two characters; any other character skips
    // one. For example "1G2B" skips '1' and 'G', then takes 0x2B, so the count is 1.
    for (qsizetype i = 0; i + 1 < line.size() && count < buffer.size();) {
      if (IsUpperHex(line[i]) && IsUpperHex(line[i + 1])) {
        buffer[count++] = uint8_t(UpperHexValue(line[i]) * 16 + UpperHexValue(line[i + 1]));
        i += 2;
      } else {
        ++i;
      }
    }
  }
  // Reading stops once the buffer is full, so the rest of the file is ignored.
  return {int32_t(count), {}};
}

std::optional<QString> ExportHexContent(const QString& path, std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray text;
  // Each byte becomes four characters: two digits, CR and LF.
  text.reserve(qsizetype(bytes.size()) * 4);
  for (uint8_t b : bytes) {
    text.append(digits[b >> 4]);
    text.append(digits[b & 15]);
    text.append("\r\n");
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
  // leaves any old file as it was.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
    return std::nullopt;
  return Lang3("Die Datei \"%1\" kann nicht geschrieben werden: %2",
               "The file \"%1\" cannot be written: %2",
               "Impossible d'écrire le fichier \"%1\" : %2")
      .arg(path, file.errorString());
}

// ---- the model ----

int THexModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // In the binary view there is one row per byte; otherwise there is one row per 8 bytes, so 1024
  // bytes give 128 rows.
  return FEditor.ViewMode == 1 ? FEditor.Size : FEditor.Size / 8;
}

int THexModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant THexModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  // The model counts from 0; the editor counts from 1 and keeps row 0 and column 0 for the
  // headers.
  return FEditor.CellText(index.row() + 1, index.column() + 1);
}

QVariant THexModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return FEditor.CellText(0, section + 1);
  return FEditor.CellText(section + 1, 0);
}

Qt::ItemFlags THexModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool THexModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Refused tells the grid to send the cursor back to this cell.
  const bool taken = FEditor.TakeCell(index.row() + 1, index.column() + 1, value.toString());
  if (!taken) FEditor.HexGrid->Refused = true;
  // Raised even when the cell is refused, so the pending text is shown in place of the byte.
  CellChanged(index.row() + 1, index.column() + 1);
  return taken;
}

void THexModel::CellChanged(int row, int column) {
  // In the binary view a cell stands for its row's byte.
  const QModelIndex first = index(row - 1, FEditor.ViewMode == 1 ? 0 : column - 1);
  const QModelIndex last = index(row - 1, FEditor.ViewMode == 1 ? 7 : column - 1);
  emit dataChanged(first, last);
}

// ---- the grid ----

void THexGrid::CommitEditor() {
  // The open cell editor is a visible line edit directly inside the viewport; its text is
  // committed through setData before it closes.
  for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!qobject_cast<QLineEdit*>(w) || !w->isVisible()) continue;
    commitData(w);
    closeEditor(w, QAbstractItemDelegate::NoHint);
  }
}

void THexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Cleared first, because the base call commits the cell being left and setData may set the flag
  // again.
  Refused = false;
  QTableView::currentChanged(current, previous);  // takes the cell being left
  if (!Refused || !previous.isValid()) return;
  Refused = false;
  // The cursor goes back to the invalid cell and its editor reopens, showing the pending text.
  selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
  edit(previous);
}

// ---- the form ----

THexEditor::THexEditor(QWidget* parent) : QDialog(parent) {
  setFixedSize(398, 377);
  // The context help button is offered only when not stand-alone.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);

  Label1 = new QLabel(this);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label1->setGeometry(40, 16, 162, 16);
  cb_Groesse = new QComboBox(this);
  // Index i stands for 256 << i bytes, so index 8 is 65536, which is MaxSize.
  cb_Groesse->addItems({"256", "512", "1k", "2k", "4k", "8k", "16k", "32k", "64k"});
  cb_Groesse->setGeometry(213, 13, 81, 22);

  HexGrid = new THexGrid(this);
  // The model reads everything through this editor; making the dialog its parent ties its lifetime
  // to the dialog.
  FModel = new THexModel(*this);
  FModel->setParent(this);
  HexGrid->setModel(FModel);
  HexGrid->setGeometry(12, 44, 281, 225);
  HexGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  HexGrid->verticalHeader()->setDefaultSectionSize(16);
  HexGrid->verticalHeader()->setFixedWidth(43);
  HexGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  HexGrid->horizontalHeader()->setDefaultSectionSize(26);
  HexGrid->horizontalHeader()->setFixedHeight(16);
  HexGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HexGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  connect(HexGrid, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { HexGridDblClick(index); });

  // The buttons stand in one column on the right.
  const auto button = [this](int32_t top, auto onClick) {
    auto* b = new QPushButton(this);
    b->setGeometry(312, top, 77, 25);
    connect(b, &QPushButton::clicked, this, onClick);
    return b;
  };

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(312, 44, 77, 85);
  RB_Hex = new QRadioButton(GroupBox1);
  RB_Hex->setGeometry(8, 18, 66, 18);
  RB_Hex->setChecked(true);
  RB_Bin = new QRadioButton(GroupBox1);
  RB_Bin->setGeometry(8, 38, 66, 18);
  RB_Dez = new QRadioButton(GroupBox1);
  RB_Dez->setGeometry(8, 58, 66, 18);
  for (QRadioButton* rb : {RB_Hex, RB_Bin, RB_Dez})
    connect(rb, &QRadioButton::clicked, this, [this] { RB_HexClick(); });

  Label2 = new QLabel(this);
  Label2->move(312, 138);
  SE_Fill = new QSpinBox(this);
  SE_Fill->setRange(0, 255);
  SE_Fill->setGeometry(312, 152, 77, 22);
  Button5 = button(176, [this] { Button5Click(); });
  Button3 = button(216, [this] { Button3Click(); });
  Button4 = button(244, [this] { Button4Click(); });
  L_Bin = new QLabel(this);
  L_Bin->move(56, 272);

  GroupBox2 = new QGroupBox(this);
  GroupBox2->setGeometry(12, 288, 285, 65);
  CB_AutoLoad = new QCheckBox(GroupBox2);
  CB_AutoLoad->setGeometry(8, 10, 270, 18);
  E_Datei = new QLineEdit(GroupBox2);
  E_Datei->setGeometry(8, 34, 245, 22);
  E_DateiBrowse = new QToolButton(GroupBox2);
  E_DateiBrowse->setText(QStringLiteral("..."));
  E_DateiBrowse->setGeometry(255, 34, 22, 22);
  connect(E_DateiBrowse, &QToolButton::clicked, this, [this] {
    const QString path = OpenFileDialog(Lang3("Öffnen", "Open", "Ouvrir"), FileFilter(),
                                        QString(), QString(), E_Datei->text());
    if (!path.isEmpty()) E_Datei->setText(path);
  });

  // OK and Cancel both end in done, which commits any open cell first.
  Button1 = button(296, &QDialog::accept);
  Button1->setDefault(true);
  Button2 = button(324, &QDialog::reject);
  cb_RuntimeEdit = new QCheckBox(this);
  cb_RuntimeEdit->move(19, 356);

  TranslateCaptions();
  Size = 1024;
  ViewMode = 0;
  TopAddress = 0;
  // 1024 bytes is index 2. The change handler is connected only afterwards, so this call does not
  // run it.
  cb_Groesse->setCurrentIndex(2);
  connect(cb_Groesse, &QComboBox::currentIndexChanged, this,
          [this](int index) { cb_GroesseChange(index); });
  ShowContents();
  (new TWheelGuard(this))->Guard(this);
}

void THexEditor::TranslateCaptions() {
  setWindowTitle(Lang3("Speicher RAM/ROM", "Memory RAM/ROM", "Mémoire RAM/ROM"));
  Label1->setText(
      Lang3("Speichergrösse [Byte] :", "Memory size [bytes] :", "Taille mémoire [octets] :"));
  GroupBox1->setTitle(Lang3("Darstellung", "Display", "Affichage"));
  GroupBox2->setTitle(Lang3("", "File", "Fichier"));
  RB_Hex->setText(Lang3("&Hex", "Hex", "Hex"));
  RB_Bin->setText(Lang3("&Binär", "Binary", "Binaire"));
  RB_Dez->setText(Lang3("&Dezimal", "Decimal", "Décimal"));
  Label2->setText(Lang3("Füllbyte (dez):", "Fill byte [Dec]", "Remplir octet"));
  Button5->setText(Lang3("&Füllen... ", "&Fill...", "&Remplir..."));
  Button3->setText(Lang3("&Laden...", "&Load...", "&Charger..."));
  Button4->setText(Lang3("&Speichern...", "&Save...", "&Sauver..."));
  L_Bin->setText(Lang3("(Doppelklick invertiert die Bits)", "Invert bits with double click!",
                       "Inverser octets avec double click !"));
  CB_AutoLoad->setText(Lang3("Datei bei Si&mulationsbeginn einlesen:",
                             "Load file &on project start",
                             "Charger fichier &au démarrage du projet"));
  Button1->setText(QStringLiteral("&OK"));
  Button2->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
  cb_RuntimeEdit->setText(Translate(QStringLiteral("Zur Laufzeit einstellbar")));
  // Size the labels after their text is set, since their widths depend on the language.
  for (QLabel* l : {Label2, L_Bin}) l->adjustSize();
  cb_RuntimeEdit->adjustSize();
}

// One more than the model's rows, for the header row.
int32_t THexEditor::GridRowCount() const { return FModel->rowCount() + 1; }

int32_t THexEditor::CellAddress(int32_t row, int32_t column) const {
  // In hex or decimal view, row 3 and column 5 give (3-1)*8 + (5-1) = 20. In binary view the row
  // alone gives the address.
  return ViewMode == 1 ? row - 1 : (row - 1) * 8 + (column - 1);
}

QString THexEditor::CellText(int32_t row, int32_t column) const {
  if (row == 0) {
    if (column == 0) return QString();
    return ViewMode == 1 ? QStringLiteral("bit %1").arg(column - 1)
                         : QStringLiteral("+%1").arg(column - 1);
  }
  if (column == 0) {
    // Row 3 in hex view is address 16, shown as "$0010"; in decimal view it is shown as "16".
    const int32_t address = ViewMode == 1 ? row - 1 : (row - 1) * 8;
    if (ViewMode == 2) return QString::number(address);
    return QStringLiteral("$%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
  }
  // An invalid text stays visible in its cell until it is corrected.
  if (const QString* pending = PendingText(row, column)) return *pending;
  const uint8_t b = Buffer[size_t(CellAddress(row, column))];
  switch (ViewMode) {
    case 1:
      // Column c shows bit c-1, so the byte 0x05 shows 1 in columns 1 and 3.
      return (b >> (column - 1)) & 1 ? QStringLiteral("1") : QStringLiteral("0");
    case 2:
      return QString::number(b);
    default:
      return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  }
}

const QString* THexEditor::PendingText(int32_t row, int32_t column) const {
  // Only one cell can hold pending text at a time.
  return row == FPendingRow && column == FPendingColumn ? &FPendingText : nullptr;
}

std::optional<QString> THexEditor::ValidateCell(const QString& text) const {
  switch (ViewMode) {
    case 1: {
      // An empty cell counts as 0.
      const QString t = text.isEmpty() ? QStringLiteral("0") : text;
      if (t == QLatin1String("0") || t == QLatin1String("1")) return t;
      return std::nullopt;
    }
    case 2: {
      // Up to three digits, at most 255, with an empty cell read as 0. The text is normalised
      // through a number, so "007" becomes "7".
      if (text.size() > 3) return std::nullopt;
      const QString t = text.isEmpty() ? QStringLiteral("0") : text;
      if (!std::all_of(t.begin(), t.end(), IsDigit)) return std::nullopt;
      const int v = t.toInt();
      if (v > 255) return std::nullopt;
      return QString::number(v);
    }
    default: {
      // Up to two digits; "a" becomes "0A".
      if (text.size() > 2) return std::nullopt;
      QString t = text.isEmpty() ? QStringLiteral("00") : text;
      if (t.size() == 1) t.prepend(QLatin1Char('0'));
      t = t.toUpper();
      if (!std::all_of(t.begin(), t.end(), IsHexDigit)) return std::nullopt;
      return t;
    }
  }
}

bool THexEditor::TakeCell(int32_t row, int32_t column, const QString& text) {
  // While ShowContents resets the model, commits are ignored and reported as taken.
  if (Updating) return true;
  const std::optional<QString> valid = ValidateCell(text);
  if (!valid) {
    FPendingRow = row;
    FPendingColumn = column;
    FPendingText = text;
    // A focus change while the box is up would take the cell again.
    if (!FWarning) {
      FWarning = true;
      static const char* const messages[3][3] = {
          {"Kein gültiger HEX-Wert", "Kein gültiger Binärwert", "Kein gültiger Dezimalwert"},
          {"Invalid HEX value", "Invalid binary value", "Invalid decimal value"},
          {"Valeur HEX incorrecte", "Valeur binaire incorrecte", "Valeur décimale incorrecte"}};
      // Rows of the table are languages and columns are views; both indexes are clamped to 2.
      const int view = std::min<int>(ViewMode, 2);
      MessageBox(QString::fromUtf8(messages[std::min<int>(Language, 2)][view]),
                 Lang3("Fehleingabe", "Invalid entry", "Saisie incorrecte"), TMsgType::Warning,
                 TMsgButtons::OK);
      FWarning = false;
    }
    return false;
  }
  // The cell is now valid, so its pending text is dropped.
  if (PendingText(row, column)) FPendingRow = FPendingColumn = -1;
  uint8_t value;
  if (ViewMode == 1) {
    value = 0;
    // The byte is rebuilt from all eight columns, using the new text in the edited column and the
    // stored bits elsewhere. Setting column 4 to "1" in the byte 0x00 gives 0x08.
    for (int32_t c = 1; c <= 8; ++c) {
      const QString cell = c == column ? *valid : CellText(row, c);
      if (cell == QLatin1String("1")) value |= uint8_t(1u << (c - 1));
    }
  } else if (ViewMode == 2) {
    value = uint8_t(valid->toInt());
  } else {
    value = uint8_t(HexToInt(*valid));
  }
  Buffer[size_t(CellAddress(row, column))] = value;
  return true;
}

void THexEditor::ShowContents() {
  // Updating keeps TakeCell from storing anything during the reset, and any pending cell is
  // forgotten.
  Updating = true;
  FPendingRow = FPendingColumn = -1;
  FModel->Reset();
  L_Bin->setVisible(ViewMode == 1);
  QAbstractItemView::EditTriggers triggers =
      QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
      QAbstractItemView::SelectedClicked;
  // In binary view a double click toggles a bit instead of opening an editor.
  if (ViewMode != 1) triggers |= QAbstractItemView::DoubleClicked;
  HexGrid->setEditTriggers(triggers);
  // TopAddress is turned into a row and clamped to the last row, which matters after the size has
  // shrunk.
  const int top = ViewMode == 1 ? TopAddress : TopAddress / 8;
  const QModelIndex index = FModel->index(std::min(top, FModel->rowCount() - 1), 0);
  HexGrid->setCurrentIndex(index);
  HexGrid->scrollTo(index, QAbstractItemView::PositionAtTop);
  Updating = false;
}

void THexEditor::CheckViewButton() {
  QRadioButton* rb = ViewMode == 1 ? RB_Bin : ViewMode == 2 ? RB_Dez : RB_Hex;
  rb->setChecked(true);
  RB_HexClick();
}

void THexEditor::RB_HexClick() {
  HexGrid->CommitEditor();
  // The top row is read under the old ViewMode, before the new one is set, so the same address
  // stays at the top. rowAt gives -1 for an empty view, which becomes 0.
  const int top = std::max(HexGrid->rowAt(0), 0);
  TopAddress = ViewMode == 1 ? top : top * 8;
  ViewMode = RB_Bin->isChecked() ? 1 : RB_Dez->isChecked() ? 2 : 0;
  ShowContents();
}

void THexEditor::HexGridDblClick(const QModelIndex& index) {
  // Only the binary view toggles bits on a double click.
  if (ViewMode != 1 || !index.isValid()) return;
  const int32_t row = index.row() + 1;
  const int32_t column = index.column() + 1;
  const QString text =
      CellText(row, column) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
  TakeCell(row, column, text);
  // Refreshes the whole row, as every bit belongs to one byte.
  FModel->CellChanged(row, column);
}

void THexEditor::cb_GroesseChange(int index) {
  HexGrid->CommitEditor();
  // Clamping keeps the size between 256 and 65536. Bytes beyond a smaller size stay in Buffer and
  // show again if the size grows.
  Size = 256 << std::clamp(index, 0, 8);
  ShowContents();
}

void THexEditor::Button5Click() {
  const QString text = Lang3(
      "Soll der gesamte Inhalt gefüllt werden?\rDer alte Inhalt geht dabei verloren.",
      "Current contents will be overwritten!.", "Le contenu actuel sera écrasé !.");
  if (MessageBox(text, Lang3("Füllen", "Fill", "Fill"), TMsgType::Confirmation,
                 TMsgButtons::OKCancel) != IDOK)
    return;
  // Only the first Size bytes are filled.
  std::fill_n(Buffer.begin(), Size, uint8_t(SE_Fill->value()));
  TopAddress = 0;
  ShowContents();
}

// A file that cannot be read is reported and the grid keeps what was typed into it.
void THexEditor::Button3Click() {
  // Commits before loading, so a file that fails to load leaves the typed cell stored.
  HexGrid->CommitEditor();
  const QString path =
      OpenFileDialog(Lang3("Öffnen", "Open", "Ouvrir"), FileFilter(), QString(), QString());
  if (path.isEmpty()) return;
  const THexImport result = ImportHexFile(path);
  if (!result.Ok()) {
    MessageBox(result.Error, QStringLiteral("Kalvoran"), TMsgType::Error, TMsgButtons::OK);
    return;
  }
  TopAddress = 0;
  ShowContents();
  const QString n = QString::number(result.Count);
  MessageBox(Lang3("Es wurden %1 Bytes eingelesen.", "%1 bytes imported.", "%1 octets importés.")
                 .arg(n),
             QStringLiteral("Kalvoran"), TMsgType::Information, TMsgButtons::OK);
}

void THexEditor::Button4Click() { ExportHexFile(); }

THexImport THexEditor::ImportHexFile(const QString& name) {
  return ImportHexContent(name, std::span<uint8_t>(Buffer.data(), size_t(Size)));
}

void THexEditor::ExportHexFile() {
  HexGrid->CommitEditor();
  const QString path = SaveFileDialog(Lang3("Speichern unter", "Save as", "Enregistrer sous"),
                                       FileFilter(), QString(), QString());
  if (path.isEmpty()) return;
  if (const auto error =
          ExportHexContent(path, std::span<const uint8_t>(Buffer.data(), size_t(Size))))
    MessageBox(*error, QStringLiteral("Kalvoran"), TMsgType::Error, TMsgButtons::OK);
}

int32_t THexEditor::HexDigitValue(QChar c) {
  const QChar u = c.toUpper();
  // For a letter, its code minus 55: 'A' (65) gives 10.
  return IsDigit(u) ? u.unicode() - '0' : u.unicode() - 55;
}

int32_t THexEditor::HexToInt(const QString& text) {
  int32_t value = 0;
  int32_t weight = 1;
  // Digits are weighted from the right, so "1F" gives 15 + 1*16 = 31. Lower case is accepted, and
  // any other character makes the result 0.
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    if (!IsHexDigit(text[i].toUpper())) return 0;
    value += HexDigitValue(text[i]) * weight;
    weight *= 16;
  }
  return value;
}

void THexEditor::FormClose() {
  // Both done and closeEvent can run for one close, but the commit happens only once.
  if (FClosed) return;
  FClosed = true;
  HexGrid->CommitEditor();
}

void THexEditor::done(int result) {
  // Committing before done puts the last edited cell in Buffer before the caller reads it.
  FormClose();
  QDialog::done(result);
}

void THexEditor::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

bool THexEditor::event(QEvent* event) {
  // What's-this help requests are answered with HelpId; all other events go to the dialog.
  return AnswerWhatsThis(event, HelpId) || QDialog::event(event);
}
