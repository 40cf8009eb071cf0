#pragma once
// Records the paint events a widget receives, for tests of what repaints and where.
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class TPaintEvents : public QObject {
 public:
  explicit TPaintEvents(QWidget& widget) : Widget(&widget) { widget.installEventFilter(this); }
  ~TPaintEvents() override {
    if (Widget) Widget->removeEventFilter(this);
  }

  int Count() const { return static_cast<int>(Rects.size()); }
  void Clear() {
    Rects.clear();
    Painted = QRegion();
  }

  // Since the last Clear: each event's rectangle in order, and all the area painted.
  QList<QRect> Rects;
  QRegion Painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      const QRegion& region = static_cast<QPaintEvent*>(e)->region();
      Rects << region.boundingRect();
      Painted += region;
    }
    return false;
  }

 private:
  QPointer<QWidget> Widget;
};
