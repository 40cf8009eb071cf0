/*
 * Runs the Modbus TCP server: the constructor picks a free loopback port, allocates the maps and,
 * if listening works, starts Serve on its thread. The setters, getters and Serve touch the map and
 * request log only inside Locked. The destructor raises FStop and joins the thread before freeing
 * the context and map.
 */
#include "tests/fakes/modbus_peer.h"

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// A port nobody listens on now: bound to port 0 and released.
uint16_t FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  // Port 0 lets the system choose; getsockname reads back the chosen one.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace

TModbusPeer::TModbusPeer() {
  FPort = FreeLoopbackPort();
  FContext = modbus_new_tcp("127.0.0.1", FPort);
  FMap = modbus_mapping_new(65536, 65536, 65536, 65536);
  FListen = modbus_tcp_listen(FContext, 16);
  if (FListen >= 0) FThread = std::thread([this] { Serve(); });
}

TModbusPeer::~TModbusPeer() {
  FStop.store(true);
  if (FThread.joinable()) FThread.join();
  if (FListen >= 0) close(FListen);
  modbus_mapping_free(FMap);
  modbus_free(FContext);
}

void TModbusPeer::SetRegister(int address, uint16_t value) {
  Locked([&] { FMap->tab_registers[address] = value; });
}
void TModbusPeer::SetInputRegister(int address, uint16_t value) {
  Locked([&] { FMap->tab_input_registers[address] = value; });
}
void TModbusPeer::SetCoil(int address, bool on) {
  Locked([&] { FMap->tab_bits[address] = on; });
}
void TModbusPeer::SetDiscreteInput(int address, bool on) {
  Locked([&] { FMap->tab_input_bits[address] = on; });
}
uint16_t TModbusPeer::Register(int address) {
  return Locked([&] { return FMap->tab_registers[address]; });
}
bool TModbusPeer::Coil(int address) {
  return Locked([&] { return FMap->tab_bits[address] != 0; });
}
std::vector<QByteArray> TModbusPeer::Requests() {
  return Locked([&] { return FRequests; });
}

void TModbusPeer::Serve() {
  std::vector<int> peers;
  uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
  while (!FStop.load()) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(FListen, &ready);
    int top = FListen;
    for (int p : peers) {
      FD_SET(p, &ready);
      top = std::max(top, p);
    }
    timeval wait{0, 20000};  // sees the stop within 20 ms
    // On a timeout or error the loop goes round again, so FStop is checked at least every 20 ms.
    if (select(top + 1, &ready, nullptr, nullptr, &wait) <= 0) continue;
    if (FD_ISSET(FListen, &ready)) {
      const int p = accept(FListen, nullptr, nullptr);
      if (p >= 0) peers.push_back(p);
    }
    for (size_t i = 0; i < peers.size();) {
      const int p = peers[i];
      if (!FD_ISSET(p, &ready)) {
        ++i;
        continue;
      }
      // One context serves every client by pointing it at the ready socket before each receive.
      modbus_set_socket(FContext, p);
      const int n = modbus_receive(FContext, query);
      // A negative result is a closed or broken connection; the socket is dropped without
      // advancing i, since erase moves the next one into its place.
      if (n < 0) {
        close(p);
        peers.erase(peers.begin() + long(i));
        continue;
      }
      ++i;
      // A zero length is neither logged nor answered.
      if (n == 0) continue;
      Locked([&] { FRequests.emplace_back(reinterpret_cast<const char*>(query), n); });
      // The delay runs outside the lock, so a test can change the map while the answer is held
      // back.
      if (const int delay = FDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      Locked([&] { modbus_reply(FContext, query, n, FMap); });
    }
  }
  for (int p : peers) close(p);
}
