// The parallel port driver on the simulated register map: which registers one exchange touches
// and with which bytes, the status bits on the input pins, the address rules and the records.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "core/property_dialog.h"
#include "drivers/ports_hid/lpt.h"
#include "tests/drivers/card_run.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/lpt_model.h"

namespace test_lpt {

namespace {

class Lpt : public PortCardTest {};

}  // namespace

// One exchange makes exactly four register accesses, in this order: write the data byte at the
// base, read the control register at base+2, write it back, then read status at base+1. For the
// first case, control 0xA5 keeps its upper nibble (0xA0), and low AF and SLI set bits 1 and 3
// (0x0A), giving 0xAA. In the second case, high AF and SLI clear those bits and high IT sets bit
// 2, so 0x0F becomes 0x04.
TEST_F(Lpt, OneExchangeWritesDataAndControlAndReadsStatus) {
  struct Case {
    const char* What;
    uint16_t Base;
    std::vector<double> Outputs;  // D0..D7, AF, IT, SLI
    uint8_t ControlBefore, Status;
    // Expected register accesses of the single exchange, in order; empty when the base address is
    // not accepted.
    std::vector<TAccess> Log;
    // Status bits 3 to 6 map straight to ERR, SLT, PE and ACK, while BSY (bit 7) reads inverted.
    // So 0x78 gives all five high and 0x80 gives all five low.
    std::vector<double> Inputs;  // ERR, SLT, PE, ACK, BSY
  };
  // Eleven zero volts, one per output pin.
  const std::vector<double> low(11, 0.0);
  // Third case, outputs: 2.5 V counts as low and 2.51 V as high, so D1, D3 and D7 are set and the
  // data byte is 0x02+0x08+0x80 = 0x8A. Control: AF at 2.5 is low (bit 1 set), IT at 2.5 is low
  // (bit 2 clear), SLI at 2.6 is high (bit 3 clear), giving 0x02. Status 0x28 sets ERR and PE, and
  // BSY clear reads high.
  const std::vector<Case> cases = {
      {"all low keep control bits 4..7, set 1 and 3", 0x378, low, 0xA5, 0x78,
       {W(0x378, 0x00), R(0x37A, 0xA5), W(0x37A, 0xAA), R(0x379, 0x78)},
       {5, 5, 5, 5, 5}},
      {"all high; busy set reads low", 0x378, std::vector<double>(11, 5.0), 0x0F, 0x80,
       {W(0x378, 0xFF), R(0x37A, 0x0F), W(0x37A, 0x04), R(0x379, 0x80)},
       {0, 0, 0, 0, 0}},
      {"2.5 is low, 2.51 high; status bits one by one", 0x278,
       {2.5, 2.51, 0, 5, 0, 0, 0, 3, 2.5, 2.5, 2.6}, 0x00, 0x28,
       {W(0x278, 0x8A), R(0x27A, 0x00), W(0x27A, 0x02), R(0x279, 0x28)},
       {5, 0, 5, 0, 5}},
      {"0100 is a port", 0x100, low, 0x00, 0x00,
       {W(0x100, 0x00), R(0x102, 0x00), W(0x102, 0x0A), R(0x101, 0x00)},
       {0, 0, 0, 0, 5}},
      {"00FE touches nothing, inputs keep their values", 0xFE, std::vector<double>(11, 5.0), 0x00,
       0x78, {}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    InstallPortBackend(nullptr);
    TLptModel model(c.Base);
    model.Control = c.ControlBefore;
    // Status is a list with one value per exchange, so a single entry answers the one exchange
    // made here.
    model.Status = {c.Status};
    TDeviceHarness h(QStringLiteral("TLPTInterface"));
    // Eleven outputs (D0..D7, AF, IT, SLI) and five inputs (ERR, SLT, PE, ACK, BSY).
    ASSERT_TRUE(h.HasPins(11, 5));
    h.SetBase(c.Base);
    // Bench index i is the value the circuit drives onto device output i, in the order of the
    // Outputs field.
    for (size_t i = 0; i < c.Outputs.size(); ++i) h.Bench.Set(int32_t(i), c.Outputs[i]);
    h.Start();
    TSimulatedPorts* sim = SimulatedPorts();
    // Logging is on only around Exchange, so the log holds that one cycle and none of the accesses
    // made by Start or Stop.
    sim->LogAccesses = true;
    h.Exchange();
    sim->LogAccesses = false;
    h.Stop();
    EXPECT_EQ(sim->Log, c.Log);
    // With base 0xFE nothing is read, and all five inputs stay at 0, the value they hold before
    // any exchange.
    for (size_t i = 0; i < c.Inputs.size(); ++i)
      EXPECT_EQ(double(h.DeviceInput(int32_t(i))), c.Inputs[i]) << "input " << i;
  }
}

// Start grants exactly the four registers from base to base+3 and no neighbour. Every exchange
// then reads status again rather than keeping an earlier value.
TEST_F(Lpt, ExactlyTheFourRegistersAreGrantedAtStartAndStatusFollowsEveryCycle) {
  TLptModel model(0x3BC);
  model.Status = {0x08, 0x10, 0x80};
  TDeviceHarness h(QStringLiteral("TLPTInterface"));
  h.SetBase(0x3BC);
  h.Start();
  // 0x3BC and 0x3BF are the first and last of the four registers.
  EXPECT_TRUE(PortGranted(0x3BC) && PortGranted(0x3BF));
  // One below the base and one past base+3 must stay ungranted.
  EXPECT_FALSE(PortGranted(0x3BB) || PortGranted(0x3C0));
  // 0x08 sets only ERR, 0x10 sets only SLT, and 0x80 sets BSY, which reads low. The fourth
  // exchange has no status left in the list and expects the same as the third.
  const std::vector<std::vector<double>> expected = {
      {5, 0, 0, 0, 5}, {0, 5, 0, 0, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  for (const auto& row : expected) {
    h.Exchange();
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(double(h.DeviceInput(int32_t(i))), row[i]);
  }
  h.Stop();
}

// Info lines name LPT 1 for 0x378 and LPT 2 for 0x278. 0x0FE and 0 give "keine". In language 2,
// base 0x3BC yields no info line at all. The catalogue label equals the library name in every
// language.
TEST_F(Lpt, NamesPinsAndInfoLinesFollowTheLanguageAndAddress) {
  struct Case {
    uint8_t Language;
    uint16_t Base;
    QStringList Info;
  };
  const std::vector<Case> cases = {
      {0, 0x378, {"LPT-Port: LPT 1"}},  {1, 0x278, {"LPT port: LPT 2"}},
      {2, 0x3BC, {}},                   {0, 0x0FE, {"LPT-Port: keine"}},
      {1, 0x000, {"LPT port: keine"}},
  };
  for (const Case& c : cases) {
    TLanguageGuard language(c.Language);
    auto device = NewDevice(QStringLiteral("TLPTInterface"));
    device->BaseAddress = c.Base;
    device->BuildInfoLines();
    EXPECT_EQ(device->InfoLines, c.Info) << c.Base;
    EXPECT_EQ(device->Beschriftung(), device->BiboName());
  }
  // Names and pin descriptions are checked in language 2 only; they do not depend on the base
  // address.
  TLanguageGuard french(2);
  auto device = NewDevice(QStringLiteral("TLPTInterface"));
  EXPECT_EQ(device->Name, "Port LPT");
  EXPECT_EQ(device->Ports[0]->Name, "Sorties digitales");
  EXPECT_EQ(device->Ports[1]->Name, "Entrées digitales");
  EXPECT_EQ(device->Praefix(), "LPT");
  // The help context is a fixed number that must not change.
  EXPECT_EQ(device->HelpContext, 18750);
  QStringList names, descriptions;
  for (auto& pin : device->Pins) {
    names << pin->Name;
    descriptions << pin->Description;
  }
  // Sixteen pins: eleven outputs first, then the five status inputs in bit order ERR to BSY.
  EXPECT_EQ(names, (QStringList{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "AF", "IT", "SLI",
                                "ERR", "SLT", "PE", "ACK", "BSY"}));
  EXPECT_EQ(descriptions[0], "Pin 2  - DATA 0");
  EXPECT_EQ(descriptions[7], "Pin 9  - DATA 7");
  EXPECT_EQ(descriptions[10], "Pin 17 - SELECT IN");
  EXPECT_EQ(descriptions[15], "Pin 11 - BUSY");
  // No pin offers an adjustable range; parallel lines are purely digital.
  for (auto& pin : device->Pins) EXPECT_FALSE(pin->RangeAdjustable);
}

TEST_F(Lpt, AStoredStrobePinIsDroppedAndADamagedRecordStaysHarmless) {
  // An earlier version stored a strobe output among the outputs.
  auto old = NewDevice(QStringLiteral("TLPTInterface"));
  old->BaseAddress = 0x378;
  old->PropagateBaseAddress();
  // Direction 1 makes the added pin a twelfth output, so the stored record holds one output more
  // than the card defines.
  old->Ports[0]->AddPin(QStringLiteral("Pin 1 - STROBE"), QStringLiteral("STR"), 0, 5, false)
      .Direction = 1;
  old->RebuildPinList();
  TRecordCopy record(*old);
  auto& loaded = record.Device;
  // Reading consumes every byte of the record even though the extra pin is thrown away.
  EXPECT_EQ(record.Reader.Remaining(), 0);
  EXPECT_EQ(loaded->Ports[0]->Pins.size(), 11u);
  EXPECT_EQ(loaded->BaseAddress, 0x378);
  EXPECT_EQ(loaded->InputPinCount(), 5);
  EXPECT_EQ(loaded->OutputPinCount, 11);

  // A record with too few pins: the missing pins read low and are never written.
  TLptModel model(0x378);
  model.Status = {0x78};
  // Cut to three outputs and one input, as a record with too few pins would load.
  loaded->Ports[0]->Pins.resize(3);
  loaded->Ports[1]->Pins.resize(1);
  loaded->Ports[0]->Pins[0]->SetValue(5);
  // SimStart must come before MachEsJetzt, because register access needs the granted ports.
  loaded->SimStart();  // grants the ports
  loaded->Ports[0]->MachEsJetzt();
  loaded->Ports[1]->MachEsJetzt();
  loaded->SimStop();
  // Only D0 is present and high, so data = 0x01. AF, IT and SLI are missing and count as low,
  // which gives control 0x0A as in the all-low case.
  EXPECT_EQ(model.Data, 0x01);
  EXPECT_EQ(model.Control, 0x0A);
  // Status 0x78 has bit 3 set, so the one remaining input, ERR, reads 5.
  EXPECT_EQ(loaded->Ports[1]->Pins[0]->Value, 5.0L);
}

TEST_F(Lpt, DialogAddressAndRecordsRoundTrip) {
  TDeviceHarness h(QStringLiteral("TLPTInterface"));
  const int32_t ok = h.Configure([&](TDefault_Dlg* d) {
    ASSERT_GE(d->Props->Props.size(), 2u);
    EXPECT_NE(dynamic_cast<TCaptionProp*>(d->Props->Props[0].get()), nullptr);
    auto* address = dynamic_cast<TEditProp*>(d->Props->Props[1].get());
    ASSERT_NE(address, nullptr);
    // The address field shows four hex digits, zero-padded, for the new device's base 0.
    EXPECT_EQ(address->Ed()->Edit->text(), "0000");
    EXPECT_EQ(address->Ed()->Edit->maxLength(), 4);
    // Lower-case hex is accepted and parsed as 0x3BC.
    address->Ed()->Edit->setText(QStringLiteral("3bc"));
    d->OKBtn->click();
  });
  EXPECT_EQ(ok, 1);
  TIOInterface& device = h.Device();
  EXPECT_EQ(device.BaseAddress, 0x3BC);
  EXPECT_EQ(device.Ports[0]->BaseAddress, 0x3BC);
  EXPECT_EQ(device.Ports[1]->BaseAddress, 0x3BC);
  // The hardware's InputCount counts the circuit side, so the card's eleven output pins appear
  // here as inputs.
  EXPECT_EQ(h.Hardware().InputCount, 11);

  // Characters outside 0-9/A-F are refused; the address stays.
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("\"Adresse [LPT]\": \"3x8\" ist nicht erlaubt.\n"
                                        "Bitte eine Zahl von 0 bis FFFF eingeben."),
                         IDOK);
    EXPECT_EQ(h.Configure([&](TDefault_Dlg* d) {
      dynamic_cast<TEditProp*>(d->Props->Props[1].get())->Ed()->Edit->setText("3x8");
      d->OKBtn->click();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      // After the refusal the dialog is still open; Button1 cancels it, which makes Configure
      // return 2.
      d->Button1->click();
    }), 2);
  }
  EXPECT_EQ(device.BaseAddress, 0x3BC);
  h.Configure([&](TDefault_Dlg* d) {
    dynamic_cast<TEditProp*>(d->Props->Props[1].get())->Ed()->Edit->setText(QStringLiteral("308"));
    d->OKBtn->click();
  });
  EXPECT_EQ(device.BaseAddress, 0x308);

  auto copy = h.RoundTrip();
  EXPECT_EQ(copy->Device->ClassName(), "TLPTInterface");
  EXPECT_EQ(copy->Device->Ports[1]->BaseAddress, 0x308);
  // In the round-tripped copy the counts are again seen from the circuit: 11 inputs and 5 outputs.
  EXPECT_EQ(copy->InputCount, 11);
  EXPECT_EQ(copy->OutputCount, 5);

  TIniSection ini(QStringLiteral("1.LPT1"));
  ini.Save(device);
  // The base address is stored as four upper-case hex digits under "Basisadresse".
  EXPECT_EQ(ini.Text("Basisadresse"), "0308");
  auto other = NewDevice(QStringLiteral("TLPTInterface"));
  ini.Load(*other);
  EXPECT_EQ(other->Ports[0]->BaseAddress, 0x308);

  // The older component name still makes a parallel port.
  auto legacy = TBTHardware::CreateFor(QStringLiteral("TBTLPT"));
  ASSERT_TRUE(legacy->Device);
  EXPECT_NE(dynamic_cast<TLPTInterface*>(legacy->Device.get()), nullptr);
  EXPECT_EQ(legacy->InputCount, 11);
}

}  // namespace test_lpt
