#pragma once
// Peers of the DDE tests. The in-process DDE conversations, with a program that, once asked to, takes no new
// conversation (it serves those it has): a link a client closes cannot be opened again. Counts
// the links asked for.
#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <memory>
#include <utility>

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

// Another program's service with items that it changes and that others may poke.
class TOtherProgram : public IDdeService {
 public:
  explicit TOtherProgram(QString name) : Name(std::move(name)) {
    EXPECT_TRUE(LoopbackDdeTransport().RegisterService(Name, this));
  }
  ~TOtherProgram() override { LoopbackDdeTransport().UnregisterService(Name); }
  bool Request(const QString& topic, const QString& item, QString& text) override {
    const auto it = Items.find(topic + QLatin1Char('|') + item);
    if (it == Items.end()) return false;
    text = it->second;
    return true;
  }
  bool Poke(const QString& topic, const QString& item, const QString& text) override {
    Pokes.push_back(topic + QLatin1Char('|') + item + QLatin1Char('=') + text);
    return true;
  }
  void Set(const QString& topic, const QString& item, const QString& text) {
    Items[topic + QLatin1Char('|') + item] = text;
    LoopbackDdeTransport().ItemChanged(Name, topic, item, text);
  }
  QString Name;
  std::map<QString, QString> Items;
  QStringList Pokes;
};
