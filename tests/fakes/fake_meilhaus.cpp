// The Meilhaus libraries, one fake per file, built from this source with the library's define:
// ME4000 ("ME4000.dll"), ME8100, ME1000, ME1400, ME9X ("ME9x_32.dll"), ME630. Every call is
// logged with its input arguments; a result argument gets the card model's answer unless the
// test scripted one under the call's name.
//
// The card model, per card number: each digital port (and the ME-630's relay word, TTL and
// opto bytes) reads back what was last written to it; the ME-4600's analog input k reads the
// volts last written to analog output k mod 4 (an output's digit is volts / 10 V * 32767, an
// input's the volts over the full scale of its range constant, 2.5 V or 10 V, every range taken
// as +/-); an 8254 counter holds the value last loaded and counts down by one at every read.
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "tests/fakes/fake_library.h"

namespace {

struct TCard {
  std::map<int, int64_t> Ports;
  std::map<int, uint16_t> Counters;
  int16_t Outputs[4] = {};
};

std::map<int, TCard>& Cards() {
  static std::map<int, TCard> cards;
  return cards;
}

template <class T>
void ReadPort(const char* name, int card, int port, T* value) {
  if (!value) return;
  *value = T(Cards()[card].Ports[port]);
  fake::FakeOut(name, value);
}

[[maybe_unused]] int CounterWrite(const char* name, int card, int counter, int mode,
                                  uint16_t value) {
  FAKE_LOG(name, card, counter, mode, value);
  Cards()[card].Counters[counter] = value;
  return 0;
}

[[maybe_unused]] int CounterRead(const char* name, int card, int counter, int32_t* count) {
  FAKE_LOG(name, card, counter);
  uint16_t& held = Cards()[card].Counters[counter];
  if (count) *count = held;
  --held;
  fake::FakeOut(name, count);
  return 0;
}

}  // namespace

#ifdef ME4000
// The full scale of a range constant: 2.5 V or 10 V (the model takes every range as +/-).
double FullScale(int range) { return range == 0x20202 || range == 0x20204 ? 2.5 : 10.0; }

int16_t ToDigit(double volts, double fullScale) {
  return int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, volts / fullScale)) * 32767));
}

extern "C" int me4000AISingle(int card, int channel, int range, int mode, int trigger,
                              int triggerEdge, int timeout, int16_t* digit) {
  FAKE_LOG("me4000AISingle", card, channel, range, mode, trigger, triggerEdge, timeout);
  const double volts = Cards()[card].Outputs[(channel % 4 + 4) % 4] / 3276.7;
  if (digit) *digit = ToDigit(volts, FullScale(range));
  fake::FakeOut("me4000AISingle", digit);
  return 0;
}

extern "C" int me4000AIDigitToVolt(int16_t digit, int range, double* volts) {
  FAKE_LOG("me4000AIDigitToVolt", digit, range);
  if (volts) *volts = double(digit) / 32767 * FullScale(range);
  fake::FakeOut("me4000AIDigitToVolt", volts);
  return 0;
}

extern "C" int me4000AOVoltToDigit(double volts, int16_t* digit) {
  FAKE_LOG("me4000AOVoltToDigit", volts);
  if (digit) *digit = ToDigit(volts, 10.0);
  fake::FakeOut("me4000AOVoltToDigit", digit);
  return 0;
}

extern "C" int me4000AOSingle(int card, int channel, int mode, int trigger, int timeout,
                              int16_t digit) {
  FAKE_LOG("me4000AOSingle", card, channel, mode, trigger, timeout, digit);
  if (channel >= 0 && channel < 4) Cards()[card].Outputs[channel] = digit;
  return 0;
}

extern "C" int me4000DIOConfig(int card, int port, int direction) {
  FAKE_LOG("me4000DIOConfig", card, port, direction);
  return 0;
}

extern "C" int me4000DIOGetByte(int card, int port, uint8_t* value) {
  FAKE_LOG("me4000DIOGetByte", card, port);
  ReadPort("me4000DIOGetByte", card, port, value);
  return 0;
}

extern "C" int me4000DIOSetByte(int card, int port, uint8_t value) {
  FAKE_LOG("me4000DIOSetByte", card, port, int(value));
  Cards()[card].Ports[port] = value;
  return 0;
}

extern "C" int me4000CntWrite(int card, int counter, int mode, uint16_t value) {
  return CounterWrite("me4000CntWrite", card, counter, mode, value);
}

extern "C" int me4000CntRead(int card, int counter, int32_t* count) {
  return CounterRead("me4000CntRead", card, counter, count);
}
#endif

#ifdef ME8100
extern "C" int me8100EnableInt(int card) {
  FAKE_LOG("me8100EnableInt", card);
  return 0;
}

extern "C" int me8100DisableInt(int card) {
  FAKE_LOG("me8100DisableInt", card);
  return 0;
}

extern "C" int me8100DIGetWord(int card, int port, int32_t* value) {
  FAKE_LOG("me8100DIGetWord", card, port);
  ReadPort("me8100DIGetWord", card, port, value);
  return 0;
}

extern "C" int me8100DOSetWord(int card, int port, uint16_t value) {
  FAKE_LOG("me8100DOSetWord", card, port, value);
  Cards()[card].Ports[port] = value;
  return 0;
}

