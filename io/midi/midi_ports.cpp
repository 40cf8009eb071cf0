/*
 * Builds MIDI send and receive ports and converts between pin values and packed short messages,
 * whose status byte is in bits 0-7 and whose two data bytes are in bits 8-15 and 16-23. A send
 * port rebuilds its message each cycle through BuildMessage and sends it through the backend when
 * the compared value changes or the clock falls. A receive port filters and queues messages on the
 * callback thread in ReceiveMessage. In MachEsJetzt on the main thread, it presents the oldest
 * queued message and drops it, pulsing the clock pin. The queue, guarded by FQueueLock, and the
 * atomic filter word FFilters are the state the two threads share.
 */
#include "io/midi/midi_ports.h"

#include <cmath>

namespace {

// These flags sit above the channel (bits 0-3) and the data byte (bits 8-14) in the published
// filter word, so one atomic store carries all four values.
constexpr uint32_t kChannelFilterBit = 1u << 16;
constexpr uint32_t kDataFilterBit = 1u << 17;

// Data bytes are masked to 7 bits, so a stray high bit never reaches a pin or a filter comparison.
uint8_t Status(uint32_t message) { return message & 0xFF; }
uint8_t Data1(uint32_t message) { return message >> 8 & 0x7F; }
uint8_t Data2(uint32_t message) { return message >> 16 & 0x7F; }

// v held to 0..limit (NaN 0) and rounded halves to even.
int32_t Held(Extended v, Extended limit) {
  // This single test sends NaN, zero and negatives to 0, because every comparison with NaN is
  // false.
  if (!(v > 0)) return 0;
  // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4; 200 with limit 127 gives 127.
  return int32_t(std::rint(v > limit ? limit : v));
}

// The type is the low nibble of a 0xFn status; type 15 and every unlisted type fall to the default
// name.
QString OthersName(int32_t type) {
  switch (type) {
    case 2: return QStringLiteral("Song Position");
    case 3: return QStringLiteral("Song Select");
    case 6: return QStringLiteral("Tune Request");
    case 8: return QStringLiteral("Timing Clock");
    case 10: return QStringLiteral("Start");
    case 11: return QStringLiteral("Continue");
    case 12: return QStringLiteral("Stop");
    case 14: return QStringLiteral("Active Sensing");
    default: return QStringLiteral("System Reset");
  }
}

TPin& AddChannelPin(TIOPort& port) {
  // Channel pin with range 0..15, matching the low nibble of a channel status byte.
  return port.AddPin(QStringLiteral("Channel"), QStringLiteral("CHN"), 0, 15, false);
}

void AddClockPin(TIOPort& port, Extended max) {
  port.AddPin(QStringLiteral("Clock"), QStringLiteral("|CLK"), 0, max, false);
}

// The note port made anew: its name, "ON", "CHN", "NOTE", "VEL", the clock.
void AddNotePins(TMidiPort& port, const QString& name) {
  // The qualified call resets the pins without virtual dispatch; a derived Create that calls this
  // helper would otherwise call itself again.
  port.TMidiPort::Create();
  port.Name = name;
  // The pin order fixes the indices the note ports use: ON 0, CHN 1, NOTE 2, VEL 3 and the clock
  // 4, which is added last because Clock() takes Pins.back().
  port.AddPin(QStringLiteral("ON/OFF"), QStringLiteral("ON"), 0, 5, false);
  AddChannelPin(port);
  port.AddPin(QStringLiteral("Note"), QStringLiteral("NOTE"), 0, 127, false);
  port.AddPin(QStringLiteral("Velocity"), QStringLiteral("VEL"), 0, 127, false);
  AddClockPin(port, 5);
}

// A system message port of the type, send or receive, made anew: its name, the data pin of
// the messages that carry one ("POS" or "SONG"), the clock.
void AddOthersPins(TMidiPort& port, const QString& namePrefix, int32_t type,
                   const QString& positionDescription) {
  port.TMidiPort::Create();
  port.Name = namePrefix + OthersName(type);
  // At most one data pin is added, always at index 0, where BuildMessage and the receive Setup
  // look for it.
  if (type == 2) port.AddPin(positionDescription, QStringLiteral("POS"), 0, 0, false);
  if (type == 3) port.AddPin(QStringLiteral("Song"), QStringLiteral("SONG"), 0, 0, false);
  AddClockPin(port, 0);
}

// A channel message port, send or receive, made anew: its name, "CHN", the data pins, the
// clock.
void AddChannelMessagePins(TMidiPort& port, const QString& name,
                           std::initializer_list<TMidiDataPin> data, Extended clockMax) {
  port.TMidiPort::Create();
  port.Name = name;
  AddChannelPin(port);
  // Data pins follow CHN at indices 1..n, and the clock comes after them at n + 1.
  for (const TMidiDataPin& pin : data) port.AddPin(pin.Description, pin.Name, 0, pin.Max, false);
  AddClockPin(port, clockMax);
}

}  // namespace

