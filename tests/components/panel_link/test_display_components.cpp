/*
 * Tests the display components of the panel link and the BCD and seven-segment decoders. Each
 * LinkedDisplay bench links its component to a new element of the component's front class, drives
 * the inputs, and checks the element state, outputs, stored record or property dialog. Ready
 * registers the classes, loads translations and creates the default dialog once per process, and
 * must run before any bench is built.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>
#include <limits>

#include "components/panel_link/decoders.h"
#include "components/panel_link/display_components.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel_instruments/register_instruments.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/component_bench.h"
#include "tests/support/paint_events.h"
#include "tests/support/qt_app.h"

namespace {

// TestApp runs on every call; the rest runs only once, guarded by the static flag, so only one
// default dialog is created however many tests call this.
void Ready() {
  TestApp();
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDisplayComponentClasses();
  RegisterPanelInstrumentClasses();
  LoadTranslations();
  Default_Dlg = new TDefault_Dlg();
}

// A bench whose component is linked to a new element of the class it asks for.
struct LinkedDisplay {
  // The comma operator runs Ready before the bench is built from the class name, so the class is
  // registered when the bench creates its component.
  explicit LinkedDisplay(const char* cls) : Bench((Ready(), QString::fromLatin1(cls))) {
    Element = CreateElement(Bench.Component().FrontClassName());
    Bench.Component().SetFrontElement(Element.get());
  }
  template <class E>
  E& El() {
    return dynamic_cast<E&>(*Element);
  }
  // The component only refers to the element, so the element may go first.
  TComponentBench Bench;
  std::unique_ptr<TFP_Element> Element;
};

TEST(DisplayComponents, ElementClassesArePlacedByName) {
  Ready();
  // Each pair maps a component class to the element class its link creates.
  const char* const pairs[][2] = {
      {"TBTLed", "TPLED"},           {"TBTDuoLED", "TDuoLED"},     {"TBTRGB_LED", "TRGBLED"},
      {"TBTLampe", "TPLampe"},       {"TBT7Segment", "T7Segment"}, {"TBTNumDisplay", "TNumDisplay"},
      {"TBTLEDDisplay", "TLEDDisplay"}, {"TBTCounter", "TCounter"}, {"TBTHexDisplay", "THexDisplay"},
      {"TBTTextDisplay", "TTDisplay"}};
  for (const auto& p : pairs) {
    LinkedDisplay l(p[0]);
    EXPECT_EQ(ElementClassName(*l.Element), p[1]) << p[0];
    EXPECT_EQ(l.Bench.Component().ClassName(), p[0]);
  }
}

TEST(DisplayComponents, LedFollowsInputAndReportsSensor) {
  LinkedDisplay l("TBTLed");
  auto& led = l.El<TPLED>();
  auto& b = l.Bench;
  EXPECT_EQ(b.Component().OutputCount, 0);
  led.SetEingeschaltet(true);
  b.SetDigital(0, false).Start();
  EXPECT_FALSE(led.Eingeschaltet) << "run start puts the LED out";
  for (int i = 0; i < 4; ++i) {
    b.SetDigital(0, i % 2 == 0).Step();
    EXPECT_EQ(led.Eingeschaltet, i % 2 == 0);
  }
  b.Stop();
  EXPECT_FALSE(led.Eingeschaltet) << "stopping resets as a start does";

  // The sensor option adds S, R, L; unticking it removes them again.
  Language = 0;
  // Drives the modal property dialog: the first row is taken as the sensor check box, set and
  // confirmed with OK. EditProperties must return 1 and the dialog must have been shown.
  auto tick = [&](bool on) {
    auto shown = WhenModal<TDefault_Dlg>([on](TDefault_Dlg* d) {
      dynamic_cast<TCheckProp*>(d->Props->Props.at(0).get())->Ed()->Check->setChecked(on);
      d->OKBtnClick();
    });
    EXPECT_EQ(b.Component().EditProperties(), 1);
    EXPECT_TRUE(*shown);
  };
  tick(true);
  ASSERT_EQ(b.Component().OutputCount, 3);
  EXPECT_EQ(b.Component().Outputs[0].Name(), "S");
  EXPECT_EQ(b.Component().Outputs[2].Name(), "L");
  led.show();
  // A left press on the shown LED is reported on output L after the next cycle, while S and R stay
  // low.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), led.mapToGlobal(QPointF(3, 3)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&led, &press);
  b.Start();
  b.Step();
  EXPECT_FALSE(b.High(0));
  EXPECT_FALSE(b.High(1));
  EXPECT_TRUE(b.High(2)) << "left button held";
  b.Stop();
  tick(false);
  EXPECT_EQ(b.Component().OutputCount, 0);
}

TEST(DisplayComponents, DuoAndRgbLeds) {
  LinkedDisplay duo("TBTDuoLED");
  duo.Bench.Start();
  duo.Bench.SetDigital(0, true).SetDigital(1, true).Step();
  EXPECT_EQ(duo.El<TPLED>().DuoLEDStatus, 3);
  duo.Bench.SetDigital(0, false).Step();
  EXPECT_EQ(duo.El<TPLED>().DuoLEDStatus, 2);

  // Worked values for VoltsToColourByte: 0 to 5 volts scale to 0..255 with rounding, so 2.5 gives
  // 128 and 0.01 gives 1. Above 5 clamps to 255, and negative volts and NaN give 0.
  const struct {
    Extended volts;
    int byte;
  } cases[] = {{2.5L, 128}, {6.0L, 255}, {-1.0L, 0}, {0.0L, 0}, {5.0L, 255},
               {std::numeric_limits<Extended>::quiet_NaN(), 0}, {0.01L, 1}};
  for (const auto& c : cases) EXPECT_EQ(VoltsToColourByte(c.volts), c.byte) << double(c.volts);
  LinkedDisplay rgb("TBTRGB_LED");
  rgb.Bench.Start();
  rgb.Bench.Set(0, 5).Set(1, 2.5L).Set(2, 0).Step();
  // Red, green and blue inputs at 5, 2.5 and 0 volts give the bytes 255, 128 and 0 from the table
  // above.
  EXPECT_EQ(rgb.El<TPLED>().RGBFarbe, RGB(255, 128, 0));
}

TEST(DisplayComponents, CounterCountsFallingEdgesAndHoldsThePresetWhileReset) {
  LinkedDisplay l("TBTCounter");
  auto& c = l.El<TCounter>();
  auto& b = l.Bench;
  EXPECT_EQ(b.Component().Inputs[2].Name(), "/RST");
  // Asking for five outputs leaves one: the counter keeps a single output.
  b.Component().SetOutputCount(5);
  EXPECT_EQ(b.Component().OutputCount, 1);
  c.SetVorgabe(40);
  c.SetCZaehlerstand(7);
  // /RST is held high so counting runs, and the start already shows the counter state 7 on the
  // output.
  b.SetDigital(0, false).SetDigital(1, false).SetDigital(2, true).Start();
  EXPECT_EQ(b.Out(0), 7);
  // One pulse is high then low, with a step at each level. Each pulse on input 0 counts up and
  // each pulse on input 1 counts down, so the output goes 7, 9, then 8.
  auto pulse = [&](int input) {
    b.SetDigital(input, true).Step();
    b.SetDigital(input, false).Step();
  };
  pulse(0);
  pulse(0);
  EXPECT_EQ(b.Out(0), 9);
  pulse(1);
  EXPECT_EQ(b.Out(0), 8);
  // With /RST low the output holds the preset 40 and ignores pulses; after /RST is raised, one
  // pulse counts from 40 to 41.
  b.SetDigital(2, false);
  pulse(0);
  pulse(0);
  EXPECT_EQ(b.Out(0), 40) << "held at the preset, pulses ignored";
  b.SetDigital(2, true).Step();
  pulse(0);
  EXPECT_EQ(b.Out(0), 41);
}

TEST(DisplayComponents, NumericDisplayComparesWithTheShownValue) {
  LinkedDisplay l("TBTNumDisplay");
  auto& nd = l.El<TNumDisplay>();
  auto& b = l.Bench;
  b.Set(0, 2.5L).Start();
  // The start does not yet pass the input on; the 2.5 reaches the display in the first step.
  EXPECT_EQ(nd.GetNDValue(), 0.0);
  b.Step();
  EXPECT_EQ(nd.GetNDValue(), 2.5);
  nd.SetNDValue(9);  // another writer: overwritten in the next cycle
  b.Step();
  EXPECT_EQ(nd.GetNDValue(), 2.5);

  // An unchanged value, a value only an 80-bit float tells apart and a steady NaN never
  // repaint.
  nd.show();
  b.Set(0, 0.1L).Step();
  QCoreApplication::processEvents();
  // Paint events are counted only from here, after the repaint for 0.1 has been processed.
  TPaintEvents paints(nd);
  b.Step(5);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.Count(), 0);
  b.Set(0, std::numeric_limits<Extended>::quiet_NaN()).Step();
  QCoreApplication::processEvents();
  // The repaint caused by the change to NaN is discarded before counting.
  paints.Clear();
  b.Step(5);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.Count(), 0);

  // The text kind shows the input as text.
  nd.SetNDFormat(ffUnformatted);
  b.SetText(0, QStringLiteral("Pumpe an")).Step();
  EXPECT_EQ(nd.NDUserText, "Pumpe an");
}

TEST(DisplayComponents, LedDisplayUnconnectedIsWhiteAndOn) {
  LinkedDisplay l("TBTLEDDisplay");
  auto& ld = l.El<TLEDDisplay>();
  auto& b = l.Bench;
  EXPECT_EQ(b.Component().Inputs[4].Name(), "EN");
  ld.SetNDEingeschaltet(false);
  // Open leaves an input unconnected; with the colour inputs and EN open, the segments are white
  // and the display is on.
  b.Set(0, 3).Open(1).Open(2).Open(3).Open(4).Start();
  b.Step();
  EXPECT_EQ(ld.SegmentColor(), 0xFFFFFFu);
  EXPECT_TRUE(ld.NDEingeschaltet);
  EXPECT_EQ(ld.GetNDValue(), 3.0);
  // EN low turns the display off, and colour inputs of 5, 0 and 0 volts give 0x0000FF.
  b.SetDigital(4, false).Set(1, 5).Set(2, 0).Set(3, 0).Step();
  EXPECT_FALSE(ld.NDEingeschaltet);
  EXPECT_EQ(ld.SegmentColor(), 0x0000FFu);
}

// The numeric and LED displays hand their inputs on by reference where that is the net's value;
// an inverted input and a text source still go through the read rules.
TEST(DisplayComponents, InvertedAndTextInputsReachTheDisplaysAsRead) {
  LinkedDisplay nd("TBTNumDisplay");
  nd.Bench.Start();
  // The inverted 2.5 reaches the display as -2.5, and the text "1,5" is read with a comma as the
  // decimal separator, giving 1.5.
  nd.Bench.Set(0, 2.5).Invert(0).Step();
  EXPECT_EQ(nd.El<TNumDisplay>().GetNDValue(), -2.5);
  nd.Bench.Invert(0, false).SetText(0, QStringLiteral("1,5")).Step();
  EXPECT_EQ(nd.El<TNumDisplay>().GetNDValue(), 1.5);

  LinkedDisplay ld("TBTLEDDisplay");
  ld.Bench.Set(0, 0).Set(1, 0).Set(2, 5).Set(3, 5).SetDigital(4, true).Start();
  ld.Bench.Invert(1).Invert(2).Step();  // red low inverted: full; green full inverted: off
  EXPECT_EQ(ld.El<TLEDDisplay>().SegmentColor(), RGB(255, 0, 255));
  // The blue text "2,5" is read as 2.5 volts and gives 128, the same byte as in the colour table.
  ld.Bench.Invert(1, false).Invert(2, false).SetText(3, QStringLiteral("2,5")).Step();
  EXPECT_EQ(ld.El<TLEDDisplay>().SegmentColor(), RGB(0, 255, 128));
}

TEST(DisplayComponents, HexAndTextDisplaysSelectByTheirFourInputs) {
  LinkedDisplay hex("TBTHexDisplay");
  hex.Bench.Start();
  // After the start the hex display stands at 0; the four bits 1010 then select digit A.
  EXPECT_EQ(hex.El<THexDisplay>().Stand, 0);
  hex.Bench.SetBits(0, 4, 0b1010).Step();
  EXPECT_EQ(hex.El<THexDisplay>().GetZeichen(), QChar(u'A'));

  Language = 1;
  LinkedDisplay text("TBTTextDisplay");
  auto& td = text.El<TNumDisplay>();
  EXPECT_TRUE(td.ShowsText);
  auto& comp = text.Bench.As<TBTTextDisplay>();
  // Text 10 is set on the component, so selector 1010 shows "ten"; at the start and again after
  // the stop, the display shows "Text".
  comp.Texts[10] = QStringLiteral("ten");
  text.Bench.Start();
  EXPECT_EQ(td.NDUserText, "Text");
  text.Bench.SetBits(0, 4, 0b1010).Step();
  EXPECT_EQ(td.NDUserText, "ten");
  text.Bench.Stop();
  EXPECT_EQ(td.NDUserText, "Text");
  // Language is put back to 0 for the tests that follow.
  Language = 0;
}

TEST(DisplayComponents, TextDisplayStoresSixteenFixedTexts) {
  Ready();
  TComponentBench b(QStringLiteral("TBTTextDisplay"));
  auto& c = b.As<TBTTextDisplay>();
  c.Texts[0] = QStringLiteral("null");
  c.Texts[15] = QString(60, u'x');
  // A record from a fresh component gives the size to compare: each of the 16 texts takes a fixed
  // 51-byte slot.
  const QByteArray plain = TComponentBench(QStringLiteral("TBTTextDisplay")).Record();
  const QByteArray record = b.Record();
  EXPECT_EQ(record.size(), plain.size()) << "16 x 51 bytes whatever the texts";
  // The slots are the record's last 16 x 51 bytes, and the first one starts with the length byte 4
  // followed by "null".
  EXPECT_EQ(record.mid(record.size() - 16 * 51, 5), QByteArray("\x04null", 5));
  auto copy = b.RoundTrip();
  auto* t = dynamic_cast<TBTTextDisplay*>(copy.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Texts[0], "null");
  // The 60-character text comes back cut to 50 characters, the slot size minus its length byte.
  EXPECT_EQ(t->Texts[15], QString(50, u'x'));

  // The dialog: heading, 16 rows captioned "E = n", then the options.
  QStringList captions;
  // Collects the row captions. Row 0 is the heading, so row 3 is "E = 2"; it is set to "zwei" and
  // confirmed.
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    for (const auto& row : d->Props->Props) captions << row->Caption;
    dynamic_cast<TEditProp*>(d->Props->Props.at(3).get())->Ed()->Edit->setText("zwei");
    d->OKBtnClick();
  });
  EXPECT_EQ(c.EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(captions.value(1), "E = 0");
  EXPECT_EQ(captions.value(16), "E = 15");
  EXPECT_EQ(c.Texts[2], "zwei");
}

TEST(DisplayComponents, SevenSegmentAndLampPushOnlyChanges) {
  LinkedDisplay seg("TBT7Segment");
  EXPECT_EQ(seg.Bench.Component().Inputs[6].Name(), "g");
  auto& digit = seg.El<T7Segment>();
  seg.Bench.Start();
  seg.Bench.SetBits(0, 7, 0b0000111).Step();
  EXPECT_EQ(digit.GetSegments(), 0b0000111);
  // The picture's cacheKey is compared after further steps with unchanged inputs to show the digit
  // picture was not rebuilt.
  const qint64 key = digit.Display->DigitPicture(0).cacheKey();
  seg.Bench.Step(3);
  EXPECT_EQ(digit.Display->DigitPicture(0).cacheKey(), key);
  seg.Bench.Stop();
  // The stop clears all segments.
  EXPECT_EQ(digit.GetSegments(), 0);

  LinkedDisplay lamp("TBTLampe");
  lamp.Bench.Set(0, 5).Start();
  lamp.Bench.Step();
  EXPECT_EQ(lamp.El<TPLampe>().GetAnzeigeFarbe(), 0x0000FFu);
  lamp.Bench.Set(0, -4).Step();
  EXPECT_EQ(lamp.El<TPLampe>().GetAnzeigeFarbe(), RGB(204, 0, 0)) << "255 x 0.8";
}

TEST(Decoders, BcdAndSevenSegmentTables) {
  Ready();
  TComponentBench bcd(QStringLiteral("TBTBCDDekoder"));
  EXPECT_EQ(bcd.Component().Outputs[9].Name(), "D0");
  bcd.Start();
  // Output 9 is named D0, so digit i appears on output 9 - i; input 10 is beyond the BCD range and
  // drives no output high.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(bcd.High(i)) << "all high at the start";
  bcd.SetBits(0, 4, 10).Step();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(bcd.High(i));
  bcd.SetBits(0, 4, 7).Step();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bcd.High(9 - i), i == 7) << i;

  TComponentBench seg(QStringLiteral("TBTSeg7Decoder"));
  EXPECT_EQ(seg.Component().Outputs[6].Name(), "a");
  seg.Start();
  const struct {
    int value;
    const char* lit;  // a..g
  } cases[] = {{6, "1011111"}, {7, "1110000"}, {15, "0000000"}, {0, "1111110"}};
  for (const auto& c : cases) {
    seg.SetBits(0, 4, uint32_t(c.value)).Step();
    for (int s = 0; s < 7; ++s) EXPECT_EQ(seg.High(6 - s), c.lit[s] == '1') << c.value << s;
  }
}

}  // namespace
