// What the Kolter and ELV plug-in cards have in common: the older component names that load
// them, the register range each one is granted at a run's start, and what they make of a card
// that answers nonsense or of a record with too few pins.
#include <gtest/gtest.h>

#include <cmath>

#include "drivers/ports_hid/elv_ada.h"
#include "io/hardware_component.h"
#include "tests/drivers/card_run.h"
#include "tests/fakes/kolter_models.h"

namespace {

class PlugInCards : public PortCardTest {};

struct TCard : TLegacyName {
  const char* Prefix;
  const char* Label;
  uint16_t Span;   // ports granted from the base on
  Extended Bound;  // no input reads beyond ± this
};

const TCard kCards[] = {
    {{"TBTPCI_Digital", "TPCIDigitalkarte", 16, 16}, "PCI-D-", "Kolter PCI-Digital", 6, 5},
    {{"TBTPCI_Analog", "TPCIAnalogkarte", 5, 17}, "PCI-A-", "Kolter PCI-Analog", 61, 10},
    {{"TBTCounter1", "TCounter1", 3, 3}, "CNT", "CNT", 256, 16777215},
    {{"TBTDAC416", "TDAC416", 6, 0}, "DA", "PCI-DAC 416/412", 81, 0},
    {{"TBTDAC4", "TDAC4", 4, 0}, "DAC4-", "DAC-4", 9, 0},
    {{"TBTADGVT", "TADGVT", 0, 16}, "ADGVT-", "Kolter - ADGVT 12/16 Bit", 2, 10},
    {{"TBTAD12", "TAD12LC", 0, 24}, "AD12-", "Kolter - AD12LC", 8, 5},
    {{"TBTOpto_3", "TOpto3", 16, 16}, "Opto3-", "Kolter - Opto3", 7, 5},
    {{"TBTADA16_2", "TADA162", 8, 8}, "ADA16-", "ELV ADA 16-2", 7, 2},
    {{"TBTADA8", "TADA8", 8, 8}, "ADA8-", "ELV - ADA 8", 7, 2.55L},
    {{"TBTPIO32", "TPIO32", 32, 32}, "PIO-", "ELV-PIO-32", 5, 5},
};

}  // namespace

TEST_F(PlugInCards, OlderComponentNamesLoadTheCards) {
  for (const TCard& c : kCards) {
    SCOPED_TRACE(c.Legacy);
    std::unique_ptr<TBTHardware> hw;
    ASSERT_NO_FATAL_FAILURE(hw = LoadLegacy(c));
    EXPECT_EQ(hw->Prefix, c.Prefix);
    EXPECT_EQ(hw->BodyLabel, c.Label);
  }
}

TEST_F(PlugInCards, EachCardIsGrantedExactlyItsRangeAtTheStart) {
  for (const TCard& c : kCards) {
    SCOPED_TRACE(c.Class);
    DenyAll();
    const uint16_t base = 0x0400;
    TCardRun run(c.Class, base);
    run.Start();
    EXPECT_TRUE(PortGranted(base) && PortGranted(uint16_t(base + c.Span - 1)));
    EXPECT_FALSE(PortGranted(base - 1) || PortGranted(uint16_t(base + c.Span)));
    run.Stop();
  }
}

TEST_F(PlugInCards, RandomRegistersGiveBoundedInputsAndNeverHoldTheCycle) {
  for (const TCard& c : kCards) {
    SCOPED_TRACE(c.Class);
    InstallPortBackend(nullptr);
    const uint16_t base = 0x0300;
    TRandomCardModel card(base, c.Span, 38);
    TCardRun run(c.Class, base);
    for (int32_t i = 0; i < run.H.Hardware().InputCount; ++i) run.H.Bench.Set(i, 0);
    run.Start();
    for (int round = 0; round < 20; ++round) {
      run.Cycle(15);
      for (int32_t i = 0; i < run.H.Hardware().OutputCount; ++i) {
        const Extended v = run.In(i);
        ASSERT_TRUE(std::isfinite(double(v)) && std::fabs(v) <= c.Bound) << i << ": " << double(v);
      }
    }
    run.Stop();

    // A record with one pin left in every port: the missing pins are neither read nor written.
    TIOInterface& device = run.H.Device();
    device.SimStart();
    device.SetWaitCallback([] { TComponentBench::Advance(1); }, nullptr);
    for (auto& port : device.Ports) port->Pins.resize(1);
    for (int k = 0; k < 40; ++k) device.MachEsJetzt();
    device.SimStop();
  }
}

TEST_F(PlugInCards, SettingsThatFollowTheRecordEndIt) {
  // Integers in their shortest form: 02 for one signed byte, 03 for two.
  struct Case {
    const char* Class;
    QByteArray Tail;
  };
  const std::vector<Case> cases = {
      {"TCounter1", QByteArray::fromHex("0202")},  // 20 MHz clock, after the device record
      {"TAD12LC", QByteArray::fromHex("039800")},  // control word 98h
      {"TADGVT", QByteArray::fromHex("0202")},     // the inputs' range, after their port
      {"TADA162", QByteArray::fromHex("0205")},    // 11 bits, after the input port
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    auto device = NewDevice(QString::fromLatin1(c.Class));
    if (auto* inputs = dynamic_cast<elv_ada16_2::TADA162AInPort*>(device->Ports.back().get()))
      inputs->SetResolution(5);
    EXPECT_TRUE(DeviceRecord(*device).endsWith(c.Tail))
        << DeviceRecord(*device).right(8).toHex(' ').toStdString();
  }
}
