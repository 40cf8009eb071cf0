// The Kolter plug-in cards on the simulated register map, each against a model of its registers:
// which registers one cycle touches with which bytes, how the converters step from channel to
// channel, what the inputs read, and the settings that decide the ports, kept in the record
// before the ports' own records.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include "drivers/ports_hid/kolter_ad12lc.h"
#include "drivers/ports_hid/kolter_adgvt.h"
#include "drivers/ports_hid/kolter_analog.h"
#include "drivers/ports_hid/kolter_counter.h"
#include "drivers/ports_hid/kolter_dac.h"
#include "drivers/ports_hid/kolter_digital.h"
#include "drivers/ports_hid/kolter_opto3.h"
#include "tests/drivers/card_run.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/kolter_models.h"
#include "tests/support/dialog_script.h"

namespace {

// Every TEST_F below runs on the PortCardTest fixture; KolterCards adds no members of its own.
class KolterCards : public PortCardTest {};

}  // namespace

TEST_F(KolterCards, DigitalCardsWriteOneWordAndReadTwoBytesByType) {
  // One case per card type: the access log of one cycle and the input levels that the bytes handed
  // out at base + 4 and base + 5 must give.
  struct Case {
    const char* What;
    int Type;
    uint16_t Base;
    uint16_t Outputs;
    uint8_t In4, In5;
    std::vector<TAccess> Log;
    uint16_t Inputs;  // levels of the input pins, bit i = pin i
  };
  // Opto inputs read inverted and TTL inputs do not: for type 4, 0Fh and F0h invert to F0h and
  // 0Fh, low byte first, giving 0FF0h, while type 3 takes 00h and 01h as read, giving 0100h. Type
  // 2 writes before it reads, types 3 and 4 read first, and type 0 only writes.
  const std::vector<Case> cases = {
      {"8 relays: Re1 and Re8", 0, 0x0300, 0x0081, 0, 0, {WW(0x0300, 0x0081)}, 0},
      {"8 relays keep the high byte 0", 0, 0x0300, 0x00FF, 0, 0, {WW(0x0300, 0x00FF)}, 0},
      {"16 relays with opto inputs: FEh at E004h is OI0 alone", 2, 0xE000, 0x8001, 0xFE, 0xFF,
       {WW(0xE000, 0x8001), R(0xE004, 0xFE), R(0xE005, 0xFF)}, 0x0001},
      {"TTL: 01h at base + 5 is DI8 alone", 3, 0xD000, 0x0000, 0x00, 0x01,
       {R(0xD004, 0x00), R(0xD005, 0x01), WW(0xD000, 0x0000)}, 0x0100},
      {"opto in and out", 4, 0x0400, 0x1234, 0x0F, 0xF0,
       {R(0x0404, 0x0F), R(0x0405, 0xF0), WW(0x0400, 0x1234)}, 0x0FF0},
      {"base 00FE touches nothing", 4, 0x00FE, 0xFFFF, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    InstallPortBackend(nullptr);
    // The model answers reads at the case's base, with In4 and In5 as the bytes at base + 4 and
    // base + 5.
    TKolterDigitalModel model(c.Base);
    model.Inputs = {c.In4, c.In5};
    TCardRun run("TPCIDigitalkarte", 0);
    // Picks item c.Type in the first row and enters the base as four hex digits; 1 is what a
    // confirmed dialog returns, where a cancelled one returns 2 further down.
    ASSERT_EQ(run.Choose(0, c.Type, Hex4(c.Base)), 1);
    const auto& card = run.H.DeviceAs<kolter_digital::TPCIDigitalkarte>();
    ASSERT_EQ(card.CardType, c.Type);
    ASSERT_EQ(card.Ports[0]->BaseAddress, c.Base);
    // The harness's inputs drive the card's outputs and its outputs carry the card's inputs, so
    // InputCount is the number of output pins: 8 for type 0, where bit i of the Outputs word goes
    // to pin i.
    const int32_t outputs = run.H.Hardware().InputCount;
    for (int32_t i = 0; i < outputs; ++i) run.H.Bench.SetDigital(i, c.Outputs >> i & 1);
    run.Start();
    EXPECT_EQ(run.Cycle(), c.Log);
    EXPECT_EQ(run.Cycle(), c.Log) << "every cycle, no change detection";
    // A set input bit reads as 5.0 and a clear one as 0.0; the base 00FEh case leaves every input
    // at 0.0.
    for (int32_t i = 0; i < run.H.Hardware().OutputCount; ++i)
      EXPECT_EQ(double(run.In(i)), (c.Inputs >> i & 1) ? 5.0 : 0.0) << "input " << i;
    run.Stop();
  }
}

TEST_F(KolterCards, DigitalTypesBuildTheirPortsAndTheTypeLeadsTheRecord) {
  struct Case {
    int Type;
    QStringList Ports, FirstPins;
    int32_t Outputs, Inputs;
  };
  const std::vector<Case> cases = {
      {0, {"8 Relay outputs"}, {"Re1", "Re8"}, 8, 0},
      {1, {"16 Relay outputs"}, {"R1", "R16"}, 16, 0},
      {2, {"16 Relay outputs", "16 Digital inputs"}, {"R1", "R16"}, 16, 16},
      {3, {"16 TTL inputs", "16 TTL outputs"}, {"DI0", "DI15"}, 16, 16},
      {4, {"16 Digital inputs", "16 Digital outputs"}, {"OI0", "OI15"}, 16, 16},
  };
  // Port and pin names are compared in English, held for the scope of the guard.
  TLanguageGuard english(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    auto device = NewDevice(QStringLiteral("TPCIDigitalkarte"));
    auto& card = dynamic_cast<kolter_digital::TPCIDigitalkarte&>(*device);
    // BuildPorts makes the ports and CardType is set apart from it; both are needed, since the
    // record starts with CardType while the pin checks go by the ports.
    card.BuildPorts(uint8_t(c.Type));
    card.CardType = uint8_t(c.Type);
    QStringList ports;
    for (auto& port : card.Ports) ports << port->Name;
    EXPECT_EQ(ports, c.Ports);
    const QStringList pins = PinNames(*card.Ports[0]);
    // Only the first and last pin names of the first port are compared, such as Re1 and Re8 for
    // type 0.
    EXPECT_EQ((QStringList{pins.first(), pins.last()}), c.FirstPins);
    EXPECT_EQ(card.OutputPinCount, c.Outputs);
    EXPECT_EQ(card.InputPinCount(), c.Inputs);
    // The type is an Integer before the inherited record, whose first field is the name.
    const QByteArray record = DeviceRecord(card);
    const QByteArray name("Digital Kolter PCI card^1");
    EXPECT_TRUE(record.startsWith(QByteArray("\x02") + char(c.Type) + '\x06' +
                                  char(name.size()) + name))
        << record.left(32).toHex(' ').toStdString();
    // A fresh device read from the record has the same type, output count and pin names as the
    // card it was written from.
    auto again = ReadNewDevice(QStringLiteral("TPCIDigitalkarte"), record);
    EXPECT_EQ(dynamic_cast<kolter_digital::TPCIDigitalkarte&>(*again).CardType, c.Type);
    EXPECT_EQ(again->OutputPinCount, c.Outputs);
    EXPECT_EQ(PinNames(*again->Ports[0]), PinNames(*card.Ports[0]));
  }
}

TEST_F(KolterCards, ATypeOrClockTheCardHasNotIsADamagedRecord) {
  // Each record as the card writes it, with the setting given and the device record of a card
  // of the valid type. A type or clock out of range is refused, also one that a byte would cut
  // down to a valid one (257 to 1).
  struct Case {
    const char* Class;
    int32_t Valid;
    std::vector<int32_t> Damaged;
    // Writes a record in the card's layout with the given value in place of the setting: the
    // digital type, and the analog type and range, come before the inherited record, the counter's
    // clock after it.
    std::function<void(TIOInterface&, TStream&, TWriter&, int32_t)> Write;
  };
  const std::vector<Case> cases = {
      {"TPCIDigitalkarte", 4, {5, 7, 257, -1},
       [](TIOInterface& card, TStream& s, TWriter& w, int32_t type) {
         w.WriteInteger(type);
         card.TIOInterface::writeToStream(s, w);
       }},
      {"TPCIAnalogkarte", 3, {4, 257, -1},
       [](TIOInterface& card, TStream& s, TWriter& w, int32_t type) {
         w.WriteInteger(type);
         w.WriteInteger(0);  // the input range
         card.TIOInterface::writeToStream(s, w);
       }},
      {"TCounter1", 2, {3, 257, -1},
       [](TIOInterface& card, TStream& s, TWriter& w, int32_t clock) {
         card.TIOInterface::writeToStream(s, w);
         w.WriteInteger(clock);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    const QString className = QString::fromLatin1(c.Class);
    auto card = NewDevice(className);
    // A typed card is built for the valid type first, so the inherited part of each record holds
    // the ports of that type; a class that is not a TTypedPortCard keeps the ports NewDevice gave
    // it.
    if (auto* typed = dynamic_cast<TTypedPortCard*>(card.get())) typed->BuildPorts(uint8_t(c.Valid));
    const auto record = [&](int32_t value) {
      return RecordBytes([&](TStream& s, TWriter& w) { c.Write(*card, s, w, value); });
    };
    // The record with the valid setting must read, so a throw for a damaged value can come from
    // that value alone.
    EXPECT_NO_THROW(ReadNewDevice(className, record(c.Valid)));
    // Negative values such as -1 are refused like those above the last item.
    for (int32_t value : c.Damaged)
      EXPECT_THROW(ReadNewDevice(className, record(value)), EReadError) << value;
  }
}

TEST_F(KolterCards, DigitalTypeRowActsAtOnceCancelRestoresAndRunModeKeepsTheType) {
  TCardRun run("TPCIDigitalkarte", 0x0300);
  auto& card = run.H.DeviceAs<kolter_digital::TPCIDigitalkarte>();
  // Changing the type rebuilds the ports while the dialog is open; Cancel brings them back.
  run.H.Configure([&](TDefault_Dlg* d) {
    // ASSERT_TRUE returns from the lambda, so a missing row stops before the null pointer is used.
    auto* type = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->Ed()->Combo->count(), 5);
    EXPECT_EQ(type->Ed()->Combo->itemText(3), "16 IN  / 16 OUT (TTL)");
    // Item 0 is the 8-relay card: one port of eight pins at once, before any button is pressed.
    type->Ed()->Combo->setCurrentIndex(0);
    EXPECT_EQ(card.Ports.size(), 1u);
    EXPECT_EQ(card.Ports[0]->Pins.size(), 8u);
    d->Button1->click();
  });
  // The card's type before the dialog was 4, and the two ports of that type are back, the second
  // again starting at OA0.
  EXPECT_EQ(card.CardType, 4);
  EXPECT_EQ(card.Ports.size(), 2u);
  EXPECT_EQ(PinNames(*card.Ports[1]).first(), "OA0");

  // During a run the type row is not offered and confirming keeps the type.
  ASSERT_EQ(run.Choose(0, 1), 1);
  run.Start();
  run.H.Configure([&](TDefault_Dlg* d) {
    // No combo row is offered while running, the type row included.
    for (auto& prop : d->Props->Props) EXPECT_FALSE(dynamic_cast<TComboProp*>(prop.get()));
    d->OKBtn->click();
  });
  run.Stop();
  EXPECT_EQ(card.CardType, 1);
  // After a write and read the copy still has type 1, its 16 outputs seen as 16 harness inputs,
  // and base 0300h.
  auto copy = run.H.RoundTrip();
  EXPECT_EQ(dynamic_cast<kolter_digital::TPCIDigitalkarte&>(*copy->Device).CardType, 1);
  EXPECT_EQ(copy->InputCount, 16);
  EXPECT_EQ(copy->Device->BaseAddress, 0x0300);
}

TEST_F(KolterCards, AnalogConverterSelectsStartsAndReadsOneStepPerCycle) {
  TKolterAnalogModel model(0x0300);
  model.Converter.ReadyAfter = 1;  // one poll says busy
  // Results holds the 16-bit result the model gives per channel; 8000h for channel 1 is read back
  // below.
  model.Results[1] = 0x8000;
  model.Results[2] = 0xFFFF;
  model.Results[3] = 0x0000;
  TCardRun run("TPCIAnalogkarte", 0x0300);
  ASSERT_EQ(run.Choose(0, kolter_analog::PciAD), 1);  // A/D, digital out, digital in
  // Harness pin 0 is the card's digital output, written as 1 at base + 10h at the end of each
  // cycle; the model's DigitalIn is read back at base + 11h.
  run.H.Bench.SetDigital(0, true);
  model.DigitalIn = 0x02;
  run.Start();
  // Each cycle here ends with the same two accesses, the digital out and in, so the lambda appends
  // them to the converter steps.
  const std::vector<TAccess> tail = {W(0x0310, 1), R(0x0311, 0x02)};
  auto with = [&](std::vector<TAccess> log) {
    log.insert(log.end(), tail.begin(), tail.end());
    return log;
  };
  // Each step reads the status at base + 1 first; 1 lets it go on, and here it writes channel 1 to
  // base + 4 and waits to settle.
  EXPECT_EQ(run.Cycle(), with({R(0x0301, 1), W(0x0304, 1)})) << "select channel 1, settle";
  // The start is a pulse on base: 1, then 0.
  EXPECT_EQ(run.Cycle(), with({R(0x0301, 1), W(0x0300, 1), W(0x0300, 0)})) << "start";
  // ReadyAfter = 1 makes this one poll read 0, and the cycle does nothing more with the converter.
  EXPECT_EQ(run.Cycle(), with({R(0x0301, 0)})) << "still converting";
  // Writing 1 to base is followed by a read of the high byte 80h, writing 3 by the low byte 00h,
  // so the result is 8000h = 32768.
  EXPECT_EQ(run.Cycle(), with({R(0x0301, 1), W(0x0300, 1), R(0x0300, 0x80), W(0x0300, 3),
                               R(0x0300, 0x00)}))
      << "read high, then low";
  // Offset binary over ±10 V: 32768 of 65535 steps is 20 * 32768 / 65535 - 10, about 0.00015259 V,
  // half a step above 0 V.
  EXPECT_NEAR(double(run.In(1)), 20.0 * 32768 / 65535 - 10, 1e-12);
  EXPECT_NEAR(double(run.In(1)), 0.000152590, 1e-9);
  EXPECT_EQ(double(run.In(16)), 5.0) << "DI from bit 1 of base + 17";
  // At four cycles a channel, as traced above, eight cycles convert channels 2 and 3: FFFFh gives
  // +10 V and 0000h gives -10 V.
  run.Cycle(8);
  EXPECT_DOUBLE_EQ(double(run.In(2)), 10.0);
  EXPECT_EQ(double(run.In(3)), -10.0);

  // A converter that never gets ready holds its channel; the cycles go on.
  model.Converter.ReadyAfter = -1;
  // Four cycles bring the converter to its wait for the result; the start count and channel taken
  // there must not move over 200 more cycles, so no step restarts or moves on.
  run.Cycle(4);
  const int32_t starts = model.Converter.Starts;
  const uint8_t channel = model.Channel;
  run.Cycle(200);
  EXPECT_EQ(model.Converter.Starts, starts);
  EXPECT_EQ(model.Channel, channel);
  run.Stop();
}

TEST_F(KolterCards, AnalogCardKeepsItsSettlingWaitAfterItsDialogDuringARun) {
  TKolterAnalogModel model(0x0300);
  TCardRun run("TPCIAnalogkarte", 0x0300);
  run.Start();
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    // SimRunning is true only while the dialog is open; after either button the ports must still
    // be running.
    SimRunning = true;
    run.H.Configure([&](TDefault_Dlg* d) { confirm ? d->OKBtn->click() : d->reject(); });
    SimRunning = false;
    for (const auto& port : run.H.Device().Ports) EXPECT_TRUE(port->Running);
    // The converter goes on where it stood: its next select step waits its settling time,
    // running cycles.
    int32_t passes = 0;
    // Each pass of the wait is counted and moves the bench clock by 1, so a settling time can run
    // out.
    run.H.Hardware().SetWaitCallback([&passes] {
      ++passes;
      TComponentBench::Advance(1);
    });
    bool selected = false;
    // Within four cycles one must select a channel: the first access is the status read, so the
    // channel write to base + 4 shows as the second.
    for (int32_t step = 0; step < 4 && !selected; ++step) {
      // Reset each cycle, so the count checked after the loop belongs to the cycle that selected.
      passes = 0;
      const std::vector<TAccess> cycle = run.Cycle();
      // With fewer than two accesses cycle[1] would be past the end, hence the assert first.
      ASSERT_GE(cycle.size(), 2u);
      selected = cycle[1].Kind == TAccess::WriteByte && cycle[1].Port == 0x0304;
    }
    ASSERT_TRUE(selected) << "no channel selected";
    EXPECT_GT(passes, 0) << "the select step's wait";
  }
  run.Stop();
}

TEST_F(KolterCards, AnalogOutputsGoOutAsBytePairsAndOneReadUpdatesThem) {
  TKolterAnalogModel model(0x0300);
  TCardRun run("TPCIAnalogkarte", 0x0300);
  ASSERT_EQ(run.Choose(0, kolter_analog::PciDA), 1);  // D/A, digital out, digital in
  // Pins 0 to 3 are channels A to D as 12-bit codes over ±10 V: -10, 0, 10 and 12.5 V give 0,
  // 2048, 4095 and, clamped, 4095; pin 4 is the digital output.
  run.H.Bench.Set(0, -10).Set(1, 0.0).Set(2, 10).Set(3, 12.5).SetDigital(4, false);
  run.Start();
  // Channel B at 0 V is 2047.5, which goes to the even 2048.
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{W(0x0320, 0x00), W(0x0324, 0x00), W(0x0328, 0x00),
                                               W(0x032C, 0x08), W(0x0330, 0xFF), W(0x0334, 0x0F),
                                               W(0x0338, 0xFF), W(0x033C, 0x0F), R(0x031D, 0),
                                               W(0x0310, 0), R(0x0311, 0)}));
  // Each channel goes out as a low byte and then a high nibble, 4 apart, from base + 20h; after
  // the read of base + 1Dh the model's DacOut holds all four codes.
  EXPECT_EQ(model.DacOut, (std::array<uint16_t, 4>{0, 2048, 4095, 4095}));
  run.Stop();
}

