#pragma once
// What the counters, registers and shift registers share: parallel words on pins.
#include <QString>
#include <cstdint>

#include "core/component.h"
#include "core/library_component.h"

// Inputs first .. first + width - 1 as a binary number, the first input carrying bit 0.
inline int32_t ReadInputWord(const TIOBauteil& c, int32_t first, int32_t width) {
  int32_t value = 0;
  for (int32_t i = 0; i < width; ++i)
    if (c.GetDigitalInput(first + i)) value |= int32_t{1} << i;
  return value;
}

// Outputs first .. first + width - 1 show the low width bits of value, the most significant
// bit on the first of them.
inline void WriteOutputWord(TIOBauteil& c, int32_t first, int32_t width, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int32_t k = 0; k < width; ++k)
    c.SetDigitalOutput(first + k, ((bits >> (width - 1 - k)) & 1u) != 0);
}

// "Q" + bit for outputs first .. first + width - 1, from the most significant bit down to Q0.
inline void NameOutputWord(TIOBauteil& c, int32_t first, int32_t width) {
  for (int32_t k = 0; k < width; ++k)
    c.Outputs[first + k].SetName(QStringLiteral("Q%1").arg(width - 1 - k));
}

// "D0", "D1" ... for inputs first .. first + width - 1.
inline void NameInputWord(TIOBauteil& c, int32_t first, int32_t width) {
  for (int32_t i = 0; i < width; ++i) c.Inputs[first + i].SetName(QStringLiteral("D%1").arg(i));
}

// A component whose outputs 0 .. width - 1 show one word, kept under "State" between runs: the
// registers, latches and shift registers.
class TBTWordOutputs : public TBTLibrary {
 public:
  // The shown word; it is shown again on loading.
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;
  // Outputs low, nothing shown.
  void SimStart() override;
  void NameOutputPins() override;

  int32_t State = 0;  // the value shown at the outputs

 protected:
  TBTWordOutputs(const TLibraryInfo& info, int32_t width) : TBTLibrary(info), FWidth(width) {}
  // Shows next on the outputs when it differs from State, and keeps it.
  void Show(int32_t next) {
    if (next == State) return;
    WriteOutputWord(*this, 0, FWidth, next);
    State = next;
  }

 private:
  int32_t FWidth;
};
