/*
 * Runs a peer on ALSA through RtMidi: a virtual output and a virtual input, whose callback
 * collects each incoming message under a mutex for Received to copy out.
 */
#include "tests/fakes/midi_loop.h"

#include <RtMidi.h>

#include <mutex>

#include "io/midi/midi_backend.h"

struct TMidiLoopPeer::TImpl {
  std::unique_ptr<RtMidiOut> Out;
  std::unique_ptr<RtMidiIn> In;
  mutable std::mutex Lock;
  std::vector<uint32_t> Received;

  // Runs on RtMidi's own thread, so it appends under the lock that Received also takes.
  static void OnMessage(double, std::vector<unsigned char>* bytes, void* data) {
    auto* self = static_cast<TImpl*>(data);
    const std::lock_guard lock(self->Lock);
    self->Received.push_back(ShortMessageOf(bytes->data(), bytes->size()));
  }
};

TMidiLoopPeer::TMidiLoopPeer() : F(std::make_unique<TImpl>()) {
  try {
    F->Out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "KalPeer");
    F->Out->openVirtualPort(OutName);
    F->In = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "KalPeer");
    // Drops system exclusive but keeps timing and active sensing messages.
    F->In->ignoreTypes(true, false, false);
    F->In->setCallback(&TImpl::OnMessage, F.get());
    F->In->openVirtualPort(InName);
  } catch (const RtMidiError&) {
    F->Out.reset();
    F->In.reset();
  }
}

TMidiLoopPeer::~TMidiLoopPeer() = default;

bool TMidiLoopPeer::Valid() const { return F->Out && F->In; }

void TMidiLoopPeer::Send(uint32_t message) {
  const uint8_t status = message & 0xFF;
  std::vector<unsigned char> bytes = {status, (unsigned char)(message >> 8 & 0x7F),
                                      (unsigned char)(message >> 16 & 0x7F)};
  // Program change and channel pressure carry one data byte, status F4h and above none; e.g. C5h
  // goes out as two bytes.
  if (status >= 0xC0 && status <= 0xDF) bytes.resize(2);
  if (status >= 0xF4) bytes.resize(1);
  F->Out->sendMessage(&bytes);
}

std::vector<uint32_t> TMidiLoopPeer::Received() const {
  const std::lock_guard lock(F->Lock);
  return F->Received;
}
