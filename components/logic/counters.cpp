/*
 * Eight counter types that differ only in a TCounterKind record: the width, the terminal count,
 * whether they load from D inputs, and whether their count is saved. TBTCounter::Step samples
 * every control input on each step. It then settles reset, a falling-edge count and a level load
 * in that order of priority, writes the Q outputs only when the count changes, and puts out the
 * carry worked out in the previous step. SaveState and LoadState keep Count under the key "Z", but
 * only for retained kinds.
 */
#include "components/logic/counters.h"

#include "core/class_registry.h"
#include "core/globals.h"
#include "platform/ini_file.h"

namespace {

// The pins follow from the width and the load inputs.
constexpr TCounterKind Counter(int32_t width, int32_t max, bool loadable, bool retained,
                               const char* prefix, TText3 caption, TText3 bodyText) {
  // Kinds that cannot load stop before "/LD" and so have InLD = 5 inputs. Loadable kinds add Width
  // data inputs after it, so a 4-bit loadable counter has 6 + 4 = 10 inputs. Every kind has 1 +
  // Width outputs, with "/RCO" first.
  return {.Info = {.Caption = caption,
                   .Prefix = {prefix, prefix, prefix},
                   .InputCount = loadable ? TBTCounter::InD0 + width : TBTCounter::InLD,
                   .OutputCount = TBTCounter::OutQ + width,
                   .HelpContext = 24000,
                   .BodyText = bodyText},
          .Width = width,
          .Max = max,
          .Loadable = loadable,
          .Retained = retained};
}

constexpr TCounterKind KindCNT4 =
    Counter(4, 15, false, true, "ZBIN",
            {"4-bit Zähler", "Counter\r(4 bit)", "Compteur\r4 bits"},
            {"Zähler (4)", "Counter (4)", "Compteur (4)"});
constexpr TCounterKind KindCNT8 =
    Counter(8, 255, false, true, "Z8BIN",
            {"8-bit Zähler", "Counter\r(8 bit)", "Compteur\r8 bits"},
            {"Zähler (8)", "Counter (8)", "Compteur (8)"});
constexpr TCounterKind KindCNT16 =
    Counter(16, 65535, false, true, "Z16BIN",
            {"16-bit Zähler", "Counter\r(16 bit)", "Compteur\r16 bits"},
            {"Zähler (16)", "Counter (16)", "Compteur (16)"});
// Decade kinds keep the 4-bit width but wrap at 9: counting up from 9 gives 0, and counting down
// from 0 gives 9.
constexpr TCounterKind KindCNT4D =
    Counter(4, 9, false, true, "ZDEK",
            {"4-bit Zähler\r(dekade)", "Decade counter\r(4 bit)", "Compteur décade\r4 bits"},
            {"Zähler (Dez)", "D-counter", "Compteur-D"});
constexpr TCounterKind KindCNTLD =
    Counter(4, 9, true, true, "ZDEKL",
            {"4-bit Zähler\r(dekade, ladbar)", "Decade counter\rwith load",
             "Compteur décade\ravec chargement"},
            {"Zähler, ladbar (Dez)", "Decade counter", "Compteur décade"});
// This loadable kind is not retained, so its count is neither saved nor loaded.
constexpr TCounterKind KindCNTL =
    Counter(4, 15, true, false, "ZBINL",
            {"4-bit Zähler\r(ladbar)", "Counter\rwith load (4 bit)",
             "Compteur avec\rchargement 4 bits"},
            {"Zähler, ladbar (4)", "Counter (4)", "Compteur (4)"});
constexpr TCounterKind KindCNTL8 =
    Counter(8, 255, true, true, "Z8BINL",
            {"8-bit Zähler\r(ladbar)", "Counter (8 bit)\rwith load",
             "Compteur avec\rchargement 8 bits"},
            {"Zähler, ladbar (8)", "Counter (8)", "Compteur (8)"});
constexpr TCounterKind KindCNTL16 =
    Counter(16, 65535, true, true, "Z16BINL",
            {"16-bit Zähler\r(ladbar)", "Counter (16 bit)\rwith load",
             "Coumpteur 16 bits\ravec chargement"},
            {"Zähler, ladbar (16)", "Counter (16)", "Compteur (16)"});

}  // namespace

TBTCNT4::TBTCNT4() : TBTCounter(KindCNT4) {}
TBTCNT8::TBTCNT8() : TBTCounter(KindCNT8) {}
TBTCNT16::TBTCNT16() : TBTCounter(KindCNT16) {}
TBTCNT4D::TBTCNT4D() : TBTCounter(KindCNT4D) {}
TBTCNTLD::TBTCNTLD() : TBTCounter(KindCNTLD) {}
TBTCNTL::TBTCNTL() : TBTCounter(KindCNTL) {}
TBTCNTL8::TBTCNTL8() : TBTCounter(KindCNTL8) {}
TBTCNTL16::TBTCNTL16() : TBTCounter(KindCNTL16) {}

