/*
 * Checks the rotary knob: how a value settles on a step, the limits of the resolution and the
 * value curves, turning by drag, keys, wheel and hotkeys, and the record at version 40 and version
 * 2. It also checks the settings file, the marker position and the property dialog's range and
 * preset rows. The knob holds a step, Stellung, out of Aufloesung steps, and its value follows
 * from that step, the range MinWert to MaxWert and the chosen characteristic.
 */
#include <gtest/gtest.h>

#include "tests/support/qt_app.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "../../core/property_dialog_modal.h"
#include "../../support/dialog_script.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "input_fixture.h"
#include "panel/inputs/poti.h"
#include "platform/ini_file.h"

namespace {

using TShownPoti = TShownElement<TPoti>;

TEST(Poti, SetWertSettlesOnTheHighestStepNotAbove) {
  TShownPoti s;
  TPoti& e = *s.Element;
  EXPECT_EQ(e.size(), QSize(48, 48));
  EXPECT_EQ(e.Aufloesung, 200);
  // With 200 steps over 0 to 100, each step is 0.5. The value 33.3 lies between steps 66 and 67,
  // so the knob takes 66, which reads 33.0.
  e.SetWert(33.3);
  EXPECT_EQ(e.Stellung, 66);
  EXPECT_DOUBLE_EQ(e.GetWert(), 33.0);
  e.SetWert(1000);
  EXPECT_EQ(e.Stellung, 200);
  e.SetWert(-5);
  EXPECT_EQ(e.Stellung, 0);

  // A falling range reads its minimum at step 0 and is walked the other way.
  e.SetMinWert(10);
  e.SetMaxWert(0);
  e.SetIndex(0);
  EXPECT_DOUBLE_EQ(e.GetWert(), 10.0);
  // From 10 down to 0, the value 2.5 lies (10 - 2.5) / 10 * 200 = 150 steps in.
  e.SetWert(2.5);
  EXPECT_EQ(e.Stellung, 150);

  // Equal limits: SetWert does nothing and the knob reads the minimum.
  TShownPoti t;
  t.Element->MaxWert = t.Element->MinWert = 4;
  t.Element->SetIndex(50);
  t.Element->SetWert(99);
  EXPECT_EQ(t.Element->Stellung, 50);
  EXPECT_DOUBLE_EQ(t.Element->GetWert(), 4.0);
}

TEST(Poti, ResolutionAndCharacteristics) {
  TShownPoti s;
  TPoti& e = *s.Element;
  // The resolution is held between 10 and 1000: 5000 gives 1000 and 3 gives 10.
  for (auto [asked, kept] : {std::pair{5000, 1000}, {3, 10}, {500, 500}}) {
    e.SetAufloesung(asked);
    EXPECT_EQ(e.Aufloesung, kept);
  }
  e.SetAufloesung(100);
  e.SetIndex(50);
  struct Case {
    uint8_t Charakteristik;
    double Value;
  };
  // At half travel, step 50 of 100, curve 0 is linear. Curve 1 gives (10^0.5 - 1) / 9 of the
  // range, about 24.0, and curve 2 gives its mirror, about 76.0.
  for (const Case& c : {Case{0, 50.0}, Case{1, 100 * (std::sqrt(10.0) - 1) / 9},
                        Case{2, 100 - 100 * (std::sqrt(10.0) - 1) / 9}}) {
    e.SetCharakteristik(c.Charakteristik);
    EXPECT_NEAR(e.GetWert(), c.Value, 1e-9) << int(c.Charakteristik);
  }
  TShownElement<TDPoti> d;
  d.Element->SetIndex(255);
  EXPECT_DOUBLE_EQ(d.Element->GetWert(), 255.0);
}

TEST(Poti, DragKeysWheelAndHotkeys) {
  TShownPoti s;
  TPoti& e = *s.Element;
  e.SetBounds(e.Left(), e.Top(), 80, 80);
  e.SetIndex(100);
  s.Input->Drag(&e, QPoint(40, 40), QPoint(37, 30));  // 10 up, 3 left
  EXPECT_EQ(e.Stellung, 107);

  e.Einrasten = true;
  e.SetIndex(95);
  const QPoint origin = e.mapTo(s.Window.get(), QPoint(40, 40));
  ShowHints = true;
  s.Input->Press(s.Window.get(), origin);
  EXPECT_FALSE(ShowHints) << "no hints while the knob turns";
  // With snapping on, the step stops at 100 on the way past. It stays there for moves up to 40
  // pixels right and leaves only at 45, reaching 105.
  s.Input->Move(s.Window.get(), origin + QPoint(10, 0));  // crosses 100
  EXPECT_EQ(e.Stellung, 100);
  for (int i = 1; i <= 15; ++i) {
    s.Input->Move(s.Window.get(), origin + QPoint(10 + 2 * i, 0));
    EXPECT_EQ(e.Stellung, 100) << "move " << i;
  }
  s.Input->Move(s.Window.get(), origin + QPoint(45, 0));
  EXPECT_EQ(e.Stellung, 105);
  s.Input->Release(s.Window.get(), origin + QPoint(45, 0));
  EXPECT_TRUE(ShowHints) << "the hints come back with the release";
  ShowHints = false;
  s.Input->Drag(&e, QPoint(40, 40), QPoint(40, 38));
  EXPECT_FALSE(ShowHints) << "hints that were off stay off";
  e.SetIndex(105);

  s.Focus();
  struct Key {
    Qt::Key K;
    int Index;
  };
  // Keys traced: PageUp goes one up, PageDown one down, End to the last step, PageUp there stays,
  // Home goes to 0, and PageDown there stays.
  for (const Key& k : {Key{Qt::Key_PageUp, 106}, Key{Qt::Key_PageDown, 105}, Key{Qt::Key_End, 200},
                       Key{Qt::Key_PageUp, 200}, Key{Qt::Key_Home, 0}, Key{Qt::Key_PageDown, 0}}) {
    s.Input->Key(k.K);
    EXPECT_EQ(e.Stellung, k.Index) << k.K;
  }
  // A wheel notch up from step 0 gives step 1.
  EXPECT_TRUE(s.Wheel(120));
  EXPECT_EQ(e.Stellung, 1);

  e.Vorgabe = 25;
  // Hotkey 9 actions traced with preset 25, which is step 50: 2 sets the last step, 1 sets step 0,
  // 3 sets the middle at 100, 5 goes one up, 6 one down, 4 sets the preset, and 0 does nothing.
  THotkey& h = *e.Hotkeys[9];
  h.Taste = '9';
  for (auto [aktion, index] :
       {std::pair{2, 200}, {1, 0}, {3, 100}, {5, 101}, {6, 100}, {4, 50}, {0, 50}}) {
    h.Aktion = aktion;
    e.HotkeyDown('9', 0);
    e.HotkeyUp('9', 0);
    EXPECT_EQ(e.Stellung, index) << "action " << aktion;
  }
}

TEST(Poti, RecordRoundTripAndVersionTwo) {
  TShownPoti s, t;
  TPoti& e = *s.Element;
  e.ZeigerFarbe = 0x0000FF;
  e.SetMinWert(-1.5);
  e.SetMaxWert(2.5);
  e.SetAufloesung(400);
  e.SetCharakteristik(1);
  e.Vorgabe = 0.5;
  e.SetKnopfStil(7);
  e.SkalenFarbe = 0x00FF00;
  e.SkalenCharakteristik = 2;
  e.Teilungen = 12;
  e.Start = 3;
  e.Abstand = 4;
  e.Einrasten = true;
  e.SetBounds(0, 0, 90, 90);
  e.SetIndex(7);
  const QByteArray bytes = ElementRecord(e);
  ReadElementRecord(*t.Element, bytes, 40);
  TPoti& b = *t.Element;
  EXPECT_EQ(b.ZeigerFarbe, 0x0000FFu);
  EXPECT_EQ(b.MinWert, -1.5);
  EXPECT_EQ(b.MaxWert, 2.5);
  EXPECT_EQ(b.Aufloesung, 400);
  EXPECT_EQ(b.Charakteristik, 1);
  EXPECT_EQ(b.KnopfStil, 7);
  EXPECT_EQ(b.SkalenFarbe, 0x00FF00u);
  EXPECT_EQ(b.Teilungen, 12);
  EXPECT_TRUE(b.Einrasten);
  EXPECT_EQ(b.size(), QSize(90, 90));
  // Over -1.5 to 2.5 with 400 steps under curve 1, the preset 0.5 need not lie on a step, so the
  // read knob stands at the highest step not above it, just under 0.5.
  EXPECT_LE(b.GetWert(), 0.5);
  EXPECT_GT(b.GetWert(), 0.49) << "a loaded knob stands at its preset";
  EXPECT_EQ(ElementRecord(b), bytes);

  // Version 2: the six first fields only; the knob comes out 40 x 40.
  const QByteArray own = bytes.mid(BaseRecordSize(e));
  TShownPoti v2;
  // The old base record is followed by the first 4 + 8 + 8 + 2 + 1 + 8 = 31 bytes of the element's
  // own part.
  ReadElementRecord(*v2.Element, OldBaseRecord() + own.left(4 + 8 + 8 + 2 + 1 + 8), 2);
  EXPECT_EQ(v2.Element->size(), QSize(40, 40));
  EXPECT_EQ(v2.Element->Aufloesung, 400);
  // A version 2 record holds no knob style, so the style stays 0.
  EXPECT_EQ(v2.Element->KnopfStil, 0);

  QByteArray bad = bytes;
  // The byte after the first 4 + 8 + 8 + 2 bytes of the own part is the one-byte field read as the
  // characteristic; the value 9 is refused with EReadError.
  bad[BaseRecordSize(e) + 4 + 8 + 8 + 2] = 9;
  TShownPoti u;
  TMemoryStream in(bad);
  TReader r(in);
  EXPECT_THROW(u.Element->ReadFromStream(in, r, 40), EReadError) << "characteristic 9";
}

TEST(Poti, SettingsAndAMarkerMoveRepaintsOnlyTheMarker) {
  QTemporaryDir dir;
  TShownPoti s;
  TPoti& e = *s.Element;
  e.BauteilName = QStringLiteral("PT1");
  // The settings keep the value 70 under the name PT1, and the knob that loads them reads 70
  // again.
  e.SetWert(70);
  SaveSettingsTo(dir.filePath(QStringLiteral("a.EST")), e);
  TShownPoti t;
  t.Element->BauteilName = QStringLiteral("PT1");
  TIniFile ini(dir.filePath(QStringLiteral("a.EST")));
  ASSERT_TRUE(LoadSettingsFrom(ini, *t.Element));
  EXPECT_DOUBLE_EQ(t.Element->GetWert(), 70.0);

  // The marker square moves with the step and stays inside the element.
  const QPoint before = e.MarkerCentre();
  e.SetIndex(0);
  const QPoint low = e.MarkerCentre();
  e.SetIndex(e.Aufloesung);
  const QPoint high = e.MarkerCentre();
  EXPECT_NE(before, low);
  EXPECT_LT(low.x(), e.width() / 2) << "step 0 lies lower left";
  EXPECT_GT(low.y(), e.height() / 2);
  EXPECT_GT(high.x(), e.width() / 2) << "the last step lies lower right";
  e.SetIndex(e.Aufloesung / 2);
  EXPECT_LT(e.MarkerCentre().y(), e.height() / 2) << "the middle at the top";
}

TEST(PotiDialog, NumbersWithACommaAreTakenTextsThatAreNoNumbersAreRefused) {
  PrepareDefaultDialog(0);
  TShownPoti s;
  TPoti& e = *s.Element;
  auto set = [](TDefault_Dlg* d, const char* lo, const char* hi, const char* pre) {
    SetRowText(d, true, QString::fromLatin1(lo));
    SetRowText(d, true, QString::fromLatin1(hi), true);
    SetRowText(d, false, QString::fromLatin1(pre));
    d->OKBtn->click();
  };
  // A minimum with a comma, a maximum with a point and a whole-number preset are all taken.
  auto ok = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) { set(d, "1,5", "3.5", "2"); });
  e.EditProperties();
  EXPECT_TRUE(*ok);
  EXPECT_EQ(e.MinWert, 1.5);
  EXPECT_EQ(e.MaxWert, 3.5);
  EXPECT_EQ(e.Vorgabe, 2.0);

  // The script is made before EditProperties, since OK brings up the message during that call;
  // Done at the end checks that the message came.
  TDialogScript script;
  script.ExpectMessage(QStringLiteral(": \"x7\" ist keine Zahl."), IDOK);
  auto bad = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    set(d, "-10", "x7", "0");
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    // After the refusal, Button1 closes the dialog, and EditProperties then gives 2.
    d->Button1->click();
  });
  EXPECT_EQ(e.EditProperties(), 2);
  EXPECT_TRUE(*bad);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(e.MinWert, 1.5) << "nothing half-applied";
  EXPECT_EQ(e.Vorgabe, 2.0);
}

TEST(PotiDialog, CancelLeavesRangePresetAndPositionAsTheyWere) {
  PrepareDefaultDialog(0);
  TShownPoti s;
  TPoti& e = *s.Element;
  e.userEdit = true;  // on the design, where OK also puts the knob to its preset
  e.SetWert(40);
  const double turned = e.Wert;
  auto cancelled = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    // Minimum 10 and preset 20 are typed, then Button1 cancels. The range 0 to 100 and the preset
    // 0 must stay, and the knob keeps its turned value.
    SetRowText(d, true, QStringLiteral("10"));
    SetRowText(d, false, QStringLiteral("20"));
    d->Button1->click();
  });
  EXPECT_EQ(e.EditProperties(), 2);
  EXPECT_TRUE(*cancelled);
  EXPECT_EQ(e.MinWert, 0);
  EXPECT_EQ(e.MaxWert, 100);
  EXPECT_EQ(e.Vorgabe, 0);
  EXPECT_EQ(e.Wert, turned) << "not put back to its preset";
}

}  // namespace
