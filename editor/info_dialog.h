#pragma once
// TInfoDlg, the info box: the title picture, the maker's address and a web link. Without its
// border it is the splash picture at start.
#include <QDialog>

class QLabel;
class QPushButton;

class TInfoDlg : public QDialog {
 public:
  explicit TInfoDlg(QWidget* parent = nullptr);
  // Loads the title picture; the picture panel takes its size.
  void LoadTitle(const QString& fileName);
  void ShowAsSplash();

  QLabel* Titel;
  QLabel* L_Adresse;
  QLabel* WebLabel;
  QPushButton* OKBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Arrange();
};
