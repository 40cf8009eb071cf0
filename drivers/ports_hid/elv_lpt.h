#pragma once
// Two ELV modules on a parallel port, driven by bit patterns on its data, status and control
// registers: the CSI 7001 (eight latched relays, eight opto inputs shifted in through the
// acknowledge line) and the analyser (twelve outputs and twelve inputs multiplexed over the data
// register, one side per cycle). Both keep the parallel port's address handling.
#include "drivers/device_labels.h"
#include "drivers/ports_hid/lpt.h"

namespace elv_lpt {

class TCSI7001DOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void readFromStream(TStream& stream, TReader& reader) override;
};

class TCSI7001DInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kCSI7001Labels{"CSI", "ELV-CSI-7001", "ELV-CSI-7001"};
class TCSI7001 : public TLabelled<TLPTInterface, kCSI7001Labels> {
 public:
  void Create() override;
};

class TELVAnalyserDOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  // The handshake that latches a twelve-bit output word.
  void WriteWord(uint16_t word);
};

class TELVAnalyserDInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kELVAnalyserLabels{"Analyzer", "ELV-Analyzer", "ELV-Analyzer"};
class TELVAnalyser : public TLabelled<TLPTInterface, kELVAnalyserLabels> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;
  void SimStart() override;
  void SimStop() override;

  bool OutputTurn = false;  // which side exchanges in the next cycle
};

}  // namespace elv_lpt
