#pragma once
// TProjektor: a slide projector showing picture n of a list of picture files, the list edited
// in TProjektor_Dlg. Pictures are only read as image files; one that is missing or does not
// decode hides the picture.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <cstdint>

#include "panel/element.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TProjektor : public TFP_Element {
 public:
  void Create() override;

  int32_t PictureIndex() const { return FPictureIndex; }
  // 0 or less hides the picture; above the number of pictures selects the last one. The
  // element's width follows the picture's aspect ratio at its height.
  void SetPictureIndex(int32_t value);
  // The picture shown; null when hidden.
  const QImage& Image() const { return FImage; }

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  QStringList Pictures;

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  int32_t FPictureIndex = 0;
  QImage FImage;
};

class TProjektor_Dlg : public QDialog {
 public:
  explicit TProjektor_Dlg(QWidget* parent);

  void FormShow();
  void AddBtnClick();
  void DelBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void GridSelectCell(int32_t row);
  void RefreshGrid();
  void UpdateButtons();
  // The grid row selected (1 = the first picture).
  int32_t SelectedRow() const;
  int exec() override;

  QStringList Pictures;
  QGroupBox* GroupBox3;
  QPushButton* AddBtn;
  QPushButton* DelBtn;
  QPushButton* UpBtn;
  QPushButton* DownBtn;
  QTableWidget* Grid;
  QGroupBox* GroupBox1;
  QLabel* Image1;
  QLineEdit* HintEdit;
  QCheckBox* cb_Editierbar;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  bool event(QEvent* event) override;

 private:
  void SetLanguage();
  void ShowPicture(int32_t row);
  void SelectRow(int32_t row);
};

void RegisterProjectorClasses();
