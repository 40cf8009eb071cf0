#pragma once
// TSchalterDlg: the switch element's own properties dialog: display kind, stock model and
// colour with rotation, gradient face, user pictures, plastic lamp, preset state, hint and
// the element's hotkeys, each kind with a blinking preview.
#include <QDialog>
#include <QImage>
#include <vector>

#include "core/hotkey.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TColorShape;
class TGradBtn;
class TIAgaloLED;
class TSchalter;

class TSchalterDlg : public QDialog {
 public:
  explicit TSchalterDlg(QWidget* parent = nullptr);

  // Fills the controls from the element; StoreTo writes them back (the dialog's OK).
  void LoadFrom(TSchalter& element);
  void StoreTo(TSchalter& element);

  QGroupBox* GroupBox1;
  QComboBox* TypCombo;
  QGroupBox* GB_Bitmap;
  QComboBox* Typ;
  QComboBox* Farbe;
  QLabel* Image1;
  QPushButton* BitBtn1;  // a quarter turn counter-clockwise
  QPushButton* BitBtn2;  // a quarter turn clockwise
  QGroupBox* GB_Button;
  QGroupBox* GroupBox3;
  QLineEdit* Text;
  QFontComboBox* cbFontName;
  QComboBox* cbFontSize;
  QToolButton* BoldBtn;
  QToolButton* ItalicBtn;
  QToolButton* UnderlineBtn;
  QToolButton* StrikeoutBtn;
  QComboBox* cbFontFX;
  TColorShape* FontColShape;
  QGroupBox* GroupBox2;
  TColorShape* VonColShape;
  QComboBox* cbVerlauf;
  TColorShape* bisColShape;
  QGroupBox* GroupBox5;
  TGradBtn* GradBtn1;
  QGroupBox* GB_Btmap3;
  QPushButton* BitBtn3;
  QPushButton* BitBtn4;
  QCheckBox* cb_Transparent;
  QPushButton* BitBtn5;
  QPushButton* BitBtn6;
  QLabel* Image2;
  QGroupBox* GB_Plastik;
  QGroupBox* GroupBox7;
  TColorShape* PlastikColShape;
  QComboBox* CB_Form;
  QComboBox* cbWinkel;
  QSpinBox* SE_Rand;
  QGroupBox* GroupBox8;
  TIAgaloLED* Lampe;
  QGroupBox* DefaultBox;
  QRadioButton* RB_DefOn;
  QRadioButton* RB_DefOff;
  QGroupBox* GB_Hint;
  QLineEdit* HintEdit;
  QCheckBox* cb_Editierbar;
  QPushButton* HotBtn;
  QPushButton* Button1;
  QPushButton* Button2;
  QTimer* VorschauTimer;

  uint8_t Drehung = 0;  // the rotation the dialog shows and hands back
  QImage BitmapEin;     // the user pictures of kind 2
  QImage BitmapAus;
  bool PreviewOn = false;  // the blinking preview state

  // Shows the group box of display kind `kind` and starts the preview timer for 0, 2 and 3.
  void KindChanged(int kind);
  // Toggles the preview state and redraws the preview of the visible kind.
  void PreviewTick();
  void UpdatePreview();
  // Loads the user picture for the off (tag 0) or on (tag 1) state from a file.
  void LoadPicture(int tag);

 protected:
  bool event(QEvent* event) override;

 private:
  void TranslateCaptions();
  void FaceFontChanged();
  void ShowHelp();

  std::vector<THotkey*> FHotkeys;
  const QStringList* FAktionen = nullptr;
};
