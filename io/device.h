#pragma once
// The device model every hardware and communication driver is written against: a device
// (TIOInterface) owns ports (TIOPort), each of which owns its pins (TPin). The device's own pin
// list holds proxies of the port pins, outputs first, which the hardware component maps to its
// inputs and outputs; values live only in the ports' pins.
//
// Construction has two phases, as for circuit objects: the C++ constructor leaves the fields
// at their zero defaults, Create() sets the defaults and may call virtual operations; every
// override of Create() calls the inherited one first. NewDevice runs both phases.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/class_registry.h"
#include "core/routines.h"
#include "core/stored_fields.h"
#include "core/stream.h"
#include "platform/basic_types.h"

class QDialog;
class TComboProp;
class TDefault_Dlg;
class TProp;
class TIniFile;
class TMemoryStream;

// What a change-only output last wrote (a mask, a pair of codes): Due before the write, Take
// once it is done, so that a write that failed is tried again. The one rule of change-only
// outputs: a value is to be written when nothing was written since the device last started (so
// the first exchange of every run writes whatever the pins say, however an earlier run ended:
// the hardware may have been reset or set by others in between) or when it differs from what
// was written. The owner's start count (TIOPort::Starts) tells the starts apart.
template <class T>
class TLastWritten {
 public:
  explicit TLastWritten(const uint64_t& starts) : FStarts(&starts) {}
  bool Due(const T& v) const { return FRun != *FStarts || !(FValue == v); }
  void Take(const T& v) {
    FValue = v;
    FRun = *FStarts;
  }
  // Nothing counts as written any more: the next write goes out whatever it holds.
  void Forget() { FRun = 0; }

 private:
  const uint64_t* FStarts;
  T FValue{};
  uint64_t FRun = 0;  // the start of the write FValue holds; starts count from 1
};

class TPin {
 public:
  TPin() = default;
  TPin(const TPin&) = default;
  TPin& operator=(const TPin&) = default;
  ~TPin() { FGeneration.fetch_add(1, std::memory_order_relaxed); }

  // Moves on whenever a pin is destroyed: a pointer to a pin kept since an earlier reading may
  // be stale, one kept at the current reading is not.
  static uint64_t Generation() { return FGeneration.load(std::memory_order_relaxed); }

  // What every exchange reads or writes comes first, in one cache line; the record's fields
  // follow.
  Extended Value = 0;
  Extended LastValue = 0;
  int64_t Timestamp = 0;
  bool LastLevel = false;
  bool Written = false;  // LastValue holds a write since the device last started

  int32_t RecordVersion = 1;
  QString Description;
  QString Name;
  QString StringValue;
  int32_t PortIndex = 0;
  int32_t PinIndex = 0;
  Extended Min = 0;
  Extended Max = 0;
  bool RangeAdjustable = false;
  uint16_t RawMin = 0;
  uint16_t RawMax = 0;
  Extended Factor = 1;
  Extended Offset = 0;
  uint8_t Direction = 0;  // 1 output pin, 0 input pin, others have no proxy
  uint8_t Mode = 0;
  uint8_t Option1 = 0;
  uint8_t Option2 = 0;
  std::array<int32_t, 11> Params{};

