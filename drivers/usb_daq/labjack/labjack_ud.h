#pragma once
// "LabJackUD.dll", the maker's UD library through which the LabJack U3 and UE9 are reached, and
// what both devices build on it: the address (local ID over USB, an IP address over Ethernet),
// the module opened at every run start, the timers and counters with their port, and an
// exchange that queues the requests of every port, runs them with one GoOne and then takes the
// results. The library's error codes are not examined; every result is preset to 0, so a request
// the library does not answer reads 0.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "io/device.h"
#include "platform/dynlib.h"

class TPropScrollbox;

namespace ljud {

// The library's codes the devices pass.
inline constexpr int32_t kU3 = 3, kUE9 = 9;
inline constexpr int32_t kUSB = 1, kEthernet = 2;
enum : int32_t {
  kGetAIn = 10,
  kGetAInDiff = 15,
  kPutDac = 20,
  kGetDigitalBit = 30,
  kPutDigitalBit = 40,
  kGetCounter = 50,
  kGetTimer = 60,
  kBuzzer = 300,
  kPutConfig = 1000,
  kAInRange = 2000,
  kPutDacEnable = 2002,
  kPutTimerMode = 2004,
  kPutTimerValue = 2006,
  kPutCounter = 2008,
  kPutCounterReset = 2012,
  kPutAnalogEnableBit = 2013,
  kPinConfigurationReset = 2017,
};
// The channels of kPutConfig.
enum : int32_t {
  kNumberTimersEnabled = 1000,
  kTimerClockBase = 1001,
  kTimerClockDivisor = 1002,
  kTimerCounterPinOffset = 1003,
};

inline int32_t (*OpenLabJack)(int32_t deviceType, int32_t connectionType, const char* address,
                              int32_t firstFound, TVendorHandle* handle) = nullptr;
inline int32_t (*eGet)(TVendorHandle handle, int32_t ioType, int32_t channel, double* value,
                       int32_t x1) = nullptr;
inline int32_t (*ePut)(TVendorHandle handle, int32_t ioType, int32_t channel, double value,
                       int32_t x1) = nullptr;
inline int32_t (*AddRequest)(TVendorHandle handle, int32_t ioType, int32_t channel, double value,
                             int32_t x1, double userData) = nullptr;
inline int32_t (*GoOne)(TVendorHandle handle) = nullptr;
inline int32_t (*GetResult)(TVendorHandle handle, int32_t ioType, int32_t channel,
                            double* value) = nullptr;

// True when loaded; otherwise tries to load and bind (a failure is tried again next time). The
// program never frees the library; Unload is for tests that make it missing.
bool Load();
bool Loaded();
void Unload();

}  // namespace ljud

// A port of a UD module: the module's handle, its part of the exchange's request queue, and the
// timer/counter mark of its lines (TPin::Params[kLJTimerMark]). MachEsJetzt takes the port's
// results after the GoOne.
class TLJPort : public TIOPort {
 public:
  // Queues this port's requests for the next GoOne.
  virtual void AddRequests() {}
  // The port's part of the run start once the module is open.
  virtual void ModuleStart() {}
  void SetTimerPin(size_t index, bool flag);

  TVendorHandle Handle = 0;

  // One request with user data 0 (and extra 0 unless given).
  void Request(int32_t ioType, int32_t channel, double value, int32_t extra = 0) const;
  // The result of a request of the last GoOne; 0 when the library answers nothing.
  double Result(int32_t ioType, int32_t channel) const;
};

inline constexpr size_t kLJDisabled = 4, kLJTimerMark = 5;

// A group of digital lines by its letter: "FIO", "EIO", "CIO" or "MIO", from its first channel on.
struct TLJLineGroup {
  char Letter;
  int32_t FirstChannel;
  int32_t Lines;
};
// The group of that letter; nullptr for another letter.
const TLJLineGroup* LJLineGroup(char letter);

// A line that a port neither configures nor requests: disabled, or taken by a timer/counter.
inline bool LJPinSkipped(const TPin& pin) {
  return pin.Params[kLJDisabled] != 0 || pin.Params[kLJTimerMark] != 0;
}

