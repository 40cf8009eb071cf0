// Time on the front panel: a weekly time switch lights a lamp on working days from 07:30 to
// 17:00, a stopwatch is worked from its own menu, the system time is shown on a text display
// and its seconds step a slide projector through four clock pictures that lie beside the
// project. The wall clock is a manual clock set by the test; the run and its timers are real.
//
// ExampleIsMadeInTheMainWindow puts the circuit together, fills the switch's list, lays out the
// panel and saves the project; with KAL_WRITE_EXAMPLE set that is examples/time_and_media.prj.
// OperatorUsesTheExample opens it and runs it.
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "components/panel_link/register_panel_link.h"
#include "components/panel_link/time_components.h"
#include "components/text/register_text.h"
#include "core/stream.h"
#include "panel/gradient_button.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/projector.h"
#include "panel_instruments/wall_clock.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/clock_at.h"
#include "tests/support/source_path.h"

namespace {

class TimeExampleTest : public TJourneyWithClasses<RegisterLogicClasses, RegisterPanelLinkClasses,
                                                    RegisterTextClasses> {
 protected:
  // Wall clock only: the counter and tick count keep their real pace.
  void At(int weekday, const QTime& time) {
    Clock.TickCount = GetTickCount();
    Clock.Counter = QueryPerformanceCounter();
    SetClock(Clock, WeekDate(weekday), time);
  }
  TManualClock Clock;
};

std::unique_ptr<TSchaltZeit> Entry(int day, int h, int m, bool on) {
  auto e = std::make_unique<TSchaltZeit>();
  e->Day = uint16_t(day);
  e->Hour = uint16_t(h);
  e->Minute = uint16_t(m);
  e->Action = on;
  return e;
}

// Four clock faces with the hand at 0, 15, 30 and 45 seconds.
QString SlideName(int i) { return QStringLiteral("slide%1.png").arg(i); }

QImage Slide(int i) {
  QImage image(96, 96, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkBlue, 4));
  p.drawEllipse(QPoint(48, 48), 40, 40);
  p.translate(48, 48);
  p.rotate(90.0 * i);
  p.setPen(QPen(Qt::red, 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(0, 0, 0, -32);
  return image;
}

void Trigger(TStopUhr& watch, const char* item) {
  for (QAction* a : watch.PopupMenu->actions())
    if (a->text() == QLatin1String(item)) a->trigger();
}

}  // namespace

TEST_F(TimeExampleTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  TDraft d(700, 40);
  TIOBauteil* week = d.Add("TBTWochenSchaltuhr", {200, 200});
  d.Wire(week->Outputs[0], d.Add("TBTLampe", {1200, 200})->Inputs[0]);
  // The stopwatch started, stopped and reset by three push buttons, which fall at their release.
  TIOBauteil* stopwatch = d.Add("TBTStopUhr", {1200, 800});
  for (int i = 0; i < 3; ++i)
    d.Wire(d.Add("TBTTaster", {200, 650 + 200 * i}, i + 1)->Outputs[0], stopwatch->Inputs[i]);
  TIOBauteil* time = d.Add("TBTSysTime", {200, 1400});
  d.Wire(time->Outputs[4], d.Add("TBTStrDisplay", {1200, 1600})->Inputs[0]);
  d.Wire(time->Outputs[1], d.Add("TBTProjektor", {1200, 2200})->Inputs[0]);  // the seconds
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  auto& timer = ElementOf<TWochenSchaltuhr>(All(sheet, "TBTWochenSchaltuhr").at(0));
  for (int day = 2; day <= 6; ++day) {  // Monday .. Friday
    timer.Zeiten.push_back(Entry(day, 7, 30, true));
    timer.Zeiten.push_back(Entry(day, 17, 0, false));
  }
  SortSwitchList(timer.Zeiten);
  timer.Hint = QStringLiteral("Werktags 07:30 - 17:00");

  // The switch and its lamp side by side, the stopwatch with its buttons and the time display
  // below.
  auto place = [&](const char* cls, int x, int y) {
    All(sheet, cls).at(0)->FrontElement->move(x, y);
  };
  place("TBTWochenSchaltuhr", 12, 12);
  place("TBTLampe", 160, 12);
  place("TBTStopUhr", 12, 76);
  place("TBTStrDisplay", 12, 152);
  const char* const captions[] = {"Start", "Stop", "Reset"};
  for (TIOBauteil* c : All(sheet, "TBTTaster")) {
    auto& button = ElementOf<TSchalter>(c);
    button.SetDarstellung(1);  // the gradient face, which shows a caption
    button.Schaltflaeche->SetCaption(QString::fromLatin1(captions[c->Number - 1]));
    button.SetBounds(12 + 60 * (c->Number - 1), 116, 56, 24);
  }
  // Second s shows slide s (second 0 none): the four pictures in turn, a new one each second.
  auto& projector = ElementOf<TProjektor>(All(sheet, "TBTProjektor").at(0));
  for (int second = 1; second < 60; ++second) projector.Pictures << SlideName(second % 4);
  projector.SetBounds(240, 12, 96, 96);
  Frontplatte->resize(360, 270);

  SaveExample(form, QStringLiteral("time_and_media.prj"));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Slide(i).save(Path(SlideName(i))));
    CopyBesideExampleWhenAsked(Path(SlideName(i)));
  }
}

