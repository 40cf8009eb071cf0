#pragma once
// The Ravar/Elexol USB I/O 24 on a virtual COM port: three 8-bit ports A, B and C, each an
// input or an output port. Outputs are written when they change; input ports are polled one
// at a time, a one-byte request answered by one byte read in a later cycle. The device has one
// request out at a time and asks the next port once no answer is owed (see TSerialRequest), so
// that a late answer is never given to the next port.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TRavar_USB_IO24_Port : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;
  void SimStart() override;
  void SetPortLetter(char letter);
  // One request and one answer, on the device's turn.
  void RequestInput();
  void ReceiveInput();

  char Letter = 'A';
  uint16_t LastSent = 0xFFFF;  // no 8-bit value equals it
  bool Awaiting = false;
};

inline constexpr TDeviceLabels kRavar_USB_IO24Labels{
    "USB-IO", "Ravar/Elexol\rUSB I/O 24 II", "USB I/O 24 II"};
class TRavar_USB_IO24 : public TLabelled<TComByteDevice, kRavar_USB_IO24Labels> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  TRavar_USB_IO24_Port& Port(size_t i) { return static_cast<TRavar_USB_IO24_Port&>(*Ports[i]); }

  uint8_t PollIndex = 0;
  int32_t DirectionChoice[3] = {0, 0, 0};  // 0 input, 1 output
  QStringList DirectionList;
  TSerialRequest Request;
};
