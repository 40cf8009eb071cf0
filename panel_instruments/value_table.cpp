/*
 * Implements a table element. TTableGrid is a Qt item model that stores a header row and
 * per-column cell texts. TTabelle is the panel element that shows the grid in a QTableView, with
 * the channel columns followed by a time column and a date column. Values enter a pending buffer
 * through LogRow and LogText. The grid's public accessors and resizers run ShowLoggedRows first;
 * it formats the pending rows into cells, then lets the element fit the clock columns and scroll
 * to the end. The element also exports the table as semicolon-separated text, copies it
 * tab-separated to the clipboard, and reads and writes its record and property dialog.
 */
#include "panel_instruments/value_table.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/element_menu.h"
#include "panel_instruments/wall_clock.h"
#include "platform/dialogs.h"

// ---------------------------------------------------------------------------------------------
// The grid

int32_t TTableGrid::RowCount() {
  // Pending rows are shown first so the count includes them. The +1 is the header row, so 3 data
  // rows report 4.
  ShowLoggedRows();
  return FRows + 1;
}

void TTableGrid::SetColCount(int32_t n) {
  ShowLoggedRows();
  // Every column, new or kept, is sized to FRows cells, so all columns keep one length. The model
  // reset makes the view reread everything.
  n = std::max(0, n);
  beginResetModel();
  FHeader.resize(size_t(n));
  FColumns.resize(size_t(n));
  for (auto& column : FColumns) column.resize(size_t(FRows));
  endResetModel();
}

void TTableGrid::SetRowCount(int32_t n) {
  ShowLoggedRows();
  // n includes the header row: SetRowCount(2) leaves one data row, and values below 2 leave none.
  const int32_t rows = std::max(0, n - 1);
  if (rows == FRows) return;
  beginResetModel();
  FRows = rows;
  for (auto& column : FColumns) column.resize(size_t(rows));
  endResetModel();
}

void TTableGrid::Clear() {
  // Whatever was logged would be cleared away with the rows: it is dropped unshown.
  FLogged.clear();
  FLoggedTexts.clear();
  // One data row is kept and then blanked; ShowLoggedRows fills this blank first row before it
  // appends any.
  SetRowCount(2);
  for (int32_t c = 0; c < ColCount(); ++c) SetCell(c, 1, QString());
}

void TTableGrid::AppendRow() {
  ShowLoggedRows();
  AppendStoredRow();
}

void TTableGrid::AppendStoredRow() {
  // The new row goes in at model index FRows, just after the last row; FRows counts data rows
  // only.
  beginInsertRows({}, FRows, FRows);
  for (auto& column : FColumns) column.emplace_back();
  ++FRows;
  endInsertRows();
}

void TTableGrid::Reserve() {
  // Reserving kTableMaxRows up front keeps the columns from regrowing as rows arrive. It also lets
  // LogRow treat size equal to capacity as a full buffer.
  for (auto& column : FColumns) column.reserve(size_t(kTableMaxRows));
  FLogged.reserve(size_t(kTableMaxRows));
  size_t textColumns = 0;
  // Text room is reserved for every row times the number of channel columns whose format has
  // ffUnformatted set.
  for (int32_t c = 0; c < ColCount() - 2; ++c)
    if (FFormats[size_t(c)].Flags & ffUnformatted) ++textColumns;
  FLoggedTexts.reserve(size_t(kTableMaxRows) * textColumns);
}

const QString* TTableGrid::Stored(int32_t col, int32_t row) const {
  // Row 0 is the header, and rows 1..FRows map to column index row - 1. Anything else gives
  // nullptr, which callers treat as an empty cell or a no-op.
  if (col < 0 || col >= ColCount() || row < 0 || row > FRows) return nullptr;
  return row == 0 ? &FHeader[size_t(col)] : &FColumns[size_t(col)][size_t(row - 1)];
}

