/*
 * Exercises the counter element: how the count wraps at the digit range, the 1 to 8 clamp on the
 * digit count, and repainting only the cells that change. It also covers width following the digit
 * count, hotkey actions, and the count's INI key, read back by Python's configparser. The
 * remaining tests cover stream records of an older version and the property dialog, which either
 * applies the digit and preset rows or refuses a bad preset. Each test builds its own instrument
 * with NewInstrument, so no counter state is shared between tests.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include "instrument_fixtures.h"
#include "panel_instruments/counter_display.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"
#include "tests/support/paint_events.h"
#include "tests/support/python_script.h"

namespace {

TEST(CounterDisplay, WrapsAtTheDigitRange) {
  auto c = NewInstrument<TCounter>("TCounter");
  EXPECT_EQ(c->CStellen(), 4);
  EXPECT_EQ(c->Hint, "Zähler");
  // Each case sets a start value, then a target, and checks the shown count. The wrap does not
  // work as a modulo: 123456 shows 0 rather than 3456, and -5 shows 9999 rather than 9995. For
  // four digits these cases put anything above 9999 at 0 and anything below 0 at 9999.
  const struct {
    int32_t from, to, shown;
  } cases[] = {{9999, 10000, 0}, {0, -1, 9999}, {5, 123456, 0}, {5, -5, 9999}, {5, 42, 42}};
  for (const auto& k : cases) {
    c->SetCZaehlerstand(k.from);
    c->SetCZaehlerstand(k.to);
    EXPECT_EQ(c->GetCZaehlerstand(), k.shown) << k.from << " -> " << k.to;
  }
  // Counting past either end takes the same wrap. The digit text stays zero-padded to the four
  // cells, so 0 reads "0000".
  c->SetCZaehlerstand(9999);
  c->CountUp();
  EXPECT_EQ(c->GetZiffernText(), "0000");
  c->CountDown();
  EXPECT_EQ(c->GetZiffernText(), "9999");

  // The digit count is clamped to 1..8: 0 becomes 1, and 12 becomes 8.
  c->SetCStellen(0);
  EXPECT_EQ(c->CStellen(), 1);
  c->SetCStellen(12);
  EXPECT_EQ(c->CStellen(), 8);
}

TEST(CounterDisplay, OnlyChangedCellsRepaint) {
  auto c = NewInstrument<TCounter>("TCounter");
  c->SetCZaehlerstand(7);
  EXPECT_EQ(c->GetZiffernText(), "0007");
  // Events are processed after show so that the first full paint is done before the recorder is
  // attached. Only the later update is then counted.
  c->show();
  QCoreApplication::processEvents();
  TPaintEvents paints(*c->Ziffern);
  // Going from 0007 to 0008 changes only cell 3. The single repaint rectangle therefore runs from
  // X(3) to X(4) over the full height.
  c->SetCZaehlerstand(8);
  QCoreApplication::processEvents();
  ASSERT_EQ(paints.Rects.size(), 1);
  EXPECT_EQ(paints.Rects[0], QRect(c->Ziffern->X(3), 0, c->Ziffern->X(4) - c->Ziffern->X(3),
                            c->Ziffern->height()));
}

TEST(CounterDisplay, WidthFollowsHeightAndDigitsArePainted) {
  auto c = NewInstrument<TCounter>("TCounter");
  EXPECT_EQ(c->height(), 32);
  const int f = c->FrameWidth();
  ASSERT_EQ(f, 2);
  const int before = c->width();
  c->SetCStellen(6);
  EXPECT_GT(c->width(), before);
  // Six cells, each followed by a one-pixel separator except the last, make the interior width
  // plus one a multiple of six.
  EXPECT_EQ((c->width() + 1 - 2 * f) % 6, 0) << "(width of 5 + 2) per digit";
  // 888888 lights every segment of all six cells, so the white count well exceeds 60.
  c->SetCZaehlerstand(888888);
  const QImage img = Shot(*c);
  int white = 0;
  for (int y = f; y < c->height() - f; ++y)
    for (int x = f; x < c->width() - f; ++x) white += At(img, x, y) == Of(0xFFFFFF);
  EXPECT_GT(white, 60) << "digits in the digit colour";
  // The separator left of cell 1, in the panel colour.
  EXPECT_EQ(At(img, f + c->Ziffern->X(1) - 1, c->height() / 2), Of(c->Color));
}

TEST(CounterDisplay, HotkeysActOnTheCount) {
  auto c = NewInstrument<TCounter>("TCounter");
  ASSERT_EQ(c->Hotkeys.size(), 10u);
  EXPECT_EQ(c->HotkeyAktionen->at(3), "= INC");
  // The new counter starts at 0. Action 3 adds one (0 to 1), action 2 loads the preset 50, action
  // 1 clears to 0, and action 4 steps down from 0 with the wrap to 9999.
  c->SetVorgabe(50);
  c->Hotkeys[0]->Taste = 'A';
  c->Hotkeys[0]->Aktion = 3;
  c->Hotkeys[1]->Taste = 'B';
  c->Hotkeys[1]->Aktion = 2;
  c->Hotkeys[2]->Taste = 'C';
  c->Hotkeys[2]->Aktion = 1;
  c->HotkeyDown('A', 0);
  EXPECT_EQ(c->GetCZaehlerstand(), 1);
  c->HotkeyDown('B', 0);
  EXPECT_EQ(c->GetCZaehlerstand(), 50);
  c->HotkeyDown('C', 0);
  EXPECT_EQ(c->GetCZaehlerstand(), 0);
  c->HotkeyAction(4);
  EXPECT_EQ(c->GetCZaehlerstand(), 9999);
  c->ResetToDefault();
  EXPECT_EQ(c->GetCZaehlerstand(), 50);
}

// The key lives in section "<section>.<BauteilName>", here "Front.CO1", under the name "Count".
// Setting optionxform to str stops configparser from lowering the key's case.
TEST(CounterDisplay, SettingsKeyReadsBackWithConfigparser) {
  QTemporaryDir dir;
  const QString file = dir.filePath("panel.ini");
  auto c = NewInstrument<TCounter>("TCounter");
  c->BauteilName = QStringLiteral("CO1");
  c->SetCZaehlerstand(1234);
  {
    TIniFile ini(file);
    // Nothing has been saved yet, so loading reports false.
    EXPECT_FALSE(c->LoadSettings(ini, QStringLiteral("Front"), true));
    c->SaveSettings(ini, QStringLiteral("Front"));
    ASSERT_TRUE(ini.UpdateFile());
  }
  const auto out = RunPython(
      {"-c",
       "import configparser,sys\n"
       "p=configparser.ConfigParser()\n"
       "p.optionxform=str\n"
       "p.read(sys.argv[1])\n"
       "print('count', p['Front.CO1']['Count'])\n",
       file});
  EXPECT_EQ(NameValueLines(out).value("count"), "1234");

  TIniFile ini(file);
  auto d = NewInstrument<TCounter>("TCounter");
  d->BauteilName = QStringLiteral("CO1");
  // With checkOnly set, loading reports that the key is there but leaves the count at 0.
  EXPECT_TRUE(d->LoadSettings(ini, QStringLiteral("Front"), true));
  EXPECT_EQ(d->GetCZaehlerstand(), 0) << "checkOnly reads nothing";
  EXPECT_TRUE(d->LoadSettings(ini, QStringLiteral("Front"), false));
  EXPECT_EQ(d->GetCZaehlerstand(), 1234);
  d->BauteilName = QStringLiteral("CO2");
  d->SetVorgabe(77);
  // CO2 has no key in the file; loading still reports true and the count takes the preset 77.
  EXPECT_TRUE(d->LoadSettings(ini, QStringLiteral("Front"), false));
  EXPECT_EQ(d->GetCZaehlerstand(), 77) << "no key: the preset";
}

TEST(CounterRecord, OldRecordsAreWhiteAndNewOnesRoundTrip) {
  auto c = NewInstrument<TCounter>("TCounter");
  // The version 2 fields after the base record are the digit count 3, the preset 123 and two
  // sizes, of which the first sets the height 40. This version has no digit colour, so the digits
  // read as white, and the count starts at the preset.
  ReadRecord(*c,
             BaseRecordV2() + Raw<int16_t>(3) + Raw<int32_t>(123) + Raw<int16_t>(40) +
                 Raw<int16_t>(10),
             2);
  EXPECT_EQ(c->CStellen(), 3);
  EXPECT_EQ(c->GetVorgabe(), 123);
  EXPECT_EQ(c->GetCZaehlerstand(), 123);
  EXPECT_EQ(c->height(), 40);
  EXPECT_EQ(c->Ziffern->DigitColour, 0xFFFFFFu);
  c->Ziffern->DigitColour = 0x00FFFF;
  c->Hotkeys[4]->Taste = 'Q';
  c->Hotkeys[4]->Aktion = 4;
  auto d = NewInstrument<TCounter>("TCounter");
  // The round trip writes the current record form, which keeps the digit colour and the hotkey
  // slots.
  RoundTrip(*c, *d);
  EXPECT_EQ(d->Ziffern->DigitColour, 0x00FFFFu);
  EXPECT_EQ(d->Hotkeys[4]->Aktion, 4);
  EXPECT_EQ(d->CStellen(), 3);
}

// Opens the dialog, writes the digits and preset rows and confirms.
int32_t EditCounter(TCounter& c, int digits, const QString& preset) {
  // Row 0 is the digit spin box and row 1 is the preset edit. The callback runs while the dialog
  // is modal, and EditProperties returns 1 after OK.
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    dynamic_cast<TSpinProp*>(d->Props->Props.at(0).get())->Ed()->Spin->setValue(digits);
    dynamic_cast<TEditProp*>(d->Props->Props.at(1).get())->Ed()->Edit->setText(preset);
    d->OKBtnClick();
  });
  const int32_t result = c.EditProperties();
  EXPECT_TRUE(*shown);
  return result;
}

// At run time, shrinking from five digits to four brings 12345 to 9999, the new maximum. This
// differs from setting a count above range, which gives 0. The count does not take the preset 0
// here.
TEST(CounterDialog, FewerDigitsAtRunTimeBringTheCountToTheMaximum) {
  Language = 0;
  auto c = NewInstrument<TCounter>("TCounter");
  c->SetCStellen(5);
  c->SetCZaehlerstand(12345);
  EXPECT_EQ(EditCounter(*c, 4, "0"), 1);
  EXPECT_EQ(c->CStellen(), 4);
  EXPECT_EQ(c->GetCZaehlerstand(), 9999);
  EXPECT_EQ(c->GetVorgabe(), 0);

  c->userEdit = true;  // on the design the count takes the preset
  EXPECT_EQ(EditCounter(*c, 4, "321"), 1);
  EXPECT_EQ(c->GetCZaehlerstand(), 321);
}

TEST(CounterDialog, PresetThatIsNoIntegerIsRefusedAndCancelAppliesNothing) {
  // Language 1 gives the English message text that the script expects.
  Language = 1;
  auto c = NewInstrument<TCounter>("TCounter");
  c->SetVorgabe(5);
  c->SetCZaehlerstand(17);
  const QString hint = c->Hint;
  TDialogScript script;
  script.ExpectMessage("\"Default\": \"1.5\" is not allowed.\n"
                       "Please enter a whole number from -9999999 to 99999999.",
                       IDOK);
  // OK with "1.5" only shows the message; the dialog stays open, and Button1 then cancels it.
  // EditProperties returns 2, and neither the digits, the preset, the count nor the hint from the
  // last row changes.
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    dynamic_cast<TSpinProp*>(d->Props->Props.at(0).get())->Ed()->Spin->setValue(2);
    dynamic_cast<TEditProp*>(d->Props->Props.at(1).get())->Ed()->Edit->setText("1.5");
    d->Props->Props.back()->Editor->findChild<QLineEdit*>()->setText("changed");
    d->OKBtnClick();
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    d->Button1->click();
  });
  EXPECT_EQ(c->EditProperties(), 2);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(c->CStellen(), 4);
  EXPECT_EQ(c->GetVorgabe(), 5);
  EXPECT_EQ(c->GetCZaehlerstand(), 17);
  EXPECT_EQ(c->Hint, hint);
  // The language is reset so that later tests see language 0 again.
  Language = 0;
}

}  // namespace
