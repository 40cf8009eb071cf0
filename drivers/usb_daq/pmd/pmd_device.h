#pragma once
// What the PMD and RedLab modules share: the Universal Library check, the board number
// (BaseAddress, InstaCal's 0..127) and its dialog row, the direction rows of whole digital
// ports, the pin dialog hook, the exchange in a fixed port order, and the INI keys.
#include <array>
#include <cstdint>
#include <span>

#include "drivers/device_building.h"
#include "drivers/numbered_device.h"
#include "drivers/usb_daq/pmd/pmd_ports.h"
#include "io/device.h"

class TPinEdit;

class TPMDDevice : public TNumberedDevice<TDeviceKeyInterface> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void getKonfigData() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  int32_t ShowConfigDialog() override;
  QString BiboName() override { return QStringLiteral("Meilhaus\r") + Beschriftung(); }

  // Loads the library; when missing, warns and answers false.
  bool EnsureLibrary();
  // Board number to the ports, the board set up (library loaded), the pin list rebuilt.
  virtual void ApplyConfiguration();

  // The dialog copies of the direction rows (0 input, 1 output).
  std::array<int32_t, 3> PortIndex{};

 protected:
  // The ports' exchange order.
  virtual std::span<const uint8_t> ExchangeOrder() const = 0;
  // The byte ports with a direction row ("Port A", "Port B", "Port C" in this order).
  virtual std::span<const uint8_t> DirectionPorts() const { return {}; }
  // The library's board setup before the ports are configured.
  virtual void ConfigureBoard() {}
  // The pin dialog of the pins dialog's configure button; none when false.
  virtual bool ConfigurePin(TPin&) { return false; }
  virtual bool HasPinDialog() const { return false; }
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
};

// The modules with single-ended or differential analog inputs on port 0 (PMD-1208 family and
// PMD-1008): the mode is saved before the inherited record; the dialog shows its inputs at once
// and sets the board up on OK.
class TPMDModeDevice : public TPMDDevice {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void ApplyConfiguration() override;

  // The mode with its inputs, and the board set up for it.
  void SetDifferential(bool flag);
  // The mode with its inputs alone: a new device or one being read does not know its board yet,
  // and a dialog reaches no board before OK.
  void TakeMode(bool differential);
  bool Differential = false;
  int32_t ModeIndex = 0;

 protected:
  void ConfigureBoard() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  bool ConfigurePin(TPin& pin) override;
  bool HasPinDialog() const override { return true; }
  TPMDAInPort& Inputs() const { return static_cast<TPMDAInPort&>(*Ports[0]); }
};

// The range dialog of an analog input ("Bereich"): on OK the index and the pin's limits.
bool EditInputRange(TPin& pin, const TPMDRangeTable& table);
// The direction dialog of a digital line of `device` ("Richtung"): on OK the pin's direction.
bool EditLineDirection(const TIOInterface& device, TPin& pin, int width);
