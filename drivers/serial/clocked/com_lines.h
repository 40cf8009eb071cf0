#pragma once
// A COM port's modem lines as digital I/O: DTR, RTS and TXD (through the break state) are
// outputs set in every cycle, CTS, DSR, RI and DCD inputs read in every cycle. No character is
// sent or received.
#include "drivers/serial/clocked/clocked_device.h"

class TCOM_D : public TOwnLineInterface {
 public:
  void Create() override;
  void ResetOutputs() override;
  void SetKonfigData() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  QString Praefix() override { return QStringLiteral("COMD"); }
  QString BiboName() override;
  QString Beschriftung() override { return QStringLiteral("COM"); }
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