uint32_t MidiShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
  // For example, status 0x90, data 60 and data 100 pack to 0x643C90.
  return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

uint8_t MidiDataByte(Extended value) { return uint8_t(Held(value, 127)); }
uint8_t MidiChannel(Extended value) { return uint8_t(Held(value, 15)); }

uint16_t MidiWord14(Extended value) {
  const int32_t w = Held(value, 16383);
  // Splits the value into two 7-bit halves: 300 = 2 * 128 + 44 gives 0x022C, and 8192 gives
  // 0x4000.
  return uint16_t((w & 0x7F) | (w >> 7) << 8);
}

const QStringList& MidiKindNames() {
  // A name's index here is its kind number, which MidiOthersType and NewMidiPort rely on.
  static const QStringList names = {
      QStringLiteral("Note On/Off"),     QStringLiteral("Poly Aftertouch"),
      QStringLiteral("Control Change"),  QStringLiteral("Program Change"),
      QStringLiteral("Channel Aftertouch"), QStringLiteral("Pitchwheel"),
      QStringLiteral("Tune Request"),    QStringLiteral("Timing Clock"),
      QStringLiteral("Start"),           QStringLiteral("Continue"),
      QStringLiteral("Stop"),            QStringLiteral("Active Sensing"),
      QStringLiteral("System Reset"),    QStringLiteral("Song Select"),
      QStringLiteral("Song Position")};
  return names;
}

int32_t MidiOthersType(int32_t kind) {
  // Maps kinds 6..14 in order, so kind 6 gives type 6 (status 0xF6), kind 12 gives 15 (0xFF) and
  // kind 14 gives 2 (0xF2).
  static constexpr int32_t types[] = {6, 8, 10, 11, 12, 14, 15, 3, 2};
  // Kinds below 6 or from MidiKindCount up give -1, and the types table is never indexed for them.
  return kind >= 6 && kind < MidiKindCount ? types[kind - 6] : -1;
}

// --- base ---

void TMidiPort::Create() {
  TIOPort::Create();
  // These are the defaults; each derived Create then renames the port and sets its direction.
  Name = QStringLiteral("MIDI");
  SetInputPort(false);
}

void TMidiPort::MachEsJetzt() {
  // SendNow holds only for the cycle in which the falling edge is seen; the send port reads it
  // right after this call.
  SendNow = false;
  // Clock() dereferences Pins.back(), which needs at least one pin.
  if (Pins.empty()) return;
  TPin& clock = Clock();
  if (IsInputPort) {
    // The filters are republished every cycle so that the callback thread tests messages against
    // the current channel and data pins.
    PublishFilters();
    if (clock.IsHigh()) {
      if (Countdown > 0) {
        --Countdown;
      } else if (FCount.load() > 0) {
        // The message is written to the pins in the same cycle the clock goes low, so the falling
        // edge marks new values. It is dropped only after PresentMessage, because the note port
        // reads it again.
        PresentMessage();
        DropOldest();
        clock.SetValue(0.0L);
        Countdown = 5;
      }
    } else if (Countdown > 0) {
      --Countdown;
    } else {
      // The clock stays low for this cycle plus five countdown cycles, six in all, before it
      // rises. After rising it stays high for at least six cycles before the next message.
      clock.SetValue(5.0L);
      Countdown = 5;
    }
    return;
  }
  const bool level = clock.IsHigh();
  // A send port reacts only to level changes. A change to high just records the level, and a
  // change to low requests a send.
  if (level == LastClockLevel) return;
  LastClockLevel = level;
  if (!level) SendNow = true;
}

