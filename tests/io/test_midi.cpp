// The MIDI devices and their message ports, run in hardware components against the fake MIDI
// system of tests/fakes: messages built from pins and sent, messages received, filtered, queued
// and presented with the clock handshake, inputs and outputs shared between devices, thru, the
// record, the INI keys and the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <cmath>
#include <limits>

#include "core/property_dialog.h"
#include "io/midi/midi_devices.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_midi.h"
#include "tests/fakes/midi_loop.h"
#include "tests/io/io_fixtures.h"

namespace {

using TSent = TFakeMidiBackend::TSent;

uint32_t Msg(uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0) {
  return MidiShortMessage(status, d1, d2);
}

// A MIDI device of the kind, selecting list entry `selected` (0 "Kein", n device n - 1), in its
// hardware component.
std::unique_ptr<TDeviceHarness> Add(const char* cls, int32_t kind, int32_t selected,
                                    const std::function<void(TMIDIInterface&)>& more = {}) {
  // The kind is set before the base address, and the optional callback runs before the device is
  // attached. Callbacks that switch filters on call RebuildPinList themselves so that the harness
  // sees the new pins. The static_cast assumes `cls` names a TMIDIInterface class. The harness
  // owns the device from then on.
  auto h = std::make_unique<TDeviceHarness>(QString::fromLatin1(cls));
  auto device = NewDevice(QString::fromLatin1(cls));
  auto& midi = static_cast<TMIDIInterface&>(*device);
  midi.SetMessageType(kind);
  midi.BaseAddress = uint16_t(selected);
  if (more) more(midi);
  h->Hardware().AttachDevice(std::move(device));
  return h;
}

TMIDIInterface& Dev(TDeviceHarness& h) { return h.DeviceAs<TMIDIInterface>(); }

class Midi : public ::testing::Test {
 protected:
  // Registers the test device classes once for the suite so that NewDevice and Add can create them
  // by class name.
  static void SetUpTestSuite() { RegisterTestDevices(); }
  // Drives the component input that feeds the device pin of that name.
  static void Set(TDeviceHarness& h, const char* name, Extended value) {
    // The device's output pins are the ones the component drives, so output pin i is bench input
    // i. The first pin with the name wins. A missing name records a non-fatal failure and changes
    // nothing.
    TIOInterface& d = h.Device();
    for (int32_t i = 0; i < d.OutputPinCount; ++i)
      if (d.GetOutputPinName(i) == QLatin1String(name)) {
        h.Bench.Set(i, value);
        return;
      }
    ADD_FAILURE() << "no device output " << name;
  }
  // The component output that carries the device pin of that name.
  static Extended Get(TDeviceHarness& h, const char* name) {
    // Input pins are counted as all pins minus the output pins. Their index selects the component
    // output. A missing name returns NaN, so any comparison against it fails.
    TIOInterface& d = h.Device();
    const int32_t inputs = int32_t(d.Pins.size()) - d.OutputPinCount;
    for (int32_t i = 0; i < inputs; ++i)
      if (d.GetInputPinName(i) == QLatin1String(name)) return h.DeviceInput(i);
    ADD_FAILURE() << "no device input " << name;
    return std::numeric_limits<Extended>::quiet_NaN();
  }
  // Cycles until the receive clock falls (at most `limit`); the number of cycles run.
  static int32_t UntilPresented(TDeviceHarness& h, int32_t limit = 40) {
    // 2.5 splits the 0..5 logic range. The clock is sampled before and after each exchange, so n
    // is the cycle whose exchange brought the high-to-low change. For example, if the clock is
    // high before cycle 12 and low after it, the result is 12; -1 means no falling edge in `limit`
    // cycles.
    for (int32_t n = 1; n <= limit; ++n) {
      const bool wasHigh = Get(h, "|CLK") > 2.5L;
      h.Exchange();
      if (wasHigh && Get(h, "|CLK") < 2.5L) return n;
    }
    return -1;
  }

