// The simulation cycle: step order, the throttled state redraws, the display tick, nested
// cycles of a waiting device, and the retained states of components on every level.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <stdexcept>

#include "core/globals.h"
#include "platform/ini_file.h"
#include "tests/editor/nets_circuit.h"
#include "tests/support/paint_events.h"
#include "tests/support/python_script.h"

namespace {

class CycleTest : public ::testing::Test {
 protected:
  ~CycleTest() override { CycleRate = 0; }

  // A component whose output turns over on every step.
  static TNetTestGate* AddToggle(TPlatine& sheet, const QString& name, int32_t x, int32_t y) {
    TNetTestGate* g = AddGate(sheet, name, x, y, 0, 1);
    g->OnStep = [](TNetTestGate& self) { self.SetDigitalOutput(0, self.Outputs[0].Value < 2.5L); };
    return g;
  }

  // A component that notes what its input reads on every step.
  static TNetTestGate* AddProbe(TPlatine& sheet, const QString& name, int32_t x, int32_t y,
                             std::vector<bool>* seen) {
    TNetTestGate* g = AddGate(sheet, name, x, y, 1, 0);
    g->OnStep = [seen](TNetTestGate& self) { seen->push_back(self.GetDigitalInput(0)); };
    return g;
  }

  QApplication& app = TestApp();
  TPlatine top;
};

// No separate read and write phase: a component before the writer reads the previous
// cycle's value, one after it the value of the same cycle; macro levels run after all
// components of the enclosing level.
TEST_F(CycleTest, ComponentsSeeWhatEarlierComponentsWroteInTheSameCycle) {
  std::vector<bool> before, after, inMacro;
  TMakro* m = AddMacro(top, "M", 3000, 5000, 2);
  TNetTestGate* probeBefore = AddProbe(top, "C", 3000, 3000, &before);
  TNetTestGate* toggle = AddToggle(top, "A", 1000, 1000);
  TNetTestGate* probeAfter = AddProbe(top, "B", 3000, 1000, &after);
  TNetTestGate* inner = AddProbe(*m->Sheet(), "X", 2000, 1000, &inMacro);
  Connect(top, toggle->Outputs[0], probeAfter->Inputs[0]);
  Connect(top, toggle->Outputs[0], probeBefore->Inputs[0]);
  Connect(top, toggle->Outputs[0], m->Inputs[0]);
  Connect(*m->Sheet(), inner->Inputs[0], MacroPin(m, 1)->Inputs[0]);
  top.PrepareSimulation();
  top.CycleCounter = 0;

  for (int i = 0; i < 4; ++i) top.RunCycle();

  EXPECT_EQ(after, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(inMacro, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(before, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(top.CycleCounter, 4);
  EXPECT_EQ(m->Sheet()->CycleCounter, 0);
}

// The cycle redraws the visible level's state displays about 57 times a second of the
// measured rate: on every cycle at 100 per second, on every 105th at 6000, never at 60 or
// with the displays off.
TEST_F(CycleTest, StateRedrawsAreThrottledByTheCycleRate) {
  TNetTestGate* toggle = AddToggle(top, "A", 1000, 1000);
  TNetTestGate* probe = AddGate(top, "B", 3000, 1000, 1, 0);
  Connect(top, toggle->Outputs[0], probe->Inputs[0]);
  TSegment* wire = nullptr;
  for (auto& o : top.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner) wire = s;
  ASSERT_NE(wire, nullptr);
  top.show();

  // Cycles 1..315 that are multiples of k; none for k = 0.
  auto multiples = [](int32_t k) {
    std::vector<int32_t> list;
    for (int32_t i = 1; k > 0 && i <= 315; ++i)
      if (i % k == 0) list.push_back(i);
    return list;
  };
  struct TCase {
    int32_t rate;
    bool wires;
    bool states;
    int32_t every;  // a redraw on every such cycle, never for 0
  };
  const TCase cases[] = {
      {100, true, true, 1},   {113, true, false, 1}, {114, false, true, 2},
      {6000, true, true, 105}, {60, true, true, 0},   {6000, false, false, 105},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rate);
    top.ShowWireState = c.wires;
    top.ShowComponentState = c.states;
    top.PrepareSimulation();
    top.CycleCounter = 0;
    CycleRate = c.rate;
    toggle->Outputs[0].Value = 0;
    std::vector<int32_t> wireRedraws, stateRedraws;
    for (int32_t i = 1; i <= 315; ++i) {
      // The toggle's output is high after every odd cycle; a redraw shows it.
      const bool high = i % 2 == 1;
      wire->DrawnHigh = !high;
      probe->StateChanged = true;
      top.RunCycle();
      if (wire->DrawnHigh == high) wireRedraws.push_back(i);
      if (!probe->StateChanged) stateRedraws.push_back(i);
    }
    EXPECT_EQ(wireRedraws, c.wires ? multiples(c.every) : std::vector<int32_t>{});
    EXPECT_EQ(stateRedraws, c.states ? multiples(c.every) : std::vector<int32_t>{});
  }

  // A visible macro level compares its own counter, which stays 0: it redraws every cycle,
  // while the hidden top level draws nothing.
  TMakro* m = AddMacro(top, "M", 6000, 6000, 2);
  TPlatine& inner = *m->Sheet();
  TNetTestGate* innerToggle = AddToggle(inner, "T", 1000, 3000);
  const TPoint end = PinEnd(innerToggle->Outputs[0]);
  TSegment* innerWire = inner.AddSegment(end, TPoint{end.X + 1000, end.Y});
  top.ShowWireState = true;
  top.PrepareSimulation();
  top.hide();
  inner.show();
  CycleRate = 6000;
  top.CycleCounter = 104;
  toggle->Outputs[0].Value = 0;
  wire->DrawnHigh = false;
  for (int32_t i = 1; i <= 5; ++i) {
    top.RunCycle();
    EXPECT_EQ(innerWire->DrawnHigh, i % 2 == 1) << i;
  }
  EXPECT_FALSE(wire->DrawnHigh);
}

// The display tick: time-driven objects of every level tick, changed wires are marked and
// their areas repainted, components whose pin wires changed are repainted with them.
TEST_F(CycleTest, DisplayTickRedrawsWhatChanged) {
  struct TTicker : public TNetTestGate {
    void Create() override {
      TNetTestGate::Create();
      TimeDriven = true;
    }
    void TimerTick() override { ++Ticks; }
    int32_t Ticks = 0;
  };
  TNetTestGate* a = AddGate(top, "A", 1000, 1000, 0, 1);
  TNetTestGate* b = AddGate(top, "B", 3000, 1000, 1, 0);
  Connect(top, a->Outputs[0], b->Inputs[0]);
  TNetTestGate* lone = AddGate(top, "L", 1000, 4000, 1, 0);
  auto* tick = AddGate<TTicker>(top, "T", 5000, 5000, 0, 0);
  TMakro* m = AddMacro(top, "M", 6000, 1000, 2);
  auto* innerTick = AddGate<TTicker>(*m->Sheet(), "T", 2000, 1000, 0, 0);
  top.ShowWireState = true;
  top.PrepareSimulation();
  top.show();
  TPaintEvents spy(top);
  app.processEvents();
  spy.Clear();

  top.UpdateDisplays();
  EXPECT_EQ(tick->Ticks, 1);
  EXPECT_EQ(innerTick->Ticks, 1);
  // The driverless net shows high at once; its owner's lines are redrawn, its markers wait
  // for the component state redraw.
  EXPECT_TRUE(lone->Inputs[0].Segment()->DrawnHigh);
  EXPECT_FALSE(lone->LinesChanged);
  EXPECT_TRUE(lone->StateChanged);
  EXPECT_FALSE(b->Inputs[0].Segment()->DrawnHigh);
  app.processEvents();
  const TRect area = top.ToDevice(lone->GetBounds());
  EXPECT_TRUE(spy.Painted.contains(QRect(area.Left, area.Top, area.Width(), area.Height())));

  spy.Clear();
  a->SetDigitalOutput(0, true);
  top.UpdateDisplays();
  TSegment* wire = nullptr;
  for (auto& o : top.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get()); s && !s->Owner) wire = s;
  EXPECT_TRUE(wire->DrawnHigh);
  EXPECT_TRUE(b->StateChanged);
  app.processEvents();
  const TRect wireArea = top.ToDevice(wire->GetBounds());
  EXPECT_TRUE(spy.Painted.contains(
      QRect(wireArea.Left, wireArea.Top, wireArea.Width(), wireArea.Height())));

  top.ShowComponentState = true;
  top.UpdateDisplays();
  EXPECT_FALSE(b->StateChanged);
  EXPECT_FALSE(lone->StateChanged);
  top.removeEventFilter(&spy);
}

// A device that waits inside its component's step runs whole nested cycles of the top
// level through its callback; the waiting component is stepped again in each of them.
TEST_F(CycleTest, WaitingDeviceRunsNestedCycles) {
  auto* device = AddGate<TTestHardware>(top, "H", 1000, 1000, 0, 1);
  std::vector<bool> seen;
  TNetTestGate* probe = AddProbe(top, "P", 3000, 1000, &seen);
  Connect(top, device->Outputs[0], probe->Inputs[0]);
  TMakro* m = AddMacro(top, "M", 1000, 4000, 2);
  int32_t innerSteps = 0;
  AddGate(*m->Sheet(), "X", 2000, 1000, 0, 0)->OnStep = [&](TNetTestGate&) { ++innerSteps; };
  std::vector<int32_t> depths;
  bool waiting = false;
  device->OnStep = [&](TNetTestGate& self) {
    depths.push_back(top.CycleDepth());
    if (waiting) return;
    waiting = true;
    self.SetDigitalOutput(0, true);
    for (int i = 0; i < 3; ++i) device->Wait();
    waiting = false;
  };
  top.PrepareSimulation();
  top.CycleCounter = 0;

  top.RunCycle();
  EXPECT_EQ(top.CycleCounter, 4);
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 2, 2}));
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(innerSteps, 4);
  EXPECT_EQ(top.CycleDepth(), 0);

  // A component that fails inside a nested cycle leaves no cycle counted as under way.
  probe->OnStep = [](TNetTestGate&) { throw std::runtime_error("step failed"); };
  EXPECT_THROW(top.RunCycle(), std::runtime_error);
  EXPECT_EQ(top.CycleDepth(), 0);
  EXPECT_EQ(m->Sheet()->CycleDepth(), 0);
}

