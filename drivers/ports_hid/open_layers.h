#pragma once
// Data Translation boards through the Open Layers library "Oldaapi32.dll". Each subsystem of a
// board (A/D, D/A, digital input, digital output, counter/timer) is a device of its own on the
// common base TOpenLayerDevice: the board chosen from the library's list is opened at the start,
// its subsystem obtained by type and element number and configured, and released at the stop.
// The library is loaded at the first device and never freed.
#include <array>
#include <cstdint>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "io/device.h"

class TPropScrollbox;

namespace open_layers {

// The enumeration callback: board name, driver name, the caller's record; non-zero asks for
// the next board.
using TBoardProc = int32_t (*)(const char* boardName, const char* driverName, void* record);

inline int32_t (*olDaEnumBoards)(TBoardProc proc, void* record) = nullptr;
inline int32_t (*olDaInitialize)(const char* boardName, uint32_t* board) = nullptr;
inline int32_t (*olDaTerminate)(uint32_t board) = nullptr;
inline int32_t (*olDaGetDASS)(uint32_t board, int32_t type, uint32_t element,
                              uint32_t* subsystem) = nullptr;
inline int32_t (*olDaReleaseDASS)(uint32_t subsystem) = nullptr;
inline int32_t (*olDaGetSingleValue)(uint32_t subsystem, uint32_t* value, uint32_t channel,
                                     double gain) = nullptr;
inline int32_t (*olDaPutSingleValue)(uint32_t subsystem, uint32_t value, uint32_t channel,
                                     double gain) = nullptr;
inline int32_t (*olDaSetDataFlow)(uint32_t subsystem, uint32_t flow) = nullptr;
inline int32_t (*olDaConfig)(uint32_t subsystem) = nullptr;
inline int32_t (*olDaSetRange)(uint32_t subsystem, double max, double min) = nullptr;
inline int32_t (*olDaGetRange)(uint32_t subsystem, double* max, double* min) = nullptr;
inline int32_t (*olDaSetChannelRange)(uint32_t subsystem, uint32_t channel, double max,
                                      double min) = nullptr;
inline int32_t (*olDaGetChannelRange)(uint32_t subsystem, uint32_t channel, double* max,
                                      double* min) = nullptr;
inline int32_t (*olDaGetEncoding)(uint32_t subsystem, int32_t* encoding) = nullptr;
inline int32_t (*olDaGetResolution)(uint32_t subsystem, int32_t* resolution) = nullptr;
inline int32_t (*olDaSetCTMode)(uint32_t subsystem, uint32_t mode) = nullptr;
inline int32_t (*olDaSetClockSource)(uint32_t subsystem, uint32_t source) = nullptr;
inline int32_t (*olDaSetGateType)(uint32_t subsystem, uint32_t gate) = nullptr;
inline int32_t (*olDaSetCascadeMode)(uint32_t subsystem, uint32_t cascade) = nullptr;
inline int32_t (*olDaSetPulseType)(uint32_t subsystem, uint32_t pulse) = nullptr;
inline int32_t (*olDaSetMeasureStartEdge)(uint32_t subsystem, uint32_t edge) = nullptr;
inline int32_t (*olDaSetMeasureStopEdge)(uint32_t subsystem, uint32_t edge) = nullptr;
inline int32_t (*olDaSetClockFrequency)(uint32_t subsystem, double frequency) = nullptr;
inline int32_t (*olDaSetPulseWidth)(uint32_t subsystem, double width) = nullptr;
inline int32_t (*olDaReadEvents)(uint32_t subsystem, uint32_t* count) = nullptr;
inline int32_t (*olDaStart)(uint32_t subsystem) = nullptr;
inline int32_t (*olDaStop)(uint32_t subsystem) = nullptr;

// True when loaded; otherwise loads and binds (a failure is tried again next time).
bool Load();
bool Loaded();
// Releases the library (tests make it missing; the program never frees it).
void Unload();

// The board names, "Kein" first; rebuilt by RefreshBoardList. An enumeration that would go on
// for ever ends after kMaxBoards boards.
inline constexpr int kMaxBoards = 255;
QStringList& Boards();
void RefreshBoardList();

// The library's codes the devices pass.
inline constexpr uint32_t kSingleValues = 801;  // data flow
inline constexpr int32_t kBinaryEncoding = 200;

}  // namespace open_layers

// A port of a variable number of pins made from its template pin.
class TOpenLayerPort : public TIOPort {
 public:
  void Create() override;
  // Appends pins made from the template (named and described on from the last index) or
  // removes pins from the end, until the port has n.
  void SetPinCount(int32_t n);
  TPin TemplatePin;
};

inline constexpr TDeviceLabels kOpenLayerDeviceLabels{
    "DTOL-", "Data Translation\rOpen Layers", "DT"};
class TOpenLayerDevice
    : public TNumberedDevice<TLabelled<TIOInterface, kOpenLayerDeviceLabels>> {
 public:
  void Create() override;
  void SimStart() override;
  void SimStop() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

  // Loads the library; when missing, warns and answers false. The dialog warns as its rows are
  // made, once, and opens in any case.
  bool CheckLibrary();
  // With the board open: obtains the subsystem of SubsystemType() and configures it for single
  // values.
  virtual void OpenSubsystem();

  uint32_t BoardHandle = 0;
  uint32_t SubsystemHandle = 0;
  int32_t InitResult = 0;
  QString BoardName;
  // The dialog's board row; a stored board that is not connected stays chosen.
  TDeviceChoice Choice;
  int32_t Element = 0;
  TOpenLayerPort* DataPort = nullptr;
  int32_t ChannelCount = 0;
  std::array<int32_t, 3> Reserved{};

 protected:
  // The device's port: name, template and pins.
  virtual void BuildPort(TOpenLayerPort& port) = 0;
  // The subsystem's type as olDaGetDASS takes it.
  virtual int32_t SubsystemType() const = 0;
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  // The device row, then heading and "Subsystem #" of the subsystem's rows.
  void AddSubsystemRows(TPropScrollbox& props, const QString& heading);
  // The exchange may run: a subsystem is open and the port is not inside a wait.
  bool Exchanging() const { return SubsystemHandle != 0 && !DataPort->Waiting; }
  void Pause() { DataPort->WaitMs(1); }
};

