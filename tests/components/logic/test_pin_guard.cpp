// Pin counts stay fixed while a run is active: the run and other components point to the pins.
#include "components/logic/gates.h"
#include "core/class_registry.h"
#include "tests/components/logic/logic_fixtures.h"

namespace {

using PinGuard = LogicTest;

TEST_F(PinGuard, RunningComponentKeepsItsPins) {
  // The driver's first output feeds the gate's first input, so the test can check that this link
  // survives the refused pin changes.
  TComponentBench driver("TBTAnd");
  TComponentBench gate("TBTOr");
  gate.Connect(0, driver.Component().Outputs[0]);
  TIOBauteil& c = gate.Component();
  int events = 0;
  // Both notifications add to one counter: while the run is active neither may fire, and after
  // Stop at least one must.
  c.OnPinsChanging() = [&](TIOBauteil*) { ++events; };
  c.OnPinsChanged() = [&](TIOBauteil*) { ++events; };
  TBauteilPin* const input = &c.Inputs[0];
  TBauteilPin* const output = &c.Outputs[0];

  // Every SetInputCount and SetOutputCount call below is refused while running, whether it asks
  // for more pins or for none. The counts, the pin addresses and the source link all stay as they
  // were.
  gate.Start();
  c.SetInputCount(5);
  c.SetOutputCount(3);
  c.SetInputCount(0);
  c.SetOutputCount(0);
  EXPECT_EQ(c.InputCount, 2);
  EXPECT_EQ(c.OutputCount, 1);
  EXPECT_EQ(&c.Inputs[0], input);
  EXPECT_EQ(&c.Outputs[0], output);
  EXPECT_EQ(input->Source, &driver.Component().Outputs[0]);
  EXPECT_EQ(events, 0) << "a refused change announces nothing";
  gate.Step();
  EXPECT_TRUE(gate.High(0));

  gate.Stop();
  c.SetInputCount(5);
  EXPECT_EQ(c.InputCount, 5) << "after the run the count changes again";
  EXPECT_GT(events, 0);
}

// Objects made during a run (created, or read from a palette page) still get their pins.
TEST_F(PinGuard, NewObjectsDuringARunGetTheirPins) {
  // The global SimRunning flag is set directly, with no bench started. Creating an object must
  // still give it the default two inputs and one output.
  SimRunning = true;
  std::unique_ptr<TBauteil> made = CreateBauteil(QStringLiteral("TBTAnd"));
  auto* gate = dynamic_cast<TIOBauteil*>(made.get());
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->InputCount, 2);
  EXPECT_EQ(gate->OutputCount, 1);

  // The wide record is written with the flag off, so SetInputCount(5) is allowed.
  SimRunning = false;
  TComponentBench wide("TBTAnd");
  wide.Component().SetInputCount(5);
  const QByteArray record = wide.Record();
  SimRunning = true;
  // The record is read with the run flag on and LoadingLibrary set, and its five inputs are still
  // applied. LoadingLibrary is cleared right after the read.
  LoadingLibrary = true;
  std::unique_ptr<TBauteil> read = TComponentBench::ReadRecord(QStringLiteral("TBTAnd"), record);
  LoadingLibrary = false;
  EXPECT_EQ(dynamic_cast<TIOBauteil&>(*read).InputCount, 5);
}

}  // namespace
