/*
 * Keeps the thru connections shared by every backend, hands each incoming message to its connected
 * outputs and then to the opener's callback, packs driver bytes into short messages, and holds the
 * one program-wide backend.
 */
#include "io/midi/midi_backend.h"

#include <algorithm>

void TMidiBackend::Connect(TMidiHandle input, TMidiHandle output) {
  // A pair with handle 0 is never stored; connecting the same pair twice stores it twice.
  if (!input || !output) return;
  const std::lock_guard lock(FThruLock);
  FThru.emplace_back(input, output);
}

void TMidiBackend::Disconnect(TMidiHandle input, TMidiHandle output) {
  const std::lock_guard lock(FThruLock);
  const auto at = std::find(FThru.begin(), FThru.end(), std::make_pair(input, output));
  // Only the first matching pair goes, so a pair connected twice needs two calls.
  if (at != FThru.end()) FThru.erase(at);
}

void TMidiBackend::DisconnectAll(TMidiHandle handle) {
  const std::lock_guard lock(FThruLock);
  std::erase_if(FThru, [handle](const auto& c) { return c.first == handle || c.second == handle; });
}

void TMidiBackend::Deliver(TMidiHandle input, TMidiInCallback callback, intptr_t instance,
                           uint32_t message) {
  {
    // Held while sending, so that an output is never used after its Disconnect returned.
    const std::lock_guard lock(FThruLock);
    for (const auto& [in, out] : FThru)
      if (in == input) Send(out, message);
  }
  if (callback) callback(instance, message);
}

uint32_t ShortMessageOf(const unsigned char* bytes, size_t count) {
  if (count < 1 || count > 3 || !(bytes[0] & 0x80)) return 0;
  uint32_t message = 0;
  // Byte i fills bits 8i to 8i+7: 0x90 0x3C 0x64 gives 0x643C90, and two bytes leave bits 16-23
  // zero.
  for (size_t i = 0; i < count; ++i) message |= uint32_t(bytes[i]) << (8 * i);
  return message;
}

namespace {
std::unique_ptr<TMidiBackend>& Installed() {
  static std::unique_ptr<TMidiBackend> backend;
  return backend;
}
}  // namespace

TMidiBackend& MidiBackend() {
  std::unique_ptr<TMidiBackend>& backend = Installed();
  if (!backend) backend = NewRtMidiBackend();
  return *backend;
}

std::unique_ptr<TMidiBackend> InstallMidiBackend(std::unique_ptr<TMidiBackend> backend) {
  std::swap(Installed(), backend);
  return backend;
}
