#pragma once
// Relay cards on a COM port that are only written: a chain of Conrad cards (four-byte frames
// with an XOR check byte, 19200 baud) and the Velleman K8056 (five-byte frames with a two's
// complement check byte, 2400 baud). A card gets a frame at the first exchange of a run and
// then only when its relay pattern changed since the last frame it got.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

// A card whose count or address decides its ports: the setting is stored before the device
// record, so that reading rebuilds the ports before their records are read.
class TCardSettingDevice : public TComIntegerDevice {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

 protected:
  virtual int32_t CardSetting() const = 0;
  virtual void SetCardSetting(int32_t value) = 0;
  // What both kinds set once their card ports exist: the pin list, no base address, the
  // shared help page.
  void FinishCards();
};

// One Conrad card of the chain: relays 1..8 on pins nK1 .. nK8.
class TSerRelaisOutPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetCardNumber(uint8_t number);

  uint8_t CardNumber = 1;
  TLastWritten<uint8_t> LastData{Starts};
};

inline constexpr TDeviceLabels kSerRelaisLabels{
    "SREL",
    {"Relaiskarte\rseriell (CONRAD)", "Relay card\r(serial)", "Carte relais\r(série)"},
    {"Relaiskarte an COM", "Relay card (COM)", "Carte relais (COM)"}};
class TSerRelais : public TLabelled<TCardSettingDevice, kSerRelaisLabels> {
 public:
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  // 1 .. 60; the card ports are built anew.
  void SetKartenAnz(int32_t count);
  int32_t KartenAnz = 0;

 protected:
  int32_t CardSetting() const override { return KartenAnz; }
  void SetCardSetting(int32_t value) override { SetKartenAnz(value); }
};

class TK8056OutPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetCardAddress(uint8_t address) { CardAddress = address; }

  uint8_t CardAddress = 1;
  TLastWritten<uint8_t> LastStatus{Starts};
};

inline constexpr TDeviceLabels kK8056Labels{
    "VREL",
    {"Velleman K8056\rRelaiskarte", "Velleman K8056\rRelay card", "Carte relais\rVelleman K8056"},
    "Velleman K8056"};
class TK8056 : public TLabelled<TCardSettingDevice, kK8056Labels> {
 public:
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void SimStart() override;
  void InitLineSettings(TCate& comm) override;

  // 1 .. 255.
  void SetKartenAdresse(int32_t address);
  int32_t KartenAdresse = 1;
  int32_t AddressChoice = 1;

 protected:
  int32_t CardSetting() const override { return KartenAdresse; }
  void SetCardSetting(int32_t value) override { SetKartenAdresse(value); }
};