TEST_F(KolterCards, AnalogTypeAndRangeRowsAndTheirRecord) {
  TCardRun run("TPCIAnalogkarte", 0);
  auto& card = run.H.DeviceAs<kolter_analog::TPCIAnalogkarte>();
  // PCI-DA: the range row is disabled, the first port is the D/A port, the range is kept.
  run.H.Configure([&](TDefault_Dlg* d) {
    // Two combo rows: the card type and the jumper range, whose item 2 is ±5.0 V.
    const auto rows = RowsOf<TComboProp>(d);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->Caption, "Bereich [Jumper]");
    EXPECT_EQ(rows[1]->Ed()->Combo->itemText(2), "+/-  5,0 V");
    // Item 3 changes the pin range while the dialog is still open; the first pin's top becomes 5
    // V.
    rows[1]->Ed()->Combo->setCurrentIndex(3);
    EXPECT_EQ(double(card.Ports[0]->Pins[0]->Max), 5.0) << "the range acts at once";
    // On PCI-DA the range row's panel is disabled and the first port is rebuilt as the D/A output
    // port.
    rows[0]->Ed()->Combo->setCurrentIndex(kolter_analog::PciDA);
    EXPECT_FALSE(rows[1]->Editor->PropPanel->isEnabled());
    EXPECT_NE(dynamic_cast<kolter_analog::TDAOutPort*>(card.Ports[0].get()), nullptr);
    d->OKBtn->click();
  });
  EXPECT_EQ(card.CardType, kolter_analog::PciDA);
  // The range chosen before the switch stays in InputRange though its row was disabled.
  EXPECT_EQ(card.InputRange, 3);
  // Four D/A channels and the digital output make the five harness inputs.
  EXPECT_EQ(run.H.Hardware().InputCount, 5);
  EXPECT_EQ(run.H.Hardware().OutputCount, 1);

  // PCI-ADGVT: sixteen inputs only, settling 0.3 ms.
  ASSERT_EQ(run.Choose(0, kolter_analog::PciADGVT), 1);
  ASSERT_EQ(card.Ports.size(), 1u);
  EXPECT_EQ(dynamic_cast<kolter_analog::TADInPort&>(*card.Ports[0]).SettleTime, 0.3);
  EXPECT_EQ(card.OutputPinCount, 0);
  // The card's sixteen inputs are the harness's sixteen outputs.
  EXPECT_EQ(run.H.Hardware().OutputCount, 16);

  // A PCI-AD card with range 3 reloads with 0..5 V inputs; type and range lead the record.
  ASSERT_EQ(run.Choose(0, kolter_analog::PciAD), 1);
  ASSERT_EQ(run.Choose(1, 3), 1);
  const QByteArray record = DeviceRecord(card);
  // 02h 00h is type 0, PCI-AD, 02h 03h is range 3, and 06h with the name begins the inherited
  // record.
  EXPECT_TRUE(record.startsWith(QByteArray::fromHex("0200020306")));
  auto again = ReadNewDevice(QStringLiteral("TPCIAnalogkarte"), record);
  auto& copy = dynamic_cast<kolter_analog::TPCIAnalogkarte&>(*again);
  EXPECT_EQ(copy.CardType, kolter_analog::PciAD);
  EXPECT_EQ(copy.InputRange, 3);
  // Range 3 gives each input of the copy 0..5 V over raw codes 0..65535.
  for (auto& pin : copy.Ports[0]->Pins) {
    EXPECT_EQ(double(pin->Min), 0.0);
    EXPECT_EQ(double(pin->Max), 5.0);
    EXPECT_EQ(pin->RawMax, 65535);
  }
  EXPECT_EQ(copy.OutputPinCount, 1);
}

