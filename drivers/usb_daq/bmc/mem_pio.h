#pragma once
// BMC's meM-PIO and USB-PIO modules through the meMPIO control: twenty-four lines laid out like
// an 8255, ports A and B and the halves CL and CH of port C, each group an input or an output
// as an 8255-style mode word says. Outputs are written when they change; port C is written by
// the CH group, which joins its half with the one CL stored in the same cycle.
#include <QStringList>
#include <array>

#include "drivers/device_labels.h"
#include "drivers/usb_daq/bmc/mem_control.h"

class TComboProp;

class TMEMPIOPort : public TIOPort {
 public:
  enum TGroup : uint8_t { A, B, CL, CH };
  void Make(TGroup group, IMemPio* control);
  virtual void SetInput() { SetDirection(true); }
  virtual void SetOutput() { SetDirection(false); }
  // Reads or writes the group; `lowNibble` is CL's stored half of port C.
  void Exchange(uint16_t& lowNibble);

  TGroup Group = A;
  IMemPio* Control = nullptr;
  TLastWritten<uint16_t> LastWritten{Starts};

 private:
  void SetDirection(bool input);
  void WriteIfChanged(int16_t port, uint16_t mask);
};

class TBMCMEMPIO : public TMemControlDevice<IMemPio> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void PropagateBaseAddress() override;
  int32_t ShowConfigDialog() override;
  void getKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  QString Praefix() override { return QStringLiteral("meM-PIO-"); }
  QString BiboName() override { return QStringLiteral("BMC\rmeM-PIO"); }
  QString Beschriftung() override { return Name; }

  // Directions from the open dialog's combos, at once.
  void DirectionChanged();
  TMEMPIOPort& Group(size_t g) { return static_cast<TMEMPIOPort&>(*Ports[g]); }

  int32_t ControlWord = 0x8A;

 protected:
  virtual QString DeviceName() { return QStringLiteral("BMC meM-PIO"); }
  void TakeRows() override;

 private:
  uint16_t FLowNibble = 0;  // port C's low half as CL last stored it
  std::array<int32_t, 4> FDirectionIndex{};
  std::array<TComboProp*, 4> FDirectionRows{};
};

inline constexpr TDeviceLabels kBMCUSBPIOLabels{"USB-PIO-", "BMC\rUSB-PIO", nullptr};
class TBMCUSBPIO : public TLabelled<TBMCMEMPIO, kBMCUSBPIOLabels> {
 protected:
  QString DeviceName() override { return QStringLiteral("BMC USB-PIO"); }
};

// The control word's input bit of each group (A, B, CL, CH); 0x80 is always set.
inline constexpr int32_t kPioInputBits[4] = {0x10, 0x02, 0x01, 0x08};
