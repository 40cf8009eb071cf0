/*
 * Implements the fake MIDI backend. Opens hand out handles from a counter starting at 0x100 and
 * record inputs and outputs in maps guarded by FLock, logging each open, start, stop and close.
 * DeliverOn passes scripted messages to a started input's callback and holds FDeliveryLock
 * throughout, so StartInput, StopInput and CloseInput wait for any delivery under way. Send
 * records each message and, with Loopback, plays it on the input of the same number. TFakeMidi
 * keeps the fake installed for as long as the administrator exists.
 */
#include "tests/fakes/fake_midi.h"

#include "io/midi/midi_devices.h"

TMidiHandle TFakeMidiBackend::OpenInput(int32_t device, TMidiInCallback callback,
                                        intptr_t instance) {
  // An unknown device answers 0, which is never a real handle and which DeliverOn's check reads as
  // no input.
  if (device < 0 || device >= Inputs.size()) return 0;
  // Note locks FLock itself, so it runs before the lock below; after it, the same thread would
  // lock FLock twice.
  Note(QStringLiteral("open in %1").arg(device));
  const std::lock_guard lock(FLock);
  const TMidiHandle handle = FNextHandle++;
  FInputs[handle] = {device, callback, instance};
  return handle;
}

void TFakeMidiBackend::StartInput(TMidiHandle input) {
  // FDeliveryLock comes before FLock, the order DeliverOn uses; the reverse order could deadlock.
  const std::lock_guard delivery(FDeliveryLock);
  const std::lock_guard lock(FLock);
  // at() throws std::out_of_range for a handle that is not open.
  FInputs.at(input).Started = true;
  FLog << QStringLiteral("start in %1").arg(FInputs.at(input).Device);
}

void TFakeMidiBackend::StopInput(TMidiHandle input) {
  const std::lock_guard delivery(FDeliveryLock);  // a callback under way finishes first
  const std::lock_guard lock(FLock);
  FInputs.at(input).Started = false;
  FLog << QStringLiteral("stop in %1").arg(FInputs.at(input).Device);
}

void TFakeMidiBackend::CloseInput(TMidiHandle input) {
  const std::lock_guard delivery(FDeliveryLock);
  const std::lock_guard lock(FLock);
  FLog << QStringLiteral("close in %1").arg(FInputs.at(input).Device);
  FInputs.erase(input);
}

TMidiHandle TFakeMidiBackend::OpenOutput(int32_t device) {
  if (device < 0 || device >= Outputs.size()) return 0;
  const std::lock_guard lock(FLock);
  FLog << QStringLiteral("open out %1").arg(device);
  const TMidiHandle handle = FNextHandle++;
  FOutputs[handle] = device;
  return handle;
}

void TFakeMidiBackend::CloseOutput(TMidiHandle output) {
  const std::lock_guard lock(FLock);
  FLog << QStringLiteral("close out %1").arg(FOutputs.at(output));
  FOutputs.erase(output);
}

void TFakeMidiBackend::Send(TMidiHandle output, uint32_t message) {
  int32_t device = -1;
  {
    const std::lock_guard lock(FLock);
    const auto at = FOutputs.find(output);
    // A closed or unknown output drops the message without recording it.
    if (at == FOutputs.end()) return;
    device = at->second;
    FSent.push_back({device, message});
  }
  // Play runs with FLock released because DeliverOn takes FLock itself.
  if (Loopback) Play(device, {message});
}

void TFakeMidiBackend::DeliverOn(int32_t device, uint32_t message) {
  const std::lock_guard delivery(FDeliveryLock);
  TMidiHandle handle = 0;
  TInput input{};
  {
    const std::lock_guard lock(FLock);
    // If several started inputs share a device, the last match in ascending handle order wins, so
    // only the highest handle gets the message.
    for (const auto& [h, in] : FInputs)
      if (in.Device == device && in.Started) {
        handle = h;
        input = in;
      }
  }
  // The callback runs holding FDeliveryLock, so a stop or close from inside it would block on that
  // lock.
  if (handle) Deliver(handle, input.Callback, input.Instance, message);
}

void TFakeMidiBackend::Play(int32_t device, const std::vector<uint32_t>& messages) {
  // Capturing by reference holds because join waits before messages and device go out of scope.
  std::thread player([&] {
    for (uint32_t m : messages) DeliverOn(device, m);
  });
  player.join();
}

TFakeMidiBackend::TFlood::TFlood(TFakeMidiBackend& backend, int32_t device, uint32_t message)
    : FThread([this, &backend, device, message] {
        while (!FStop.load()) {
          backend.DeliverOn(device, message);
          ++FCount;
        }
      }) {}

TFakeMidiBackend::TFlood::~TFlood() {
  FStop = true;
  // Join waits for the delivery under way, then the loop sees FStop.
  FThread.join();
}

void TFakeMidiBackend::Note(const QString& line) {
  const std::lock_guard lock(FLock);
  FLog << line;
}

QStringList TFakeMidiBackend::Log() const {
  const std::lock_guard lock(FLock);
  return FLog;
}

std::vector<TFakeMidiBackend::TSent> TFakeMidiBackend::Sent() const {
  const std::lock_guard lock(FLock);
  return FSent;
}

void TFakeMidiBackend::ClearSent() {
  const std::lock_guard lock(FLock);
  FSent.clear();
}

int32_t TFakeMidiBackend::OpenInputs() const {
  const std::lock_guard lock(FLock);
  return int32_t(FInputs.size());
}

int32_t TFakeMidiBackend::OpenOutputs() const {
  const std::lock_guard lock(FLock);
  return int32_t(FOutputs.size());
}

TFakeMidi::TFakeMidi() {
  auto backend = std::make_unique<TFakeMidiBackend>();
  // The pointer is kept before ownership moves, so Backend() still reaches the fake.
  FBackend = backend.get();
  FPrevious = InstallMidiBackend(std::move(backend));
  CreateMidiAdministrator();
}

TFakeMidi::~TFakeMidi() {
  // The administrator is freed while the fake is still installed, before the previous backend
  // returns.
  FreeMidiAdministrator();
  InstallMidiBackend(std::move(FPrevious));
}