TEST_F(KolterCards, CounterClearsAtStartReadsSignedCountsAndWritesTheOutputs) {
  TKolterCounterModel model(0xC000);
  model.Counts = {5, 10000, -70000};
  TCardRun run("TCounter1", 0xC000);
  run.H.Bench.SetDigital(0, true).SetDigital(1, false).SetDigital(2, true);
  // Start writes 03h to base + F8h, then clears each counter by writing 0 to its base, the three
  // counters lying 20h apart.
  EXPECT_EQ(run.Start(), (std::vector<TAccess>{W(0xC0F8, 0x03), W(0xC000, 0), W(0xC020, 0),
                                               W(0xC040, 0)}));
  EXPECT_EQ(model.Counts, (std::array<int32_t, 3>{0, 0, 0}));
  // The counts are set again after the clearing so the cycle has values to read.
  model.Counts = {5, 10000, -70000};
  const auto log = run.Cycle();
  // Counter 2 at base + 20h: 10000 is 2710h, read back as 10h, 27h and 00h from +4, +8 and +Ch.
  const std::vector<TAccess> counter2 = {R(0xC020, 0xFF), R(0xC024, 0x10), R(0xC028, 0x27),
                                         R(0xC02C, 0x00), R(0xC030, 0x00)};
  // Sixteen accesses: three counters of five reads each and the final write of the outputs.
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(std::vector<TAccess>(log.begin() + 5, log.begin() + 10), counter2);
  // Pins 0 to 2 are set to 1, 0 and 1, so the outputs byte at base + FCh is 05h.
  EXPECT_EQ(log.back(), W(0xC0FC, 0x05));
  EXPECT_EQ(double(run.In(0)), 5.0);
  EXPECT_EQ(double(run.In(1)), 10000.0);
  EXPECT_EQ(double(run.In(2)), -70000.0);
  // A count that turns negative between cycles reads as negative in the next cycle.
  model.Counts[1] = -10000;
  run.Cycle();
  EXPECT_EQ(double(run.In(1)), -10000.0);
  run.Stop();

  // The clock source follows the record: external reloads as 0 and starts with 01h.
  ASSERT_EQ(run.Choose(0, 0), 1);
  auto copy = run.H.RoundTrip();
  EXPECT_EQ(dynamic_cast<kolter_counter::TCounter1&>(*copy->Device).Oscillator, 0);
  TComponentBench bench(std::move(copy));
  const std::vector<TAccess> started = Logged([&] { bench.Start(); });
  ASSERT_FALSE(started.empty());
  // The clearing still follows, ending with counter 3 at C040h.
  EXPECT_EQ(started.back(), W(0xC040, 0));
  EXPECT_EQ(started.front(), W(0xC0F8, 0x01));
  bench.Stop();
}