void TBTCounter::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawClockInput(canvas, InCK);
  if (Language <= 2) DrawInfoBodyText(canvas, DrawColor);
}

void TBTCounter::SaveState(TIniFile& ini, const QString& levelPath) {
  // Kinds without Retained write nothing here and read nothing in LoadState.
  if (!Kind.Retained) return;
  ini.WriteInteger(StateSection(levelPath), QStringLiteral("Z"), Count);
}

// The stored count is taken as it is, even outside the counting range: the outputs show its
// low bits and the next count step wraps it.
void TBTCounter::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  if (!Kind.Retained) return;
  Count = ini.ReadInteger(StateSection(levelPath), QStringLiteral("Z"), 0);
  // The outputs are written here because Step only writes them when the count changes.
  WriteOutputWord(*this, OutQ, Kind.Width, Count);
}

void TBTCounter::Step() {
  const bool ck = GetDigitalInput(InCK);
  const bool rst = GetDigitalInput(InRST);
  const bool up = GetDigitalInput(InUD);
  const bool ent = GetDigitalInput(InENT);
  const bool enp = GetDigitalInput(InENP);

  int32_t next = Count;
  if (!rst) {
    // Reset wins over the clock and over a load.
    next = 0;
  } else {
    // A falling edge means the clock is low now after being high in the last step, and both ENT
    // and ENP must read high for the count to move.
    if (!ck && LastClock && ent && enp) {
      // A retained count is taken unchecked and may sit at the 32-bit limit:
      // the step wraps as a 32-bit word and the range check below takes it back.
      const uint32_t c = static_cast<uint32_t>(Count);
      next = static_cast<int32_t>(up ? c + 1u : c - 1u);
      // For example, a decade counter loaded with 20 counts up to 21, which is above 9 and becomes
      // 0; counting down from 0 gives -1, which becomes Max.
      if (next > Kind.Max) next = 0;
      if (next < 0) next = Kind.Max;
    }
    // A load acts on the level, in every step, and replaces any count.
    if (Kind.Loadable && !GetDigitalInput(InLD)) next = ReadInputWord(*this, InD0, Kind.Width);
  }

  // Writing only on change leaves the outputs as SimStart or LoadState set them while the count
  // stands still.
  if (next != Count) {
    WriteOutputWord(*this, OutQ, Kind.Width, next);
    Count = next;
  }
  // "/RCO" shows the carry of the previous step before the new one is worked out, so a 4-bit
  // counter that reaches 15 counting up raises it one step later.
  SetDigitalOutput(OutRCO, Carry);
  // The carry needs only ENT, not ENP, and compares with Max when counting up and with 0 when
  // counting down.
  Carry = ent && next == (up ? Kind.Max : 0);
  LastClock = ck;
}

// The clock level of the previous run stays, so a clock that fell between runs is seen.
void TBTCounter::SimStart() {
  // Driving every output low, "/RCO" included, matches Count = 0, so Step's change test agrees
  // with the pins.
  for (int32_t k = 0; k < OutputCount; ++k) SetDigitalOutput(k, false);
  Count = 0;
  Carry = false;
}

void TBTCounter::NameInputPins() {
  static const char* const names[] = {"|CK", "/RST", "U/D", "/ENT", "/ENP", "/LD"};
  // Only as many of the six fixed names are used as there are inputs, so a kind with 5 inputs gets
  // no "/LD".
  for (int32_t i = 0; i < InputCount && i <= InLD; ++i)
    Inputs[i].SetName(QString::fromLatin1(names[i]));
  // The remaining inputs form the data word, for example 4 pins on a 4-bit loadable kind.
  if (InputCount > InD0) NameInputWord(*this, InD0, InputCount - InD0);
}

void TBTCounter::NameOutputPins() {
  // With no outputs there is no "/RCO" to name.
  if (OutputCount == 0) return;
  Outputs[OutRCO].SetName(QStringLiteral("/RCO"));
  // The Q pins are all the outputs after "/RCO", which is Width of them for each kind.
  NameOutputWord(*this, OutQ, OutputCount - OutQ);
}

void RegisterCounterClasses() {
  KAL_REGISTER_BAUTEIL(TBTCNT4);
  KAL_REGISTER_BAUTEIL(TBTCNT8);
  KAL_REGISTER_BAUTEIL(TBTCNT16);
  KAL_REGISTER_BAUTEIL(TBTCNT4D);
  KAL_REGISTER_BAUTEIL(TBTCNTLD);
  KAL_REGISTER_BAUTEIL(TBTCNTL);
  KAL_REGISTER_BAUTEIL(TBTCNTL8);
  KAL_REGISTER_BAUTEIL(TBTCNTL16);
}
