#pragma once
// One I/O port of any address, 8 or 16 bits wide, read or written only on a falling edge of the
// hardware component's last input "|CK", so that the circuit decides when the port is touched.
// The clock has no pin of its own: the device counts it into OutputPinCount, which gives the
// component the extra input, and takes its value in SetOutputValue.
#include "io/device.h"

namespace clocked_port {

class TClockedPortData : public TIOPort {
 public:
  void MachEsJetzt() override;
  bool Wide = false;
};

class TClockedPort : public TIOInterface {
 public:
  void SetOutputValue(int32_t index, Extended value) override;
  QString GetOutputPinName(int32_t index) override;
  void PrepareInputNames() override;
  int32_t ClockInputs() const override { return 1; }
  void MachEsJetzt() override;
  void SimStart() override;
  int32_t RequestPortAccess() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  QString Praefix() override;
  QString BiboName() override;
  QString Beschriftung() override;

  enum TKind : uint8_t { Read8, Write8, Read16, Write16 };

  bool ClockLevel = false;
  bool TransferRequest = false;

 protected:
  void Build(TKind kind);

 private:
  bool Writes() const { return FKind == Write8 || FKind == Write16; }
  int32_t DataPins() const { return FKind >= Read16 ? 16 : 8; }
  // The clock's input index: after the data pins of a write device, first of a read device.
  int32_t ClockIndex() const { return Writes() ? DataPins() : 0; }
  void RaiseForClock() { OutputPinCount = ClockIndex() + 1; }
  TKind FKind = Read8;
};

template <TClockedPort::TKind Kind>
class TClockedPortOf : public TClockedPort {
 public:
  void Create() override {
    TClockedPort::Create();
    Build(Kind);
  }
};
using TrPort = TClockedPortOf<TClockedPort::Read8>;
using TwPort = TClockedPortOf<TClockedPort::Write8>;
using TrPort16 = TClockedPortOf<TClockedPort::Read16>;
using TwPort16 = TClockedPortOf<TClockedPort::Write16>;

}  // namespace clocked_port