QString TTableGrid::Cell(int32_t col, int32_t row) {
  ShowLoggedRows();
  const QString* cell = Stored(col, row);
  return cell ? *cell : QString();
}

void TTableGrid::SetCell(int32_t col, int32_t row, const QString& text) {
  ShowLoggedRows();
  StoreCell(col, row, text);
}

void TTableGrid::StoreCell(int32_t col, int32_t row, const QString& text) {
  // Unlike SetCell, this does not flush pending rows, so ShowLoggedRows can call it while
  // flushing.
  QString* cell = const_cast<QString*>(Stored(col, row));
  if (!cell || *cell == text) return;  // a cleared table cleared again costs a comparison
  *cell = text;
  // Header cells report a header change. Data cells report the model row one below the grid row,
  // so grid row 3 is model row 2.
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, col, col);
    return;
  }
  const QModelIndex i = index(row - 1, col);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

TLoggedRow* TTableGrid::LogRow(int32_t count, double time) {
  // The reserved room used up (nothing showed the rows for a whole table's worth): they are
  // shown now rather than the storage grown in the cycle.
  if (FLogged.size() == FLogged.capacity()) ShowLoggedRows();
  // With nothing pending and the grid already at kTableMaxRows rows (header included), the caller
  // gets nullptr.
  if (FLogged.empty() && FRows + 1 >= kTableMaxRows) return nullptr;
  // The pointer leads into FLogged and stays valid until FLogged grows or is cleared.
  TLoggedRow& row = FLogged.emplace_back();
  row.Time = time;
  row.Count = count;
  return &row;
}

void TTableGrid::LogText(TLoggedRow& row, int32_t col, QString text) {
  // One bit per column marks it as text. The strings queue in FLoggedTexts in call order, and
  // ShowLoggedRows takes them back by rising column, so a row's texts must be logged in rising
  // column order.
  row.TextColumns |= 1u << col;
  FLoggedTexts.push_back(std::move(text));
}

void TTableGrid::ShowLoggedRows() {
  if (FLogged.empty()) return;
  size_t text = 0;
  bool shown = false;
  for (const TLoggedRow& logged : FLogged) {
    // Rows past the limit are dropped, together with their texts, when the buffers are cleared
    // below.
    if (FRows + 1 >= kTableMaxRows) break;  // full
    shown = true;
    // The first data row is reused while its first cell is empty, as after Clear; otherwise a row
    // is appended.
    const QString* first = Stored(0, 1);
    if (first && !first->isEmpty()) AppendStoredRow();
    const int32_t row = FRows;
    // Only the first Count columns are written; the other channel cells of the new row stay empty.
    for (int32_t c = 0; c < logged.Count; ++c) {
      const TFormat& format = FFormats[size_t(c)];
      StoreCell(c, row,
                logged.TextColumns & (1u << c)
                    ? format.FormatText(FLoggedTexts[text++])
                    : format.FormatValue(logged.Numbers[size_t(c)]));
    }
    const TWallTime now = WallTimeOf(logged.Time);
    // The value counts absolute seconds, so day 10 at 00:01:00 gives 864060. The time and date
    // texts are rebuilt only when it changes, so rows logged within one second share them.
    const int64_t second = int64_t(now.Date.toJulianDay()) * 86400 + now.SecondOfDay();
    if (second != FTextSecond) {
      FTextSecond = second;
      FTimeText = LongTimeText(now.Time);
      FDateText = ShortDateText(now.Date);
    }
    StoreCell(ColCount() - 2, row, FTimeText);
    StoreCell(ColCount() - 1, row, FDateText);
  }
  FLogged.clear();
  FLoggedTexts.clear();
  // The callback runs only when at least one row was written.
  if (shown && OnRowsShown) OnRowsShown();
}

// The model's rows are the data rows only; headerData serves the header row.
int TTableGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TTableGrid::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColCount();
}

QVariant TTableGrid::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const QString* cell = Stored(index.column(), index.row() + 1);
  return cell ? *cell : QString();
}

