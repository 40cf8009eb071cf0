#pragma once
// TTabelle: the value table element. A header row and one row per logged sample: one column
// per channel (1 to 16), then a time and a date column. Its component appends the rows.
//
// The rows live in a table model over column arrays of texts (TTableGrid), shown by one table
// view; a full table of 30,000 rows x 18 columns is 18 reserved arrays, not half a million
// widgets or items. Texts that repeat from row to row (time and date) share their storage.
//
// The exports write the table text (";" between the cells in a file, TAB on the clipboard).
// The office-program and editor exports write the text into a file of the program's "Data"
// folder and open it with the desktop's default application; nothing runs through a shell.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/number_format.h"
#include "panel/element.h"
#include "platform/canvas.h"

class QMenu;
class QTableView;

// Rows the table holds at most, its header row included.
inline constexpr int32_t kTableMaxRows = 30000;
inline constexpr int32_t kTableMaxChannels = 16;

// The grid: row 0 is the header row, rows 1.. hold the logged samples; RowCount() counts
// both, as the element's operations count them.
class TTableGrid : public QAbstractTableModel {
 public:
  int32_t ColCount() const { return int32_t(FColumns.size()); }
  int32_t RowCount() const { return FRows + 1; }
  // Columns beyond the new count are dropped, new ones are empty.
  void SetColCount(int32_t n);
  // Keeps the header row and rows 1 .. n - 1.
  void SetRowCount(int32_t n);
  // One empty row at the end.
  void AppendRow();
  QString Cell(int32_t col, int32_t row) const;
  void SetCell(int32_t col, int32_t row, const QString& text);
  // Room for every row a full table holds, so appending never moves the columns.
  void Reserve();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<QString> FHeader;
  std::vector<std::vector<QString>> FColumns;  // data rows 1.. at index row - 1
  int32_t FRows = 0;
};

class TTabelle : public TFP_Element {
 public:
  TTabelle();
  ~TTabelle() override;
  void Create() override;

  int16_t Kanal = 1;
  TTableGrid Grid;
  QTableView* View = nullptr;  // owned as a child widget
  QMenu* PopupMenu = nullptr;
  std::array<TFormat, kTableMaxChannels + 1> Formats;
  std::function<void(TTabelle&)> OnAdd;
  QString WordTemplate;
  QString ExcelTemplate;
  TFont GridFont;
  TColor TitleColor = clBtnFace;  // the header row
  TColor GridColor = clWhite;

  void SetKanal(int16_t value);
  void ClearTable();
  TTableGrid& GetGrid() { return Grid; }
  TFormat& GetFormat(int32_t column) { return Formats[size_t(column)]; }
  // Scrolls so that the last row is the bottom visible row.
  void ShowLastRow();

  // The table's lines with the separator between cells (Algorithms: "Table text").
  QStringList TableLines(QChar separator) const;
  // Save dialog, then the file; false when cancelled or not written (reported).
  bool ExportText();
  // Writes the lines, each ended by CR LF, whole or not at all; false (reported) on failure.
  bool WriteTextFile(const QString& fileName);
  void CopyToClipboard();
  // The file the desktop exports write: "Data" folder, hint and designation, the extension.
  QString DesktopExportFile(const QString& extension) const;
  // Writes that file and opens it with the desktop's default application; false (reported)
  // when the file cannot be written or nothing opens it.
  bool ExportToDesktop(const QString& extension);
  bool ExportExcel() { return ExportToDesktop(QStringLiteral("csv")); }
  bool ExportWord() { return ExportToDesktop(QStringLiteral("txt")); }
  bool ExportNotepad() { return ExportToDesktop(QStringLiteral("txt")); }

  // Pop-up menu tags: 1 export, 2 copy, 3 Excel, 4 Word, 5 Notepad.
  void MenuClick(int32_t tag);
  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetHintergrundFarbe(TColor value) override;

  // Opens a local file with the desktop's default application; true when something took it.
  // QDesktopServices unless a test puts its own opener here.
  static std::function<bool(const QString& fileName)> OpenDocument;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ApplyLook();
  void ReportExportError(const QString& text) const;
};

void RegisterValueTableClasses();
