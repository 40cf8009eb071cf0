// Text signals on the front panel: the operator types a name into a text field; a fixed text
// is put in front of it, the result shown upper case and its length as a number; a generator's
// sine is written in a number format; and the program's cycle rate comes from the string
// information component.
//
// ExampleIsMadeInTheMainWindow puts the circuit together on a scratch sheet, pastes it into the
// real main window, lays the panel out and saves the project. With KAL_WRITE_EXAMPLE set to a
// file name the project is also copied there; that is how examples/strings.prj was made.
//
// OperatorTypesIntoTheExample opens that example, starts a run, types a name and presses
// Return; the displays follow.
#include <QLineEdit>
#include <QTest>

#include "components/analog/register_analog.h"
#include "components/panel_link/register_panel_link.h"
#include "components/text/register_text.h"
#include "components/text/string_info.h"
#include "components/text/string_operations.h"
#include "core/stream.h"
#include "panel/inputs/entries.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/source_path.h"

namespace {

using StringsExampleTest = TJourneyWithClasses<RegisterLogicClasses, RegisterAnalogClasses,
                                               RegisterPanelLinkClasses, RegisterTextClasses>;

// The text display driven by `out`, through the nets of a run.
TNumDisplay& ShownBy(TPlatine& sheet, const TBauteilPin& out) {
  return ElementOf<TNumDisplay>(Driven(sheet, out));
}

}  // namespace

TEST_F(StringsExampleTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  TDraft d;
  auto* greeting = static_cast<TBT_Str_Fest*>(d.Add("TBT_Str_Fest", {200, 200}));
  greeting->Text = QStringLiteral("Hallo ");
  TIOBauteil* field = d.Add("TBTStrEdit", {200, 600});
  TIOBauteil* plus = d.Add("TBTStrPlus", {800, 300});
  d.WireHalfway(greeting->Outputs[0], plus->Inputs[0]);
  d.WireHalfway(field->Outputs[0], plus->Inputs[1]);
  TIOBauteil* upper = d.Add("TBTStrUpper", {2200, 200});
  d.WireHalfway(plus->Outputs[0], upper->Inputs[0]);
  d.WireHalfway(upper->Outputs[0], d.Add("TBTStrDisplay", {3000, 200})->Inputs[0]);
  TIOBauteil* length = d.Add("TBTStrLength", {2200, 700});
  d.WireHalfway(plus->Outputs[0], length->Inputs[0]);
  d.WireHalfway(length->Outputs[0], d.Add("TBTNumDisplay", {3000, 700})->Inputs[0]);

  TIOBauteil* generator = d.AddRunningGenerator({1200, 1200}, 1, 5);
  TIOBauteil* format = d.Add("TBTStrFormat", {2200, 1200});
  d.WireHalfway(generator->Outputs[0], format->Inputs[0]);
  d.WireHalfway(format->Outputs[0], d.Add("TBTStrDisplay", {3000, 1200})->Inputs[0]);
  auto* info = static_cast<TBTStrInfo*>(d.Add("TBTStrInfo", {2200, 1700}));
  info->Item = TBTStrInfo::KVSimFreq;
  d.WireHalfway(info->Outputs[1], d.Add("TBTStrDisplay", {3000, 1700})->Inputs[0]);  // the value

  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The field on top, the displays below it in the order they were placed.
  StackPanelElements(sheet);

  SaveExample(form, QStringLiteral("strings.prj"));
}

TEST_F(StringsExampleTest, OperatorTypesIntoTheExample) {
  OpenExample(QStringLiteral("strings.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  ExpectEveryElementInSight();

  StartRun(form);
  TIOBauteil* upper = All(top, "TBTStrUpper").at(0);
  TIOBauteil* length = All(top, "TBTStrLength").at(0);
  TIOBauteil* format = All(top, "TBTStrFormat").at(0);
  TIOBauteil* info = All(top, "TBTStrInfo").at(0);
  EXPECT_EQ(ShownBy(top, upper->Outputs[0]).NDUserText, QStringLiteral("HALLO "));
  EXPECT_EQ(ElementOf<TNumDisplay>(Driven(top, length->Outputs[0])).GetNDValue(), 6.0);

  auto& field = ElementOf<TFP_Str_Edit>(All(top, "TBTStrEdit").at(0));
  field.Edit->setFocus();
  // QTest types only ASCII characters itself; the umlaut goes as a key with its text.
  QTest::keyClicks(field.Edit, QStringLiteral("J"));
  QTest::sendKeyEvent(QTest::Click, field.Edit, Qt::Key_Udiaeresis, QString::fromUtf8("ü"),
                      Qt::NoModifier);
  QTest::keyClicks(field.Edit, QStringLiteral("rgen"));
  Cycles(form, 3);
  EXPECT_EQ(ShownBy(top, upper->Outputs[0]).NDUserText, QStringLiteral("HALLO "))
      << "nothing passes before the operator confirms";
  QTest::keyClick(field.Edit, Qt::Key_Return);
  Cycles(form, 3);
  // Only a to z change case.
  EXPECT_EQ(ShownBy(top, upper->Outputs[0]).NDUserText, QString::fromUtf8("HALLO JüRGEN"));
  EXPECT_EQ(ElementOf<TNumDisplay>(Driven(top, length->Outputs[0])).GetNDValue(), 12.0);

  // The formatted sawtooth is a number text that moves, the cycle rate a whole number.
  ExpectMoving([&] { return ShownBy(top, format->Outputs[0]).NDUserText; }, "the formatted value");
  bool isNumber = false;
  ShownBy(top, format->Outputs[0]).NDUserText.trimmed().replace(u',', u'.').toDouble(&isNumber);
  EXPECT_TRUE(isNumber) << ShownBy(top, format->Outputs[0]).NDUserText.toStdString();
  ShownBy(top, info->Outputs[1]).NDUserText.toInt(&isNumber);
  EXPECT_TRUE(isNumber) << ShownBy(top, info->Outputs[1]).NDUserText.toStdString();
  StopRun(form);
}
