/*
 * Exercises the property dialog: a TDefault_Dlg whose TPropScrollbox holds rows added by Add…Prop
 * calls, each row bound to a caller's variable. The fixture owns one dialog per test, and Run
 * opens it modally while a callback works the controls and closes it. Most rows copy their
 * controls into the variables only on OK, and Cancel or Escape leaves them alone. Rows that open
 * sub-dialogs write at once. Closing empties the dialog, so every pass adds its rows again. The
 * tests also check message texts (through TDialogScript), row and control geometry, column and
 * height fitting, section collapsing, wheel handling and the global hooks.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cstring>
#include <limits>

#include "core/format_dialog.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/transfer_dialogs.h"
#include "platform/colors.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"
#include "tests/support/qt_app.h"

namespace {

// Press and release are sent with sendEvent, so they are delivered at once with no event loop.
// This clicks labels and panels, which have no click() slot; the default point (2, 2) lies inside
// any widget at least 3 pixels wide and high.
void Click(QWidget* w, QPoint at = QPoint(2, 2)) {
  // The global position is mapped from the same local point, so the event's local and screen
  // coordinates agree.
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // The press goes first, so a widget that acts on release has seen the press that started the
  // click.
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

// Measures with the label's own font metrics, so the expected positions follow whatever font the
// label really has.
int TextWidth(const QLabel* label, const QString& text) {
  return label->fontMetrics().horizontalAdvance(text);
}

// Each test gets a fresh fixture: the application, a temporary directory that serves as the
// program directory, and one dialog that the test fills and runs.
class PropertyDialog : public ::testing::Test {
 protected:
  // Global state that other tests may leave changed is reset. Language 0 is the language of every
  // expected text that is not tied to a language of its own.
  void SetUp() override {
    Language = 0;
    LoadTranslations();
    StandAlone = false;
    SimRunning = false;
    // ASSERT in SetUp ends the test before any path is built on an invalid directory.
    ASSERT_TRUE(dir.isValid());
    // The trailing slash lets a file name appended directly to ExeDir land inside the temporary
    // directory.
    ExeDir = dir.path() + QLatin1Char('/');
    QDir(dir.path()).mkdir(QStringLiteral("Settings"));  // the colour picker keeps its file there
  }
  // Both hooks may hold lambdas that capture a finished test's locals by reference. Left set, they
  // would reach dead stack frames in a later test.
  void TearDown() override {
    StandAlone = false;
    SimRunning = false;
    ShowPinPortDlg = nullptr;
    ClearPinEditCallbacks = nullptr;
  }

  // Runs the dialog; `act` works on it while it is open and must close it.
  int Run(const std::function<void()>& act) {
    // The callback is registered before exec, because exec blocks until the dialog closes. If act
    // does not close the dialog, exec never returns. `shown` reports whether the callback ran at
    // all.
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg*) { act(); });
    // exec returns 1 when OK closed the dialog and 2 for Cancel or Escape, as the tests below
    // expect.
    const int result = dlg.exec();
    EXPECT_TRUE(*shown) << "the dialog never showed";
    return result;
  }

  // Closing the dialog, by any route, leaves it empty: no row objects, no editor widgets, NextTop
  // back at 0 so the next row starts at the top, and the pins button hidden.
  void ExpectNoRows() {
    EXPECT_TRUE(dlg.Props->Props.empty());
    EXPECT_EQ(dlg.Props->NextTop, 0);
    EXPECT_TRUE(dlg.Props->Content()->findChildren<TPropEditor*>().isEmpty());
    EXPECT_TRUE(dlg.PinBtn->isHidden());
  }

  // Members are built in declaration order, so TestApp runs before dlg creates its widgets.
  QApplication& app = TestApp();  // before any widget
  QTemporaryDir dir;
  TDefault_Dlg dlg;
};

// Every variable kind that is written back on OK, with the values the rows start from.
struct Bound {
  TColor Color = clRed;
  TFont Font;
  TFont UntouchedFont;
  THotkey Hotkey;
  int32_t Combo = 0;
  int32_t ImageCombo = 1;
  QString EditCombo = QStringLiteral("alpha");
  QString Edit = QStringLiteral("old");
  QStringList Memo = {QStringLiteral("l1"), QStringLiteral("l2")};
  bool Check = false;
  QString File;
  QString SaveFile = QStringLiteral("out.csv");
  int32_t Spin = 5;
  QString RangeMin = QStringLiteral("0");
  QString RangeMax = QStringLiteral("5");
  // The integer part is a day number and the fraction a time of day: 13:45:30.4 is 49530.4 of
  // 86400 seconds. The time row shows 13, 45 and 30.
  double DayTime = 45000 + (13 * 3600 + 45 * 60 + 30 + 0.4) / 86400.0;

  // Font and UntouchedFont start alike, Arial at size 10, and only Font is italic. Key 'B' with
  // Shift and action 1 is what the hotkey row shows as key index 12, Shift pressed and action
  // index 1.
  Bound() {
    Font.Name = UntouchedFont.Name = QStringLiteral("Arial");
    Font.SetSize(10);
    UntouchedFont.SetSize(10);
    Font.Style = fsItalic;
    Hotkey.Taste = 'B';
    Hotkey.Umschalt = ssShift;
    Hotkey.Aktion = 1;
  }
};

// The three ways the first test ends the dialog: OK button, Cancel button (Button1), or an Escape
// key press.
enum class Close { Ok, Cancel, Escape };

}  // namespace

// Each closing runs with a fresh Bound. `before` is an untouched second Bound that the Cancel and
// Escape passes compare against.
TEST_F(PropertyDialog, EveryRowKindWritesBackOnOkAndNothingOtherwise) {
  // Three actions, so action index 2 is the last entry.
  const QStringList actions = {QStringLiteral(" ---"), QStringLiteral("Umschalten"),
                               QStringLiteral("Ein")};
  QPixmap image(30, 30);
  image.fill(Qt::blue);
  const TCustomColors custom{};
  const QString chosenFile = dir.path() + QStringLiteral("/data.txt");

  for (Close how : {Close::Ok, Close::Cancel, Close::Escape}) {
    SCOPED_TRACE(int(how));
    Bound v;
    const Bound before;
    TDialogScript script;
    // The colour picker answers 0x123456 and the file dialog answers chosenFile. Every closing
    // clicks both buttons before it closes, so each pass uses both answers.
    script.ExpectColor(0x123456, custom).ExpectOpenFile(QString(), chosenFile);
    TPropScrollbox* p = dlg.Props;
    // A heading row, bound to no variable.
    p->AddCaptionProp(QStringLiteral("Allgemein"));
    auto* color = p->AddColorProp(QStringLiteral("Farbe"), v.Color);
    auto* fontName = p->AddFontNameProp(QStringLiteral("Schrift"), v.Font);
    // A second font row on a font nobody touches, to show that OK writes back the name it was
    // given.
    p->AddFontNameProp(QStringLiteral("Schrift 2"), v.UntouchedFont);
    // The style row is bound to the same TFont as the first name row. After OK, v.Font holds the
    // name and size from one row and the style from the other.
    auto* fontStyle = p->AddFontStyleProp(QStringLiteral("Stil"), v.Font);
    auto* hotkey = p->AddHotkeyProp(QStringLiteral("Hotkey 1"), v.Hotkey, &actions);
    auto* combo = p->AddComboProp(QStringLiteral("Modus"), v.Combo, 80,
                                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto* imageCombo = p->AddImageComboProp(QStringLiteral("Bild"), v.ImageCombo, {image, image},
                                            60, {QStringLiteral("x"), QStringLiteral("y")});
    auto* editCombo = p->AddEditComboProp(QStringLiteral("Port"), v.EditCombo, 90,
                                          {QStringLiteral("x"), QStringLiteral("y")});
    auto* edit = p->AddEditProp(QStringLiteral("Text"), v.Edit, 100, 10);
    auto* memo = p->AddMemoProp(QStringLiteral("Zeilen"), v.Memo, 60, 120);
    auto* check = p->AddCheckProp(QStringLiteral("Aktiv"), v.Check);
    auto* file = p->AddFileProp(QStringLiteral("Datei"), v.File, QStringLiteral("txt"),
                                QStringLiteral("Text|*.txt"), 150, 0);
    auto* saveFile = p->AddSaveFileProp(QStringLiteral("Ziel"), v.SaveFile, QStringLiteral("csv"),
                                        QStringLiteral("CSV|*.csv"), 150, 0);
    // The spin-range test's message shows the order of the numbers as width, maximum, minimum, so
    // this is a 50-wide spin from 1 to 10.
    auto* spin = p->AddSpinProp(QStringLiteral("Anzahl"), v.Spin, 50, 10, 1);
    auto* range = p->AddRangeProp(QStringLiteral("Bereich"), v.RangeMin, 0, v.RangeMax);
    auto* dayTime = p->AddDayTimeProp(QStringLiteral("Zeit"), v.DayTime);

    // The callback first checks what the rows show on opening, then changes every row, then closes
    // in the way `how` names.
    const int result = Run([&] {
      // What the rows show when the dialog opens.
      EXPECT_EQ(fontName->Ed()->SizeCombo->currentText(), QStringLiteral("10"));
      EXPECT_TRUE(fontStyle->Ed()->ItalicBtn->isChecked());
      // 38 key entries. Index 12 holds 'B' and index 11, chosen below, holds 'A', as the check
      // after OK confirms.
      EXPECT_EQ(hotkey->Ed()->KeyCombo->count(), 38);
      EXPECT_EQ(hotkey->Ed()->KeyCombo->currentIndex(), 12);  // " < B >"
      EXPECT_EQ(hotkey->Ed()->ActionCombo->currentIndex(), 1);
      EXPECT_TRUE(hotkey->Ed()->ShiftBtn->isChecked());
      EXPECT_EQ(imageCombo->ItemIndex(), 1);
      EXPECT_EQ(editCombo->Text(), QStringLiteral("alpha"));
      EXPECT_EQ(memo->Ed()->Memo->toPlainText(), QStringLiteral("l1\nl2"));
      EXPECT_EQ(dayTime->Ed()->HourSpin->value(), 13);
      EXPECT_EQ(dayTime->Ed()->MinuteSpin->value(), 45);
      EXPECT_EQ(dayTime->Ed()->SecondSpin->value(), 30);

      // The user's changes.
      color->Ed()->ColorBtn->click();
      QFontComboBox* fonts = fontName->Ed()->FontCombo;
      // Choosing the entry other than the current one makes the name surely change. Which font
      // sits at index 0 or 1 depends on the installed fonts, so after OK the name is checked only
      // as not Arial and not empty.
      fonts->setCurrentIndex(fonts->currentIndex() == 0 ? 1 : 0);
      fontName->Ed()->SizeCombo->setCurrentText(QStringLiteral("14"));
      // Bold on, italic off (it started on), strike on: after OK the style is fsBold |
      // fsStrikeOut.
      fontStyle->Ed()->BoldBtn->click();
      fontStyle->Ed()->ItalicBtn->click();
      fontStyle->Ed()->StrikeBtn->click();
      hotkey->Ed()->KeyCombo->setCurrentIndex(11);
      // Ctrl on and Shift off (it started on), so after OK only ssCtrl remains.
      hotkey->Ed()->CtrlBtn->click();
      hotkey->Ed()->ShiftBtn->click();
      hotkey->Ed()->ActionCombo->setCurrentIndex(2);
      combo->Ed()->Combo->setCurrentIndex(2);
      imageCombo->Ed()->Combo->setCurrentIndex(0);
      // Text typed into the editable combo is stored as a string, even though it matches no list
      // entry.
      editCombo->Ed()->Combo->setEditText(QStringLiteral("typed"));
      edit->Ed()->Edit->setText(QStringLiteral("new"));
      // The trailing newline adds no fourth entry: after OK the list holds a, b and c.
      memo->Ed()->Memo->setPlainText(QStringLiteral("a\nb\nc\n"));
      check->Ed()->Check->click();
      // The script answers the file dialog. The row shows the chosen path at once, but the
      // variable gets it only on OK.
      file->Ed()->BrowseBtn->click();
      EXPECT_EQ(file->Text(), chosenFile);
      saveFile->Ed()->Edit->setText(QStringLiteral("new.csv"));
      spin->Ed()->Spin->setValue(8);
      range->Ed()->MinEdit->setText(QStringLiteral("1"));
      range->Ed()->MaxEdit->setText(QStringLiteral("9"));
      // Minute 45 becomes 50. After OK, 13:50:30 is stored as 49830/86400 of a day, and the day
      // number and the 0.4 seconds are dropped.
      dayTime->Ed()->MinuteSpin->setValue(50);
      // Nothing reaches a variable before OK.
      EXPECT_EQ(v.Color, clRed);
      EXPECT_EQ(v.Edit, QStringLiteral("old"));

      if (how == Close::Ok) dlg.OKBtn->click();
      if (how == Close::Cancel) dlg.Button1->click();
      if (how == Close::Escape) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &esc);
      }
    });

    // The rows are gone after OK, Cancel and Escape alike.
    ExpectNoRows();
    // Without OK, exec returns 2 and each variable still equals its value in `before`. Font and
    // hotkey are compared field by field.
    if (how != Close::Ok) {
      EXPECT_EQ(result, 2);
      EXPECT_EQ(v.Color, before.Color);
      EXPECT_EQ(v.Font.Name, before.Font.Name);
      EXPECT_EQ(v.Font.Size(), 10);
      EXPECT_EQ(v.Font.Style, fsItalic);
      EXPECT_EQ(v.Hotkey.Taste, 'B');
      EXPECT_EQ(v.Hotkey.Umschalt, ssShift);
      EXPECT_EQ(v.Hotkey.Aktion, 1);
      EXPECT_EQ(v.Combo, before.Combo);
      EXPECT_EQ(v.ImageCombo, before.ImageCombo);
      EXPECT_EQ(v.EditCombo, before.EditCombo);
      EXPECT_EQ(v.Edit, before.Edit);
      EXPECT_EQ(v.Memo, before.Memo);
      EXPECT_EQ(v.Check, before.Check);
      EXPECT_EQ(v.File, before.File);
      EXPECT_EQ(v.SaveFile, before.SaveFile);
      EXPECT_EQ(v.Spin, before.Spin);
      EXPECT_EQ(v.RangeMin, before.RangeMin);
      EXPECT_EQ(v.RangeMax, before.RangeMax);
      EXPECT_EQ(v.DayTime, before.DayTime);
      // The OK checks below apply only to the OK pass.
      continue;
    }
    EXPECT_EQ(result, 1);
    // The colour the script's picker answered.
    EXPECT_EQ(v.Color, 0x123456u);
    EXPECT_NE(v.Font.Name, QStringLiteral("Arial"));
    EXPECT_FALSE(v.Font.Name.isEmpty());
    EXPECT_EQ(v.Font.Size(), 14);
    EXPECT_EQ(v.Font.Style, fsBold | fsStrikeOut);
    // An untouched font choice keeps the stored name, not the stand-in the combo showed.
    EXPECT_EQ(v.UntouchedFont.Name, QStringLiteral("Arial"));
    EXPECT_EQ(v.UntouchedFont.Size(), 10);
    // Key index 11 gives 'A', and the cleared Shift leaves Ctrl alone.
    EXPECT_EQ(v.Hotkey.Taste, 'A');
    EXPECT_EQ(v.Hotkey.Umschalt, ssCtrl);
    EXPECT_EQ(v.Hotkey.Aktion, 2);
    EXPECT_EQ(v.Combo, 2);
    EXPECT_EQ(v.ImageCombo, 0);
    EXPECT_EQ(v.EditCombo, QStringLiteral("typed"));
    EXPECT_EQ(v.Edit, QStringLiteral("new"));
    EXPECT_EQ(v.Memo, QStringList({"a", "b", "c"}));
    EXPECT_TRUE(v.Check);
    EXPECT_EQ(v.File, chosenFile);
    EXPECT_EQ(v.SaveFile, QStringLiteral("new.csv"));
    EXPECT_EQ(v.Spin, 8);
    EXPECT_EQ(v.RangeMin, QStringLiteral("1"));
    EXPECT_EQ(v.RangeMax, QStringLiteral("9"));
    // The time alone: no date part, no milliseconds.
    EXPECT_EQ(v.DayTime, (13 * 3600 + 50 * 60 + 30) / 86400.0);
  }
}

// A row whose control cannot show what its variable holds (a list without that entry, a spin
// narrower than the stored number, an edit shorter than the stored text, lines the memo cannot
// tell apart, a date the time row does not show, a number no text shows whole, an infinity or
// NaN) keeps the variable when the dialog is confirmed as it shows.
TEST_F(PropertyDialog, RowsLeftAsShownKeepWhatTheirControlsCannotShow) {
  // Only two actions, indices 0 and 1. The stored actions 5 and -1 lie outside the list.
  const QStringList actions = {QStringLiteral(" ---"), QStringLiteral("Ein")};
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // One stored value per row kind, each picked so that its control cannot show it as it is.
  struct Stored {
    int32_t Combo, ImageCombo, Spin;
    uint16_t Key;
    uint8_t Shift;
    int32_t Action, BareAction;  // with the action list, and without one
    QString Edit, File;
    QStringList Memo;
    double DayTime;
    int32_t FontHeight;
    Extended Value, Low, High;
    double Double;
  };
  // Case one: combo 7 with two entries, image index -1, spin 0 below its minimum 1, a 13-character
  // text, a date with a fraction of a second, infinities and NaN. Case two: combo -5, image 9,
  // spin 50 above its maximum 10, a negative day time, a memo of one empty line, and numbers with
  // more digits than a text shows.
  const Stored cases[] = {
      {7, -1, 0, 0xFF, 0x80 | ssAlt, 5, 0, QStringLiteral("0123456789ABC"),
       QStringLiteral("/a/long/file/name.txt"), {QStringLiteral("a"), QString()},
       45000.5 + 0.0004 / 86400, -14, inf, -inf, nan, double(nan)},
      {-5, 9, 50, 0, 0, -1, 3, QString(), QString(), {QString()}, -2.75, 5,
       12.3456789012345678901L, nan, 1.23456789012345678901L, -std::numeric_limits<double>::infinity()},
  };
  for (const Stored& c : cases) {
    // The combo value tells the two cases apart in failure output.
    SCOPED_TRACE(c.Combo);
    // The rows are bound to the copy, and c stays the reference the results are compared with.
    Stored v = c;
    THotkey hotkey, bare;
    hotkey.Taste = c.Key;
    hotkey.Umschalt = c.Shift;
    hotkey.Aktion = c.Action;
    bare.Aktion = c.BareAction;
    TFont font;
    font.Name = QStringLiteral("Arial");
    // Height is set directly, not through SetSize, so the stored number can be one that the size
    // combo does not list.
    font.Height = c.FontHeight;
    QPixmap image(20, 20);
    image.fill(Qt::blue);
    TPropScrollbox* p = dlg.Props;
    p->AddComboProp(QStringLiteral("Modus"), v.Combo, 80, {QStringLiteral("a"), QStringLiteral("b")});
    p->AddImageComboProp(QStringLiteral("Bild"), v.ImageCombo, {image, image}, 60,
                         {QStringLiteral("x"), QStringLiteral("y")});
    p->AddSpinProp(QStringLiteral("Anzahl"), v.Spin, 50, 10, 1);
    p->AddHotkeyProp(QStringLiteral("Hotkey 1"), hotkey, &actions);
    // A hotkey row without an action list, bound to its own THotkey.
    p->AddHotkeyProp(QStringLiteral("Hotkey"), bare, nullptr);
    p->AddEditProp(QStringLiteral("Text"), v.Edit, 100, 10);
    p->AddFileProp(QStringLiteral("Datei"), v.File, QStringLiteral("txt"),
                   QStringLiteral("Text|*.txt"), 150, 8);
    p->AddMemoProp(QStringLiteral("Zeilen"), v.Memo, 60, 120);
    p->AddDayTimeProp(QStringLiteral("Zeit"), v.DayTime);
    p->AddFontNameProp(QStringLiteral("Schrift"), font);
    p->AddValueProp(QStringLiteral("Wert"), v.Value);
    p->AddValueRangeProp(QStringLiteral("Bereich"), v.Low, v.High);
    p->AddValueProp(QStringLiteral("Double"), v.Double, 64,
                    TNumberLimits::Of(TNumberLimits::TStored::Double));
    // OK closes the dialog at once when it takes the rows, so a dialog still visible means OK
    // refused them. Cancel then closes it, so exec returns instead of waiting forever.
    EXPECT_EQ(Run([&] {
                dlg.OKBtn->click();
                if (dlg.isVisible()) {
                  ADD_FAILURE() << "OK refused the rows as they showed";
                  dlg.Button1->click();
                }
              }),
              1);
    EXPECT_EQ(v.Combo, c.Combo);
    EXPECT_EQ(v.ImageCombo, c.ImageCombo);
    EXPECT_EQ(v.Spin, c.Spin);
    EXPECT_EQ(hotkey.Taste, c.Key);
    EXPECT_EQ(hotkey.Umschalt, c.Shift);
    EXPECT_EQ(hotkey.Aktion, c.Action);
    EXPECT_EQ(bare.Aktion, c.BareAction);
    EXPECT_EQ(v.Edit, c.Edit);
    EXPECT_EQ(v.File, c.File);
    EXPECT_EQ(v.Memo, c.Memo);
    EXPECT_EQ(v.DayTime, c.DayTime);
    EXPECT_EQ(font.Height, c.FontHeight);
    // Bit for bit, NaN included.
    for (auto [now, was] : {std::pair{v.Value, c.Value}, {v.Low, c.Low}, {v.High, c.High},
                            {Extended(v.Double), Extended(c.Double)}})
      EXPECT_EQ(std::memcmp(&now, &was, 10), 0) << double(now) << " was " << double(was);
  }
}

// A spin row shows a stored number beyond its range as it is; OK takes another number only
// within the range, and refuses the rest with the message every number row gives.
TEST_F(PropertyDialog, SpinRowShowsAStoredNumberBeyondItsRangeAndRefusesOthers) {
  // 0 lies below the minimum 1, yet the spin must show it.
  int32_t count = 0;
  TSpinProp* spin = dlg.Props->AddSpinProp(QStringLiteral("Teilungen"), count, 50, 100, 1);
  EXPECT_EQ(Run([&] {
              EXPECT_EQ(spin->Ed()->Spin->value(), 0);
              // Moving to 1 and back to the stored 0 still leaves the stored number shown, and OK
              // takes it unchanged.
              spin->Ed()->Spin->setValue(1);
              spin->Ed()->Spin->setValue(0);
              dlg.OKBtn->click();
            }),
            1);
  EXPECT_EQ(count, 0);
  // The rows were cleared when the first run closed, so the spin row is added again, this time
  // with 500, above the maximum 100.
  count = 500;
  spin = dlg.Props->AddSpinProp(QStringLiteral("Teilungen"), count, 50, 100, 1);
  EXPECT_EQ(Run([&] {
              // 300 is neither the stored number nor inside 1 to 100, so OK must refuse it.
              spin->Ed()->Spin->setValue(300);
              {
                // The braces limit the script to this one click, so the refusal message is
                // expected exactly here.
                TDialogScript script;
                script.ExpectMessage(QStringLiteral("\"Teilungen\": \"300\" ist nicht erlaubt.\n"
                                                    "Bitte eine Zahl von 1 bis 100 eingeben."),
                                     IDOK);
                dlg.OKBtn->click();
              }
              // The refusal leaves the dialog open, and the variable still holds 500.
              EXPECT_TRUE(dlg.isVisible());
              // 100 lies inside the range, so OK takes it and closes the dialog.
              spin->Ed()->Spin->setValue(100);
              dlg.OKBtn->click();
            }),
            1);
  EXPECT_EQ(count, 100);
}

TEST_F(PropertyDialog, SubDialogRowsWriteAtOnceAndSurviveCancel) {
  TFormat format;
  QString sync = QStringLiteral("13");
  QString syncKept = QStringLiteral("10");
  QString prefix = QStringLiteral("$02");
  QString suffix = QStringLiteral("13 10");
  int32_t dialogResult = 0;
  // The form that the dialog row opens. The code it ends with, 7 below, becomes dialogResult.
  QDialog form;
  TPropScrollbox* p = dlg.Props;
  auto* formatRow = p->AddFormatProp(QStringLiteral("Anzeigeformat"), format);
  auto* syncRow = p->AddSyncProp(QStringLiteral("Sync"), sync);
  auto* keptRow = p->AddSyncProp(QStringLiteral("Sync 2"), syncKept);
  auto* frameRow = p->AddFrameProp(QStringLiteral("Rahmen"), prefix, suffix);
  auto* dialogRow = p->AddDialogProp(QStringLiteral("Kanäle"), dialogResult, &form);
  EXPECT_EQ(formatRow->Ed()->ValueLabel->text(), FormatName(format.Flags));
  EXPECT_EQ(frameRow->Ed()->ValueLabel->text(), QStringLiteral("$02 // 13 10"));
  EXPECT_EQ(dialogRow->Ed()->ValueLabel->text(), QStringLiteral("Bearbeiten..."));
  // Every row that opens a sub-dialog shows its change button. The second sync row is clicked on
  // its free area below, not on its button.
  for (TProp* row : {(TProp*)formatRow, (TProp*)syncRow, (TProp*)frameRow, (TProp*)dialogRow}) {
    EXPECT_FALSE(row->Editor->ChangeBtn->isHidden());
  }

  const int result = Run([&] {
    // Format: "..." button, hexadecimal chosen in the format dialog.
    WhenModal<TFormatDlg>([](TFormatDlg* f) {
      f->HexBtn->click();
      f->OKBtn->click();
    });
    formatRow->Ed()->ChangeBtn->click();
    EXPECT_EQ(format.Flags & ffHex, ffHex);
    EXPECT_EQ(formatRow->Ed()->ValueLabel->text(), FormatName(format.Flags));

    // Sync: a click on the value label; the sub-dialog starts from the bound text.
    WhenModal<TSync_Dlg>([](TSync_Dlg* s) {
      EXPECT_EQ(s->windowTitle(), QStringLiteral("Sync"));
      EXPECT_EQ(s->SynchronEdit->text(), QStringLiteral("13"));
      s->SynchronEdit->setText(QStringLiteral("\"END\""));
      s->OKBtn->click();
    });
    // A click on the value label also opens the sync dialog, and its OK writes `sync` and the
    // label at once.
    Click(syncRow->Ed()->ValueLabel);
    EXPECT_EQ(sync, QStringLiteral("\"END\""));
    EXPECT_EQ(syncRow->Ed()->ValueLabel->text(), QStringLiteral("\"END\""));

    // A cancelled sub-dialog changes nothing (a click on the free value area).
    WhenModal<TSync_Dlg>([](TSync_Dlg* s) {
      s->SynchronEdit->setText(QStringLiteral("99"));
      s->CancelBtn->click();
    });
    // A click in the middle of the value area, 20 pixels down, away from any control. Cancel in
    // the sub-dialog leaves "10" as it was.
    Click(keptRow->Editor->PropPanel, QPoint(keptRow->Editor->PropPanel->width() / 2, 20));
    EXPECT_EQ(syncKept, QStringLiteral("10"));

    WhenModal<TFrame_Dlg>([](TFrame_Dlg* f) {
      EXPECT_EQ(f->PrefixEdit->text(), QStringLiteral("$02"));
      EXPECT_EQ(f->SuffixEdit->text(), QStringLiteral("13 10"));
      f->PrefixEdit->setText(QStringLiteral("\"<\""));
      f->SuffixEdit->setText(QStringLiteral("$0D"));
      f->OKBtn->click();
    });
    frameRow->Ed()->ChangeBtn->click();
    EXPECT_EQ(prefix, QStringLiteral("\"<\""));
    EXPECT_EQ(suffix, QStringLiteral("$0D"));
    EXPECT_EQ(frameRow->Ed()->ValueLabel->text(), QStringLiteral("\"<\" // $0D"));

    WhenModal<QDialog>(
        [](QDialog* f) {
          EXPECT_EQ(f->windowTitle(), QStringLiteral("Kanäle"));
          // done(7) makes the form's exec return 7, which the row writes to dialogResult.
          f->done(7);
        },
        &dlg);
    dialogRow->Ed()->ChangeBtn->click();
    EXPECT_EQ(dialogResult, 7);

    // Cancelling the main dialog: the checks after it show that the sub-dialog changes stay.
    dlg.Button1->click();
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(format.Flags & ffHex, ffHex);
  EXPECT_EQ(sync, QStringLiteral("\"END\""));
  EXPECT_EQ(prefix, QStringLiteral("\"<\""));
  EXPECT_EQ(dialogResult, 7);
  ExpectNoRows();
}

// Rows stack with no gaps: each row's top is the sum of the heights above it, here 16 + 4·25 + 75
// + 33 = 224, which is also NextTop.
TEST_F(PropertyDialog, RowsAndControlsHaveTheirFixedGeometry) {
  THotkey hotkey;
  TFont font;
  QString a, b;
  double t = 0;
  int32_t index = 0;
  QStringList lines;
  QPixmap image(25, 25);
  TPropScrollbox* p = dlg.Props;
  auto* heading = p->AddCaptionProp(QStringLiteral("Optionen"));
  auto* hk = p->AddHotkeyProp(QStringLiteral("Hotkey"), hotkey, nullptr);
  auto* style = p->AddFontStyleProp(QStringLiteral("Stil"), font);
  auto* range = p->AddRangeProp(QStringLiteral("Bereich"), a, 0, b);
  auto* day = p->AddDayTimeProp(QStringLiteral("Zeit"), t);
  auto* memo = p->AddMemoProp(QStringLiteral("Text"), lines, 70, 100);
  // A 25-pixel image gives a 33-pixel row, and the memo's height of 70 gives a 75-pixel row.
  auto* img = p->AddImageComboProp(QStringLiteral("Bild"), index, {image}, 60, {"x"});
  const struct {
    TProp* Row;
    int Height;
  } heights[] = {{heading, 16}, {hk, 25}, {style, 25}, {range, 25}, {day, 25}, {memo, 75},
                 {img, 33}};
  int top = 0;
  for (const auto& h : heights) {
    EXPECT_EQ(h.Row->Editor->height(), h.Height) << h.Row->Caption.toStdString();
    EXPECT_EQ(h.Row->Editor->y(), top);
    top += h.Height;
  }
  EXPECT_EQ(p->NextTop, top);
  // A heading row hides its caption column and its change button, and so does a hotkey row.
  EXPECT_TRUE(heading->Editor->NamePanel->isHidden());
  EXPECT_TRUE(heading->Editor->ChangeBtn->isHidden());
  EXPECT_TRUE(hk->Editor->ChangeBtn->isHidden());

  const struct {
    QWidget* Control;
    QRect Rect;
  } controls[] = {
      {hk->Ed()->KeyCombo, {4, 2, 60, 20}},
      {style->Ed()->BoldBtn, {4, 2, 47, 20}},
      {range->Ed()->MinEdit, {4, 1, 64, 20}},   {range->Ed()->MaxEdit, {80, 1, 64, 20}},
      {day->Ed()->HourSpin, {4, 1, 40, 20}},    {day->Ed()->SecondSpin, {84, 1, 40, 20}},
      {memo->Ed()->Memo, {4, 1, 100, 70}},
  };
  for (const auto& c : controls) EXPECT_EQ(c.Control->geometry(), c.Rect);
  // The modifier keys follow the key list one right of each other, each at least 25 wide and
  // wide enough for its whole name.
  int x = 65;
  // Each modifier button has width max(25, size hint) and starts 2 pixels right of the previous
  // right edge. The key list spans 4 to 63, so Ctrl starts at 65, and a 25-wide Ctrl (right edge
  // 89) puts Alt at 91.
  for (QToolButton* key : {hk->Ed()->CtrlBtn, hk->Ed()->AltBtn, hk->Ed()->ShiftBtn}) {
    SCOPED_TRACE(key->text().toStdString());
    EXPECT_EQ(key->geometry(), QRect(x, 2, std::max(25, key->sizeHint().width()), 20));
    x = key->geometry().right() + 2;
  }
  // The action list keeps its place after Shift even while it is hidden for want of an action
  // list.
  EXPECT_EQ(hk->Ed()->ActionCombo->geometry(), QRect(x, 2, 60, 20));
  EXPECT_TRUE(hk->Ed()->ActionCombo->isHidden());  // no action list
  EXPECT_EQ(day->Ed()->MinuteSpin->toolTip(), QStringLiteral("M"));
}

// The style buttons speak the user's language; each is at least 47 wide, wide enough for its
// word and 1 right of the one before.
TEST_F(PropertyDialog, FontStyleButtonsAreTranslatedAndFitTheirWords) {
  // Setting Language before adding the row gives the buttons that language's words.
  const struct {
    uint8_t Language;
    const char* Words[4];
  } cases[] = {{0, {"FETT", "KURSIV", "UNTERSTR.", "DURCHSTR."}},
               {1, {"BOLD", "ITALIC", "UNDER", "STRIKE"}},
               {2, {"GRAS", "ITALIQUE", "SOULIGNÉ", "BARRÉ"}}};
  for (const auto& c : cases) {
    Language = c.Language;
    TFont font;
    auto* style = dlg.Props->AddFontStyleProp(QStringLiteral("Stil"), font);
    const QToolButton* buttons[] = {style->Ed()->BoldBtn, style->Ed()->ItalicBtn,
                                    style->Ed()->UnderBtn, style->Ed()->StrikeBtn};
    // The first button starts at 4, and each next one 2 pixels right of the previous right edge.
    int x = 4;
    for (int i = 0; i < 4; ++i) {
      const QToolButton* b = buttons[i];
      EXPECT_EQ(b->text(), QString::fromUtf8(c.Words[i]));
      EXPECT_EQ(b->x(), x) << c.Words[i];
      EXPECT_GE(b->width(), 47);
      EXPECT_GT(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << c.Words[i];
      x = b->geometry().right() + 2;
    }
    // The rows are cleared by hand, because no dialog is run between languages.
    dlg.Props->Clear();
  }
  // Language is restored for the following tests in this process.
  Language = 0;
}

// Number rows, number range rows and the font size refuse a text that is no number, is not
// whole where a whole number is asked for or lies outside the range: OK shows a message naming
// the row and its range in the user's language and leaves the dialog open, and the variable
// keeps its value. The example in the message has the decimal comma the rows show.
TEST_F(PropertyDialog, NumberRowsRefuseTextsThatAreNoNumberOrOutOfRange) {
  // The enumerators index `kept` below, so their order must match that array: value, port, font
  // size, range low end, number text, hex address.
  enum Row { Value, Port, Size, Range, Text, Hex };
  const struct {
    Row Kind;
    const char* Text;
    uint8_t Language;
    // Result is the variable's value after the dialog. On a refusal it is the starting value: 2.5,
    // 30000, size 10, "2,5", "2.5" or 0378 hex.
    const char* Refusal;  // the message, or null when OK takes the text
    double Result;
  } cases[] = {
      {Value, "abc", 0,
       "\"Festwert\": \"abc\" ist keine Zahl.\n"
       "Bitte eine Zahl eingeben, zum Beispiel 1,5 oder -2E3.",
       2.5},
      {Value, "0x10", 1,
       "\"Festwert\": \"0x10\" is not a number.\n"
       "Please enter a number, for example 1,5 or -2E3.",
       2.5},
      {Value, "1,5.3", 2,
       "\"Festwert\" : \"1,5.3\" n'est pas un nombre.\n"
       "Veuillez saisir un nombre, par exemple 1,5 ou -2E3.",
       2.5},
      {Value, "", 0, "\"Festwert\": \"\" ist keine Zahl.", 2.5},
      {Value, "1,5", 0, nullptr, 1.5},
      {Value, " -2.5E3 ", 0, nullptr, -2500},
      {Port, "-9999", 0,
       "\"Port [TCP]\": \"-9999\" ist nicht erlaubt.\nBitte eine Zahl von 1 bis 65535 eingeben.",
       30000},
      {Port, "99999", 1,
       "\"Port [TCP]\": \"99999\" is not allowed.\nPlease enter a number from 1 to 65535.",
       30000},
      {Port, "80,5", 2,
       "\"Port [TCP]\" : \"80,5\" n'est pas permis.\n"
       "Veuillez saisir un nombre entier de 1 à 65535.",
       30000},
      {Port, "502", 0, nullptr, 502},
      {Size, "99", 0, "\"Schriftart\": \"99\" ist nicht erlaubt.\nBitte eine Zahl von 1 bis 72",
       10},
      {Size, "12", 0, nullptr, 12},
      {Range, "1,5.3", 0, "\"Bereich\": \"1,5.3\" ist keine Zahl.", 2.5},
      {Range, "0x10", 1,
       "\"Bereich\": \"0x10\" is not a number.\nPlease enter a number, for example 1,5 or -2E3.",
       2.5},
      {Range, " -7,25 ", 0, nullptr, -7.25},
      {Text, "abc", 2, "\"Vorgabe\" : \"abc\" n'est pas un nombre.", 2.5},
      {Text, "1,5.3", 0, "\"Vorgabe\": \"1,5.3\" ist keine Zahl.", 2.5},
      {Text, "1e3", 0, nullptr, 1000},
      {Hex, "xyz", 0,
       "\"Basisadresse [hex]\": \"xyz\" ist nicht erlaubt.\n"
       "Bitte eine Zahl von 0 bis 3FF eingeben.",
       0x378},
      {Hex, "400", 1, "\"Basisadresse [hex]\": \"400\" is not allowed.", 0x378},
      {Hex, "-1", 0, "\"Basisadresse [hex]\": \"-1\" ist nicht erlaubt.", 0x378},
      {Hex, "0x10", 0, "\"Basisadresse [hex]\": \"0x10\" ist nicht erlaubt.", 0x378},
      {Hex, " 2f8 ", 0, nullptr, 0x2F8},  // the blanks do not count as digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in language " + std::to_string(c.Language));
    Language = c.Language;
    // Fresh variables and rows for each case, because closing the dialog removed the previous
    // ones.
    Extended value = 2.5;
    int32_t port = 30000;
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(10);
    TValueProp* valueRow = dlg.Props->AddValueProp(QStringLiteral("Festwert"), value);
    // An integer row, 60 wide, allowing 1 to 65535.
    TIntegerProp* portRow = dlg.Props->AddIntegerProp(QStringLiteral("Port [TCP]"), port, 60, 1,
                                                      65535);
    TFontNameProp* fontRow = dlg.Props->AddFontNameProp(QStringLiteral("Schriftart"), font);
    // The low end uses a decimal comma and the preset a point. Both read back as 2.5 when a case
    // leaves them alone.
    QString low = QStringLiteral("2,5"), high = QStringLiteral("9"), preset = QStringLiteral("2.5");
    TRangeProp* rangeRow = dlg.Props->AddNumberRangeProp(QStringLiteral("Bereich"), low, high);
    TNumberProp* textRow = dlg.Props->AddNumberProp(QStringLiteral("Vorgabe"), preset, 64);
    QString address = QStringLiteral("0378");
    // "0378" is 0x378, inside the allowed 0 to 0x3FF.
    TNumberProp* hexRow =
        dlg.Props->AddHexProp(QStringLiteral("Basisadresse [hex]"), address, 50, 0x3FF);
    // Only the row named by Kind gets the text; every other row keeps its starting value and must
    // pass OK as it is.
    const int result = Run([&] {
      const QString text = QString::fromUtf8(c.Text);
      if (c.Kind == Value) valueRow->Ed()->Edit->setText(text);
      if (c.Kind == Port) portRow->Ed()->Edit->setText(text);
      if (c.Kind == Size) fontRow->Ed()->SizeCombo->setEditText(text);
      if (c.Kind == Range) rangeRow->Ed()->MinEdit->setText(text);
      if (c.Kind == Text) textRow->Ed()->Edit->setText(text);
      if (c.Kind == Hex) hexRow->Ed()->Edit->setText(text);
      // The script lives until the callback ends, so the message must come from the OK click
      // below. An accepted text expects no message at all.
      TDialogScript script;
      if (c.Refusal) script.ExpectMessage(QString::fromUtf8(c.Refusal), IDOK);
      dlg.OKBtn->click();
      // An accepted text has closed the dialog already. A refused one must leave it open, and
      // Cancel then closes it.
      if (!c.Refusal) return;
      EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
      dlg.Button1->click();
    });
    // 2 because a refused case ends with Cancel.
    EXPECT_EQ(result, c.Refusal ? 2 : 1);
    // Every variable is read back as a number, and the case's own row is picked by Kind, so one
    // comparison serves all six kinds.
    const double kept[] = {double(value),          double(port),
                           double(font.Size()),    double(TextToValue(low)),
                           double(TextToValue(preset)), double(HexToWord(address))};
    EXPECT_EQ(kept[c.Kind], c.Result);
  }
  Language = 0;
}

// The caption column is 100 wide at least, or the widest caption plus 10. A right-aligned caption
// ends 5 pixels before the column's edge, and a left-aligned one starts at 2.
TEST_F(PropertyDialog, CaptionColumnFitsTheWidestCaptionOrIs100) {
  bool f1 = false, f2 = false;
  TPropScrollbox* p = dlg.Props;
  auto* one = p->AddCheckProp(QStringLiteral("A"), f1);
  auto* two = p->AddCheckProp(QStringLiteral("Bb"), f2);
  two->Editor->NameLabel->setAlignment(Qt::AlignRight);
  p->SizeCaptionColumn();
  EXPECT_EQ(one->Editor->NamePanel->width(), 100);
  EXPECT_EQ(two->Editor->NamePanel->width(), 100);
  EXPECT_EQ(two->Editor->NameLabel->x(), 100 - TextWidth(two->Editor->NameLabel, "Bb") - 5);
  EXPECT_EQ(one->Editor->NameLabel->x(), 2);

  const QString longCaption(30, QLatin1Char('W'));
  one->SetCaption(longCaption);
  const int w = TextWidth(one->Editor->NameLabel, longCaption);
  // The width must reach 90, so that w + 10 exceeds 100 or equals it and the 100 floor does not
  // decide the result.
  ASSERT_GE(w, 90);
  p->SizeCaptionColumn();
  EXPECT_EQ(one->Editor->NamePanel->width(), w + 10);
  EXPECT_EQ(two->Editor->NamePanel->width(), w + 10);
}

// The value column's width equals where the row's controls end plus 4: 96 for the spin case, 304
// for the 300-wide edit. For a hotkey row the end is the action list's right edge, or Shift's when
// the list is hidden.
TEST_F(PropertyDialog, ValueColumnFitsTheWidestVisibleControl) {
  THotkey hotkey;
  QString text;
  int32_t n = 0;
  const QStringList actions = {QStringLiteral(" ---")};
  // A hotkey row ends with its action list, or without one with its Shift key.
  const auto hotkeyEnd = [](TPropScrollbox* p) {
    const auto* row = static_cast<THotkeyProp*>(p->Props.front().get())->Ed();
    const QWidget* last = row->ActionCombo->isHidden() ? static_cast<QWidget*>(row->ShiftBtn)
                                                         : row->ActionCombo;
    return last->geometry().right() + 1;
  };
  const struct {
    std::function<void(TPropScrollbox*)> Add;
    std::function<int(TPropScrollbox*)> ControlsEnd;
  } cases[] = {
      {[&](TPropScrollbox* p) { p->AddSpinProp("n", n, 50, 9, 0); }, [](auto*) { return 96; }},
      {[&](TPropScrollbox* p) { p->AddEditProp("t", text, 300, 0); }, [](auto*) { return 304; }},
      {[&](TPropScrollbox* p) { p->AddHotkeyProp("h", hotkey, nullptr); }, hotkeyEnd},
      {[&](TPropScrollbox* p) { p->AddHotkeyProp("h", hotkey, &actions); }, hotkeyEnd},
  };
  for (const auto& c : cases) {
    c.Add(dlg.Props);
    // One row needs no scroll bar, so the dialog is exactly as wide as the row.
    dlg.FitToRows();
    TPropEditor* row = dlg.Props->Props.front()->Editor;
    EXPECT_EQ(row->width() - row->NamePanel->width(), c.ControlsEnd(dlg.Props) + 4);
    EXPECT_EQ(row->NamePanel->width(), 100);
    EXPECT_EQ(dlg.width(), row->width());
    // FormClose empties the dialog, so Props.front() in the next case is that case's new row.
    dlg.FormClose();
  }
  // A heading wider than every control sets the column.
  const QString wide(40, QLatin1Char('M'));
  // Forty 'M's are wider than the spin, so the heading's text width sets the value column for
  // every row.
  auto* heading = dlg.Props->AddCaptionProp(wide);
  dlg.Props->AddSpinProp("n", n, 50, 9, 0);
  dlg.FitToRows();
  const int headingWidth =
      heading->Ed()->HeadingLabel->fontMetrics().horizontalAdvance(wide);
  TPropEditor* spinRow = dlg.Props->Props[1]->Editor;
  EXPECT_EQ(spinRow->width() - spinRow->NamePanel->width(), headingWidth + 4);
}

// Height is rows·25 plus the 47-pixel button strip. 14 rows give 397, but 15 would give 422, so
// the height stops at 400 and an 18-pixel scroll bar widens the dialog.
TEST_F(PropertyDialog, FitToRowsLimitsTheHeightAndMakesRoomForTheScrollBar) {
  // Twenty strings, enough for the largest case. Row i is bound to texts[i].
  std::vector<QString> texts(20);
  const struct {
    int Rows;
    int Height;
    bool ScrollBar;
  } cases[] = {{3, 3 * 25 + 47, false}, {14, 14 * 25 + 47, false}, {15, 400, true},
               {20, 400, true}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.Rows; ++i) dlg.Props->AddEditProp("x", texts[i], 100, 0);
    dlg.FitToRows();
    const int rowWidth = dlg.Props->Props.front()->Editor->width();
    EXPECT_EQ(dlg.height(), c.Height) << c.Rows;
    EXPECT_EQ(dlg.width(), rowWidth + (c.ScrollBar ? 18 : 0)) << c.Rows;
    // The scroll area takes all the height above the button strip.
    EXPECT_EQ(dlg.Props->height(), c.Height - 47);
    EXPECT_EQ(dlg.Panel1->geometry(), QRect(0, c.Height - 47, dlg.width(), 47));
    // The buttons keep their distance from the right edge.
    EXPECT_EQ(dlg.OKBtn->geometry(), QRect(dlg.width() - 82, 18, 78, 25));
    // OK is 78 wide at width − 82, ending 4 pixels from the right edge. Cancel is 76 wide at width
    // − 161, ending 3 pixels before OK.
    EXPECT_EQ(dlg.Button1->geometry(), QRect(dlg.width() - 161, 18, 76, 25));
    dlg.FormClose();
  }
}

TEST_F(PropertyDialog, HeadingClickCollapsesItsSectionAndRelaysTheDialog) {
  bool f[3] = {};
  TPropScrollbox* p = dlg.Props;
  auto* h1 = p->AddCaptionProp(QStringLiteral("Allgemein"));
  auto* a = p->AddCheckProp("a", f[0]);
  auto* b = p->AddCheckProp("b", f[1]);
  auto* h2 = p->AddCaptionProp(QStringLiteral("Optionen"));
  auto* c = p->AddCheckProp("c", f[2]);
  dlg.FitToRows();
  // Two headings of 16 and three check rows of 25, plus the 47-pixel strip: 154.
  EXPECT_EQ(dlg.height(), 16 + 25 + 25 + 16 + 25 + 47);

  // Collapsing "Allgemein" hides its two rows and adds "..." to its text. The rows below move up:
  // the second heading to 16, c to 32, NextTop to 16 + 16 + 25 = 57, and FitToRows shrinks the
  // dialog to 104.
  Click(h1->Editor->PropPanel);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(c->Visible());
  EXPECT_EQ(h1->Ed()->HeadingLabel->text(), QStringLiteral("Allgemein..."));
  EXPECT_EQ(h2->Editor->y(), 16);
  EXPECT_EQ(c->Editor->y(), 32);
  EXPECT_EQ(p->NextTop, 57);
  EXPECT_EQ(dlg.height(), 57 + 47);

  // Expanding again puts c back at 82 and the height back at 154.
  Click(h1->Editor->PropPanel);
  EXPECT_TRUE(a->Visible());
  EXPECT_EQ(h1->Ed()->HeadingLabel->text(), QStringLiteral("Allgemein"));
  EXPECT_EQ(c->Editor->y(), 16 + 25 + 25 + 16);
  EXPECT_EQ(dlg.height(), 16 + 25 + 25 + 16 + 25 + 47);

  // A row the caller hid shows again when its section is toggled twice.
  Click(h2->Editor->PropPanel);
  EXPECT_FALSE(c->Visible());
  Click(h2->Editor->PropPanel);
  EXPECT_TRUE(c->Visible());
}

// Every control that turns its value with the wheel: while the user has not focused it, the
// wheel over it scrolls the dialog and leaves the value; focused, it takes the wheel.
TEST_F(PropertyDialog, TheWheelScrollsPastValueControlsUntilTheUserFocusesOne) {
  // Sixteen edit rows make the list taller than the 400-pixel limit, so the scroll area has room
  // to scroll.
  std::vector<QString> texts(16);
  int32_t index = 1, spin = 5;
  double time = 0.5;
  THotkey hotkey;
  hotkey.Taste = 'B';
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.SetSize(10);
  for (int i = 0; i < 16; ++i) dlg.Props->AddEditProp("x", texts[size_t(i)], 60, 0);
  auto* combo = dlg.Props->AddComboProp(QStringLiteral("Modus"), index, 80,
                                        {QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("c")});
  auto* spinRow = dlg.Props->AddSpinProp(QStringLiteral("Anzahl"), spin, 64, 10, 0);
  auto* hotkeyRow = dlg.Props->AddHotkeyProp(QStringLiteral("Hotkey 1"), hotkey, nullptr);
  auto* fontRow = dlg.Props->AddFontNameProp(QStringLiteral("Schriftart"), font);
  auto* timeRow = dlg.Props->AddDayTimeProp(QStringLiteral("Zeit"), time);
  const struct {
    const char* Name;
    QWidget* Control;
    std::function<int()> Value;
  } controls[] = {
      {"list", combo->Ed()->Combo, [&] { return combo->Ed()->Combo->currentIndex(); }},
      {"spin", spinRow->Ed()->Spin, [&] { return spinRow->Ed()->Spin->value(); }},
      {"hotkey key", hotkeyRow->Ed()->KeyCombo,
       [&] { return hotkeyRow->Ed()->KeyCombo->currentIndex(); }},
      {"font size", fontRow->Ed()->SizeCombo,
       [&] { return fontRow->Ed()->SizeCombo->currentIndex(); }},
      {"hours", timeRow->Ed()->HourSpin, [&] { return timeRow->Ed()->HourSpin->value(); }},
  };
  // One notch down (angle delta −120) at the control's centre, sent straight to the control.
  auto wheel = [](QWidget* target) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  };
  Run([&] {
    QScrollBar* bar = dlg.Props->verticalScrollBar();
    // Pending layout events are processed first, so the scroll bar already has its range.
    QApplication::processEvents();
    for (const auto& c : controls) {
      SCOPED_TRACE(c.Name);
      // Starting from the top makes any scroll caused by the wheel visible as a value above 0.
      bar->setValue(0);
      const int before = c.Value();
      wheel(c.Control);
      EXPECT_EQ(c.Value(), before) << "the wheel changed a value it passed";
      EXPECT_GT(bar->value(), 0) << "the wheel did not scroll the dialog";
      // StrongFocus takes focus from Tab and clicks but not from the wheel, so the wheel alone
      // cannot make the control take it.
      EXPECT_EQ(c.Control->focusPolicy(), Qt::StrongFocus) << "the wheel would focus it";
      c.Control->setFocus(Qt::MouseFocusReason);
      // Focus can arrive through the event loop, so the test waits for it instead of checking at
      // once.
      ASSERT_TRUE(QTest::qWaitFor([&] { return c.Control->hasFocus(); }));
      const int scrolled = bar->value();
      wheel(c.Control);
      EXPECT_NE(c.Value(), before) << "the focused control ignored the wheel";
      // The focused control takes the wheel, and the dialog does not scroll.
      EXPECT_EQ(bar->value(), scrolled);
    }
    dlg.Button1->click();
  });
}

TEST_F(PropertyDialog, CollapsingTheLastSectionScrollsBackToTheTop) {
  std::vector<QString> texts(24);
  dlg.Props->AddCaptionProp(QStringLiteral("Erste"));
  // Twenty rows under the first heading push the last section beyond the visible height.
  for (int i = 0; i < 20; ++i) dlg.Props->AddEditProp("x", texts[i], 60, 0);
  auto* last = dlg.Props->AddCaptionProp(QStringLiteral("Letzte"));
  for (int i = 20; i < 24; ++i) dlg.Props->AddEditProp("y", texts[i], 60, 0);
  int afterCollapse = -1;
  int rangeAfter = -1;
  Run([&] {
    QScrollBar* bar = dlg.Props->verticalScrollBar();
    QApplication::processEvents();
    // Scrolled to the bottom, where the last section lies.
    bar->setValue(bar->maximum());
    EXPECT_GT(bar->value(), 0);
    Click(last->Editor->PropPanel);
    QApplication::processEvents();
    afterCollapse = bar->value();
    rangeAfter = bar->maximum();
    dlg.Button1->click();
  });
  EXPECT_GT(rangeAfter, 0);  // still scrollable: the reset did it, not a shorter list
  // After collapsing, the view is back at the top.
  EXPECT_EQ(afterCollapse, 0);
}

TEST_F(PropertyDialog, ShowFixesTheCaptionHelpAndFocus) {
  const struct {
    int32_t Context;
    bool StandAlone;
    bool Help;
  } cases[] = {{0, false, false}, {42, false, true}, {42, true, false}};
  for (const auto& c : cases) {
    StandAlone = c.StandAlone;
    dlg.HelpContext = c.Context;
    // On showing, only the first "\r" becomes a blank, as the expected title shows.
    dlg.setWindowTitle(QStringLiteral("Zähler\rCTR\r1"));
    QString text;
    bool flag = false;
    dlg.Props->AddCaptionProp(QStringLiteral("Optionen"));
    auto* edit = dlg.Props->AddEditProp(QStringLiteral("Name"), text, 120, 0);
    Run([&] {
      EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zähler CTR\r1"));
      EXPECT_EQ(bool(dlg.windowFlags() & Qt::WindowContextHelpButtonHint), c.Help);
      EXPECT_EQ(dlg.HelpAvailable(), c.Help);
      // Focus goes to the first control that takes input and passes over the heading row above it.
      EXPECT_EQ(dlg.focusWidget(), edit->Ed()->Edit);
      flag = true;
      dlg.OKBtn->click();
    });
    // Proves that the callback ran to its end, and with it every check inside.
    EXPECT_TRUE(flag);
  }
}

TEST_F(PropertyDialog, RowsCanBeReadAndChangedWhileTheDialogIsOpen) {
  int32_t mode = 0;
  QString port = QStringLiteral("COM1");
  bool flag = false;
  auto* combo = dlg.Props->AddComboProp(QStringLiteral("Modus"), mode, 80,
                                        {QStringLiteral("intern"), QStringLiteral("seriell")});
  auto* portRow = dlg.Props->AddEditProp(QStringLiteral("Port"), port, 80, 0);
  auto* check = dlg.Props->AddCheckProp(QStringLiteral("Aktiv"), flag);
  // Hidden before the dialog opens. The dialog's opening height counts only the two visible rows:
  // 2·25 + 47 = 97.
  portRow->SetVisible(false);
  std::vector<int> seen;
  // A device's handler: the port row only matters for the serial mode.
  combo->OnChange = [&](TProp* sender) {
    EXPECT_EQ(sender, combo);
    seen.push_back(combo->ItemIndex());
    portRow->SetVisible(combo->ItemIndex() == 1);
    dlg.FitToRows();
  };
  int heightClosed = 0, heightOpen = 0;
  Run([&] {
    heightClosed = dlg.height();
    combo->Ed()->Combo->setCurrentIndex(1);
    heightOpen = dlg.height();
    EXPECT_EQ(check->Editor->y(), 50);
    // These setters act on the open dialog's controls at once.
    check->SetEnabled(false);
    EXPECT_FALSE(check->Ed()->Check->isEnabled());
    portRow->SetFontColor(clRed);
    EXPECT_EQ(portRow->Ed()->Edit->palette().color(QPalette::Text), QColor(255, 0, 0));
    check->SetCaption(QStringLiteral("Ein"));
    EXPECT_EQ(check->Editor->NameLabel->text(), QStringLiteral("Ein"));
    portRow->Ed()->Edit->setText(QStringLiteral("COM3"));
    dlg.OKBtn->click();
  });
  // Only the user's one change called the handler; adding the row and opening the dialog did not.
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(heightClosed, 2 * 25 + 47);
  EXPECT_EQ(heightOpen, 3 * 25 + 47);
  EXPECT_EQ(mode, 1);
  // The port row was hidden when the dialog opened, yet once shown its text is written on OK.
  EXPECT_EQ(port, QStringLiteral("COM3"));
}

TEST_F(PropertyDialog, OptionsSectionOnlyAtDesignTime) {
  const struct {
    // The section is added only outside a simulation run and outside stand-alone mode. The return
    // value says whether it was added.
    bool Running, StandAlone, Added;
    uint8_t Lang;
    const char* Heading;
    const char* Check;
  } cases[] = {
      {false, false, true, 0, "Optionen", "Zur Laufzeit einstellbar"},
      {false, false, true, 1, "Options", "Editable at run-time"},
      {true, false, false, 0, "", ""},
      {false, true, false, 0, "", ""},
  };
  for (const auto& c : cases) {
    SimRunning = c.Running;
    StandAlone = c.StandAlone;
    Language = c.Lang;
    QString userText = QStringLiteral("Zähler");
    bool adjustable = false;
    EXPECT_EQ(dlg.Props->AddOptionsSection(userText, adjustable), c.Added);
    if (!c.Added) {
      EXPECT_TRUE(dlg.Props->Props.empty());
      continue;
    }
    // A heading, a name edit and a check row, in that order.
    ASSERT_EQ(dlg.Props->Props.size(), 3u);
    auto* heading = dynamic_cast<TCaptionProp*>(dlg.Props->Props[0].get());
    auto* name = dynamic_cast<TEditProp*>(dlg.Props->Props[1].get());
    auto* check = dynamic_cast<TCheckProp*>(dlg.Props->Props[2].get());
    ASSERT_TRUE(heading && name && check);
    EXPECT_EQ(heading->Ed()->HeadingLabel->text(), QString::fromUtf8(c.Heading));
    EXPECT_EQ(name->Caption, Translate(QStringLiteral("Name")));
    EXPECT_EQ(check->Caption, QString::fromUtf8(c.Check));
    // The name edit is 120 wide, yet a 500-character name passes through whole.
    EXPECT_EQ(name->Ed()->Edit->width(), 120);
    const QString longName(500, QLatin1Char('n'));
    Run([&] {
      name->Ed()->Edit->setText(longName);  // no length limit
      check->Ed()->Check->click();
      dlg.OKBtn->click();
    });
    EXPECT_EQ(userText, longName);
    EXPECT_TRUE(adjustable);
  }
}

TEST_F(PropertyDialog, ButtonCaptionsAndPinsButton) {
  const struct {
    uint8_t Lang;
    const char* Cancel;
    const char* PinHint;
  } cases[] = {{0, "&Abbrechen", "Anschlüsse..."},
               {1, "&Cancel", "Pins connections..."},
               {2, "&Annuler", "Raccordements..."}};
  for (const auto& c : cases) {
    Language = c.Lang;
    // The captions are set when the dialog is built, so a fresh dialog is built after each change
    // of Language.
    TDefault_Dlg d;
    EXPECT_EQ(d.OKBtn->text(), QStringLiteral("&OK"));
    EXPECT_EQ(d.Button1->text(), QString::fromUtf8(c.Cancel));
    EXPECT_EQ(d.PinBtn->toolTip(), QString::fromUtf8(c.PinHint));
    EXPECT_TRUE(d.PinBtn->isHidden());
  }
  Language = 0;
  QStringList captions;
  // The lambda captures `captions` by reference, and TearDown clears the hook afterwards.
  ShowPinPortDlg = [&](const QString& caption) { captions << caption; };
  dlg.setWindowTitle(QStringLiteral("K8055"));
  Run([&] {
    dlg.PinBtn->show();
    // The pins button calls the hook with the dialog's window title.
    dlg.PinBtn->click();
    dlg.OKBtn->click();
  });
  EXPECT_EQ(captions, QStringList{"K8055"});
  // The button is hidden again once the dialog has closed, although the callback showed it.
  EXPECT_TRUE(dlg.PinBtn->isHidden());  // hidden again for the next caller
}

// Deleting an instance calls the hook only when that instance is the one Default_Dlg points to,
// and Default_Dlg is then null.
TEST_F(PropertyDialog, OnlyTheSharedDialogClearsThePinEditorCallbacks) {
  int cleared = 0;
  ClearPinEditCallbacks = [&] { ++cleared; };
  { TDefault_Dlg own; }  // a device's own instance
  EXPECT_EQ(cleared, 0);
  Default_Dlg = new TDefault_Dlg;
  delete Default_Dlg;
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(Default_Dlg, nullptr);
}
