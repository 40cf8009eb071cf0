// Run preparation: net numbers, drivers, joined outputs across macro boundaries, the order
// of the components' run calls, progress texts and DDE client conversations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <functional>

#include "core/globals.h"
#include "editor/sheet_hooks.h"
#include "tests/editor/nets_circuit.h"

namespace {

class NetsTest : public ::testing::Test {
 protected:
  ~NetsTest() override { Language = 0; }

  // Net numbers of every segment of a sheet, in list order.
  static std::vector<int32_t> Nets(TPlatine& sheet) {
    std::vector<int32_t> nets;
    for (auto& o : sheet.Objects)
      if (auto* s = dynamic_cast<TSegment*>(o.get())) nets.push_back(s->Net);
    return nets;
  }

  QApplication& app = TestApp();
  TPlatine top;
};

TEST_F(NetsTest, FlatCircuitGetsNetsSourcesAndJoinedLists) {
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TNetTestGate* b = AddGate(top, "B", 3000, 1000, 1, 0);
  TNetTestGate* c = AddGate(top, "C", 4000, 3000, 1, 1);
  TNetTestGate* d = AddGate(top, "D", 5000, 5000, 1, 0);
  Connect(top, a->Outputs[0], b->Inputs[0]);
  Connect(top, a->Outputs[0], c->Inputs[0]);
  const TPoint dEnd = PinEnd(d->Inputs[0]);
  top.AddSegment(TPoint{dEnd.X - 200, dEnd.Y}, dEnd);  // a wire that leads nowhere

  top.PrepareSimulation();

  // Stubs of A, B, C (in), C (out), D, then the wires A-B, A-C (two segments), D's wire.
  EXPECT_EQ(Nets(top), (std::vector<int32_t>{1, 1, 1, 2, 3, 1, 1, 1, 3}));
  EXPECT_EQ(b->Inputs[0].Source, &a->Outputs[0]);
  EXPECT_EQ(c->Inputs[0].Source, &a->Outputs[0]);
  EXPECT_EQ(d->Inputs[0].Source, nullptr);
  EXPECT_EQ(b->Inputs[0].Segment()->Driver, &a->Outputs[0]);
  EXPECT_EQ(c->Outputs[0].Segment()->Driver, &c->Outputs[0]);
  EXPECT_EQ(d->Inputs[0].Segment()->Driver, nullptr);
  EXPECT_EQ(a->Outputs[0].Joined(), std::vector<TBauteilPin*>{&a->Outputs[0]});
  EXPECT_EQ(c->Outputs[0].Joined(), std::vector<TBauteilPin*>{&c->Outputs[0]});
  // The preparation leaves every object unselected.
  for (auto& o : top.Objects) EXPECT_FALSE(o->Selected);

  // Asked between runs, the driver search looks at the circuit as it stands.
  EXPECT_EQ(top.FindNetDriver(1), &a->Outputs[0]);
  EXPECT_EQ(top.FindNetDriver(3), nullptr);
  EXPECT_EQ(top.FindNetDriver(99), nullptr);
  EXPECT_FALSE(ReadDigitalPin(b->Inputs[0]));
  a->SetDigitalOutput(0, true);
  EXPECT_TRUE(ReadDigitalPin(b->Inputs[0]));
}

// Which of two outputs on one net drives it depends on component order; a macro's inner
// components take the macro's place in that order.
TEST_F(NetsTest, FirstOutputInComponentOrderDrivesASharedNet) {
  for (const bool macroFirst : {true, false}) {
    SCOPED_TRACE(macroFirst ? "macro first" : "top component first");
    TPlatine sheet;
    TNetTestGate* t = nullptr;
    if (!macroFirst) t = AddGate(sheet, "T", 1000, 3000, 0, 1);
    TMakro* m = AddMacro(sheet, "M", 1000, 1000, 2);
    if (macroFirst) t = AddGate(sheet, "T", 1000, 3000, 0, 1);
    TNetTestGate* r = AddGate(sheet, "R", 4000, 1000, 1, 0);
    TNetTestGate* x = AddGate(*m->Sheet(), "X", 1000, 3000, 0, 1);
    Connect(*m->Sheet(), x->Outputs[0], MacroPin(m, 2)->Inputs[0]);
    Connect(sheet, m->Outputs[0], r->Inputs[0]);
    Connect(sheet, t->Outputs[0], r->Inputs[0]);

    sheet.PrepareSimulation();

    TBauteilPin* first = macroFirst ? &x->Outputs[0] : &t->Outputs[0];
    TBauteilPin* second = macroFirst ? &t->Outputs[0] : &x->Outputs[0];
    EXPECT_EQ(r->Inputs[0].Source, first);
    EXPECT_EQ(m->OutputDrivers, std::vector<TBauteilPin*>{first});
    EXPECT_EQ(x->Outputs[0].Joined(), (std::vector<TBauteilPin*>{first, second}));
    EXPECT_EQ(t->Outputs[0].Joined(), (std::vector<TBauteilPin*>{first, second}));

    // The joined outputs combine as wired OR.
    x->SetDigitalOutput(0, false);
    t->SetDigitalOutput(0, true);
    EXPECT_TRUE(r->GetDigitalInput(0));
    t->SetDigitalOutput(0, false);
    EXPECT_FALSE(r->GetDigitalInput(0));
    x->SetDigitalOutput(0, true);
    EXPECT_TRUE(r->GetDigitalInput(0));
  }
}

TEST_F(NetsTest, WireEndingOnTheMiddleOfAnotherJoinsOnlyOnceSplit) {
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TNetTestGate* b = AddGate(top, "B", 1600, 2000, 1, 0);
  const TPoint out = PinEnd(a->Outputs[0]);  // (1140, 1040)
  const TPoint in = PinEnd(b->Inputs[0]);    // (1560, 2040)
  top.AddSegment(out, TPoint{out.X + 800, out.Y});
  top.AddSegment(TPoint{in.X, out.Y}, in);

  top.PrepareSimulation();
  EXPECT_EQ(b->Inputs[0].Source, nullptr);
  EXPECT_NE(NetOf(b->Inputs[0]), NetOf(a->Outputs[0]));

  top.RebuildWireLinks();  // splits the long wire where the other one ends
  top.PrepareSimulation();
  EXPECT_EQ(b->Inputs[0].Source, &a->Outputs[0]);
  EXPECT_EQ(NetOf(b->Inputs[0]), NetOf(a->Outputs[0]));
}

TEST_F(NetsTest, PassThroughMacroCarriesTheOuterNetInside) {
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TMakro* m = AddMacro(top, "M", 3000, 1000, 2);
  TNetTestGate* b = AddGate(top, "B", 6000, 1000, 1, 0);
  Connect(top, a->Outputs[0], m->Inputs[0]);
  Connect(top, m->Outputs[0], b->Inputs[0]);
  top.AddSegment(TPoint{100, 9000}, TPoint{300, 9000});
  TPlatine& inner = *m->Sheet();
  Connect(inner, MacroPin(m, 1)->Inputs[0], MacroPin(m, 2)->Inputs[0]);
  inner.AddSegment(TPoint{100, 9000}, TPoint{300, 9000});

  top.PrepareSimulation();

  // Top level: stubs A, M in, M out, B, wires A-M, M-B, the lone wire.
  EXPECT_EQ(Nets(top), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2}));
  // Inside: the two macro pin stubs, the wire between them, the lone wire.
  EXPECT_EQ(Nets(inner), (std::vector<int32_t>{1, 1, 1, 3}));
  EXPECT_EQ(b->Inputs[0].Source, &a->Outputs[0]);
  EXPECT_EQ(m->InputDrivers, std::vector<TBauteilPin*>{&a->Outputs[0]});
  EXPECT_EQ(m->OutputDrivers, std::vector<TBauteilPin*>{&a->Outputs[0]});
  EXPECT_EQ(MacroPin(m, 1)->Inputs[0].Segment()->Driver, &a->Outputs[0]);
  EXPECT_EQ(a->Outputs[0].Joined(), std::vector<TBauteilPin*>{&a->Outputs[0]});
}

