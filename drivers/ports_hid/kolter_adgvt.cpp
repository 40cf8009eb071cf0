/*
 * Reads the ADGVT card's 16 inputs by toggling its control port and sampling its data port. Each
 * cycle checks bit 0 of the data port for readiness and gives Steps three actions: a 16-pulse
 * serial read of the result, a channel select and a conversion start. The range choice is stored
 * per port and sets every pin's span.
 */
#include "drivers/ports_hid/kolter_adgvt.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"

namespace kolter_adgvt {

namespace {

void WriteSixTimes(uint16_t port, uint8_t value) {
  for (int i = 0; i < 6; ++i) PortWriteByte(port, value);
}

}  // namespace

void TADGVTAInPort::Create() {
  TAInPort::Create();
  MakeNumberedPort(*this,
                   Lang3("ADGVT Analogeingänge", "ADGVT analogue inputs", "Entrées analogiques ADGVT"),
                   true, Lang3("Kanal ", "Channel ", "Canal "), QStringLiteral("K"), 1, 16, -10, 10);
  SetRange(2);
}

void TADGVTAInPort::SetRange(uint8_t range) {
  InputRange = range;
  // The smallest range is ±10/3 V as a 64-bit number, shown as ±3.3 V.
  const Extended max = range == 0 ? Extended(10.0 / 3.0) : range == 1 ? 5.0L : 10.0L;
  for (auto& pin : Pins) {
    pin->RawMin = 0;
    pin->RawMax = 65535;
    pin->Min = -max;
    pin->Max = max;
  }
}

void TADGVTAInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint16_t data = BaseAddress, control = uint16_t(BaseAddress + 1);
  // Bit 0 of the data port clear means ready.
  const bool ready = !(PortReadByte(data) & 1);
  Steps.Step(
      ready,
      [&](uint8_t channel) {
        // The lines are set up with control 1, 3, 1. Each of the 16 bits is then clocked by 3 then
        // 1, with the most significant bit first; a data byte of FFh counts as 1.
        for (uint8_t c : {1, 3, 1}) WriteSixTimes(control, c);
        uint16_t result = 0;
        for (int bit = 0; bit < 16; ++bit) {
          WriteSixTimes(control, 3);
          result = uint16_t(result << 1 | (PortReadByte(data) == 0xFF));
          WriteSixTimes(control, 1);
        }
        if (TPin* pin = PinAt(*this, channel)) pin->SetFromRaw(result);
      },
      [&](uint8_t channel) { WriteSixTimes(data, channel); },
      [&] {
        // A conversion is started with control 0, 2, 0.
        for (uint8_t c : {0, 2, 0}) WriteSixTimes(control, c);
      });
}

void TADGVT::Create() {
  TPortCard::Create();
  Name = QStringLiteral("Kolter ADGVT");
  ReplacePorts<TADGVTAInPort>(*this, 0x300);
}

TADGVTAInPort& TADGVT::Inputs() const { return static_cast<TADGVTAInPort&>(*Ports.front()); }

void TADGVT::SimStart() {
  TPortCard::SimStart();
  if (CardAddressed(BaseAddress)) ResetOutputs();
}

void TADGVT::ResetOutputs() {
  Inputs().Steps.Restart();
  TPortCard::ResetOutputs();
}

uint8_t TADGVT::Choice() const { return Inputs().InputRange; }

void TADGVT::TakeChoice(uint8_t choice) { Inputs().SetRange(choice); }

int32_t TADGVT::RequestPortAccess() {
  // Two ports are granted from the base (data and control); an unaddressed card gets none.
  return CardAddressed(BaseAddress) ? GrantCardPorts(BaseAddress, 2) : 0;
}

}  // namespace kolter_adgvt