  // Everything but the values and the time stamp.
  void CopyFrom(const TPin& other);
  // What CopyFrom leaves out: the values, the time stamp and what was last written.
  void CopyRunState(const TPin& other);
  // The same pin in the circuit's eyes: the same name and direction.
  bool SameShape(const TPin& other) const {
    return Name == other.Name && Direction == other.Direction;
  }
  // The same pin reading or writing the same: its shape, its range and scaling, its mode, its
  // options and parameters (a channel, a sensor code).
  bool SameSource(const TPin& other) const;
  void SetValue(Extended x);
  void SetDigital(bool flag) { SetValue(flag ? 5.0L : 0.0L); }
  // A change-only output pin, as TLastWritten: whether x (its value, a raw code, its level as 1
  // or 0) is to be written, and x written (then held in LastValue).
  bool WriteDue(Extended x) const { return !Written || !(LastValue == x); }
  void TakeWritten(Extended x) {
    LastValue = x;
    Written = true;
  }
  // Value > 2.5, decided on the stored bits: an 80-bit compare goes through the x87 unit, and
  // ports of digital lines test every pin in every cycle. Above 2.5 means positive, normalised
  // (integer bit set) and beyond 1.25 * 2^1; infinity is above, a NaN is not.
  bool IsHigh() const {
    uint64_t mantissa;
    uint16_t signExponent;
    std::memcpy(&mantissa, &Value, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&Value) + 8, sizeof signExponent);
    if (signExponent >= 0x7FFF) return signExponent == 0x7FFF && mantissa == 0x8000000000000000u;
    return int64_t(mantissa) < 0 &&
           (signExponent > 0x4000 || (signExponent == 0x4000 && mantissa > 0xA000000000000000u));
  }
  int64_t RoundValue() const;
  Extended RawStep() const;  // needs RawMax != RawMin
  uint16_t ValueToRaw() const;
  void SetFromRaw(uint16_t raw);

  void WriteRecord(TWriter& writer);
  // takeTexts: the stored description and name replace the pin's own.
  void ReadRecord(TReader& reader, bool takeTexts);

 private:
  static inline std::atomic<uint64_t> FGeneration{0};
};

// The fields of a record, listed once for writing and for reading, so that the two keep one
// order. Reading holds every number to its range.
class TRecordFields {
 public:
  explicit TRecordFields(TWriter& writer) : FWriter(&writer) {}
  explicit TRecordFields(TReader& reader) : FReader(&reader) {}

  bool Reading() const { return FReader != nullptr; }
  template <class T>
  void Integer(T& field, int32_t min = std::numeric_limits<int32_t>::min(),
               int32_t max = std::numeric_limits<int32_t>::max()) {
    if (FWriter) FWriter->WriteInteger(int32_t(field));
    else field = T(std::clamp(FReader->ReadInteger(), min, max));
  }
  void Boolean(bool& field) {
    if (FWriter) FWriter->WriteBoolean(field);
    else field = FReader->ReadBoolean();
  }
  void String(QString& field) {
    if (FWriter) FWriter->WriteString(field);
    else field = FReader->ReadString();
  }
  // Fields in their typed record forms (core/stored_fields.h), in stored order.
  template <class Fields>
  void Stored(const Fields& fields) {
    if (FWriter) WriteStoredFields(*FWriter, fields);
    else ReadStoredFields(*FReader, fields);
  }
  // What is left to read; 0 when writing.
  qint64 Remaining() const { return FReader ? FReader->Remaining() : 0; }
  // An Integer kept free in the record: written as 0, skipped on reading.
  void Reserved() {
    if (FWriter) FWriter->WriteInteger(0);
    else FReader->ReadInteger();
  }

 private:
  TWriter* FWriter = nullptr;
  TReader* FReader = nullptr;
};

// What a device's record holds when it is written: all of it, or, to tell whether a change of
// settings during a run touched what the device reads and writes, the settings without the pins
// (which hold the run's values and the user's texts), or without the ports either.
enum class TRecordPart : uint8_t { Whole, NoPins, NoPorts };
inline TRecordPart RecordPart = TRecordPart::Whole;

class TIOPort {
 public:
  TIOPort() = default;
  TIOPort(const TIOPort&) = delete;
  TIOPort& operator=(const TIOPort&) = delete;
  virtual ~TIOPort();