// Two inputs of a macro tied together inside connect their outer nets.
TEST_F(NetsTest, TwoMacroPinsOnOneInnerNetJoinTheirOuterNets) {
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TMakro* m = AddMacro(top, "M", 3000, 1000, 4);
  TNetTestGate* c = AddGate(top, "C", 1000, 5000, 1, 0);
  Connect(top, a->Outputs[0], m->Inputs[0]);
  Connect(top, c->Inputs[0], m->Inputs[1]);
  Connect(*m->Sheet(), MacroPin(m, 1)->Inputs[0], MacroPin(m, 2)->Inputs[0]);

  top.PrepareSimulation();

  EXPECT_EQ(c->Inputs[0].Source, &a->Outputs[0]);
  EXPECT_EQ(NetOf(m->Inputs[1]), NetOf(a->Outputs[0]));
  EXPECT_EQ(m->InputDrivers, (std::vector<TBauteilPin*>{&a->Outputs[0], &a->Outputs[0]}));
  EXPECT_EQ(m->OutputDrivers, (std::vector<TBauteilPin*>{nullptr, nullptr}));
  EXPECT_NE(NetOf(m->Outputs[0]), NetOf(m->Outputs[1]));
}

// Three macro pins give four outer pins; pin 3 is output 0, pin 4 has no inner partner.
TEST_F(NetsTest, InnerDriverReachesOutsideAndAnUnpairedPinEndsItsNet) {
  TMakro* m = AddMacro(top, "M", 3000, 1000, 3);
  ASSERT_EQ(m->Inputs.Count(), 2);
  ASSERT_EQ(m->Outputs.Count(), 2);
  // Straight wires from each output: B level with output 0, C level with output 1.
  TNetTestGate* b = AddGate(top, "B", 6000, m->Outputs[0].Y() - 40, 1, 0);
  TNetTestGate* c = AddGate(top, "C", 8000, m->Outputs[1].Y() - 40, 1, 0);
  Connect(top, m->Outputs[0], b->Inputs[0]);
  Connect(top, m->Outputs[1], c->Inputs[0]);
  TPlatine& inner = *m->Sheet();
  TNetTestGate* g = AddGate(inner, "G", 2000, 3000, 1, 1);
  Connect(inner, g->Outputs[0], MacroPin(m, 3)->Inputs[0]);
  Connect(inner, g->Inputs[0], MacroPin(m, 3)->Inputs[0]);  // fed back to itself

  top.PrepareSimulation();

  EXPECT_EQ(b->Inputs[0].Source, &g->Outputs[0]);
  EXPECT_EQ(g->Inputs[0].Source, &g->Outputs[0]);
  EXPECT_EQ(c->Inputs[0].Source, nullptr);
  EXPECT_EQ(m->OutputDrivers, (std::vector<TBauteilPin*>{&g->Outputs[0], nullptr}));
  for (auto& o : inner.Objects) {
    if (auto* s = dynamic_cast<TSegment*>(o.get())) {
      EXPECT_NE(s->Net, NetOf(m->Outputs[1]));
    }
  }
}

