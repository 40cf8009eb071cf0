#pragma once
// The base of every device that talks through a COM port. One serial port object per COM
// number is shared by every device on that number; the devices' ports hold it too. The table
// and the ports share ownership, so that giving a number up never leaves a port holding a
// freed object. The first running device on a line opens it and the last one closes it: a
// device started again during a run leaves the line, and what waits on it, to the others.
#include <QStringList>
#include <array>
#include <memory>

#include "io/device.h"
#include "io/serial_port.h"

// The port objects by COM number 0 .. 31 (0: no COM port); created on demand.
inline std::array<std::shared_ptr<TCate>, 32> SerialPorts;
// At program end.
void FreeSerialPorts();
// At a device's start, once it has taken its line: drops what waits there, unless other running
// devices read the line too (then what waits is theirs as much).
void PurgeAtStart(TCate& comm);

// The line-setting rows every serial dialog shares: indexes into the port object's choices.
inline int32_t SerialBaudChoice = 0;
inline int32_t SerialParityChoice = 0;
inline int32_t SerialDataBitsChoice = 0;
inline int32_t SerialStopBitsChoice = 0;
const QStringList& SerialBaudItems();
const QStringList& SerialParityItems();
const QStringList& SerialDataBitsItems();
const QStringList& SerialStopBitsItems();

class TSerialPort : public TIOPort {
 public:
  std::shared_ptr<TCate> Comm;
};

class TSerialDOutPort : public TSerialPort {
 public:
  void Create() override;
};

class TSerialDInPort : public TSerialPort {
 public:
  void Create() override;
};

class TSerialInterface : public TIOInterface {
 public:
  void Create() override;
  void ResetOutputs() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void SimStart() override;
  void SimStop() override;
  void BuildInfoLines() override;
  void PropagateBaseAddress() override;
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  // Also the loss of the line the device talks on (see TCate::TakeLoss).
  QString TakeFailure() override;
  // Also gives the line back.
  void LetGo() override;
  // The device's fixed line settings on comm; the base closes it when it is open.
  virtual void InitLineSettings(TCate& comm);
  // The port object the running device talks through: the shared one its start took, or one of
  // its own.
  virtual TCate* TalkingLine() const { return FLine.get(); }

  // The port object of ComNumber, created (with this device's line settings) when missing.
  std::shared_ptr<TCate> Comm();
  // n outside 0 .. 31 or equal to ComNumber is ignored.
  void SetComNumber(int32_t n);

  int16_t ComNumber = 0;
  QStringList ComList;
  int32_t ComChoice = 0;

 protected:
  // The line settings of the port object as choice indexes, each held to its choices.
  void SetLineChoices(int32_t baud, int32_t parity, int32_t dataBits, int32_t stopBits);

 private:
  // Gives back the line the last start took; its last running user closes it.
  void ReleaseLine();
  // The port object the last start took: a stop gives back exactly that one, whatever number
  // the dialog has chosen meanwhile.
  std::shared_ptr<TCate> FLine;
  // The loss of the line the device gave back, not said yet.
  QString FLost;
};
