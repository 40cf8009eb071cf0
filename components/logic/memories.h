#pragma once
// RAM and ROM: a byte memory of 256 bytes to 64 KB inside the component, 8 to 16 address
// lines, edited in the memory-content editor and optionally loaded from a content file at
// every run start and stop.
#include <QString>
#include <array>
#include <cstdint>

#include "components/logic/gates.h"

class TBTMemory : public TBTLogic {
 public:
  // The address lines come first; the byte runs from "D7" down.
  enum : int32_t { InA0 };
  enum : int32_t { OutD7 };
  static constexpr int32_t MaxSize = 65536;

  void NameOutputPins() override;
  void Step() override;
  void SimStart() override;
  void PrepareRun() override;
  QString GetHint() override;
  int32_t EditProperties() override;

  // The address lines, and the memory size 2^lines.
  int32_t AddressLines() const { return InputCount - FExtraInputs; }
  int32_t Size() const { return 1 << AddressLines(); }
  uint16_t LastAddress() const { return uint16_t(Size() - 1); }

  // The inherited record, then the content-file settings and the bytes, in the member's order.
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  std::array<uint8_t, MaxSize> Memory{};
  int32_t LastOutput = -1;
  uint8_t ViewMode = 0;
  bool AutoLoad = false;
  QString ContentFile;

 protected:
  // extraInputs: inputs beside the address lines (data and read/write). settingsFirst: the
  // record holds the settings before the bytes, and files of version 1 and older hold neither;
  // else the bytes come first and the settings follow from version 2 on.
  TBTMemory(const TLibraryInfo& info, int32_t extraInputs, bool settingsFirst)
      : TBTLogic(info), FExtraInputs(extraInputs), FSettingsFirst(settingsFirst) {}
  bool PinCountsValid() const override;
  uint32_t ReadAddress() const;
  // Shows a byte on "D7" .. "D0" when it differs from the last one shown.
  void Output(int32_t out);

 private:
  void WriteSettings(TWriter& writer) const;
  void ReadSettings(TReader& reader);

  int32_t FExtraInputs;
  bool FSettingsFirst;
  bool FLoadReported = false;  // a content file that could not be read, reported this run
};

// Read while "|R/W" is high, written at its falling edge.
class TBTRAM : public TBTMemory {
 public:
  TBTRAM();
  void NameInputPins() override;
  void Step() override;
  void SimStart() override;

  bool LastRW = false;
};

class TBTROM : public TBTMemory {
 public:
  TBTROM();
  void NameInputPins() override;
};

void RegisterMemoryClasses();
