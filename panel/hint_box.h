#pragma once
// THintBox: the light yellow box with a shadow that the front-panel window and the main window
// show near the mouse for the element or component under it.
#include <QStringList>
#include <QWidget>

class TCanvas;

class THintBox : public QWidget {
 public:
  // Hidden and disabled; text in Arial, 12 px high.
  explicit THintBox(QWidget* parent);

  QString HintText() const { return FText; }
  // A changed text is split at carriage returns (one trailing return ignored) and the box is
  // sized to it: widest line + 7 wide, 5 + the line heights high.
  void SetHintText(const QString& text);
  QStringList Lines() const { return FLines; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Paint(TCanvas& canvas);
  void SetupFont(TCanvas& canvas) const;

  QString FText;
  QStringList FLines;
};
