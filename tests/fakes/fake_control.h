#pragma once
// A test's hold on a fake library's control exports (fake_library.h): the file is opened by
// its exact path with a handle of the test's own, so the fake's log and script are the ones the
// code under test sees, and they survive that code unloading the library.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>

#include "platform/dynlib.h"

class TFakeControl {
 public:
  // `folder` with a trailing "/", `file` as the binding names it.
  TFakeControl(const QString& folder, const QString& file) {
    EXPECT_TRUE(FLib.Load(file, folder, false)) << FLib.LastError().toStdString();
    Reset();
  }

  QStringList Calls() const {
    QStringList calls;
    auto count = reinterpret_cast<int (*)()>(FLib.Symbol("Fake_CallCount"));
    auto call = reinterpret_cast<const char* (*)(int)>(FLib.Symbol("Fake_Call"));
    if (count && call)
      for (int i = 0; i < count(); ++i) calls << QString::fromLatin1(call(i));
    return calls;
  }

  void Script(const char* name, long long value) { Call<long long>("Fake_Script", name, value); }
  // From now on `name` answers `value` to one board, card, chip or handle only, for a fake
  // that tells them apart ("<name>.<number>"), whatever was scripted for it before.
  void ScriptFor(const char* name, long long number, long long value) {
    Call<long long>("Fake_ScriptOnly", OwnName(name, number).c_str(), value);
  }
  void ScriptDoubleFor(const char* name, long long number, double value) {
    Call<double>("Fake_ScriptDoubleOnly", OwnName(name, number).c_str(), value);
  }
  void ScriptDouble(const char* name, double value) {
    Call<double>("Fake_ScriptDouble", name, value);
  }
  void ScriptText(const char* name, const char* text) {
    Call<const char*>("Fake_ScriptText", name, text);
  }

  // One of the fake's own exports without arguments (a latch, a counter); -1 when it lacks it.
  int Poke(const char* exportName) {
    auto call = reinterpret_cast<int (*)()>(FLib.Symbol(exportName));
    return call ? call() : -1;
  }

  void Reset() {
    if (auto reset = reinterpret_cast<void (*)()>(FLib.Symbol("Fake_Reset"))) reset();
  }

 private:
  // One of the script exports; a fake without it fails the test.
  template <class T>
  void Call(const char* exportName, const char* name, T value) {
    auto script = reinterpret_cast<void (*)(const char*, T)>(FLib.Symbol(exportName));
    if (script) script(name, value);
    else ADD_FAILURE() << "the fake lacks " << exportName;
  }

  static std::string OwnName(const char* name, long long number) {
    return std::string(name) + "." + std::to_string(number);
  }

  TDynLib FLib;
};
