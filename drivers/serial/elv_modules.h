#pragma once
// ELV I/O modules on a COM port:
// - IO88: eight outputs and eight inputs in STX/ETX frames, the turns alternating between the
//   output and the input port, each turn followed by a 10 ms wait.
// - M232: eight lines chosen as inputs or outputs and six analog inputs; requests led by SOH
//   and ended by CR, answered by hexadecimal digits and ACK, one byte read per cycle.
// - CSI 7002 (8 relays, 8 inputs) and PC-IO 16 (16 outputs, 16 inputs): SOH/EOT frames with
//   DLE escapes and a check byte; every frame is acknowledged by EOT.
// The M232, CSI 7002 and PC-IO 16 have one request out at a time; one that is not answered
// within two seconds is sent again, and the next port's turn comes once no answer is owed (see
// TSerialRequest).
#include <array>

#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TProp;
class TComboProp;

// ---- IO88 ----

class TIO88DOutPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  int32_t LastPattern = -1;
};

class TIO88DInPort : public TSerialDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  QByteArray Received;  // up to its ETX
};

inline constexpr TDeviceLabels kIO88Labels{"IO88-", "ELV - IO88", "ELV - IO88"};
inline constexpr char kIO88Name[] = "ELV-IO88";
class TIO88 : public TSerialModule<TComByteDevice, kIO88Labels, kIO88Name, TIO88DOutPort,
                                   TIO88DInPort> {
 public:
  void MachEsJetzt() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  bool OutputTurn = false;
};

// ---- M232 ----

// What the M232's three ports share: a request awaiting its ACK on the device's line, and the
// answer so far.
class TM232Request {
 public:
  // Sends the frame (see SendRequest) and awaits the ACK.
  void Send(TCate& comm, const QByteArray& frame);
  // The next waiting byte, collected (10 characters at most); true when it was the ACK.
  bool Collect(TCate& comm);
  // count characters of the answer from character first (1-based) on; those that did not
  // arrive are left out.
  QString Chars(int first, int count) const;

  bool Awaiting = false;
  bool Trusted = true;  // the answer may be shown (see TSerialRequest::Trusted)
  QByteArray Answer;
};

class TM232DOutPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  std::array<bool, 8> Inputs{};  // the lines' directions at the start (true: input)
  TM232Request Request;
};

class TM232DInPort : public TSerialDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  std::array<bool, 8> Inputs{};
  TM232Request Request;
};

class TM232AInPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  int32_t Channel = 0;
  TM232Request Request;
};

inline constexpr TDeviceLabels kM232Labels{"M232-", "ELV - M232", "ELV - M232"};
class TM232 : public TLabelled<TComByteDevice, kM232Labels> {
 public:
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void ResetOutputs() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void InitLineSettings(TCate& comm) override;
  // The direction rows' change handler: the digital pins follow the rows at once.
  void DirectionChanged(TProp* sender);

  TM232DOutPort& OutPort() { return static_cast<TM232DOutPort&>(*Ports[0]); }
  TM232DInPort& InPort() { return static_cast<TM232DInPort&>(*Ports[1]); }
  TM232AInPort& AnalogPort() { return static_cast<TM232AInPort&>(*Ports[2]); }

  std::array<bool, 8> Inputs{};  // true: the line is an input
  int32_t State = 1;             // 0 outputs, 1 inputs, 2 analog inputs
  TSerialRequest Request;        // of the port served
  std::array<int32_t, 8> DirectionChoice{};
  QStringList DirectionList;
  std::array<TComboProp*, 8> DirectionRows{};

 private:
  // The digital pins of the two ports for these directions.
  void BuildDigitalPins(const std::array<bool, 8>& inputs);
};

// ---- CSI 7002 and PC-IO 16 ----

// The frame scheme both share; the modules differ in escapes, commands and pattern width.
// Both ports send their frames a byte at a time (see SendRequest), as the modules take them.
class TElvFrameOutPort : public TSerialDOutPort {
 public:
  void MachEsJetzt() override;
  virtual QByteArray SetFrame(uint16_t pattern) const = 0;

  int32_t LastPattern = -1;
  bool Awaiting = false;
};

class TElvFrameInPort : public TSerialDInPort {
 public:
  void MachEsJetzt() override;
  virtual QByteArray ReadFrame() const = 0;
  // The inputs in an answer (SOH .. EOT).
  virtual uint16_t Decode() const = 0;
  // Byte n (1-based) of the answer; 0 for one that did not arrive.
  uint8_t Char(int n) const { return n <= Received.size() ? uint8_t(Received[n - 1]) : 0; }

  bool Awaiting = false;
  bool Trusted = true;  // the answer may be shown (see TSerialRequest::Trusted)
  QByteArray Received;
};

class TElvFrameDevice : public TComByteDevice {
 public:
  void MachEsJetzt() override;
  void InitLineSettings(TCate& comm) override;

  TElvFrameOutPort& OutPort() { return static_cast<TElvFrameOutPort&>(*Ports[0]); }
  TElvFrameInPort& InPort() { return static_cast<TElvFrameInPort&>(*Ports[1]); }

  int32_t State = 0;  // 0 the output port's turn, 1 the input port's
  TSerialRequest Request;  // of the port served

 protected:
  // Forgets the frames out and their answers: both ports may send at once.
  void ClearTurns();
};

class TCSI7002DOutPort : public TElvFrameOutPort {
 public:
  void Create() override;
  QByteArray SetFrame(uint16_t pattern) const override;
};

class TCSI7002DInPort : public TElvFrameInPort {
 public:
  void Create() override;
  QByteArray ReadFrame() const override;
  uint16_t Decode() const override;
};

inline constexpr TDeviceLabels kCSI7002Labels{"CSI", "ELV-CSI-7002", "ELV-CSI-7002"};
class TCSI7002 : public TLabelled<TElvFrameDevice, kCSI7002Labels> {
 public:
  void Create() override;
  void SimStart() override;
  void ResetOutputs() override;
};

class TELVInterfaceDOutPort : public TElvFrameOutPort {
 public:
  void Create() override;
  void SimStart() override;
  QByteArray SetFrame(uint16_t pattern) const override;
};

class TELVInterfaceDInPort : public TElvFrameInPort {
 public:
  void Create() override;
  QByteArray ReadFrame() const override;
  uint16_t Decode() const override;
};

inline constexpr TDeviceLabels kELVInterfaceLabels{"PC-IO-", "ELV PC-IO 16", "ELV PC-IO 16"};
class TELVInterface : public TLabelled<TElvFrameDevice, kELVInterfaceLabels> {
 public:
  void Create() override;
  void SimStart() override;
  void ResetOutputs() override {}
};
