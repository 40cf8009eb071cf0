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

// A new object of the class c is: its type captions in German, English and French, its name
// prefix, help context and whether its user text is editable.
inline void ExpectMadeAs(const TIOBauteil& c, const char* className,
                         const char* const (&captions)[3], const char* prefix, int32_t help,
                         bool editable) {
  ExpectTypeCaptions(className, captions);
  EXPECT_EQ(c.Prefix, QString::fromLatin1(prefix));
  EXPECT_EQ(c.HelpContext, help);
  EXPECT_EQ(c.Editable, editable);
}

using TextTest = TWithClasses<LogicTest, RegisterTextClasses>;
using TextDialogTest = TWithClasses<LogicDialogTest, RegisterTextClasses>;
