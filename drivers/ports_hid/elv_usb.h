#pragma once
// ELV's USB converters, FTDI serial devices reached through the FTDI library: the UAD 8 (eight
// A/D channels, polled one by one with a request frame), the UDA 7 (eight D/A channels, one
// frame per changed channel) and the UIO88 (eight digital outputs and inputs, output and input
// in turn). Their frames run STX, a command character, data, ETX; a data byte 02h, 03h or 05h
// goes as 05h followed by 12h, 13h or 15h.
#include <QByteArray>
#include <QStringList>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "drivers/reply_deadline.h"
#include "io/device.h"
#include "platform/ftdi_library.h"

// The UAD 8 and UDA 7: the user picks the k-th connected converter whose description names the
// model; the library missing is reported when the dialog opens, at start and at stop.
class TElvConverter : public TNumberedDevice<TIOInterface> {
 public:
  ~TElvConverter() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  void SimStop() override;
  QString Praefix() override;
  QString BiboName() override { return Name; }
  QString Beschriftung() override { return Name; }

  bool EnsureLibrary();
  void OpenSelectedDevice();
  bool Opened() const { return Handle != nullptr; }

  TFtdiHandle Handle = nullptr;
  QStringList DeviceList;
  TDeviceChoice Choice;

 protected:
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  // The converter's USB description and the device name.
  virtual QString Description() const = 0;
  // Sets up the device with its one port of eight pins (name prefix, range, direction).
  void Build(const QString& name, const QString& pinPrefix, Extended max, bool input);
  // Opens the converter and sets its line (8 data bits, 1 stop bit, even parity).
  bool StartConverter(int32_t baud);
};

class TUAD8 : public TElvConverter {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  // No answer has come since the last request.
  bool AwaitingAnswer = false;
  QByteArray ReceiveText;
  uint8_t Channel = 1;
  // Restarted by every request: two seconds without an answer and the channel is asked again.
  TReplyDeadline Deadline;
  // The requests for Channel whose answers have not come. Answers carry no channel, but they come
  // in order: a channel is asked again until an answer comes, and the next channel only once the
  // answers still owed have come too or count as lost (see TOwedAnswers): after twice the time the
  // channel's first answer took, four seconds at most, without one. So a late answer is never
  // taken for another channel unless the latency more than doubles from one answer to the next or
  // passes four seconds.
  TOwedAnswers Owed{2 * TReplyDeadline::TimeoutMs};

 protected:
  QString Description() const override { return QStringLiteral("ELV USB-AD-Wandler"); }

 private:
  void SendRequest();
  void ReceiveAnswer();
  void TakeFrame();
  void NextChannel();
};

class TUDA7 : public TElvConverter {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  uint8_t Channel = 1;

 protected:
  QString Description() const override { return QStringLiteral("ELV USB-DA-Wandler"); }
};

class TUIO88DOutPort : public TIOPort {
 public:
  void Create() override;
  void Exchange(TFtdiHandle handle);

  TLastWritten<uint8_t> LastWritten{Starts};
};

class TUIO88DInPort : public TIOPort {
 public:
  void Create() override;
  void SimStart() override;
  void Exchange(TFtdiHandle handle);

  bool RequestPending = false;
  QByteArray ReceiveText;
  TReplyDeadline Deadline;

 private:
  void SendRequest(TFtdiHandle handle);
  void DecodeAnswer();
};

inline constexpr TDeviceLabels kUIO88Labels{"UIO88-", "ELV-UIO88", "ELV-UIO88"};
class TUIO88
    : public TStoredFields<TNumberedDevice<TLabelled<TDeviceKeyInterface, kUIO88Labels>>, TUIO88> {
 public:
  ~TUIO88() override;
  void Create() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  auto StoredFields() { return std::tie(PreferredSerial); }
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;

  // The serial numbers of the connected interfaces, in device order.
  void ListDevices();

  TUIO88DOutPort& OutPort() { return static_cast<TUIO88DOutPort&>(*Ports[0]); }
  TUIO88DInPort& InPort() { return static_cast<TUIO88DInPort&>(*Ports[1]); }

  QString PreferredSerial;
  QStringList SerialList;
  TFtdiHandle Handle = nullptr;
  bool OutputTurn = false;
  QStringList DeviceList;
  TDeviceChoice Choice;

 protected:
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  // The selected interface becomes the preferred one.
  void TakeRows() override;

 private:
  bool OpenBySerial(const QString& serial);
};
