#pragma once
// FTDI USB serial converters through libftdi1, bound by name when a device first needs it. The
// calls are shaped like those of the converter maker's own library that the devices were written
// for: the connected converters in device order, each with the description and serial number of
// its USB strings; open by position in that order; line settings; write; what is waiting; read
// without waiting. Opening detaches the kernel's serial driver (ftdi_sio) from the converter, so
// the user needs write access to the USB device (README: the udev rule).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TFtdiPort;
using TFtdiHandle = TFtdiPort*;  // nullptr: not open

struct TFtdiDeviceInfo {
  QString Description;
  QString Serial;
};

// Loads and binds the library unless it is bound already; false when it does not load or lacks
// a function (the next call tries again).
bool LoadFtdiLibrary();
bool FtdiLoaded();
// Releases the library; converters still open are not valid any longer.
void UnloadFtdiLibrary();

// The connected converters; empty without the library.
std::vector<TFtdiDeviceInfo> FtdiListDevices();
// Opens the converter at that position of FtdiListDevices; nullptr when it does not open.
TFtdiHandle FtdiOpen(int32_t index);
void FtdiClose(TFtdiHandle handle);

// Line settings as the maker's library codes them: stop bits 0 = one, 2 = two; parity 0 none,
// 1 odd, 2 even. Every call on a null handle fails and does nothing.
bool FtdiSetBaudRate(TFtdiHandle handle, int32_t baud);
bool FtdiSetDataCharacteristics(TFtdiHandle handle, int32_t bits, int32_t stopBits,
                                int32_t parity);
// Flow control 0 = none.
bool FtdiSetFlowControl(TFtdiHandle handle, int32_t mode);
// The event and error characters with their enable flags.
bool FtdiSetChars(TFtdiHandle handle, uint8_t event, bool eventOn, uint8_t error, bool errorOn);
// Limits of each USB transfer; 0 (no limit to the maker's library) takes a limit of a second,
// so that a converter that stops taking data cannot hold the program. A converter just opened
// has that limit both ways.
bool FtdiSetTimeouts(TFtdiHandle handle, int32_t readMs, int32_t writeMs);
// Mask 1: the receive buffer, 2: the transmit buffer.
bool FtdiPurge(TFtdiHandle handle, int32_t mask);
// What became of a write: all bytes went, the converter did not take them within the
// transfer's limit, or it is no longer there (pulled out, or not open).
enum class TFtdiWritten { Done, TimedOut, Unplugged };
TFtdiWritten FtdiWrite(TFtdiHandle handle, const QByteArray& bytes);
// The bytes waiting to be read (at most what the converter keeps).
int32_t FtdiQueueStatus(TFtdiHandle handle);
// Up to n waiting bytes, without waiting for more.
QByteArray FtdiRead(TFtdiHandle handle, int32_t n);
