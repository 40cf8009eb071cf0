// Port access: the permission map the driver object keeps, the codes of its control calls,
// and the primitives over the simulated register map.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/port_io.h"

namespace {

// Records every map byte the range operation reads and writes.
class TCountingDriver : public TNT40 {
 public:
  int32_t ControlByte(uint16_t index, uint8_t& data, uint32_t function) override {
    Calls.emplace_back(function == FnReadPermission ? 'r' : 'w', index);
    return TNT40::ControlByte(index, data, function);
  }
  std::vector<std::pair<char, uint16_t>> Calls;
};

struct TFreshPorts {
  TFreshPorts() {
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
    Sim = SimulatedPorts();
  }
  ~TFreshPorts() {
    DeniedPortReport = nullptr;
    InstallPortBackend(nullptr);
  }
  TSimulatedPorts* Sim;
};

}  // namespace

TEST(PortAccess, RangeTouchesEachMapByteOnceAndSetsOnlyItsBits) {
  struct Case {
    uint16_t First, Last;
    std::vector<std::pair<char, uint16_t>> Calls;
    std::vector<std::pair<uint16_t, uint8_t>> Bytes;  // map byte -> value after the call
  };
  const std::vector<Case> cases = {
      {0x378, 0x37A, {{'r', 0x6F}, {'w', 0x6F}}, {{0x6F, 0xF8}}},
      {0x37E, 0x381, {{'r', 0x6F}, {'w', 0x6F}, {'r', 0x70}, {'w', 0x70}},
       {{0x6F, 0x3F}, {0x70, 0xFC}}},
      {0x300, 0x30F, {{'r', 0x60}, {'w', 0x60}, {'r', 0x61}, {'w', 0x61}},
       {{0x60, 0x00}, {0x61, 0x00}}},
      {0x37A, 0x378, {}, {{0x6F, 0xFF}}},  // last below first: nothing
  };
  for (const Case& c : cases) {
    TCountingDriver driver;
    ASSERT_EQ(driver.OpenDevice(), 0);
    EXPECT_EQ(driver.SetPortRangeAccess(c.First, c.Last, true), 0);
    EXPECT_EQ(driver.Calls, c.Calls) << std::hex << c.First;
    for (auto [index, value] : c.Bytes) EXPECT_EQ(driver.ShadowMap()[index], value) << index;
  }
}

TEST(PortAccess, DenyingSetsBitsBackAndKeepsNeighbours) {
  TNT40 driver;
  driver.OpenDevice();
  driver.SetPortRangeAccess(0x378, 0x37F, true);
  driver.SetPortRangeAccess(0x379, 0x37A, false);
  EXPECT_EQ(driver.ShadowMap()[0x6F], 0x06);
}

TEST(PortAccess, ControlCallsWithoutDeviceGive9997AndLeaveOutputAlone) {
  TNT40 driver;
  uint8_t data = 0x5A;
  uint32_t result = 0xDEAD;
  EXPECT_EQ(driver.ReadPermissionByte(0x6F, data), TNT40::NoDevice);
  EXPECT_EQ(data, 0x5A);
  EXPECT_EQ(driver.Control(TNT40::FnActivate, result), TNT40::NoDevice);
  EXPECT_EQ(result, 0xDEADu);
  EXPECT_EQ(driver.SetPortRangeAccess(0x378, 0x37A, true), TNT40::NoDevice);
  EXPECT_EQ(driver.ActivatePermissionMap(), TNT40::NoDevice);
  // The service sequence has nothing to do here and succeeds; removing stops first.
  for (int32_t code : {driver.OpenServiceManager(), driver.InstallDriver(), driver.StartDriver(),
                       driver.RemoveDriver(), driver.CloseServiceManager()})
    EXPECT_EQ(code, 0);
  EXPECT_TRUE(driver.DriverPath.endsWith(QStringLiteral("gwiopm.sys")));
  EXPECT_EQ(TNT40::ControlCode(TNT40::FnWritePermission), 0xF1002444u);
  EXPECT_EQ(TNT40::ControlCode(TNT40::FnReadPermission), 0xF1002448u);
  EXPECT_EQ(TNT40::ControlCode(TNT40::FnActivate), 0xF1002480u);
}

