/*
 * Reads a one-byte code and rejects any value at or above the given count.
 */
#include "panel/inputs/record_fields.h"

uint8_t ReadCode(TReader& reader, int32_t count) {
  const uint8_t code = ReadRaw<uint8_t>(reader);
  if (code >= count) throw EReadError();
  return code;
}
