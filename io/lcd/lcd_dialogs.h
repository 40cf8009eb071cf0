#pragma once
// The LCD device's configuration form: port, display type, 256 screens and their inserts with a
// live preview, and the number format of one insert.
#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "io/lcd/lcd_screen.h"
#include "platform/colors.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TPinEdit;

// The preview: the selected screen's inserts in the display's characters.
class TLCDPreview : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QWidget*)> OnPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (OnPaint) OnPaint(this);
  }
};

class TLCDDlg : public QDialog {
 public:
  explicit TLCDDlg(QWidget* parent = nullptr);
  ~TLCDDlg() override;

  // The selected screen (none while no screen is chosen) and its selected insert.
  TLCDScreen* CurrentScreen();
  TInsert* CurrentInsert();
  void Refresh();
  void ShowInsert(TInsert& insert);
  void AddInsert();
  void DeleteInsert();
  // Opens the format dialog on the selected insert.
  void EditFormat();
  // The compact or the wide width, with the pin editor.
  void SetWide(bool wide);
  bool Wide() const { return FWide; }
  // Shows the run-time check box, checked as the flag is; OK stores it back into the flag.
  void AddRuntimeAdjustable(bool& runtimeAdjustable);
  // The characters of the selected screen as the preview draws them, by line: the text of
  // each column the display has, blank where nothing is drawn.
  std::array<QString, 4> PreviewText();
  static constexpr TColor PreviewColor = 0x82FDC2;

  QLabel* FeldTitel;
  QLineEdit* PortEdit;
  QRadioButton* LPT1Btn;
  QRadioButton* LPT2Btn;
  QRadioButton* AndereBtn;
  QRadioButton* NoneBtn;
  QComboBox* TypeCombo;
  QGroupBox* gb_Screen;
  QComboBox* cbScreen;
  QCheckBox* cb_clearOnStop;
  QCheckBox* cb_RuntimeEdit;
  QGroupBox* gbDisplay;
  TLCDPreview* PaintBox1;
  QListWidget* lbKinds;
  QPushButton* AddBtn;
  QPushButton* DelBtn;
  QGroupBox* gbProgramm;
  QListWidget* lbProgramm;
  QLabel* ParamLabel;
  QLabel* ZeileLabel;
  QLabel* SpalteLabel;
  QSpinBox* seZeile;
  QSpinBox* seSpalte;
  QLineEdit* TextEdit;
  QComboBox* cbKanal;
  QPushButton* FormatBtn;
  QPushButton* OptionsBtn;
  QPushButton* OKBtn;
  QPushButton* Button2;
  QWidget* Panel1;
  TPinEdit* PinEdit;
  // The display type the preview shows.
  int32_t DisplayType = 11;
  std::array<std::unique_ptr<TLCDScreen>, 256> Screens;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void PaintPreview(QWidget* box);
  void SetPortText(const QString& text, bool editable);
  int32_t CompactWidth() const;
  int32_t WideWidth() const;

  bool FWide = false;
  bool FShowing = false;  // ShowInsert sets the editors without storing back
  bool* FRuntimeAdjustable = nullptr;
};

class TLCDFormatDLG : public QDialog {
 public:
  explicit TLCDFormatDLG(QWidget* parent = nullptr);
  // Shows the insert's format with the controls its kind uses; the digits reach the display's
  // column count for %BAR and STRING, 8 otherwise.
  void Load(const TInsert& insert, int32_t displayType);
  void Store(TInsert& insert) const;

  QGroupBox* FormatGroup;
  QLabel* DigitsLabel;
  QLabel* DecimalsLabel;
  QSpinBox* seStellen;
  QSpinBox* seNachkomma;
  QLabel* HighLabel;
  QLabel* LowLabel;
  QLineEdit* HighEdit;
  QLineEdit* LowEdit;
  QCheckBox* cbSign;
  QCheckBox* cbNoLeadingZeros;
  QCheckBox* cbRight;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};