QVariant TTableGrid::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  const QString* cell = Stored(section, 0);
  return cell ? *cell : QString();
}

// ---------------------------------------------------------------------------------------------
// The element

namespace {

// The array is indexed by a hotkey's Aktion. HotkeyPressed adds a row for 1, clears for 2 and
// copies for 3, and HotkeyReleased sends 4 to 6 to the Excel, Word and Notepad entries.
constexpr const char* kTableHotkeyActions[] = {" ---",  "= ADD", "= RST", "= CPY",
                                          "= XLS", "= DOC", "= TXT"};
enum : int32_t { tagExport = 1, tagCopy = 2, tagExcel = 3, tagWord = 4, tagNotepad = 5 };

QString TimeHeader() { return Lang3("Zeit", "Time", "Heure"); }
QString DateHeader() { return Lang3("Datum", "Date", "Date"); }

// A double-click on the grid acts as one on the element.
class TTableView : public QTableView {
 public:
  TTableView(TTabelle* owner) : QTableView(owner), FOwner(owner) {}

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { FOwner->ElementDblClick(); }

 private:
  TTabelle* FOwner;
};

}  // namespace

// This static hook lets the desktop exports open the written file. By default it hands the
// absolute path to the desktop's associated application and reports whether that worked.
std::function<bool(const QString&)> TTabelle::OpenDocument = [](const QString& fileName) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
};

TTabelle::TTabelle() {
  View = new TTableView(this);
  View->setModel(&Grid);
  View->verticalHeader()->hide();
  View->setSelectionBehavior(QAbstractItemView::SelectRows);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  View->setFrameShape(QFrame::NoFrame);
  View->setContextMenuPolicy(Qt::NoContextMenu);  // the element's menu shows instead
  View->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  View->horizontalHeader()->setDefaultSectionSize(64);
  View->horizontalHeader()->setHighlightSections(false);
  // Only user resizes of the time and date columns are stored in FClockWidths. Resizes made by
  // FitClockColumns or SetKanal set FFittingClocks and are ignored.
  connect(View->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int size) {
            const int clock = column - Kanal;
            if (!FFittingClocks && clock >= 0 && clock < 2) FClockWidths[size_t(clock)] = size;
          });
  PopupMenu = new QMenu(this);
  const auto click = [this](int32_t tag) { MenuClick(tag); };
  AddMenuEntries(PopupMenu,
                 {{Lang3("Exportieren", "Export", "Exporter"), tagExport},
                  {Lang3("Kopieren", "Copy", "Copier"), tagCopy}},
                 click);
  AddMenuEntries(PopupMenu->addMenu(Translate(QStringLiteral("Erzeugen")) + "..."),
                 {{QStringLiteral("Excel"), tagExcel},
                  {QStringLiteral("Word"), tagWord},
                  {QStringLiteral("Notepad"), tagNotepad}},
                 click);
  // Whenever logged rows appear, the clock columns widen to fit the new text and the view scrolls
  // to the last row.
  Grid.OnRowsShown = [this] {
    FitClockColumns();
    ShowLastRow();
  };
}

TTabelle::~TTabelle() = default;

void TTabelle::Create() {
  TFP_Element::Create();
  SetBevelOuter(bvLowered);
  SetBevelWidth(2);
  SetBounds(Left(), Top(), 192, 160);
  HintergrundFarbe = clWhite;
  SetDefaultHint({"Tabelle", "Table", "Table"});
  GridFont.Name = QStringLiteral("ARIAL");
  GridFont.SetSize(8);
  GridFont.Color = clBlack;
  for (TFormat& f : Formats) {
    f.Flags = ffFixed;
    f.Digits = 4;
    f.Decimals = 2;
  }
  MakeTenHotkeys(*this, kTableHotkeyActions);
  // The grid starts with Kanal channel columns plus time and date and one empty data row.
  // SetKanal(1) then sets the channel count and the clock headers.
  Grid.SetColCount(Kanal + 2);
  Grid.SetRowCount(2);
  SetKanal(1);
  ApplyLook();
}

