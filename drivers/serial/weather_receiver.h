#pragma once
// One sensor of an ELV weather-sensor receiver: the receiver forwards the radio telegrams of
// all its sensors as 8-byte frames on one COM port; each device decodes the frames of its own
// sensor kind and address. Every device of this class feeds the bytes it reads into one frame
// buffer shared by the program (main thread only), so a frame is whole whichever device read
// which of its bytes.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TComboProp;
class TSpinProp;

class TWettersensorInPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  // Rebuilds name and pins for the code; a code of no kind leaves the port without pins.
  void SetSensorCode(uint8_t code);
  void ReceiveByte();

  uint8_t SensorCode = 0;
};

inline constexpr TDeviceLabels kWettersensorLabels{
    "W-", {"ELV\rWettersensor", "ELV\rWeather sensor", "ELV\rCapteur météo"}, "W"};
class TWettersensor : public TLabelled<TComByteDevice, kWettersensorLabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void ApplyDialogSelection();

  TWettersensorInPort& InPort() { return static_cast<TWettersensorInPort&>(*Ports[0]); }

  int32_t KindIndex = 0;
  int32_t AddressCopy = 0;
  QStringList KindList;

 private:
  TComboProp* FKindRow = nullptr;
  TSpinProp* FAddressRow = nullptr;
};

// The kind row index of a sensor code, -1 for a code of no kind.
int32_t WeatherKindOfCode(uint8_t code);
