#pragma once
// TPanelDlg: the frame and background dialog every element opens for its border, bevels,
// colours and transparency, with a live preview of the frame.
#include <QDialog>
#include <QFrame>

#include "panel/element.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFramePreview;

// A clickable colour field.
class TColorShape : public QFrame {
 public:
  explicit TColorShape(QWidget* parent);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TColor FColor = clWhite;
};

class TPanelDlg : public QDialog {
 public:
  explicit TPanelDlg(QWidget* parent = nullptr);

  QGroupBox* GroupRand;
  QSpinBox* se_Border;
  QComboBox* cb_Outer;
  QComboBox* cb_Inner;
  QSpinBox* se_Bevel;
  QGroupBox* GroupRandfarbe;
  TColorShape* ColorShape;
  QRadioButton* rb_Individuell;
  QRadioButton* rb_Anpassen;
  QGroupBox* GroupHintergrund;
  TColorShape* BK_Shape;
  QRadioButton* rb_BK_Individuell;
  QRadioButton* rb_BK_Anpassen;
  QGroupBox* GroupVorschau;
  TFramePreview* VorschauPanel;
  QCheckBox* cb_Transparent;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // Fills the controls from settings, runs the dialog with captionSuffix appended to its own
  // caption (restored afterwards) and, when confirmed, stores the controls back; true then.
  bool Execute(TFrameSettings& settings, const QString& captionSuffix);

  void UpdatePreview();
  void TranslateCaptions();

 protected:
  bool event(QEvent* event) override;

 private:
  void TransparentChanged();
  QLabel* FBorderLabel;
  QLabel* FOuterLabel;
  QLabel* FInnerLabel;
  QLabel* FBevelLabel;
};

// The program-wide dialog, created on first use.
TPanelDlg& PanelDlg();
// Lets every element's EditFrame use the dialog.
void InstallFrameDialog();
