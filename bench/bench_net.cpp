// Throughput of the network links on 127.0.0.1, stepped the way the sheet's cycle walks its run
// list, with no sleeps or polling of our own:
// - Modbus: a read-registers device (10 registers) whose send clock toggles every cycle, against
//   a libmodbus server; prints round trips per second (one request in flight at a time).
// - Value link: a client device whose value changes every cycle, sending to a server device of
//   this process; prints frames per second as they arrive at the server.
//
//   bench_net [seconds per part]     default: 3
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_circuit.h"
#include "core/pins.h"
#include "editor/main_window.h"
#include "io/hardware_component.h"
#include "io/net/modbus_link.h"
#include "io/net/register_net.h"
#include "io/net/value_link.h"
#include "io/register_io.h"
#include "tests/fakes/modbus_peer.h"

namespace {

// Hardware components with their inputs driven from pins of the bench, run with the main
// window's server hooks.
class TBenchRun {
 public:
  TIOInterface& Add(const QString& deviceClass, const std::function<void(TIOInterface&)>& setUp) {
    auto hw = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
    auto device = NewDevice(deviceClass);
    setUp(*device);
    hw->AttachDevice(std::move(device));
    Drivers.emplace_back();
    for (int k = 0; k < hw->InputCount; ++k) {
      Drivers.back().push_back(std::make_unique<TBauteilPin>());
      hw->Inputs[k].Source = Drivers.back().back().get();
    }
    FComponents.push_back(std::move(hw));
    return *FComponents.back()->Device;
  }
  void Start() {
    for (auto& c : FComponents) c->PrepareRun();
    for (auto& c : FComponents) c->SimStart();
    for (auto& hook : MainWindowHooks.ActivateServers) hook();
  }
  void Cycle() {
    for (auto& c : FComponents) c->Step();
    ++Cycles;
  }
  // Cycles until cond holds or the time is up.
  bool Until(const std::function<bool()>& cond, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      Cycle();
      if (cond()) return true;
    }
    return false;
  }
  void Stop() {
    for (auto& c : FComponents) c->SimStop();
    for (auto& hook : MainWindowHooks.DeactivateServers) hook();
  }
  // Starts and cycles until the link is connected; says so and stops when it is not within 5 s.
  bool StartConnected(const char* link, const std::function<bool()>& connected) {
    Start();
    if (Until(connected, 5)) return true;
    std::printf("%s: no connection\n", link);
    Stop();
    return false;
  }

  std::vector<std::vector<std::unique_ptr<TBauteilPin>>> Drivers;
  int64_t Cycles = 0;

 private:
  std::vector<std::unique_ptr<TBTHardware>> FComponents;
};

void ModbusRoundTrips(double seconds) {
  TModbusPeer peer;
  if (!peer.Listening()) {
    std::printf("modbus: the libmodbus server did not start\n");
    return;
  }
  TBenchRun run;
  TIOInterface& device = run.Add(QStringLiteral("TModbus_ReadRegs"), [&](TIOInterface& d) {
    auto& m = static_cast<TModbusTCP&>(d);
    m.Port = peer.Port();
    static_cast<TModbusTCPDataPort&>(*m.Ports[2]).SetKind(3, 10);
    m.RebuildPinList();
  });
  TPin& connected = *device.Ports[1]->Pins[1];
  TPin& error = *device.Ports[1]->Pins[0];
  TPin& busy = *device.Ports[1]->Pins[2];
  if (!run.StartConnected("modbus", [&] { return connected.IsHigh(); })) return;
  TBauteilPin& clock = *run.Drivers[0][0];
  const size_t before = peer.Requests().size();
  const int64_t cyclesBefore = run.Cycles;
  const auto start = Clock::now();
  int64_t errors = 0;
  bool wasBusy = false;
  while (Seconds(start) < seconds) {
    clock.Value = 5.0L - clock.Value;
    run.Cycle();
    if (wasBusy && !busy.IsHigh() && error.Value != 0) ++errors;
    wasBusy = busy.IsHigh();
  }
  const double elapsed = Seconds(start);
  const size_t trips = peer.Requests().size() - before;
  run.Stop();
  std::printf("modbus: %zu read-register round trips (10 registers) in %.2f s: %.0f per second, "
              "%.0f cycles per second, %lld answered with an error\n",
              trips, elapsed, double(trips) / elapsed, double(run.Cycles - cyclesBefore) / elapsed,
              static_cast<long long>(errors));
}

void ValueFrames(double seconds) {
  const uint16_t port = 30000 + uint16_t(std::rand() % 20000);
  TBenchRun run;
  TIOInterface& server = run.Add(QStringLiteral("TTCP"), [&](TIOInterface& d) {
    auto& t = static_cast<TTCP&>(d);
    t.Mode = 1;
    t.Port = port;
  });
  TIOInterface& client = run.Add(QStringLiteral("TTCP"), [&](TIOInterface& d) {
    auto& t = static_cast<TTCP&>(d);
    t.Mode = 0;
    t.Host = QStringLiteral("127.0.0.1");
    t.Port = port;
  });
  (void)client;
  run.Drivers[1].back()->Value = 5;  // "EN"
  run.Drivers[0].back()->Value = 0;  // the server sends nothing
  TPin& received = *server.Ports[1]->Pins[0];
  TPin& serverConnected = *server.Ports[1]->Pins.back();
  if (!run.StartConnected("value link", [&] { return serverConnected.IsHigh(); })) return;
  TBauteilPin& value = *run.Drivers[1][0];
  const int64_t cyclesBefore = run.Cycles;
  const auto start = Clock::now();
  int64_t sent = 0;
  while (Seconds(start) < seconds) {
    value.Value = Extended(++sent);
    run.Cycle();
  }
  const double sending = Seconds(start);
  const int64_t sendCycles = run.Cycles - cyclesBefore;
  const bool arrived = run.Until([&] { return received.Value == Extended(sent); }, 10);
  const double elapsed = Seconds(start);
  run.Stop();
  std::printf("value link: %lld frames sent in %.2f s (%.0f cycles per second); %s after %.2f s: "
              "%.0f frames per second\n",
              static_cast<long long>(sent), sending, double(sendCycles) / sending,
              arrived ? "the last arrived" : "the last never arrived", elapsed,
              double(sent) / elapsed);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  std::srand(unsigned(std::time(nullptr)));
  RegisterIoClasses();
  RegisterNetClasses();
  ModbusRoundTrips(seconds);
  ValueFrames(seconds);
  return 0;
}