  // gtest builds a new fixture for each test, so each test gets its own fake MIDI system.
  TFakeMidi Fake;
  TFakeMidiBackend& Backend() { return Fake.Backend(); }
};

TEST(MidiConversion, BytesChannelsAndWordsAreHeldRoundedAndNaNIsZero) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // Expected data byte, channel and 14-bit word for each input. Data bytes round half to even (2.5
  // to 2, 3.5 to 4, 126.5 to 126) and are held to 0..127. Channels are held to 0..15 (15.6 gives
  // 15, not 16). Words split 7-bit halves into two bytes: 200 = 1 * 128 + 72 gives 0x0148, and
  // 8192 = 64 * 128 gives 0x4000. Values of 16383 or more, including infinity, give 0x7F7F. NaN
  // and negative inputs give 0.
  struct Row {
    Extended in;
    int data, channel, word;
  } rows[] = {
      {nan, 0, 0, 0},          {-3, 0, 0, 0},           {2.5, 2, 2, 2},
      {3.5, 4, 4, 4},          {15.6, 16, 15, 16},      {126.5, 126, 15, 126},
      {200, 127, 15, 0x0148},  {8192, 127, 15, 0x4000}, {16383, 127, 15, 0x7F7F},
      {20000, 127, 15, 0x7F7F}, {std::numeric_limits<Extended>::infinity(), 127, 15, 0x7F7F},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(double(r.in));
    EXPECT_EQ(MidiDataByte(r.in), r.data);
    EXPECT_EQ(MidiChannel(r.in), r.channel);
    EXPECT_EQ(MidiWord14(r.in), r.word);
  }
  EXPECT_EQ(MidiShortMessage(0x90, 60, 100), 0x643C90u);
}

// Each kind's first cycle sends once (the clock is low) with the status and data bytes of its
// pins; the system kinds carry their own status. (An unconnected input reads high.)
TEST_F(Midi, EverySendKindBuildsItsMessage) {
  // Channel kinds OR the channel into the status nibble: CHN 2 with note-on 0x90 gives 0x92. Pitch
  // 8192 splits into 0x00 and 0x40. Song position 300 splits into 300 & 0x7F = 0x2C and 300 >> 7 =
  // 2.
  struct Row {
    int32_t kind;
    std::vector<std::pair<const char*, Extended>> pins;
    uint32_t expected;
  } rows[] = {
      {0, {{"ON", 5}, {"CHN", 2}, {"NOTE", 60}, {"VEL", 100}}, Msg(0x92, 60, 100)},
      {1, {{"CHN", 3}, {"NOTE", 61}, {"PAT", 70}}, Msg(0xA3, 61, 70)},
      {2, {{"CHN", 15}, {"CTL", 7}, {"VAL", 127}}, Msg(0xBF, 7, 127)},
      {3, {{"CHN", 0}, {"PRG", 12}}, Msg(0xC0, 12)},
      {4, {{"CHN", 1}, {"CAT", 33}}, Msg(0xD1, 33)},
      {5, {{"CHN", 4}, {"PTCH", 8192}}, Msg(0xE4, 0x00, 0x40)},
      {6, {}, Msg(0xF6)},
      {7, {}, Msg(0xF8)},
      {12, {}, Msg(0xFF)},
      {13, {{"SONG", 9}}, Msg(0xF3, 9)},
      {14, {{"POS", 300}}, Msg(0xF2, 300 & 0x7F, 300 >> 7)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    Backend().ClearSent();
    // Selection 2 is list entry 2, that is, device 1, which the expected TSent carries as its
    // first member.
    auto h = Add("TMIDIInterface", r.kind, 2);
    Set(*h, "|CLK", 0);
    for (const auto& [name, value] : r.pins) Set(*h, name, value);
    h->Start();
    // Three cycles but one message: after the first, nothing changes and the clock stays low, so
    // no new falling edge occurs.
    h->Exchange(3);
    h->Stop();
    EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{1, r.expected}}));
  }
}

TEST_F(Midi, PitchwheelSendsOnChangeHeldTo14Bits) {
  auto h = Add("TMIDIInterface", 5, 1);
  Set(*h, "|CLK", 5);  // no falling edge: only changes send
  Set(*h, "CHN", 0);
  Set(*h, "PTCH", 8192);
  h->Start();
  h->Exchange();
  // 20000 is held to 16383 and goes out as 0x7F, 0x7F.
  Set(*h, "PTCH", 20000);
  h->Exchange();
  Set(*h, "PTCH", 16383);  // the same 14-bit value: nothing new
  h->Exchange();
  // NaN converts to 0, a change from 16383, so 0x00, 0x00 goes out.
  Set(*h, "PTCH", std::numeric_limits<Extended>::quiet_NaN());
  h->Exchange();
  h->Stop();
  // Selection 1 is device 0, hence the leading 0 in each TSent.
  EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{0, Msg(0xE0, 0x00, 0x40)},
                                                  {0, Msg(0xE0, 0x7F, 0x7F)},
                                                  {0, Msg(0xE0, 0x00, 0x00)}}));
}

