#pragma once
// "cbw32.dll", the Universal Library through which the PMD and RedLab modules reach their
// boards. The board number passed first is the device's BaseAddress (0..127). Every call a
// device makes is bound; callers ignore the returned error codes and take the result argument,
// which they preset, so a board that answers nothing reads 0.
#include <cstdint>

namespace ul {

// The library's codes the devices use.
inline constexpr int kDigitalIn = 2, kDigitalOut = 1;  // cbDConfigBit / cbDConfigPort
inline constexpr int kPortA = 10, kPortB = 11, kPortCLow = 12, kPortCHigh = 13;
inline constexpr int kBitPort = 1;  // the port type of the single-line calls
inline constexpr int kCounter = 1;
// The pause after a call that switches or sets a line, for the board to follow.
inline constexpr double kSettleMs = 2;

inline int (*cbSetConfig)(int infoType, int board, int devNum, int item, int value) = nullptr;
inline int (*cbAIn)(int board, int channel, int range, uint16_t* raw) = nullptr;
inline int (*cbAOut)(int board, int channel, int range, uint16_t raw) = nullptr;
inline int (*cbDBitIn)(int board, int portType, int bit, uint16_t* value) = nullptr;
inline int (*cbDBitOut)(int board, int portType, int bit, uint16_t value) = nullptr;
inline int (*cbDConfigBit)(int board, int portType, int bit, int direction) = nullptr;
inline int (*cbDConfigPort)(int board, int port, int direction) = nullptr;
inline int (*cbDIn)(int board, int port, uint16_t* value) = nullptr;
inline int (*cbDOut)(int board, int port, uint16_t value) = nullptr;
inline int (*cbCLoad32)(int board, int reg, uint32_t value) = nullptr;
inline int (*cbCIn32)(int board, int counter, uint32_t* count) = nullptr;
inline int (*cbTIn)(int board, int channel, int scale, float* value, int options) = nullptr;
inline int (*cbToEngUnits)(int board, int range, uint16_t raw, float* volts) = nullptr;
inline int (*cbFromEngUnits)(int board, int range, float volts, uint16_t* raw) = nullptr;

// True when loaded; otherwise tries to load and bind (a failure is tried again next time).
bool Load();
bool Loaded();
// Frees the library; registered as a library unloader with the device classes.
void Unload();

}  // namespace ul
