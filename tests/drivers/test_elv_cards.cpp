// The ELV plug-in cards ADA16-2, ADA8 and PIO-32 on the simulated register map, against models
// of their registers: the order of the converter steps and output writes, the sign and overrange
// of the ADA16-2's inputs, the control byte that every ADA8 shares, and the PIO-32's connector
// pins.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "drivers/ports_hid/elv_ada.h"
#include "drivers/ports_hid/elv_pio32.h"
#include "tests/drivers/card_run.h"
#include "tests/fakes/kolter_models.h"

namespace {

class ElvCards : public PortCardTest {
 protected:
  void SetUp() override {
    PortCardTest::SetUp();
    // ElvCards resets this byte before each test because it lives at namespace level and outlives
    // runs and devices. A value left by an earlier test would change the first control write of
    // any ADA8. For example, 2Bh left over makes that first write 6Bh, as the last ADA8 test
    // shows.
    elv_ada8::AdaControlLatch = 0;
  }
};

}  // namespace

TEST_F(ElvCards, Ada162RefreshesOneOutputPerCycleAsHighThenLowByte) {
  TAda162Model model(0x0300);
  TCardRun run("TADA162", 0x0300);
  // Only output 3 is off the bottom of the range: -2.0 V maps to raw 0, so output 0's first
  // refresh writes 00h to both data bytes.
  for (int32_t i = 0; i < 8; ++i) run.H.Bench.Set(i, i == 3 ? 1.0 : -2.0);
  run.Start();
  // The inputs take the first cycle's command and its 2 ms wait; the outputs come first.
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{W(0x0302, 0x00), W(0x0301, 0x00), W(0x0300, 0x00)}));
  // Outputs 1 and 2 take the next two cycles, so the cycle after them refreshes output 3.
  run.Cycle(2);
  // 1.0 V over -2..2 V is 3071.25: 3071 = BFFh.
  const auto log = run.Cycle();
  ASSERT_GE(log.size(), 2u);
  // The high byte carries the output channel in its upper nibble: 30h for channel 3, OR 0Bh from
  // BFFh, gives 3Bh.
  EXPECT_EQ(log[0], W(0x0302, 0x3B));
  EXPECT_EQ(log[1], W(0x0301, 0xFF));
  EXPECT_EQ(model.Outputs[3], 0x0BFF);
  // Eight more cycles bring the refresh back to output 3, and the model must see the same value
  // again.
  run.Cycle(8);
  EXPECT_EQ(model.Outputs[3], 0x0BFF) << "every eighth cycle";
  run.Stop();
}

TEST_F(ElvCards, Ada162InputsAreSignAndMagnitudeWithOverrangeAtTheTop) {
  struct Case {
    const char* What;
    uint8_t Status;
    uint16_t Result;
    double Value;
  };
  // Bit 04h of the status is the sign (05h and 07h give positive values) and bit 02h is overrange.
  // The magnitude is Result over 65535 of the 2 V span: 8000h is 32768, which gives about 1.00002
  // V.
  const std::vector<Case> cases = {
      {"positive", 0x05, 0x8000, 2.0 * 32768 / 65535},
      {"negative", 0x01, 0x8000, -2.0 * 32768 / 65535},
      {"overrange, negative", 0x03, 0x8000, -2.0},
      {"overrange, positive", 0x07, 0x1234, 2.0},
      {"FFFFh counts as 0", 0x05, 0xFFFF, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    InstallPortBackend(nullptr);
    TAda162Model model(0x0300);
    model.Status = c.Status;
    model.Result = c.Result;
    TCardRun run("TADA162", 0x0300);
    // Every output at 0 V makes the second cycle begin with output 1's two bytes. 0 V over -2..2 V
    // is 2047.5, rounded to 800h; with channel 1's 10h in the high byte, that byte is 18h.
    for (int32_t i = 0; i < 8; ++i) run.H.Bench.Set(i, 0);
    run.Start();
    // The first cycle only commands channel 0 and waits, so channel 0's result is read in the
    // second cycle.
    run.Cycle();
    auto log = run.Cycle();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], W(0x0302, 0x18)) << "channel 1 at 0 V: 2047.5 goes to 2048";
    // The two output bytes are dropped, so only the input's accesses are compared.
    log.erase(log.begin(), log.begin() + 2);
    // With the overrange bit set, the result registers are not read at all: only the status is
    // read, then the next command is written.
    if (c.Status & 2)
      EXPECT_EQ(log, (std::vector<TAccess>{R(0x0302, c.Status), W(0x0300, 0x01)}));
    else
      EXPECT_EQ(log, (std::vector<TAccess>{R(0x0302, c.Status), R(0x0301, uint8_t(c.Result >> 8)),
                                           R(0x0300, uint8_t(c.Result)), W(0x0300, 0x01)}));
    EXPECT_DOUBLE_EQ(double(run.In(0)), c.Value);
    EXPECT_EQ(model.LastCommand, 0x01) << "the next channel's command";
    run.Stop();
  }
}