// Unnumbered segments of the top level in list order first, then each macro level in list
// order, depth first, with the crossings of each flood.
TEST_F(NetsTest, NetNumbersFollowLevelAndListOrder) {
  top.AddSegment(TPoint{100, 100}, TPoint{300, 100});
  TMakro* m1 = AddMacro(top, "M1", 3000, 1000, 2);
  top.AddSegment(TPoint{100, 9000}, TPoint{300, 9000});
  TPlatine& level1 = *m1->Sheet();
  level1.AddSegment(TPoint{100, 9000}, TPoint{300, 9000});
  TMakro* m2 = AddMacro(level1, "M2", 3000, 1000, 2);
  TPlatine& level2 = *m2->Sheet();
  level2.AddSegment(TPoint{100, 9000}, TPoint{300, 9000});
  EXPECT_EQ(level2.LevelName, QStringLiteral("MAIN_MCR1_MCR1"));

  top.PrepareSimulation();

  // Top: wire, M1 in, M1 out, wire. Level 1: pin stubs, wire, M2 in, M2 out. Level 2: pin
  // stubs, wire.
  EXPECT_EQ(Nets(top), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Nets(level1), (std::vector<int32_t>{2, 3, 5, 6, 7}));
  EXPECT_EQ(Nets(level2), (std::vector<int32_t>{6, 7, 8}));
}

// The hardware component starts after every other component of every level: its device's start
// takes the values the others put on their outputs at theirs.
TEST_F(NetsTest, ComponentsArePreparedLevelByLevelAndStartedOnceDriversAreKnown) {
  QStringList log;
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  auto* h = AddGate<TTestHardware>(top, "H", 1000, 3000, 0, 0);
  TMakro* m = AddMacro(top, "M", 3000, 1000, 2);
  TNetTestGate* b = AddGate(top, "B", 1000, 5000, 0, 0);
  TNetTestGate* x = AddGate(*m->Sheet(), "X", 2000, 1000, 1, 0);
  Connect(top, a->Outputs[0], m->Inputs[0]);
  Connect(*m->Sheet(), x->Inputs[0], MacroPin(m, 1)->Inputs[0]);
  for (TNetTestGate* g : {a, static_cast<TNetTestGate*>(h), b, x}) g->Log = &log;
  bool sourceKnownAtStart = false;
  x->OnSimStart = [&](TNetTestGate& self) {
    sourceKnownAtStart = self.Inputs[0].Source == &a->Outputs[0];
  };

  top.PrepareSimulation();
  EXPECT_EQ(log, (QStringList{"prepare A", "callback set H", "prepare H", "prepare B",
                              "locate H", "prepare X", "start A", "start B", "start X",
                              "start H"}));
  EXPECT_TRUE(sourceKnownAtStart);

  // The device's callback runs a cycle of the top level.
  int32_t steps = 0;
  x->OnStep = [&](TNetTestGate&) { ++steps; };
  const int32_t before = top.CycleCounter;
  h->Wait();
  EXPECT_EQ(top.CycleCounter, before + 1);
  EXPECT_EQ(steps, 1);

  log.clear();
  top.EndRun();
  EXPECT_EQ(log, (QStringList{"stop A", "stop H", "callback cleared H", "stop B", "stop X"}));
  EXPECT_FALSE(h->Wait);
}

// A change of settings during a run holds the recordings while it is made and stops and starts
// only the components it changed: an untouched change starts nothing again, so what the
// components hold goes on; a changed component stops and starts again after it (prepared, the
// devices after the others), and each device is asked whether the change touched it. A run
// stopped in the change starts nothing again. The run's end stops every component once.
TEST_F(NetsTest, AChangeOfSettingsStartsAgainOnlyWhatItChanged) {
  QStringList log;
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TNetTestGate* b = AddGate(top, "B", 1000, 2000, 0, 1);
  auto* h = AddGate<TTestHardware>(top, "H", 1000, 3000, 0, 0);
  TMakro* m = AddMacro(top, "M", 3000, 1000, 2);
  auto* x = AddGate<TTestHardware>(*m->Sheet(), "X", 2000, 1000, 0, 0);
  auto* r = AddGate<TTestRecording>(*m->Sheet(), "R", 2000, 2000, 0, 0);
  for (TNetTestGate* g : {a, b, static_cast<TNetTestGate*>(h), static_cast<TNetTestGate*>(x),
                          static_cast<TNetTestGate*>(r)})
    g->Log = &log;
  top.PrepareSimulation();
  SimRunning = true;
  const QStringList asked{"restart if changed H", "restart if changed X", "resume R"};

  log.clear();
  EXPECT_FALSE(top.ChangeDuringRun([&] { log << "change"; }));
  EXPECT_EQ(log, QStringList({"note H", "note X", "hold R", "change"}) + asked);

  log.clear();
  x->Changed = true;
  EXPECT_TRUE(top.ChangeDuringRun([&] { b->RuntimeAdjustable = !b->RuntimeAdjustable; }));
  EXPECT_EQ(log, (QStringList{"note H", "note X", "hold R", "stop B", "prepare B", "start B",
                              "restart if changed H", "restart if changed X", "stop X", "start X",
                              "resume R"}));

  log.clear();
  EXPECT_FALSE(top.ChangeDuringRun([&] {
    a->RuntimeAdjustable = true;
    top.StopRequested = true;
  }));
  EXPECT_EQ(log, (QStringList{"note H", "note X", "hold R", "resume R"}));
  top.StopRequested = false;

  SimRunning = false;
  log.clear();
  top.EndRun();
  EXPECT_EQ(log, (QStringList{"stop A", "stop B", "stop H", "callback cleared H", "stop X",
                              "callback cleared X", "stop R"}));
}

