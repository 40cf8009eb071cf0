#pragma once
// Phidgets USB devices through the maker's "phidget20.dll": one device class per kind
// (interface kit, accelerometer, temperature sensor, RFID reader, servo controller, encoder),
// opened by serial number (0 = any). The number of pins of each port is asked from the device
// whenever the serial number changes or a project is read.
#include "drivers/device_building.h"

class TVendorLibrary;

class TPhidgets_Port : public TIOPort {
 public:
  // The read of the kind, then the kind's pause.
  void ReadDevice();
  uint8_t Kind = 0;
  int32_t Handle = 0;
};
// Digital outputs, or the motors of a servo controller.
class TPhidgets_DOutPort : public TPhidgets_Port {
 public:
  void BuildPins(int32_t count);
  void MachEsJetzt() override;
  void SimStart() override;
  bool WriteAll = false;
};
class TPhidgets_DInPort : public TPhidgets_Port {
 public:
  void BuildPins(int32_t count);
  void MachEsJetzt() override;
};
// Sensor inputs, or the positions of a servo controller.
class TPhidgets_Sensors : public TPhidgets_Port {
 public:
  void BuildPins(int32_t count);
  void MachEsJetzt() override;
};

class TPhidgets : public TDeviceKeyInterface {
 public:
  // A port never gets more pins than this, whatever count the library reports.
  static constexpr int32_t kMaxPins = 16;

  void Create() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  int32_t ShowConfigDialog() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  void SimStart() override;
  void SimStop() override;
  QString Praefix() override;
  QString BiboName() override;
  QString Beschriftung() override;
  bool EnsureLibrary();
  void ReadPortSizes();

  uint8_t Kind = 0;
  int32_t Handle = 0;
  TPhidgets_DOutPort* DOutPort = nullptr;
  TPhidgets_DInPort* DInPort = nullptr;
  TPhidgets_Sensors* SensorPort = nullptr;
};

template <uint8_t K>
class TPhidgetsKind : public TPhidgets {
 public:
  void Create() override {
    Kind = K;
    TPhidgets::Create();
  }
};
using TPhidgets_IFK = TPhidgetsKind<0>;
using TPhidgets_ACCEL = TPhidgetsKind<1>;
using TPhidgets_TEMP = TPhidgetsKind<2>;
using TPhidgets_RFID = TPhidgetsKind<3>;
using TPhidgets_Servo = TPhidgetsKind<4>;
using TPhidgets_Encoder = TPhidgetsKind<5>;

TVendorLibrary& PhidgetLibrary();
