#pragma once
// The H-TRONIC USB 8-channel A/D module on a virtual COM port: "s9" asks for all channels, the
// 17-byte answer carries eight big-endian 10-bit values.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class THTronic_USB_ModulAInPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SendRequest();
  void ReceivePacket();

  QByteArray Packet;  // at most 17 bytes
  bool Awaiting = false;
  TSerialRequest Request;
};

inline constexpr TDeviceLabels kHTronic_USB_ModulLabels{"HTR", "H-TRONIC", "H-TRONIC"};
class THTronic_USB_Modul : public TLabelled<TComByteDevice, kHTronic_USB_ModulLabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};
