#pragma once
// The SERAI 8/12 USB module: an eight-channel 12-bit A/D converter with a few digital lines on
// an EZ-USB controller (an 8051 core). Each start holds the 8051 in reset, downloads its
// firmware and lets it run; the run reads the A/D results and the port pins from the
// controller's memory and writes Port C there when it is an output.
//
// The maker's kernel driver exists for Windows only: the module is reached through a link that
// whoever provides a backend installs (EzUsbBackend); without one no module opens.
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"

// The module's controller: its memory as vendor requests see it, and the firmware download.
class TEzUsbLink {
 public:
  virtual ~TEzUsbLink() = default;
  virtual void WriteMemory(uint16_t address, uint8_t byte) = 0;
  virtual void ReadMemory(uint16_t address, uint8_t* buffer, int32_t count) = 0;
  // The image from address 0 on.
  virtual void Download(const uint8_t* image, int32_t length) = 0;
};
// Opens module index (from 0); nullptr when it is not there.
inline std::function<std::unique_ptr<TEzUsbLink>(int32_t index)> EzUsbBackend;

inline constexpr TDeviceLabels kSerai812_USBLabels{"SER", "SERAI 8/12 USB", "SERAI 8/12 USB"};
class TSerai812_USB : public TLabelled<TDeviceKeyInterface, kSerai812_USBLabels> {
 public:
  void Create() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;

  // Port C's direction, which is part of the firmware: it takes effect at the next start.
  void SetPortCDirection(bool output);
  // The firmware's data bytes at their load addresses; the length runs to the highest one.
  QByteArray FirmwareImage() const;

  QStringList Firmware;  // Intel HEX records
  bool PortCOutput = false;
  int32_t LastPortC = -1;
  uint32_t LastTick = 0;
  std::unique_ptr<TEzUsbLink> Link;
  int32_t PortCDirection = 0;  // the dialog's row

 private:
  TIOPort& Port(size_t i) { return *Ports[i]; }
  uint8_t FReadBuffer[41] = {};
};
