#pragma once
// A real Modbus TCP server on 127.0.0.1, built with libmodbus and run on a thread of its own:
// 65,536 coils, discrete inputs, holding and input registers; every request it receives is
// logged, and its answers can be held back to play a slow server.
//
//   TModbusPeer peer;
//   peer.SetRegister(0, 1234);   // wire address 0 = start address 1
//   ... device with Port = peer.Port() ...
#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct _modbus;
struct _modbus_mapping_t;

class TModbusPeer {
 public:
  TModbusPeer();
  ~TModbusPeer();
  TModbusPeer(const TModbusPeer&) = delete;
  TModbusPeer& operator=(const TModbusPeer&) = delete;

  uint16_t Port() const { return FPort; }
  bool Listening() const { return FListen >= 0; }
  void SetRegister(int address, uint16_t value);
  void SetInputRegister(int address, uint16_t value);
  void SetCoil(int address, bool on);
  void SetDiscreteInput(int address, bool on);
  uint16_t Register(int address);
  bool Coil(int address);
  // Each answer goes out this many milliseconds after its request arrived.
  void SetDelayMs(int ms) { FDelayMs.store(ms); }
  // The requests received so far, whole (header and PDU).
  std::vector<QByteArray> Requests();

 private:
  void Serve();
  // Runs f with the server thread kept out of the map and the request log.
  template <class F>
  auto Locked(F&& f) {
    std::lock_guard lock(FLock);
    return f();
  }

  _modbus* FContext = nullptr;
  _modbus_mapping_t* FMap = nullptr;
  int FListen = -1;
  uint16_t FPort = 0;
  std::atomic<int> FDelayMs{0};
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::vector<QByteArray> FRequests;
  std::thread FThread;
};
