#pragma once
// The printer devices "LPT1" .. "LPT3" as a device that hangs on a printer port sees them: one
// byte of printer data at a time. "LPTn" resolves through the section "Printers" of the program
// folder's "Settings/SerialPorts.ini", beside the COMn table (key "LPTn", value a device path);
// without an entry LPTn is /dev/lp(n-1).
#include <QString>
#include <cstdint>

QString PrinterDevicePath(int32_t lptNumber, const QString& programDir);
// Opens the device write-only without waiting, writes the byte and closes it again: a printer
// that never answers the handshake, or no device at all, costs the caller nothing, and a FIFO
// whose reader has gone gives EPIPE, not SIGPIPE. 0 when written; the errno value of a write that
// failed (EAGAIN: the device is busy); minus the errno value of an open that failed.
int32_t WritePrinterByte(const QString& path, uint8_t value);
