#pragma once
// A USB interface on the CH341A chip through the chip maker's "CH341DLL.dll": one library
// operation, chosen in the dialog, runs on each falling edge of "|CLK" with its arguments from
// the pins "wa", "wb", "wc" and "$w"; results go to "ra".."rd", "$r" and "ERR". Transfers go
// through a 1001-byte buffer: a count outside it runs nothing and sets "ERR".
#include <QStringList>
#include <array>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "drivers/run_share.h"
#include "io/device.h"

class TVendorLibrary;

class TCH341APort : public TIOPort {
 public:
  void Create() override;
};

inline constexpr TDeviceLabels kCH341ALabels{"CH341A-", "CH341A", "CH341A"};
class TCH341A
    : public TStoredFields<TNumberedDevice<TLabelled<TIOInterface, kCH341ALabels>>, TCH341A> {
 public:
  static constexpr size_t kBufferSize = 1001;

  void Create() override;
  int32_t ShowConfigDialog() override;
  auto StoredFields() { return std::tie(FunctionIndex); }
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  bool CheckLibrary();
  // The chip's index among the CH341 devices.
  uint16_t HighestBaseAddress() const override { return 255; }

  TCH341APort* ParamPort = nullptr;
  int32_t FunctionIndex = 0;

 protected:
  void PrepareRows() override { CheckLibrary(); }
  void AddRows(TPropScrollbox& props) override;

 private:
  // The operation of FunctionIndex; the library's success flag, or false when nothing ran.
  bool Run();
  void SetReadText(int64_t count);
  void SetStatusWord(uint32_t word);
  // "$w" in the zero-filled send buffer; its terminating zero always lies inside.
  const char* Text();

  TRunShare<int32_t>::THold FOpened;  // the chip the start opened
  std::array<uint8_t, kBufferSize> FBuffer{};
  std::array<char, kBufferSize> FSend{};
};

// The operations in the order of the dialog's list.
const QStringList& CH341FunctionList();
TVendorLibrary& CH341Library();
