/*
 * Tests for the slider input element: its default geometry and step rule, how each characteristic
 * maps knob positions to values and back, mouse dragging with the middle catch, hotkey actions and
 * turning it on its side, its stream record in versions 40 and 2, its settings key and its
 * property dialog. Each test builds a shown slider through the TShownElement fixture. It drives
 * the element through s.Input or direct calls and checks the value from GetWert and the knob
 * position from GetStellung. Travel runs from TravelA to TravelB, and GetStellung grows as the
 * knob moves up.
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
#include "../../support/python_script.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "input_fixture.h"
#include "panel/inputs/slider.h"
#include "platform/ini_file.h"

namespace {

using TShownSlider = TShownElement<TSlider>;

TEST(Slider, NewSliderGeometryAndStepRule) {
  TShownSlider s;
  TSlider& e = *s.Element;
  // A 160-pixel-high element with a 2-pixel frame gives a knob travel from 11 to 149, so 138
  // pixels, and a new slider stands at the bottom end, value 0.
  EXPECT_EQ(e.size(), QSize(32, 160));
  EXPECT_EQ(e.FrameWidth(), 2);
  EXPECT_EQ(e.TravelA(), 11);
  EXPECT_EQ(e.TravelB(), 149);
  EXPECT_EQ(e.GetStellung(), 11);
  EXPECT_EQ(e.GetWert(), 0.0L);
  // With 256 values on 138 pixels, one step cannot hold a whole value, so keys move the knob by
  // one pixel: PageUp takes it from 11 to 12.
  EXPECT_FALSE(e.StepsByValue()) << "138 pixels for 256 values: pixel steps";
  s.Focus();
  s.Input->Key(Qt::Key_PageUp);
  EXPECT_EQ(e.GetStellung(), 12);
  // Eleven values (0 to 10) on 138 pixels switch to value steps, so PageUp, the wheel, End and
  // Home below all land on whole values.
  e.SetMaxWert(10);
  EXPECT_TRUE(e.StepsByValue());
  e.SetWert(3);
  s.Input->Key(Qt::Key_PageUp);
  EXPECT_EQ(e.GetWert(), 4.0L) << "one whole value";
  s.Input->Key(Qt::Key_End);
  EXPECT_EQ(e.GetWert(), 10.0L);
  s.Input->Key(Qt::Key_Home);
  EXPECT_EQ(e.GetWert(), 0.0L);
  // One wheel notch of 120 counts as handled and moves one value step, in either direction.
  EXPECT_TRUE(s.Wheel(120));
  EXPECT_EQ(e.GetWert(), 1.0L);
  EXPECT_TRUE(s.Wheel(-120));
  EXPECT_EQ(e.GetWert(), 0.0L);
}

TEST(Slider, ValueMappings) {
  TShownSlider s;
  TSlider& e = *s.Element;
  e.SetMinWert(0);
  e.SetMaxWert(100);
  // 11 + (149 - 11) / 2 = 80, the middle of the travel, where a linear mapping reads half the
  // range.
  const int32_t mid = e.TravelA() + (e.TravelB() - e.TravelA()) / 2;  // 80, t = 0.5
  struct Case {
    uint8_t Charakteristik;
    int32_t Position;
    Extended Value;
  };
  // At the middle, characteristic 0 reads 50, 1 reads 24 and 2 reads 76, so 1 bends below the
  // straight line and 2 above it by the same amount. The ends give 0 and 100 whatever the
  // characteristic.
  for (const Case& c : {Case{0, 80, 50}, Case{1, 80, 24}, Case{2, 80, 76}, Case{0, 11, 0},
                        Case{1, 149, 100}, Case{2, 11, 0}}) {
    e.SetCharakteristik(c.Charakteristik);
    EXPECT_EQ(e.PositionToValue(c.Position), c.Value) << int(c.Charakteristik);
    // Whole values map back onto themselves.
    EXPECT_EQ(e.PositionToValue(e.ValueToPosition(c.Value)), c.Value) << int(c.Charakteristik);
  }
  EXPECT_EQ(mid, 80);
  e.SetCharakteristik(1);
  // Setting the knob position directly goes through the same mapping, so GetWert at position 80
  // with characteristic 1 gives 24.
  e.SetStellung(mid);
  EXPECT_EQ(e.GetWert(), 24.0L);
  // Outside the range: the nearer end, for every characteristic.
  for (uint8_t k = 0; k < 3; ++k) {
    e.SetCharakteristik(k);
    e.SetWert(-40);
    EXPECT_EQ(e.GetStellung(), e.TravelA()) << int(k);
    e.SetWert(1e6);
    EXPECT_EQ(e.GetStellung(), e.TravelB()) << int(k);
  }
  // An empty range reads its one value everywhere.
  e.SetMaxWert(0);
  e.SetStellung(100);
  EXPECT_EQ(e.GetWert(), 0.0L);
  EXPECT_EQ(e.ValueToPosition(7), e.TravelA());
}

TEST(Slider, DraggingFollowsTheMouseAndCatchesInTheMiddle) {
  TShownSlider s;
  TSlider& e = *s.Element;
  // Max 138 on 138 pixels of travel makes the value equal to the pixel distance from TravelA,
  // which lets the drag result be checked exactly.
  e.SetMaxWert(138);  // one value per pixel
  QWidget* knob = e.Knopf;
  // The knob follows the pointer's distance from the bottom edge.
  const QPoint grip = knob->rect().center();
  const int32_t gripY = knob->mapTo(&e, grip).y();
  s.Input->Drag(knob, grip, grip - QPoint(0, 40));
  // Dragging 40 pixels up moves the grip point to gripY - 40 inside the element, and the position
  // is the height minus that y, counted from the bottom edge.
  EXPECT_EQ(e.GetStellung(), e.height() - (gripY - 40));
  EXPECT_EQ(e.GetWert(), e.GetStellung() - e.TravelA()) << "one value per pixel";

  // With Einrasten set, the knob is pressed at position 70 and then moved up through the middle at
  // 80.
  e.Einrasten = true;
  e.SetStellung(70);
  const QPoint origin = knob->mapTo(s.Window.get(), knob->rect().center());
  const int32_t y0 = knob->mapTo(&e, knob->rect().center()).y();
  s.Input->Press(s.Window.get(), origin);
  // Across the middle (80): the knob stays there for the next ten moves.
  for (int i = 1; i <= 11; ++i) {
    s.Input->Move(s.Window.get(), origin - QPoint(0, 20 + i));
    EXPECT_EQ(e.GetStellung(), 80) << "move " << i;
  }
  // A move 40 pixels up leaves the catch, and the knob again follows the pointer's distance from
  // the bottom edge.
  s.Input->Move(s.Window.get(), origin - QPoint(0, 40));
  EXPECT_EQ(e.GetStellung(), e.height() - (y0 - 40));
  s.Input->Release(s.Window.get(), origin - QPoint(0, 40));
}

TEST(Slider, HotkeysAndOrientation) {
  TShownSlider s;
  TSlider& e = *s.Element;
  e.SetMaxWert(10);
  // The preset 7 is what action 4 returns to.
  e.Vorgabe = 7;
  THotkey& h = *e.Hotkeys[3];
  h.Taste = 'K';
  struct Case {
    int Aktion;
    Extended Value;
  };
  e.SetWert(5);
  // Going by the expected values with range 0 to 10: action 2 goes to the maximum, 1 to the
  // minimum, 3 to the middle, 5 one up, 6 one down, 4 to the preset, and 0 changes nothing. Each
  // case starts from the value the previous case left.
  for (const Case& c :
       {Case{2, 10}, Case{1, 0}, Case{3, 5}, Case{5, 6}, Case{6, 5}, Case{4, 7}, Case{0, 7}}) {
    h.Aktion = c.Aktion;
    e.HotkeyDown('K', 0);
    e.HotkeyUp('K', 0);
    EXPECT_EQ(e.GetWert(), c.Value) << "action " << c.Aktion;
  }
  // Turning the slider horizontal exchanges width and height, from 32x160 to 160x32. The knob then
  // takes a horizontal picture that is taller than wide.
  e.SetSenkrecht(false);
  EXPECT_EQ(e.size(), QSize(160, 32));
  EXPECT_EQ(e.GetWert(), 7.0L) << "turning keeps the value";
  EXPECT_EQ(e.Knopf->width(), e.Knopf->Picture().width());
  EXPECT_GT(e.Knopf->Picture().height(), e.Knopf->Picture().width()) << "horizontal knob";
  e.SetBounds(e.Left(), e.Top(), 300, 40);
  EXPECT_EQ(e.GetWert(), 7.0L) << "resizing keeps the value";
}

// Every stored field is set away from its default, so the round trip proves that each one is read
// back. The final byte comparison proves that writing again reproduces the record.
TEST(Slider, RecordRoundTripAndVersionTwo) {
  TShownSlider s, t;
  TSlider& e = *s.Element;
  e.SetMinWert(-50);
  e.SetMaxWert(50);
  e.Vorgabe = 20;
  e.SetCharakteristik(2);
  e.SkalenCharakteristik = 3;
  e.Teilungen = 7;
  e.Start = 2;
  e.Abstand = 3;
  e.Einrasten = true;
  e.SetSkalenFarbe(0x123456);
  e.SetSenkrecht(false);
  e.SetBounds(0, 0, 200, 40);
  // The value -10 is not stored, so the loaded copy stands at its preset of 20 instead.
  e.SetWert(-10);  // the current value is not stored
  const QByteArray bytes = ElementRecord(e);
  ReadElementRecord(*t.Element, bytes, 40);
  TSlider& b = *t.Element;
  EXPECT_EQ(b.MinWert, -50);
  EXPECT_EQ(b.MaxWert, 50);
  EXPECT_EQ(b.Charakteristik, 2);
  EXPECT_EQ(b.SkalenCharakteristik, 3);
  EXPECT_EQ(b.Teilungen, 7);
  EXPECT_EQ(b.Start, 2);
  EXPECT_EQ(b.Abstand, 3);
  EXPECT_TRUE(b.Einrasten);
  EXPECT_EQ(b.SkalenFarbe, 0x123456u);
  EXPECT_FALSE(b.Senkrecht);
  EXPECT_EQ(b.size(), QSize(200, 40));
  EXPECT_EQ(b.GetWert(), 20.0L) << "a loaded slider stands at its preset";
  EXPECT_EQ(ElementRecord(b), bytes);

  // Version 2 ends after the preset (five one-byte Integers and a Boolean follow it in
  // version 40), and its base record holds only the stacking number and the transparency.
  TShownSlider old;
  // The base record of version 40 is cut off, so that a version-2 record can be built from the old
  // base record and the slider's own fields.
  const QByteArray own = bytes.mid(BaseRecordSize(e));
  // The 5 * 2 + 1 = 11 bytes removed from the end are the fields version 2 lacks. Those fields
  // then keep their defaults (characteristic 0, 20 divisions), while the range and the preset
  // still come from the record.
  ReadElementRecord(*old.Element, OldBaseRecord() + own.left(own.size() - 5 * 2 - 1), 2);
  EXPECT_EQ(old.Element->Charakteristik, 0);
  EXPECT_EQ(old.Element->Teilungen, 20);
  EXPECT_EQ(old.Element->MinWert, -50);
  EXPECT_EQ(old.Element->GetWert(), 20.0L);

  TShownSlider cut;
  // A record cut 3 bytes short must raise EReadError rather than read past its end.
  TMemoryStream short_(bytes.left(bytes.size() - 3));
  TReader sr(short_);
  EXPECT_THROW(cut.Element->ReadFromStream(short_, sr, 40), EReadError);
}

TEST(Slider, SettingsValueKey) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.EST"));
  TShownSlider s;
  s.Element->BauteilName = QStringLiteral("SR1");
  s.Element->SetWert(42);
  SaveSettingsTo(file, *s.Element);
  // Python's configparser reads the written file, and optionxform=str keeps the key's case, so the
  // test checks that section MAIN.SR1 holds a Value key that parses as 42.0.
  const auto out = RunPython({QStringLiteral("-c"),
                              QStringLiteral("import configparser,sys\n"
                                             "c=configparser.ConfigParser()\n"
                                             "c.optionxform=str\n"
                                             "c.read(sys.argv[1])\n"
                                             "print(float(c['MAIN.SR1']['Value']))"),
                              file});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, QByteArray("42.0\n"));
  TShownSlider t;
  // With a maximum of 138, the stored 42 lies inside the range, so it reads back unchanged.
  t.Element->SetMaxWert(138);  // one value per pixel
  t.Element->BauteilName = QStringLiteral("SR1");
  t.Element->Vorgabe = 3;
  TIniFile ini(file);
  EXPECT_TRUE(LoadSettingsFrom(ini, *t.Element));
  EXPECT_EQ(t.Element->GetWert(), 42.0L);
  t.Element->BauteilName = QStringLiteral("SR2");
  // Under the name SR2 no section matches, so loading reports false and the slider falls back to
  // its preset of 3.
  EXPECT_FALSE(LoadSettingsFrom(ini, *t.Element));
  EXPECT_EQ(t.Element->GetWert(), 3.0L);
}

TEST(SliderDialog, AppliesRangeAndClampsThePreset) {
  PrepareDefaultDialog(0);
  TShownSlider s;
  TSlider& e = *s.Element;
  auto done = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    // The first two rows set the range to 10 to 20 and the third asks for a preset of 99. OK
    // returns 1 and the preset is clamped to the maximum of 20.
    SetRowText(d, true, QStringLiteral("10"));
    SetRowText(d, true, QStringLiteral("20"), true);
    SetRowText(d, false, QStringLiteral("99"));
    d->OKBtn->click();
  });
  EXPECT_EQ(e.EditProperties(), 1);
  EXPECT_TRUE(*done);
  EXPECT_EQ(e.MinWert, 10);
  EXPECT_EQ(e.MaxWert, 20);
  EXPECT_EQ(e.Vorgabe, 20) << "clamped into the range";
}

TEST(SliderDialog, ATextThatIsNoWholeNumberIsRefusedAndCancelAppliesNothing) {
  PrepareDefaultDialog(1);
  TShownSlider s;
  TSlider& e = *s.Element;
  e.SetCharakteristik(0);
  TDialogScript script;
  // The expected message box is answered with IDOK. The script counts as done only once that
  // message has appeared.
  script.ExpectMessage(QStringLiteral(": \"ten\" is not allowed.\n"
                                      "Please enter a number from -32768 to 32767."),
                       IDOK);
  auto done = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    SetRowText(d, true, QStringLiteral("5"));
    SetRowText(d, false, QStringLiteral("ten"));
    // Any combo row is moved to index 1, and that choice must not be applied either.
    for (auto& prop : d->Props->Props)
      if (auto* combo = dynamic_cast<TComboProp*>(prop.get()))
        combo->Ed()->Combo->setCurrentIndex(1);
    // OK with the text "ten" brings up the message and leaves the dialog open. Button1 then closes
    // it, and EditProperties returns 2.
    d->OKBtn->click();
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    d->Button1->click();
  });
  EXPECT_EQ(e.EditProperties(), 2);
  EXPECT_TRUE(*done);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(e.MinWert, 0) << "the valid range was not applied either";
  EXPECT_EQ(e.Charakteristik, 0);
  // Sets the global language back to 0 after the test.
  Language = 0;
}

}  // namespace
