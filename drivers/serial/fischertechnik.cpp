#include "drivers/serial/fischertechnik.h"

#include "core/globals.h"
#include "drivers/pin_access.h"
#include "platform/clock.h"

namespace {

void MotorPins(TIOPort& port, int firstMotor, bool frenchMoteur) {
  port.ClearPins();
  for (int m = firstMotor; m < firstMotor + 4; ++m) {
    const QString motor = (frenchMoteur && Language == 2 ? QStringLiteral("Moteur ")
                                                         : QStringLiteral("Motor ")) +
                          QString::number(m);
    port.AddPin(motor + Lang3(" links", " left", " gauche"), QStringLiteral("M%1L").arg(m), 0, 5,
                false);
    port.AddPin(motor + Lang3(" rechts", " right", " droite"), QStringLiteral("M%1R").arg(m), 0, 5,
                false);
  }
  port.SetInputPort(false);
}

void InputPins(TIOPort& port, int first) {
  port.ClearPins();
  for (int e = first; e < first + 8; ++e)
    port.AddPin(Lang3("Digitaleingang E", "Digital input E", "Entrée digitale E") +
                    QString::number(e),
                QStringLiteral("E%1").arg(e), 0, 5, false);
  port.SetInputPort(true);
}

// The command after this one asks for the other analog input.
uint8_t OtherAnalog(uint8_t command) {
  return command ^ (TFT_IntelligentDOutPort::AsksEX | TFT_IntelligentDOutPort::AsksEY);
}

}  // namespace

void TFT_IntelligentDOutPort::Create() {
  TSerialDOutPort::Create();
  Name = Lang3("Motorausgänge", "Motor outputs", "Sorties moteurs");
  MotorPins(*this, 1, false);
  Command = 0xC5;
}

void TFT_IntelligentDOutPort::MachEsJetzt() {
  Command = OtherAnalog(Command);
  CommSend(*Comm, {Command, MotorByte()});
}

void TFT_IntelligentDOutPort::SimStart() {
  TSerialDOutPort::SimStart();
  Unanswered = OtherAnalog(Command);
}

uint8_t TFT_IntelligentDOutPort::TakeAnswered() {
  const uint8_t answered = Unanswered;
  Unanswered = OtherAnalog(Unanswered);
  return answered;
}

void TFT_IntelligentDInPort::Create() {
  TSerialDInPort::Create();
  Name = Lang3("Digital-Eingänge", "Digital inputs", "Entrées digitales");
  InputPins(*this, 1);
}

void TFT_IntelligentAInPort::Create() {
  TSerialPort::Create();
  Name = Lang3("Analog-Eingänge", "Analogue inputs", "Entrées analogiques");
  for (const char* channel : {"EX", "EY"}) {
    TPin& pin = AddPin(Lang3("Analog ", "Analogue ", "Analogique ") +
                           QLatin1String(channel) + QStringLiteral(" [%]"),
                       QLatin1String(channel), 0, 100, true);
    pin.RawMax = 1024;
  }
  SetInputPort(true);
}

void TFT_IntelligentAInPort::MachEsJetzt() {
  const bool ey = Command & TFT_IntelligentDOutPort::AsksEY;
  if (TPin* pin = PinAt(*this, ey ? 1 : 0)) pin->SetFromRaw(Value);
}

void TFT_IntelligentExtensionDInPort::Create() {
  TFT_IntelligentDInPort::Create();
  Name = Lang3("Digitaleingänge (Extension)", "Digital inputs (Extension)",
               "Entrées digitales (Extension)");
  InputPins(*this, 9);
}

void TFT_IntelligentExtensionDOutPort::Create() {
  TFT_IntelligentDOutPort::Create();
  Name = Lang3("Motorausgänge (Extension)", "Motor outputs (Extension)",
               "Sorties moteurs (Extension)");
  MotorPins(*this, 5, true);
  Command = 0xC6;
}

void TFT_IntelligentExtensionDOutPort::MachEsJetzt() {
  Command = OtherAnalog(Command);
  CommSend(*Comm, {Command, BaseMotorByte, MotorByte()});
}

void TFT_Intelligent::Create() {
  TComByteDevice::Create();
  Name = QStringLiteral("ft-Intelligent Interface");
  AddPort<TFT_IntelligentDOutPort>(*this);
  AddPort<TFT_IntelligentDInPort>(*this);
  AddExtensionPorts();
  AddPort<TFT_IntelligentAInPort>(*this);
  RebuildPinList();
  PropagateBaseAddress();
}

void TFT_Intelligent::InitLineSettings(TCate& comm) { SetModuleLine(comm, ___9600, None, _1); }

void TFT_Intelligent::SimStart() {
  TComByteDevice::ResetOutputs();
  TComByteDevice::SimStart();
}

bool TFT_Intelligent::Due() {
  if (!CommOpen(MotorPort())) return false;
  const uint32_t now = GetTickCount();
  if (now - LastExchange <= 20) return false;
  LastExchange = now;
  return true;
}

void TFT_Intelligent::MachEsJetzt() {
  if (!Due()) return;
  TCate& comm = *MotorPort().Comm;
  if (comm.OutQueCount() == 0) MotorPort().MachEsJetzt();
  if (comm.InQueCount() <= 2) return;
  uint8_t answer[3];
  if (comm.Read(reinterpret_cast<char*>(answer), 3) != 3) return;
  InputPort().SetInputs(answer[0]);
  AnalogPort().Value = uint16_t(answer[1] << 8 | answer[2]);
  AnalogPort().Command = MotorPort().TakeAnswered();
  AnalogPort().MachEsJetzt();
}

void TFT_IntelligentExtension::Create() {
  TFT_Intelligent::Create();
  Name = QStringLiteral("ft-Interface + Extension");
}

void TFT_IntelligentExtension::AddExtensionPorts() {
  AddPort<TFT_IntelligentExtensionDInPort>(*this);
  AddPort<TFT_IntelligentExtensionDOutPort>(*this);
}

void TFT_IntelligentExtension::MachEsJetzt() {
  if (!Due()) return;
  TCate& comm = *MotorPort().Comm;
  if (comm.OutQueCount() == 0) {
    ExtensionMotorPort().BaseMotorByte = MotorPort().MotorByte();
    ExtensionMotorPort().MachEsJetzt();
  }
  // A single answer waits until the next has arrived too.
  if (comm.InQueCount() <= 4) return;
  uint8_t answer[4];
  if (comm.Read(reinterpret_cast<char*>(answer), 4) != 4) return;
  ExtensionInputPort().SetInputs(answer[1]);
  InputPort().SetInputs(answer[0]);
  AnalogPort().Value = uint16_t(answer[2] << 8 | answer[3]);
  AnalogPort().Command = ExtensionMotorPort().TakeAnswered();
  AnalogPort().MachEsJetzt();
}