TEST_F(Midi, NoteOffCarriesTheVelocityAndOnlyTheLastDataByteIsCompared) {
  auto note = Add("TMIDIInterface", 0, 1);
  Set(*note, "|CLK", 5);
  Set(*note, "ON", 0);
  Set(*note, "CHN", 9);
  Set(*note, "NOTE", 64);
  Set(*note, "VEL", 90);
  note->Start();
  note->Exchange();  // "ON" low as before: nothing
  Set(*note, "ON", 5);
  // Rising ON sends note-on 0x99 (channel 9) with VEL 90. The second of the two cycles sends
  // nothing more.
  note->Exchange(2);
  Set(*note, "VEL", 40);  // the velocity alone sends nothing
  note->Exchange();
  // Falling ON sends note-off 0x89 with the velocity the pin holds at that moment (40), not the
  // one sent with the note-on.
  Set(*note, "ON", 0);
  note->Exchange();
  note->Stop();
  EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{0, Msg(0x99, 64, 90)}, {0, Msg(0x89, 64, 40)}}));

  // The stopped note harness stays alive. Clearing leaves only the control-change messages for the
  // check below.
  Backend().ClearSent();
  auto cc = Add("TMIDIInterface", 2, 1);
  Set(*cc, "|CLK", 5);
  Set(*cc, "CHN", 0);
  Set(*cc, "VAL", 0);
  cc->Start();
  Set(*cc, "CTL", 5);  // the controller alone sends nothing
  cc->Exchange(2);
  // Only VAL changing sends: 0xB0 with the CTL value 5 set before, and 1.
  Set(*cc, "VAL", 1);
  cc->Exchange();
  cc->Stop();
  EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{0, Msg(0xB0, 5, 1)}}));
}

// System messages have no value to compare: they go out on each falling clock edge only.
TEST_F(Midi, OthersAreSentOnlyOnAFallingClockEdge) {
  // Kind 7 sends timing clock 0xF8. Each burst of low cycles sends once, on its edge, and the high
  // bursts send nothing, so exactly two messages go out.
  auto h = Add("TMIDIInterface", 7, 1);
  Set(*h, "|CLK", 5);
  h->Start();
  h->Exchange(5);
  EXPECT_TRUE(Backend().Sent().empty()) << "a high clock sends nothing";
  Set(*h, "|CLK", 0);
  h->Exchange(5);
  Set(*h, "|CLK", 5);
  h->Exchange(5);
  Set(*h, "|CLK", 0);
  h->Exchange();
  h->Stop();
  EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{0, Msg(0xF8)}, {0, Msg(0xF8)}}));
}

TEST_F(Midi, SendDeviceWithoutSelectionOpensAndSendsNothing) {
  // Selection 0 is the "Kein" entry. The empty log shows that no output was opened.
  auto h = Add("TMIDIInterface", 2, 0);
  Set(*h, "VAL", 50);
  h->Start();
  h->Exchange(3);
  h->Stop();
  EXPECT_TRUE(Backend().Sent().empty());
  EXPECT_TRUE(Backend().Log().isEmpty()) << Backend().Log().join(", ").toStdString();
}