// A start that fails, at the run's start or in a change of settings during the run, ends the
// run with a failure that names the component; the failed component is stopped at once (what its
// start took is given back), and the run's end stops every component that had its start, once:
// not the one that failed, not those that never started, not those the change had stopped and not
// yet started again. A device that did not get its stop still learns that the run is over. The
// next run starts and stops every component again.
TEST_F(NetsTest, ARunEndedByAFailedStartStopsEveryStartedComponentOnce) {
  QStringList log;
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TNetTestGate* b = AddGate(top, "B", 1000, 2000, 0, 1);
  TNetTestGate* c = AddGate(top, "C", 1000, 3000, 0, 1);
  auto* h = AddGate<TTestHardware>(top, "H", 1000, 4000, 0, 0);
  TMakro* m = AddMacro(top, "M", 3000, 1000, 2);
  auto* x = AddGate<TTestHardware>(*m->Sheet(), "X", 2000, 1000, 0, 0);
  for (TNetTestGate* g : {a, b, c, static_cast<TNetTestGate*>(h), static_cast<TNetTestGate*>(x)})
    g->Log = &log;
  const auto failAt = [](TNetTestGate* failing) {
    failing->OnSimStart = [](TNetTestGate&) { throw std::runtime_error("start failed"); };
  };
  const QStringList fullStop{"stop A", "stop B", "stop C", "stop H", "callback cleared H",
                             "stop X", "callback cleared X"};
  struct TCase {
    const char* What;
    std::function<void()> Fail;  // makes the start or the change fail
    QStringList Stops;           // what the run's end stops then
  };
  const TCase cases[] = {
      {"B fails at the run's start",
       [&] {
         failAt(b);
         top.PrepareSimulation();
       },
       {"stop A", "run ended H", "callback cleared H", "run ended X", "callback cleared X"}},
      {"B fails in a change of B and C",
       [&] {
         top.PrepareSimulation();
         failAt(b);
         top.ChangeDuringRun([&] {
           b->RuntimeAdjustable = !b->RuntimeAdjustable;
           c->RuntimeAdjustable = !c->RuntimeAdjustable;
         });
       },
       {"stop A", "stop H", "callback cleared H", "stop X", "callback cleared X"}},
      {"the device X fails in its restart",
       [&] {
         top.PrepareSimulation();
         failAt(x);
         x->Changed = true;
         top.ChangeDuringRun([] {});
       },
       {"stop A", "stop B", "stop C", "stop H", "callback cleared H", "run ended X",
        "callback cleared X"}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    SimRunning = true;
    log.clear();
    try {
      k.Fail();
      ADD_FAILURE() << "nothing failed";
    } catch (const std::runtime_error& e) {
      // The failing component is named; a component gets its stop right after its start failed.
      const QString what = QString::fromUtf8(e.what());
      for (TNetTestGate* g : {b, static_cast<TNetTestGate*>(x)})
        if (g->OnSimStart) {
          EXPECT_TRUE(what.startsWith(g->UserText() + QStringLiteral(" ("))) << e.what();
          EXPECT_TRUE(what.endsWith(QStringLiteral("start failed"))) << e.what();
          if (g == b) {
            EXPECT_EQ(log.mid(log.lastIndexOf("start B")).mid(0, 2),
                      (QStringList{"start B", "stop B"}));
          }
        }
    }
    for (TNetTestGate* g : {b, static_cast<TNetTestGate*>(x)}) g->OnSimStart = nullptr;
    SimRunning = false;
    log.clear();
    top.EndRun();
    EXPECT_EQ(log, k.Stops);
    log.clear();
    top.EndRun();
    EXPECT_EQ(log, (QStringList{"run ended H", "callback cleared H", "run ended X",
                                "callback cleared X"}))
        << "a second end";

    top.PrepareSimulation();
    log.clear();
    top.EndRun();
    EXPECT_EQ(log, fullStop) << "the next run";
  }
}

// A stop that throws ends nothing else: every other component on every level still stops, once;
// the run's end gives what each stop threw, naming its component; the next run starts and stops
// every component again.
TEST_F(NetsTest, AStopThatThrowsLeavesNoOtherComponentRunning) {
  QStringList log;
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TNetTestGate* b = AddGate(top, "B", 1000, 2000, 0, 1);
  auto* h = AddGate<TTestHardware>(top, "H", 1000, 4000, 0, 0);
  TMakro* m = AddMacro(top, "M", 3000, 1000, 2);
  TNetTestGate* y = AddGate(*m->Sheet(), "Y", 2000, 1000, 0, 1);
  auto* x = AddGate<TTestHardware>(*m->Sheet(), "X", 2000, 2000, 0, 0);
  for (TNetTestGate* g : {a, b, y, static_cast<TNetTestGate*>(h), static_cast<TNetTestGate*>(x)})
    g->Log = &log;
  const QStringList fullStop{"stop A", "stop B", "stop H", "callback cleared H",
                             "stop Y", "stop X", "callback cleared X"};
  struct TCase {
    const char* What;
    std::vector<TNetTestGate*> Throwing;
  };
  for (const TCase& k : {TCase{"B", {b}}, TCase{"the device X in a macro", {x}},
                         TCase{"A and Y, on two levels", {a, y}}}) {
    SCOPED_TRACE(k.What);
    top.PrepareSimulation();
    for (TNetTestGate* g : k.Throwing)
      g->OnSimStop = [](TNetTestGate& self) {
        throw std::runtime_error(("stop of " + self.UserText() + " failed").toStdString());
      };
    log.clear();
    const QStringList failures = top.EndRun();
    EXPECT_EQ(log, fullStop);
    QStringList expected;
    for (TNetTestGate* g : k.Throwing)
      expected << g->UserText() + QStringLiteral(" (") + g->Prefix + QString::number(g->Number) +
                      QStringLiteral("): stop of ") + g->UserText() + QStringLiteral(" failed");
    EXPECT_EQ(failures, expected);
    for (TNetTestGate* g : k.Throwing) g->OnSimStop = nullptr;
    log.clear();
    EXPECT_EQ(top.EndRun(), QStringList()) << "a second end";
    EXPECT_EQ(log, (QStringList{"run ended H", "callback cleared H", "run ended X",
                                "callback cleared X"}));
  }
  top.PrepareSimulation();
  log.clear();
  EXPECT_EQ(top.EndRun(), QStringList());
  EXPECT_EQ(log, fullStop) << "the next run";
}

TEST_F(NetsTest, ProgressWindowShowsPreparationSteps) {
  TMakro* m = AddMacro(top, "Zähler", 3000, 1000, 2);
  top.AddSegment(TPoint{100, 100}, TPoint{300, 100});
  m->Sheet()->AddSegment(TPoint{100, 100}, TPoint{300, 100});
  struct TCase {
    uint8_t language;
    QStringList expected;
  };
  const TCase cases[] = {
      {0, {"open Start...", "Zähler", "Schaltung vorbereiten... ", "bar 0", "bar 33", "bar 67",
           "Schaltung vorbereiten... Zähler", "bar 0", "bar 33", "bar 67", "close"}},
      {1, {"open Start...", "Zähler", "Preparing... ", "bar 0", "bar 33", "bar 67",
           "Preparing... Zähler", "bar 0", "bar 33", "bar 67", "close"}},
      {2, {"open Start...", "Zähler", "Préparation... ", "bar 0", "bar 33", "bar 67",
           "Préparation... Zähler", "bar 0", "bar 33", "bar 67", "close"}},
  };
  for (const TCase& c : cases) {
    Language = c.language;
    QStringList seen;
    TPlatine::RunProgress.Open = [&](const QString& s) { seen << "open " + s; };
    TPlatine::RunProgress.SetCaption = [&](const QString& s) { seen << s; };
    TPlatine::RunProgress.SetBar = [&](int32_t p) { seen << "bar " + QString::number(p); };
    TPlatine::RunProgress.Close = [&] { seen << "close"; };
    top.PrepareSimulation();
    EXPECT_EQ(seen, c.expected);
  }
  TPlatine::RunProgress = {};
}

// The net numbering and driver search done the slow way, net by net, with one work list
// per level that every crossing into the level fills anew: the results the preparation
// must reproduce.
class TReferenceNets {
 public:
  void NumberNets(TPlatine* sheet, TSegment* start, int32_t& counter) {
    if (start) {
      std::vector<TSegment*>& work = Fill(sheet);
      const auto it = std::find(work.begin(), work.end(), start);
      Flood(sheet, int32_t(it - work.begin()), counter);
      return;
    }
    for (auto& o : sheet->Objects) {
      auto* s = dynamic_cast<TSegment*>(o.get());
      if (s && s->Net == 0) {
        ++counter;
        NumberNets(sheet, s, counter);
      }
    }
    for (auto& o : sheet->Objects)
      if (auto* m = dynamic_cast<TMakro*>(o.get())) NumberNets(m->Sheet(), nullptr, counter);
  }

  static TBauteilPin* Driver(TPlatine* top, int32_t net) {
    std::vector<TIOBauteil*> list;
    top->CollectIOComponents(list);
    for (TIOBauteil* c : list)
      for (TBauteilPin& q : c->Outputs)
        if (q.Segment()->Net == net) return &q;
    return nullptr;
  }

 private:
  std::vector<TSegment*>& Fill(TPlatine* sheet) {
    std::vector<TSegment*>& work = FWork[sheet];
    work.clear();
    for (auto& o : sheet->Objects)
      if (auto* s = dynamic_cast<TSegment*>(o.get())) work.push_back(s);
    return work;
  }

  void Flood(TPlatine* sheet, int32_t index, int32_t& counter) {
    std::vector<TSegment*>& work = FWork[sheet];
    if (index < 0 || !work[size_t(index)] || work[size_t(index)]->Net == counter) return;
    TSegment* s = work[size_t(index)];
    s->Net = counter;
    work[size_t(index)] = nullptr;
    for (size_t j = 0; j < work.size(); ++j) {
      TSegment* t = work[j];
      if (t && (s->P1 == t->P1 || s->P2 == t->P2 || s->P1 == t->P2 || s->P2 == t->P1))
        Flood(sheet, int32_t(j), counter);
    }
    for (auto& o : sheet->Objects) {
      auto* m = dynamic_cast<TMakro*>(o.get());
      if (!m) continue;
      for (int32_t k = 1; k <= m->Inputs.Count() + m->Outputs.Count(); ++k) {
        const bool in = k <= m->Inputs.Count();
        TBauteilPin& outer = in ? m->Inputs[k - 1] : m->Outputs[k - m->Inputs.Count() - 1];
        if (outer.Segment() != s) continue;
        TBTPin* pin = TPlatine::FindMacroPin(m->Sheet(), k);
        if (pin && pin->Inputs[0].Segment()->Net == 0)
          NumberNets(m->Sheet(), pin->Inputs[0].Segment(), counter);
      }
    }
    TMakro* owner = sheet->OwnerMacro;
    if (!owner) return;
    for (auto& o : sheet->Objects) {
      auto* pin = dynamic_cast<TBTPin*>(o.get());
      if (!pin) continue;
      const int32_t n = pin->Number;
      const int32_t inputs = owner->Inputs.Count();
      if (n < 1 || n - inputs - 1 >= owner->Outputs.Count()) continue;
      TSegment* outer = (n <= inputs ? owner->Inputs[n - 1] : owner->Outputs[n - inputs - 1])
                            .Segment();
      TSegment* own = pin->Inputs[0].Segment();
      if (s != own && own->Net == counter && outer->Net == 0)
        NumberNets(sheet->ParentSheet, outer, counter);
    }
  }

  std::map<TPlatine*, std::vector<TSegment*>> FWork;
};

// Random levels: components and wires on a coarse grid so that ends meet often, wires from
// pin ends, nested macros with odd and even pin counts.
void FillRandomLevel(TPlatine& sheet, std::mt19937& rng, int32_t depth) {
  auto pick = [&rng](int32_t n) { return int32_t(rng() % uint32_t(n)); };
  auto gridPoint = [&] { return TPoint{100 * pick(6), 100 * pick(6)}; };
  std::vector<TBauteilPin*> pins;
  const int32_t gates = pick(4);
  for (int32_t i = 0; i < gates; ++i) {
    TNetTestGate* g = AddGate(sheet, "G", 1000 + 400 * i, 1000 + 300 * pick(3), pick(3), pick(3));
    for (TBauteilPin& p : g->Inputs) pins.push_back(&p);
    for (TBauteilPin& p : g->Outputs) pins.push_back(&p);
  }
  const int32_t macros = depth < 2 ? pick(3) : 0;
  for (int32_t i = 0; i < macros; ++i) {
    TMakro* m = AddMacro(sheet, "M", 3000 + 600 * i, 3000, 1 + pick(5));
    for (TBauteilPin& p : m->Inputs) pins.push_back(&p);
    for (TBauteilPin& p : m->Outputs) pins.push_back(&p);
    for (int32_t k = 1; k <= m->Sheet()->CountMacroPins(); ++k) {
      const TPoint a = PinEnd(MacroPin(m, k)->Inputs[0]);
      if (pick(3) != 0) m->Sheet()->AddSegment(a, TPoint{a.X, 100 * pick(6)});
    }
    FillRandomLevel(*m->Sheet(), rng, depth + 1);
  }
  for (TBauteilPin* p : pins) {
    if (pick(3) == 0) continue;
    const TPoint a = PinEnd(*p);
    const TPoint b = gridPoint();
    sheet.AddSegment(a, TPoint{b.X, a.Y});
    sheet.AddSegment(TPoint{b.X, a.Y}, b);
  }
  const int32_t wires = pick(8);
  for (int32_t i = 0; i < wires; ++i) {
    const TPoint a = gridPoint();
    sheet.AddSegment(a, pick(2) ? TPoint{a.X, 100 * pick(6)} : TPoint{100 * pick(6), a.Y});
  }
}

void CollectSegments(TPlatine& sheet, std::vector<TSegment*>& list) {
  for (auto& o : sheet.Objects) {
    if (auto* s = dynamic_cast<TSegment*>(o.get())) list.push_back(s);
    if (auto* m = dynamic_cast<TMakro*>(o.get())) CollectSegments(*m->Sheet(), list);
  }
}

TEST_F(NetsTest, MatchesTheNetByNetSearchOnRandomCircuits) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    TPlatine sheet;
    FillRandomLevel(sheet, rng, 0);
    std::vector<TSegment*> segments;
    CollectSegments(sheet, segments);

    TReferenceNets reference;
    int32_t counter = 0;
    reference.NumberNets(&sheet, nullptr, counter);
    std::vector<int32_t> expected;
    std::vector<TBauteilPin*> expectedDrivers;
    for (TSegment* s : segments) {
      expected.push_back(s->Net);
      expectedDrivers.push_back(TReferenceNets::Driver(&sheet, s->Net));
    }

    sheet.PrepareSimulation();
    std::vector<int32_t> nets;
    std::vector<TBauteilPin*> drivers;
    for (TSegment* s : segments) {
      nets.push_back(s->Net);
      drivers.push_back(s->Driver);
    }
    ASSERT_EQ(nets, expected);
    ASSERT_EQ(drivers, expectedDrivers);
    std::vector<TIOBauteil*> components;
    sheet.CollectIOComponents(components);
    for (TIOBauteil* c : components) {
      for (TBauteilPin& in : c->Inputs)
        ASSERT_EQ(in.Source, TReferenceNets::Driver(&sheet, in.Segment()->Net));
      for (TBauteilPin& q : c->Outputs) {
        std::vector<TBauteilPin*> joined;
        for (TIOBauteil* r : components)
          for (TBauteilPin& t : r->Outputs)
            if (t.Segment()->Net == q.Segment()->Net) joined.push_back(&t);
        ASSERT_EQ(q.Joined(), joined);
      }
    }
  }
}