  virtual void Create();
  virtual int32_t PinCount() const;
  virtual void MachEsJetzt();
  virtual void SetOutputValue(int32_t index, Extended value);
  virtual void SetOutputString(int32_t index, const QString& text);
  virtual Extended GetOutputValue(int32_t index);
  virtual Extended GetInputValue(int32_t index);
  virtual QString GetInputString(int32_t index);
  virtual int64_t GetInputTimestamp(int32_t index);
  virtual void ResetOutputs();
  virtual void SetKonfigData();
  virtual void getKonfigData();
  virtual void writeToStream(TStream& stream, TWriter& writer);
  virtual void readFromStream(TStream& stream, TReader& reader);
  virtual void ClearPins();
  virtual void SimStart();
  virtual void SimStop();
  virtual void LocateDevice();
  virtual void BuildInfoLines();
  virtual void Trigger();
  virtual int32_t RequestPortAccess();
  // The port's device starts: what its change-only outputs wrote before counts no more.
  virtual void ForgetWrites();
  // Says a problem of the running run (a write the hardware refused) without holding the run:
  // the main window's status bar shows it, where a box would stand the run still until someone
  // answered. The first said stays until the device starts again; later ones are not said.
  void WarnOnce(const QString& text);

  void SetInputPort(bool flag);
  TPin& AddPin(const QString& description, const QString& name, Extended min, Extended max,
               bool rangeAdjustable);
  // An 8-bit digital port named `name`: pins "Bit 0" to "Bit 7", named "DI0".."DI7" for an
  // input port, "DO0".."DO7" for an output port.
  void MakeBitPort(const QString& name, bool input);
  void SetBits16(uint16_t mask);
  void SetBits32(uint32_t mask);
  uint16_t GetBits16() const;
  uint32_t GetBits32() const;
  // Waits |ms| milliseconds; with a positive ms the cycle callback runs and window messages
  // are processed on every pass. Ends early when the port stops running or a stop of the
  // run is requested. A zero or negative ms is a busy wait that runs nothing; under a test's
  // manual clock it moves that clock instead (HoldManualClock).
  void WaitMs(double ms);

  bool IsInputPort = false;
  bool StandAloneMode = false;
  bool RunMode = false;
  QStringList InfoLines;
  std::vector<std::unique_ptr<TPin>> Pins;
  uint16_t BaseAddress = 0;
  QString Name;
  QDialog* ConfigDialog = nullptr;
  bool Running = false;
  bool Waiting = false;
  std::function<void()> OnWait;
  // Set with OnWait: the run's stop request, which ends a wait so that the stop can be
  // carried out once the outermost cycle has returned.
  const bool* StopRequest = nullptr;
  bool NoMessagePump = false;
  int32_t StreamVersion = 1;
  int32_t LoadedVersion = 0;
  // The starts of the port's device, from 1 (ForgetWrites); what TLastWritten members of the
  // port compare with.
  uint64_t Starts = 1;
  // What WarnOnce said since the device last started.
  QString RunWarning;
  // Tells the port from every other one, also from a port built later at the same address.
  const uint64_t Identity = FIdentities.fetch_add(1, std::memory_order_relaxed) + 1;

 private:
  static inline std::atomic<uint64_t> FIdentities{0};
};

class TIOInterface : public TIOPort {
 public:
  ~TIOInterface() override;

  void Create() override;
  int32_t PinCount() const override;
  void MachEsJetzt() override;
  void SetOutputValue(int32_t index, Extended value) override;
  void SetOutputString(int32_t index, const QString& text) override;
  Extended GetOutputValue(int32_t index) override;
  Extended GetInputValue(int32_t index) override;
  QString GetInputString(int32_t index) override;
  int64_t GetInputTimestamp(int32_t index) override;
  void ResetOutputs() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void ClearPins() override;
  void SimStart() override;
  void SimStop() override;
  void BuildInfoLines() override;
  void Trigger() override;
  // Its own and every port's: called before the device starts or starts again.
  void ForgetWrites() override;