// A counter base whose 256 registers would run past FFFFh, found in the hardware INI file or in
// a record an earlier build wrote, is held to FF00h, and the project that stores it opens again;
// typed into the dialog, it is refused with the message that names FF00 as the last base. A
// record read so tells its reader, so that the project read counts as changed; one up to FF00h
// reads as it was.
TEST_F(KolterCards, ACounterBaseThatWouldWrapIsHeldWhereverTheUserGivesIt) {
  // Builds the record on a device directly, past the dialog's check, so that bases above FF00h can
  // be stored at all.
  const auto record = [](uint16_t base) {
    auto device = NewDevice(QStringLiteral("TCounter1"));
    device->BaseAddress = base;
    // Hands the base to the ports, whose bases are checked after the read as well.
    device->PropagateBaseAddress();
    return DeviceRecord(*device);
  };
  // Both ends of the valid span and two values past it: from FF01h, 256 registers would end at
  // 10000h.
  for (const uint16_t base : {0, 0xC000, 0xFF00, 0xFF01, 0xFFFF}) {
    SCOPED_TRACE(base);
    const QByteArray stored = record(base);
    auto read = NewDevice(QStringLiteral("TCounter1"));
    TMemoryStream in(stored);
    TReader reader(in);
    // Read through an explicit reader so that what is left over, and whether a value was held, can
    // be asked afterwards.
    read->readFromStream(in, reader);
    EXPECT_EQ(reader.Remaining(), 0);
    const uint16_t held = std::min<uint16_t>(base, 0xFF00);
    EXPECT_EQ(read->BaseAddress, held);
    for (auto& port : read->Ports) EXPECT_EQ(port->BaseAddress, held);
    EXPECT_EQ(reader.ValueHeld(), base > 0xFF00);
    // Only unheld bases are compared byte for byte, since a held one reads back as FF00h.
    if (base <= 0xFF00) EXPECT_EQ(DeviceRecord(*read), stored);
  }

  for (const char* typed : {"FF01", "FFFF"}) {
    SCOPED_TRACE(typed);
    TDeviceHarness h(QStringLiteral("TCounter1"));
    // 2 is the result of the dialog cancelled after the refusal.
    ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
      RowsOf<TEditProp>(d).at(0)->Ed()->Edit->setText(QString::fromLatin1(typed));
      TDialogScript script;
      // The message box is answered OK; the dialog must then still be open with the typed value
      // refused.
      script.ExpectMessage(QStringLiteral("Bitte eine Zahl von 0 bis FF00 eingeben."), IDOK);
      d->OKBtn->click();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      d->reject();
    }), 2);
    // The device base and the first port's base stay at C000h.
    EXPECT_EQ(h.Device().BaseAddress, 0xC000);
    EXPECT_EQ(h.Device().Ports[0]->BaseAddress, 0xC000);

    // The INI path: a saved section whose base key is overwritten with the typed hex text, then
    // loaded into a fresh device.
    TIniSection ini(QStringLiteral("1.HW1"));
    ini.Save(h.Device());
    ini.Write("Basisadresse", QString::fromLatin1(typed));
    auto fromIni = NewDevice(QStringLiteral("TCounter1"));
    ini.Load(*fromIni);
    // Loaded, the base is held to FF00h, in the second port as well.
    EXPECT_EQ(fromIni->BaseAddress, 0xFF00);
    EXPECT_EQ(fromIni->Ports[1]->BaseAddress, 0xFF00);
  }
}