// A circuit too large for the cache: rows of gates, each adding one to what it reads, wired
// into a chain along the row; row 0 passes through a macro with a gate inside between its
// gates 19 and 20, made after every row. The model beside it says which output feeds each
// gate, so that sources and values can be checked after every preparation.
class TLargeChains {
 public:
  static constexpr int32_t Rows = 110;
  static constexpr int32_t RowLength = 40;

  explicit TLargeChains(TPlatine& top) : FTop(top) {
    for (int32_t r = 0; r < Rows; ++r) AddRow();
    FMacro = AddMacro(FTop, "M", 0, -3000, 2);
    TPlatine& inner = *FMacro->Sheet();
    FInnerGate = AddCountingGate(inner, 1000, 400, 1);
    Connect(inner, MacroPin(FMacro, 1)->Inputs[0], FInnerGate->Inputs[0]);
    // Down first, then back: the other way round would meet the first pin's end.
    const TPoint out = PinEnd(FInnerGate->Outputs[0]);
    const TPoint back = PinEnd(MacroPin(FMacro, 2)->Inputs[0]);
    inner.AddSegment(out, TPoint{out.X, back.Y});
    inner.AddSegment(TPoint{out.X, back.Y}, back);
    const std::vector<TNetTestGate*>& row = FRows[0];
    Connect(FTop, row[19]->Outputs[0], FMacro->Inputs[0]);
    Connect(FTop, FMacro->Outputs[0], row[20]->Inputs[0]);
    FFedBy[row[20]] = FInnerGate;
  }