TEST_F(Midi, ReceivedMessagesArePresentedTwelveCyclesApartInArrivalOrder) {
  auto h = Add("TMIDIReceiveInterface", 2, 1);
  h->Start();
  // Selection 1 listens on input 0, so all three messages reach this device. The first gap depends
  // on when the run started and is not checked.
  Backend().Play(0, {Msg(0xB0, 1, 10), Msg(0xB1, 2, 20), Msg(0xB2, 3, 30)});
  std::vector<int32_t> gaps;
  std::vector<Extended> values, controls, channels;
  for (int i = 0; i < 3; ++i) {
    gaps.push_back(UntilPresented(*h));
    values.push_back(Get(*h, "VAL"));
    controls.push_back(Dev(*h).Port()->Pins[1]->Value);  // "CTL" is a circuit input here
    // The channel is the status low nibble: 0xB0, 0xB1 and 0xB2 give 0, 1 and 2.
    channels.push_back(Dev(*h).Port()->Pins[0]->Value);
  }
  EXPECT_EQ(UntilPresented(*h), -1) << "nothing more was queued";
  h->Stop();
  EXPECT_EQ(gaps[1], 12);
  EXPECT_EQ(gaps[2], 12);
  EXPECT_EQ(values, (std::vector<Extended>{10, 20, 30}));
  EXPECT_EQ(controls, (std::vector<Extended>{1, 2, 3}));
  EXPECT_EQ(channels, (std::vector<Extended>{0, 1, 2}));
}

TEST_F(Midi, ReceivedNotesAndPitchwheelArePresented) {
  struct Row {
    uint32_t message;
    Extended on, velocity;
  } notes[] = {
      {Msg(0x90, 60, 100), 5, 100},
      {Msg(0x90, 60, 0), 0, 0},    // note-on with velocity 0 is a note-off
      {Msg(0x80, 60, 64), 0, 64},  // note-off with any velocity
  };
  // Velocity 100 with ON 5 shows "on" as a high level. The two forms of note-off both present ON
  // 0.
  auto h = Add("TMIDIReceiveInterface", 0, 1);
  h->Start();
  for (const Row& r : notes) {
    SCOPED_TRACE(r.message);
    Backend().Play(0, {r.message});
    // ASSERT stops the loop if nothing was presented, because -1 is not greater than 0.
    ASSERT_GT(UntilPresented(*h), 0);
    EXPECT_EQ(Get(*h, "ON"), r.on);
    EXPECT_EQ(Get(*h, "VEL"), r.velocity);
  }
  h->Stop();

  auto pitch = Add("TMIDIReceiveInterface", 5, 1);
  pitch->Start();
  Backend().Play(0, {Msg(0xE0, 0x00, 0x40)});
  ASSERT_GT(UntilPresented(*pitch), 0);
  // 0x40 * 128 + 0x00 = 8192.
  EXPECT_EQ(Get(*pitch, "PTCH"), 8192);
  pitch->Stop();
}

TEST_F(Midi, FiltersTakeTheChannelAndDataPinsAsTheCircuitSetsThem) {
  auto h = Add("TMIDIReceiveInterface", 2, 1, [](TMIDIInterface& d) {
    d.Port()->SetChannelFilter(true);
    d.Port()->SetDataFilter(true);
    // Rebuilding makes the filtering CHN and CTL pins circuit inputs, so Set can drive them.
    d.RebuildPinList();
  });
  Set(*h, "CHN", 3);
  Set(*h, "CTL", 7);
  h->Start();
  h->Exchange();  // the filter values are published with the cycle
  // Only 0xB3 7 3 passes. 0xB4 is on channel 4, 0xB3 8 2 has controller 8, and 0x93 is a note-on,
  // which a control-change port rejects.
  Backend().Play(0, {Msg(0xB4, 7, 1), Msg(0xB3, 8, 2), Msg(0xB3, 7, 3), Msg(0x93, 7, 4)});
  EXPECT_EQ(Dev(*h).Port()->QueuedCount(), 1);
  ASSERT_GT(UntilPresented(*h), 0);
  EXPECT_EQ(Get(*h, "VAL"), 3);
  Set(*h, "CHN", 4);
  h->Exchange();
  Backend().Play(0, {Msg(0xB4, 7, 5)});
  // The earlier message was taken from the queue when it was presented, so a count of 1 is the new
  // message alone.
  EXPECT_EQ(Dev(*h).Port()->QueuedCount(), 1) << "channel 4 passes once the circuit says 4";
  h->Stop();
}

TEST_F(Midi, OthersReceivePortTakesOnlyItsOwnStatus) {
  auto position = Add("TMIDIReceiveInterface", 14, 1);
  auto clock = Add("TMIDIReceiveInterface", 7, 1);
  position->Start();
  clock->Start();
  // The position port takes 0xF2, the clock port takes 0xF8, and 0xFA matches neither port.
  Backend().Play(0, {Msg(0xF8), Msg(0xF2, 0x10, 0x02), Msg(0xFA)});
  EXPECT_EQ(Dev(*position).Port()->QueuedCount(), 1);
  EXPECT_EQ(Dev(*clock).Port()->QueuedCount(), 1);
  ASSERT_GT(UntilPresented(*position), 0);
  // Song position is the second data byte times 128 plus the first: 2 * 128 + 0x10 = 272.
  EXPECT_EQ(Get(*position, "POS"), 2 * 128 + 0x10);
  position->Stop();
  clock->Stop();
}

