#pragma once
// Shared by the text component tests: the classes registered on top of the digital
// components' fixtures, and Windows-1252 texts written as their bytes.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "components/text/register_text.h"
#include "platform/codec.h"
#include "tests/components/logic/logic_fixtures.h"

// The text whose Windows-1252 bytes are given; a std::string may hold code 0.
inline QString Ansi(const std::string& bytes) {
  return FromAnsi(bytes.data(), qsizetype(bytes.size()));
}

// The component has exactly the named inputs and outputs, in order.
inline void ExpectPinNames(const TIOBauteil& c, const std::vector<const char*>& inputs,
                           const std::vector<const char*>& outputs) {
  ASSERT_EQ(c.InputCount, int32_t(inputs.size()));
  ASSERT_EQ(c.OutputCount, int32_t(outputs.size()));
  for (size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(c.Inputs[int32_t(i)].Name(), QString::fromLatin1(inputs[i]));
  for (size_t i = 0; i < outputs.size(); ++i)
    EXPECT_EQ(c.Outputs[int32_t(i)].Name(), QString::fromLatin1(outputs[i]));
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
