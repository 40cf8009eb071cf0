// "cbw32.dll", the Universal Library, with a model of the boards behind it. Every call is
// logged with its input arguments; a result argument gets the model's answer unless the test
// scripted one under the call's name, or a digital input of one board under "<name>.<board>"
// (for cbDBitIn the board's lines as a word).
//
// The model, per board number: 12-bit converters over the library's range codes; analog inputs
// 0 and 1 wired to analog outputs 0 and 1 (the others at 0 V); ports 10 to 13 and the single
// lines read back what was last written to them; counter 1 counts one pulse per read and is
// reset by cbCLoad32; temperature channel c reads 20 + c degrees Celsius, the CJC channels 128
// and 129 25 degrees, in the unit asked for (0 Celsius, 1 Fahrenheit, 2 Kelvin).
#include <cstdint>
#include <map>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

struct TBoard {
  std::map<int, uint16_t> Ports;
  uint16_t Lines = 0;
  uint32_t Counter = 0;
  float Outputs[2] = {0, 0};
};

std::map<int, TBoard>& Boards() {
  static std::map<int, TBoard> boards;
  return boards;
}

// The volts a range code spans; false for a code the model does not know.
bool Span(int range, float& min, float& max) {
  static const std::map<int, float> bipolar = {{15, 20.0f}, {1, 10.0f}, {0, 5.0f}, {16, 4.0f},
                                               {2, 2.5f},   {14, 2.0f}, {3, 1.25f}, {4, 1.0f}};
  static const std::map<int, float> unipolar = {{100, 10.0f}, {101, 5.0f}, {114, 4.0f},
                                                {204, 20.0f}};
  if (auto it = bipolar.find(range); it != bipolar.end()) {
    min = -it->second, max = it->second;
    return true;
  }
  if (auto it = unipolar.find(range); it != unipolar.end()) {
    min = 0, max = it->second;
    return true;
  }
  return false;
}

constexpr float kFullScale = 4095;

float ToVolts(int range, uint16_t raw) {
  float min = 0, max = 0;
  if (!Span(range, min, max)) return 0;
  return min + float(raw > kFullScale ? kFullScale : raw) * (max - min) / kFullScale;
}

uint16_t ToRaw(int range, float volts) {
  float min = 0, max = 0;
  if (!Span(range, min, max)) return 0;
  const float r = (volts - min) / (max - min) * kFullScale + 0.5f;
  return r <= 0 ? 0 : r >= kFullScale ? uint16_t(kFullScale) : uint16_t(r);
}

}  // namespace

extern "C" int cbSetConfig(int infoType, int board, int devNum, int item, int value) {
  return fake::Logged("cbSetConfig", infoType, board, devNum, item, value);
}

extern "C" int cbAIn(int board, int channel, int range, uint16_t* raw) {
  FAKE_LOG("cbAIn", board, channel, range);
  const TBoard& b = Boards()[board];
  *raw = ToRaw(range, channel >= 0 && channel < 2 ? b.Outputs[channel] : 0.0f);
  fake::FakeOut("cbAIn", raw);
  return 0;
}

extern "C" int cbAOut(int board, int channel, int range, uint16_t raw) {
  FAKE_LOG("cbAOut", board, channel, range, raw);
  if (channel >= 0 && channel < 2) Boards()[board].Outputs[channel] = ToVolts(range, raw);
  return 0;
}

extern "C" int cbDBitIn(int board, int portType, int bit, uint16_t* value) {
  FAKE_LOG("cbDBitIn", board, portType, bit);
  // One board's script gives all its lines as a word, the call's own the line asked.
  uint16_t lines = Boards()[board].Lines;
  fake::FakeOut("cbDBitIn." + std::to_string(board), &lines);
  *value = bit >= 0 && bit < 16 ? (lines >> bit) & 1 : 0;
  fake::FakeOut("cbDBitIn", value);
  return 0;
}

extern "C" int cbDBitOut(int board, int portType, int bit, uint16_t value) {
  FAKE_LOG("cbDBitOut", board, portType, bit, value);
  if (bit < 0 || bit >= 16) return 0;
  uint16_t& lines = Boards()[board].Lines;
  lines = uint16_t(value ? lines | (1u << bit) : lines & ~(1u << bit));
  return 0;
}

extern "C" int cbDConfigBit(int board, int portType, int bit, int direction) {
  return fake::Logged("cbDConfigBit", board, portType, bit, direction);
}

extern "C" int cbDConfigPort(int board, int port, int direction) {
  return fake::Logged("cbDConfigPort", board, port, direction);
}

extern "C" int cbDIn(int board, int port, uint16_t* value) {
  FAKE_LOG("cbDIn", board, port);
  *value = Boards()[board].Ports[port];
  fake::FakeOut(fake::OwnKey("cbDIn", board), value);
  return 0;
}

extern "C" int cbDOut(int board, int port, uint16_t value) {
  FAKE_LOG("cbDOut", board, port, value);
  Boards()[board].Ports[port] = value;
  return 0;
}

extern "C" int cbCLoad32(int board, int reg, uint32_t value) {
  FAKE_LOG("cbCLoad32", board, reg, value);
  Boards()[board].Counter = value;
  return 0;
}

extern "C" int cbCIn32(int board, int counter, uint32_t* count) {
  FAKE_LOG("cbCIn32", board, counter);
  *count = ++Boards()[board].Counter;
  fake::FakeOut("cbCIn32", count);
  return 0;
}

extern "C" int cbTIn(int board, int channel, int scale, float* value, int options) {
  FAKE_LOG("cbTIn", board, channel, scale, options);
  const float celsius = channel >= 128 ? 25.0f : 20.0f + float(channel);
  *value = scale == 1 ? celsius * 1.8f + 32 : scale == 2 ? celsius + 273.15f : celsius;
  fake::FakeOut("cbTIn", value);
  return 0;
}

extern "C" int cbToEngUnits(int board, int range, uint16_t raw, float* volts) {
  FAKE_LOG("cbToEngUnits", board, range, raw);
  *volts = ToVolts(range, raw);
  fake::FakeOut("cbToEngUnits", volts);
  return 0;
}

extern "C" int cbFromEngUnits(int board, int range, float volts, uint16_t* raw) {
  FAKE_LOG("cbFromEngUnits", board, range, volts);
  *raw = ToRaw(range, volts);
  fake::FakeOut("cbFromEngUnits", raw);
  return 0;
}

// Forgets the boards' state (a test's fresh start); answers 0.
extern "C" int Fake_ResetBoards() {
  Boards().clear();
  return 0;
}

KAL_FAKE_CONTROL_EXPORTS
