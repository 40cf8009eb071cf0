/*
 * Drives two Kolter D/A cards by direct port I/O. On the PCI-DAC 416/412, each output's 16-bit
 * code goes as a word to base + 4k, a byte write to base + 56 then updates all four outputs, and
 * two digital bits go to base + 60. Its dialog rows change the output port's range and mode at
 * once through RangeChanged, and TakeRows applies the final rows when the dialog closes. On the
 * DAC-4, the codes go to base + 2k and a read of the base updates them.
 */
#include "drivers/ports_hid/kolter_dac.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"
#include "platform/dialogs.h"

namespace kolter_dac {

void TDAOutPort::Create() {
  TAOutPort::Create();
  Name = Lang3("Analogausgänge", "Analogue outputs", "Sorties analogiques");
  for (int n = 1; n <= 4; ++n)
    AddPin(QStringLiteral("DAC %1 out").arg(n), QStringLiteral("DA%1").arg(n), -2.5L, 2.5L, true);
  SetInputPort(false);
  SetRange(0);
}

void TDAOutPort::SetRange(uint8_t range) {
  // Index 0 gives 2.5 V, index 1 gives 5 V, and any other index gives 10 V.
  const Extended max = range == 0 ? 2.5L : range == 1 ? 5.0L : 10.0L;
  for (auto& pin : Pins) {
    // The code spans 0..65535 whatever the voltage range, so the pins are reset on every range
    // change.
    pin->RawMin = 0;
    pin->RawMax = 65535;
    pin->Max = max;
    pin->Min = Unipolar ? 0 : -max;
  }
}

void TDAOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  for (uint16_t k = 0; k < 4; ++k) {
    const TPin* pin = PinAt(*this, k);
    // An output with no pin gets code 0.
    PortWriteWord(uint16_t(BaseAddress + 4 * k), pin ? pin->ValueToRaw() : 0);
  }
  PortWriteByte(uint16_t(BaseAddress + 56), 0);  // updates the four outputs
}

void TDigitalOutPort::Create() {
  TDOutPort::Create();
  ClearPins();
  Name = Lang3("Digitalausgänge", "Digital outputs", "Sorties digitales");
  for (int n = 0; n < 2; ++n)
    AddPin(QStringLiteral("Digital %1 out").arg(n), QStringLiteral("D%1").arg(n), 0, 5, false);
  SetInputPort(false);
}

void TDigitalOutPort::MachEsJetzt() {
  if (CardAddressed(BaseAddress))
    PortWriteByte(uint16_t(BaseAddress + 60), uint8_t(GetBits16() & 3));
}

void TDAC416::Create() {
  TPortCard::Create();
  Name = QStringLiteral("Kolter PCI-DAC 416/412");
  ReplacePorts<TDAOutPort, TDigitalOutPort>(*this);
}

// The first port is always the TDAOutPort, because Create puts it first in ReplacePorts.
TDAOutPort& TDAC416::Outputs() const { return static_cast<TDAOutPort&>(*Ports.front()); }

void TDAC416::AddRows(TPropScrollbox& props) {
  // The item lists are filled only once, on the first dialog.
  if (RangeItems.isEmpty())
    RangeItems = {QStringLiteral("2,5 Volt"), QStringLiteral("5 Volt"), QStringLiteral("10 Volt")};
  if (ModeItems.isEmpty())
    ModeItems = {Translate(QStringLiteral("Unipolar")), Translate(QStringLiteral("Bipolar"))};
  AddHexAddressRow(props);
  // The rows start from the port's current state, with mode 0 for unipolar and 1 for bipolar.
  RangeIndex = Outputs().OutputRange;
  FRangeRow = props.AddComboProp(Translate(QStringLiteral("Bereich")), RangeIndex, 100, RangeItems);
  ModeIndex = Outputs().Unipolar ? 0 : 1;
  FModeRow = props.AddComboProp(Translate(QStringLiteral("Modus")), ModeIndex, 100, ModeItems);
  // Both rows share one handler, which applies range and mode together.
  FRangeRow->OnChange = FModeRow->OnChange = [this](TProp*) { RangeChanged(); };
}

void TDAC416::RangeChanged() {
  // Once TakeRows has cleared the rows, a late change event does nothing.
  if (!FRangeRow || !FModeRow) return;
  TDAOutPort& outputs = Outputs();
  outputs.OutputRange = uint8_t(FRangeRow->ItemIndex());
  outputs.Unipolar = FModeRow->ItemIndex() == 0;
  outputs.SetRange(outputs.OutputRange);
  ListPorts();
}

// The rows set the pins' ranges as soon as they change; an unchanged range keeps the ranges
// the pins dialog gave the pins.
void TDAC416::TakeRows() {
  FRangeRow = FModeRow = nullptr;
  TDAOutPort& outputs = Outputs();
  // Mode index 0 is unipolar, matching the order of ModeItems.
  const bool unipolar = ModeIndex == 0;
  if (outputs.OutputRange == RangeIndex && outputs.Unipolar == unipolar) return;
  outputs.OutputRange = uint8_t(RangeIndex);
  outputs.Unipolar = unipolar;
  outputs.SetRange(outputs.OutputRange);
}

void TDAC4AOutPort::Create() {
  TAOutPort::Create();
  MakeNumberedPort(*this,
                   Lang3("DAC4 Analogausgänge", "DAC4 Analogue outputs", "Sorties analogiques DAC4"),
                   false, Lang3("Kanal ", "Channel ", "Canal "), QStringLiteral("K"), 1, 4, -10, 10);
  // The pins span -10..10 V over 12-bit codes 0..4095.
  for (auto& pin : Pins) pin->RawMax = 4095;
}

void TDAC4AOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  for (uint16_t k = 0; k < 4; ++k) {
    const TPin* pin = PinAt(*this, k);
    // The four outputs' words go to base + 0, 2, 4 and 6.
    PortWriteWord(uint16_t(BaseAddress + 2 * k), pin ? pin->ValueToRaw() : 0);
  }
  PortReadByte(BaseAddress);  // updates the four outputs
}

void TDAC4::Create() {
  TPortCard::Create();
  Name = QStringLiteral("Kolter DAC4");
  ReplacePorts<TDAC4AOutPort>(*this, 0x300);
}

int32_t TDAC4::ShowConfigDialog() {
  MessageBox(Lang3("4 Analogausgänge\rAusgangsspannung: -10V..+10V\rAuflösung: 12 Bit\r"
                   "Basisadresse:   $300 (fest)",
                   "4 Anlogue outputs\rOutput range: -10V..+10V\rResolution: 12 Bit\r"
                   "Port address:   $300 (fixed)",
                   "4 sorties analogiques\rPlage sortie: -10V..+10V\rRésolution: 12 Bits\r"
                   "Adresse port:   $300 (fixed)"),
             QStringLiteral("Kolter DAC-4"), TMsgType::Custom, TMsgButtons::OK);
  // OK is always returned, so the caller goes on to SetKonfigData.
  return IDOK;
}

// Nothing to take: the box showed the fixed settings.
void TDAC4::SetKonfigData() {
  // The fixed base is passed to the port again.
  PropagateBaseAddress();
  TIOInterface::SetKonfigData();
}

void TDAC4::SimStart() {
  TPortCard::SimStart();
  ResetOutputs();  // the first cycle writes 0 V
}

}  // namespace kolter_dac