// Timing clock alone brings 48 messages a second; a queue that nobody empties keeps the newest.
TEST_F(Midi, ReceiveQueueKeepsTheNewestThousand) {
  auto h = Add("TMIDIReceiveInterface", 2, 1);
  h->Start();
  std::vector<uint32_t> flood;
  // Each message encodes its index as CTL * 128 + VAL, so the oldest kept message reveals how many
  // were dropped. With 1500 sent and 500 kept first, the queue holds the newest 1000.
  for (int i = 0; i < 1500; ++i) flood.push_back(Msg(0xB0, uint8_t(i / 128), uint8_t(i % 128)));
  Backend().Play(0, flood);
  EXPECT_EQ(Dev(*h).Port()->QueuedCount(), TMidiPort::QueueLimit);
  ASSERT_GT(UntilPresented(*h), 0);
  EXPECT_EQ(Dev(*h).Port()->Pins[1]->Value * 128 + Get(*h, "VAL"), 500) << "the oldest kept";
  h->Stop();
  // Stopping does not clear the queue: presentation removed one message, and the rest stay until
  // the next Start.
  EXPECT_EQ(Dev(*h).Port()->QueuedCount(), TMidiPort::QueueLimit - 1);
  h->Start();
  EXPECT_EQ(Dev(*h).Port()->QueuedCount(), 0) << "a run starts with an empty queue";
  h->Stop();
}

TEST_F(Midi, ReceiveDevicesShareAnInputThatClosesAfterTheLastOfThem) {
  auto a = Add("TMIDIReceiveInterface", 2, 1);
  auto b = Add("TMIDIReceiveInterface", 2, 1);
  // a and b both select input 0, and other selects input 1. The log shows input 0 opened and
  // started once, for both devices.
  auto other = Add("TMIDIReceiveInterface", 2, 2);
  a->Start();
  b->Start();
  other->Start();
  EXPECT_EQ(Backend().Log(), (QStringList{"open in 0", "start in 0", "open in 1", "start in 1"}));
  Backend().Play(0, {Msg(0xB0, 1, 1)});
  Backend().Play(1, {Msg(0xB0, 2, 2), Msg(0xB0, 2, 3)});
  EXPECT_EQ(Dev(*a).Port()->QueuedCount(), 1);
  EXPECT_EQ(Dev(*b).Port()->QueuedCount(), 1);
  EXPECT_EQ(Dev(*other).Port()->QueuedCount(), 2) << "input 1 reaches only its own device";
  a->Stop();
  EXPECT_EQ(Backend().OpenInputs(), 2) << "b still uses input 0";
  Backend().Play(0, {Msg(0xB0, 1, 4)});
  EXPECT_EQ(Dev(*a).Port()->QueuedCount(), 1) << "nothing reaches a device that closed";
  EXPECT_EQ(Dev(*b).Port()->QueuedCount(), 2);
  b->Stop();
  other->Stop();
  // mid(4) skips the four opening entries. Input 0 closes only with b, its last user.
  EXPECT_EQ(Backend().Log().mid(4), (QStringList{"stop in 0", "close in 0", "stop in 1",
                                                 "close in 1"}));
  EXPECT_EQ(MidiAdministrator()->InputUsers(), 0);
}

TEST_F(Midi, SendDevicesShareAnOutput) {
  auto a = Add("TMIDIInterface", 3, 2);
  auto b = Add("TMIDIInterface", 4, 2);
  for (auto* h : {a.get(), b.get()})
    for (int32_t i = 0; i < 3; ++i) h->Bench.Set(i, 0);  // CHN, data, clock low: sends once
  a->Start();
  b->Start();
  a->Exchange();
  b->Exchange();
  a->Stop();
  EXPECT_EQ(Backend().OpenOutputs(), 1);
  b->Stop();
  // Both devices select output 1, yet it is opened once and closed only after the second device
  // stops.
  EXPECT_EQ(Backend().Log(), (QStringList{"open out 1", "close out 1"}));
  EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{1, Msg(0xC0)}, {1, Msg(0xD0)}}));
}

