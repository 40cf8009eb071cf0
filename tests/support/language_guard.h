#pragma once
// The program's language for one test or one block: set on creation, the previous one restored
// at the end.
#include <cstdint>

#include "core/globals.h"

class TLanguageGuard {
 public:
  explicit TLanguageGuard(uint8_t language) : FSaved(Language) { Language = language; }
  ~TLanguageGuard() { Language = FSaved; }

 private:
  uint8_t FSaved;
};