  virtual QString GetInputPinDescription(int32_t index);
  virtual QString GetOutputPinDescription(int32_t index);
  virtual QString GetInputPinName(int32_t index);
  virtual QString GetOutputPinName(int32_t index);
  virtual void RebuildPinList();
  virtual int32_t ShowConfigDialog();
  virtual QDialog* CreateConfigDialog();
  virtual void RestoreKonfigData();
  // The dialog's OK: SetKonfigData, then, as after Cancel, every pin of a port that kept its
  // shape goes on with what it held as the dialog opened.
  void ConfirmKonfigData();
  virtual void PropagateBaseAddress();
  // The highest BaseAddress the device takes (a card number, an I/O address): the limit the
  // hardware connections dialog names for it.
  virtual uint16_t HighestBaseAddress() const { return 0xFFFF; }
  // Whether the device takes `number` as its BaseAddress: what the hardware connections dialog
  // lets the user choose for it. A device whose numbers have gaps (a card and a port in one)
  // says which.
  virtual bool TakesBaseAddress(uint16_t number) const { return number <= HighestBaseAddress(); }
  virtual void FreePorts();
  virtual void SaveToIni(TIniFile& ini, const QString& section);
  virtual void LoadFromIni(TIniFile& ini, const QString& section);
  virtual QString Praefix();
  virtual QString BiboName();
  virtual QString Beschriftung();
  // Before the hardware component names its inputs: a receiving COM-port device presents
  // exactly its one clock input.
  virtual void PrepareInputNames() {}
  // Inputs of the hardware component beyond the output proxies that the device takes itself
  // (a receiving COM-port device's clock).
  virtual int32_t ClockInputs() const { return 0; }
  // Offers the component's run-time flag in the configuration dialog: a check row on the
  // shared property dialog; a device with a form of its own binds its own control.
  virtual void AddRuntimeAdjustable(bool& runtimeAdjustable);

  // What the hardware component calls in place of SimStart: at a run's start (not at a restart
  // during it) notes the pin values the record holds, which the record keeps while the pins
  // take the run's values (a run alone is no change to save); then forgets what the device
  // wrote before (ForgetWrites), lets `preset` give the pins the circuit's values, starts the
  // device and finds out whether it got its port, line or maker's library.
  void StartRun(const std::function<void()>& preset);
  // At the run's end, after SimStop: the pins take back the values noted at its start.
  void EndRun();
  // A change of settings during the run begins: notes the device's settings and pins.
  void NoteSettings();
  // After the change: false when the device's settings and ports are as noted (a pin's
  // description is no setting; ports built anew are a change). Otherwise the device stops, finds
  // its device again (LocateDevice, as at the run's start) and starts again, with `preset` as
  // StartRun; a pin whose source is as it was (the device's own settings, its port's and the
  // pin's) goes on with what it held, one whose source changed starts with no reading.
  bool RestartIfChanged(const std::function<void()>& preset);
  // Set when this run's start could not open the device's port, serial line or maker's
  // library; the run goes on without it. Devices set it where they open those.
  bool OpenFailed = false;
  // While the device runs on a line that can go away (a serial line): that line's loss code, 0
  // while it is fine. The hardware component looks at it after each exchange, which costs a load
  // per device and cycle; a device that only listens, or writes only on a change, would
  // otherwise show its last values as current.
  const std::atomic<int32_t>* LineLoss = nullptr;
  // What the device met during its start, run or stop that ends the run (a lost line, a port's
  // stop that failed), each said once; empty when nothing. The base gives what SimStop caught.
  virtual QString TakeFailure();
  // After a stop of the device's own that threw: lets go of what the base classes hold for the
  // run (the ports' running state, the wait callback, a serial line), whatever the stop left.
  virtual void LetGo();
  // What the device and its ports said of this run (WarnOnce).
  QStringList RunWarnings() const;