void TTabelle::ApplyLook() {
  const QFont font = ToQFont(GridFont);
  View->setFont(font);
  View->horizontalHeader()->setFont(font);
  // The row height is the font height plus 4 pixels.
  View->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  QPalette cells = View->palette();
  cells.setColor(QPalette::Base, ToQColor(GridColor));
  cells.setColor(QPalette::Text, ToQColor(GridFont.Color));
  View->setPalette(cells);
  QPalette title = View->horizontalHeader()->palette();
  title.setColor(QPalette::Button, ToQColor(TitleColor));
  title.setColor(QPalette::Window, ToQColor(TitleColor));
  title.setColor(QPalette::ButtonText, ToQColor(GridFont.Color));
  View->horizontalHeader()->setPalette(title);
  FitClockColumns();
}

void TTabelle::FitClockColumns() {
  // FFittingClocks stays true until this function returns, so the sectionResized handler does not
  // store these automatic widths.
  const QScopedValueRollback fitting(FFittingClocks, true);
  const QHeaderView& header = *View->horizontalHeader();
  const QAbstractItemView& view = *View;
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t c = Kanal + i;
    // Each clock column gets the largest of the user's last width, its header's size hint and its
    // content's size hint. It never shrinks below a width the user chose.
    View->setColumnWidth(c, std::max({FClockWidths[size_t(i)], header.sectionSizeHint(c),
                                      view.sizeHintForColumn(c)}));
  }
}

void TTabelle::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  // The grid cells take the element's background colour.
  GridColor = value;
  ApplyLook();
}

void TTabelle::resizeEvent(QResizeEvent* event) {
  // The view starts 16 pixels down, leaving a strip at the top of the element. Its sizes never go
  // negative on a small element.
  View->setGeometry(1, 16, std::max(0, width() - 3), std::max(0, height() - 17));
  TFP_Element::resizeEvent(event);
}

void TTabelle::showEvent(QShowEvent* event) {
  TFP_Element::showEvent(event);
  FitClockColumns();  // the rows in sight are measured now
}

void TTabelle::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

void TTabelle::SetKanal(int16_t value) {
  // The value is clamped to 1..kTableMaxChannels before anything changes.
  value = std::clamp<int16_t>(value, 1, kTableMaxChannels);
  // The old time and date headers go; they would otherwise name channel columns. Those
  // columns take back their own widths, and the columns that become time and date bring
  // theirs, as the record knows them.
  Grid.SetCell(Kanal, 0, QString());
  Grid.SetCell(Kanal + 1, 0, QString());
  {
    const QScopedValueRollback fitting(FFittingClocks, true);
    for (int32_t i = 0; i < 2; ++i) View->setColumnWidth(Kanal + i, FClockWidths[size_t(i)]);
  }
  Kanal = value;
  Grid.SetColCount(value + 2);
  Grid.SetCell(value, 0, TimeHeader());
  Grid.SetCell(value + 1, 0, DateHeader());
  // The columns that are now time and date seed FClockWidths with their current widths, which
  // FitClockColumns may widen. Going from 2 to 3 channels, column 3 was the date column and
  // becomes the time column.
  for (int32_t i = 0; i < 2; ++i) FClockWidths[size_t(i)] = View->columnWidth(value + i);
  FitClockColumns();
}

void TTabelle::ClearTable() { Grid.Clear(); }

void TTabelle::ShowLastRow() { View->scrollToBottom(); }

// ---------------------------------------------------------------------------------------------
// Exports

