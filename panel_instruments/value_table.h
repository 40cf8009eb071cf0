#pragma once
// TTabelle: the value table element. A header row and one row per logged sample: one column
// per channel (1 to 16), then a time and a date column. Its component appends the rows.
//
// The rows live in a table model over column arrays of texts (TTableGrid), shown by one table
// view; a full table of 30,000 rows x 18 columns is 18 reserved arrays, not half a million
// widgets or items. Texts that repeat from row to row (time and date) share their storage.
// The run cycle only logs a row's values into room reserved at the run's start; they become
// texts when the grid is next read or shown (the display tick), so adding a row allocates
// nothing in the cycle.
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

// A row as the cycle logs it: the channel values as read, and the time (Now()).
struct TLoggedRow {
  double Time = 0;
  int32_t Count = 0;         // channel values, columns 0 .. Count - 1
  uint32_t TextColumns = 0;  // bit c: column c was read as text (its text is kept aside)
  std::array<double, kTableMaxChannels> Numbers{};
};

// The grid: row 0 is the header row, rows 1.. hold the logged samples; RowCount() counts
// both, as the element's operations count them. Every operation first turns the logged rows
// into texts, so that it sees them in the order they came.
class TTableGrid : public QAbstractTableModel {
 public:
  using TFormats = std::array<TFormat, kTableMaxChannels + 1>;
  // The formats of the channel columns, which make the logged values texts.
  explicit TTableGrid(const TFormats& formats) : FFormats(formats) {}

  int32_t ColCount() const { return int32_t(FColumns.size()); }
  int32_t RowCount();
  // Columns beyond the new count are dropped, new ones are empty.
  void SetColCount(int32_t n);
  // Keeps the header row and rows 1 .. n - 1.
  void SetRowCount(int32_t n);
  // The header row and one empty row; rows logged and not yet shown are dropped.
  void Clear();
  // One empty row at the end.
  void AppendRow();
  QString Cell(int32_t col, int32_t row);
  void SetCell(int32_t col, int32_t row, const QString& text);
  // Room for every row a full table holds, so that neither logging nor showing a row moves
  // the storage.
  void Reserve();

  // Logs a row of `count` channel values in the cycle; nullptr when the table is full. The
  // caller fills the numbers, LogText the texts of unformatted columns. Nothing allocates
  // while the reserved room lasts.
  TLoggedRow* LogRow(int32_t count, double time);
  void LogText(TLoggedRow& row, int32_t col, QString text);
  // The logged rows become rows of texts, each as the table has always added a row: a new
  // last row unless row 1 is still empty, the channels in their column formats, the time
  // and the date; nothing beyond the 30,000 rows of a full table.
  void ShowLoggedRows();
  // Called when logged rows were shown (the element scrolls to the last row).
  std::function<void()> OnRowsShown;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The cell as stored, without showing logged rows first (nothing for a cell outside).
  const QString* Stored(int32_t col, int32_t row) const;
  void AppendStoredRow();
  void StoreCell(int32_t col, int32_t row, const QString& text);

  const TFormats& FFormats;
  std::vector<QString> FHeader;
  std::vector<std::vector<QString>> FColumns;  // data rows 1.. at index row - 1
  int32_t FRows = 0;
  std::vector<TLoggedRow> FLogged;
  std::vector<QString> FLoggedTexts;  // the texts of the logged rows, in row and column order
  // The time and date texts of the last row shown, kept so that rows within one second
  // share them.
  int64_t FTextSecond = -1;
  QString FTimeText, FDateText;
};

class TTabelle : public TFP_Element {
 public:
  TTabelle();
  ~TTabelle() override;
  void Create() override;

  int16_t Kanal = 1;
  TTableGrid::TFormats Formats;
  TTableGrid Grid{Formats};
  QTableView* View = nullptr;  // owned as a child widget
  QMenu* PopupMenu = nullptr;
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
  QStringList TableLines(QChar separator);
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
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ApplyLook();
  // Shows the time and date columns at least as wide as their heading and texts need.
  void FitClockColumns();
  void ReportExportError(const QString& text) const;

  // The widths the record holds for the time and date columns: what they had before they were
  // fitted, and what a user's drag gives them. Fitting a column never changes the record.
  std::array<int32_t, 2> FClockWidths{64, 64};
  bool FFittingClocks = false;
};

void RegisterValueTableClasses();
