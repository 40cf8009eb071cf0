#pragma once
// HYGROSENS transmitters that send text lines unasked: the weather transmitter (nine fixed
// channels), the temperature-sensor bus (1 to 64 sensors) and the humidity sensor. One line is
// taken from the received bytes per cycle; "V" lines carry a channel and a hexadecimal value.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

// Collects the received text and hands one CR-terminated line per cycle to ParseLine.
class THTLinePort : public TSerialPort {
 public:
  void MachEsJetzt() override;
  virtual void ParseLine(const QByteArray& line) = 0;

  QByteArray Buffer;  // kept across runs
};

class THT_WetterAInPort : public THTLinePort {
 public:
  void Create() override;
  void ParseLine(const QByteArray& line) override;
};

class THT_Temp16AInPort : public THTLinePort {
 public:
  void Create() override;
  void ParseLine(const QByteArray& line) override;
  void SetSensorCount(int32_t n);
};

class THT_FeuchteAInPort : public THT_Temp16AInPort {
 public:
  void Create() override;
  void ParseLine(const QByteArray& line) override;
};

class THT_Wetter : public TComByteDevice {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  QString Praefix() override { return QStringLiteral("HSW"); }
  QString BiboName() override;
  QString Beschriftung() override { return Name; }
};

inline constexpr TDeviceLabels kHT_Temp16Labels{
    "Tmp",
    {"HYGROSENS\rTemperatursystem", "HYGROSENS\rtemperature system",
     "Température sys.\rHYGROSENS"},
    "HYGROSENS Temp."};
class THT_Temp16 : public TLabelled<TComByteDevice, kHT_Temp16Labels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void getKonfigData() override;
  void SetKonfigData() override;

  THT_Temp16AInPort& SensorPort() { return static_cast<THT_Temp16AInPort&>(*Ports[0]); }
  int32_t SensorCountCopy = 0;  // bound to the dialog's row

 protected:
  // The humidity sensor's two channels are fixed.
  virtual bool FixedSensors() const { return false; }
};

inline constexpr TDeviceLabels kHT_FeuchteLabels{
    "HTF",
    {"HYGROSENS Feuchte-\rTemperatursensor", "HYGROSENS humidity-\rtemperature sens.",
     "Capteur humidité-\rtempérature HYGROSENS"},
    "HTF"};
class THT_Feuchte : public TLabelled<THT_Temp16, kHT_FeuchteLabels> {
 public:
  void Create() override;

 protected:
  bool FixedSensors() const override { return true; }
};
