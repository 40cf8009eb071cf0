#pragma once
// What the modules on a COM port share: their ports talk through the device's shared port
// object, which may be closed (no COM number chosen, or the line would not open); the device
// record ends with the COM number, stored either as one raw byte or as an Integer.
//
// A write that the line refuses raises "Write error" (ECommError) and is not caught here: the
// run loop stops the run and shows it.
#include <QByteArray>
#include <initializer_list>

#include "io/serial_device.h"

inline bool CommOpen(const TSerialPort& port) { return port.Comm && port.Comm->IsOpen(); }

inline int32_t CommSend(TCate& comm, const QByteArray& bytes) {
  return comm.Write(bytes.constData(), int32_t(bytes.size()));
}
inline int32_t CommSend(TCate& comm, std::initializer_list<uint8_t> bytes) {
  return comm.Write(reinterpret_cast<const char*>(bytes.begin()), int32_t(bytes.size()));
}
// The next byte of the input queue; -1 when none is waiting.
inline int32_t CommReadByte(TCate& comm) {
  if (comm.InQueCount() <= 0) return -1;
  char c;
  return comm.Read(&c, 1) == 1 ? uint8_t(c) : -1;
}
// 8 data bits and the handshake lines of a plain module (DTR and RTS left as they are).
inline void SetModuleLine(TCate& comm, TBaudRate baud, TParity parity, TStopBits stop) {
  comm.SetBaudRate(baud);
  comm.SetDatabits(_8);
  comm.Multimeter = false;
  comm.SetParity(parity);
  comm.SetStopbits(stop);
}

// Appends a new port of that class, Create() run.
template <class TPort>
TPort& AddPort(TIOInterface& device) {
  auto port = std::make_unique<TPort>();
  port->Create();
  TPort& added = *port;
  device.Ports.push_back(std::move(port));
  return added;
}

// The device record, then the COM number as one raw byte.
class TComByteDevice : public TSerialInterface {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override {
    TSerialInterface::writeToStream(stream, writer);
    WriteRawUInt8(writer, uint8_t(ComNumber));
  }
  void readFromStream(TStream& stream, TReader& reader) override {
    TSerialInterface::readFromStream(stream, reader);
    SetComNumber(ReadRawUInt8(reader));
    PropagateBaseAddress();
  }
};

// The device record, then the COM number as an Integer.
class TComIntegerDevice : public TSerialInterface {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override {
    TSerialInterface::writeToStream(stream, writer);
    writer.WriteInteger(ComNumber);
  }
  void readFromStream(TStream& stream, TReader& reader) override {
    TSerialInterface::readFromStream(stream, reader);
    SetComNumber(reader.ReadInteger());
    PropagateBaseAddress();
  }
};
