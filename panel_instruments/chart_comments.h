#pragma once
// Comment labels on the recorder chart: a white label naming a point of the plot area, joined
// to it by a leader line. Labels are anchored in chart units (their top-left corner and the
// commented point), so they follow zoom and scrolling; the plot area (TRaster) owns them.
// A label is dragged with any mouse button and edited or deleted in TKommentarDlg; a deleted
// label is freed later by the plot area's timer, never inside its own event.
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <functional>

#include "platform/basic_types.h"
#include "platform/canvas.h"

class QLineEdit;
class QPushButton;
class QGroupBox;

class TKommentar : public QLabel {
 public:
  explicit TKommentar(QWidget* parent);

  std::function<void(TKommentar*)> OnPosChange;  // moved or edited
  std::function<void(TKommentar*)> OnDelete;     // asks to be deleted
  Extended LabelX = 0, LabelY = 0;  // chart position of the top-left corner
  Extended PointX = 0, PointY = 0;  // the commented point
  bool Dragging = false;
  bool DblClickGuard = false;  // the next mouse move ends any drag instead of moving
  bool Deleted = false;

  const TFont& LabelFont() const { return FFont; }
  void SetLabelFont(const TFont& font);
  // The edit dialog for this label (a double click opens it).
  void Edit();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TFont FFont;
  QPoint FDragStart;  // global mouse position at the press
};

class TKommentarDlg : public QDialog {
 public:
  explicit TKommentarDlg(QWidget* owner);

  double PointX = 0, PointY = 0;
  TFont* LabelFont = nullptr;  // the label's own font, edited in place by the font button

  QGroupBox* GroupBox1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* xEdit;
  QLineEdit* yEdit;
  QLineEdit* KommentarEdit;
  QPushButton* defaultBtn;
  QPushButton* FontBtn;
  QPushButton* BitBtn1;  // result 5: delete the label
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

  void Localize();
  void FormShow();
  // Both edits into PointX and PointY (an edit left as it was shown keeps its value whole);
  // false, after the refusal every number row gives was shown, when one of them is no number a
  // double holds, with both values unchanged.
  bool ReadPoint();
  void defaultBtnClick();
  void FontBtnClick();
  // OK closes only with two numbers in the edits.
  void done(int result) override;

  // Modal results of the delete and cancel buttons (OK is 1).
  static constexpr int DeleteResult = 5;
  static constexpr int CancelResult = 2;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The texts FormShow put into xEdit and yEdit.
  QString FShownX, FShownY;
};
