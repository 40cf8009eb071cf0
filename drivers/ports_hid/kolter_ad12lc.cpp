/*
 * Drives the AD12LC card through byte reads and writes at offsets from its base address. The
 * analog port gives its conversion cycle to Steps: each cycle checks the ready bit and supplies
 * three actions, which read a result from base + 6 and base + 7, select a channel at base + 1 and
 * start a conversion by reading base + 4. The card writes ControlWord to base + 3 at start and
 * after a direction change during a run, restarting the converter steps each time. The dialog rows
 * set ControlWord, the direction of the digital port and the analog range.
 */
#include "drivers/ports_hid/kolter_ad12lc.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"

namespace kolter_ad12lc {

namespace {

constexpr uint8_t kPortAInput = 0x10;  // bit 4 of the 8255 control word

}  // namespace

void TAD12AInPort::Create() {
  TAInPort::Create();
  AddNumberedPins(*this, Lang3("Analog ", "Analogue ", "Analogique "), QStringLiteral("A"), 0, 15,
                  0, 5, false);
  SetInputPort(true);
  SetUnipolar(true);
}

// Both modes use raw 0 .. 4095. In bipolar mode raw 2048 is about 0 V, the offset binary midpoint.
void TAD12AInPort::SetUnipolar(bool unipolar) {
  Unipolar = unipolar;
  for (auto& pin : Pins) {
    pin->RawMin = 0;
    pin->RawMax = 4095;
    pin->Min = unipolar ? 0 : -2.5L;
    pin->Max = unipolar ? 5 : 2.5L;
  }
}

void TAD12AInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint16_t base = BaseAddress;
  // Bit 7 of base + 2 clear means the converter is ready.
  const bool ready = !(PortReadByte(uint16_t(base + 2)) & 0x80);
  Steps.Step(
      ready,
      [&](uint8_t channel) {
        const uint8_t high = PortReadByte(uint16_t(base + 6));
        const uint8_t low = PortReadByte(uint16_t(base + 7));
        // The top 8 bits come from base + 6 and the low 4 from the upper nibble of base + 7: 0xAB
        // and 0xC0 give 0xABC, which is 2748.
        if (TPin* pin = PinAt(*this, channel)) pin->SetFromRaw(uint16_t(high * 16 + low / 16));
      },
      [&](uint8_t channel) { PortWriteByte(uint16_t(base + 1), channel); },
      [&] { PortReadByte(uint16_t(base + 4)); });
}

void TAD12DigitalPort::Create() {
  ppi8255::T8255PortA::Create();
  NamePins();
}

void TAD12DigitalPort::NamePins() {
  Name = QStringLiteral("IO-Port");
  // This is reapplied after every direction change, so the card's P1 .. P8 names replace whatever
  // the base class sets.
  for (size_t k = 0; k < Pins.size(); ++k) Pins[k]->Name = QStringLiteral("P%1").arg(k + 1);
}

void TAD12DigitalPort::SetInput() {
  ppi8255::T8255PortA::SetInput();
  NamePins();
}

void TAD12DigitalPort::SetOutput() {
  ppi8255::T8255PortA::SetOutput();
  NamePins();
}

void TAD12LC::Create() {
  TPortCard::Create();
  Name = QStringLiteral("Kolter AD12LC");
  AddPort<TAD12AInPort>(*this);
  // Input matches the default ControlWord 98h.
  AddPort<TAD12DigitalPort>(*this).SetInput();
  BaseAddress = 0;
  ControlWord = 0x98;
  PropagateBaseAddress();
  RebuildPinList();
}

TAD12AInPort& TAD12LC::Analog() const { return static_cast<TAD12AInPort&>(*Ports[0]); }
TAD12DigitalPort& TAD12LC::Digital() const { return static_cast<TAD12DigitalPort&>(*Ports[1]); }

void TAD12LC::SimStart() {
  TPortCard::SimStart();
  ResetOutputs();
}

// Reprograms the 8255 only during a run, so that a direction changed in the dialog of a running
// card takes effect at once.
void TAD12LC::ResetOutputs() {
  if (Running && CardAddressed(BaseAddress)) {
    // Restarting the steps makes a conversion cycle begin fresh after the chip is reprogrammed.
    Analog().Steps.Restart();
    PortWriteByte(uint16_t(BaseAddress + 3), ControlWord);
  }
  TPortCard::ResetOutputs();
}

void TAD12LC::AddRows(TPropScrollbox& props) {
  if (DirectionItems.isEmpty())
    DirectionItems = {Translate(QStringLiteral("Eingang")), Translate(QStringLiteral("Ausgang"))};
  if (ModeItems.isEmpty())
    ModeItems = {Translate(QStringLiteral("Unipolar")), Translate(QStringLiteral("Bipolar"))};
  AddHexAddressRow(props);
  // The dialog fields are reloaded from the current state at every opening.
  AnalogMode = Analog().Unipolar ? 0 : 1;
  props.AddComboProp(Translate(QStringLiteral("Analog")), AnalogMode, 100, ModeItems);
  // Bit 4 set means input, which is entry 0.
  DigitalDirection = ControlWord & kPortAInput ? 0 : 1;
  PinsRow(props.AddComboProp(Translate(QStringLiteral("Digital")), DigitalDirection, 100,
                             DirectionItems));
}

void TAD12LC::TakeRows() {
  // 88h leaves port A as output; adding bit 4 gives 98h for input.
  ControlWord = 0x88;
  Analog().SetUnipolar(AnalogMode == 0);
  if (DigitalDirection == 0) {
    ControlWord += kPortAInput;
    Digital().SetInput();
  } else {
    Digital().SetOutput();
  }
}

void TAD12LC::SetKonfigData() {
  // This is saved before the base class takes the rows and rewrites ControlWord.
  const uint8_t programmed = ControlWord;
  TPortCard::SetKonfigData();
  // Only a new direction reprograms the chip: the mode word clears its output latches, and a
  // conversion under way would start again.
  if (ControlWord != programmed) ResetOutputs();
}

}  // namespace kolter_ad12lc
