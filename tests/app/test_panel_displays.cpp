// A user's panel of displays: a signal generator and a decade counter drive every display
// kind; the circuit is pasted into the real main window (which creates the elements), laid out
// on the front panel, saved, opened again and run for 200 cycles, and while it runs every
// element holds what its component was given.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/panel_displays.prj was made.
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "components/analog/register_analog.h"
#include "components/logic/counters.h"
#include "components/panel_link/display_components.h"
#include "components/panel_link/meter_component.h"
#include "core/class_registry.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/project_files.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "panel_instruments/decorations.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

template <class T = TIOBauteil>
T* Find(TPlatine& sheet, const QString& className) {
  for (auto& o : sheet.Objects)
    if (o->ClassName() == className) return dynamic_cast<T*>(o.get());
  return nullptr;
}

}  // namespace

class PanelDisplaysTest : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    UseClasses({RegisterLogicClasses, RegisterAnalogClasses, RegisterDisplayComponentClasses,
                RegisterMeterComponentClasses});
  }

  // Every display element compared with what its component reads now; returns the
  // mismatches.
  static QStringList Mismatches(TPlatine& sheet) {
    QStringList bad;
    auto check = [&bad](bool ok, const QString& what) {
      if (!ok) bad << what;
    };
    for (auto& o : sheet.Objects) {
      auto* c = dynamic_cast<TIOBauteil*>(o.get());
      if (!c || !c->FrontElement) continue;
      const QString cls = c->ClassName();
      auto nibble = [c] {
        return int32_t(c->GetDigitalInput(0)) | int32_t(c->GetDigitalInput(1)) << 1 |
               int32_t(c->GetDigitalInput(2)) << 2 | int32_t(c->GetDigitalInput(3)) << 3;
      };
      if (cls == "TBTLed") {
        check(static_cast<TPLED*>(c->FrontElement)->Eingeschaltet == c->GetDigitalInput(0), cls);
      } else if (cls == "TBTDuoLED") {
        // Dark after the run start keeps the colour state it had.
        auto* duo = static_cast<TPLED*>(c->FrontElement);
        check((duo->Eingeschaltet ? duo->DuoLEDStatus : 0) ==
                  int(c->GetDigitalInput(0)) + 2 * int(c->GetDigitalInput(1)),
              cls);
      } else if (cls == "TBTRGB_LED") {
        check(static_cast<TPLED*>(c->FrontElement)->RGBFarbe ==
                  RGB(VoltsToColourByte(c->GetAnalogInput(0)),
                      VoltsToColourByte(c->GetAnalogInput(1)),
                      VoltsToColourByte(c->GetAnalogInput(2))),
              cls);
      } else if (cls == "TBTNumDisplay" || cls == "TBTLEDDisplay") {
        check(static_cast<TNumDisplay*>(c->FrontElement)->GetNDValue() ==
                  double(c->GetAnalogInput(0)),
              cls);
      } else if (cls == "TBTHexDisplay") {
        check(static_cast<THexDisplay*>(c->FrontElement)->Stand == nibble(), cls);
      } else if (cls == "TBTTextDisplay") {
        check(static_cast<TNumDisplay*>(c->FrontElement)->NDUserText ==
                  static_cast<TBTTextDisplay*>(c)->Texts[size_t(nibble())],
              cls);
      } else if (cls == "TBT7Segment") {
        uint8_t mask = 0;
        for (int i = 0; i < 7; ++i) mask |= uint8_t(c->GetDigitalInput(i)) << i;
        check(static_cast<T7Segment*>(c->FrontElement)->GetSegments() == mask, cls);
      } else if (cls == "TBTCounter") {
        check(c->Outputs[0].Value ==
                  static_cast<TCounter*>(c->FrontElement)->GetCZaehlerstand(),
              cls);
      } else if (cls == "TBTLedBar" || cls == "TBTLeuchtbalken") {
        check(static_cast<TBarElement*>(c->FrontElement)->Wert == c->GetAnalogInput(0), cls);
      } else if (cls == "TBTZeiger") {
        auto* meter = static_cast<TMeter*>(c->FrontElement);
        const double x = double(c->GetAnalogInput(0));
        check(meter->GetMWert() == std::clamp(x, meter->MLinks, meter->MRechts), cls);
      } else if (cls == "TBTLampe") {
        const Extended u = std::fabs(c->GetAnalogInput(0));
        auto* lamp = static_cast<TPLampe*>(c->FrontElement);
        check(lamp->IstSpannung == std::min(u, 2 * lamp->NennSpannung), cls);
      }
    }
    return bad;
  }
};

