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

// Milliseconds that many characters take on the interface's line: 10 bits each at 9600 baud.
constexpr uint32_t LineMs(int32_t characters) {
  return (uint32_t(characters) * 10'000 + 9'599) / 9'600;
}
// How long a USB serial adapter may hold what it received before handing it on.
constexpr uint32_t kAdapterHoldMs = 16;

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

void TFT_IntelligentDOutPort::Send(bool otherInput) {
  // Only once no answer is owed does what waits belong to no command.
  if (otherInput) {
    Command = OtherAnalog(Command);
    Comm->PurgeBuffers();
  }
  SendRequest(*Comm, Frame());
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

void TFT_Intelligent::Create() {
  TComByteDevice::Create();
  Name = QStringLiteral("ft-Intelligent Interface");
  AddPort<TFT_IntelligentDOutPort>(*this);
  AddPort<TFT_IntelligentDInPort>(*this);
  AddExtensionPorts();
  AddPort<TFT_IntelligentAInPort>(*this);
  RebuildPinList();
  PropagateBaseAddress();
  // An answer is due once the command (a byte shorter than the answer) and the answer have
  // crossed the line, the interface has taken as long again to turn the command round, and the
  // adapter has handed the answer on: 28 ms, 32 ms with the extension. So a command whose answer
  // is missing at the second 21 ms step is given up, and the next command goes a step later.
  Deadline = TReplyDeadline(2 * LineMs(2 * AnswerSize() - 1) + kAdapterHoldMs);
}

void TFT_Intelligent::InitLineSettings(TCate& comm) { SetModuleLine(comm, ___9600, None, _1); }

void TFT_Intelligent::SimStart() {
  TComByteDevice::ResetOutputs();
  Answer = TAnswer::Taken;
  Owed.Clear();
  Deadline.Disarm();
  TComByteDevice::SimStart();
}

void TFT_Intelligent::MachEsJetzt() {
  if (!CommOpen(MotorPort())) return;
  const uint32_t now = GetTickCount();
  if (now - LastExchange <= 20) return;
  LastExchange = now;
  TCate& comm = *MotorPort().Comm;
  const int32_t size = AnswerSize();
  const int32_t waiting = comm.InQueCount();
  const bool read = Owed.Count() > 0 && waiting >= size;
  const bool late = !read && Answer == TAnswer::Due && Deadline.Expired();
  // Bytes that are not whole answers when a command is given up, or while one given up is owed:
  // an answer among them may be cut short (see TOwedAnswers).
  if (waiting % size != 0 && (late || Owed.Count() > 1)) Owed.PartCame();
  if (read) {
    uint8_t answer[4];
    if (comm.Read(reinterpret_cast<char*>(answer), size) != size) return;
    if (Owed.Trusted()) {
      SetInputs(answer);
      AnalogPort().Value = uint16_t(answer[size - 2] << 8 | answer[size - 1]);
      // Every command owed asked for the input the command sent last asked for.
      AnalogPort().Command = LastCommand();
      AnalogPort().MachEsJetzt();
    }
    Owed.Answered();
    Answer = TAnswer::Taken;
    Deadline.Disarm();
  } else if (late) {
    Deadline.Disarm();
    Answer = TAnswer::Late;
  }
  if (Answer == TAnswer::Due || comm.OutQueCount() != 0) return;
  // After an answer, the next command waits for the answers still on their way; after a give-up
  // it goes at once but asks for the same input, and what has come of a late answer stays.
  if (Answer == TAnswer::Taken && !Owed.Settled()) return;
  SendCommand(Owed.Count() == 0);
  Owed.Asked();
  Answer = TAnswer::Due;
  Deadline.Arm();
}

void TFT_IntelligentExtension::Create() {
  TFT_Intelligent::Create();
  Name = QStringLiteral("ft-Interface + Extension");
}

void TFT_IntelligentExtension::AddExtensionPorts() {
  AddPort<TFT_IntelligentExtensionDInPort>(*this);
  AddPort<TFT_IntelligentExtensionDOutPort>(*this);
}

void TFT_IntelligentExtension::SendCommand(bool otherInput) {
  ExtensionMotorPort().BaseMotorByte = MotorPort().MotorByte();
  ExtensionMotorPort().Send(otherInput);
}

void TFT_IntelligentExtension::SetInputs(const uint8_t* answer) {
  ExtensionInputPort().SetInputs(answer[1]);
  InputPort().SetInputs(answer[0]);
}