// The thru device joins input 2 to output 1 for the run; no cycle runs.
TEST_F(Midi, ThruPassesAnInputToAnOutputWithoutTheCircuit) {
  // Selection 2 is input 1, and SecondDevice 1 is output 0. The thru device has no pins, so the
  // circuit plays no part.
  auto thru = Add("TMIDIThruInterface", 0, 2, [](TMIDIInterface& d) { d.SecondDevice = 1; });
  EXPECT_EQ(thru->Device().PinCount(), 0);
  thru->Start();
  Backend().Play(1, {Msg(0x90, 60, 1), Msg(0xF8)});
  Backend().Play(0, {Msg(0x90, 61, 1)});
  thru->Stop();
  Backend().Play(1, {Msg(0x90, 62, 1)});
  // Input 1 passes everything, timing clock included. Input 0 is not joined, and after Stop
  // nothing passes.
  EXPECT_EQ(Backend().Sent(), (std::vector<TSent>{{0, Msg(0x90, 60, 1)}, {0, Msg(0xF8)}}));
  // The input is opened and started before the output opens. On stop the input is stopped and
  // closed before the output closes.
  EXPECT_EQ(Backend().Log(), (QStringList{"open in 1", "start in 1", "open out 0", "stop in 1",
                                          "close in 1", "close out 0"}));
}

// A message arriving while devices on its input start and stop reaches only open ports, and no
// queue grows past its limit.
TEST_F(Midi, InputsCloseSafelyWhileMessagesArrive) {
  // The flood delivers timing clock to input 0 while the rounds run. Delivered() counts what
  // reached the backend, which the final check needs to be positive.
  TFakeMidiBackend::TFlood flood(Backend(), 0, Msg(0xF8));
  for (int round = 0; round < 20; ++round) {
    auto a = Add("TMIDIReceiveInterface", 7, 1);
    auto b = Add("TMIDIReceiveInterface", 7, 1);
    a->Start();
    b->Start();
    a->Exchange(3);
    b->Exchange(3);
    a->Stop();
    // A snapshot taken right after Stop. The 1 ms sleep below gives the flood time to deliver
    // more, and the counts must not move.
    const int32_t kept = Dev(*a).Port()->QueuedCount();
    b->Exchange(3);
    b->Stop();
    const int32_t keptB = Dev(*b).Port()->QueuedCount();
    QThread::msleep(1);
    EXPECT_EQ(Dev(*a).Port()->QueuedCount(), kept);
    EXPECT_EQ(Dev(*b).Port()->QueuedCount(), keptB);
    EXPECT_LE(keptB, TMidiPort::QueueLimit);
  }
  EXPECT_GT(flood.Delivered(), 0);
}

TEST_F(Midi, RecordKeepsKindFiltersNameAndSecondDevice) {
  auto h = Add("TMIDIReceiveInterface", 2, 2, [](TMIDIInterface& d) {
    d.Name = QStringLiteral("Keyboard");
    d.Port()->SetChannelFilter(true);
    d.RebuildPinList();
  });
  // Kind, second device, channel filter, data filter close the record.
  EXPECT_TRUE(h->Bench.Record().endsWith(Hex("02 02 02 00 09 08")));
  auto copy = h->RoundTrip();
  auto& d = dynamic_cast<TMIDIInterface&>(*copy->Device);
  EXPECT_EQ(d.Name, "Keyboard");
  EXPECT_EQ(d.MessageKind, 2);
  EXPECT_EQ(d.BaseAddress, 2);
  ASSERT_NE(dynamic_cast<TMidiReceiveControlChangePort*>(d.Port()), nullptr);
  EXPECT_TRUE(d.Port()->ChannelFilter);
  EXPECT_FALSE(d.Port()->DataFilter);
  // With the channel filter on, the channel pin is a circuit input.
  EXPECT_EQ(d.Port()->Pins[0]->Direction, 1) << "a filtering channel pin is a circuit input";
  EXPECT_EQ(d.Port()->Pins[1]->Direction, 0) << "the control pin shows what arrived";

  auto thru = Add("TMIDIThruInterface", 0, 1, [](TMIDIInterface& t) { t.SecondDevice = 2; });
  EXPECT_TRUE(thru->Bench.Record().endsWith(Hex("02 00 02 02")));
  auto thruCopy = thru->RoundTrip();
  EXPECT_EQ(dynamic_cast<TMIDIInterface&>(*thruCopy->Device).SecondDevice, 2);

  // The reader must reject an unknown kind with EReadError rather than build a device from it.
  QByteArray damaged = h->Bench.Record();
  damaged[damaged.size() - 5] = char(15);  // kind 15 does not exist
  auto reader = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
  TMemoryStream stream(damaged);
  TReader r(stream);
  EXPECT_THROW(reader->ReadData(stream, r, CurrentFormatVersion), EReadError);
}