// An LED display reads: its lit segments stand out from its background more than its unlit
// ones, and they are drawn.
static void ExpectReadable(TLEDDisplay& led) {
  const TColor lit = led.SegmentColor();
  const int background = qGray(ToQColor(led.HintergrundFarbe).rgb());
  const int litContrast = std::abs(qGray(ToQColor(lit).rgb()) - background);
  const int unlitContrast =
      std::abs(qGray(ToQColor(led.LEDLabel->InactiveColor).rgb()) - background);
  EXPECT_GT(litContrast, unlitContrast) << "lit " << std::hex << lit << ", unlit "
                                        << led.LEDLabel->InactiveColor << " on "
                                        << led.HintergrundFarbe;
  EXPECT_GT(PixelsOf(led, lit), 20) << "no lit segment drawn";
}

TEST_F(PanelDisplaysTest, GeneratorAndCounterDriveEveryDisplayThroughARun) {
  TForm1& form = Launch();

  // Drivers on the left (the generator fed 1 Hz and 5 V by two fixed values), the decoder in
  // the middle, the displays in a column on the right.
  TDraft d(1700, 40);
  TIOBauteil* sg = d.AddRunningGenerator({1200, 200}, 1, 5);
  TIOBauteil* cnt = d.Add("TBTCNT4D", {1200, 1400});
  TIOBauteil* dec = d.Add("TBTSeg7Decoder", {2600, 2400});
  const TBauteilPin &rup = sg->Outputs[1], &tri = sg->Outputs[2], &rec = sg->Outputs[3],
                    &sin = sg->Outputs[4];
  // Bit i of the count; the counter's outputs run from the most significant bit down.
  auto q = [cnt](int i) -> const TBauteilPin& { return cnt->Outputs[TBTCounter::OutQ + 3 - i]; };
  // The counter's clock input lies on its left: the square wave comes round above the counter,
  // clear of its carry output at the clock input's height, and down its left side.
  const TBauteilPin& clock = cnt->Inputs[0];
  const int32_t recColumn = d.Columns[&rec] = d.NextColumn;
  d.NextColumn += d.Step;
  const TPoint turn{clock.X() - 40, cnt->Y - 40};
  d.Sheet.AddWire({rec.X(), rec.Y()}, {recColumn, rec.Y()});
  d.Sheet.AddWire({recColumn, rec.Y()}, {recColumn, turn.Y});
  d.Sheet.AddWire({recColumn, turn.Y}, turn);
  d.Sheet.AddWire(turn, {turn.X, clock.Y()});
  d.Sheet.AddWire({turn.X, clock.Y()}, {clock.X(), clock.Y()});
  for (int i = 0; i < 4; ++i) d.Wire(q(i), dec->Inputs[i]);
  int32_t y = 3000;
  auto display = [&](const char* cls) {
    TIOBauteil* c = d.Add(cls, {4200, y});
    y += 600;
    return c;
  };
  TIOBauteil* led = display("TBTLed");
  d.Wire(q(0), led->Inputs[0]);
  TIOBauteil* duo = display("TBTDuoLED");
  d.Wire(q(0), duo->Inputs[0]);
  d.Wire(q(1), duo->Inputs[1]);
  TIOBauteil* rgb = display("TBTRGB_LED");
  d.Wire(sin, rgb->Inputs[0]);
  d.Wire(rup, rgb->Inputs[1]);
  d.Wire(tri, rgb->Inputs[2]);
  TIOBauteil* lamp = display("TBTLampe");
  d.Wire(rup, lamp->Inputs[0]);
  TIOBauteil* seg = display("TBT7Segment");
  const int32_t leftColumns = d.NextColumn;
  d.NextColumn = 3400;  // the decoder's outputs run right of it
  for (int s = 0; s < 7; ++s) d.Wire(dec->Outputs[6 - s], seg->Inputs[s]);
  d.NextColumn = leftColumns;
  TIOBauteil* nd = display("TBTNumDisplay");
  d.Wire(sin, nd->Inputs[0]);
  TIOBauteil* ld = display("TBTLEDDisplay");
  d.Wire(rup, ld->Inputs[0]);
  // Red digits: R at 5 V, G and B at 0 V (open colour inputs read high and give white ones).
  const int32_t colours = ld->Y + 100;
  d.Wire(d.AddFixed({3000, colours}, 5, 2)->Outputs[TBTFest::OutValue], ld->Inputs[1]);
  d.Wire(d.AddFixed({3000, colours + 200}, 0, 3)->Outputs[TBTFest::OutValue], ld->Inputs[2]);
  d.Wire(d.AddFixed({3000, colours + 400}, 0, 4)->Outputs[TBTFest::OutValue], ld->Inputs[3]);
  TIOBauteil* co = display("TBTCounter");
  d.Wire(rec, co->Inputs[0]);
  TIOBauteil* ledBar = display("TBTLedBar");
  d.Wire(rup, ledBar->Inputs[0]);
  TIOBauteil* lightBar = display("TBTLeuchtbalken");
  d.Wire(tri, lightBar->Inputs[0]);
  TIOBauteil* meter = display("TBTZeiger");
  d.Wire(sin, meter->Inputs[0]);
  TIOBauteil* hd = display("TBTHexDisplay");
  auto* td = static_cast<TBTTextDisplay*>(display("TBTTextDisplay"));
  for (int i = 0; i < 4; ++i) {
    d.Wire(q(i), hd->Inputs[i]);
    d.Wire(q(i), td->Inputs[i]);
  }
  const char* const words[] = {"null", "eins", "zwei", "drei", "vier",
                               "fünf", "sechs", "sieben", "acht", "neun"};
  for (int i = 0; i < 10; ++i) td->Texts[size_t(i)] = QString::fromUtf8(words[i]);

  // Pasted into the main window's sheet: each display gets its element, and the pasted elements
  // leave their selection frames.
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  // Three rows: lamps, digits, bars and the pointer instrument; the two number displays; the
  // counter, hex and text displays. Nothing covers another.
  const char* const placed[][3] = {
      {"TBTLed", "20", "30"},           {"TBTDuoLED", "46", "30"},
      {"TBTRGB_LED", "72", "30"},       {"TBTLampe", "100", "22"},
      {"TBT7Segment", "144", "8"},      {"TBTLedBar", "190", "8"},
      {"TBTLeuchtbalken", "216", "8"},  {"TBTZeiger", "262", "8"},
      {"TBTNumDisplay", "20", "124"},   {"TBTLEDDisplay", "190", "124"},
      {"TBTCounter", "20", "164"},      {"TBTHexDisplay", "100", "166"},
      {"TBTTextDisplay", "190", "164"}};
  for (const auto& p : placed) {
    TIOBauteil* c = Find(sheet, QString::fromLatin1(p[0]));
    ASSERT_TRUE(c && c->FrontElement) << p[0];
    c->FrontElement->move(QString::fromLatin1(p[1]).toInt(), QString::fromLatin1(p[2]).toInt());
    if (auto* bar = dynamic_cast<TBarElement*>(c->FrontElement)) {
      bar->SetBounds(bar->Left(), bar->Top(), 16, 65);
      bar->Von = -5;  // the generator's range
      bar->Bis = 5;
    }
    if (auto* m = dynamic_cast<TMeter*>(c->FrontElement)) {
      m->SetRange(-5, 5);
      m->SetMEinheit(QStringLiteral("V"));
      m->SetCaption(QStringLiteral("Sinus"));
      // Its size as the panel gives it after its dialog, which reading it back keeps.
      m->ApplyAspectRatio();
    }
  }
  // The LED display dark, as such displays are, its unlit segments dim.
  auto& leds = ElementOf<TLEDDisplay>(Find(sheet, "TBTLEDDisplay"));
  leds.SetHintergrundFarbe(0x000000);
  leds.LEDLabel->InactiveColor = 0x303030;
  // Decorations: a title, a line between the two rows, a scale beside the light bar.
  TDesign& design = *Frontplatte->Root;
  auto* title = static_cast<TBeschriftung*>(design.AddElement(QStringLiteral("TBeschriftung")));
  title->SetText(QStringLiteral("Anzeigen"));
  title->Font.Style = fsBold;
  title->SetBounds(366, 132, 90, 20);
  auto* frame = static_cast<TRahmen*>(design.AddElement(QStringLiteral("TRahmen")));
  frame->Shape = TRahmen::TopLine;
  frame->SetBounds(14, 112, 408, 4);
  auto* scale = static_cast<TSkale*>(design.AddElement(QStringLiteral("TSkale")));
  scale->SetSKOrientierung(rechts);
  scale->SetSKTeile(10);
  scale->SetBounds(234, 8, 12, 65);
  Frontplatte->resize(460, 260);
  ASSERT_NO_FATAL_FAILURE(SaveExample(form, QStringLiteral("panel_displays.prj")));
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  // Opened again and run for 200 cycles; between cycles the elements are checked.
  TForm1& again = StartWithProject(Path(QStringLiteral("panel_displays.prj")));
  TPlatine& top = *again.TopSheet;
  auto* text = Find<TBTTextDisplay>(top, "TBTTextDisplay");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Texts[5], QString::fromUtf8("fünf"));
  for (const auto& p : placed) {
    TIOBauteil* c = Find(top, QString::fromLatin1(p[0]));
    ASSERT_TRUE(c && c->FrontElement) << p[0];
    EXPECT_EQ(c->FrontElement->pos(), QPoint(QString::fromLatin1(p[1]).toInt(),
                                             QString::fromLatin1(p[2]).toInt()))
        << p[0] << " keeps its place on the panel";
  }
  int checks = 0;
  QStringList bad;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!SimRunning || top.CycleCounter == 0) return;
    ++checks;
    bad << Mismatches(top);
  });
  probe.start(0);
  again.FastCycleLimit = 200;
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == &again ? focus : &again, Qt::Key_F9);
  probe.stop();
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(top.CycleCounter, 200);
  EXPECT_GT(checks, 0) << "the run never let the probe in";
  EXPECT_TRUE(bad.isEmpty()) << bad.join(", ").toStdString();
  // The counter was clocked by the generator: its element counted.
  auto* counter = Find(top, "TBTCounter");
  ASSERT_TRUE(counter && counter->FrontElement);
  EXPECT_EQ(static_cast<TNumDisplay*>(Find(top, "TBTNumDisplay")->FrontElement)->GetNDValue(),
            0.0)
      << "stopping resets the numeric display";

  // No element covers another.
  const QList<TFP_Element*> elements = Frontplatte->Root->findChildren<TFP_Element*>();
  for (TFP_Element* a : elements)
    for (TFP_Element* b : elements)
      if (a != b && a->parentWidget() == b->parentWidget()) {
        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
            << a->metaObject()->className() << " and " << b->metaObject()->className();
      }

  // A run as a user watches it: the generator's sine moves the numeric display and the
  // pointer, and the counter it clocks moves the text display on from "null".
  StartRun(again);
  auto& number = ElementOf<TNumDisplay>(Find(top, "TBTNumDisplay"));
  auto& pointer = ElementOf<TMeter>(Find(top, "TBTZeiger"));
  auto& shownText = ElementOf<TNumDisplay>(text);
  ExpectMoving([&] { return QString::number(number.GetNDValue()); }, "the numeric display");
  ExpectMoving([&] { return QString::number(pointer.GetMWert()); }, "the pointer");
  ExpectMoving([&] { return shownText.NDUserText; }, "the text display");
  // The digit displays show the decade counter's count, its lowest bit on their first input.
  auto* decade = Find<TBTCounter>(top, "TBTCNT4D");
  auto& hex = ElementOf<THexDisplay>(Find(top, "TBTHexDisplay"));
  for (int count : {1, 2, 3}) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return decade->Count == count; }, 5000)) << count;
    Cycles(again, 2);
    EXPECT_EQ(hex.Stand, decade->Count);
    EXPECT_EQ(shownText.NDUserText, text->Texts[size_t(decade->Count)]);
  }

  ExpectReadable(ElementOf<TLEDDisplay>(Find(top, "TBTLEDDisplay")));
  StopRun(again);
}

TEST_F(PanelDisplaysTest, TheExamplesLedDisplayReadsInARun) {
  OpenExample(QStringLiteral("panel_displays.prj"));
  StartRun(Form());
  Cycles(Form(), 5);
  ExpectReadable(ElementOf<TLEDDisplay>(Find(*Form().TopSheet, "TBTLEDDisplay")));
  StopRun(Form());
}
