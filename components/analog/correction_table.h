#pragma once
// The correction table: a characteristic of (input, output) points through which the component
// maps its input, interpolating linearly between the points and extrapolating along the first
// and last segments; and the dialog that edits the points.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "components/analog/analog_base.h"
#include "platform/basic_types.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TReader;
class TWriter;

struct TKorrekturwert {
  Extended Input = 0;
  Extended Output = 0;
};

// Points in ascending order of their input (SetPoint alone may break the order).
class TKorrekturwerte {
 public:
  // The two points (0, 0) and (1, 1).
  TKorrekturwerte();

  int32_t Count() const { return int32_t(FPoints.size()); }
  const TKorrekturwert& Point(int32_t index) const { return FPoints[size_t(index)]; }

  // Appends the point, then sorts.
  void AddPoint(Extended input, Extended output);
  // Exchange sort by input: for each i, each later j whose input is below i's is swapped with
  // it. Points of equal input are never swapped with each other.
  void Sort();
  // Overwrites the point without sorting; nothing for an index outside the list.
  void SetPoint(int32_t index, Extended input, Extended output);
  // Nothing for an index outside the list.
  void DeletePoint(int32_t index);
  // Back to (0, 0) and (1, 1).
  void Reset();
  // The first point whose input is x or more; the last index when there is none (-1 for an
  // empty table).
  int32_t FindIndex(Extended x) const;
  // The other table's points added one by one in its order.
  void Assign(const TKorrekturwerte& other);
  // Linear interpolation between neighbouring points, extrapolation beyond the ends. A table
  // read with fewer than two points passes x through (none) or gives its one output; a
  // segment of two equal inputs gives the output of its upper point.
  Extended Interpolate(Extended x) const;
  // Integer count, then input and output of each point as 80-bit floats.
  void WriteToStream(TWriter& writer) const;
  // Replaces the points with those read, added one by one (so the result is sorted). Throws
  // EReadError for a negative count or one the stream cannot hold; the table is unchanged then.
  void ReadFromStream(TReader& reader);

 private:
  std::vector<TKorrekturwert> FPoints;
};

// The table as a record field.
inline void WriteStoredField(TWriter& writer, const TKorrekturwerte& table) {
  table.WriteToStream(writer);
}
inline void ReadStoredField(TReader& reader, TKorrekturwerte& table) {
  table.ReadFromStream(reader);
}

class TBTKorrekturtabelle : public TBTStoredFields<TBTAnalog, TBTKorrekturtabelle> {
 public:
  enum : int32_t { InE };
  enum : int32_t { OutA };
  TBTKorrekturtabelle();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  // The table dialog; OK takes its points and the run-time flag.
  int32_t EditProperties() override;

  TKorrekturwerte Table;
  // The inherited record, then the table record.
  auto StoredFields() { return std::tie(Table); }
};

// The editor of a table of points.
class TKorrekturtabelleDlg : public QDialog {
 public:
  static constexpr int32_t HelpContextId = 18410;

  explicit TKorrekturtabelleDlg(QWidget* parent = nullptr);

  // 1 after OK, 2 after Cancel (also by Escape or closing the window).
  void reject() override;

  TKorrekturwerte Table;
  bool AllowCopy = false;

  QTableWidget* Grid;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLineEdit* E_Edit;
  QLabel* Label2;
  QLineEdit* A_Edit;
  QToolButton* ChangeBtn;
  QToolButton* AddBtn;
  QToolButton* DeleteBtn;
  QToolButton* DeleteAllBtn;
  QLabel* Label3;
  QCheckBox* cb_RuntimeEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void TranslateCaptions();
  // Shows the points, selects the row where the input field's value belongs.
  void RefreshGrid();
  void UpdateButtons();
  // The selected grid row counted with the header row: point i is row i + 1; 0 for none.
  int32_t SelectedRow() const;
  void SelectRow(int32_t row);

  void GridClick();
  void E_EditChange();
  void A_EditChange();
  // Both take the pair only as two numbers; otherwise the refusal every number row gives is
  // shown and the table stays as it was.
  void AddBtnClick();
  void ChangeBtnClick();
  void DeleteBtnClick();
  void DeleteAllBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Set while the program itself moves the selection, which is no click.
  bool FSelecting = false;
};

void RegisterCorrectionTableClasses();