TEST_F(Midi, AnOlderRecordReadsBackAsARunLeavesIt) {
  // The device number held by the device only, as records written before it reached the port.
  auto h = Add("TMIDIInterface", 2, 2);
  // Before any run, only the device holds the number 2, and the port reads 0.
  ASSERT_EQ(Dev(*h).Port()->BaseAddress, 0);
  auto copy = h->RoundTrip();
  EXPECT_EQ(copy->Device->Ports[0]->BaseAddress, 2);
  TComponentBench read(std::move(copy));
  const QByteArray stored = read.Record();
  read.Start();
  read.Step();
  read.Stop();
  // A record read back from the older layout must write the same bytes before and after a start,
  // step and stop. Hex strings give a readable diff on failure.
  EXPECT_EQ(read.Record().toHex(' ').toStdString(), stored.toHex(' ').toStdString());
}

TEST_F(Midi, IniKeysNameTheSelectedDevices) {
  struct Row {
    const char* cls;
    const char* in;
    const char* out;
  } rows[] = {{"TMIDIInterface", nullptr, "2"},
              {"TMIDIReceiveInterface", "2", nullptr},
              {"TMIDIThruInterface", "2", "1"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls);
    TIniSection ini(QStringLiteral("1.MIDI-1"));
    auto h = Add(r.cls, 0, 2, [](TMIDIInterface& d) { d.SecondDevice = 1; });
    ini.Save(h->Device());
    EXPECT_EQ(ini.Text("Name"), h->Device().Name);
    EXPECT_EQ(ini.Text("MIDIIN"), r.in ? QString::fromLatin1(r.in) : QString());
    EXPECT_EQ(ini.Text("MIDIOUT"), r.out ? QString::fromLatin1(r.out) : QString());
    auto fresh = NewDevice(QString::fromLatin1(r.cls));
    ini.Load(*fresh);
    EXPECT_EQ(fresh->BaseAddress, 2);
    // SecondDevice survives the reload only for thru. The other classes load 0.
    EXPECT_EQ(static_cast<TMIDIInterface&>(*fresh).SecondDevice,
              QLatin1String(r.cls) == QLatin1String("TMIDIThruInterface") ? 1 : 0);
  }
}

