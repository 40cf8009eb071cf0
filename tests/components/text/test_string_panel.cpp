/*
 * Tests the string components linked to panel elements: the number formatter, the text entry field
 * and the text display, whose front elements are created and attached through TLinkedBench. The
 * tests check their construction, how the format turns a number into text and is stored in the
 * record, and that the entry field passes text on only when it is confirmed. They also check that
 * the component and its element detach from each other whichever is destroyed first, that the
 * display writes only changed text, that components with no element still step, and that the
 * format dialog works on a copy of the format.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

#include "components/panel_link/register_panel_link.h"
#include "components/text/string_panel.h"
#include "core/format_dialog.h"
#include "core/property_dialog.h"
#include "panel/inputs/entries.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/value_table.h"
#include "panel_instruments/xy_recorder.h"
#include "panel_instruments/register_instruments.h"
#include "tests/components/panel_link/linked_bench.h"
#include "tests/components/text/text_fixtures.h"

namespace {

using StringPanel = TextTest;
using StringPanelDialog = TextDialogTest;

// Sends one key press per character, with key code 0 and the character as its text, so the line
// edit receives the text as typed input; no Return is sent, so nothing is confirmed.
void Type(QLineEdit* edit, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

// A Return key press is what confirms the typed text in the tests below.
void PressReturn(QLineEdit* edit) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(edit, &press);
}

TEST_F(StringPanel, ConstructionFollowsTheTable) {
  // Each row has one caption per language. An empty Element means the class has no front element,
  // and a nullptr Input or Output means the class has no pin on that side.
  const struct {
    const char* Class;
    const char* Caption[3];
    const char* Prefix;
    int32_t Help;
    const char* Input;   // nullptr: none
    const char* Output;  // nullptr: none
    const char* Element;
    bool Editable;
  } rows[] = {
      {"TBTStrFormat", {"$Format", "$Format", "$Format"}, "$FMT", 35010, "V", "$", "", true},
      {"TBTStrEdit", {"$Eingabe", "$Edit", "$Entrée"}, "$EDT", 18180, nullptr, "$",
       "TFP_Str_Edit", false},
      {"TBTStrDisplay", {"$Display", "$Display", "$Afficheur"}, "$DSP", 18042, "$", nullptr,
       "TTDisplay", false},
  };
  // The panel-link classes are registered before any bench is built from these class names.
  RegisterPanelLinkClasses();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Class);
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    ExpectMadeAs(c, row.Class, row.Caption, row.Prefix, row.Help, row.Editable);
    EXPECT_EQ(c.FrontClassName(), QString::fromLatin1(row.Element));
    // The table's optional pin names translate to a count of 0 or 1; ASSERT stops before Inputs[0]
    // or Outputs[0] is read on a count mismatch.
    ASSERT_EQ(c.InputCount, row.Input ? 1 : 0);
    ASSERT_EQ(c.OutputCount, row.Output ? 1 : 0);
    if (row.Input) {
      EXPECT_EQ(c.Inputs[0].Name(), QString::fromLatin1(row.Input));
    }
    if (row.Output) {
      EXPECT_EQ(c.Outputs[0].Name(), QString::fromLatin1(row.Output));
    }
  }
}

TEST_F(StringPanel, FormatWritesTheNumberInItsFormat) {
  TComponentBench b("TBTStrFormat");
  b.Start();
  b.Step();
  // An unconnected input reads 0, in the default format.
  EXPECT_EQ(b.Text(0), TFormat{}.FormatValue(0));
  // With the default format, 3.14159 must match FormatNumber(ffFloat, 3, 2, ...).
  b.Set(0, 3.14159L);
  b.Step();
  EXPECT_EQ(b.Text(0), FormatNumber(ffFloat, 3, 2, 3.14159));

  auto& format = b.As<TBTStrFormat>().Format;
  // Example: ffFixed with 4 integer digits and 2 decimals, the prefix "U=", the suffix " V" and a
  // sign shown on positives turns 3.14159 into "U=+0003,14 V" and -2.5 into "U=-0002,50 V".
  format = TFormat{ffFixed, 4, 2, QStringLiteral("U="), QStringLiteral(" V"), true};
  b.Start();
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("U=+0003,14 V"));
  b.Set(0, -2.5L);
  b.Step();
  EXPECT_EQ(b.Text(0), QStringLiteral("U=-0002,50 V"));
}

TEST_F(StringPanel, FormatRecordCarriesTheFormat) {
  TComponentBench b("TBTStrFormat");
  b.As<TBTStrFormat>().Format = TFormat{ffHex, 6, 0, QStringLiteral("0x"), QString(), false};
  // The format must come back field for field, and the record read back must equal the one
  // written.
  TComponentBench copy(b.RoundTrip());
  EXPECT_EQ(copy.As<TBTStrFormat>().Format, b.As<TBTStrFormat>().Format);
  EXPECT_EQ(copy.Record(), b.Record());
  // A record cut inside the format is refused.
  const QByteArray record = b.Record();
  // Dropping the last three bytes cuts the record inside the format, and reading it must throw
  // EReadError.
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTStrFormat"), record.left(record.size() - 3)),
               EReadError);
}

TEST_F(StringPanel, EditPassesOnlyConfirmedText) {
  TLinkedBench l("TBTStrEdit");
  auto& field = l.As<TFP_Str_Edit>();
  field.Edit->setText(QStringLiteral("vorher"));
  l.Bench.Start();
  EXPECT_EQ(l.Bench.Text(0), QStringLiteral("vorher"));  // run start takes the field's text

  int32_t changes = 0;
  // The original handler is kept and called inside the wrapper, so counting calls does not change
  // what the field does.
  const auto handler = field.OnSetWert;
  field.OnSetWert = [&](TFP_Element* sender) {
    ++changes;
    handler(sender);
  };
  // The field is cleared first so the confirmed text is exactly the typed "Ölstand".
  field.Edit->clear();
  Type(field.Edit, QStringLiteral("Ölstand"));
  // Three steps without a Return must leave the output at the text taken at Start, and the handler
  // must not have been called.
  for (int i = 0; i < 3; ++i) l.Bench.Step();
  EXPECT_EQ(l.Bench.Text(0), QStringLiteral("vorher"));
  EXPECT_EQ(changes, 0);

  PressReturn(field.Edit);
  // Return calls the handler once; the new text reaches the output at the next step.
  EXPECT_EQ(changes, 1);
  l.Bench.Step();
  EXPECT_EQ(l.Bench.Text(0), QStringLiteral("Ölstand"));
  // A button click is a second confirmation: the handler count rises to 2 and the text stays the
  // same.
  field.Button->click();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(l.Bench.Text(0), QStringLiteral("Ölstand"));
}

// The text field, and every other component that binds a callback on its element: whichever
// of the two goes first, the other is left with no call or pointer into it.
TEST_F(StringPanel, EitherSidesEndDetachesTheOther) {
  const struct {
    const char* Class;
    // Bound reports whether the component's callback is still set on the element.
    std::function<bool(TFP_Element&)> Bound;
  } rows[] = {
      {"TBTStrEdit", [](TFP_Element& e) { return bool(dynamic_cast<TEntryField&>(e).OnSetWert); }},
      {"TBTNumEingabe",
       [](TFP_Element& e) { return bool(dynamic_cast<TEntryField&>(e).OnSetWert); }},
      {"TBTXY", [](TFP_Element& e) { return bool(dynamic_cast<TFPXY&>(e).OnAdd); }},
      {"TBTTabelle", [](TFP_Element& e) { return bool(dynamic_cast<TTabelle&>(e).OnAdd); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Class);
    {
      // The component goes first.
      auto bench = std::make_unique<TComponentBench>(TLinkedBench::Registered(row.Class));
      // The element is owned by the test, not by the bench, so it outlives the component destroyed
      // below.
      const std::unique_ptr<TFP_Element> element =
          CreateElement(bench->Component().FrontClassName());
      bench->Component().SetFrontElement(element.get());
      bench->Start();
      ASSERT_TRUE(row.Bound(*element));
      // Destroying the component must clear the element's callback.
      bench.reset();
      ASSERT_FALSE(row.Bound(*element)) << "the element would call the freed component";
      // For entry fields, typing and pressing Return after the component is gone triggers the
      // cleared callback, which must not reach the freed component.
      if (auto* field = dynamic_cast<TEntryField*>(element.get())) {
        Type(field->Edit, QStringLiteral("7"));
        PressReturn(field->Edit);
      }
    }
    {
      // The element goes first.
      TLinkedBench l(row.Class);
      l.Bench.Start();
      // Destroying the element first must clear FrontElement; the step, stop and start that follow
      // then run with no element attached.
      l.Element.reset();
      ASSERT_EQ(l.Bench.Component().FrontElement, nullptr);
      l.Bench.Step();
      l.Bench.Stop();
      l.Bench.Start();
    }
  }
}

TEST_F(StringPanel, DisplayWritesOnlyChangedTextAndShowsStringAfterTheRun) {
  TLinkedBench l("TBTStrDisplay");
  auto& display = l.As<TNumDisplay>();
  l.Bench.SetText(0, QStringLiteral("Füllstand"));
  l.Bench.Start();
  // During Start the display shows "$String"; the first step writes the input's text.
  EXPECT_EQ(display.NDUserText, QStringLiteral("$String"));
  l.Bench.Step();
  EXPECT_EQ(display.NDUserText, QStringLiteral("Füllstand"));
  // Marks the element's text with a buffer of its own: a step that wrote the element again
  // would replace it with the input's.
  display.NDUserText = QString::fromUtf8("Füllstand");
  // The pointer to the element text's buffer is kept; it stays the same only if no step assigns
  // the text again, which shows an unchanged input writes nothing.
  const QChar* mark = display.NDUserText.constData();
  for (int i = 0; i < 5; ++i) l.Bench.Step();
  EXPECT_EQ(display.NDUserText.constData(), mark);
  l.Bench.SetText(0, QStringLiteral("leer"));
  l.Bench.Step();
  EXPECT_EQ(display.NDUserText, QStringLiteral("leer"));
  l.Bench.Stop();
  // Stop puts "$String" back on the display.
  EXPECT_EQ(display.NDUserText, QStringLiteral("$String"));
}

// There are no expectations: the test passes if start, step and stop all complete on components
// that have no element attached.
TEST_F(StringPanel, ComponentsWithoutElementStepQuietly) {
  RegisterPanelLinkClasses();
  for (const char* name : {"TBTStrEdit", "TBTStrDisplay"}) {
    TComponentBench b(QString::fromLatin1(name));
    b.Start();
    b.Step();
    b.Stop();
  }
}

TEST_F(StringPanelDialog, FormatDialogEditsACopy) {
  TComponentBench b("TBTStrFormat");
  b.Component().UserText() = QStringLiteral("Messwert");
  const int32_t result = RunDialog(b.Component(), [](TDefault_Dlg* d) {
    // The dialog title is the component's user text, not its caption.
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Messwert"));
    EXPECT_EQ(d->HelpContext, 35010);
    auto* row = Row<TFormatProp>(d, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, QStringLiteral("Format"));
    EXPECT_EQ(d->Props->Props.size(), 4u);
    Cancel(d);
  });
  // Cancel makes RunDialog return 2 and leaves the component's format at its default, so the
  // dialog edited a copy.
  EXPECT_EQ(result, 2);
  EXPECT_EQ(b.As<TBTStrFormat>().Format, TFormat{});
}

}  // namespace