  int32_t InputPinCount();
  // Moves on whenever the proxy list is rebuilt or cleared, to a number no device had before:
  // whoever keeps a map from the device's pins to its ports renews it when this moves.
  uint64_t PinListVersion() const { return FPinListVersion; }
  // The device or one of its ports is inside WaitMs.
  bool IsWaiting() const;
  // ConfigDialog when it is the shared property dialog, else nullptr.
  TDefault_Dlg* PropDialog() const;
  // The one rule of every control that changes the device's pins (their count or directions),
  // in the property dialog, in a pin's own dialog or in a form of the device's own: during a
  // run, and in the stand-alone program, the circuit keeps the pins it has (PinsHeld). Such a
  // row then shows its setting but cannot be changed; a list row whose entries differ only in
  // part offers just the entries for which `keepsPins` says they keep the pins. What changes
  // neither count nor directions acts as always.
  bool PinsHeld() const { return RunMode || StandAloneMode; }
  template <class TRow>
  TRow* PinsRow(TRow* row) const {
    if (PinsHeld()) HoldRow(*row);
    return row;
  }
  TComboProp* PinsRow(TComboProp* row, const std::function<bool(int32_t)>& keepsPins) const;
  // The registered class name of this device.
  QString ClassName() const;
  // Installs (or clears, with an empty function) the cycle callback and the stop request in
  // the device and every port.
  void SetWaitCallback(const std::function<void()>& callback, const bool* stopRequest);

  QString BaseAddressText;
  int32_t BaseAddressValue = 0;
  std::vector<std::unique_ptr<TIOPort>> Ports;
  int32_t OutputPinCount = 0;
  int32_t HelpContext = 0;

 private:
  // The proxy `index` places past `first` (0 for the outputs, OutputPinCount for the inputs);
  // null when there is none.
  const TPin* Proxy(int32_t first, int32_t index) const;
  static uint64_t NextPinListVersion();
  void PinListChanged() { FPinListVersion = NextPinListVersion(); }
  // The device's pin list and each port's, in record order.
  std::vector<std::vector<std::unique_ptr<TPin>>*> PinLists();
  uint64_t FPinListVersion = NextPinListVersion();
  // The values of PinLists() when the run under way started; empty between runs.
  std::vector<std::vector<Extended>> FValuesBeforeRun;
  // Exchanges the pins' values with those of before the run, list by list where the lengths
  // agree; twice leaves everything as it was.
  void SwapValuesBeforeRun();
  // The ports' pins as getKonfigData found them: an answered dialog leaves the pins' values as
  // they were, not as the record holds them (during a run, the values of before it) nor as a
  // device that built its pins anew for the dialog made them.
  std::vector<std::vector<TPin>> FPinsAtDialog;
  // Disables the row's controls for good: the dialog's own rules, which enable and disable the
  // row as a whole, leave them disabled.
  static void HoldRow(TProp& row);
  // Every pin of a port as many pins long, pin by pin of the same source, as at the dialog's
  // opening takes back the run state it had then; forgets those pins.
  void TakeBackPinsAtDialog();
  // The device's settings as NoteSettings found them: its own, each port's, and the pins; and
  // which ports they were (a dialog that builds its ports anew leaves them unstarted).
  struct TNotedSettings {
    QByteArray Own;
    std::vector<QByteArray> Ports;
    std::vector<std::vector<TPin>> Pins;
    std::vector<uint64_t> Identities;
  };
  TNotedSettings FNoted;
  TNotedSettings Settings();
  // A port's stop that threw: the other ports still stop, and so does the device.
  QString FStopFailure;
};

// A port or device whose own settings follow the record it inherits, listed once in
// RecordSettings for writing and for reading.
template <class TBase>
class TSettingsRecord : public TBase {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override {
    TBase::writeToStream(stream, writer);
    TRecordFields fields(writer);
    RecordSettings(fields);
  }
  void readFromStream(TStream& stream, TReader& reader) override {
    TBase::readFromStream(stream, reader);
    TRecordFields fields(reader);
    RecordSettings(fields);
  }
  virtual void RecordSettings(TRecordFields& fields) = 0;

 protected:
  using TBase::TBase;
};

// The same for settings that are plain fields: Self lists them in StoredFields() (a std::tie
// of its members in stored order, in the field forms of core/stored_fields.h).
template <class Base, class Self>
class TStoredFields : public TSettingsRecord<Base> {
 public:
  void RecordSettings(TRecordFields& fields) override {
    fields.Stored(static_cast<Self&>(*this).StoredFields());
  }

 protected:
  using TSettingsRecord<Base>::TSettingsRecord;
};

