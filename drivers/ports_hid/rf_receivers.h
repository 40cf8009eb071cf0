#pragma once
// Two radio receivers on a COM port that only listen: the ELV SLA1 (framed four-channel
// messages with 0x10 escapes) and the Voltcraft IR-365 RF thermometer receiver (telegrams of
// fourteen nibbles).
#include "drivers/serial_module.h"

class TELV_SLA1DInPort : public TSerialDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void TakeByte(uint8_t b);

  QByteArray Frame;  // bytes since the last frame end; survives stop and start
  uint8_t PreviousByte = 0;
};

class TELV_SLA1 : public TComByteDevice {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void getKonfigData() override;
  QString Praefix() override { return QStringLiteral("SLA1-"); }
  QString BiboName() override { return QStringLiteral("ELV SLA1"); }
  QString Beschriftung() override { return QStringLiteral("ELV SLA1"); }
};

class TIR365RFPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void TakeByte(uint8_t b);

  QByteArray Nibbles;  // one character per nibble received
};

class TIR365RF : public TComByteDevice {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  QString Praefix() override { return QStringLiteral("IR365-"); }
  QString BiboName() override { return QStringLiteral("Voltcraft IR-365 RF\rThermometer"); }
  QString Beschriftung() override { return QStringLiteral("IR-365 RF"); }
};
