#pragma once
// A PC parallel port as digital I/O: the eight data lines and three control lines are outputs,
// five status lines inputs, reached by direct port I/O at the base address (data register),
// base + 1 (status) and base + 2 (control). Below address 255 no register is touched.
#include "drivers/device_labels.h"
#include "io/device.h"

inline constexpr TDeviceLabels kLPTInterfaceLabels{
    "LPT", {"LPT-Port", "LPT port", "Port LPT"}, {"LPT-Port", "LPT port", "Port LPT"}};
class TLPTInterface : public TLabelled<TIOInterface, kLPTInterfaceLabels> {
 public:
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  int32_t RequestPortAccess() override;
  void BuildInfoLines() override;
};

// Older records of parallel-port outputs carried a strobe output named "STR", which no port
// offers any more: it is dropped after reading.
void DropStrobePins(TIOPort& port);

// Data lines D0..D7, then autofeed, init and select-in.
class TLPTInterfaceDOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void readFromStream(TStream& stream, TReader& reader) override;
};

// Error, select, paper end, acknowledge and busy.
class TLPTInterfaceDInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};
