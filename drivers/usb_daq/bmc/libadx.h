#pragma once
// BMC's LibadX library reached through its LIBADX control. One control per device string is
// shared by every device that names it (TLibadxManager); the generic LibadX device offers one
// signal of any LibadX device by function, index and range or line.
#include <QStringList>
#include <memory>
#include <vector>

#include "drivers/device_labels.h"
#include "io/device.h"
#include "platform/automation_controls.h"

// One LIBADX control per device string, counted by its users. The string is compared
// case-sensitively and whole. A string whose control could not be created keeps its entry with
// no control for the program's life: it is not tried again.
class TLibadxManager {
 public:
  // The string's control, opened on it when new; nullptr when none could be made.
  std::shared_ptr<ILibadx> Acquire(const QString& deviceString);
  // Gives back one acquisition of exactly that string; the last one closes the control. Its
  // users hold it by shared ownership, so it is freed once the last of them lets go.
  void Release(const QString& deviceString);

  struct TEntry {
    QString DeviceString;
    std::shared_ptr<ILibadx> Control;
    int32_t UserCount = 0;
  };
  const std::vector<TEntry>& Devices() const { return FDevices; }

 private:
  std::vector<TEntry> FDevices;
};
// The program-wide manager.
TLibadxManager& LibadxManager();

// A device's hold on the manager from start to stop: it releases exactly the string it
// acquired, whatever the device's settings became meanwhile.
class TLibadxHold {
 public:
  std::shared_ptr<ILibadx> Acquire(const QString& deviceString);
  void Release();

 private:
  QString FKey;
  bool FHeld = false;
};

// A port that exchanges through its device's control, at most once in kLibadxSkippedCycles + 1
// cycles.
class TLibadxPort : public TIOPort {
 public:
  std::shared_ptr<ILibadx> Control;  // while the device runs
  uint32_t Countdown = 0;

 protected:
  // True when this cycle exchanges: the control is there and the skipped cycles have passed.
  bool Due();
};

// A device that holds the control of its device string from start to stop and lends it to its
// ports, which are all TLibadxPort. The hardware INI file keeps its name and, under "ADDRESS",
// the text its device string is made of; its symbol shows its name.
class TLibadxDevice : public TIOInterface {
 public:
  void SimStart() override;
  void SimStop() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  QString Beschriftung() override { return Name; }

  std::shared_ptr<ILibadx> Control;

 protected:
  virtual QString ControlString() const = 0;
  // The text kept under "ADDRESS", and what a missing key reads as.
  virtual QString& Address() = 0;
  virtual QString AddressFallback() const { return QString(); }

 private:
  void LendControl(const std::shared_ptr<ILibadx>& control);
  TLibadxHold FHold;
};

class TBMC_LIBADXPort : public TLibadxPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetFunction(uint8_t f);

  uint8_t FunctionIndex = 3;
  int32_t ChannelIndex = 0;
  int32_t RangeOrLine = 0;

 private:
  void Exchange(TPin& pin);
};

inline constexpr TDeviceLabels kBMC_LIBADXLabels{"LibadX-", "BMC\rLibadX", nullptr};
class TBMC_LIBADX : public TLabelled<TLibadxDevice, kBMC_LIBADXLabels> {
 public:
  void Create() override;
  void SimStart() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

  TBMC_LIBADXPort& Port() { return static_cast<TBMC_LIBADXPort&>(*Ports[0]); }

  QString DeviceString;

 protected:
  QString ControlString() const override { return DeviceString; }
  QString& Address() override { return DeviceString; }

 private:
  // Dialog copies.
  int32_t FFunction = 0;
  int32_t FIndex = 0, FRange = 0;
};

// The LibadX exchange's pause and the cycles it skips between two exchanges.
inline constexpr double kLibadxPauseMs = 5;
inline constexpr uint32_t kLibadxSkippedCycles = 100;
