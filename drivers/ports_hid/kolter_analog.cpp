/*
 * Drives the Kolter PCI card family, whose card type decides which ports exist: analog inputs,
 * four analog outputs, and one digital output and one digital input. The input range is set by a
 * jumper and mirrored by a dialog row, which maps it onto every input pin through kKolterRanges.
 * Changing the type rebuilds the ports, then reapplies the range and syncs the range row. The
 * range is also saved and read with the type settings.
 */
#include "drivers/ports_hid/kolter_analog.h"

#include <QComboBox>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"

namespace kolter_analog {

namespace {

// Min and max per range, in the order of the dialog's RangeItems: index 4 is 0 .. 2.5 and index 5
// is 0 .. 25 (shunt).
constexpr Extended kKolterRanges[][2] = {{-10, 10}, {0, 10}, {-5, 5}, {0, 5}, {0, 2.5L}, {0, 25}};

}  // namespace

void TADInPort::Create() {
  TAInPort::Create();
  MakeNumberedPort(*this, Lang3("Analogeingänge", "Analogue inputs", "Entrées analogiques"), true,
                   Lang3("Analog ", "Analogue ", "Analogique "), QStringLiteral("A"), 0, 15, -10, 10);
  SetRange(0);
}

void TADInPort::SetRange(uint8_t range) {
  // An index past the table falls back to range 0, ±10.
  const Extended* r = kKolterRanges[range < 6 ? range : 0];
  for (auto& pin : Pins) {
    pin->Min = r[0];
    pin->Max = r[1];
    pin->RawMin = 0;
    pin->RawMax = 65535;
  }
}

void TADInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint16_t base = BaseAddress;
  // Unlike the other Kolter cards, bit 0 of base + 1 set means ready.
  const bool ready = PortReadByte(uint16_t(base + 1)) & 1;
  Steps.Step(
      ready,
      [&](uint8_t channel) {
        PortWriteByte(base, 1);
        const uint8_t high = PortReadByte(base);
        PortWriteByte(base, 3);
        const uint8_t low = PortReadByte(base);
        // Writing 1 gives the high byte and writing 3 the low byte: 0x12 and 0x34 give 0x1234,
        // which is 4660.
        if (TPin* pin = PinAt(*this, channel)) pin->SetFromRaw(uint16_t(high << 8 | low));
      },
      [&](uint8_t channel) {
        PortWriteByte(uint16_t(base + 4), channel);
        // The wait lets the input settle after the channel switch. The ADGVT type sets 0.3.
        WaitMs(SettleTime);
      },
      [&] {
        // The conversion is started by pulsing base with 1 and then 0.
        PortWriteByte(base, 1);
        PortWriteByte(base, 0);
      });
}

void TDAOutPort::Create() {
  TAOutPort::Create();
  Name = Lang3("Analogausgänge", "Analogue outputs", "Sorties analogiques");
  for (char c : {'A', 'B', 'C', 'D'}) {
    TPin& pin = AddPin(QStringLiteral("DAC %1 out").arg(QLatin1Char(c)),
                       QStringLiteral("DA") + QLatin1Char(c), -10, 10, false);
    pin.RawMax = 4095;
  }
  SetInputPort(false);
}

void TDAOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  for (uint16_t k = 0; k < 4; ++k) {
    const TPin* pin = PinAt(*this, k);
    const uint16_t raw = pin ? pin->ValueToRaw() : 0;
    // Channel k's low byte goes to base + 32 + 8k and its high byte to base + 36 + 8k, so DAC C (k
    // 2) uses base + 48 and base + 52. A missing pin writes 0.
    PortWriteByte(uint16_t(BaseAddress + 32 + 8 * k), uint8_t(raw));
    PortWriteByte(uint16_t(BaseAddress + 36 + 8 * k), uint8_t(raw >> 8));
  }
  PortReadByte(uint16_t(BaseAddress + 29));  // updates all four together
}

void TDigitalOutPort::Create() {
  TDOutPort::Create();
  ClearPins();
  Name = Lang3("Digitalausgang", "Digital output", "Sortie digitale");
  AddPin(QStringLiteral("Digital Out"), QStringLiteral("DO"), 0, 5, false);
  SetInputPort(false);
}

void TDigitalOutPort::MachEsJetzt() {
  // The pin's level is written as a whole byte to base + 16.
  if (CardAddressed(BaseAddress)) PortWriteByte(uint16_t(BaseAddress + 16), PinHigh(*this, 0));
}

