// "Wasco.dll", the WASCO cards' library, with a register file per opened board. Every call is
// logged with its arguments (the board record by the description it begins with).
//
// The model: boards 1 and 2 exist ("WASCO OPTOIO-16 #1", "WASCO TTL-32 #2"), board 0 and the
// others do not; an opened board's handle is 256 plus its number; every register of a board
// reads back the last value written to its code (0 at first), cut to the access width.
// Scripts: "boards" how many boards exist (those after the second "WASCO PORT #n");
// "wasco_getBoardInfo" answers its result, its text the description; "record fill"
// a byte that fills every record whole, without a terminating zero; the inports answer a
// scripted value before the register file's.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

constexpr size_t kRecordSize = 336;
// Where the model keeps the board number in a record it filled, for wasco_openBoard.
constexpr size_t kBoardField = kRecordSize - 4;

std::map<uint32_t, std::map<uint16_t, uint32_t>>& Registers() {
  static std::map<uint32_t, std::map<uint16_t, uint32_t>> registers;
  return registers;
}


uint32_t Read(const char* name, uint32_t handle, uint16_t code, uint32_t mask) {
  FAKE_LOG(name, handle, code);
  return uint32_t(fake::FakeAnswer(name, Registers()[handle][code] & mask));
}

int32_t Write(const char* name, uint32_t handle, uint16_t code, uint32_t value, uint32_t mask) {
  FAKE_LOG(name, handle, code, value);
  Registers()[handle][code] = value & mask;
  return 0;
}

}  // namespace

extern "C" int32_t wasco_getBoardInfo(int32_t board, void* record) {
  FAKE_LOG("wasco_getBoardInfo", board);
  const bool exists = board >= 1 && board <= fake::FakeAnswer("boards", 2);
  const int32_t result = int32_t(fake::FakeAnswer("wasco_getBoardInfo", exists ? 0 : -1));
  if (result != 0 || !record) return result;
  char* bytes = static_cast<char*>(record);
  if (const auto fill = fake::FakeAnswer("record fill", 0)) {
    std::memset(bytes, int(fill), kRecordSize);
    return result;
  }
  const std::string text = board == 1   ? "WASCO OPTOIO-16 #1"
                           : board == 2 ? "WASCO TTL-32 #2"
                                        : "WASCO PORT #" + std::to_string(board);
  std::strcpy(bytes, text.c_str());
  fake::FakeOut("wasco_getBoardInfo", bytes, kBoardField);
  std::memcpy(bytes + kBoardField, &board, sizeof board);
  return result;
}

extern "C" int32_t wasco_openBoard(uint16_t* handle, void* record) {
  const char* bytes = static_cast<const char*>(record);
  FAKE_LOG("wasco_openBoard", bytes);
  int32_t board = 0;
  std::memcpy(&board, bytes + kBoardField, sizeof board);
  *handle = uint16_t(256 + board);
  return 0;
}

extern "C" uint32_t wasco_inportB(uint32_t handle, uint16_t code) {
  return Read("wasco_inportB", handle, code, 0xFF);
}
extern "C" uint32_t wasco_inportW(uint32_t handle, uint16_t code) {
  return Read("wasco_inportW", handle, code, 0xFFFF);
}
extern "C" uint32_t wasco_inportD(uint32_t handle, uint16_t code) {
  return Read("wasco_inportD", handle, code, 0xFFFFFFFFu);
}
extern "C" int32_t wasco_outportB(uint32_t handle, uint16_t code, uint32_t value) {
  return Write("wasco_outportB", handle, code, value, 0xFF);
}
extern "C" int32_t wasco_outportW(uint32_t handle, uint16_t code, uint32_t value) {
  return Write("wasco_outportW", handle, code, value, 0xFFFF);
}
extern "C" int32_t wasco_outportD(uint32_t handle, uint16_t code, uint32_t value) {
  return Write("wasco_outportD", handle, code, value, 0xFFFFFFFFu);
}

// Forgets the register files (a test's fresh start); answers 0.
extern "C" int Fake_ResetBoards() {
  Registers().clear();
  return 0;
}

KAL_FAKE_CONTROL_EXPORTS
