#pragma once
// The SIOS and CompuLAB boxes on a COM port: outputs are a command byte and a data byte, inputs
// a one-byte request answered by one byte. The device alternates between its digital and its
// analog inputs and writes an output port before each new request; every byte that arrives is
// the answer of the current phase. A request not answered within two seconds is given up and
// sent again.
#include <array>

#include "drivers/device_labels.h"
#include "drivers/reply_deadline.h"
#include "drivers/serial_module.h"

// An input port asked with one byte and answered with one.
template <class TBase>
class TRequestPort : public TBase {
 public:
  // Sends the request unless one is outstanding.
  void MachEsJetzt() override {
    if (Outstanding) return;
    CommSend(*this->Comm, {Request()});
    Outstanding = true;
    Deadline.Arm();
  }
  void ReceiveAnswer() {
    const int32_t b = CommReadByte(*this->Comm);
    if (b < 0) return;
    Answer(uint8_t(b));
    Clear();
  }
  void Clear() {
    Outstanding = false;
    Deadline.Disarm();
  }

  bool Outstanding = false;
  TReplyDeadline Deadline;

 protected:
  virtual uint8_t Request() const = 0;
  virtual void Answer(uint8_t b) = 0;
};

class TSiosDOutPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;
};

class TSiosAOutPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;

  bool ChannelA = false;
};

class TSiosDInPort : public TRequestPort<TSerialDInPort> {
 public:
  void Create() override;

 protected:
  uint8_t Request() const override { return 0x20; }
  void Answer(uint8_t b) override { SetBits16(b); }
};

class TSiosAInPort : public TRequestPort<TSerialPort> {
 public:
  void Create() override;

  int32_t Channel = 0;

 protected:
  uint8_t Request() const override { return uint8_t('0' + Channel); }
  void Answer(uint8_t b) override;
};

class TCompuLabDOutPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TCompuLabDInPort : public TRequestPort<TSerialDInPort> {
 public:
  void Create() override;

 protected:
  uint8_t Request() const override { return 0x40; }
  void Answer(uint8_t b) override { SetBits16(b); }
};

class TCompuLabAInPort : public TRequestPort<TSerialPort> {
 public:
  void Create() override;

  bool ChannelA = false;

 protected:
  uint8_t Request() const override { return ChannelA ? 0x3C : 0x3A; }
  void Answer(uint8_t b) override;
};

// The exchange both boxes share.
class TRequestInterface : public TComByteDevice {
 public:
  void MachEsJetzt() override;
  void ResetOutputs() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  bool AnalogPhase = false;  // the analog inputs are asked next
  bool OutputToggle = false;

 protected:
  virtual TIOPort& OutputPort(bool toggle) = 0;
  virtual TRequestPort<TSerialDInPort>& DigitalInputs() = 0;
  virtual TRequestPort<TSerialPort>& AnalogInputs() = 0;
};

inline constexpr TDeviceLabels kSiosLabels{"SIOS", "SIOS", "SIOS"};
class TSios : public TLabelled<TRequestInterface, kSiosLabels> {
 public:
  void Create() override;

 protected:
  TIOPort& OutputPort(bool toggle) override { return *Ports[toggle ? 1 : 0]; }
  TRequestPort<TSerialDInPort>& DigitalInputs() override {
    return static_cast<TSiosDInPort&>(*Ports[2]);
  }
  TRequestPort<TSerialPort>& AnalogInputs() override {
    return static_cast<TSiosAInPort&>(*Ports[3]);
  }
};

inline constexpr TDeviceLabels kCompuLabLabels{"CLAB", "CompuLAB\r(RS232)", "CompuLAB (RS232)"};
class TCompuLab : public TLabelled<TRequestInterface, kCompuLabLabels> {
 public:
  void Create() override;

 protected:
  TIOPort& OutputPort(bool) override { return *Ports[0]; }
  TRequestPort<TSerialDInPort>& DigitalInputs() override {
    return static_cast<TCompuLabDInPort&>(*Ports[1]);
  }
  TRequestPort<TSerialPort>& AnalogInputs() override {
    return static_cast<TCompuLabAInPort&>(*Ports[2]);
  }
};
