#pragma once
// The SERAI 8/12 USB module: an eight-channel 12-bit A/D converter with a few digital lines on
// an EZ-USB controller (an 8051 core). Each start holds the 8051 in reset, downloads its
// firmware and lets it run; the run reads the A/D results and the port pins from the
// controller's memory and writes Port C there when it is an output.
#include <QByteArray>
#include <QStringList>
#include <cstdint>

#include "drivers/ports_hid/kernel_usb_device.h"

// The module's controller: its memory as vendor requests see it, and the firmware download.
class TEzUsbLink {
 public:
  virtual ~TEzUsbLink() = default;
  virtual void WriteMemory(uint16_t address, uint8_t byte) = 0;
  virtual void ReadMemory(uint16_t address, uint8_t* buffer, int32_t count) = 0;
  // The image from address 0 on.
  virtual void Download(const uint8_t* image, int32_t length) = 0;
};
inline TLinkBackend<TEzUsbLink> EzUsbBackend;

inline constexpr TDeviceLabels kSerai812_USBLabels{"SER", "SERAI 8/12 USB", "SERAI 8/12 USB"};
inline constexpr char kSeraiListLabel[] = "SERAI USB";
class TSerai812_USB : public TKernelUsbDevice<TEzUsbLink, EzUsbBackend, kSerai812_USBLabels,
                                              kSeraiListLabel> {
 public:
  void Create() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void MachEsJetzt() override;

  // Port C's direction, which is part of the firmware: it takes effect at the next start.
  void SetPortCDirection(bool output);
  // The firmware's data bytes at their load addresses; the length runs to the highest one.
  QByteArray FirmwareImage() const;

  QStringList Firmware;  // Intel HEX records
  bool PortCOutput = false;
  int32_t LastPortC = -1;
  uint32_t LastTick = 0;
  int32_t PortCDirection = 0;  // the dialog's row

 protected:
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  // Holds the 8051 in reset around the firmware download, and in reset after a run.
  void Opened() override;
  void Closing() override;

 private:
  TIOPort& Port(size_t i) { return *Ports[i]; }
  uint8_t FReadBuffer[41] = {};
};
