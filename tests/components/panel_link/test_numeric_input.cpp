/*
 * Tests the numeric input component, whose single output A takes each number the linked field
 * accepts: the shown number at run start, on Enter, and from a hotkey, but not while typing. Its
 * Prefix depends on the global Language.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "components/panel_link/numeric_input.h"
#include "core/globals.h"
#include "linked_bench.h"

namespace {

TEST(NumericInputComponent, OutputFollowsEveryAcceptedNumber) {
  TLinkedBench l("TBTNumEingabe");
  TComponentBench& b = l.Bench;
  auto& c = b.As<TBTNumEingabe>();
  ASSERT_EQ(c.Outputs.Count(), 1);
  EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("A"));
  EXPECT_EQ(c.Inputs.Count(), 0);
  auto& field = l.As<TNumEingabe>();
  field.Vorgabe = 2.5;
  field.ResetToDefault();

  b.Start();
  EXPECT_EQ(b.Read(0), 2.5L) << "the run start accepts the shown number once";
  // The operator types a number and confirms it with Enter.
  field.show();
  // The number is typed with a comma; once accepted, the field shows " 1.5" with a point and a
  // leading space.
  QTest::keyClicks(field.Edit, QStringLiteral("1,5"));
  EXPECT_EQ(b.Read(0), 2.5L) << "typing alone hands nothing over";
  QTest::keyClick(field.Edit, Qt::Key_Return);
  EXPECT_EQ(field.GetText(), QStringLiteral(" 1.5"));
  EXPECT_EQ(b.Read(0), 1.5L);
  // The first key after an acceptance replaces the number.
  QTest::keyClicks(field.Edit, QStringLiteral("-7"));
  QTest::keyClick(field.Edit, Qt::Key_Enter);
  EXPECT_EQ(b.Read(0), -7.0L);
  // A hotkey's value reaches the output too.
  field.Hotkeys[0]->Aktion = 1;  // "= NUL"
  field.HotkeyPressed(field.Hotkeys[0].get());
  EXPECT_EQ(b.Read(0), 0.0L);
  b.Stop();
}

TEST(NumericInputComponent, PrefixFollowsTheLanguage) {
  // Registered is called only so that CreateBauteil can build the class by name.
  TLinkedBench::Registered("TBTNumEingabe");
  const char* const prefixes[] = {"NE", "NI", "EN"};
  for (int32_t language = 0; language < 3; ++language) {
    // Each Language value takes its own entry of prefixes. Language is global, so it is set back
    // to 0 after the loop.
    Language = language;
    auto c = CreateBauteil(QStringLiteral("TBTNumEingabe"));
    EXPECT_EQ(static_cast<TIOBauteil&>(*c).Prefix, QString::fromLatin1(prefixes[language]));
  }
  Language = 0;
}

}  // namespace
