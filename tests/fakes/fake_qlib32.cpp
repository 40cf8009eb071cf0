// "QLIB32.dll" of the Quancom cards, from its call table. Card handles are pointer-wide, as a
// 64-bit library's are; the open's script may give one beyond 32 bits, and a card's own handle
// comes from "QAPIExtOpenCard.<card number>" when that is scripted.
#include <cstdint>

#include "tests/fakes/fake_library.h"

extern "C" intptr_t QAPIExtOpenCard(int32_t cardId, int32_t cardNumber) {
  FAKE_LOG("QAPIExtOpenCard", cardId, cardNumber);
  return intptr_t(fake::FakeAnswer(fake::OwnKey("QAPIExtOpenCard", cardNumber), 5));
}
extern "C" int32_t QAPIExtCloseCard(intptr_t handle) {
  return fake::Logged("QAPIExtCloseCard", handle);
}
extern "C" void QAPIExtWriteDO8(intptr_t handle, int32_t channel, int32_t mask, int32_t mode) {
  FAKE_LOG("QAPIExtWriteDO8", handle, channel, mask, mode);
}
extern "C" int32_t QAPIExtReadDI8(intptr_t handle, int32_t channel, int32_t mode) {
  FAKE_LOG("QAPIExtReadDI8", handle, channel, mode);
  return int32_t(fake::FakeAnswer("QAPIExtReadDI8", 0));
}

KAL_FAKE_CONTROL_EXPORTS
