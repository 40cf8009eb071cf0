// "K8D.dll" of the Velleman K8000 system, from its call table. A chip's lines come from
// "ReadIOchip.<chip>", an A/D channel's value from "ReadADchannel.<channel>", when that is
// scripted.
#include <cstdint>

#include "tests/fakes/fake_library.h"

extern "C" int32_t ReadADchannel(int32_t channel) {
  FAKE_LOG("ReadADchannel", channel);
  return int32_t(fake::FakeAnswer(fake::OwnKey("ReadADchannel", channel), 0));
}
extern "C" void OutputDACchannel(int32_t channel, int32_t raw) {
  FAKE_LOG("OutputDACchannel", channel, raw);
}
extern "C" void OutputDAchannel(int32_t channel, int32_t raw) {
  FAKE_LOG("OutputDAchannel", channel, raw);
}
extern "C" int32_t ReadIOchip(int32_t chip) {
  FAKE_LOG("ReadIOchip", chip);
  return int32_t(fake::FakeAnswer(fake::OwnKey("ReadIOchip", chip), 0));
}
extern "C" void IOoutput(int32_t chip, int32_t byte) { FAKE_LOG("IOoutput", chip, byte); }
extern "C" void ConfigAllIOasOutput() { FAKE_LOG("ConfigAllIOasOutput"); }
extern "C" void Start_K8000() { FAKE_LOG("Start_K8000"); }
extern "C" void Stop_K8000() { FAKE_LOG("Stop_K8000"); }
extern "C" void SelectI2CprinterPort(int32_t port) { FAKE_LOG("SelectI2CprinterPort", port); }
extern "C" void ClearIOchannel(int32_t channel) { FAKE_LOG("ClearIOchannel", channel); }
extern "C" void SetIOchannel(int32_t channel) { FAKE_LOG("SetIOchannel", channel); }

KAL_FAKE_CONTROL_EXPORTS