TEST(PortAccess, OnlyPortsGrantedAtActivationAreTouchedAndDeniedOnesReportedOnce) {
  TFreshPorts ports;
  std::vector<uint16_t> reports;
  DeniedPortReport = [&](uint16_t port) { reports.push_back(port); };
  ports.Sim->LogAccesses = true;
  TNT40 driver;
  driver.OpenDevice();
  driver.SetPortRangeAccess(0x378, 0x37A, true);
  // Granted in the shadow map only: nothing reaches the ports until activation.
  PortWriteByte(0x378, 0x11);
  EXPECT_EQ(ports.Sim->Registers[0x378], 0);
  ASSERT_EQ(driver.ActivatePermissionMap(), 0);
  PortWriteByte(0x378, 0x22);
  PortWriteWord(0x379, 0xBEEF);
  EXPECT_EQ(ports.Sim->Registers[0x378], 0x22);
  EXPECT_EQ(PortReadWord(0x379), 0xBEEF);
  // A port outside the grant: no access, a read gives 0, one report however often it is used.
  ports.Sim->Registers[0x3F8] = 0x77;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PortReadByte(0x3F8), 0);
    PortWriteByte(0x3F8, 1);
  }
  PortWriteWord(0x37A, 1);  // its upper byte 0x37B is not granted
  EXPECT_EQ(ports.Sim->Registers[0x3F8], 0x77);
  EXPECT_EQ(ports.Sim->Registers[0x37A], 0xBE);
  EXPECT_EQ(std::count(reports.begin(), reports.end(), 0x378), 1);  // before activation
  EXPECT_EQ(std::count(reports.begin(), reports.end(), 0x3F8), 1);
  EXPECT_EQ(std::count(reports.begin(), reports.end(), 0x37B), 1);
  using A = TSimulatedPorts::TAccess;
  const std::vector<A> expected = {{A::WriteByte, 0x378, 0x22},
                                   {A::WriteWord, 0x379, 0xBEEF},
                                   {A::ReadWord, 0x379, 0xBEEF}};
  EXPECT_EQ(ports.Sim->Log, expected);
}

namespace {
// A register that counts its reads and latches the last byte written plus one.
struct TCounterModel : TPortModel {
  uint8_t Read(uint16_t) override { return uint8_t(Latch + Reads++); }
  void Write(uint16_t, uint8_t v) override { Latch = uint8_t(v + 1); }
  uint8_t Latch = 0;
  int Reads = 0;
};
}  // namespace

TEST(PortAccess, DeviceModelsAnswerForTheirRange) {
  TFreshPorts ports;
  TCounterModel model;
  ports.Sim->Attach(0x300, 0x301, &model);
  TNT40 driver;
  driver.OpenDevice();
  driver.SetPortRangeAccess(0x300, 0x302, true);
  driver.ActivatePermissionMap();
  PortWriteByte(0x301, 9);
  PortWriteByte(0x302, 9);
  EXPECT_EQ(PortReadByte(0x300), 10);
  EXPECT_EQ(PortReadByte(0x300), 11);
  EXPECT_EQ(ports.Sim->Registers[0x301], 0);
  EXPECT_EQ(ports.Sim->Registers[0x302], 9);
}

TEST(PortAccess, RealPortsOnlyWhenTheProgramSettingAllowsThem) {
  TFreshPorts ports;
  TNT40 driver;
  driver.OpenDevice();
  EXPECT_NE(SimulatedPorts(), nullptr);
  RealPortsEnabled = true;
  const int32_t code = driver.OpenDevice();
  if (TRealPorts::Available()) {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(SimulatedPorts(), nullptr);
  } else {
    EXPECT_NE(code, 0);
  }
  RealPortsEnabled = false;
  driver.OpenDevice();
  EXPECT_NE(SimulatedPorts(), nullptr);
}
