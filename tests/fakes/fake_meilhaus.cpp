// The Meilhaus libraries, one fake per file, built from this source with the library's define:
// ME4000 ("ME4000.dll"), ME8100, ME1000, ME1400, ME9X ("ME9x_32.dll"), ME630. Every call is
// logged with its input arguments; a result argument gets the card model's answer unless the
// test scripted one under the call's name, or for one card under "<name>.<card>" (a counter's
// count under "<name>.<card>.<counter>"), so that cards tell apart.
//
// The card model, per card number: each digital port (and the ME-630's relay word, TTL and
// opto bytes) reads back what was last written to it; the ME-4600's analog input k reads the
// volts last written to analog output k mod 4 (an output's digit is volts / 10 V * 32767, an
// input's the volts over the full scale of its range constant, 2.5 V or 10 V, every range taken
// as +/-); an 8254 counter holds the value last loaded and counts down by one at every read.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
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

// A logged read of a card's port into value (the script's answer first).
template <class T>
int GetPort(const char* name, int card, int port, T* value, bool logPort = true) {
  if (logPort)
    FAKE_LOG(name, card, port);
  else
    FAKE_LOG(name, card);
  if (value) {
    *value = T(Cards()[card].Ports[port]);
    fake::FakeOut(fake::OwnKey(name, card), value);
  }
  return 0;
}

// A logged write of a card's port.
template <class T>
int SetPort(const char* name, int card, int port, T value) {
  FAKE_LOG(name, card, port, value);
  Cards()[card].Ports[port] = value;
  return 0;
}

[[maybe_unused]] int CounterWrite(const char* name, int card, int counter, int mode,
                                  uint16_t value) {
  FAKE_LOG(name, card, counter, mode, value);
  Cards()[card].Counters[counter] = value;
  return 0;
}

[[maybe_unused]] int CounterRead(const char* name, int cardNumber, int counter, int32_t* count) {
  FAKE_LOG(name, cardNumber, counter);
  uint16_t& held = Cards()[cardNumber].Counters[counter];
  if (count) *count = held;
  --held;
  // One counter's own count, when scripted, before the library's.
  const std::string card = std::string(name) + "." + std::to_string(cardNumber);
  const std::string key = fake::OwnKey(card, counter);
  fake::FakeOut(key == card ? std::string(name) : key, count);
  return 0;
}

}  // namespace

// An export that hands its call to one of the helpers above.
#define FAKE_EXPORT(result, name, params, call) \
  extern "C" result name params { return call; }

#ifdef ME4000
namespace {

// The full scale of a range constant: 2.5 V or 10 V (the model takes every range as +/-).
double FullScale(int range) { return range == 0x20202 || range == 0x20204 ? 2.5 : 10.0; }

int16_t ToDigit(double volts, double fullScale) {
  return int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, volts / fullScale)) * 32767));
}

}  // namespace