void TMidiPort::SimStart() {
  // Starting from high means a clock that is low in the first cycle counts as a falling edge and
  // sends once.
  LastClockLevel = true;
  Countdown = 0;
  {
    // The queue is emptied under the lock because the callback thread may be enqueueing.
    const std::lock_guard lock(FQueueLock);
    FHead = 0;
    FCount = 0;
  }
  PublishFilters();
  TIOPort::SimStart();
}

void TMidiPort::ReceiveMessage(uint32_t) {}
void TMidiPort::PresentMessage() {}

void TMidiPort::SetChannelFilter(bool flag) {
  ChannelFilter = flag;
  // With the filter on, the channel pin becomes a circuit input that selects the channel; with it
  // off, the pin is an output that shows each message's channel.
  SetPinIsInput(ChannelPin, flag);
  PublishFilters();
}

void TMidiPort::SetDataFilter(bool flag) {
  DataFilter = flag;
  SetPinIsInput(DataPin, flag);
  PublishFilters();
}

void TMidiPort::SetPinIsInput(int32_t pin, bool input) {
  // A pin index of -1 or past the end is ignored, so ports without a channel or data pin can share
  // these setters.
  if (pin >= 0 && pin < PinCount()) Pins[size_t(pin)]->Direction = input ? 1 : 0;
}

// The atomic count is read without the lock, so the value can already be stale.
int32_t TMidiPort::QueuedCount() const { return FCount.load(); }

uint32_t TMidiPort::OldestMessage() const {
  const std::lock_guard lock(FQueueLock);
  return FCount.load() > 0 ? FQueue[size_t(FHead)] : 0;
}

void TMidiPort::DropOldest() {
  const std::lock_guard lock(FQueueLock);
  if (FCount.load() == 0) return;
  // The head wraps at QueueLimit, giving a ring buffer of 1000 slots.
  FHead = (FHead + 1) % QueueLimit;
  --FCount;
}

// A full queue gives up its oldest message: timing clock alone brings 48 a second, and a run
// that presents one message per twelve cycles may never catch up.
void TMidiPort::Enqueue(uint32_t message) {
  const std::lock_guard lock(FQueueLock);
  int32_t count = FCount.load();
  // For example, with 1000 queued and head 7, the head moves to 8 and the new message goes to (8 +
  // 999) % 1000 = 7, the slot of the dropped message.
  if (count == QueueLimit) {
    FHead = (FHead + 1) % QueueLimit;
    --count;
  }
  FQueue[size_t((FHead + count) % QueueLimit)] = message;
  FCount = count + 1;
}

void TMidiPort::PublishFilters() {
  uint32_t filters = 0;
  if (ChannelPin >= 0 && ChannelPin < PinCount()) {
    // For example, a channel pin at 3.6 with the filter on publishes 4 | 0x10000 = 0x10004.
    filters |= MidiChannel(Pins[size_t(ChannelPin)]->Value);
    if (ChannelFilter) filters |= kChannelFilterBit;
  }
  if (DataPin >= 0 && DataPin < PinCount()) {
    filters |= uint32_t(MidiDataByte(Pins[size_t(DataPin)]->Value)) << 8;
    if (DataFilter) filters |= kDataFilterBit;
  }
  FFilters.store(filters);
}

bool TMidiPort::PassesFilters(uint32_t message) const {
  const uint32_t filters = FFilters.load();
  // The channel is the status low nibble. Each test applies only when its flag bit was published,
  // which needs a pin of that kind.
  if (filters & kChannelFilterBit && (Status(message) & 0x0F) != (filters & 0x0F)) return false;
  if (filters & kDataFilterBit && Data1(message) != (filters >> 8 & 0x7F)) return false;
  return true;
}

// --- send ports ---

