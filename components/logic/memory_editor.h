#pragma once
// The memory-content editor of the RAM and ROM components: a grid of the bytes in hexadecimal,
// binary or decimal form over a table model (one row per 8 bytes, or per byte in the binary
// view; no widget per cell), with the size, a fill byte, and the content files.
#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QTableView>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class THexEditor;

// The result of reading a content file: the bytes taken, or why the file could not be read.
struct THexImport {
  int32_t Count = 0;
  QString Error;  // empty when the file was read
  bool Ok() const { return Error.isEmpty(); }
};

// Reads a content file (found with FindDataFile) into buffer: cleared to 0, then one byte per
// pair of upper-case hex digits in each line, up to the buffer's size. A file that cannot be
// found or opened leaves the buffer as it was.
THexImport ImportHexContent(const QString& name, std::span<uint8_t> buffer);
// One line per byte: two upper-case hex digits and CR LF. Written whole or not at all; the
// error text when it failed.
std::optional<QString> ExportHexContent(const QString& path, std::span<const uint8_t> bytes);

class THexModel : public QAbstractTableModel {
 public:
  explicit THexModel(THexEditor& editor) : FEditor(editor) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Takes the cell through the editor's check; false (and nothing stored) when invalid.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void CellChanged(int row, int column);

 private:
  THexEditor& FEditor;
};

// The grid: a cell with an invalid text keeps the cursor.
class THexGrid : public QTableView {
 public:
  explicit THexGrid(QWidget* parent) : QTableView(parent) {}
  // Hands the open cell editor's text to the model (the cell is taken) and closes it.
  void CommitEditor();
  bool Refused = false;  // set by the model when the cell being left was invalid

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

class THexEditor : public QDialog {
 public:
  static constexpr int32_t MaxSize = 65536;

  explicit THexEditor(QWidget* parent = nullptr);

  uint8_t ViewMode = 0;  // 0 hexadecimal, 1 binary, 2 decimal
  std::array<uint8_t, MaxSize> Buffer{};
  int32_t Size = 1024;
  int32_t TopAddress = 0;
  bool Updating = false;
  int32_t HelpId = 0;

  QLabel* Label1;
  QComboBox* cb_Groesse;
  THexGrid* HexGrid;
  QGroupBox* GroupBox1;
  QRadioButton* RB_Hex;
  QRadioButton* RB_Bin;
  QRadioButton* RB_Dez;
  QLabel* Label2;
  QSpinBox* SE_Fill;
  QPushButton* Button5;
  QPushButton* Button3;
  QPushButton* Button4;
  QLabel* L_Bin;
  QGroupBox* GroupBox2;
  QCheckBox* CB_AutoLoad;
  QLineEdit* E_Datei;
  QToolButton* E_DateiBrowse;
  QPushButton* Button1;
  QPushButton* Button2;
  QCheckBox* cb_RuntimeEdit;

  void ShowContents();
  void TranslateCaptions();
  // Checks the radio button of ViewMode and runs its click handler.
  void CheckViewButton();
  // The grid's rows including the header row.
  int32_t GridRowCount() const;
  // The text shown in a cell of the grid (1-based rows and columns as in the grid; row 0 and
  // column 0 are the headers).
  QString CellText(int32_t row, int32_t column) const;

  // Checks the text for the current view; the normalised text when valid.
  std::optional<QString> ValidateCell(const QString& text) const;
  // Takes a cell's text (grid row and column from 1): false after the warning for an invalid
  // one. Nothing happens while Updating is set.
  bool TakeCell(int32_t row, int32_t column, const QString& text);
  // The text an invalid cell was left with, shown until it is corrected.
  const QString* PendingText(int32_t row, int32_t column) const;

  // The handlers.
  void RB_HexClick();
  void HexGridDblClick(const QModelIndex& index);
  void cb_GroesseChange(int index);
  void Button5Click();
  void Button3Click();
  void Button4Click();

  // Reads a content file into the first Size bytes of Buffer.
  THexImport ImportHexFile(const QString& name);
  void ExportHexFile();

  static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
  static bool IsHexLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('F'); }
  static bool IsHexDigit(QChar c) { return IsDigit(c) || IsHexLetter(c); }
  static int32_t HexDigitValue(QChar c);
  static int32_t HexToInt(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  bool event(QEvent* event) override;

 private:
  // The address of a grid cell (row and column from 1).
  int32_t CellAddress(int32_t row, int32_t column) const;
  void FormClose();

  THexModel* FModel;
  int32_t FPendingRow = -1;
  int32_t FPendingColumn = -1;
  QString FPendingText;
  bool FWarning = false;
  bool FClosed = false;
};