void TDigitalInPort::Create() {
  TDInPort::Create();
  ClearPins();
  Name = Lang3("Digitaleingang", "Digital input", "Entrée digitale");
  AddPin(QStringLiteral("Digital In"), QStringLiteral("DI"), 0, 5, false);
  SetInputPort(true);
}

void TDigitalInPort::MachEsJetzt() {
  // Only bit 1 of base + 17 is used.
  if (CardAddressed(BaseAddress))
    SetPinDigital(*this, 0, PortReadByte(uint16_t(BaseAddress + 17)) & 2);
}

void TPCIAnalogkarte::Create() {
  TPortCard::Create();
  Name =
      Lang3("Analoge Kolter PCI-Karte", "Analogue Kolter PCI card", "Carte analogique PCI Kolter");
  CardType = PciADDA;
  InputRange = 0;
  BaseAddress = 0;
  BuildPorts(CardType);
}

void TPCIAnalogkarte::BuildPorts(uint8_t type) {
  FreePorts();
  if (type == PciAD || type == PciADDA || type == PciADGVT) AddPort<TADInPort>(*this);
  if (type == PciADDA || type == PciDA) AddPort<TDAOutPort>(*this);
  // The digital ports come with every type up to PciDA in the enum's order.
  if (type <= PciDA) {
    AddPort<TDigitalOutPort>(*this);
    AddPort<TDigitalInPort>(*this);
  }
  // The input port was added first, so it is the front port.
  if (type == PciADGVT) static_cast<TADInPort&>(*Ports.front()).SettleTime = 0.3;
  RebuildPinList();
  PropagateBaseAddress();
}

TADInPort* TPCIAnalogkarte::InputPort() const {
  // For PciDA the front port is the output port, so the cast gives nullptr and no range is
  // applied.
  return Ports.empty() ? nullptr : dynamic_cast<TADInPort*>(Ports.front().get());
}

void TPCIAnalogkarte::ApplyRange() {
  if (TADInPort* port = InputPort()) port->SetRange(InputRange);
}

void TPCIAnalogkarte::TypeChanged() {
  TakeTypeRow();
  ApplyRange();
  if (FRangeRow) {
    if (FRangeRow->ItemIndex() != InputRange) FRangeRow->Ed()->Combo->setCurrentIndex(InputRange);
    // The row shows the stored range and is disabled for PciDA, which has no inputs.
    FRangeRow->SetEnabled(CardType != PciDA);
  }
  ListPorts();
}

void TPCIAnalogkarte::RangeChanged() {
  // With no inputs, or once the dialog's rows are gone, the range is left as it is.
  if (CardType == PciDA || !FRangeRow) return;
  InputRange = uint8_t(FRangeRow->ItemIndex());
  ApplyRange();
  ListPorts();
}

void TPCIAnalogkarte::AddRows(TPropScrollbox& props) {
  if (TypeItems.isEmpty())
    TypeItems = {QStringLiteral("PCI-AD"), QStringLiteral("PCI-AD/DA"), QStringLiteral("PCI-DA"),
                 QStringLiteral("PCI-ADGVT")};
  if (RangeItems.isEmpty())
    RangeItems = {QStringLiteral("+/- 10,0 V"), QStringLiteral("0...10,0 V"),
                  QStringLiteral("+/-  5,0 V"), QStringLiteral("0 .. 5,0 V"),
                  QStringLiteral("0 .. 2,5 V"), QStringLiteral("0 .. 25 mA (Shunt)")};
  AddTypeRow(props, 130);
  AddHexAddressRow(props);
  RangeIndex = InputRange;
  FRangeRow = props.AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [Jumper]"),
                                 RangeIndex, 130, RangeItems);
  FRangeRow->OnChange = [this](TProp*) { RangeChanged(); };
  // Once both rows exist, these calls bring the range row and the ports in line with the stored
  // type and range.
  TypeChanged();
  RangeChanged();
}

void TPCIAnalogkarte::TakeRows() {
  TTypedPortCard::TakeRows();
  // Forgetting the row makes later TypeChanged and RangeChanged calls skip it.
  FRangeRow = nullptr;
  if (CardType == PciDA) return;
  InputRange = uint8_t(RangeIndex);
  ApplyRange();
}

void TPCIAnalogkarte::WriteTypeSettings(TWriter& writer) { writer.WriteInteger(InputRange); }

void TPCIAnalogkarte::ReadTypeSettings(TReader& reader) {
  // Read in the same place Write stored it, then applied to the input pins at once.
  InputRange = uint8_t(reader.ReadInteger());
  ApplyRange();
}

}  // namespace kolter_analog
