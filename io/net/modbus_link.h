#pragma once
// The Modbus TCP client: each device performs one Modbus function, fixed by its class. A falling
// edge of its send clock issues one request over the raw link's client connection, and the
// response lands on its data pins with an error code on "ERR". At most one request is in flight
// program-wide.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "io/net/raw_link.h"

// "ERR" values besides 256 + an exception code.
inline constexpr int32_t ModbusNoResponse = 512;
inline constexpr int32_t ModbusNotConnected = 768;

// "01 Read Coils" .. "16 Write Multiple Registers"; "Unsupported function n" for other codes.
QString ModbusFunctionCaption(int32_t code);
// A register value as sent: the value rounded half to even and held to 0..65535 (NaN 0).
uint16_t ModbusRegister(Extended value);
// The request of function `code` for the data pin values (write functions send them).
QByteArray ModbusRequestFrame(uint16_t transaction, uint8_t unit, uint8_t code,
                              int32_t startAddress, const std::vector<Extended>& values);
// Whether a response frame answers this request: same transaction, unit and function.
bool ModbusAnswers(const QByteArray& response, const QByteArray& request);

class TModbusTCPDataPort : public TIOPort {
 public:
  void Create() override;
  void MachEsJetzt() override {}
  // Rebuilds the data pins for the function: count pins (one for codes 5 and 6).
  void SetKind(uint8_t code, int32_t count);
};

class TModbusTCP : public TPureTCP {
 public:
  void Create() override;
  void RecordSettings(TRecordFields& fields) override;
  void SimStart() override;
  void SimStop() override;
  void MachEsJetzt() override;
  QString Praefix() override { return QStringLiteral("MBTCP-"); }
  QString BiboName() override;
  QString Beschriftung() override;
  TRawKind ClientKind() const override { return TRawKind::Modbus; }

  QString FunctionCaption() const { return ModbusFunctionCaption(FunctionCode); }
  void SendRequest();
  void TakeResponse();

  int32_t UnitId = 255;
  int32_t StartAddress = 1;
  uint8_t FunctionCode = 0;
  int32_t ChannelCount = 1;  // dialog
  bool SendPending = false;

  static constexpr int32_t RetryConnectMs = 3000;

 protected:
  // The subclass's step of Create: its function code and one data pin.
  void SetFunction(uint8_t code);

 private:
  TModbusTCPDataPort& Data() const { return static_cast<TModbusTCPDataPort&>(*Ports[2]); }
  TIOPort& Status() const { return *Ports[1]; }
  void BindSettings(TPropScrollbox* rows) override;
  void ApplySettings() override;

  QByteArray FRequest;  // in flight
  bool FLastClock = false;
};

// The device whose request is in flight, or none, and the transaction id of the next request;
// main thread only.
inline TModbusTCP* ModbusRequestOwner = nullptr;
inline uint16_t ModbusTransaction = 0;
// The Modbus devices running.
inline int32_t ModbusDevices = 0;

// The classes differ only in their function code.
template <uint8_t Code>
class TModbusFunction : public TModbusTCP {
 public:
  void Create() override {
    TModbusTCP::Create();
    SetFunction(Code);
  }
};
using TModbus_ReadCoils = TModbusFunction<1>;
using TModbus_ReadDiscreteInputs = TModbusFunction<2>;
using TModbus_ReadRegs = TModbusFunction<3>;
using TModbus_ReadInputRegs = TModbusFunction<4>;
using TModbus_WriteSingleCoil = TModbusFunction<5>;
using TModbus_WriteSingleReg = TModbusFunction<6>;
using TModbus_WriteCoils = TModbusFunction<15>;
using TModbus_WriteRegs = TModbusFunction<16>;

void RegisterModbusClasses();
