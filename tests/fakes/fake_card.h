#pragma once
// The reference simulated device: an I/O card at a port address (digital outputs written to
// the base address, digital inputs read from base + 1 of the simulated port map) with two
// analog inputs read through the fake vendor library "FakeIO.dll". An optional settling time
// makes its exchange wait after a changed output byte. Registered as "TFakeCard".
#include "io/device.h"
#include "platform/dynlib.h"

class TFakeCard : public TIOInterface {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;
  int32_t RequestPortAccess() override;
  QString Praefix() override { return QStringLiteral("FK"); }
  QString BiboName() override { return QStringLiteral("Fake card"); }
  QString Beschriftung() override { return QStringLiteral("FAKE CARD"); }

  int32_t SettleMs = 0;
  bool LibraryLoaded() const { return FLib.Loaded(); }
  // Where the vendor library is looked for first.
  static inline QString LibraryDir;

 private:
  TDynLib FLib;
  int (*FOpen)(int) = nullptr;
  void (*FClose)() = nullptr;
  int (*FReadAnalog)(int) = nullptr;
  void (*FWriteDigital)(int) = nullptr;
  int32_t FLastByte = -1;
};

void RegisterFakeDevices();
