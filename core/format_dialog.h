#pragma once
// The dialog that edits a TFormat: the kind, its digit counts, leading-zero suppression, the
// plus sign and the frame texts, with a minimum and maximum example of the result.
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFormatDlg : public QDialog {
 public:
  explicit TFormatDlg(QWidget* parent = nullptr);

  // The kind bit and the leading-zero bit being edited (TFormat::Flags).
  uint8_t Flags = 0;

  QRadioButton* FixedBtn;
  QRadioButton* FloatBtn;
  QRadioButton* HexBtn;
  QRadioButton* BinBtn;
  QRadioButton* ExpBtn;
  QRadioButton* UnformBtn;
  QSpinBox* VK;        // fixed: digits before the comma
  QSpinBox* NK;        // fixed: digits after the comma
  QSpinBox* fStellen;  // the other kinds: number of digits
  QCheckBox* Zero;     // suppress leading zeros (bit 2)
  QCheckBox* cbPlus;
  QLineEdit* PrefixEdit;
  QLineEdit* SuffixEdit;
  QLabel* von;  // minimum example
  QLabel* bis;  // maximum example
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // Redraws both examples from the current settings.
  void DoBereich();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void KindChosen(uint8_t kind);
  QRadioButton* KindButton(uint8_t kind) const;
};