extern "C" int me4000AISingle(int card, int channel, int range, int mode, int trigger,
                              int triggerEdge, int timeout, int16_t* digit) {
  FAKE_LOG("me4000AISingle", card, channel, range, mode, trigger, triggerEdge, timeout);
  const double volts = Cards()[card].Outputs[(channel % 4 + 4) % 4] / 3276.7;
  if (digit) *digit = ToDigit(volts, FullScale(range));
  fake::FakeOut(fake::OwnKey("me4000AISingle", card), digit);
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

FAKE_EXPORT(int, me4000DIOConfig, (int card, int port, int direction),
            fake::Logged("me4000DIOConfig", card, port, direction))
FAKE_EXPORT(int, me4000DIOGetByte, (int card, int port, uint8_t* value),
            GetPort("me4000DIOGetByte", card, port, value))
FAKE_EXPORT(int, me4000DIOSetByte, (int card, int port, uint8_t value),
            SetPort("me4000DIOSetByte", card, port, int(value)))
FAKE_EXPORT(int, me4000CntWrite, (int card, int counter, int mode, uint16_t value),
            CounterWrite("me4000CntWrite", card, counter, mode, value))
FAKE_EXPORT(int, me4000CntRead, (int card, int counter, int32_t* count),
            CounterRead("me4000CntRead", card, counter, count))
#endif

#ifdef ME8100
FAKE_EXPORT(int, me8100EnableInt, (int card), fake::Logged("me8100EnableInt", card))
FAKE_EXPORT(int, me8100DisableInt, (int card), fake::Logged("me8100DisableInt", card))
FAKE_EXPORT(int, me8100DIGetWord, (int card, int port, int32_t* value),
            GetPort("me8100DIGetWord", card, port, value))
FAKE_EXPORT(int, me8100DOSetWord, (int card, int port, uint16_t value),
            SetPort("me8100DOSetWord", card, port, value))
FAKE_EXPORT(int, me8100SetSinkSourceMode, (int card, int port, int mode),
            fake::Logged("me8100SetSinkSourceMode", card, port, mode))
FAKE_EXPORT(int, me8100DIOSetTristateON, (int card, int port),
            fake::Logged("me8100DIOSetTristateON", card, port))
FAKE_EXPORT(int, me8100DIOSetTristateOFF, (int card, int port),
            fake::Logged("me8100DIOSetTristateOFF", card, port))
FAKE_EXPORT(int, me8100CntWrite, (int card, int counter, int mode, uint16_t value),
            CounterWrite("me8100CntWrite", card, counter, mode, value))
FAKE_EXPORT(int, me8100CntRead, (int card, int counter, int32_t* count),
            CounterRead("me8100CntRead", card, counter, count))
#endif

#ifdef ME1000
FAKE_EXPORT(int, me1000DIGetLong, (int card, int port, uint32_t* value),
            GetPort("me1000DIGetLong", card, port, value))
FAKE_EXPORT(int, me1000DOSetLong, (int card, int port, uint32_t value),
            SetPort("me1000DOSetLong", card, port, value))
FAKE_EXPORT(int, me1000DIOSetPortDirection, (int card, int port, int direction),
            fake::Logged("me1000DIOSetPortDirection", card, port, direction))
#endif

#ifdef ME1400
FAKE_EXPORT(int, me1400EnableInt, (int card), fake::Logged("me1400EnableInt", card))
FAKE_EXPORT(int, me1400DisableInt, (int card), fake::Logged("me1400DisableInt", card))
FAKE_EXPORT(int, me1400DIOSetPortDirection, (int card, int port, int direction),
            fake::Logged("me1400DIOSetPortDirection", card, port, direction))
FAKE_EXPORT(int, me1400DIGetByte, (int card, int port, int32_t* value),
            GetPort("me1400DIGetByte", card, port, value))
FAKE_EXPORT(int, me1400DOSetByte, (int card, int port, uint8_t value),
            SetPort("me1400DOSetByte", card, port, int(value)))
FAKE_EXPORT(int, me1400CntWrite, (int card, int counter, int mode, uint16_t value),
            CounterWrite("me1400CntWrite", card, counter, mode, value))
FAKE_EXPORT(int, me1400CntRead, (int card, int counter, int32_t* count),
            CounterRead("me1400CntRead", card, counter, count))
FAKE_EXPORT(int, me1400CntInitSrc, (int card, int counter, int source),
            fake::Logged("me1400CntInitSrc", card, counter, source))
#endif

#ifdef ME9X
FAKE_EXPORT(int, me94DisableInt, (int card), fake::Logged("me94DisableInt", card))
FAKE_EXPORT(int, me96DisableInt, (int card), fake::Logged("me96DisableInt", card))
FAKE_EXPORT(int, me94DIGetByte, (int card, int port, int32_t* value),
            GetPort("me94DIGetByte", card, port, value))
FAKE_EXPORT(int, me96DIGetByte, (int card, int port, int32_t* value),
            GetPort("me96DIGetByte", card, port, value))
FAKE_EXPORT(int, me95DOSetByte, (int card, int port, uint8_t value),
            SetPort("me95DOSetByte", card, port, int(value)))
FAKE_EXPORT(int, me96DOSetByte, (int card, int port, uint8_t value),
            SetPort("me96DOSetByte", card, port, int(value)))
#endif

#ifdef ME630
// The card's relay word, TTL byte and opto byte are its ports 0, 1 and 2.
FAKE_EXPORT(int, _me630DIGetTTLByte, (int card, int32_t* value),
            GetPort("_me630DIGetTTLByte", card, 1, value, false))
FAKE_EXPORT(int, _me630DIGetOptoByte, (int card, int32_t* value),
            GetPort("_me630DIGetOptoByte", card, 2, value, false))
FAKE_EXPORT(int, _me630DIGetRelayWord, (int card, uint16_t* value),
            GetPort("_me630DIGetRelayWord", card, 0, value, false))
extern "C" int _me630DOSetRelayWord(int card, uint16_t value) {
  FAKE_LOG("_me630DOSetRelayWord", card, value);
  Cards()[card].Ports[0] = value;
  return 0;
}
#endif

// Forgets the cards' state (a test's Reset, with Fake_Reset for the log).
extern "C" int Fake_ResetBoards() {
  Cards().clear();
  return 0;
}

KAL_FAKE_CONTROL_EXPORTS