// The timers and counters: "CNT0", "CNT1" (counts), "|RST0", "|RST1" (a fall resets the
// counter), "T<k>R" (timer readings) and "T<k>V" (timer values), k < timers.
class TLJTimerCounterPort : public TLJPort {
 public:
  explicit TLJTimerCounterPort(int32_t timers) : Timers(timers) {}
  void Create() override;
  const int32_t Timers;
};

// The timer and counter settings both modules keep.
struct TLJTimerSettings {
  int32_t Timers = 0;
  int32_t ClockBase = 0;
  int32_t Divisor = 1;
  std::array<int32_t, 6> Modes{10, 10, 10, 10, 10, 10};
  std::array<bool, 2> Counters{};
};

// What sets one UD module apart from the other.
struct TLJModel {
  // The module's type code in the library.
  int32_t DeviceType;
  // The dialog's caption over the address row.
  const char* AddressCaption;
  // Records of an older version kept the local ID as the base address instead of the address.
  int32_t AddressSince;
  // Bit m: a timer in mode m gets its value pin's value queued at every exchange.
  uint32_t ValueModes;
  // The timer clock bases as the dialog lists them.
  std::span<const char* const> ClockBases;
  // The lines the dialog offers for the first timer; nullptr for a module without a pin offset.
  QStringList (*PinOffsetLines)();
};

// The address and, with a timer port, the timer settings are the module's dialog rows and its
// record after the inherited one.
class TLabJackUD : public TIOInterface {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  void SimStop() override;
  int32_t ShowConfigDialog() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;

  // Loads the library; when missing, warns and answers false.
  bool EnsureLibrary();
  // The pin dialog of the pins dialog's configure button; true on OK.
  virtual bool EditPinSettings(TPin& pin) = 0;

  QString Address = QStringLiteral("0");
  TVendorHandle Handle = 0;
  TLJTimerSettings Settings;
  // Index of the first timer's line among those the model offers (PinOffsetLines), kept with
  // the timer settings; unused by a model without a pin offset.
  int32_t PinOffset = 0;

  // The timer modes as the dialog lists them.
  static QStringList TimerModeList();

 protected:
  virtual const TLJModel& Model() const = 0;
  // The run start's settings of the open module.
  virtual void ConfigureModule() = 0;
  // Marks the lines the active timers and counters take.
  virtual void MarkTimerLines() = 0;
  // Opens the module when the library is there (warning otherwise), hands the handle to the
  // ports and resets its pin configuration; false leaves the device inactive for the run.
  bool Open();
  // Queues the timer and counter settings and runs them.
  void ConfigureTimers(int32_t clockBaseCode, const std::function<void()>& before);
  // Ports built: the pin list follows them, and the module and its ports are at address 0.
  void CompleteModule();

  // The timer/counter port, nullptr without one.
  TLJTimerCounterPort* FTimerPort = nullptr;
  bool FActive = false;
  // The counters the run's start enabled: a dialog confirmed during the run has changed the
  // settings by the time the restart stops the module.
  std::array<bool, 2> FCountersEnabled{};

 private:
  bool TimerTakesValue(int32_t mode) const;
  // The dialog's timer rows, the pin offset row after the number of timers.
  void AddTimerRows(TPropScrollbox& rows);
  // The settings' record: the number of timers, the pin offset, clock base, divisor, a mode per
  // timer of the port and the two counter flags.
  void WriteTimerSettings(TWriter& writer) const;
  void ReadTimerSettings(TReader& reader);
  void AddTimerRequests();
  void TakeTimerResults();
  std::array<bool, 2> FResetLast{};
};

// A pin dialog (pin_editor.h's RunPinDialog) with the rows `rows` adds, then the check box
// that disables the channel, preset from the pin; `update` gets the check box's state once at
// the start and at every change of a row, to switch the other rows. On OK the pin's disabled
// flag takes the check box; true on OK.
bool RunLJPinDialog(TPin& pin, const std::function<void(TPropScrollbox&)>& rows,
                    const std::function<void(bool disabled)>& update);
// The dialog of a digital line of `device`: its direction ("Richtung") and the disable check
// box; on OK the pin's direction and disabled flag. True on OK.
bool EditLJLineDirection(const TIOInterface& device, TPin& pin);
// A result taken as the count it stands for: rounded, as an unsigned 32-bit number; 0 for a
// value that is no number or beyond any count.
Extended LJCount(double value);