TEST_F(KolterCards, PciDacWritesFourCodesThenUpdatesAndTheRangeFollowsTheRows) {
  struct Case {
    int Range, Mode;  // items of the rows: 2,5/5/10 Volt; unipolar, bipolar
    Extended Value;
    uint16_t Code;
  };
  const std::vector<Case> cases = {
      {2, 1, 5.0L, 49151},    // 15/20 of 65535 = 49151.25
      {2, 0, 5.0L, 32768},    // 32767.5 goes to the even neighbour
      {0, 1, -2.5L, 0},       // offset binary: 0 is the negative limit
      {1, 0, 7.0L, 65535},    // clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    InstallPortBackend(nullptr);
    TKolterDacModel model(0xD000, true);
    TCardRun run("TDAC416", 0xD000);
    ASSERT_EQ(run.Choose(0, c.Range), 1);
    ASSERT_EQ(run.Choose(1, c.Mode), 1);
    run.H.Bench.Set(0, 0).Set(1, c.Value).Set(2, 0).Set(3, 0);
    run.H.Bench.SetDigital(4, false).SetDigital(5, true);
    run.Start();
    // The code for 0 V on the other channels: 0 when unipolar, 32768 when bipolar, the midpoint
    // 32767.5 rounded to even.
    const uint16_t zero = c.Mode == 0 ? 0 : 32768;
    // Four 16-bit words at base, +4, +8 and +Ch, then the two digital pins as bytes at +38h and
    // +3Ch.
    EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{WW(0xD000, zero), WW(0xD004, c.Code),
                                                 WW(0xD008, zero), WW(0xD00C, zero),
                                                 W(0xD038, 0), W(0xD03C, 0x02)}));
    EXPECT_EQ(model.Outputs[1], c.Code);
    run.Stop();
  }
  // The rows act on the pins at once; range and mode travel with the output port's record.
  TCardRun run("TDAC416", 0);
  auto& card = run.H.DeviceAs<kolter_dac::TDAC416>();
  run.H.Configure([&](TDefault_Dlg* d) {
    const auto rows = RowsOf<TComboProp>(d);
    ASSERT_EQ(rows.size(), 2u);
    // Range item 1 and unipolar: pin 3 spans 0..5 V at once, before OK.
    rows[0]->Ed()->Combo->setCurrentIndex(1);
    rows[1]->Ed()->Combo->setCurrentIndex(0);
    EXPECT_EQ(double(card.Ports[0]->Pins[3]->Min), 0.0);
    EXPECT_EQ(double(card.Ports[0]->Pins[3]->Max), 5.0);
    d->OKBtn->click();
  });
  auto copy = run.H.RoundTrip();
  // Range and mode are read back on the copy's output port, and its pins stay range-adjustable.
  auto& outputs = dynamic_cast<kolter_dac::TDAOutPort&>(*copy->Device->Ports[0]);
  EXPECT_EQ(outputs.OutputRange, 1);
  EXPECT_TRUE(outputs.Unipolar);
  EXPECT_TRUE(outputs.Pins[0]->RangeAdjustable);
}

