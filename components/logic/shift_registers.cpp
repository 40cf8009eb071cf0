/*
 * Builds the six shift-register kinds and implements TBTShiftRegister, which all of them share
 * through a static TShiftRegisterKind reference. Step samples DL, DR and, for loadable kinds, the
 * D word on each step that is not a falling clock edge. On the falling edge it shifts using those
 * samples. A low /LD then replaces the result with the sampled word. The word reaches the outputs
 * through Show, and LastClock links one step to the next.
 */
#include "components/logic/shift_registers.h"

#include "core/class_registry.h"

namespace {

// The pins follow from the width and the load inputs.
constexpr TShiftRegisterKind ShiftRegister(int32_t width, bool loadable, const char* prefix,
                                           TText3 caption, const char* bodyText) {
  // The body text is the same in every language.
  return {.Info = {.Caption = caption,
                   .Prefix = {prefix, prefix, prefix},
                   .InputCount = loadable ? TBTShiftRegister::InD0 + width : TBTShiftRegister::InLD,
                   .OutputCount = width,
                   .HelpContext = 26000,
                   .BodyText = {bodyText, bodyText, bodyText}},
          .Width = width,
          .Loadable = loadable};
}

// Plain kinds stop before /LD with 5 inputs; loadable ones add /LD and D0 onward, e.g. SRL8- has 6
// + 8 = 14 inputs.
constexpr TShiftRegisterKind KindSREG = ShiftRegister(
    4, false, "SR-",
    {"Schieberegister\r(4 bit)", "Shift register\r(4 bit)", "Reg. à décalage\r(4)"},
    "Shift (4)");
constexpr TShiftRegisterKind KindSREG8 = ShiftRegister(
    8, false, "SR8-",
    {"Schieberegister\r(8 bit)", "Shift register\r(8 bit)", "Reg. à décalage\r(8)"},
    "Shift (8)");
constexpr TShiftRegisterKind KindSREG16 = ShiftRegister(
    16, false, "SR16-",
    {"Schieberegister\r(16 bit)", "Shift register\r(16 bit)", "Reg. à décalage\r(16)"},
    "Shift (16)");
constexpr TShiftRegisterKind KindSREGL = ShiftRegister(
    4, true, "SRL-",
    {"Schieberegister\r(4 bit, ladbar)", "Shift register\rwith load (4 bit)",
     "Reg. à décalage\ravec charg. (4)"},
    "Shift (4)");
constexpr TShiftRegisterKind KindSREGL8 = ShiftRegister(
    8, true, "SRL8-",
    {"Schieberegister\r(8 bit, ladbar)", "Shift register\rwith load (8 bit)",
     "Reg. à décalage\ravec charg.(8)"},
    "Shift (8)");
constexpr TShiftRegisterKind KindSREGL16 = ShiftRegister(
    16, true, "SRL16-",
    {"Schieberegister\r(16 Bit, ladbar)", "Shift register\rwith load (16 bit)",
     "Reg. à décalage\ravec charg. (16)"},
    "Shift (16)");

}  // namespace

TBTSREG::TBTSREG() : TBTShiftRegister(KindSREG) {}
TBTSREG8::TBTSREG8() : TBTShiftRegister(KindSREG8) {}
TBTSREG16::TBTSREG16() : TBTShiftRegister(KindSREG16) {}
TBTSREGL::TBTSREGL() : TBTShiftRegister(KindSREGL) {}
TBTSREGL8::TBTSREGL8() : TBTShiftRegister(KindSREGL8) {}
TBTSREGL16::TBTSREGL16() : TBTShiftRegister(KindSREGL16) {}

// Unlike the registers, every kind draws the clock mark and the body text, in every language.
void TBTShiftRegister::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawClockInput(canvas, InCK);
  DrawInfoBodyText(canvas, DrawColor);
}

void TBTShiftRegister::Step() {
  const bool ck = GetDigitalInput(InCK);
  const bool rst = GetDigitalInput(InRST);
  const bool left = GetDigitalInput(InLR);
  const bool dl = GetDigitalInput(InDL);
  const bool dr = GetDigitalInput(InDR);

  // Stays 0 when /RST is low, which clears the register.
  int32_t next = 0;
  if (rst) {
    next = State;
    // Because sampling happens on every non-falling step, the values used at the edge are those of
    // the step just before it, not the ones present at the edge.
    if (ck || !LastClock) {
      // Not a falling edge: sample what the next edge will take.
      SerialRight = dr;
      SerialLeft = dl;
      if (Kind.Loadable) ParallelLatch = ReadInputWord(*this, InD0, Kind.Width);
    } else {
      // The word shifts as an unsigned value, also a retained one outside the width.
      const uint32_t mask = (uint32_t{1} << Kind.Width) - 1u;
      // Example with width 4 and State 6 (0110): a left shift with SerialLeft high gives (12 & 15)
      // + 1 = 13, and a right shift with SerialRight high gives 3 + 8 = 11.
      const uint32_t top = uint32_t{1} << (Kind.Width - 1);
      const uint32_t s = static_cast<uint32_t>(State);
      next = static_cast<int32_t>(left ? ((s << 1) & mask) + (SerialLeft ? 1u : 0u)
                                       : (s >> 1) + (SerialRight ? top : 0u));
    }
  }
  // The load wins over the reset: it shows the word taken before the reset began.
  if (Kind.Loadable && !GetDigitalInput(InLD)) next = ParallelLatch;

  // With /LD held low the sampled word is reapplied on each step, so clock edges in that time
  // change nothing visible.
  Show(next);
  LastClock = ck;
}

// The clock level of the previous run stays, so a clock that fell between runs is seen.
void TBTShiftRegister::SimStart() {
  TBTWordOutputs::SimStart();
  SerialLeft = false;
  SerialRight = false;
  ParallelLatch = 0;
}

void TBTShiftRegister::NameInputPins() {
  static const char* const names[] = {"|CK", "/RST", "L/R", "DL", "DR", "/LD"};
  // Naming stops at /LD or at InputCount, whichever comes first, so a plain kind with 5 inputs
  // gets no /LD name.
  for (int32_t i = 0; i < InputCount && i <= InLD; ++i)
    Inputs[i].SetName(QString::fromLatin1(names[i]));
  // The D pins start at index 6, D0 first.
  if (InputCount > InD0) NameInputWord(*this, InD0, InputCount - InD0);
}

void RegisterShiftRegisterClasses() {
  KAL_REGISTER_BAUTEIL(TBTSREG);
  KAL_REGISTER_BAUTEIL(TBTSREG8);
  KAL_REGISTER_BAUTEIL(TBTSREG16);
  KAL_REGISTER_BAUTEIL(TBTSREGL);
  KAL_REGISTER_BAUTEIL(TBTSREGL8);
  KAL_REGISTER_BAUTEIL(TBTSREGL16);
}
