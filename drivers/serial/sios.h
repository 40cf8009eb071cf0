#pragma once
// The SIOS and CompuLAB boxes on a COM port: outputs are a command byte and a data byte, inputs
// a one-byte request answered by one byte. The device alternates between its digital and its
// analog inputs and writes an output port before each new request; a byte that arrives while a
// request is outstanding is its answer. A request not answered within two seconds is sent again,
// and the other inputs are asked once no answer is owed (see TSerialRequest).
#include <array>

#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

// What an input port asked with one byte and answered with one does, on the device's request.
class TAskedInputs {
 public:
  virtual ~TAskedInputs() = default;
  void Ask(TCate& comm) {
    SendRequest(comm, QByteArray(1, char(Request())));
    Outstanding = true;
  }
  void ReceiveAnswer(TCate& comm) {
    const int32_t b = CommReadByte(comm);
    if (b < 0) return;
    Answer(uint8_t(b));
    Outstanding = false;
  }
  // The next request asks for the next input of the port.
  virtual void Next() {}

  bool Outstanding = false;

 protected:
  virtual uint8_t Request() const = 0;
  virtual void Answer(uint8_t b) = 0;
};

template <class TBase>
class TRequestPort : public TBase, public TAskedInputs {};

// A digital output port written as the command byte Command and the data byte.
template <uint8_t Command>
class TCommandDOutPort : public TSerialDOutPort {
 public:
  void Create() override {
    TSerialDOutPort::Create();
    Name = PortKindName(TPortKind::DigitalOutputs);
  }
  void MachEsJetzt() override { CommSend(*Comm, {Command, uint8_t(GetBits16())}); }
};

// A digital input port asked with the byte Code and answered with its bits.
template <uint8_t Code>
class TRequestDInPort : public TRequestPort<TSerialDInPort> {
 public:
  void Create() override {
    TRequestPort::Create();
    Name = PortKindName(TPortKind::DigitalInputs);
  }

 protected:
  uint8_t Request() const override { return Code; }
  void Answer(uint8_t b) override { SetBits16(b); }
};

class TSiosDOutPort : public TCommandDOutPort<0x10> {
 public:
  void ResetOutputs() override;
};

class TSiosAOutPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;

  bool ChannelA = false;
};

using TSiosDInPort = TRequestDInPort<0x20>;

class TSiosAInPort : public TRequestPort<TSerialPort> {
 public:
  void Create() override;

  void Next() override { Channel = (Channel + 1) % 4; }

  int32_t Channel = 0;

 protected:
  uint8_t Request() const override { return uint8_t('0' + Channel); }
  void Answer(uint8_t b) override;
};

using TCompuLabDOutPort = TCommandDOutPort<0x48>;
using TCompuLabDInPort = TRequestDInPort<0x40>;

class TCompuLabAInPort : public TRequestPort<TSerialPort> {
 public:
  void Create() override;

  void Next() override { ChannelA = !ChannelA; }

  bool ChannelA = false;

 protected:
  uint8_t Request() const override { return ChannelA ? 0x3C : 0x3A; }
  void Answer(uint8_t b) override;
};

// The exchange both boxes share. The output ports come first (one or two, refreshed in turn),
// then the digital and the analog inputs.
class TRequestInterface : public TComByteDevice {
 public:
  void MachEsJetzt() override;
  void ResetOutputs() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  bool AnalogPhase = false;  // the analog inputs are asked next
  bool OutputToggle = false;
  TSerialRequest Request;

 private:
  TIOPort& OutputPort(bool toggle) {
    const size_t outputs = Ports.size() - 2;
    return *Ports[toggle && outputs > 1 ? 1 : 0];
  }
  TRequestPort<TSerialDInPort>& DigitalInputs() {
    return static_cast<TRequestPort<TSerialDInPort>&>(*Ports[Ports.size() - 2]);
  }
  TRequestPort<TSerialPort>& AnalogInputs() {
    return static_cast<TRequestPort<TSerialPort>&>(*Ports.back());
  }
};

// A box: its texts, its name and its ports in the order above.
template <const TDeviceLabels& Labels, const char* BoxName, class... TPorts>
using TRequestBox = TSerialModule<TRequestInterface, Labels, BoxName, TPorts...>;

inline constexpr TDeviceLabels kSiosLabels{"SIOS", "SIOS", "SIOS"};
inline constexpr char kSiosName[] = "SIOS-Interface";
using TSios = TRequestBox<kSiosLabels, kSiosName, TSiosDOutPort, TSiosAOutPort, TSiosDInPort,
                          TSiosAInPort>;

inline constexpr TDeviceLabels kCompuLabLabels{"CLAB", "CompuLAB\r(RS232)", "CompuLAB (RS232)"};
inline constexpr char kCompuLabName[] = "CompuLAB-Interface";
using TCompuLab =
    TRequestBox<kCompuLabLabels, kCompuLabName, TCompuLabDOutPort, TCompuLabDInPort,
                TCompuLabAInPort>;