extern "C" int me8100SetSinkSourceMode(int card, int port, int mode) {
  FAKE_LOG("me8100SetSinkSourceMode", card, port, mode);
  return 0;
}

extern "C" int me8100DIOSetTristateON(int card, int port) {
  FAKE_LOG("me8100DIOSetTristateON", card, port);
  return 0;
}

extern "C" int me8100DIOSetTristateOFF(int card, int port) {
  FAKE_LOG("me8100DIOSetTristateOFF", card, port);
  return 0;
}

extern "C" int me8100CntWrite(int card, int counter, int mode, uint16_t value) {
  return CounterWrite("me8100CntWrite", card, counter, mode, value);
}

extern "C" int me8100CntRead(int card, int counter, int32_t* count) {
  return CounterRead("me8100CntRead", card, counter, count);
}
#endif

#ifdef ME1000
extern "C" int me1000DIGetLong(int card, int port, uint32_t* value) {
  FAKE_LOG("me1000DIGetLong", card, port);
  ReadPort("me1000DIGetLong", card, port, value);
  return 0;
}

extern "C" int me1000DOSetLong(int card, int port, uint32_t value) {
  FAKE_LOG("me1000DOSetLong", card, port, value);
  Cards()[card].Ports[port] = value;
  return 0;
}

extern "C" int me1000DIOSetPortDirection(int card, int port, int direction) {
  FAKE_LOG("me1000DIOSetPortDirection", card, port, direction);
  return 0;
}
#endif

#ifdef ME1400
extern "C" int me1400EnableInt(int card) {
  FAKE_LOG("me1400EnableInt", card);
  return 0;
}

extern "C" int me1400DisableInt(int card) {
  FAKE_LOG("me1400DisableInt", card);
  return 0;
}

extern "C" int me1400DIOSetPortDirection(int card, int port, int direction) {
  FAKE_LOG("me1400DIOSetPortDirection", card, port, direction);
  return 0;
}

extern "C" int me1400DIGetByte(int card, int port, int32_t* value) {
  FAKE_LOG("me1400DIGetByte", card, port);
  ReadPort("me1400DIGetByte", card, port, value);
  return 0;
}

extern "C" int me1400DOSetByte(int card, int port, uint8_t value) {
  FAKE_LOG("me1400DOSetByte", card, port, int(value));
  Cards()[card].Ports[port] = value;
  return 0;
}

extern "C" int me1400CntWrite(int card, int counter, int mode, uint16_t value) {
  return CounterWrite("me1400CntWrite", card, counter, mode, value);
}

extern "C" int me1400CntRead(int card, int counter, int32_t* count) {
  return CounterRead("me1400CntRead", card, counter, count);
}

extern "C" int me1400CntInitSrc(int card, int counter, int source) {
  FAKE_LOG("me1400CntInitSrc", card, counter, source);
  return 0;
}
#endif

#ifdef ME9X
extern "C" int me94DisableInt(int card) {
  FAKE_LOG("me94DisableInt", card);
  return 0;
}

extern "C" int me96DisableInt(int card) {
  FAKE_LOG("me96DisableInt", card);
  return 0;
}

extern "C" int me94DIGetByte(int card, int port, int32_t* value) {
  FAKE_LOG("me94DIGetByte", card, port);
  ReadPort("me94DIGetByte", card, port, value);
  return 0;
}

extern "C" int me96DIGetByte(int card, int port, int32_t* value) {
  FAKE_LOG("me96DIGetByte", card, port);
  ReadPort("me96DIGetByte", card, port, value);
  return 0;
}

extern "C" int me95DOSetByte(int card, int port, uint8_t value) {
  FAKE_LOG("me95DOSetByte", card, port, int(value));
  Cards()[card].Ports[port] = value;
  return 0;
}

extern "C" int me96DOSetByte(int card, int port, uint8_t value) {
  FAKE_LOG("me96DOSetByte", card, port, int(value));
  Cards()[card].Ports[port] = value;
  return 0;
}
#endif

#ifdef ME630
// The card's relay word, TTL byte and opto byte under ports 0, 1 and 2.
extern "C" int _me630DIGetTTLByte(int card, int32_t* value) {
  FAKE_LOG("_me630DIGetTTLByte", card);
  ReadPort("_me630DIGetTTLByte", card, 1, value);
  return 0;
}

extern "C" int _me630DIGetOptoByte(int card, int32_t* value) {
  FAKE_LOG("_me630DIGetOptoByte", card);
  ReadPort("_me630DIGetOptoByte", card, 2, value);
  return 0;
}

extern "C" int _me630DOSetRelayWord(int card, uint16_t value) {
  FAKE_LOG("_me630DOSetRelayWord", card, value);
  Cards()[card].Ports[0] = value;
  return 0;
}

extern "C" int _me630DIGetRelayWord(int card, uint16_t* value) {
  FAKE_LOG("_me630DIGetRelayWord", card);
  ReadPort("_me630DIGetRelayWord", card, 0, value);
  return 0;
}
#endif

// Forgets the cards' state (a test's Reset, with Fake_Reset for the log).
extern "C" int Fake_ResetBoards() {
  Cards().clear();
  return 0;
}

KAL_FAKE_CONTROL_EXPORTS