  // A row below the others, wired along.
  void AddRow() {
    const bool first = FRows.empty();
    const int32_t y = 1000 + 300 * int32_t(FRows.size());
    std::vector<TNetTestGate*>& row = FRows.emplace_back();
    for (int32_t i = 0; i < RowLength; ++i) {
      row.push_back(AddCountingGate(FTop, 1000 + 400 * i, y, i == 0 ? 0 : 1));
      // Row 0's gates 19 and 20 get the macro between them.
      if (i > 0 && !(first && i == 20)) Link(row[size_t(i - 1)], row[size_t(i)]);
    }
  }

  // Gate i of row r goes; its neighbours are wired to each other across the gap.
  void Remove(int32_t r, int32_t i) {
    std::vector<TNetTestGate*>& row = FRows[size_t(r)];
    TNetTestGate* gone = row[size_t(i)];
    TNetTestGate* before = row[size_t(i - 1)];
    TNetTestGate* after = row[size_t(i + 1)];
    DeleteOne(FTop, gone);
    FTop.AddSegment(PinEnd(before->Outputs[0]), PinEnd(after->Inputs[0]));
    FFedBy.erase(gone);
    FFedBy[after] = before;
    row.erase(row.begin() + i);
  }

  // The macro's gate goes: the macro passes its input straight through.
  void EmptyMacro() {
    TPlatine& inner = *FMacro->Sheet();
    DeleteOne(inner, FInnerGate);
    Connect(inner, MacroPin(FMacro, 1)->Inputs[0], MacroPin(FMacro, 2)->Inputs[0]);
    FInnerGate = nullptr;
    FFedBy[FRows[0][20]] = FRows[0][19];
  }

