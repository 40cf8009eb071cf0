#pragma once
// Phidgets USB devices through the maker's "phidget20.dll": one device class per kind
// (interface kit, accelerometer, temperature sensor, RFID reader, servo controller, encoder),
// opened by serial number (0 = any). An interface kit reports its port sizes (it is made with
// eight pins per port); the other kinds have sizes of their own, which they are made with. A
// project or INI file restores the ports as stored; the device is asked for its sizes when its
// dialog is confirmed, which takes them over and says so (after the run, when it is confirmed
// during one), and at each run start, which only reports a difference, once: a circuit never
// loses pins and wires to a device that is unplugged or another one.
#include <optional>

#include "drivers/device_building.h"
#include "platform/dynlib.h"

class TPhidgets_Port : public TIOPort {
 public:
  // The read of the kind, then the kind's pause.
  void ReadDevice();
  // Makes the port's pins anew, `count` of them.
  virtual void BuildPins(int32_t count) = 0;
  uint8_t Kind = 0;
  TVendorHandle Handle = 0;
};
// Digital outputs, or the motors of a servo controller.
class TPhidgets_DOutPort : public TPhidgets_Port {
 public:
  void BuildPins(int32_t count) override;
  void MachEsJetzt() override;
  void SimStart() override;
  bool WriteAll = false;
};
class TPhidgets_DInPort : public TPhidgets_Port {
 public:
  void BuildPins(int32_t count) override;
  void MachEsJetzt() override;
};
// Sensor inputs, or the positions of a servo controller.
class TPhidgets_Sensors : public TPhidgets_Port {
 public:
  void BuildPins(int32_t count) override;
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
  void SimStart() override;
  void SimStop() override;
  QString Praefix() override;
  QString BiboName() override;
  QString Beschriftung() override;
  bool EnsureLibrary();

  // The pin counts of the ports, outputs, inputs and sensors, for the ports the kind has.
  struct TSizes {
    int32_t Outputs = 0, Inputs = 0, Sensors = 0;
  };
  // What the device opened as `handle` reports; none when an interface kit answers no count
  // query (it is not connected). The other kinds have sizes of their own.
  std::optional<TSizes> AskPortSizes(TVendorHandle handle);
  // Asks the device by its serial number, as stored (0 included), through a handle of its own.
  std::optional<TSizes> ReadPortSizes();
  // One line per port whose pin count differs from `sizes`; empty when none does.
  QStringList SizeDifferences(const TSizes& sizes) const;

  uint8_t Kind = 0;
  TVendorHandle Handle = 0;
  TPhidgets_DOutPort* DOutPort = nullptr;
  TPhidgets_DInPort* DInPort = nullptr;
  TPhidgets_Sensors* SensorPort = nullptr;

 private:
  // The sizes of the kind's ports: an interface kit's as reported, the other kinds' their own.
  TSizes KindSizes(TSizes reported) const;
  // Names the port differences, when there are any, followed by `closing`; the differences
  // are then the ones said.
  void SayDifference(const QStringList& differences, const QString& closing);
  // The kind's ports, each with its count in `sizes`.
  std::vector<std::pair<TPhidgets_Port*, int32_t>> Sized(const TSizes& sizes) const;

  // The port differences last said; a start says them again only when they changed.
  QStringList FSaidDifference;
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
