// "Oldaapi32.dll", the Open Layers data-acquisition library, with a model of two boards.
// Every call is logged with its input arguments; an out-argument gets the model's answer unless
// the test scripted one under the call's name.
//
// The model: boards "DT9812(00)" (driver "DT9812", handle 1) and "DT9805(00)" ("DT9805",
// handle 2), reported in this order through the caller's callback; any other name opens
// nothing. Subsystem handles are 100 * board + 10 * type + element. Converters have 16 bits in
// straight binary (encoding 200) over -10 .. 10 V unless a range is set; each A/D channel reads
// the code last written to the D/A channel of its number on the same board (the middle code,
// 0 V, before any write), each
// digital input port what the digital output port of its number last wrote; the counter counts
// one event per read.
// Scripts: "olDaEnumBoards" the number of boards reported (the model's names after the first
// two: "Board n"), "enum ignores stop" non-zero to go on calling after the callback said stop,
// "name fill" a byte that makes every name 1000 such bytes long; "olDaGetChannelRange" its
// result (non-zero: an error); "olDaGetSingleValue.<subsystem handle>" and
// "olDaReadEvents.<subsystem handle>" that subsystem's reading and count.
#include <cstdint>
#include <map>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

using TProc = int32_t (*)(const char*, const char*, void*);

struct TRange {
  double Max = 10, Min = -10;
};

struct TModel {
  std::map<uint32_t, TRange> Ranges;                             // per subsystem
  std::map<std::pair<uint32_t, uint32_t>, TRange> ChannelRanges;  // per subsystem, channel
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> Written;      // per board*10+type, channel
  std::map<uint32_t, uint32_t> Events;
};

TModel& Model() {
  static TModel model;
  return model;
}

int Callbacks = 0;

// The board of a subsystem handle, and its type.
uint32_t BoardOf(uint32_t ss) { return ss / 100; }
uint32_t TypeOf(uint32_t ss) { return ss / 10 % 10; }

}  // namespace

extern "C" int32_t olDaEnumBoards(TProc proc, void* record) {
  FAKE_LOG("olDaEnumBoards");
  const long long count = fake::FakeAnswer("olDaEnumBoards", 2);
  const bool ignoreStop = fake::FakeAnswer("enum ignores stop", 0) != 0;
  const int fill = int(fake::FakeAnswer("name fill", 0));
  // A safety net: the driver's own bound is what the tests check.
  for (long long n = 1; n <= count && n <= 100000; ++n) {
    std::string name = n == 1 ? "DT9812(00)" : n == 2 ? "DT9805(00)" : "Board " + std::to_string(n);
    std::string driver = n == 1 ? "DT9812" : n == 2 ? "DT9805" : "Driver";
    if (fill) name = driver = std::string(1000, char(fill));
    ++Callbacks;
    if (!proc(name.c_str(), driver.c_str(), record) && !ignoreStop) break;
  }
  return 0;
}

extern "C" int32_t olDaInitialize(const char* name, uint32_t* board) {
  FAKE_LOG("olDaInitialize", name);
  const std::string n = name ? name : "";
  *board = n == "DT9812(00)" ? 1 : n == "DT9805(00)" ? 2 : 0;
  fake::FakeOut("olDaInitialize", board);
  return *board ? 0 : 1;
}

extern "C" int32_t olDaTerminate(uint32_t board) { return fake::Logged("olDaTerminate", board); }

extern "C" int32_t olDaGetDASS(uint32_t board, int32_t type, uint32_t element, uint32_t* ss) {
  FAKE_LOG("olDaGetDASS", board, type, element);
  *ss = 100 * board + 10 * uint32_t(type) + element;
  fake::FakeOut("olDaGetDASS", ss);
  return 0;
}

extern "C" int32_t olDaReleaseDASS(uint32_t ss) { return fake::Logged("olDaReleaseDASS", ss); }

extern "C" int32_t olDaGetSingleValue(uint32_t ss, uint32_t* value, uint32_t channel,
                                      double gain) {
  FAKE_LOG("olDaGetSingleValue", ss, channel, gain);
  // A/D (type 0) reads the D/A (type 1), digital input (2) the digital output (3).
  const uint32_t source = BoardOf(ss) * 10 + TypeOf(ss) + 1;
  const auto written = Model().Written.find({source, channel});
  const bool analog = TypeOf(ss) == 0;
  *value = written != Model().Written.end() ? written->second : analog ? 0x8000 : 0;
  fake::FakeOut(fake::OwnKey("olDaGetSingleValue", ss), value);
  return 0;
}