  // After a preparation: every input reads the output the model says, every gate's output
  // drives its net alone, the pins lie in the order of the steps, and the values add up.
  void Check() const {
    for (const auto& [gate, feeder] : FFedBy)
      ASSERT_EQ(gate->Inputs[0].Source, &feeder->Outputs[0]);
    std::vector<TIOBauteil*> order;
    StepOrder(FTop, order);
    const TBauteilPin* last = nullptr;
    for (TIOBauteil* c : order) {
      for (TPinList* list : {&c->Inputs, &c->Outputs}) {
        if (list->Count() == 0) continue;
        if (last) ASSERT_GE(list->begin(), last);
        last = list->end();
      }
      if (dynamic_cast<TNetTestGate*>(c))
        ASSERT_EQ(c->Outputs[0].Joined(), std::vector<TBauteilPin*>{&c->Outputs[0]});
    }
    // The macro level runs after the top level: a value through it arrives a cycle later.
    for (int cycle = 0; cycle < 3; ++cycle) FTop.RunCycle();
    for (const std::vector<TNetTestGate*>& row : FRows) {
      const bool throughGate = &row == &FRows[0] && FInnerGate;
      ASSERT_EQ(row.back()->Outputs[0].Value, Extended(row.size() + (throughGate ? 1 : 0)));
    }
  }

 private:
  static TNetTestGate* AddCountingGate(TPlatine& sheet, int32_t x, int32_t y, int32_t inputs) {
    TNetTestGate* g = AddGate(sheet, "G", x, y, inputs, 1);
    g->OnStep = [](TNetTestGate& self) {
      self.SetAnalogOutput(0, (self.InputCount > 0 ? self.GetAnalogInput(0) : 0) + 1);
    };
    return g;
  }

