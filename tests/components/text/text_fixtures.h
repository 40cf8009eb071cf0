#pragma once
// Shared by the text component tests: the classes registered on top of the digital
// components' fixtures, and Windows-1252 texts written as their bytes.
#include <QByteArray>
#include <QString>
#include <string>

#include "components/text/register_text.h"
#include "platform/codec.h"
#include "tests/components/logic/logic_fixtures.h"

// The text whose Windows-1252 bytes are given; a std::string may hold code 0.
inline QString Ansi(const std::string& bytes) {
  return FromAnsi(bytes.data(), qsizetype(bytes.size()));
}

class TextTest : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    RegisterTextClasses();
  }
};

class TextDialogTest : public LogicDialogTest {
 protected:
  void SetUp() override {
    LogicDialogTest::SetUp();
    RegisterTextClasses();
  }
};