QStringList TTabelle::TableLines(QChar separator) {
  QStringList lines;
  QString line;
  // The header line ends with the time and date headers in the current language, not with the
  // stored header cells.
  for (int32_t c = 0; c < Kanal; ++c) line += Grid.Cell(c, 0) + separator;
  lines << line + TimeHeader() + separator + DateHeader();
  // The system's separator, which the spreadsheet that reads the file expects; the program's
  // language does not choose it (Qt's default locale follows the language), nor does the C
  // library, which takes "." for a locale this machine has no data for.
  const QString point = QLocale::system().decimalPoint();
  // RowCount includes the header, so r covers every data row.
  for (int32_t r = 1; r < Grid.RowCount(); ++r) {
    line.clear();
    for (int32_t c = 0; c <= Kanal; ++c) line += Grid.Cell(c, r) + separator;
    // Every '.' in the channel and time part of the line becomes the system decimal point. The
    // date is appended afterwards and keeps its own separators.
    if (point != QStringLiteral(".")) line.replace(u'.', point);
    lines << line + Grid.Cell(Kanal + 1, r);
  }
  return lines;
}

void TTabelle::ReportExportError(const QString& text) const {
  MessageBox(text, ShownHint(), TMsgType::Error, TMsgButtons::OK);
}

bool TTabelle::WriteTextFile(const QString& fileName) {
  // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as it
  // was.
  QSaveFile file(fileName);
  bool ok = file.open(QIODevice::WriteOnly);
  if (ok) {
    const QString text = TableLines(u';').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The text is encoded in the local 8-bit encoding, and every line, including the last, ends in
    // CR LF.
    ok = file.write(text.toLocal8Bit()) >= 0 && file.commit();
  }
  if (!ok)
    ReportExportError(Lang3("Die Datei \"%1\" kann nicht geschrieben werden.",
                            "The file \"%1\" cannot be written.",
                            "Impossible d'écrire le fichier « %1 ».")
                          .arg(QDir::toNativeSeparators(fileName)));
  return ok;
}

bool TTabelle::ExportText() {
  const QString name = SaveFileDialog(
      Lang3("Exportieren", "Export", "Exporter"),
      Lang3("Textdateien (*.txt)|*.TXT", "Text files (*.txt)|*.TXT", "Fichier texte (*.txt)|*.TXT"),
      QStringLiteral("TXT"), QString());
  // An empty name from a cancelled dialog writes nothing and returns false.
  return !name.isEmpty() && WriteTextFile(name);
}

void TTabelle::CopyToClipboard() {
  QApplication::clipboard()->setText(TableLines(u'\t').join(QStringLiteral("\r\n")) +
                                     QStringLiteral("\r\n"));
}

QString TTabelle::DesktopExportFile(const QString& extension) const {
  // The name is built from the hint and the element name, with ".." replaced by an underscore and
  // a fallback when nothing is left. The file goes into the Data folder under ExeDir.
  QString base = SafeFileName(Hint + u' ' + BauteilName).trimmed();
  base.replace(QStringLiteral(".."), QStringLiteral("_"));
  if (base.isEmpty()) base = QStringLiteral("Tabelle");
  return ExeDir + QStringLiteral("Data/") + base + u'.' + extension;
}

bool TTabelle::ExportToDesktop(const QString& extension) {
  const QString file = DesktopExportFile(extension);
  if (!WriteTextFile(file)) return false;
  // The written file stays in place even when it cannot be opened.
  if (OpenDocument(file)) return true;
  ReportExportError(Lang3("Für \"%1\" ist kein Programm zum Öffnen eingerichtet.",
                          "No application is set up to open \"%1\".",
                          "Aucune application n'est configurée pour ouvrir « %1 ».")
                        .arg(QDir::toNativeSeparators(file)));
  return false;
}

void TTabelle::MenuClick(int32_t tag) {
  switch (tag) {
    case tagExport: ExportText(); break;
    case tagCopy: CopyToClipboard(); break;
    case tagExcel:
      // Each generator entry first puts the table on the clipboard, then calls its own export.
      CopyToClipboard();
      ExportExcel();
      break;
    case tagWord:
      CopyToClipboard();
      ExportWord();
      break;
    case tagNotepad:
      CopyToClipboard();
      ExportNotepad();
      break;
    default: break;
  }
}