TEST_F(Midi, DialogChoosesInputKindAndFilters) {
  // A third input whose name the combo shows cut to 31 characters.
  Backend().Inputs << QStringLiteral("A very long MIDI input device name beyond the field");
  auto h = Add("TMIDIReceiveInterface", 0, 0);
  QStringList inputs;
  bool dataRowForPitch = true;
  QString dataCaption;
  const int32_t result = h->Configure([&](TDefault_Dlg* dialog) {
    auto& rows = dialog->Props->Props;
    // Rows 2, 3, 5 and 6 are the input, kind, channel-filter and data-filter rows.
    auto* input = dynamic_cast<TComboProp*>(rows[2].get());
    auto* kind = dynamic_cast<TComboProp*>(rows[3].get());
    auto* channel = dynamic_cast<TCheckProp*>(rows[5].get());
    auto* data = dynamic_cast<TCheckProp*>(rows[6].get());
    ASSERT_TRUE(input && kind && channel && data);
    for (int i = 0; i < input->Ed()->Combo->count(); ++i) inputs << input->Ed()->Combo->itemText(i);
    // Entry 2 is the second fake input, which becomes BaseAddress 2 and, after OK, the port's
    // address too.
    input->Ed()->Combo->setCurrentIndex(2);
    kind->Ed()->Combo->setCurrentIndex(5);  // Pitchwheel: channel filter only
    dataRowForPitch = data->Visible();
    kind->Ed()->Combo->setCurrentIndex(2);  // Control Change
    dataCaption = data->Caption;
    channel->Ed()->Check->setChecked(true);
    dialog->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(inputs, (QStringList{"Kein", "Fake MIDI In 1", "Fake MIDI In 2",
                                 "A very long MIDI input device n"}));
  EXPECT_FALSE(dataRowForPitch);
  EXPECT_EQ(dataCaption, "Control");
  TMIDIInterface& d = Dev(*h);
  EXPECT_EQ(d.BaseAddress, 2);
  EXPECT_EQ(d.Port()->BaseAddress, 2) << "the port carries the chosen device, as a run does";
  EXPECT_EQ(d.MessageKind, 2);
  EXPECT_TRUE(d.Port()->ChannelFilter);
  EXPECT_FALSE(d.Port()->DataFilter);
  // Only CHN became a circuit input, because the data filter stayed off.
  EXPECT_EQ(h->Hardware().InputCount, 1) << "only the filtering CHN is a circuit input";

  // Cancel after choosing another kind gives the kind back; a device beyond the list keeps its
  // number when the user does not pick one.
  d.BaseAddress = 9;
  h->Configure([](TDefault_Dlg* dialog) {
    dynamic_cast<TComboProp*>(dialog->Props->Props[3].get())->Ed()->Combo->setCurrentIndex(8);
    dialog->Button1->click();
  });
  EXPECT_EQ(Dev(*h).MessageKind, 2);
  ASSERT_NE(dynamic_cast<TMidiReceiveControlChangePort*>(Dev(*h).Port()), nullptr);
  h->Configure([](TDefault_Dlg* dialog) { dialog->OKBtn->click(); });
  EXPECT_EQ(Dev(*h).BaseAddress, 9);
}

// The real MIDI system, where this machine has one: a virtual output and input of a peer,
// reached through the RtMidi backend by the devices of a run.
TEST(MidiRtMidi, LoopThroughVirtualPorts) {
  // The test needs the ALSA sequencer device and is skipped without it.
  if (!QFile::exists(QStringLiteral("/dev/snd/seq")))
    GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine";
  RegisterTestDevices();
  TMidiLoopPeer peer;
  ASSERT_TRUE(peer.Valid()) << "the peer's virtual ports did not open";
  // The previous backend is kept and restored at the end, after the administrator is freed.
  auto previous = InstallMidiBackend(NewRtMidiBackend());
  CreateMidiAdministrator();
  ListMidiDevices();
  auto find = [](const QStringList& list, const char* name) {
    // The search starts at 1 to skip "Kein" and returns the list index, which is the selection
    // number Add expects.
    for (int32_t i = 1; i < list.size(); ++i)
      if (list[i].contains(QLatin1String(name))) return i;
    return -1;
  };
  const int32_t in = find(MidiInDevices, TMidiLoopPeer::OutName);
  const int32_t out = find(MidiOutDevices, TMidiLoopPeer::InName);
  EXPECT_GT(in, 0) << MidiInDevices.join(", ").toStdString();
  EXPECT_GT(out, 0) << MidiOutDevices.join(", ").toStdString();
  if (in > 0 && out > 0) {
    auto receive = Add("TMIDIReceiveInterface", 2, in);
    auto send = Add("TMIDIInterface", 7, out);
    receive->Start();
    send->Start();
    peer.Send(Msg(0xB5, 7, 99));
    TMidiPort& port = *Dev(*receive).Port();
    // Waits up to 400 * 5 ms for the peer's control change to cross the real sequencer.
    for (int i = 0; i < 400 && port.QueuedCount() == 0; ++i) QThread::msleep(5);
    EXPECT_EQ(port.QueuedCount(), 1);
    send->Exchange();  // the clock is low: one timing clock goes out
    for (int i = 0; i < 400 && peer.Received().empty(); ++i) QThread::msleep(5);
    EXPECT_EQ(peer.Received(), (std::vector<uint32_t>{Msg(0xF8)}));
    send->Stop();
    receive->Stop();
  }
  FreeMidiAdministrator();
  InstallMidiBackend(std::move(previous));
}

}  // namespace