void TMidiSendPort::MachEsJetzt() {
  TMidiPort::MachEsJetzt();
  // Starting from LastSent means a BuildMessage that leaves compared untouched sends only on clock
  // edges.
  uint32_t compared = LastSent;
  const uint32_t message = BuildMessage(compared);
  // A change in the compared value, or a falling edge, sends the message.
  if (compared == LastSent && !SendNow) return;
  // With no open handle nothing is sent, but LastSent still advances.
  if (MidiHandle) MidiBackend().Send(MidiHandle, message);
  LastSent = compared;
}

void TMidiSendNotePort::Create() {
  AddNotePins(*this, QStringLiteral("Send Note ON/OFF"));
  SetInputPort(false);
}

uint32_t TMidiSendNotePort::BuildMessage(uint32_t& compared) {
  const bool on = Pins[0]->IsHigh();
  // Only the on/off state is compared, so changing note or velocity while the note is held sends
  // nothing until the next edge.
  compared = on ? 1 : 0;
  // Off sends status 0x80 + channel and on sends 0x90 + channel, both with the current note and
  // velocity.
  return MidiShortMessage(uint8_t((on ? 0x90 : 0x80) + MidiChannel(Pin(1))), MidiDataByte(Pin(2)),
                          MidiDataByte(Pin(3)));
}

void TMidiSendChannelPort::Setup(uint8_t status, const QString& portName,
                                 std::initializer_list<TMidiDataPin> data) {
  FStatus = status;
  AddChannelMessagePins(*this, portName, data, 0);
  SetInputPort(false);
}

uint32_t TMidiSendChannelPort::BuildMessage(uint32_t& compared) {
  // A two-byte port has four pins (CHN, two data pins, clock) and a one-byte port has three.
  const bool two = PinCount() > 3;
  const uint8_t d1 = MidiDataByte(Pin(1));
  const uint8_t d2 = two ? MidiDataByte(Pin(2)) : 0;
  // For two-byte messages only the second byte is compared: a control change is sent when its
  // value changes, not when its control number does.
  compared = two ? d2 : d1;
  // For one-byte messages d2 is 0; the RtMidi backend sends only two bytes for statuses
  // 0xC0..0xDF.
  return MidiShortMessage(uint8_t(FStatus + MidiChannel(Pin(0))), d1, d2);
}

void TMidiSendPolyAftertouchPort::Create() {
  Setup(0xA0, QStringLiteral("Send Poly Aftertouch"),
        {{QStringLiteral("Note"), QStringLiteral("NOTE")},
         {QStringLiteral("Polyphonic Aftertouch"), QStringLiteral("PAT")}});
}

void TMidiSendControlChangePort::Create() {
  Setup(0xB0, QStringLiteral("Send Control Change"),
        {{QStringLiteral("Control"), QStringLiteral("CTL")},
         {QStringLiteral("Value"), QStringLiteral("VAL")}});
}

void TMidiSendPrgChangePort::Create() {
  Setup(0xC0, QStringLiteral("Send Program Change"),
        {{QStringLiteral("Program"), QStringLiteral("PRG")}});
}

void TMidiSendChannelAftertouchPort::Create() {
  Setup(0xD0, QStringLiteral("Send Channel Aftertouch"),
        {{QStringLiteral("Channel Aftertouch"), QStringLiteral("CAT")}});
}

void TMidiSendPitchwheelPort::Create() {
  AddChannelMessagePins(*this, QStringLiteral("Send Pitchwheel"),
                        {{QStringLiteral("Pitchwheel"), QStringLiteral("PTCH"), 16383}}, 0);
  SetInputPort(false);
}

uint32_t TMidiSendPitchwheelPort::BuildMessage(uint32_t& compared) {
  const uint16_t word = MidiWord14(Pin(1));
  // The whole 14-bit word is compared, so a change in either half sends the message.
  compared = word;
  return MidiShortMessage(uint8_t(0xE0 + MidiChannel(Pin(0))), word & 0xFF, word >> 8);
}

void TMidiSendOthersPort::SetType(int32_t type) {
  MessageType = type;
  // Create rebuilds the pins for the new type, so the port gains or loses its data pin.
  Create();
}

void TMidiSendOthersPort::Create() {
  AddOthersPins(*this, QStringLiteral("Send "), MessageType, QStringLiteral("Position"));
  SetInputPort(false);
}

