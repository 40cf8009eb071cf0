// Cycle cost of hardware components: 1,000 components, each hosting a simulated 16-pin device
// (8 digital outputs written to a port of the simulated port map, 8 digital inputs read back
// from it), stepped the way the sheet's cycle walks its run list. Prints nanoseconds per
// component step and per pin: the median of five rounds and the spread.
//
//   bench_hardware [component count] [cycles per round]     default: 1000 20000
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/pins.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "platform/port_io.h"

namespace {

class TLoopDevice : public TIOInterface {
 public:
  void Create() override {
    TIOInterface::Create();
    for (auto make : {+[] { return std::unique_ptr<TIOPort>(new TDOutPort); },
                      +[] { return std::unique_ptr<TIOPort>(new TDInPort); }}) {
      Ports.push_back(make());
      Ports.back()->Create();
    }
    RebuildPinList();
  }
  int32_t RequestPortAccess() override {
    return PortAccessDriver().SetPortRangeAccess(BaseAddress, BaseAddress, true);
  }
  void MachEsJetzt() override {
    if (IsWaiting()) return;
    const uint8_t out = uint8_t(Ports[0]->GetBits16());
    if (Ports[0]->Pins[0]->LastValue != out) {
      Ports[0]->Pins[0]->LastValue = out;
      PortWriteByte(BaseAddress, out);
    }
    Ports[1]->SetBits16(uint8_t(~PortReadByte(BaseAddress)));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int64_t cycles = argc > 2 ? std::atoll(argv[2]) : 20000;
  RegisterIoClasses();
  RegisterDeviceClass<TLoopDevice>(QStringLiteral("TLoopDevice"));

  std::vector<std::unique_ptr<TBTHardware>> owned;
  std::vector<TIOBauteil*> runList;
  // Each component's inputs are driven by the output side of a component of their own, which
  // lies in memory as any component's outputs do.
  std::vector<std::unique_ptr<TPinList>> drivers;
  for (int i = 0; i < count; ++i) {
    auto hw = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
    hw->AttachDevice(NewDevice(QStringLiteral("TLoopDevice")));
    hw->Device->BaseAddress = uint16_t(0x300 + (i % 256));
    drivers.push_back(std::make_unique<TPinList>());
    drivers.back()->Recreate(hw->InputCount);
    for (int k = 0; k < hw->InputCount; ++k) {
      TBauteilPin& driver = (*drivers.back())[k];
      driver.Value = (i + k) % 2 ? 5.0L : 0.0L;
      hw->Inputs[k].Source = &driver;
    }
    runList.push_back(hw.get());
    owned.push_back(std::move(hw));
  }
  for (TIOBauteil* c : runList) c->PrepareRun();
  for (TIOBauteil* c : runList) c->SimStart();

  // The machine may be shared: the rounds' median and spread say more than one figure.
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 5;
  std::vector<double> perPin;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int64_t n = 0; n < cycles; ++n) {
      if (n % 64 == 0)
        for (auto& side : drivers)
          for (TBauteilPin& d : *side) d.Value = 5.0L - d.Value;
      StepInOrder(runList);
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    perPin.push_back(ns / double(cycles) / count / 16);
  }
  for (TIOBauteil* c : runList) c->SimStop();
  std::sort(perPin.begin(), perPin.end());
  std::printf(
      "%d hardware components, 16 pins each, %d rounds of %lld cycles: %.1f ns per step, "
      "%.2f ns per pin (median; %.2f to %.2f)\n",
      count, kRounds, static_cast<long long>(cycles), perPin[kRounds / 2] * 16,
      perPin[kRounds / 2], perPin.front(), perPin.back());
  return 0;
}
