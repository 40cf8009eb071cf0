// The program's first sight: a slider and a knob set a signal generator's frequency and
// amplitude; its waves drive a pointer instrument, a numeric display, a light bar and an LED,
// a Y-t recorder that records from the run's start and a two-channel scope. Everything moves
// as soon as the run starts, without the user touching anything.
//
// ExampleIsMadeInTheMainWindow puts it together and saves it; with KAL_WRITE_EXAMPLE set that
// is examples/showcase.prj, the project scripts/run opens. EverythingMovesOnceTheRunStarts
// opens it as a user would and runs it.
#include <QComboBox>
#include <QTest>

#include "components/panel_link/instrument_components.h"
#include "components/panel_link/yt_recorder.h"
#include "core/stream.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/oscilloscope.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/recorder_controls.h"
#include "panel_instruments/register_instruments.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"

namespace {

using ShowcaseTest = TPanelJourneyFixture;

// scripts/run gives a new program folder a main window over the top 440 pixels of the screen;
// the showcase's front panel lies below it, so that the two lie side by side.
constexpr int kPanelTop = 470;
// What a window manager adds around the panel's inside: a title bar and the bottom edge.
constexpr int kWindowFrame = 40;

}  // namespace

TEST_F(ShowcaseTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  // The two inputs on the left, the generator in the middle, the displays on the right; each
  // output runs down a column of its own.
  TDraft d(1700, 40);
  TIOBauteil* slider = d.Add("TBTSlider", {200, 200});
  TIOBauteil* knob = d.Add("TBTPoti", {200, 1000});
  TIOBauteil* sg = d.Add("TBTFktGenerator", {1200, 200});
  d.Wire(slider->Outputs[0], sg->Inputs[0], 700);
  d.Wire(knob->Outputs[0], sg->Inputs[1], 760);
  const TBauteilPin &triangle = sg->Outputs[2], &square = sg->Outputs[3], &sine = sg->Outputs[4];
  TIOBauteil* meter = d.Add("TBTZeiger", {3000, 200});
  d.Wire(sine, meter->Inputs[0]);
  TIOBauteil* number = d.Add("TBTNumDisplay", {3000, 800});
  d.Wire(sine, number->Inputs[0]);
  TIOBauteil* bar = d.Add("TBTLeuchtbalken", {3000, 1400});
  d.Wire(triangle, bar->Inputs[0]);
  TIOBauteil* led = d.Add("TBTLed", {3000, 2000});
  d.Wire(square, led->Inputs[0]);
  TIOBauteil* scope = d.Add("TBT_Scope", {3000, 2600});
  d.Wire(sine, scope->Inputs[0]);
  d.Wire(square, scope->Inputs[1]);
  TIOBauteil* recorder = d.Add("TBTGraf", {3000, 3400});
  // The square wave's first falling edge, half a second in, starts the recording; a later one
  // finds it recording. (A power-on reset's 10 ms pulse is missed when the first cycles of a
  // slow run lie more than 100 ms apart.)
  d.Wire(square, recorder->Inputs[0]);
  d.Wire(sine, recorder->Inputs[2]);
  d.Wire(triangle, recorder->Inputs[3]);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The inputs start at 1 Hz and 4 V, the values the panel's presets restore at every start.
  auto& f = ElementOf<TSlider>(All(sheet, "TBTSlider").at(0));
  f.SetMinWert(1);
  f.SetMaxWert(5);
  f.Vorgabe = 1;
  f.SetWert(1);
  auto& a = ElementOf<TPoti>(All(sheet, "TBTPoti").at(0));
  a.SetMinWert(0);
  a.SetMaxWert(5);
  a.Vorgabe = 4;
  a.SetWert(4);
  auto& m = ElementOf<TMeter>(All(sheet, "TBTZeiger").at(0));
  m.SetRange(-5, 5);
  m.SetMEinheit(QStringLiteral("V"));
  m.SetCaption(QStringLiteral("Sinus"));
  // Its size as the panel gives it after its dialog, which reading it back keeps.
  m.ApplyAspectRatio();
  auto& n = ElementOf<TNumDisplay>(All(sheet, "TBTNumDisplay").at(0));
  n.SetNDEinheit(QStringLiteral("V"));
  auto& b = ElementOf<TBarElement>(All(sheet, "TBTLeuchtbalken").at(0));
  b.Von = -5;
  b.Bis = 5;
  auto& l = ElementOf<TPLED>(All(sheet, "TBTLed").at(0));

  auto* s = All<TBT_Scope>(sheet, "TBT_Scope").at(0);
  auto& scopeElement = ElementOf<TFP_Scope>(s);
  TOscillograph& w = *s->Window();
  ShowSineAndSquare(w, 6);  // 100 ms/div: one period of 1 Hz per sweep

  auto& r = ElementOf<TFPGraf>(All<TBTGraf>(sheet, "TBTGraf").at(0));
  r.ControlFrame->TB_Combo->setCurrentIndex(6);  // a sample every 100 ms
  r.TimebaseChanged();
  r.YRangeLow = -5;
  r.YRangeHigh = 5;
  r.TimeWindow = 10;
  r.SetYUnit(QStringLiteral("V"));
  r.Graf->Headline = QStringLiteral("Sinus und Dreieck");
  r.ZoomReset();

  // The inputs and displays in a row along the top, named by labels; the scope and the
  // recorder side by side below them.
  TDesign& design = *Frontplatte->Root;
  auto label = [&](const QString& text, int x, int y) {
    auto* t = static_cast<TBeschriftung*>(design.AddElement(QStringLiteral("TBeschriftung")));
    t->SetText(text);
    t->SetBounds(x, y, 90, 18);
  };
  int x = 12;
  for (TFP_Element* e : std::initializer_list<TFP_Element*>{&f, &a, &m, &n, &b, &l}) {
    e->move(x, 30);
    x += e->width() + 24;
  }
  label(QStringLiteral("Frequenz"), f.x(), 8);
  label(QStringLiteral("Amplitude"), a.x(), 8);
  int rowBottom = 0;
  for (TFP_Element* e : std::initializer_list<TFP_Element*>{&f, &a, &m, &n, &b, &l})
    rowBottom = std::max(rowBottom, e->y() + e->height());
  // Low enough for the panel to end on a 1000-pixel screen below the main window; the panel's
  // inside holds its tool bar above the elements and, while it is edited, the alignment bar below.
  const int chartHeight = 216;
  scopeElement.SetBounds(12, rowBottom + 16, 420, chartHeight);
  r.SetBounds(444, rowBottom + 16, 520, chartHeight);
  Frontplatte->resize(std::max(x, 976), rowBottom + 16 + chartHeight + 56);
  Frontplatte->move(0, kPanelTop);

  SaveExample(form, QStringLiteral("showcase.prj"));
}