// Leaving compared untouched means system messages are sent only on falling clock edges.
uint32_t TMidiSendOthersPort::BuildMessage(uint32_t&) {
  uint8_t d1 = 0;
  uint8_t d2 = 0;
  if (MessageType == 2) {
    const uint16_t word = MidiWord14(Pin(0));
    d1 = word & 0xFF;
    d2 = word >> 8;
  } else if (MessageType == 3) {
    d1 = MidiDataByte(Pin(0));
  }
  // For example, type 2 with position 300 gives 0xF2, 44, 2.
  return MidiShortMessage(uint8_t(0xF0 + MessageType), d1, d2);
}

// --- receive ports ---

void TMidiReceivePort::Setup(uint8_t lowStatus, uint8_t highStatus, int32_t valuePin,
                             TValue value) {
  FLowStatus = lowStatus;
  FHighStatus = highStatus;
  FValuePin = valuePin;
  FValue = value;
  // Receive ports are inputs, so MachEsJetzt takes its queue-and-present branch.
  SetInputPort(true);
}

void TMidiReceivePort::MarkInputs(std::initializer_list<int32_t> pins) {
  for (int32_t pin : pins) SetPinIsInput(pin, true);
}

void TMidiReceivePort::SetupChannel(uint8_t status, const QString& portName,
                                    std::initializer_list<TMidiDataPin> data, bool dataFilter,
                                    TValue value) {
  // The receive clock ranges to 5, the level MachEsJetzt raises it to.
  AddChannelMessagePins(*this, portName, data, 5);
  const auto dataPins = int32_t(data.size());
  ChannelPin = 0;
  if (dataFilter) DataPin = 1;
  // The value pin is the last data pin, at index dataPins: VAL (2) for control change and PTCH (1)
  // for pitchwheel. Program change shows nothing there, and its program appears only on DataPin
  // while the data filter is off.
  Setup(status, uint8_t(status + 0x0F), value == TValue::None ? -1 : dataPins, value);
  // A program change has one data pin, so only CHN starts as an input even though it has a data
  // filter.
  if (dataPins > 1) MarkInputs({0, 1});
  else MarkInputs({0});
}

void TMidiReceivePort::ReceiveMessage(uint32_t message) {
  const uint8_t status = Status(message);
  // This runs on the callback thread; the status range check comes first, so other messages never
  // reach the filters.
  if (status < FLowStatus || status > FHighStatus || !PassesFilters(message)) return;
  Enqueue(message);
}

void TMidiReceivePort::PresentMessage() {
  // The message is read without removal; MachEsJetzt drops it after presenting.
  const uint32_t message = OldestMessage();
  const uint8_t d1 = Data1(message);
  const uint8_t d2 = Data2(message);
  // A pin is written only while its filter is off; when the filter is on, the pin is the circuit's
  // input.
  if (ChannelPin >= 0 && !ChannelFilter) Pins[size_t(ChannelPin)]->SetValue(Status(message) & 0x0F);
  if (DataPin >= 0 && !DataFilter) Pins[size_t(DataPin)]->SetValue(d1);
  if (FValuePin < 0) return;
  TPin& pin = *Pins[size_t(FValuePin)];
  switch (FValue) {
    case TValue::Data1: pin.SetValue(d1); break;
    case TValue::Data2: pin.SetValue(d2); break;
    // For example, d1 0 and d2 64 give 8192, the pitchwheel centre.
    case TValue::Word14: pin.SetValue(d2 * 128 + d1); break;
    case TValue::None: break;
  }
}

void TMidiReceiveNotePort::Create() {
  AddNotePins(*this, QStringLiteral("Receive Note ON/OFF"));
  ChannelPin = 1;
  DataPin = 2;
  // The range 0x80..0x9F takes note off and note on on all sixteen channels; VEL (pin 3) shows
  // data 2.
  Setup(0x80, 0x9F, 3, TValue::Data2);
  MarkInputs({1, 2});
}

void TMidiReceiveNotePort::PresentMessage() {
  TMidiReceivePort::PresentMessage();
  const uint32_t message = OldestMessage();
  // A note on with velocity 0 counts as off.
  const bool on = Status(message) >= 0x90 && Data2(message) != 0;
  Pins[0]->SetValue(on ? 5.0L : 0.0L);
}

