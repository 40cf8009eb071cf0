#pragma once
// The fischertechnik Intelligent Interface 30402 on a COM port, and the same interface with its
// extension 16554. Every exchange, at most one per 21 ms of tick count, sends the motor bytes
// under a command byte that alternates between asking for EX and for EY; the interface answers
// with its input bytes and the analog value asked for. An answer is paired with the command that
// asked for it: one command is out at a time, so that an answer that never comes (a lost byte,
// an interface switched on late) costs one reading and never swaps EX and EY. A command left
// unanswered for the interface's answer time is given up; its answer is still taken when it has
// come before the next command goes out (as behind a USB serial adapter), which drops what waits.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TFT_IntelligentDOutPort : public TSerialDOutPort {
 public:
  // Bit 2 of a command byte asks for EX, bit 3 for EY.
  static constexpr uint8_t AsksEX = 0x04, AsksEY = 0x08;

  void Create() override;
  // Toggles the command byte and sends the base command.
  void MachEsJetzt() override;
  uint8_t MotorByte() const { return uint8_t(GetBits16()); }

  uint8_t Command = 0xC5;  // the command sent last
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
  // Toggles the command byte and sends the extension command.
  void MachEsJetzt() override;

  uint8_t BaseMotorByte = 0;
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

  // The answer to the command sent last: taken (or no command sent), due within the answer
  // time, or late (the command given up, its answer still taken until the next one goes out).
  enum class TAnswer : uint8_t { Taken, Due, Late };

  uint32_t LastExchange = 0;
  TAnswer Answer = TAnswer::Taken;
  TSerialRequest Request;

 protected:
  // The ports between the digital inputs and the analog port.
  virtual void AddExtensionPorts() {}
  // Sends the next command (see SendRequest); the command byte sent last.
  virtual void SendCommand() { MotorPort().MachEsJetzt(); }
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
  void SendCommand() override;
  uint8_t LastCommand() override { return ExtensionMotorPort().Command; }
  int32_t AnswerSize() const override { return 4; }
  void SetInputs(const uint8_t* answer) override;
};
