#pragma once
// The fixtures of tests of one class library: its classes registered by `Register`, German texts
// and no run going at the start of each test, German again after it.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/language.h"
#include "tests/support/qt_app.h"

template <void (*Register)()>
class TClassLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    Language = 0;
    SimRunning = false;
  }
  void TearDown() override { Language = 0; }
};

// The same with the application and the translated texts loaded first.
template <void (*Register)()>
class TTranslatedClassLibraryTest : public TClassLibraryTest<Register> {
 protected:
  void SetUp() override {
    TestApp();
    LoadTranslations();
    TClassLibraryTest<Register>::SetUp();
  }
};