TEST_F(ElvCards, Ada162ResolutionScalesTheRawRangeAndEntersTheCommand) {
  TAda162Model model(0x0300);
  model.Status = 0x05;
  model.Result = 0x0FFF;
  TCardRun run("TADA162", 0x0300);
  run.H.Configure([](TDefault_Dlg* d) {
    TComboProp* row = LastRowOf<TComboProp>(d);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Ed()->Combo->itemText(0), "16 Bit");
    EXPECT_EQ(row->Ed()->Combo->itemText(7), "  9 Bit");
    // Index 4 is 12 bits, because the list counts down one bit per entry from 16 Bit at index 0 to
    // 9 Bit at index 7.
    row->Ed()->Combo->setCurrentIndex(4);  // 12 bits
    d->OKBtn->click();
  });
  auto& inputs = dynamic_cast<elv_ada16_2::TADA162AInPort&>(*run.H.Device().Ports[1]);
  EXPECT_EQ(inputs.Resolution, 4);
  // 12 bits give a raw maximum of 2^12 - 1 = 4095.
  EXPECT_EQ(inputs.Pins[7]->RawMax, 4095);
  run.Start();
  // The resolution index sits in bits 4 to 6 of the command: 4 << 4 gives 40h for channel 0, and
  // 41h for channel 1.
  EXPECT_EQ(run.Cycle().back(), W(0x0300, 0x40));
  run.Cycle();
  EXPECT_EQ(model.LastCommand, 0x41);
  // A result of 0FFFh equals RawMax 4095 with the positive sign, so it reads as the full 2.0 V.
  EXPECT_DOUBLE_EQ(double(run.In(0)), 2.0);
  // A converter that never answers holds its channel: the status is polled, nothing else.
  model.Converter.ReadyAfter = -1;
  run.Cycle();
  for (int k = 0; k < 20; ++k) {
    const auto log = run.Cycle();
    // The three accesses per cycle are the two output bytes and one status read; no command
    // follows.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].Port, 0x0302);
  }
  run.Stop();
  // The configured resolution has to survive a save and reload on every pin, not only the last
  // one.
  auto copy = run.H.RoundTrip();
  auto& again = dynamic_cast<elv_ada16_2::TADA162AInPort&>(*copy->Device->Ports[1]);
  EXPECT_EQ(again.Resolution, 4);
  EXPECT_EQ(again.Pins[0]->RawMax, 4095);
}

TEST_F(ElvCards, Ada8LatchesAnOutputInTwoCyclesAndScansAllInputsEveryCycle) {
  TAda8Model model(0x0300);
  model.Inputs = {0, 51, 102, 153, 204, 255, 1, 2};
  TCardRun run("TADA8", 0x0300);
  for (int32_t i = 0; i < 8; ++i) run.H.Bench.Set(i, i == 5 ? 2.55 : 0.0);
  run.Start();
  std::vector<TAccess> scan;
  // 40h is the strobe bit; the input channel goes in bits 3 to 5 and is put in place by the mask
  // ~38h.
  uint8_t latch = 0x40;  // as the output left it
  for (uint8_t ch = 0; ch < 8; ++ch) {
    latch = uint8_t((latch & ~0x38) | ch << 3);
    scan.insert(scan.end(), {W(0x0303, latch), W(0x0300, 0), R(0x0300, model.Inputs[ch])});
  }
  // The first cycle writes the control byte twice, then output channel 0's value 00h to 0302h, and
  // then scans all eight inputs.
  std::vector<TAccess> first = {W(0x0303, 0x40), W(0x0303, 0x40), W(0x0302, 0x00)};
  first.insert(first.end(), scan.begin(), scan.end());
  EXPECT_EQ(run.Cycle(), first);
  for (int32_t ch = 0; ch < 8; ++ch)
    EXPECT_NEAR(double(run.In(ch)), 2.55 * model.Inputs[size_t(ch)] / 255, 1e-12) << ch;
  // After the scan the byte holds 78h, that is strobe 40h plus input channel 7 (38h); clearing the
  // strobe leaves 38h.
  EXPECT_EQ(run.Cycle().front(), W(0x0303, 0x38)) << "strobe cleared, input channel 7 kept";
  // Channel 5 at 2.55 V: the strobe set on what the byte holds (input channel 7, output channel
  // 4), then channel 5, then FFh; the next cycle clears the strobe, which latches it.
  run.Cycle(8);
  const auto write = run.Cycle();
  EXPECT_EQ(std::vector<TAccess>(write.begin(), write.begin() + 3),
            (std::vector<TAccess>{W(0x0303, 0x7C), W(0x0303, 0x7D), W(0x0302, 0xFF)}));
  // The card has not latched yet, since only clearing the strobe in the next cycle does that.
  EXPECT_NE(model.Outputs[5], 0xFF);
  run.Cycle();
  EXPECT_EQ(model.Outputs[5], 0xFF);
  run.Stop();
}

