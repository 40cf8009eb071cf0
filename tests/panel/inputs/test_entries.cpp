/*
 * Drives the numeric, text and hex entry elements in a shown window with typed keys, Return, their
 * buttons, the wheel and hotkeys, and checks what each takes, refuses or shows. A refusal is
 * answered by a TDialogScript made before the step that brings up the message. Property dialogs
 * are worked inside WhenModal callbacks while EditProperties runs. Records are copied with
 * ElementRecord into a fresh element at version 40, and settings go through a temporary settings
 * file under the element's name.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/globals.h"
#include "core/language.h"
#include "input_fixture.h"
#include "panel/inputs/entries.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"

namespace {

// Each character goes to the window's platform window as a key press with key code 0 and the
// character as its text, so the focused edit receives it as typed; no release follows.
void Type(TShownElement<TNumEingabe>& s, const QString& text) {
  for (QChar c : text)
    qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyPress, 0, Qt::NoModifier, QString(c),
                      false, 1);
}

TEST(NumericInput, EnterAcceptsAndTheFirstKeyReplaces) {
  TShownElement<TNumEingabe> s;
  TNumEingabe& e = *s.Element;
  int fired = 0;
  e.OnSetWert = [&](TFP_Element*) { ++fired; };
  EXPECT_EQ(e.size(), QSize(96, 21));
  // An accepted value is shown with a leading space, here and after Return, while typed text has
  // none, which lets the checks tell the two states apart.
  EXPECT_EQ(e.GetText(), QStringLiteral(" 0"));
  e.Edit->setFocus();
  // When accepted, the comma in "1,5" is taken as the decimal point, giving 1.5.
  Type(s, QStringLiteral("1,5"));
  EXPECT_EQ(e.GetText(), QStringLiteral("1,5")) << "the first key cleared the field";
  EXPECT_EQ(e.Edit->palette().color(QPalette::Base), QColor(Qt::white)) << "editing look";
  s.Input->Key(Qt::Key_Return);
  EXPECT_EQ(e.GetWert(), 1.5);
  EXPECT_EQ(e.GetText(), QStringLiteral(" 1.5"));
  EXPECT_EQ(fired, 1);
  Type(s, QStringLiteral("7"));
  EXPECT_EQ(e.GetText(), QStringLiteral("7")) << "after an acceptance the number is replaced";
  // The button accepts the typed "7" as Return does.
  e.Button->click();
  EXPECT_EQ(e.GetWert(), 7.0);
}

// A text that is no number is refused with a message naming the field; the accepted value
// stays and the field shows it again.
TEST(NumericInput, TextThatIsNoNumberIsRefusedAndTheValueStays) {
  TShownElement<TNumEingabe> s;
  TNumEingabe& e = *s.Element;
  int fired = 0;
  e.OnSetWert = [&](TFP_Element*) { ++fired; };
  e.Edit->setFocus();
  Type(s, QStringLiteral("7"));
  s.Input->Key(Qt::Key_Return);
  ASSERT_EQ(e.GetWert(), 7.0);
  // From here only refusals are counted, so the acceptance of 7 is cleared.
  fired = 0;
  for (const char* typed : {"abc", "1,5.3", "0x10"}) {
    SCOPED_TRACE(typed);
    Type(s, QString::fromLatin1(typed));
    // The script is made before Return, which brings up the message, and it answers that message
    // with OK.
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("\"Numerische Eingabe\": \"%1\" ist keine Zahl")
                             .arg(QString::fromLatin1(typed)),
                         IDOK);
    s.Input->Key(Qt::Key_Return);
    EXPECT_EQ(e.GetWert(), 7.0);
    EXPECT_EQ(e.GetText(), QStringLiteral(" 7"));
    EXPECT_EQ(fired, 0);
  }
}

// The preset row takes numbers only: other text is refused with a message naming the row, the
// dialog stays open and the preset stays; a number with a comma is taken.
TEST(NumericInput, PresetRowRefusesTextThatIsNoNumber) {
  PrepareDefaultDialog(0);
  LoadTranslations();
  TShownElement<TNumEingabe> s;
  TNumEingabe& e = *s.Element;
  e.Vorgabe = 2.5;
  for (const char* typed : {"1,5.3", "abc", "0x10"}) {
    SCOPED_TRACE(typed);
    // The callback runs while EditProperties shows the dialog modally. OK with a refused preset
    // leaves the dialog open, so done(2) closes it, and afterwards the preset must still be 2.5.
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      SetRowText(d, false, QString::fromLatin1(typed));
      TDialogScript script;
      script.ExpectMessage(
          QStringLiteral("\"Vorgabe\": \"%1\" ist keine Zahl").arg(QString::fromLatin1(typed)),
          IDOK);
      d->OKBtnClick();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      d->done(2);
    });
    e.EditProperties();
    EXPECT_TRUE(*shown);
    EXPECT_EQ(e.Vorgabe, 2.5);
  }
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    SetRowText(d, false, QStringLiteral("-1,25"));
    d->OKBtnClick();
  });
  // This time OK closes the dialog, EditProperties gives 1, and the text with a comma is taken as
  // -1.25.
  EXPECT_EQ(e.EditProperties(), 1);
  EXPECT_EQ(e.Vorgabe, -1.25);
}

TEST(NumericInput, LeavingTheFieldAcceptsHotkeysAndRecord) {
  TShownElement<TNumEingabe> s;
  TNumEingabe& e = *s.Element;
  e.Edit->setFocus();
  QApplication::processEvents();
  Type(s, QStringLiteral("42"));
  s.Window->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(e.GetWert(), 42.0) << "leaving the field accepts";

  e.Vorgabe = 2.5;
  int fired = 0;
  e.OnSetWert = [&](TFP_Element*) { ++fired; };
  // Hotkey 0 on key N with action 1 sets the value to 0.
  e.Hotkeys[0]->Taste = 'N';
  e.Hotkeys[0]->Aktion = 1;
  e.HotkeyDown('N', 0);
  EXPECT_EQ(e.GetWert(), 0.0);
  EXPECT_EQ(fired, 2) << "fired by the hotkey and by the acceptance";
  e.ResetToDefault();
  EXPECT_EQ(e.GetWert(), 2.5);

  // A second element reads the record at version 40: the size and the preset come back and the
  // text shows the preset, while the value stays 0.
  e.SetBounds(0, 0, 120, 30);
  const QByteArray bytes = ElementRecord(e);
  TShownElement<TNumEingabe> t;
  ReadElementRecord(*t.Element, bytes, 40);
  EXPECT_EQ(t.Element->size(), QSize(120, 30));
  EXPECT_EQ(t.Element->Vorgabe, 2.5);
  EXPECT_EQ(t.Element->GetText(), QStringLiteral(" 2.5"));
  EXPECT_EQ(t.Element->GetWert(), 0.0) << "the accepted value is not stored";
}

TEST(TextInput, AppendsAcceptsAndRoundTrips) {
  TShownElement<TFP_Str_Edit> s;
  TFP_Str_Edit& e = *s.Element;
  QString seen;
  e.OnSetWert = [&](TFP_Element* sender) { seen = static_cast<TFP_Str_Edit*>(sender)->GetWert(); };
  e.Edit->setText(QStringLiteral("Hallo"));
  e.Edit->setFocus();
  // The cursor is put at the end, so the typed "!" is appended and does not replace the text.
  e.Edit->end(false);
  qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyPress, 0, Qt::NoModifier,
                    QStringLiteral("!"), false, 1);
  s.Input->Key(Qt::Key_Return);
  EXPECT_EQ(seen, QStringLiteral("Hallo!")) << "the text field edits in place";
  e.Vorgabe = QStringLiteral("Vorgabe");
  const QByteArray bytes = ElementRecord(e);
  TShownElement<TFP_Str_Edit> t;
  ReadElementRecord(*t.Element, bytes, 40);
  EXPECT_EQ(t.Element->GetText(), QStringLiteral("Vorgabe"));

  QTemporaryDir dir;
  // Settings are kept per element name, so both elements get the same name before saving and
  // loading.
  e.BauteilName = QStringLiteral("TE1");
  SaveSettingsTo(dir.filePath(QStringLiteral("x.EST")), e);
  t.Element->BauteilName = QStringLiteral("TE1");
  TIniFile ini(dir.filePath(QStringLiteral("x.EST")));
  EXPECT_TRUE(LoadSettingsFrom(ini, *t.Element));
  EXPECT_EQ(t.Element->GetWert(), QStringLiteral("Hallo!"));
}

TEST(HexInput, WrapsAndNormalisesEveryValue) {
  TShownElement<THexInput> s;
  THexInput& e = *s.Element;
  EXPECT_EQ(e.size(), QSize(27, 41));
  struct Case {
    bool Dezimal;
    int32_t In, Out;
    char Digit;
  };
  // Hex mode wraps by 16 and decimal mode by 10. In hex, 16 gives 0, -1 gives 15 (F), 99 = 6 * 16
  // + 3 gives 3, and 10 shows A. In decimal, 10 gives 0, -1 gives 9 and 12 gives 2.
  for (const Case& c : {Case{false, 16, 0, '0'}, Case{false, -1, 15, 'F'}, Case{false, 99, 3, '3'},
                        Case{false, 10, 10, 'A'}, Case{true, 10, 0, '0'}, Case{true, -1, 9, '9'},
                        Case{true, 12, 2, '2'}}) {
    e.Dezimal = c.Dezimal;
    e.SetStand(c.In);
    EXPECT_EQ(e.GetStand(), c.Out) << c.In;
    EXPECT_EQ(e.GetZiffer(), QChar(c.Digit)) << c.In;
  }
  // A preset beyond a decimal range read from a file comes into the range too.
  e.Dezimal = true;
  e.Vorgabe = 12;
  e.ResetToDefault();
  EXPECT_EQ(e.GetStand(), 2);
  e.SetStand(e.GetStand() + 1);
  EXPECT_EQ(e.GetStand(), 3);
}

TEST(HexInput, ButtonsKeysWheelHotkeysAndRecord) {
  TShownElement<THexInput> s;
  THexInput& e = *s.Element;
  // From 0, Plus gives 1, and two Minus steps go to 0 and then wrap to 15.
  e.Plus->click();
  EXPECT_EQ(e.GetStand(), 1);
  e.Minus->click();
  e.Minus->click();
  EXPECT_EQ(e.GetStand(), 15);
  s.Focus();
  // PageUp from 15 wraps to 0, End goes to 15, Home goes to 0, and a wheel notch down from 0 wraps
  // to 15.
  s.Input->Key(Qt::Key_PageUp);
  EXPECT_EQ(e.GetStand(), 0);
  s.Input->Key(Qt::Key_End);
  EXPECT_EQ(e.GetStand(), 15);
  s.Input->Key(Qt::Key_Home);
  EXPECT_EQ(e.GetStand(), 0);
  EXPECT_TRUE(s.Wheel(-120));
  EXPECT_EQ(e.GetStand(), 15);
  e.Vorgabe = 6;
  e.Hotkeys[2]->Taste = 'H';
  // Actions traced with preset 6: 1 sets 0, 2 sets 15, 3 sets the preset, 4 goes one up to 7, and
  // 5 goes one down to 6.
  for (auto [aktion, stand] : {std::pair{1, 0}, {2, 15}, {3, 6}, {4, 7}, {5, 6}}) {
    e.Hotkeys[2]->Aktion = aktion;
    e.HotkeyDown('H', 0);
    e.HotkeyUp('H', 0);
    EXPECT_EQ(e.GetStand(), stand) << aktion;
  }
  e.Dezimal = true;
  e.ZeichenFarbe = 0x0000FF;
  const QByteArray bytes = ElementRecord(e);
  TShownElement<THexInput> t;
  ReadElementRecord(*t.Element, bytes, 40);
  EXPECT_TRUE(t.Element->Dezimal);
  EXPECT_EQ(t.Element->GetStand(), 6);
  EXPECT_EQ(t.Element->ZeichenFarbe, 0x0000FFu);
  // Version 2: the base record holds the stacking number and the transparency only, and the
  // decimal flag is missing.
  const QByteArray own = bytes.mid(BaseRecordSize(e));
  TShownElement<THexInput> v2;
  // The old base record is followed by the element's own part without its last byte; this is read
  // as version 2 and must be taken to its end.
  ReadElementRecord(*v2.Element, OldBaseRecord() + own.left(own.size() - 1), 2);
  EXPECT_FALSE(v2.Element->Dezimal);
  // Painting at any size, down to nothing, works.
  for (QSize size : {QSize(0, 0), QSize(5, 5), QSize(60, 90)}) {
    e.SetBounds(0, 0, size.width(), size.height());
    e.repaint();
  }
}

}  // namespace