// Retained state: one section per component, named by its level and designation.
class TStateGate : public TNetTestGate {
 public:
  void SaveState(TIniFile& ini, const QString& levelPath) override {
    ini.WriteInteger(levelPath + "." + Prefix + QString::number(Number), "Value", Value);
  }
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override {
    Value = ini.ReadInteger(levelPath + "." + Prefix + QString::number(Number), "Value", -1);
    Flag = flag;
  }
  int32_t Value = 0;
  int32_t Flag = -1;
};

// A macro that would write a section of its own if it were asked.
class TStateMacro : public TMakro {
 public:
  void SaveState(TIniFile& ini, const QString& levelPath) override {
    ini.WriteInteger(levelPath + "." + Prefix + QString::number(Number), "Value", 0);
  }
  void LoadState(TIniFile&, const QString&, int32_t) override { ++Loads; }
  int32_t Loads = 0;
};

TEST_F(CycleTest, StatesOfComponentsInsideMacrosLiveUnderTheirLevelName) {
  auto addState = [](TPlatine& sheet, int32_t number, int32_t value) {
    auto* g = AddGate<TStateGate>(sheet, "G", 1000, 1000 * number, 0, 0);
    g->Prefix = QStringLiteral("G");
    g->SetNumber(number);
    g->Value = value;
    return g;
  };
  TStateGate* g1 = addState(top, 1, 11);
  auto* m1 = AddMacro<TStateMacro>(top, "M1", 3000, 1000, 2);
  TStateGate* g2 = addState(top, 2, 12);
  TStateGate* inner = addState(*m1->Sheet(), 1, 21);
  auto* m2 = AddMacro<TStateMacro>(*m1->Sheet(), "M2", 3000, 1000, 2);
  TStateGate* deepest = addState(*m2->Sheet(), 1, 31);
  auto* m3 = AddMacro<TStateMacro>(top, "M3", 3000, 3000, 2);
  TStateGate* second = addState(*m3->Sheet(), 1, 41);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("PROJEKT_Default.set");
  {
    TIniFile ini(file);
    top.SaveStates(ini);
    ASSERT_TRUE(ini.UpdateFile());
  }
  const std::optional<QByteArray> out =
      RunPython({"-c",
                 "import configparser, sys\n"
                 "c = configparser.ConfigParser()\n"
                 "c.read(sys.argv[1], encoding='cp1252')\n"
                 "for s in c.sections(): print(s, c[s]['value'])\n",
                 file});
  ASSERT_TRUE(out);
  EXPECT_EQ(QString::fromLatin1(*out).split('\n', Qt::SkipEmptyParts),
            (QStringList{"MAIN.G1 11", "MAIN_MCR1.G1 21", "MAIN_MCR1_MCR1.G1 31", "MAIN.G2 12",
                         "MAIN_MCR2.G1 41"}));

  for (TStateGate* g : {g1, g2, inner, deepest, second}) g->Value = 0;
  TIniFile ini(file);
  top.LoadStates(ini, 0);
  EXPECT_EQ(g1->Value, 11);
  EXPECT_EQ(g2->Value, 12);
  EXPECT_EQ(inner->Value, 21);
  EXPECT_EQ(deepest->Value, 31);
  EXPECT_EQ(second->Value, 41);
  EXPECT_EQ(deepest->Flag, 0);
  EXPECT_EQ(m1->Loads + m2->Loads + m3->Loads, 0);
}

}  // namespace
