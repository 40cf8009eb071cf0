#pragma once
// Shared pieces of the network link tests: devices in hardware components run together with the
// main window's run-start and run-stop hooks, free loopback ports, peers' reads with a limit.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "editor/main_window.h"
#include "io/net/register_net.h"
#include "tests/fakes/device_harness.h"
#include "tests/io/io_fixtures.h"

inline uint16_t FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// A run of devices, each in its hardware component; Start and Stop call the main window's
// server hooks the way a run start and stop do. The benches' manual clock moves 1 ms per cycle
// and inside a device's waits, as a real run's time would.
class TLinkRun {
 public:
  template <class T>
  T& Add(const QString& deviceClass, const std::function<void(T&)>& setUp) {
    FHarness.push_back(std::make_unique<TDeviceHarness>(deviceClass));
    auto device = NewDevice(deviceClass);
    auto& d = static_cast<T&>(*device);
    setUp(d);
    FHarness.back()->Hardware().AttachDevice(std::move(device));  // sized for the set-up
    return d;
  }
  TDeviceHarness& operator[](size_t i) { return *FHarness[i]; }
  void Start() {
    for (auto& h : FHarness) h->Start();
    for (auto& hook : MainWindowHooks.ActivateServers) hook();
    FRunning = true;
  }
  void Cycle(int n = 1) { CycleOf(n, nullptr); }
  // Runs cycles until cond holds (at most about three seconds).
  bool Until(const std::function<bool()>& cond, int limitMs = 3000) {
    return UntilOf(cond, limitMs, nullptr);
  }
  // The same with only the i-th device exchanging, as if the others came later in the cycle.
  bool UntilAlone(size_t i, const std::function<bool()>& cond) {
    return UntilOf(cond, 3000, FHarness[i].get());
  }
  void Stop() {
    if (!FRunning) return;
    FRunning = false;
    for (auto& h : FHarness) h->Stop();
    for (auto& hook : MainWindowHooks.DeactivateServers) hook();
  }
  ~TLinkRun() { Stop(); }

 private:
  void CycleOf(int n, TDeviceHarness* only) {
    for (int k = 0; k < n; ++k) {
      TComponentBench::Advance(1);
      for (auto& h : FHarness)
        if (!only || h.get() == only) h->Exchange();
    }
  }
  bool UntilOf(const std::function<bool()>& cond, int limitMs, TDeviceHarness* only) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
      CycleOf(1, only);
      if (cond()) return true;
      QThread::msleep(2);
    }
    return false;
  }

  std::vector<std::unique_ptr<TDeviceHarness>> FHarness;
  bool FRunning = false;
};

// Reads what arrives on the socket through `take`, which returns how much it holds so far:
// waits (at most two seconds) until that is `expected`, then a little longer for any too many.
template <class Take>
void ReadUntilQuiet(QTcpSocket& s, qsizetype expected, Take take) {
  QElapsedTimer t;
  t.start();
  int quiet = 0;
  while (t.elapsed() < 2000 && quiet < 5) {
    s.waitForReadyRead(10);
    if (take() >= expected) ++quiet;
  }
}

// What arrives on the socket: `expected` bytes, or any too many.
inline QByteArray ReadFor(QTcpSocket& s, qsizetype expected) {
  QByteArray got;
  ReadUntilQuiet(s, expected, [&] {
    got += s.readAll();
    return got.size();
  });
  return got;
}

// The peer's end of the first connection the server accepts while the run goes on.
inline QTcpSocket* AcceptDuring(TLinkRun& run, QTcpServer& server) {
  QTcpSocket* s = nullptr;
  run.Until([&] {
    server.waitForNewConnection(5);
    s = server.nextPendingConnection();
    return s != nullptr;
  });
  return s;
}

class NetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterTestDevices();
    RegisterNetClasses();
  }
  TLanguageGuard FLanguage{1};
};
