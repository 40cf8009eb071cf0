#pragma once
// Tests of translated texts: the translations loaded before each test, freed after it with
// German set again.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/language.h"

class TTranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadTranslations(); }
  void TearDown() override {
    FreeTranslations();
    Language = 0;
  }
};