void TTabelle::HotkeyPressed(THotkey* hotkey) {
  switch (hotkey->Aktion) {
    case 1:
      // Without an OnAdd handler this hotkey does nothing.
      if (!OnAdd) break;
      OnAdd(*this);
      // Shows the row OnAdd logged right away.
      Grid.ShowLoggedRows();  // no display tick shows it outside a run
      break;
    case 2: ClearTable(); break;
    case 3: CopyToClipboard(); break;
    default: break;
  }
}

void TTabelle::HotkeyReleased(THotkey* hotkey) {
  // "= XLS", "= DOC", "= TXT" act as the menu's Excel, Word and Notepad entries.
  const int32_t action = hotkey->Aktion;
  // Aktion 4, 5 and 6 map to tagExcel, tagWord and tagNotepad; Aktion 5 gives 3 + 1 = tagWord.
  if (action >= 4 && action <= 6) MenuClick(tagExcel + action - 4);
}

// ---------------------------------------------------------------------------------------------
// Record and property dialog

void TTabelle::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // Only the height is stored; on reading, the element keeps its current width.
  WriteRawInt16(writer, int16_t(height()));
  WriteRawInt32(writer, int32_t(GridFont.Color));
  WriteRawInt32(writer, int32_t(GridColor));
  WriteRawInt16(writer, Kanal);
  for (int32_t c = 0; c < Kanal; ++c) writer.WriteString(Grid.Cell(c, 0));
  for (int32_t c = 0; c < Kanal; ++c) Formats[size_t(c)].WriteData(writer);
  // The channel widths come first, then the two stored clock widths, so ReadFromStream reads Kanal
  // + 2 widths.
  for (int32_t c = 0; c < Kanal; ++c) writer.WriteInteger(View->columnWidth(c));
  for (const int32_t width : FClockWidths) writer.WriteInteger(width);
  writer.WriteString(GridFont.Name);
  writer.WriteInteger(GridFont.Height);
  writer.WriteInteger(int32_t(TitleColor));
  writer.WriteString(WordTemplate);
  writer.WriteString(ExcelTemplate);
}

void TTabelle::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const int16_t h = ReadRawInt16(reader);
  const int32_t fontColor = ReadRawInt32(reader);
  const int32_t gridColor = ReadRawInt32(reader);
  const int16_t kanal = ReadRawInt16(reader);
  // A negative height or a channel count outside 1..kTableMaxChannels rejects the record.
  if (h < 0 || kanal < 1 || kanal > kTableMaxChannels) throw EReadError();
  QStringList headers;
  // From version 40 on, full header strings are stored. Older records hold short strings, four of
  // them before version 2, and the list is cut to kanal.
  if (version >= 40) {
    for (int32_t c = 0; c < kanal; ++c) headers << reader.ReadString();
  } else {
    const int32_t stored = version >= 2 ? kanal : 4;
    for (int32_t c = 0; c < stored; ++c) headers << ReadRawShortString(reader, 4);
    headers = headers.mid(0, kanal);
  }
  std::vector<TFormat> formats;
  std::vector<int32_t> widths;
  // Older records keep the current font, title colour and templates.
  TFont font = GridFont;
  TColor title = TitleColor;
  QString word = WordTemplate, excel = ExcelTemplate;
  if (version >= 40) {
    formats.resize(size_t(kanal));
    for (TFormat& f : formats) f.ReadData(reader);
    for (int32_t c = 0; c < kanal + 2; ++c) widths.push_back(reader.ReadInteger());
    font.Name = reader.ReadString();
    font.Height = reader.ReadInteger();
    title = TColor(reader.ReadInteger());
    word = reader.ReadString();
    excel = reader.ReadString();
  }

  SetBounds(Left(), Top(), width(), h);
  // A negative stored colour leaves the current one in place.
  if (fontColor >= 0) font.Color = TColor(fontColor);
  if (gridColor >= 0) GridColor = TColor(gridColor);
  // SetKanal runs before the headers and widths are applied, because it resets the clock headers
  // and column widths.
  SetKanal(kanal);
  for (int32_t c = 0; c < headers.size(); ++c) Grid.SetCell(c, 0, headers[c]);
  for (size_t c = 0; c < formats.size(); ++c) Formats[c] = formats[c];
  for (size_t c = 0; c < widths.size(); ++c) View->setColumnWidth(int(c), widths[c]);
  // The last two stored widths become FClockWidths. ApplyLook below then fits the clock columns to
  // at least those widths.
  if (!widths.empty()) FClockWidths = {widths[size_t(kanal)], widths[size_t(kanal) + 1]};
  GridFont = font;
  TitleColor = title;
  WordTemplate = word;
  ExcelTemplate = excel;
  ApplyLook();
}

