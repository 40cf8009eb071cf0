#pragma once
// The MIDI system as the devices see it: numbered inputs and outputs, opened by number, short
// messages sent on an output, and an input callback that runs on the backend's own thread.
// An input connected to outputs ("thru") passes each of its messages on to them inside that
// callback, without the circuit. The program uses RtMidi over ALSA; tests install a fake.
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// 0: nothing opened.
using TMidiHandle = uintptr_t;
// Runs on the backend's thread for every short message of an input: status in bits 0-7, data 1
// in bits 8-15, data 2 in bits 16-23; `instance` is what the opener passed.
using TMidiInCallback = void (*)(intptr_t instance, uint32_t message);

class TMidiBackend {
 public:
  virtual ~TMidiBackend() = default;

  // Names in device-number order.
  virtual QStringList InputNames() = 0;
  virtual QStringList OutputNames() = 0;
  // 0 when the device cannot be opened. An input delivers nothing until started.
  virtual TMidiHandle OpenInput(int32_t device, TMidiInCallback callback, intptr_t instance) = 0;
  virtual void StartInput(TMidiHandle input) = 0;
  // When it returns, the input's callback has finished and will not run again.
  virtual void StopInput(TMidiHandle input) = 0;
  virtual void CloseInput(TMidiHandle input) = 0;
  virtual TMidiHandle OpenOutput(int32_t device) = 0;
  virtual void CloseOutput(TMidiHandle output) = 0;
  // Nothing on handle 0.
  virtual void Send(TMidiHandle output, uint32_t message) = 0;

  // Thru: every message of `input` also goes out on `output` until disconnected.
  void Connect(TMidiHandle input, TMidiHandle output);
  void Disconnect(TMidiHandle input, TMidiHandle output);
  // Before a handle is closed: no connection names it any more (a later open may reuse it).
  void DisconnectAll(TMidiHandle handle);

 protected:
  // For the backends' input threads: passes a message on to the connected outputs, then to the
  // opener's callback.
  void Deliver(TMidiHandle input, TMidiInCallback callback, intptr_t instance, uint32_t message);

 private:
  std::mutex FThruLock;
  std::vector<std::pair<TMidiHandle, TMidiHandle>> FThru;
};

// The program's backend, RtMidi over ALSA unless one was installed. Main thread.
TMidiBackend& MidiBackend();
// Replaces the backend (nullptr: back to RtMidi on next use); returns the one installed before.
std::unique_ptr<TMidiBackend> InstallMidiBackend(std::unique_ptr<TMidiBackend> backend);
// RtMidi over ALSA; without a sequencer it lists no device and opens nothing.
std::unique_ptr<TMidiBackend> NewRtMidiBackend();
// Short message from a byte sequence as a MIDI driver delivers it; 0 for anything but a one- to
// three-byte message that begins with a status byte.
uint32_t ShortMessageOf(const unsigned char* bytes, size_t count);