// The stock ports; names in the current language.
class TDOutPort : public TIOPort {
 public:
  void Create() override;
};
class TDInPort : public TIOPort {
 public:
  void Create() override;
};
class TAOutPort : public TIOPort {
 public:
  void Create() override;
};
class TAInPort : public TIOPort {
 public:
  void Create() override;
};

// The stored device name or the caret tail of a record did not read.
class EDeviceRecordError : public EReadError {
 public:
  explicit EDeviceRecordError(const QString& message);
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// The error of a port record whose pin count the port cannot hold.
EDeviceRecordError InvalidPinCount(int32_t count, const QString& portName);

// The record of the device's configuration taken by getKonfigData; empty while no
// configuration dialog is open.
inline std::unique_ptr<TMemoryStream> ConfigSnapshot;
// "Board #0" .. "Board #127", built by the first getKonfigData.
inline QStringList BoardList;

// Device classes by name; stored names compare exactly. DeviceClasses().Create(name) throws
// EClassNotFound naming an unregistered class.
TClassRegistry<TIOInterface>& DeviceClasses();
#define KAL_REGISTER_DEVICE(T) RegisterDeviceClass<T>(QStringLiteral(#T))

// Classes that override none of the value hooks (SetOutputValue, SetOutputString,
// GetInputValue, GetInputString, PinCount). Where a device and the port a pin belongs to are
// both such classes, the hardware component moves that pin's value itself instead of calling
// the hooks. DeclareStockValueHooks makes the check at compile time; registering a device class
// declares it, and the stock ports are declared already. Every other class has its hooks called
// as before.
template <class T, class B>
concept KeepsStockValueHooksOf = requires {
  requires std::is_same_v<decltype(&T::SetOutputValue), decltype(&B::SetOutputValue)>;
  requires std::is_same_v<decltype(&T::SetOutputString), decltype(&B::SetOutputString)>;
  requires std::is_same_v<decltype(&T::GetInputValue), decltype(&B::GetInputValue)>;
  requires std::is_same_v<decltype(&T::GetInputString), decltype(&B::GetInputString)>;
  requires std::is_same_v<decltype(&T::PinCount), decltype(&B::PinCount)>;
};
template <class T>
constexpr bool KeepsStockValueHooks() {
  if constexpr (std::is_base_of_v<TIOInterface, T>)
    return KeepsStockValueHooksOf<T, TIOInterface>;
  else
    return KeepsStockValueHooksOf<T, TIOPort>;
}
void NoteStockValueHooks(std::type_index type);
template <class T>
void DeclareStockValueHooks() {
  if constexpr (KeepsStockValueHooks<T>()) NoteStockValueHooks(std::type_index(typeid(T)));
}
// The object's own class keeps the stock value hooks.
bool HasStockValueHooks(const TIOPort& object);

using TDeviceFactory = TClassRegistry<TIOInterface>::TFactory;
inline void RegisterDeviceClass(const QString& name, std::type_index type,
                                TDeviceFactory factory) {
  DeviceClasses().Register(name, type, factory);
}
template <class T>
void RegisterDeviceClass(const QString& name) {
  DeviceClasses().Register<T>(name);
  DeclareStockValueHooks<T>();
}
inline bool IsDeviceClassRegistered(const QString& name) {
  return DeviceClasses().Contains(name);
}
// A new device of that class with Create() run; nullptr for a name nobody registered.
inline std::unique_ptr<TIOInterface> NewDevice(const QString& name) {
  return DeviceClasses().TryCreate(name);
}
// The registered name of a device's class; empty for a port or an unregistered class.
QString DeviceClassName(const TIOPort& object);
// Four upper-case hexadecimal digits, the form in which addresses are stored ("0378").
QString Hex4(uint16_t v);

// x rounded to n significant digits (1 .. 11); other n and x = 0 leave x unchanged.
Extended RoundSignificant(int32_t n, Extended x);
// The warning that the maker's driver library is missing.
void ShowDriverMissing(const QString& caption);
// "Pin nicht vorhanden!"
QString MissingPinText();