  void Link(TNetTestGate* from, TNetTestGate* to) {
    Connect(FTop, from->Outputs[0], to->Inputs[0]);
    FFedBy[to] = from;
  }

  static void DeleteOne(TPlatine& sheet, TBauteil* object) {
    sheet.SelectAll(false);
    sheet.SelectComponent(object, true);
    sheet.DeleteSelection();
  }

  static void StepOrder(TPlatine& sheet, std::vector<TIOBauteil*>& order) {
    order.insert(order.end(), sheet.RunList.begin(), sheet.RunList.end());
    for (TMakro* m : sheet.MacroList) StepOrder(*m->Sheet(), order);
  }

  TPlatine& FTop;
  std::vector<std::vector<TNetTestGate*>> FRows;
  TMakro* FMacro = nullptr;
  TNetTestGate* FInnerGate = nullptr;
  std::map<TNetTestGate*, TNetTestGate*> FFedBy;  // gate -> the gate whose output it reads
};

TEST_F(NetsTest, LargeCircuitsPinsFollowTheStepsAndStayJoinedThroughEditsBetweenRuns) {
  TLargeChains chains(top);
  const std::vector<std::function<void()>> edits = {
      [] {},                                // as built: the macro's gate was made out of order
      [&] { chains.Remove(5, 17); },        // a gate deleted and its neighbours wired together
      [&] { chains.AddRow(); },             // gates added at the end of the list
      [&] { chains.EmptyMacro(); },         // the macro changed
      [] {},                                // a run without a change: nothing moves
  };
  for (size_t k = 0; k < edits.size(); ++k) {
    SCOPED_TRACE(k);
    edits[k]();
    top.PrepareSimulation();
    ASSERT_NO_FATAL_FAILURE(chains.Check());
    top.EndRun();
  }
}

class TTestConv : public TDdeClientConv {
 public:
  QString Service() const override { return FService; }
  QString Topic() const override { return FTopic; }
  bool OpenLink(const QString& service, const QString& topic) override {
    FService = service;
    FTopic = topic;
    return service != QLatin1String("down");
  }

 private:
  QString FService;
  QString FTopic;
};

class TTestDdeClient : public TIOBauteil, public IDdeClientComponent {
 public:
  QString DdeService() const override { return Service; }
  QString DdeTopic() const override { return Topic; }
  void SetConversation(TDdeClientConv* conv) override { Conv = conv; }
  TDdeClientConv* Conversation() const override { return Conv; }
  void SetConnected(bool flag) override { Connected = flag; }

  QString Service;
  QString Topic;
  TDdeClientConv* Conv = nullptr;
  bool Connected = false;
};

TTestDdeClient* AddClient(TPlatine& sheet, const QString& service, const QString& topic) {
  auto* c = AddGate<TTestDdeClient>(sheet, service + "|" + topic, 100, 100, 0, 0);
  c->Service = service;
  c->Topic = topic;
  return c;
}

TEST_F(NetsTest, DdeClientsShareOneConversationPerServiceAndTopic) {
  NewDdeClientConvHook = [] { return std::make_unique<TTestConv>(); };
  TTestDdeClient* c1 = AddClient(top, "S", "T");
  TTestDdeClient* c2 = AddClient(top, "S", "U");
  TTestDdeClient* down = AddClient(top, "down", "T");
  TMakro* m = AddMacro(top, "M", 3000, 1000, 2);
  TTestDdeClient* c3 = AddClient(*m->Sheet(), "S", "T");
  TTestDdeClient* c4 = AddClient(*m->Sheet(), "s", "T");  // service names match exactly

  top.PrepareSimulation();

  ASSERT_EQ(RunTimeComponents.size(), 4u);
  EXPECT_EQ(c1->Conv, c3->Conv);
  EXPECT_NE(c1->Conv, c2->Conv);
  EXPECT_NE(c1->Conv, c4->Conv);
  EXPECT_EQ(c1->Conv->Service(), QStringLiteral("S"));
  EXPECT_EQ(c2->Conv->Topic(), QStringLiteral("U"));
  for (TTestDdeClient* c : {c1, c2, c3, c4}) EXPECT_TRUE(c->Connected);
  EXPECT_FALSE(down->Connected);
  EXPECT_NE(down->Conv, nullptr);

  // A closing conversation disconnects the clients of the level that opened it.
  TDdeClientConv* shared = c1->Conv;
  DdeLinking = true;
  shared->OnClose(shared);
  EXPECT_TRUE(c1->Connected);
  DdeLinking = false;
  shared->OnClose(shared);
  EXPECT_FALSE(c1->Connected);
  EXPECT_TRUE(c2->Connected);
  EXPECT_TRUE(c3->Connected);

  top.EndRun();
  EXPECT_TRUE(RunTimeComponents.empty());
  for (TTestDdeClient* c : {c1, c2, c3, c4, down}) EXPECT_EQ(c->Conv, nullptr);

  // Without a DDE client on the system every client runs unconnected.
  NewDdeClientConvHook = nullptr;
  top.PrepareSimulation();
  EXPECT_TRUE(RunTimeComponents.empty());
  for (TTestDdeClient* c : {c1, c2, c3, c4, down}) {
    EXPECT_FALSE(c->Connected);
    EXPECT_EQ(c->Conv, nullptr);
  }
}

}  // namespace
