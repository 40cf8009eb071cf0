#pragma once
// Two radio receivers on a COM port that only listen: the ELV SLA1 (framed four-channel
// messages with 0x10 escapes) and the Voltcraft IR-365 RF thermometer receiver (telegrams of
// fourteen nibbles).
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

// A port that takes each waiting byte in turn (Self::TakeByte), at most Limit of them per
// exchange; the rest waits queued for the next.
template <class TBase, class Self, int32_t Limit>
class TByteTakingPort : public TBase {
 public:
  void MachEsJetzt() override {
    if (!this->Comm) return;
    QByteArray chunk;
    ReadWaiting(*this->Comm, chunk, Limit);
    for (char c : chunk) static_cast<Self&>(*this).TakeByte(uint8_t(c));
  }
};

// A receiver: its texts, its name, its one port and its line, set without closing the port.
template <const TDeviceLabels& Labels, const char* ReceiverName, class TPort, TBaudRate Baud,
          bool MultimeterLine>
class TReceiver : public TSerialModule<TComByteDevice, Labels, ReceiverName, TPort> {
 public:
  void InitLineSettings(TCate& comm) override {
    SetLine(comm, Baud, _8, None, _1, MultimeterLine);
  }
};

class TELV_SLA1DInPort : public TByteTakingPort<TSerialDInPort, TELV_SLA1DInPort, 1024> {
 public:
  void Create() override;
  void TakeByte(uint8_t b);

  QByteArray Frame;  // bytes since the last frame end; survives stop and start
  uint8_t PreviousByte = 0;
};

inline constexpr TDeviceLabels kELV_SLA1Labels{"SLA1-", "ELV SLA1", "ELV SLA1"};
inline constexpr char kELV_SLA1Name[] = "ELV SLA1";
class TELV_SLA1
    : public TReceiver<kELV_SLA1Labels, kELV_SLA1Name, TELV_SLA1DInPort, ___9600, true> {
 public:
  void getKonfigData() override;
};

class TIR365RFPort : public TByteTakingPort<TSerialPort, TIR365RFPort, 101> {
 public:
  void Create() override;
  void SimStart() override;
  void TakeByte(uint8_t b);

  QByteArray Nibbles;  // one character per nibble received
};

inline constexpr TDeviceLabels kIR365RFLabels{
    "IR365-", "Voltcraft IR-365 RF\rThermometer", "IR-365 RF"};
inline constexpr char kIR365RFName[] = "Voltcraft IR-365 RF";
using TIR365RF = TReceiver<kIR365RFLabels, kIR365RFName, TIR365RFPort, ___2400, false>;
