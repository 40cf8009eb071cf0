#pragma once
// Two ELV modules on a parallel port, driven by bit patterns on its data, status and control
// registers: the CSI 7001 (eight latched relays, eight opto inputs shifted in through the
// acknowledge line) and the analyser (twelve outputs and twelve inputs multiplexed over the data
// register, one side per cycle). Both keep the parallel port's address handling.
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

class TCSI7001 : public TLPTInterface {
 public:
  void Create() override;
  QString Praefix() override { return QStringLiteral("CSI"); }
  QString BiboName() override { return QStringLiteral("ELV-CSI-7001"); }
  QString Beschriftung() override { return QStringLiteral("ELV-CSI-7001"); }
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

class TELVAnalyser : public TLPTInterface {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;
  void SimStart() override;
  void SimStop() override;
  QString Praefix() override { return QStringLiteral("Analyzer"); }
  QString BiboName() override { return QStringLiteral("ELV-Analyzer"); }
  QString Beschriftung() override { return QStringLiteral("ELV-Analyzer"); }

  bool OutputTurn = false;  // which side exchanges in the next cycle
};

}  // namespace elv_lpt
