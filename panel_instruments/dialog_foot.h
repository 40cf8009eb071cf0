#pragma once
// The foot of an element's own settings dialog: the hint text, the check box that lets the
// properties be edited at run time, and OK and Cancel, with their texts in the current language.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

struct TDialogFoot {
  // Makes the widgets as children of dialog; OK ends it with 1, Cancel with 2.
  explicit TDialogFoot(QDialog& dialog);

  QGroupBox* HintBox;
  QLineEdit* HintEdit;
  QCheckBox* Editable;
  QPushButton* Ok;
  QPushButton* Cancel;
  // The check box on the left, OK and Cancel on the right: for the dialog's own layout.
  QHBoxLayout* Buttons;
};