TEST_F(ElvCards, TwoAda8CardsShareOneControlByte) {
  TAda8Model first(0x0300), second(0x0310);
  TCardRun a("TADA8", 0x0300), b("TADA8", 0x0310);
  for (int32_t i = 0; i < 8; ++i) {
    a.H.Bench.Set(i, 0);
    b.H.Bench.Set(i, 0);
  }
  a.Start();
  b.Start();
  a.Cycle();  // leaves the strobe set and input channel 7 in the byte
  // 78h is strobe 40h plus input channel 7's 38h.
  EXPECT_EQ(elv_ada8::AdaControlLatch, 0x78);
  const auto log = b.Cycle();
  // Card b's control port is its own base plus 3, but the byte it writes starts from what card a
  // left.
  EXPECT_EQ(log.front(), W(0x0313, 0x78)) << "b sets the strobe on what a left";
  a.Stop();
  b.Stop();
  // The byte outlives runs and devices.
  elv_ada8::AdaControlLatch = 0x2B;
  TCardRun c("TADA8", 0x0300);
  c.H.Bench.Set(0, 0);
  c.Start();
  // The stored 2Bh with the strobe added is 6Bh.
  EXPECT_EQ(c.Cycle().front(), W(0x0303, 0x6B));
  c.Stop();
}

TEST_F(ElvCards, Pio32WritesTwoWordsReadsFourBytesAndNamesConnectorPins) {
  TPio32Model model(0x0300);
  // Byte 2's 81h sets its bits 0 and 7, which are input pins 16 and 23; these read 5.0 V.
  model.Inputs = {0x00, 0x00, 0x81, 0x00};
  TCardRun run("TPIO32", 0x0300);
  // Only pins 0 and 31 are high, so the two output words are 0001h at 0300h and 8000h at 0302h.
  for (int32_t i = 0; i < 32; ++i) run.H.Bench.SetDigital(i, i == 0 || i == 31);
  run.Start();
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{WW(0x0300, 0x0001), WW(0x0302, 0x8000), R(0x0300, 0),
                                               R(0x0301, 0), R(0x0302, 0x81), R(0x0303, 0)}));
  EXPECT_EQ(model.Outputs, 0x80000001u);
  auto& device = run.H.Device();
  for (int32_t i = 16; i < 24; ++i)
    EXPECT_EQ(double(run.In(i)), i == 16 || i == 23 ? 5.0 : 0.0) << i;
  // The second connector's inputs are named from its pin 15 on, so pin 16 is 2E15 and pin 23 is
  // 2E22.
  EXPECT_EQ(device.GetInputPinName(16), "2E15");
  EXPECT_EQ(device.GetInputPinName(23), "2E22");
  run.Stop();

  const QStringList expected = {"1A1", "1A16", "2A2", "2A9", "3A2", "3A9"};
  const QStringList descriptions = {"Bu 1 - Pin 1", "Bu 1 - Pin 16", "Bu 2 - Pin 2",
                                    "Bu 2 - Pin 9", "Bu 3 - Pin 2",  "Bu 3 - Pin 9"};
  const int at[] = {0, 15, 16, 23, 24, 31};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(device.GetOutputPinName(at[k]), expected[k]);
    EXPECT_EQ(device.GetOutputPinDescription(at[k]), descriptions[k]);
  }
  // The first connector's inputs begin at its pin 20, so input 0 is 1E20 and input 15 is 1E35.
  EXPECT_EQ(device.GetInputPinName(0), "1E20");
  EXPECT_EQ(device.GetInputPinName(15), "1E35");
  EXPECT_EQ(device.GetInputPinDescription(31), "Bu 3 - Pin 22");

  device.BuildInfoLines();
  EXPECT_EQ(device.InfoLines, (QStringList{"ELV-PIO32-Karte: $0300", "ELV-PIO32-Karte: $0301",
                                           "ELV-PIO32-Karte: $0302", "ELV-PIO32-Karte: $0303"}));
  // At base 00FEh the info lines list no address, only "keine".
  run.H.SetBase(0x00FE);
  device.BuildInfoLines();
  EXPECT_EQ(device.InfoLines, QStringList{"ELV-PIO32-Karte: keine"});
}
