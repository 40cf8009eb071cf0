#pragma once
// For test programs whose application must live from the start to the end of the test run and
// go before the exit handlers (the input devices that key events create must not outlive their
// registry): including this registers that application once per program.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class TQtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "kal_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) FApp = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<QApplication> FApp;
};

inline ::testing::Environment* const QtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);
