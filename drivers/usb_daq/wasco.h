#pragma once
// A WASCO PCI card through its maker's "Wasco.dll": one port that makes one register access of
// the card, reading or writing a byte, word or double word at a named register, at every
// falling edge of its clock pin "|CLK" (the port's last pin, an output on every function).
#include <array>
#include <cstdint>
#include <optional>

#include "drivers/device_labels.h"
#include "io/device.h"
#include "io/device_choice.h"

namespace wasco {

// The board-information record the library fills; it begins with the board's description.
inline constexpr size_t kBoardRecordSize = 336;
// Board handles are kept for board numbers 0 .. 255; the board list offers at most 255 boards.
inline constexpr size_t kBoardSlots = 256;

inline int32_t (*getBoardInfo)(int32_t board, void* record) = nullptr;
inline int32_t (*openBoard)(uint16_t* handle, void* record) = nullptr;
inline uint32_t (*inportB)(uint32_t handle, uint16_t code) = nullptr;
inline uint32_t (*inportW)(uint32_t handle, uint16_t code) = nullptr;
inline uint32_t (*inportD)(uint32_t handle, uint16_t code) = nullptr;
inline int32_t (*outportB)(uint32_t handle, uint16_t code, uint32_t value) = nullptr;
inline int32_t (*outportW)(uint32_t handle, uint16_t code, uint32_t value) = nullptr;
inline int32_t (*outportD)(uint32_t handle, uint16_t code, uint32_t value) = nullptr;

// True when loaded; otherwise loads and binds (a failure is tried again next time).
bool Load();
bool Loaded();
// Frees the library; registered as a library unloader with the device class.
void Unload();

// The handle the library gave board `board` at a start; 0 when none (or no slot).
uint16_t BoardHandle(uint16_t board);
// Opens the board when the library reports it, into its handle slot.
void OpenBoard(uint16_t board);
// Forgets every handle (tests start from a program that opened no board).
void ForgetBoards();
// The boards the library reports, "Kein" first.
QStringList BoardList();

// The register names in index order, and the code an index sends (0 outside the table).
const QStringList& RegisterNames();
uint16_t PortCode(int32_t index);
// The function list texts, in function order.
QStringList FunctionNames();

}  // namespace wasco

class TWascoFunctionPort : public TIOPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  // Function 0 .. 5 builds its data pins and direction; every function ends with the clock.
  void Configure(int32_t function);
  // Takes the clock pin's level: a fall makes the next exchange access the register, and so
  // does a low level at the run's first exchange.
  void TakeClock();

  int32_t Function = 0;
  int32_t RegisterIndex = 15;
  // The clock's level at the previous exchange; none before the run's first exchange.
  std::optional<bool> LastClock;

 private:
  bool FAccessDue = false;
};

inline constexpr TDeviceLabels kWascoLabels{"WSCO-", "WASCO\rPCI PORT", "WASCO PCI PORT"};
class TWasco : public TLabelled<TIOInterface, kWascoLabels> {
 public:
  void Create() override;
  void SimStart() override;
  void SetOutputValue(int32_t index, Extended value) override;
  int32_t ShowConfigDialog() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

  // Loads the library; when missing, warns and answers false.
  bool EnsureLibrary();
  TWascoFunctionPort& Port() const { return static_cast<TWascoFunctionPort&>(*Ports[0]); }

 private:
  // The "Board" row: the boards the library lists; a chosen one it does not list stays chosen.
  TDeviceChoice FBoard;
};
