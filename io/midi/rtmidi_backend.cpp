// The MIDI backend over RtMidi with ALSA's sequencer. Each opened input is an RtMidiIn whose
// thread runs the callback; each opened output an RtMidiOut. Handles are the addresses of the
// records below. Failures leave handle 0, as the Windows calls left a null handle.
#include <RtMidi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "io/midi/midi_backend.h"

namespace {

const char* const kClientName = "Kalvoran";

void Quiet(RtMidiError::Type, const std::string&, void*) {}

template <class T>
std::unique_ptr<T> NewClient() {
  try {
    auto client = std::make_unique<T>(RtMidi::LINUX_ALSA, kClientName);
    client->setErrorCallback(Quiet);
    return client;
  } catch (const RtMidiError&) {
    return nullptr;  // no sequencer on this machine
  }
}

template <class T>
QStringList NamesOf() {
  QStringList names;
  std::unique_ptr<T> client = NewClient<T>();
  if (!client) return names;
  const unsigned int n = client->getPortCount();
  for (unsigned int i = 0; i < n; ++i) names << QString::fromStdString(client->getPortName(i));
  return names;
}

class TRtMidiBackend : public TMidiBackend {
  struct TInput {
    TRtMidiBackend* Owner;
    std::unique_ptr<RtMidiIn> Client;
    TMidiInCallback Callback;
    intptr_t Instance;
    std::atomic<bool> Started{false};
  };
  struct TOutput {
    std::unique_ptr<RtMidiOut> Client;
    std::mutex Lock;  // the main thread and thru connections send
  };

 public:
  QStringList InputNames() override { return NamesOf<RtMidiIn>(); }
  QStringList OutputNames() override { return NamesOf<RtMidiOut>(); }

  TMidiHandle OpenInput(int32_t device, TMidiInCallback callback, intptr_t instance) override {
    std::unique_ptr<RtMidiIn> client = NewClient<RtMidiIn>();
    if (!client || device < 0 || unsigned(device) >= client->getPortCount()) return 0;
    auto* input = new TInput{this, std::move(client), callback, instance};
    input->Client->ignoreTypes(true, false, false);  // timing clock and active sensing, no sysex
    input->Client->setCallback(&TRtMidiBackend::Received, input);
    input->Client->openPort(unsigned(device));
    if (!input->Client->isPortOpen()) {
      delete input;
      return 0;
    }
    return TMidiHandle(input);
  }

  void StartInput(TMidiHandle handle) override {
    if (handle) reinterpret_cast<TInput*>(handle)->Started = true;
  }

  // Closing the port joins RtMidi's input thread.
  void StopInput(TMidiHandle handle) override {
    if (!handle) return;
    auto* input = reinterpret_cast<TInput*>(handle);
    input->Started = false;
    input->Client->closePort();
  }

  void CloseInput(TMidiHandle handle) override {
    if (!handle) return;
    StopInput(handle);
    delete reinterpret_cast<TInput*>(handle);
  }

  TMidiHandle OpenOutput(int32_t device) override {
    std::unique_ptr<RtMidiOut> client = NewClient<RtMidiOut>();
    if (!client || device < 0 || unsigned(device) >= client->getPortCount()) return 0;
    client->openPort(unsigned(device));
    if (!client->isPortOpen()) return 0;
    auto* output = new TOutput;
    output->Client = std::move(client);
    return TMidiHandle(output);
  }

  void CloseOutput(TMidiHandle handle) override {
    if (!handle) return;
    auto* output = reinterpret_cast<TOutput*>(handle);
    output->Client->closePort();
    delete output;
  }

  void Send(TMidiHandle handle, uint32_t message) override {
    if (!handle) return;
    auto* output = reinterpret_cast<TOutput*>(handle);
    const uint8_t status = message & 0xFF;
    // The length follows from the status byte, as the driver's short-message call knows it.
    const size_t length = status >= 0xF4 ? 1 : status == 0xF1 || status == 0xF3 ? 2
                          : status >= 0xC0 && status <= 0xDF              ? 2
                                                                          : 3;
    const std::vector<unsigned char> bytes = {
        status, (unsigned char)(message >> 8 & 0x7F), (unsigned char)(message >> 16 & 0x7F)};
    const std::vector<unsigned char> sent(bytes.begin(), bytes.begin() + long(length));
    const std::lock_guard lock(output->Lock);
    output->Client->sendMessage(&sent);
  }

 private:
  static void Received(double, std::vector<unsigned char>* bytes, void* data) {
    auto* input = static_cast<TInput*>(data);
    if (!input->Started || !bytes) return;
    const uint32_t message = ShortMessageOf(bytes->data(), bytes->size());
    if (message)
      input->Owner->Deliver(TMidiHandle(input), input->Callback, input->Instance, message);
  }
};

}  // namespace

std::unique_ptr<TMidiBackend> NewRtMidiBackend() { return std::make_unique<TRtMidiBackend>(); }
