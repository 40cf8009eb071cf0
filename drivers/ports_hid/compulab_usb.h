#pragma once
// The CompuLAB USB interface: eight digital outputs, eight digital inputs that can be read as
// analog inputs in two groups of four, and three analog inputs. Each exchange writes the output
// byte and reads a status block; the analog values come from a multiplexer whose group the
// device selects after each reading, so the groups in analog mode are read in turn.
#include <cstdint>

#include "drivers/ports_hid/kernel_usb_device.h"
#include "io/device.h"

class TCompulabLink {
 public:
  virtual ~TCompulabLink() = default;
  // Writes the outputs and reads the 8-byte status block.
  virtual void Exchange(uint8_t outputs, uint8_t (&status)[8]) = 0;
  virtual void WriteRegister(uint8_t reg, uint8_t value) = 0;
};
inline TLinkBackend<TCompulabLink> CompulabUsbBackend;

inline constexpr TDeviceLabels kCompulab_USBLabels{"CLAB", "CompuLAB USB", "CompuLAB USB"};
inline constexpr char kCompulabListLabel[] = "CompuLAB USB";
class TCompulab_USB
    : public TStoredFields<TKernelUsbDevice<TCompulabLink, CompulabUsbBackend, kCompulab_USBLabels,
                                            kCompulabListLabel>,
                           TCompulab_USB> {
 public:
  void Create() override;
  auto StoredFields() { return std::tie(LowGroupAnalog, HighGroupAnalog); }
  void MachEsJetzt() override;

  bool LowGroupAnalog = false;
  bool HighGroupAnalog = false;
  uint8_t Selector = 0x80;
  int32_t LowMode = 0, HighMode = 0;  // the dialog's rows, 1 = analog

 protected:
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  void Opened() override;

 private:
  // The group after the one just read; false when the selection stays.
  bool NextSelector(uint8_t& next) const;
};

// A value of the multiplexer: high byte and 2-bit low part over 10 bits onto 0 .. 5 V.
inline double CompulabVolts(uint8_t high, int32_t low) { return (high * 4 + low) / 1023.0 * 5; }