TEST_F(KolterCards, Dac4StartsAtZeroVoltsClampsAndShowsABoxInsteadOfADialog) {
  TKolterDacModel model(0x0300, false);
  TCardRun run("TDAC4", 0x0300);
  run.H.Bench.Set(0, 0).Set(1, 0).Set(2, 0).Set(3, 0);
  run.Start();
  // Words go to base, +2, +4 and +6, each 800h = 2048 for 0 V, the midpoint of 12 bits; a read of
  // base ends the cycle.
  const std::vector<TAccess> zero = {WW(0x0300, 0x0800), WW(0x0302, 0x0800), WW(0x0304, 0x0800),
                                     WW(0x0306, 0x0800), R(0x0300, 0)};
  EXPECT_EQ(run.Cycle(), zero);
  EXPECT_EQ(model.Outputs, (std::array<uint16_t, 4>{2048, 2048, 2048, 2048}));
  run.H.Bench.Set(2, 12.0).Set(3, -10.0);
  run.Cycle();
  // 12 V clamps to 4095 and -10 V gives 0.
  EXPECT_EQ(model.Outputs, (std::array<uint16_t, 4>{2048, 2048, 4095, 0}));
  run.Stop();

  TLanguageGuard english(1);
  TDialogScript script;
  // Instead of a dialog a message box with the card's fixed data is shown, its text checked below.
  script.ExpectMessage(QStringLiteral("Kolter DAC-4"), IDOK);
  EXPECT_EQ(run.H.Hardware().EditProperties(), IDOK);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text,
            "4 Anlogue outputs\rOutput range: -10V..+10V\rResolution: 12 Bit\r"
            "Port address:   $300 (fixed)");
  EXPECT_EQ(script.Shown()[0].Buttons, TMsgButtons::OK);
  // With only an OK button nothing changes: the fixed base 0300h and four harness inputs remain.
  EXPECT_EQ(run.H.Device().BaseAddress, 0x0300);
  EXPECT_EQ(run.H.Hardware().InputCount, 4);
}