TEST_F(TimeExampleTest, OperatorUsesTheExample) {
  OpenExample(QStringLiteral("time_and_media.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  auto& timer = ElementOf<TWochenSchaltuhr>(All(top, "TBTWochenSchaltuhr").at(0));
  ASSERT_EQ(timer.Zeiten.size(), 10u);
  auto& lamp = ElementOf<TPLampe>(All(top, "TBTLampe").at(0));
  auto& watch = ElementOf<TStopUhr>(All(top, "TBTStopUhr").at(0));
  TIOBauteil* time = All(top, "TBTSysTime").at(0);
  auto& projector = ElementOf<TProjektor>(All(top, "TBTProjektor").at(0));
  ExpectEveryElementInSight();

  TManualClockGuard guard(Clock);
  At(2, QTime(9, 15, 0));  // Monday morning
  StartRun(form);
  auto& shown = ElementOf<TNumDisplay>(Driven(top, time->Outputs[4]));
  EXPECT_EQ(lamp.IstSpannung, 5.0L) << "on since 07:30";
  EXPECT_EQ(shown.NDUserText, LongTimeText(QTime(9, 15, 0)));
  EXPECT_TRUE(projector.Image().isNull()) << "second 0 shows no slide";
  // Each second the next slide, read from beside the project.
  auto shows = [&projector](int slide) {
    return projector.Image().convertToFormat(QImage::Format_RGB32) == Slide(slide);
  };
  for (int second : {1, 2}) {
    At(2, QTime(9, 15, second));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(second); }, 5000)) << "second " << second;
  }

  At(2, QTime(17, 0, 2));
  // The switch evaluates once a second, on every 20th display tick.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lamp.IstSpannung == 0.0L; }, 5000));
  EXPECT_EQ(shown.NDUserText, LongTimeText(QTime(17, 0, 2)));
  At(7, QTime(8, 0, 0));  // Saturday: no entry switches on
  Cycles(form, 3);
  QTest::qWait(1200);
  EXPECT_EQ(lamp.IstSpannung, 0.0L);

  // The stopwatch's buttons beside it on the panel: Start, Stop, and Reset from its menu.
  auto push = [&](const char* caption) {
    TSchalter* button = nullptr;
    for (TIOBauteil* c : All(top, "TBTTaster"))
      if (ElementOf<TSchalter>(c).Schaltflaeche->Caption() == QLatin1String(caption))
        button = &ElementOf<TSchalter>(c);
    ASSERT_TRUE(button) << "no button " << caption << " on the panel";
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    Cycles(form, 2);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    Cycles(form, 2);
  };
  push("Start");
  EXPECT_TRUE(watch.Running);
  Clock.Counter += int64_t(2'500) * 1'000'000;  // 2.5 s
  Cycles(form, 2);
  push("Stop");
  EXPECT_FALSE(watch.Running);
  EXPECT_EQ(watch.Text.left(8), QStringLiteral("00:00:02"));
  TIOBauteil* stopwatch = All(top, "TBTStopUhr").at(0);
  EXPECT_GE(stopwatch->Outputs[0].Value, 2.5L);
  EXPECT_LT(stopwatch->Outputs[0].Value, 3.0L);
  Trigger(watch, "Reset");
  EXPECT_EQ(watch.Text, QStringLiteral("00:00:00:000"));
  StopRun(form);
}
