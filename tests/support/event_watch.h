#pragma once
// Counts the events of one type that an object receives (for the application, every object's)
// and hands each receiver to a callback, which may answer it later.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

class TEventWatch : public QObject {
 public:
  TEventWatch(QObject& watched, QEvent::Type type, std::function<void(QObject*)> seen = {})
      : FWatched(&watched), FType(type), FSeen(std::move(seen)) {
    watched.installEventFilter(this);
  }
  ~TEventWatch() override {
    if (FWatched) FWatched->removeEventFilter(this);
  }

  int Count = 0;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != FType) return false;
    ++Count;
    if (FSeen) FSeen(receiver);
    return false;
  }

 private:
  QPointer<QObject> FWatched;
  QEvent::Type FType;
  std::function<void(QObject*)> FSeen;
};
