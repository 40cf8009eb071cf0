/*
 * Builds the ports of a meM-series module from its model's four port kinds, then exchanges each
 * port with the control every cycle. Make gives a port its name, its pins and its direction.
 * Exchange copies inputs into pins and sends outputs only when LastAnalog or LastMask reports them
 * due. The module's Create makes the control from the model's class before any port exists and
 * completes it after all four exist. MachEsJetzt exchanges only after ServiceControl succeeds, and
 * it stops before the next port once the device is waiting.
 */
#include "drivers/usb_daq/bmc/mem_modules.h"

#include <memory>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "io/pin_editor.h"

void TBMCMemPort::Make(TKind kind) {
  Create();
  Kind = kind;
  // Adds n pins numbered from 1, appending the number to both texts: "AI" with n = 16 gives
  // AI1..AI16, each with the range min..max.
  const auto pins = [this](const QString& description, const char* name, int n, Extended min,
                           Extended max) {
    for (int i = 1; i <= n; ++i)
      AddPin(description + QString::number(i), QString::fromLatin1(name) + QString::number(i), min,
             max, false);
  };
  switch (kind) {
    case AIn:
      Name = PortKindName(TPortKind::AnalogueInputs);
      pins(Lang3("Analog IN", "Analogue IN", "Analogue IN"), "AI", 16, -5, 5);
      break;
    case AOut:
      Name = PortKindName(TPortKind::AnalogueOutputs);
      AddPin(Lang3("Analog OUT1", "Analogue OUT1", "Analogique OUT1"), QStringLiteral("AO1"), -5, 5,
             false);
      break;
    case DIn:
      Name = PortKindName(TPortKind::DigitalInputs);
      pins(QStringLiteral("DIn "), "DI", 4, 0, 5);
      break;
    case DOut:
      Name = PortKindName(TPortKind::DigitalOutputs);
      pins(QStringLiteral("DOut "), "DO", 4, 0, 5);
      break;
    case Relais:
      Name = Lang3("Relais", "Relays", "Relais");
      pins(Lang3("Relais ", "Relay ", "Relais "), "R", 8, 0, 5);
      break;
    case Opto:
      Name = Lang3("Optoeingänge", "Opto inputs", "Entrées opto");
      pins(QStringLiteral("Opto IN"), "D", 8, 0, 5);
      break;
  }
  // Only the kinds that read from the card are input ports; AOut, DOut and Relais stay outputs.
  SetInputPort(kind == AIn || kind == DIn || kind == Opto);
}

void TBMCMemPort::Exchange(IMemAdda& control) {
  switch (Kind) {
    case AIn:
      // Pin c reads channel c + 1 because the control numbers its channels from 1.
      for (size_t c = 0; c < Pins.size(); ++c) Pins[c]->SetValue(control.AnalogIn(int32_t(c) + 1));
      break;
    case AOut: {
      if (Pins.empty()) break;
      const Extended x = Pins[0]->Value;
      // Clamps to the ±5 range the pin was made with: 7.2 gives 5, -6 gives -5, and 3.1 stays as
      // it is.
      const Extended v = x > 5.0L ? 5.0L : x >= -5.0L ? x : -5.0L;
      // Take runs only after AnalogOut has returned, so a value whose write failed is still due
      // next cycle.
      if (LastAnalog.Due(v)) {
        control.AnalogOut(1, float(v));
        LastAnalog.Take(v);
      }
      break;
    }
    // DIn and Opto both read the control's digital port 1; DIn keeps only the low eight bits,
    // while Opto takes the whole value.
    case DIn: SetBits16(uint16_t(control.DigitalIn(1) & 0xFF)); break;
    case Opto: SetBits16(uint16_t(control.DigitalIn(1))); break;
    case DOut:
    case Relais: {
      const uint16_t mask = GetBits16();
      if (LastMask.Due(mask)) {
        // DOut and Relais both write their pins' mask to the control's digital port 2.
        control.DigitalOut(2, mask);
        LastMask.Take(mask);
      }
      break;
    }
  }
}

void TBMCMemModule::Create() {
  TIOInterface::Create();
  MakeControl(Model().ControlClass);
  Name = Model().DeviceName ? QString::fromLatin1(Model().DeviceName) : BiboName();
  for (TBMCMemPort::TKind kind : Model().PortKinds) {
    auto port = std::make_unique<TBMCMemPort>();
    port->Make(kind);
    Ports.push_back(std::move(port));
  }
  // Runs only after the ports are in Ports.
  CompleteControl();
}

void TBMCMemModule::MachEsJetzt() {
  if (!ServiceControl()) return;
  // A failing call ends only its port's exchange: inputs keep their values, an output that
  // was not written is tried again next cycle.
  for (auto& port : Ports) {
    if (IsWaiting()) return;
    AutomationCall([&] { static_cast<TBMCMemPort&>(*port).Exchange(*FControl); });
  }
}

void TBMCMemModule::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  // Reapplies the base address to the loaded ports.
  PropagateBaseAddress();
}
