#pragma once
// ELV's 24-bit A/D module around the LTC 2400 on a COM port: DTR clocks the converter's serial
// output, CTS carries it (and is on while a conversion runs), an RTS pulse precedes each
// reading, and TXD stays in the break state while the device runs.
#include "drivers/device_labels.h"
#include "drivers/serial/clocked/clocked_device.h"

// One pin "E1" whose maximum is the full-scale value.
class TLTC2400AInPort : public TSerialPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  // The 32-bit output word as a signed reading: 2^28 - 1 is full scale, negative below 0,
  // up to twice full scale in the extended range.
  int32_t ReadWord();
};

inline constexpr TDeviceLabels kLTC2400Labels{"LTC-", "ELV-24Bit-AD\r(LTC 2400)", ""};
inline constexpr char kLTC2400Name[] = "LTC2400";
using TLTC2400 =
    TSerialModule<TClockedSerialInterface, kLTC2400Labels, kLTC2400Name, TLTC2400AInPort>;
