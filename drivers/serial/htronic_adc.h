#pragma once
// The H-TRONIC USB 8-channel A/D module on a virtual COM port: "s9" asks for all channels, the
// 17-byte answer carries eight big-endian 10-bit values.
#include "drivers/serial_module.h"
#include "drivers/reply_deadline.h"

class THTronic_USB_ModulAInPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SendRequest();
  void ReceivePacket();

  QByteArray Packet;  // at most 17 bytes
  bool Awaiting = false;
  TReplyDeadline Deadline;
};

class THTronic_USB_Modul : public TComByteDevice {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  QString Praefix() override { return QStringLiteral("HTR"); }
  QString BiboName() override { return QStringLiteral("H-TRONIC"); }
  QString Beschriftung() override { return QStringLiteral("H-TRONIC"); }
};