TEST_F(ShowcaseTest, EverythingMovesOnceTheRunStarts) {
  OpenExample(QStringLiteral("showcase.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  auto& meter = ElementOf<TMeter>(All(top, "TBTZeiger").at(0));
  auto& number = ElementOf<TNumDisplay>(All(top, "TBTNumDisplay").at(0));
  auto& bar = ElementOf<TBarElement>(All(top, "TBTLeuchtbalken").at(0));
  auto& led = ElementOf<TPLED>(All(top, "TBTLed").at(0));
  TOscillograph& scope = *All<TBT_Scope>(top, "TBT_Scope").at(0)->Window();
  auto& recorder = ElementOf<TFPGraf>(All<TBTGraf>(top, "TBTGraf").at(0));
  ExpectEveryElementInSight();
  EXPECT_LE(kPanelTop + kWindowFrame + Frontplatte->height(), 1000)
      << "the front panel runs off the bottom of a 1000-pixel screen";

  StartRun(form);
  EXPECT_EQ(ElementOf<TSlider>(All(top, "TBTSlider").at(0)).GetWert(), 1.0L);
  EXPECT_EQ(ElementOf<TPoti>(All(top, "TBTPoti").at(0)).GetWert(), 4.0);
  ExpectMoving([&] { return QString::number(meter.GetMWert()); }, "the pointer");
  ExpectMoving([&] { return QString::number(number.GetNDValue()); }, "the numeric display");
  ExpectMoving([&] { return QString::number(double(bar.Wert)); }, "the light bar");
  ExpectMoving([&] { return QString::number(led.Eingeschaltet); }, "the LED");
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.Running; }, 10000))
      << "the run started the recording";
  ExpectMoving([&] { return QString::number(recorder.Channels[0].size()); }, "the recorder");
  ExpectMoving(
      [&] {
        double sum = 0;
        for (float v : scope.Samples[0]) sum += std::abs(v);
        return QString::number(sum);
      },
      "the scope");
  StopRun(form);

  // At rest the pointer and the numeric display beside it agree: both show 0.
  EXPECT_EQ(number.GetNDValue(), 0.0);
  EXPECT_EQ(meter.GetMWert(), 0.0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return std::abs(meter.Movement->CurrentAngle - meter.AngleFor(0)) < 0.01; }, 10000))
      << "the needle came to rest at angle " << meter.Movement->CurrentAngle << ", not "
      << meter.AngleFor(0);
}
