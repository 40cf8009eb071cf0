// "LabJackUD.dll", the UD library of the LabJack U3 and UE9, with a model of a module behind it.
// Every call is logged with its input arguments (eGet with the value it passes in). AddRequest
// queues a request; GoOne runs the queue in order and keeps each request's result by request type
// and channel; GetResult answers from there, or fails (1) and writes nothing for a request the
// last GoOne did not run. A test's script under "GetResult" or "OpenLabJack" replaces the answer;
// one under "OpenLabJack.<address>" the handle of the module at that (numeric) address, one under
// "GetResult.<handle>.<channel>" the result of that module's channel, the latest one standing.
//
// The model: the DACs (request 20) drive analog inputs 0 and 1, any other analog input c reads
// c / 10 V; against a negative channel n (0..15) an input reads its own minus n's, against the
// codes 30 and 32 its own. Digital lines read back what request 40 last wrote to them. Counter k
// counts one pulse at every read and starts again at its reset (2012); timer k reads the value
// last written to it (2006). Handles are pointer-wide, as a 64-bit library's are: 1, or the
// script's under "OpenLabJack", which may go beyond 32 bits.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tests/fakes/fake_library.h"

namespace {

struct TRequest {
  int32_t Type, Channel;
  double Value;
  int32_t Extra;
};

struct TModule {
  std::vector<TRequest> Queue;
  std::map<std::pair<int32_t, int32_t>, double> Results;
  std::map<int32_t, bool> Lines;
  double Dacs[2] = {0, 0};
  uint32_t Counters[2] = {0, 0};
  double Timers[6] = {0, 0, 0, 0, 0, 0};

  double Analog(int32_t channel) const {
    return channel == 0 || channel == 1 ? Dacs[channel] : channel / 10.0;
  }

  double Run(const TRequest& r) {
    const bool counter = r.Channel == 0 || r.Channel == 1;
    const bool timer = r.Channel >= 0 && r.Channel < 6;
    switch (r.Type) {
      case 10:
        return Analog(r.Channel);
      case 15:
        return Analog(r.Channel) - (r.Extra >= 0 && r.Extra < 16 ? Analog(r.Extra) : 0.0);
      case 20:
        if (counter) Dacs[r.Channel] = r.Value;
        return r.Value;
      case 30:
        return Lines[r.Channel] ? 1.0 : 0.0;
      case 40:
        Lines[r.Channel] = r.Value > 0.5;
        return r.Value;
      case 50:
        return counter ? ++Counters[r.Channel] : 0.0;
      case 60:
        return timer ? Timers[r.Channel] : 0.0;
      case 2006:
        if (timer) Timers[r.Channel] = r.Value;
        return r.Value;
      case 2012:
        if (counter) Counters[r.Channel] = 0;
        return r.Value;
      default:
        return r.Value;
    }
  }
};

std::map<intptr_t, TModule>& Modules() {
  static std::map<intptr_t, TModule> modules;
  return modules;
}

}  // namespace

extern "C" int32_t OpenLabJack(int32_t deviceType, int32_t connectionType, const char* address,
                               int32_t firstFound, intptr_t* handle) {
  FAKE_LOG("OpenLabJack", deviceType, connectionType, address, firstFound);
  if (!handle) return 1;
  *handle = 1;
  fake::FakeOut(fake::OwnKey("OpenLabJack", address ? std::atoll(address) : 0), handle);
  return 0;
}

extern "C" int32_t eGet(intptr_t handle, int32_t ioType, int32_t channel, double* value,
                        int32_t x1) {
  return fake::Logged("eGet", handle, ioType, channel, value ? *value : 0.0, x1);
}

extern "C" int32_t ePut(intptr_t handle, int32_t ioType, int32_t channel, double value,
                        int32_t x1) {
  FAKE_LOG("ePut", handle, ioType, channel, value, x1);
  Modules()[handle].Run({ioType, channel, value, x1});
  return 0;
}

extern "C" int32_t AddRequest(intptr_t handle, int32_t ioType, int32_t channel, double value,
                              int32_t x1, double userData) {
  FAKE_LOG("AddRequest", handle, ioType, channel, value, x1, userData);
  Modules()[handle].Queue.push_back({ioType, channel, value, x1});
  return 0;
}

extern "C" int32_t GoOne(intptr_t handle) {
  FAKE_LOG("GoOne", handle);
  TModule& module = Modules()[handle];
  module.Results.clear();
  for (const TRequest& r : module.Queue) module.Results[{r.Type, r.Channel}] = module.Run(r);
  module.Queue.clear();
  return 0;
}

extern "C" int32_t GetResult(intptr_t handle, int32_t ioType, int32_t channel, double* value) {
  FAKE_LOG("GetResult", handle, ioType, channel);
  if (!value) return 1;
  const TModule& module = Modules()[handle];
  const auto it = module.Results.find({ioType, channel});
  if (it == module.Results.end()) return 1;
  *value = it->second;
  auto& own = fake::Script<double>();
  const auto mine = own.find("GetResult." + std::to_string(handle) + "." + std::to_string(channel));
  if (mine != own.end() && !mine->second.empty()) {
    mine->second.erase(mine->second.begin(), mine->second.end() - 1);
    *value = mine->second.back();
  } else {
    fake::FakeOut("GetResult", value);
  }
  return 0;
}

// Forgets the modules' state along with the log (a test's Reset).
extern "C" void Fake_ResetModules() { Modules().clear(); }

KAL_FAKE_CONTROL_EXPORTS