int32_t TTabelle::EditProperties() {
  TElementDialog dialog(*this, 18060);
  TPropScrollbox& props = dialog.Props();
  TColor text = GridFont.Color, title = TitleColor;
  std::vector<QString> headers(static_cast<size_t>(Kanal));
  std::vector<int32_t> widths(static_cast<size_t>(Kanal));
  // Every edit goes to a local copy, and the element changes only if the dialog is accepted.
  std::array<TFormat, kTableMaxChannels + 1> formats = Formats;
  TFont font = GridFont;
  QString word = WordTemplate, excel = ExcelTemplate;
  for (int32_t c = 0; c < Kanal; ++c) {
    headers[size_t(c)] = Grid.Cell(c, 0);
    widths[size_t(c)] = View->columnWidth(c);
  }
  auto column = [](int32_t c) {
    return Translate(QStringLiteral("Spalte")) + u' ' + QString::number(c + 1);
  };
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  props.AddColorProp(Translate(QStringLiteral("Text")), text);
  dialog.AddBackground();
  props.AddColorProp(Translate(QStringLiteral("Titel")), title);
  props.AddCaptionProp(Translate(QStringLiteral("Überschrift")));
  for (int32_t c = 0; c < Kanal; ++c) props.AddEditProp(column(c), headers[size_t(c)], 140, 0);
  props.AddCaptionProp(Translate(QStringLiteral("Breite")));
  for (int32_t c = 0; c < Kanal; ++c) props.AddSpinProp(column(c), widths[size_t(c)], 64, 400, 10);
  props.AddCaptionProp(Translate(QStringLiteral("Format")));
  for (int32_t c = 0; c < Kanal; ++c) props.AddFormatProp(column(c), formats[size_t(c)]);
  props.AddCaptionProp(Translate(QStringLiteral("Schriftart")));
  props.AddFontNameProp(Translate(QStringLiteral("Schriftart")), font);
  props.AddCaptionProp(Translate(QStringLiteral("Vorlagen")));
  props.AddFileProp(QStringLiteral("MS-Word"), word, QStringLiteral("DOT"),
                    QStringLiteral("*.DOT"), 180, 0);
  props.AddFileProp(QStringLiteral("MS-Excel"), excel, QStringLiteral("XLT"),
                    QStringLiteral("*.XLT"), 180, 0);
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted()) {
    GridFont = font;
    GridFont.Color = text;
    TitleColor = title;
    Formats = formats;
    WordTemplate = word;
    ExcelTemplate = excel;
    for (int32_t c = 0; c < Kanal; ++c) {
      Grid.SetCell(c, 0, headers[size_t(c)]);
      View->setColumnWidth(c, widths[size_t(c)]);
    }
  }
  // The look is reapplied whatever the result.
  ApplyLook();
  return result;
}

void RegisterValueTableClasses() {
  RegisterElementClass<TTabelle>(QStringLiteral("TTabelle"));
}