void TMidiReceivePolyAftertouchPort::Create() {
  SetupChannel(0xA0, QStringLiteral("Receive Poly Aftertouch"),
               {{QStringLiteral("Note"), QStringLiteral("NOTE")},
                {QStringLiteral("PolyAftertouch"), QStringLiteral("PAT")}},
               true, TValue::Data2);
}

void TMidiReceiveControlChangePort::Create() {
  SetupChannel(0xB0, QStringLiteral("Receive Control Change"),
               {{QStringLiteral("Control"), QStringLiteral("CTL")},
                {QStringLiteral("Value"), QStringLiteral("VAL")}},
               true, TValue::Data2);
}

void TMidiReceivePrgChangePort::Create() {
  SetupChannel(0xC0, QStringLiteral("Receive Program Change"),
               {{QStringLiteral("Program"), QStringLiteral("PRG")}}, true, TValue::None);
}

void TMidiReceiveChannelAftertouchPort::Create() {
  SetupChannel(0xD0, QStringLiteral("Receive Channel Aftertouch"),
               {{QStringLiteral("Channel Aftertouch"), QStringLiteral("CAT")}}, false,
               TValue::Data1);
}

void TMidiReceivePitchwheelPort::Create() {
  SetupChannel(0xE0, QStringLiteral("Receive Pitchwheel"),
               {{QStringLiteral("Pitchwheel"), QStringLiteral("PTCH")}}, false, TValue::Word14);
}

void TMidiReceiveOthersPort::SetType(int32_t type) {
  MessageType = type;
  Create();
}

void TMidiReceiveOthersPort::Create() {
  const int32_t type = MessageType;
  AddOthersPins(*this, QStringLiteral("Receive "), type, QStringLiteral("Song Position"));
  // The range is a single status, and there are no channel or data pins, so no filter applies.
  const auto status = uint8_t(0xF0 + type);
  const bool data = type == 2 || type == 3;
  // Only Song Position (type 2) and Song Select (type 3) have a value pin at index 0: type 2 shows
  // the 14-bit word and type 3 data 1.
  Setup(status, status, data ? 0 : -1, type == 2 ? TValue::Word14 : TValue::Data1);
}

namespace {

template <class TPort>
std::unique_ptr<TMidiPort> NewOthersPort(int32_t type) {
  auto port = std::make_unique<TPort>();
  // SetType already calls Create, so the caller does not create the port again.
  port->SetType(type);
  return port;
}

template <class TSend, class TReceive>
std::unique_ptr<TMidiPort> NewChannelPort(bool send) {
  if (send) return std::make_unique<TSend>();
  return std::make_unique<TReceive>();
}

}  // namespace

std::unique_ptr<TMidiPort> NewMidiPort(int32_t kind, bool send) {
  const int32_t type = MidiOthersType(kind);
  // Kinds 6..14 become system message ports already built for their type.
  if (type >= 0)
    return send ? NewOthersPort<TMidiSendOthersPort>(type)
                : NewOthersPort<TMidiReceiveOthersPort>(type);
  // The channel kinds 0 .. 5; any other kind gives the last of them.
  using TMaker = std::unique_ptr<TMidiPort> (*)(bool send);
  static constexpr TMaker makers[] = {
      NewChannelPort<TMidiSendNotePort, TMidiReceiveNotePort>,
      NewChannelPort<TMidiSendPolyAftertouchPort, TMidiReceivePolyAftertouchPort>,
      NewChannelPort<TMidiSendControlChangePort, TMidiReceiveControlChangePort>,
      NewChannelPort<TMidiSendPrgChangePort, TMidiReceivePrgChangePort>,
      NewChannelPort<TMidiSendChannelAftertouchPort, TMidiReceiveChannelAftertouchPort>,
      NewChannelPort<TMidiSendPitchwheelPort, TMidiReceivePitchwheelPort>};
  // Kind 5 and every out-of-range kind select the pitchwheel pair.
  std::unique_ptr<TMidiPort> port = makers[kind >= 0 && kind < 5 ? kind : 5](send);
  // Channel ports are returned empty by their makers, so they are created here.
  port->Create();
  return port;
}
