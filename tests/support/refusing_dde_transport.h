#pragma once
// The in-process DDE conversations, with a program that, once asked to, takes no new
// conversation (it serves those it has): a link a client closes cannot be opened again. Counts
// the links asked for.
#include <memory>

#include "core/dde.h"

class TRefusingDdeTransport : public TDdeTransport {
 public:
  bool RegisterService(const QString& service, IDdeService* handler) override {
    return LoopbackDdeTransport().RegisterService(service, handler);
  }
  void UnregisterService(const QString& service) override {
    LoopbackDdeTransport().UnregisterService(service);
  }
  void ItemChanged(const QString& service, const QString& topic, const QString& item,
                   const QString& text) override {
    LoopbackDdeTransport().ItemChanged(service, topic, item, text);
  }
  std::unique_ptr<TDdeLink> Connect(const QString& service, const QString& topic) override {
    ++Connects;
    return Refuse ? nullptr : LoopbackDdeTransport().Connect(service, topic);
  }
  bool Refuse = false;
  int Connects = 0;
};