// A device of a single-value subsystem (its texts are a row of labels of their own): the
// subsystem's type, its port's name, the template pin (name and description stems, range,
// direction, Option2) and the pin count it starts with.
struct TOpenLayerSubsystem {
  int32_t Type;
  const char* PortName;
  const char* PinName;
  const char* Description;
  Extended Min, Max;
  bool Adjustable;
  uint8_t Direction, Option2;
  int32_t Count;
};
void BuildSubsystemPort(TOpenLayerPort& port, const TOpenLayerSubsystem& subsystem);

template <class TBase, const TDeviceLabels& Labels, const TOpenLayerSubsystem& Subsystem>
class TOpenLayerSubsystemOf : public TLabelled<TBase, Labels> {
 protected:
  void BuildPort(TOpenLayerPort& port) override { BuildSubsystemPort(port, Subsystem); }
  int32_t SubsystemType() const override { return Subsystem.Type; }
};

inline constexpr TDeviceLabels kOpenLayer_CTLabels{"DTCT-", "Open Layers\rCounter/Timer", "CNT"};
class TOpenLayer_CT
    : public TStoredFields<TLabelled<TOpenLayerDevice, kOpenLayer_CTLabels>, TOpenLayer_CT> {
 public:
  void SimStop() override;
  void MachEsJetzt() override;
  void OpenSubsystem() override;
  auto StoredFields() { return std::tie(Settings); }

  // Mode, clock source, gate type, cascade, pulse type, start edge, stop edge: item indexes.
  std::array<int32_t, 7> Settings{};

 protected:
  void BuildPort(TOpenLayerPort& port) override;
  int32_t SubsystemType() const override { return 5; }
  void AddRows(TPropScrollbox& props) override;
};

// The digital input and output: one port of the subsystem, "Port A" .. "Port F".
class TOpenLayerDigital : public TStoredFields<TOpenLayerDevice, TOpenLayerDigital> {
 public:
  auto StoredFields() { return std::tie(PortIndex); }
  int32_t PortIndex = 0;

 protected:
  void AddRows(TPropScrollbox& props) override;
};

inline constexpr TDeviceLabels kOpenLayer_DINLabels{"DTDI-", "Open Layers\rDigital IN", "DIN"};
inline constexpr TOpenLayerSubsystem kOpenLayer_DIN{
    2, "Digital IN Subsystem", "DI", "Digital IN ", 0, 5, false, 0, 1, 8};
class TOpenLayer_DIN
    : public TOpenLayerSubsystemOf<TOpenLayerDigital, kOpenLayer_DINLabels, kOpenLayer_DIN> {
 public:
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kOpenLayer_DOUTLabels{"DTDO-", "Open Layers\rDigital OUT",
                                                      "DOUT"};
inline constexpr TOpenLayerSubsystem kOpenLayer_DOUT{
    3, "Digital OUT Subsystem", "DO", "Digital OUT ", 0, 5, false, 1, 1, 8};
class TOpenLayer_DOUT
    : public TOpenLayerSubsystemOf<TOpenLayerDigital, kOpenLayer_DOUTLabels, kOpenLayer_DOUT> {
 public:
  void MachEsJetzt() override;

  TLastWritten<uint16_t> LastMask{Starts};
};

// The analog output and input: the board's range per channel, a gain per pin (its Factor).
class TOpenLayerAnalog : public TOpenLayerDevice {
 public:
  void OpenSubsystem() override;
  int32_t Encoding = 0;
  int32_t Resolution = 0;

 protected:
  void AddRows(TPropScrollbox& props) override;
  // The converter's full-scale code and its sign bit, from the resolution (taken within
  // 1 .. 32 bits whatever the board answered).
  uint16_t FullScale() const;
  uint32_t SignBit() const;
  // A code of a board whose encoding is not straight binary, as straight binary.
  uint32_t Straight(uint32_t code, const TPin& pin) const {
    return Encoding == open_layers::kBinaryEncoding ? code : (code ^ SignBit()) & pin.RawMax;
  }

 private:
  void InstallPinHook();
};

inline constexpr TDeviceLabels kOpenLayer_DALabels{"DTDA-", "Open Layers\rAnalog OUT", "D/A"};
inline constexpr TOpenLayerSubsystem kOpenLayer_DA{
    1, "D/A Subsystem", "AO", "Analog OUT ", -10, 10, true, 1, 0, 2};
class TOpenLayer_DA
    : public TOpenLayerSubsystemOf<TOpenLayerAnalog, kOpenLayer_DALabels, kOpenLayer_DA> {
 public:
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kOpenLayer_ADLabels{"DTAD-", "Open Layers\rAnalog IN", "A/D"};
inline constexpr TOpenLayerSubsystem kOpenLayer_AD{
    0, "A/D Subsystem", "AI", "Analog IN ", -10, 10, true, 0, 0, 8};
class TOpenLayer_AD
    : public TOpenLayerSubsystemOf<TOpenLayerAnalog, kOpenLayer_ADLabels, kOpenLayer_AD> {
 public:
  void MachEsJetzt() override;
};

// The pin dialog of an analog pin: range and gain; texts that are no numbers give 0 .. 5 and
// gain 1. True on OK.
bool EditOpenLayersChannel(TPin& pin);
