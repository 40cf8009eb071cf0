#pragma once
// The MIDI message ports: a send port builds one kind of short message from its pins and sends
// it when its value changes or on a falling edge of its clock; a receive port queues the
// matching messages of its input (on the MIDI callback thread) and presents them one at a time
// on its pins, the clock pin low for six cycles and high for at least six.
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>

#include "io/device.h"
#include "io/midi/midi_backend.h"

uint32_t MidiShortMessage(uint8_t status, uint8_t data1, uint8_t data2);
// 0..127 (NaN 0), halves to even.
uint8_t MidiDataByte(Extended value);
// 0..15 (NaN 0), halves to even.
uint8_t MidiChannel(Extended value);
// 0..16383 (NaN 0), halves to even; low 7 bits in bits 0-7, high 7 bits in bits 8-14.
uint16_t MidiWord14(Extended value);

// The fifteen message kinds in the order the devices store them.
inline constexpr int32_t MidiKindCount = 15;
// "Note On/Off" .. "Song Position".
const QStringList& MidiKindNames();
// The system message type of kinds 6..14 (status 0xF0 + type); -1 for the channel kinds.
int32_t MidiOthersType(int32_t kind);

// A data pin of a channel message: a data byte, or the 14-bit word of the pitchwheel.
struct TMidiDataPin {
  QString Description;
  QString Name;
  Extended Max = 127;
};

class TMidiPort : public TIOPort {
 public:
  static constexpr int32_t QueueLimit = 1000;

  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  // Callback thread: receive ports queue the message when it passes their test.
  virtual void ReceiveMessage(uint32_t message);
  // Main thread: writes the oldest queued message to the pins.
  virtual void PresentMessage();
  virtual void SetChannelFilter(bool flag);
  virtual void SetDataFilter(bool flag);

  bool IsSendPort() const { return !IsInputPort; }
  int32_t QueuedCount() const;

  bool ChannelFilter = false;
  bool DataFilter = false;
  TMidiHandle MidiHandle = 0;
  bool SendNow = false;
  bool LastClockLevel = false;
  uint8_t Countdown = 0;

 protected:
  // Pins of the receive ports that the filters use, -1 where the port has none.
  int32_t ChannelPin = -1;
  int32_t DataPin = -1;
  TPin& Clock() { return *Pins.back(); }
  // The oldest queued message; 0 when none.
  uint32_t OldestMessage() const;
  void Enqueue(uint32_t message);
  // Whether the message passes the channel and data filters, as published for this cycle.
  bool PassesFilters(uint32_t message) const;
  // Main thread: publishes the filter values for the callback thread.
  void PublishFilters();
  // The pin becomes a circuit input (true) or output.
  void SetPinIsInput(int32_t pin, bool input);

 private:
  void DropOldest();

  mutable std::mutex FQueueLock;
  std::array<uint32_t, QueueLimit> FQueue{};
  int32_t FHead = 0;
  std::atomic<int32_t> FCount{0};
  // Channel in bits 0-3, data byte in bits 8-14, channel filter bit 16, data filter bit 17.
  std::atomic<uint32_t> FFilters{0};
};

// --- send ports ---

// What a send port compares to decide whether to send.
class TMidiSendPort : public TMidiPort {
 public:
  void MachEsJetzt() override;
  // The value compared with the last one sent; kept across runs.
  uint32_t LastSent = 0;

 protected:
  // The message of the pins now, and the value compared (none for the system messages).
  virtual uint32_t BuildMessage(uint32_t& compared) = 0;
  Extended Pin(int32_t i) const { return Pins[size_t(i)]->Value; }
};

class TMidiSendNotePort : public TMidiSendPort {
 public:
  void Create() override;

 protected:
  uint32_t BuildMessage(uint32_t& compared) override;
};

// The channel messages with one or two data bytes: status 0xn0 + "CHN", then the data pins.
class TMidiSendChannelPort : public TMidiSendPort {
 protected:
  void Setup(uint8_t status, const QString& portName, std::initializer_list<TMidiDataPin> data);
  uint32_t BuildMessage(uint32_t& compared) override;

 private:
  uint8_t FStatus = 0;
};

class TMidiSendPolyAftertouchPort : public TMidiSendChannelPort {
 public:
  void Create() override;
};
class TMidiSendControlChangePort : public TMidiSendChannelPort {
 public:
  void Create() override;
};
class TMidiSendPrgChangePort : public TMidiSendChannelPort {
 public:
  void Create() override;
};
class TMidiSendChannelAftertouchPort : public TMidiSendChannelPort {
 public:
  void Create() override;
};

class TMidiSendPitchwheelPort : public TMidiSendPort {
 public:
  void Create() override;

 protected:
  uint32_t BuildMessage(uint32_t& compared) override;
};

class TMidiSendOthersPort : public TMidiSendPort {
 public:
  void Create() override;
  // Rebuilds the port for system message type 2 .. 15.
  void SetType(int32_t type);
  int32_t MessageType = 8;

 protected:
  uint32_t BuildMessage(uint32_t& compared) override;
};

// --- receive ports ---

class TMidiReceivePort : public TMidiPort {
 public:
  void ReceiveMessage(uint32_t message) override;
  void PresentMessage() override;

 protected:
  // What data 1 and data 2 become: nothing, the byte, or (on the value pin) data 2 * 128 +
  // data 1.
  enum class TValue { None, Data1, Data2, Word14 };
  // Accepted status range; pins as in the tables (-1: none); ChannelPin and DataPin are also
  // written with the channel and data 1 while their filter is off.
  void Setup(uint8_t lowStatus, uint8_t highStatus, int32_t valuePin, TValue value);
  // The "in" pins are circuit inputs when the port is created.
  void MarkInputs(std::initializer_list<int32_t> pins);
  // The channel messages: "CHN", the data pins, the clock, statuses status .. status + 15.
  // With dataFilter the first data pin is the data filter's; the last one shows `value`. The
  // channel pin, and the first data pin of a two-byte message, are circuit inputs at first.
  void SetupChannel(uint8_t status, const QString& portName,
                    std::initializer_list<TMidiDataPin> data, bool dataFilter, TValue value);

  uint8_t FLowStatus = 0;
  uint8_t FHighStatus = 0;
  int32_t FValuePin = -1;
  TValue FValue = TValue::None;
};

class TMidiReceiveNotePort : public TMidiReceivePort {
 public:
  void Create() override;
  void PresentMessage() override;
};
class TMidiReceivePolyAftertouchPort : public TMidiReceivePort {
 public:
  void Create() override;
};
class TMidiReceiveControlChangePort : public TMidiReceivePort {
 public:
  void Create() override;
};
class TMidiReceivePrgChangePort : public TMidiReceivePort {
 public:
  void Create() override;
};
class TMidiReceiveChannelAftertouchPort : public TMidiReceivePort {
 public:
  void Create() override;
};
class TMidiReceivePitchwheelPort : public TMidiReceivePort {
 public:
  void Create() override;
};
class TMidiReceiveOthersPort : public TMidiReceivePort {
 public:
  void Create() override;
  void SetType(int32_t type);
  int32_t MessageType = 8;
};

// The port of message kind 0..14: a send port or a receive port; created.
std::unique_ptr<TMidiPort> NewMidiPort(int32_t kind, bool send);
