#pragma once
// A MIDI system for the tests: named inputs and outputs, a log of every open, start, stop and
// close, the messages sent on each output, and scripted input messages delivered on a thread of
// their own, as a driver's callback thread would. TFakeMidi installs it as the program's backend
// with a MIDI administrator, and puts back what was there before.
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "io/midi/midi_backend.h"

class TFakeMidiBackend : public TMidiBackend {
 public:
  struct TSent {
    int32_t Output;
    uint32_t Message;
    bool operator==(const TSent&) const = default;
  };

  QStringList Inputs{QStringLiteral("Fake MIDI In 1"), QStringLiteral("Fake MIDI In 2")};
  QStringList Outputs{QStringLiteral("Fake MIDI Out 1"), QStringLiteral("Fake MIDI Out 2")};
  // Output n loops back to input n, as the sequencer's "Midi Through" port does.
  bool Loopback = false;

  QStringList InputNames() override { return Inputs; }
  QStringList OutputNames() override { return Outputs; }
  TMidiHandle OpenInput(int32_t device, TMidiInCallback callback, intptr_t instance) override;
  void StartInput(TMidiHandle input) override;
  void StopInput(TMidiHandle input) override;
  void CloseInput(TMidiHandle input) override;
  TMidiHandle OpenOutput(int32_t device) override;
  void CloseOutput(TMidiHandle output) override;
  void Send(TMidiHandle output, uint32_t message) override;

  // Delivers the messages on input `device` (when it is open and started) from another thread;
  // returns once they are delivered.
  void Play(int32_t device, const std::vector<uint32_t>& messages);
  // Delivers `message` on input `device` from another thread again and again until stopped.
  class TFlood {
   public:
    TFlood(TFakeMidiBackend& backend, int32_t device, uint32_t message);
    ~TFlood();
    int64_t Delivered() const { return FCount.load(); }

   private:
    std::atomic<bool> FStop{false};
    std::atomic<int64_t> FCount{0};
    std::thread FThread;
  };

  // "open in 0", "start in 0", "stop in 0", "close in 0", "open out 1", "close out 1".
  QStringList Log() const;
  std::vector<TSent> Sent() const;
  void ClearSent();
  int32_t OpenInputs() const;
  int32_t OpenOutputs() const;

 private:
  struct TInput {
    int32_t Device;
    TMidiInCallback Callback;
    intptr_t Instance;
    bool Started = false;
  };
  void DeliverOn(int32_t device, uint32_t message);
  void Note(const QString& line);

  mutable std::mutex FLock;         // the records below
  std::mutex FDeliveryLock;         // held while a message is delivered; Stop waits for it
  std::map<TMidiHandle, TInput> FInputs;
  std::map<TMidiHandle, int32_t> FOutputs;
  TMidiHandle FNextHandle = 0x100;
  QStringList FLog;
  std::vector<TSent> FSent;
};

// The fake as the program's backend, with an administrator, for the life of the object.
class TFakeMidi {
 public:
  TFakeMidi();
  ~TFakeMidi();
  TFakeMidi(const TFakeMidi&) = delete;
  TFakeMidi& operator=(const TFakeMidi&) = delete;
  TFakeMidiBackend& Backend() { return *FBackend; }

 private:
  TFakeMidiBackend* FBackend;
  std::unique_ptr<TMidiBackend> FPrevious;
};
