#pragma once
// The port kinds the PMD and RedLab modules are assembled from, all reached through the
// Universal Library with the port's BaseAddress as the board number. Every exchange and
// configuration call here runs only with the library loaded (the device tests that first).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "io/device.h"

// One entry of a range table: the pin dialog's text, the library's range code, the pin's
// limits.
struct TPMDRange {
  const char* Text;
  int Code;
  double Min, Max;
};

// A range table and the entry a new pin gets. A stored index outside the table (a damaged
// file) reads that entry, never past the table.
struct TPMDRangeTable {
  std::span<const TPMDRange> Ranges;
  int32_t NewIndex;
  // The entry of the index; nullptr outside the table.
  const TPMDRange* Find(int32_t index) const {
    return index >= 0 && size_t(index) < Ranges.size() ? &Ranges[size_t(index)] : nullptr;
  }
  const TPMDRange& At(int32_t index) const {
    const TPMDRange* range = Find(index);
    return range ? *range : Ranges[size_t(NewIndex)];
  }
  QStringList Texts() const;
};

// The ranges of the PMD-1208 family's (and the PMD-1008's) differential inputs.
extern const TPMDRangeTable kPMDInputRanges;

class TPMDPort : public TIOPort {
 public:
  // Sends the port's direction to the board (library loaded); most kinds have none.
  virtual void Configure() {}

 protected:
  int Board() const { return BaseAddress; }
};

// Eight digital lines of one library port (A is 10, B is 11), input or output as a whole; an
// output writes only a changed mask, and always at the first exchange of a run.
class TPMDBytePort : public TPMDPort {
 public:
  TPMDBytePort(QChar letter, int libraryPort) : FLetter(letter), FLibraryPort(libraryPort) {}
  void Create() override;
  void Configure() override;
  void MachEsJetzt() override;

  TLastWritten<uint16_t> LastWritten{Starts};

 private:
  QChar FLetter;
  int FLibraryPort;
};

// Port C in two halves: bits 0..3 on library port 12, bits 4..7 on 13, each written only when
// it changed, and always at the first exchange of a run.
class TPMDSplitPort : public TPMDPort {
 public:
  void Create() override;
  void Configure() override;
  void MachEsJetzt() override;

  TLastWritten<uint16_t> LastHigh{Starts}, LastLow{Starts};
};

// "/RES": the counter is reset at each fall of the pin, not by a level held low from the start.
class TPMDCounterControl : public TPMDPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  bool LowSeen = true;
};

// "CNT": the 32-bit count of counter 1.
class TPMDCounter : public TPMDPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

// How the analog inputs of a module are read.
struct TPMDInputKind {
  const TPMDRangeTable* Ranges;
  uint16_t RawMax;
  // Single-ended or differential by the device's mode (the range applies in differential mode
  // only); else every pin has its range.
  bool HasModes;
  // Volts from the library's conversion; else the raw range mapped onto the pin's range.
  bool EngUnits;
};

class TPMDAInPort : public TPMDPort {
 public:
  explicit TPMDAInPort(const TPMDInputKind& kind) : FKind(kind) {}
  void Create() override;
  void MachEsJetzt() override;
  // Four differential or eight single-ended inputs; the same mode again keeps the pins.
  void SetDiffInputs(bool flag);
  // The library's range code pin i is read with.
  int RangeCode(const TPin& pin) const;

 private:
  void MakePins(int32_t count, bool differential);
  const TPMDInputKind& FKind;
};

// DA0 and DA1, written every cycle with the given range code: converted by the library, or as
// the pin's raw value 0..1023.
class TPMDAOutPort : public TPMDPort {
 public:
  TPMDAOutPort(int code, bool engUnits) : FCode(code), FEngUnits(engUnits) {}
  void Create() override;
  void MachEsJetzt() override;

 private:
  int FCode;
  bool FEngUnits;
};

// Eight digital lines, each with its own direction (TPin::Direction). Outputs are written every
// cycle with a wait after each line, or only on a change of level (and at the first exchange of
// a run) with one wait at the end.
struct TPMDLineKind {
  QString PortName;
  QString PinPrefix;
  QString DescriptionPrefix;
  bool WriteEveryCycle;
};

class TPMDLinePort : public TPMDPort {
 public:
  explicit TPMDLinePort(TPMDLineKind kind) : FKind(std::move(kind)) {}
  void Create() override;
  void Configure() override;
  void MachEsJetzt() override;

 private:
  TPMDLineKind FKind;
};

// The pin fields of the PMD ports.
inline constexpr size_t kPMDRangeIndex = 1;  // TPin::Params: analog input range
inline constexpr uint8_t kPMDAnalogPin = 0, kPMDDigitalPin = 1;  // TPin::Option2