TEST_F(KolterCards, AdgvtReadsSixteenBitsSerialWithEveryWriteSixTimes) {
  struct Case {
    const char* What;
    uint16_t Result;
    uint8_t One, Zero;
    uint16_t Read;
  };
  const std::vector<Case> cases = {
      {"FFh, 00h, then FFh fourteen times", 0xBFFF, 0xFF, 0x00, 0xBFFF},
      {"any byte but FFh is 0", 0xBFFF, 0xFF, 0x7F, 0xBFFF},
      {"7Fh for a one counts 0", 0xFFFF, 0x7F, 0x00, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    InstallPortBackend(nullptr);
    TAdgvtModel model(0x0300);
    // OneByte and ZeroByte are what the model returns for a set and a clear bit of channel 1's
    // result.
    model.Results[1] = c.Result;
    model.OneByte = c.One;
    model.ZeroByte = c.Zero;
    TCardRun run("TADGVT", 0x0300);
    // Item 2 of the range row, ±10 V as the value check below uses.
    ASSERT_EQ(run.Choose(0, 2), 1);
    run.Start();
    // Select cycle: one status read, then the channel written six times.
    EXPECT_EQ(run.Cycle().size(), 1u + 6) << "status, channel six times";
    EXPECT_EQ(model.Channel, 1);
    // Start cycle: the status, then 0, 2 and 0, each written six times.
    EXPECT_EQ(run.Cycle().size(), 1u + 18) << "status, 0, 2, 0 six times each";
    const auto readout = run.Cycle();
    int writes = 0, reads = 0;
    for (const TAccess& a : readout) (a.Kind == TAccess::WriteByte ? writes : reads) += 1;
    // 210 writes are 35 steps of six; the 17 reads are the status and one per result bit, most
    // significant first, so BFFFh comes from FFh, 00h, then fourteen FFh.
    EXPECT_EQ(writes, 210);
    EXPECT_EQ(reads, 17);
    EXPECT_EQ(model.ShortRuns, 0);
    // Offset binary over ±10 V.
    EXPECT_EQ(double(run.In(1)), double(20.0L / 65535 * c.Read - 10));
    run.Stop();
  }
}

TEST_F(KolterCards, AdgvtRangesAddressRuleAndAConverterThatNeverAnswers) {
  TAdgvtModel model(0x0300);
  model.Results[1] = 0;
  model.Results[2] = 0xFFFF;
  TCardRun run("TADGVT", 0x0300);
  // Item 0 gives ±10/3 V, shown on pin 5.
  ASSERT_EQ(run.Choose(0, 0), 1);
  const auto& pin = *run.H.Device().Ports[0]->Pins[5];
  EXPECT_EQ(double(pin.Min), -3.3333333333333335);
  EXPECT_EQ(double(pin.Max), 3.3333333333333335);
  run.Start();
  // Six cycles, three a channel as in the readout above, convert channels 1 and 2: 0 gives the
  // bottom of the range and FFFFh the top.
  run.Cycle(6);
  EXPECT_EQ(double(run.In(1)), -3.3333333333333335);
  EXPECT_DOUBLE_EQ(double(run.In(2)), 3.3333333333333335);
  // Never ready: the channel is held and nothing but the status is read.
  model.Converter.ReadyAfter = -1;
  run.Cycle(2);
  // Two cycles reach the wait; after that each cycle makes exactly one access, the status read.
  EXPECT_EQ(run.Cycle(50).size(), 50u);
  run.Stop();
  auto copy = run.H.RoundTrip();
  // Range item 0 is kept in the input port's record.
  EXPECT_EQ(dynamic_cast<kolter_adgvt::TADGVTAInPort&>(*copy->Device->Ports[0]).InputRange, 0);

  // At 00FE nothing is granted and nothing touched; the inputs keep their values.
  // Earlier runs in this program granted low ports; the driver takes them back.
  PortAccessDriver().OpenDevice();
  PortAccessDriver().SetPortRangeAccess(0x0000, 0x00FF, false);
  PortAccessDriver().CloseDevice();
  TCardRun low("TADGVT", 0x00FE);
  // Set before the start; the value must come through the run unchanged.
  low.H.Device().Ports[0]->Pins[1]->SetValue(1.5);
  low.Start();
  // Neither of the card's two low ports is granted, and no cycle makes an access.
  EXPECT_FALSE(PortGranted(0x00FE) || PortGranted(0x00FF));
  EXPECT_TRUE(low.Cycle(5).empty());
  EXPECT_EQ(double(low.In(1)), 1.5);
  low.Stop();
}

TEST_F(KolterCards, Opto3WritesAZeroBeforeEveryAccessAndReadsInvertedInputs) {
  struct Case {
    uint16_t Outputs;
    uint8_t In0, In1;
    uint16_t Inputs;
  };
  // Inputs read inverted: FFh and FEh give 00h and 01h, so 0100h with In1 as the high byte; 00h
  // and 7Fh give 80FFh.
  const std::vector<Case> cases = {
      {0x8001, 0xFF, 0xFE, 0x0100},
      {0x0000, 0xFF, 0xFF, 0x0000},
      {0xFFFF, 0x00, 0x7F, 0x80FF},
  };
  for (const Case& c : cases) {
    InstallPortBackend(nullptr);
    TOpto3Model model(0x0300);
    model.Inputs = {c.In0, c.In1};
    TCardRun run("TOpto3", 0x0300);
    run.H.Bench.SetBits(0, 16, c.Outputs);
    run.Start();
    // Each cycle: 0 to base + 4, the outputs word to base + 2, 0 to base + 4 again, then the two
    // input bytes.
    EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{W(0x0304, 0), WW(0x0302, c.Outputs),
                                                 W(0x0304, 0), R(0x0300, c.In0),
                                                 R(0x0301, c.In1)}));
    EXPECT_EQ(model.Unarmed, 0);
    for (int32_t i = 0; i < 16; ++i)
      EXPECT_EQ(double(run.In(i)), (c.Inputs >> i & 1) ? 5.0 : 0.0) << i;
    run.Stop();
  }
  auto device = NewDevice(QStringLiteral("TOpto3"));
  // Description holds the connector pin of each pin.
  EXPECT_EQ(device->Ports[0]->Pins[8]->Description, "Pin 34");
  EXPECT_EQ(device->Ports[1]->Pins[15]->Description, "Pin 10");
  EXPECT_EQ(PinNames(*device->Ports[1]).last(), "OI15");
}

