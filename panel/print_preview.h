#pragma once
// TPreviewDlg: the print preview shared by the front-panel window, the recorders and the
// instrument windows: a page in the printer's proportions on which the owner draws its
// printout, with a zoom bar, headline and comment editor (TprTextDlg), printer setup and three
// options. The image can be dragged on the page.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "platform/basic_types.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QScrollBar;
class TCanvas;
class TPreviewDlg;

// Results of the preview besides OK (1) and Cancel (2).
inline constexpr int PreviewResultPrint = 6;

class TprTextDlg : public QDialog {
 public:
  explicit TprTextDlg(QWidget* parent);
  QLineEdit* HeadlineEdit;  // at most 40 characters
  QPlainTextEdit* Memo1;
  QPushButton* OKBtn;  // result 1
  QString Headline() const;
  QStringList Lines() const;
  void SetText(const QString& headline, const QStringList& lines);

 private:
  QLabel* FHeadLabel;
  QLabel* FMemoLabel;
};

// The white page area; the owner paints the printout on it through OnPaint.
class TPreviewPaintBox : public QWidget {
 public:
  explicit TPreviewPaintBox(TPreviewDlg* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TPreviewDlg* FOwner;
};

class TPreviewDlg : public QDialog {
 public:
  // printer: the printer the page proportions come from and the setup dialog edits; owned by
  // the caller and alive as long as the dialog.
  TPreviewDlg(QWidget* owner, QPrinter* printer);
  ~TPreviewDlg() override;

  QWidget* pvPanel;
  QWidget* Paper;
  TPreviewPaintBox* pvPaintBox;
  QPushButton* TextBtn;
  QPushButton* BitBtn1;  // printer setup
  QCheckBox* CB_SW;
  QGroupBox* GroupSize;
  QScrollBar* ZoomScroller;  // 0..200
  QCheckBox* CB_Mitte;
  QCheckBox* cb_Hintergrund;
  QPushButton* PrintBtn;   // result 6
  QPushButton* CancelBtn;  // result 2
  QPushButton* OKBtn;      // result 1
  TprTextDlg* TextDlg;
  QPrinter* Printer;

  // Draws the printout on the paint box's canvas (called from its paint).
  std::function<void(TPreviewDlg* sender, TCanvas& canvas)> OnPaint;
  std::function<void(TPreviewDlg* sender)> OnBeschriftungChange;
  std::function<void(TPreviewDlg* sender)> OnZoomChange;

  TPoint ImagePos;  // image position in the preview, paint-box pixels
  bool Dragging = false;
  TPoint LastMouse;

  // Shows the zoom position without announcing it as the user's change.
  void SetZoomPosition(int32_t position);
  // Runs the dialog, then lets go of the handlers, which may hold the caller's locals.
  int Run();
  // The printer as the user set it up: its place in the printer list (-1 when it is not
  // listed) and its orientation (0 portrait, 1 landscape).
  int32_t PrinterIndex() const;
  int32_t Orientation() const;

  // Asks for the printout to be drawn again.
  void Repaint();
  // Sizes the page to the printer's proportions inside pvPanel.
  void LayoutPaper();
  void SetupPrinter();
  void EditText();
  void TranslateCaptions();

  // Mouse on the paint box: a press unchecks "Seitenmitte" and starts dragging the image.
  void PaintBoxMouseDown(TPoint p);
  void PaintBoxMouseMove(TPoint p);
  void PaintBoxMouseUp();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateCaption();
  QLabel* FMinLabel;
  QLabel* FMaxLabel;
};
