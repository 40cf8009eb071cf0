#pragma once
// A peer on the machine's real MIDI system: an RtMidi client with a virtual output ("LoopOut",
// which the program sees as an input) and a virtual input ("LoopIn", an output to the program).
#include <cstdint>
#include <memory>
#include <vector>

class TMidiLoopPeer {
 public:
  static constexpr const char* OutName = "LoopOut";
  static constexpr const char* InName = "LoopIn";
  TMidiLoopPeer();
  ~TMidiLoopPeer();
  bool Valid() const;
  void Send(uint32_t message);
  std::vector<uint32_t> Received() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
