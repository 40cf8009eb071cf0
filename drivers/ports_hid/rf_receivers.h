#pragma once
// Two radio receivers on a COM port that only listen: the ELV SLA1 (framed four-channel
// messages with 0x10 escapes) and the Voltcraft IR-365 RF thermometer receiver (telegrams of
// fourteen nibbles).
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TELV_SLA1DInPort : public TSerialDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void TakeByte(uint8_t b);

  QByteArray Frame;  // bytes since the last frame end; survives stop and start
  uint8_t PreviousByte = 0;
};

inline constexpr TDeviceLabels kELV_SLA1Labels{"SLA1-", "ELV SLA1", "ELV SLA1"};
class TELV_SLA1 : public TLabelled<TComByteDevice, kELV_SLA1Labels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void getKonfigData() override;
};

class TIR365RFPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void TakeByte(uint8_t b);

  QByteArray Nibbles;  // one character per nibble received
};

inline constexpr TDeviceLabels kIR365RFLabels{
    "IR365-", "Voltcraft IR-365 RF\rThermometer", "IR-365 RF"};
class TIR365RF : public TLabelled<TComByteDevice, kIR365RFLabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};
