#pragma once
// The fischertechnik Intelligent Interface 30402 on a COM port, and the same interface with its
// extension 16554. Every exchange, at most one per 21 ms of tick count, sends the motor bytes
// under a command byte that asks for EX or for EY; the interface answers with its input bytes
// and the analog value asked for. Answers carry no sign of their command but come in the order
// of the commands. A command goes out once the one before is answered or given up (unanswered
// for the interface's answer time), so that the motors follow as ever; but the answer to one
// given up may still be on its way (a slow adapter, a busy machine). So the command byte turns
// to the other input only when no answer is owed: until then the commands ask for the same input
// again, and whichever of them an answer belongs to, its value lands on that input; nor is what
// waits on the line dropped while an answer is owed, since part of a late answer cut off would
// join the next answer. But bytes that are not whole answers when a command is given up, or
// while one given up is owed, may hold an answer cut short instead: the answers read until a
// command asks afresh are not shown (see TOwedAnswers). Once an answer has come while more are
// owed, the next command waits for them (see TOwedAnswers); they count as lost (an interface
// switched on late, a lost byte) only when none has come for twice the time the last one took,
// two seconds at most. So EX and EY, and the input bytes, stay on their own pins under any
// latency that does not more than double from one answer to the next or pass two seconds, and a
// lost answer costs a few exchanges.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TFT_IntelligentDOutPort : public TSerialDOutPort {
 public:
  // Bit 2 of a command byte asks for EX, bit 3 for EY.
  static constexpr uint8_t AsksEX = 0x04, AsksEY = 0x08;

  void Create() override;
  // Sends the command asking for the other analog input than the one before.
  void MachEsJetzt() override { Send(true); }
  // Sends the command, asking for the other analog input than the one before when otherInput,
  // else for the same one again.
  void Send(bool otherInput);
  uint8_t MotorByte() const { return uint8_t(GetBits16()); }

  uint8_t Command = 0xC5;  // the command sent last

 protected:
  virtual QByteArray Frame() const { return Bytes({Command, MotorByte()}); }
};

class TFT_IntelligentDInPort : public TSerialDInPort {
 public:
  void Create() override;
  void SetInputs(uint8_t bits) { SetBits16(bits); }
};

class TFT_IntelligentAInPort : public TSerialPort {
 public:
  void Create() override;
  // Stores Value in EY when Command, the command answered, asked for EY, else in EX.
  void MachEsJetzt() override;

  uint8_t Command = 0;
  uint16_t Value = 0;
};

class TFT_IntelligentExtensionDInPort : public TFT_IntelligentDInPort {
 public:
  void Create() override;
};

class TFT_IntelligentExtensionDOutPort : public TFT_IntelligentDOutPort {
 public:
  void Create() override;

  uint8_t BaseMotorByte = 0;

 protected:
  // The extension command takes the base motor byte along.
  QByteArray Frame() const override { return Bytes({Command, BaseMotorByte, MotorByte()}); }
};

inline constexpr TDeviceLabels kFT_IntelligentLabels{
    "FTI", "fischertechnik\rInterface 30402", "fischertechnik 30402"};
class TFT_Intelligent : public TLabelled<TComByteDevice, kFT_IntelligentLabels> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  TFT_IntelligentDOutPort& MotorPort() { return static_cast<TFT_IntelligentDOutPort&>(*Ports[0]); }
  TFT_IntelligentDInPort& InputPort() { return static_cast<TFT_IntelligentDInPort&>(*Ports[1]); }
  TFT_IntelligentAInPort& AnalogPort() {
    return static_cast<TFT_IntelligentAInPort&>(*Ports.back());
  }

  // Since the command sent last: an answer came (or no command was sent), the command's answer
  // is due within the answer time, or none came and the command is given up.
  enum class TAnswer : uint8_t { Taken, Due, Late };

  uint32_t LastExchange = 0;
  TAnswer Answer = TAnswer::Taken;
  // The commands sent whose answers have not come, waited for two seconds at most.
  TOwedAnswers Owed{TReplyDeadline::TimeoutMs};
  // The answer time of the command sent last.
  TReplyDeadline Deadline;

 protected:
  // The ports between the digital inputs and the analog port.
  virtual void AddExtensionPorts() {}
  // Sends the next command (see TFT_IntelligentDOutPort::Send); the command byte sent last.
  virtual void SendCommand(bool otherInput) { MotorPort().Send(otherInput); }
  virtual uint8_t LastCommand() { return MotorPort().Command; }
  // An answer: its size, and its input bytes taken into the input ports.
  virtual int32_t AnswerSize() const { return 3; }
  virtual void SetInputs(const uint8_t* answer) { InputPort().SetInputs(answer[0]); }
};

inline constexpr TDeviceLabels kFT_IntelligentExtensionLabels{
    "FTIE", "fischertechnik\r30402 + 16554", "fischertechnik 30402 + 16554"};
class TFT_IntelligentExtension : public TLabelled<TFT_Intelligent, kFT_IntelligentExtensionLabels> {
 public:
  void Create() override;

  TFT_IntelligentExtensionDInPort& ExtensionInputPort() {
    return static_cast<TFT_IntelligentExtensionDInPort&>(*Ports[2]);
  }
  TFT_IntelligentExtensionDOutPort& ExtensionMotorPort() {
    return static_cast<TFT_IntelligentExtensionDOutPort&>(*Ports[3]);
  }

 protected:
  void AddExtensionPorts() override;
  // The extension command, which takes the base motor byte along.
  void SendCommand(bool otherInput) override;
  uint8_t LastCommand() override { return ExtensionMotorPort().Command; }
  int32_t AnswerSize() const override { return 4; }
  void SetInputs(const uint8_t* answer) override;
};
