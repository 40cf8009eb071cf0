#pragma once
// A COM port's modem lines as digital I/O: DTR, RTS and TXD (through the break state) are
// outputs set in every cycle, CTS, DSR, RI and DCD inputs read in every cycle. No character is
// sent or received.
#include "drivers/device_labels.h"
#include "drivers/serial/clocked/clocked_device.h"

inline constexpr TDeviceLabels kCOM_DLabels{
    "COMD", {"COM-Port\r(direkt)", "COM-Port\r(direct)", "Port COM\r(direct)"}, "COM"};
class TCOM_D : public TLabelled<TOwnLineInterface, kCOM_DLabels> {
 public:
  void Create() override;
  void ResetOutputs() override;
  void SetKonfigData() override;
  void readFromStream(TStream& stream, TReader& reader) override;
};

class TCOM_DOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  TOwnComLine* Line = nullptr;
};

class TCOM_DInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  TOwnComLine* Line = nullptr;
};