extern "C" int32_t olDaPutSingleValue(uint32_t ss, uint32_t value, uint32_t channel,
                                      double gain) {
  FAKE_LOG("olDaPutSingleValue", ss, value, channel, gain);
  Model().Written[{BoardOf(ss) * 10 + TypeOf(ss), channel}] = value;
  return 0;
}

extern "C" int32_t olDaSetDataFlow(uint32_t ss, uint32_t flow) {
  return fake::Logged("olDaSetDataFlow", ss, flow);
}

extern "C" int32_t olDaConfig(uint32_t ss) { return fake::Logged("olDaConfig", ss); }

extern "C" int32_t olDaSetRange(uint32_t ss, double max, double min) {
  FAKE_LOG("olDaSetRange", ss, max, min);
  Model().Ranges[ss] = {max, min};
  return 0;
}

extern "C" int32_t olDaGetRange(uint32_t ss, double* max, double* min) {
  FAKE_LOG("olDaGetRange", ss);
  const TRange r = Model().Ranges[ss];
  *max = r.Max;
  *min = r.Min;
  return 0;
}

extern "C" int32_t olDaSetChannelRange(uint32_t ss, uint32_t channel, double max, double min) {
  FAKE_LOG("olDaSetChannelRange", ss, channel, max, min);
  Model().ChannelRanges[{ss, channel}] = {max, min};
  return 0;
}

extern "C" int32_t olDaGetChannelRange(uint32_t ss, uint32_t channel, double* max,
                                       double* min) {
  FAKE_LOG("olDaGetChannelRange", ss, channel);
  const int32_t result = int32_t(fake::FakeAnswer("olDaGetChannelRange", 0));
  if (result != 0) return result;
  const TRange r = Model().ChannelRanges[{ss, channel}];
  *max = r.Max;
  *min = r.Min;
  return 0;
}

extern "C" int32_t olDaGetEncoding(uint32_t ss, int32_t* encoding) {
  FAKE_LOG("olDaGetEncoding", ss);
  *encoding = 200;
  fake::FakeOut("olDaGetEncoding", encoding);
  return 0;
}

extern "C" int32_t olDaGetResolution(uint32_t ss, int32_t* resolution) {
  FAKE_LOG("olDaGetResolution", ss);
  *resolution = 16;
  fake::FakeOut("olDaGetResolution", resolution);
  return 0;
}

#define FAKE_SETTING(name)                      \
  extern "C" int32_t name(uint32_t ss, uint32_t value) { \
    FAKE_LOG(#name, ss, value);                 \
    return 0;                                   \
  }
FAKE_SETTING(olDaSetCTMode)
FAKE_SETTING(olDaSetClockSource)
FAKE_SETTING(olDaSetGateType)
FAKE_SETTING(olDaSetCascadeMode)
FAKE_SETTING(olDaSetPulseType)
FAKE_SETTING(olDaSetMeasureStartEdge)
FAKE_SETTING(olDaSetMeasureStopEdge)

extern "C" int32_t olDaSetClockFrequency(uint32_t ss, double frequency) {
  return fake::Logged("olDaSetClockFrequency", ss, frequency);
}

extern "C" int32_t olDaSetPulseWidth(uint32_t ss, double width) {
  return fake::Logged("olDaSetPulseWidth", ss, width);
}

extern "C" int32_t olDaReadEvents(uint32_t ss, uint32_t* count) {
  FAKE_LOG("olDaReadEvents", ss);
  *count = ++Model().Events[ss];
  fake::FakeOut(fake::OwnKey("olDaReadEvents", ss), count);
  return 0;
}

extern "C" int32_t olDaStart(uint32_t ss) { return fake::Logged("olDaStart", ss); }

extern "C" int32_t olDaStop(uint32_t ss) { return fake::Logged("olDaStop", ss); }

// In the library's call table; no device calls them.
extern "C" int32_t olDaSetChannelListEntry(uint32_t ss, uint32_t entry, uint32_t channel) {
  return fake::Logged("olDaSetChannelListEntry", ss, entry, channel);
}
extern "C" int32_t olDaSetChannelListSize(uint32_t ss, uint32_t size) {
  return fake::Logged("olDaSetChannelListSize", ss, size);
}

// Forgets the boards' state (a test's fresh start); answers 0.
extern "C" int Fake_ResetBoards() {
  Model() = TModel{};
  Callbacks = 0;
  return 0;
}
// How often the enumeration called the driver's callback since the last reset.
extern "C" int Fake_Callbacks() { return Callbacks; }

KAL_FAKE_CONTROL_EXPORTS
