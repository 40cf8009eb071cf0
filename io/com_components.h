#pragma once
// The COM-port components: one serial device class in eight kinds that send a byte, a byte
// sequence, a formatted number or a text on the falling edge of a send pin (framed by a prefix
// and a suffix), receive a byte, a number or a text armed by the falling edge of a clock input
// (numbers and texts end with a sync sequence), or drive RTS and DTR.
#include <QByteArray>
#include <QStringList>

#include "core/number_format.h"
#include "io/serial_device.h"

class TComByteOutPort : public TSettingsRecord<TSerialDOutPort> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void RecordSettings(TRecordFields& fields) override;
};

class TComBytefolgeOutPort : public TSettingsRecord<TSerialDOutPort> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void RecordSettings(TRecordFields& fields) override;
  QStringList Sequences;  // entry 0 the heading, 1 .. 256 the texts of the indexes 0 .. 255
};

class TComZahlOutPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  uint8_t LegacyFlags = 1;
  int32_t LegacyDigitsA = 5;
  int32_t LegacyDigitsB = 5;
  TFormat Format;
};

class TComStringOutPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TComControlPort : public TSerialDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

 private:
  bool FReported = false;  // a line without modem control is reported once
};

class TComInPort : public TSerialDInPort {
 public:
  void Trigger() override;
  bool Busy = false;

 protected:
  virtual void ClearMessage() {}
  TPin& BusyPin() { return *Pins.back(); }
};

class TComByteInPort : public TSettingsRecord<TComInPort> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
};

// The number and the text receiver: bytes collected until the sync sequence.
class TComMessageInPort : public TSettingsRecord<TComInPort> {
 public:
  void MachEsJetzt() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SetSyncString(const QString& text);
  QString SyncString() const { return FSyncString; }
  // The text the dialog's sync row edits; parsed again when the dialog is taken over.
  QString& SyncStringText() { return FSyncString; }
  QByteArray SyncBytes;
  QByteArray ReceiveBuffer;  // at most 255 bytes

 protected:
  void ClearMessage() override { ReceiveBuffer.clear(); }
  virtual void TakeMessage(const QByteArray& message) = 0;

 private:
  QString FSyncString;
};

class TComZahlInPort : public TComMessageInPort {
 public:
  void Create() override;

 protected:
  void TakeMessage(const QByteArray& message) override;
};

class TComStringInPort : public TComMessageInPort {
 public:
  void Create() override;
  void SimStart() override;

 protected:
  void TakeMessage(const QByteArray& message) override;
};

class TComInterface : public TSerialInterface {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SetOutputValue(int32_t index, Extended value) override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  void SimStart() override;
  QString GetOutputPinName(int32_t index) override;
  void PrepareInputNames() override;
  int32_t ClockInputs() const override { return IsReceiveKind() ? 1 : 0; }

  void SetKind(uint8_t kind);
  bool IsSendKind() const { return Kind == 0 || Kind == 1 || Kind == 2 || Kind == 6; }
  bool IsReceiveKind() const { return Kind == 3 || Kind == 4 || Kind == 7; }
  void ParseFrames();

  uint8_t Kind = 0;
  QByteArray PrefixBytes;
  QByteArray SuffixBytes;
  bool LastClock = false;
  bool Armed = false;
  int32_t SequenceChoice = 0;
  QString PrefixText;
  QString SuffixText;

 protected:
  // The texts of the class of each kind.
  static QString KindPraefix(uint8_t kind);
  static QString KindBiboName(uint8_t kind);
  static QString KindBeschriftung(uint8_t kind);
};

// The eight registered classes differ only in their kind.
template <uint8_t K>
class TComKindInterface : public TComInterface {
 public:
  void Create() override {
    TComInterface::Create();
    SetKind(K);
  }
  QString Praefix() override { return KindPraefix(K); }
  QString BiboName() override { return KindBiboName(K); }
  QString Beschriftung() override { return KindBeschriftung(K); }
};
using TComByteSenden = TComKindInterface<0>;
using TComBytefolgeSenden = TComKindInterface<1>;
using TComZahlSenden = TComKindInterface<2>;
using TComByteEmpfangen = TComKindInterface<3>;
using TComZahlEmpfangen = TComKindInterface<4>;
using TComStringSenden = TComKindInterface<6>;
using TComStringEmpfangen = TComKindInterface<7>;
// Drives the modem lines only: the line settings stay as they are.
class TComControl : public TComKindInterface<5> {
 public:
  void InitLineSettings(TCate&) override {}
};

void RegisterComClasses();