TEST_F(KolterCards, Ad12lcProgramsThe8255AndConvertsTwelveBits) {
  TAd12lcModel model(0x0300);
  model.Converter.ReadyAfter = 1;
  model.Results[1] = 0x080F;  // bytes 80h and F0h
  // Lines A5h are read from base at the end of each cycle and appear on pins 16 to 23.
  model.Lines = 0xA5;
  TCardRun run("TAD12LC", 0x0300);
  // Never configured: unipolar 0..5 V, the lines are inputs, control word 98h.
  EXPECT_EQ(run.Start(), (std::vector<TAccess>{W(0x0303, 0x98)}));
  // Status at base + 2 reads 00h, and the step writes channel 1 to base + 1.
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{R(0x0302, 0x00), W(0x0301, 1), R(0x0300, 0xA5)}));
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{R(0x0302, 0x00), R(0x0304, 0xFF), R(0x0300, 0xA5)}));
  // 80h in the status is the one busy poll from ReadyAfter = 1; only the lines are read besides.
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{R(0x0302, 0x80), R(0x0300, 0xA5)}));
  // Ready again, the result comes from base + 6 and base + 7.
  EXPECT_EQ(run.Cycle(), (std::vector<TAccess>{R(0x0302, 0x00), R(0x0306, 0x80), R(0x0307, 0xFF),
                                               R(0x0300, 0xA5)}));
  // 2063 is 80Fh, twelve bits read unipolar over 0..5 V in 4095 steps.
  EXPECT_DOUBLE_EQ(double(run.In(1)), 5.0 * 2063 / 4095);
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(double(run.In(16 + k)), (0xA5 >> k & 1) ? 5.0 : 0.0);

  // Lines as outputs while running: the control word goes out at once, then P1..P8 each cycle.
  ASSERT_EQ(run.Choose(1, 1), 1);
  EXPECT_EQ(model.ControlWord, 0x88);
  EXPECT_EQ(run.H.Hardware().InputCount, 8);
  run.H.Bench.SetBits(0, 8, 0x81);
  const auto log = run.Cycle();
  // The lines' byte is the last write of the cycle, to base.
  EXPECT_EQ(log.back(), W(0x0300, 0x81));
  EXPECT_EQ(model.LinesOut, 0x81);
  // A converter that never gets ready holds its channel.
  model.Converter.ReadyAfter = -1;
  // Three cycles bring the converter to its wait; its channel must not move over thirty more.
  run.Cycle(3);
  const uint8_t channel = model.Channel;
  run.Cycle(30);
  EXPECT_EQ(model.Channel, channel);
  run.Stop();
  // A restart programs the 8255 with the kept control word 88h first.
  EXPECT_EQ(run.Start().front(), W(0x0303, 0x88));
  run.Stop();

  // Bipolar: offset binary over ±2.5 V; the control word and the mode travel with the record.
  ASSERT_EQ(run.Choose(0, 1), 1);
  auto copy = run.H.RoundTrip();
  auto& again = dynamic_cast<kolter_ad12lc::TAD12LC&>(*copy->Device);
  EXPECT_EQ(again.ControlWord, 0x88);
  const auto& analog = dynamic_cast<kolter_ad12lc::TAD12AInPort&>(*again.Ports[0]);
  EXPECT_FALSE(analog.Unipolar);
  // A copied pin converts raw 0 to -2.5 V and 4095 to +2.5 V.
  TPin pin = *analog.Pins[0];
  pin.SetFromRaw(0);
  EXPECT_EQ(double(pin.Value), -2.5);
  pin.SetFromRaw(4095);
  EXPECT_DOUBLE_EQ(double(pin.Value), 2.5);
  QStringList names;
  for (auto& p : again.Ports[1]->Pins) names << p->Name;
  EXPECT_EQ(names, (QStringList{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}));
  EXPECT_EQ(again.Ports[1]->Name, "IO-Port");
  EXPECT_EQ(again.Ports[1]->Pins[7]->Description, "Port A - Bit 7");
}
