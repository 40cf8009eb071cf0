/*
 * Defines the eight register and latch kinds and the behaviour they share through TBTWordRegister.
 * Each concrete class passes a constexpr TRegisterKind, built by Register from a width, to
 * TBTRegister or TBTLatch. The kind supplies pin counts, captions and whether the body text is
 * drawn. TBTRegister samples the data word into StateInternal on a rising clock, shows it on the
 * falling one and saves StateInternal alongside the shown word. TBTLatch copies the data word
 * while the clock is high. Both clear to 0 while the active-low reset is low, and both write
 * outputs only through Show.
 */
#include "components/logic/registers.h"

#include "core/class_registry.h"
#include "core/globals.h"
#include "platform/ini_file.h"

namespace {

// The pins follow from the width.
constexpr TRegisterKind Register(int32_t width, const char* prefix, TText3 caption,
                                 TText3 bodyText, bool bodyTextInAnyLanguage) {
  // Inputs are /RST, CK and then one D pin per bit, so 8REG gets 2 + 8 = 10 inputs and 8 outputs.
  return {.Info = {.Caption = caption,
                   .Prefix = {prefix, prefix, prefix},
                   .InputCount = TBTWordRegister::InD0 + width,
                   .OutputCount = width,
                   .HelpContext = 25000,
                   .BodyText = bodyText},
          .Width = width,
          .BodyTextInAnyLanguage = bodyTextInAnyLanguage};
}

// These objects have static storage duration, which keeps the Kind reference held by
// TBTWordRegister valid for as long as any component exists.
constexpr TRegisterKind KindREG2 =
    Register(2, "2REG", {"2-bit Register", "Register (2 bit)", "Registre (2 bits)"},
             {"Regist.(2)", "Regist.(2)", "Regist.(2)"}, true);
constexpr TRegisterKind KindREG4 =
    Register(4, "4REG", {"4-bit Register", "Register (4 bit)", "Registre (4 bits)"},
             {"Register (4)", "Register (4)", "Register (4)"}, true);
constexpr TRegisterKind KindREG8 =
    Register(8, "8REG", {"8-bit Register", "Register (8 bit)", "Registre 8 bits"},
             {"Register (8)", "Register (8)", "Registre (8)"}, false);
constexpr TRegisterKind KindREG16 =
    Register(16, "16REG", {"16-bit Register", "Register (16 bit)", "Registre 16 bits"},
             {"Register (16)", "Register (16)", "Registre (16)"}, false);
constexpr TRegisterKind KindLAT2 =
    Register(2, "2LAT", {"2-bit Latch", "Latch (2-bit)", "Latch (2 bits)"},
             {"Latch (2)", "Latch (2)", "Latch (2)"}, true);
constexpr TRegisterKind KindLAT4 =
    Register(4, "4LAT", {"4-bit Latch", "Latch (4-bit)", "Latch 4 bits"},
             {"Latch (4)", "Latch (4)", "Latch (4)"}, true);
constexpr TRegisterKind KindLAT8 =
    Register(8, "8LAT", {"8-bit Latch", "Latch (8-bit)", "Latch 8 bits"},
             {"Latch (8)", "Latch (8)", "Latch (8)"}, true);
constexpr TRegisterKind KindLAT16 =
    Register(16, "16LAT", {"16-bit Latch", "Latch (16-bit)", "Latch (16 bits)"},
             {"Latch (16)", "Latch (16)", "Latch (16)"}, true);

const QString KeyStateInternal = QStringLiteral("StateInternal");

}  // namespace

TBTREG2::TBTREG2() : TBTRegister(KindREG2) {}
TBTREG4::TBTREG4() : TBTRegister(KindREG4) {}
TBTREG8::TBTREG8() : TBTRegister(KindREG8) {}
TBTREG16::TBTREG16() : TBTRegister(KindREG16) {}
TBTREG2_T::TBTREG2_T() : TBTLatch(KindLAT2) {}
TBTREG4_T::TBTREG4_T() : TBTLatch(KindLAT4) {}
TBTREG8_T::TBTREG8_T() : TBTLatch(KindLAT8) {}
TBTREG16_T::TBTREG16_T() : TBTLatch(KindLAT16) {}

// ---- shared part ----

void TBTWordRegister::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  if (EdgeTriggered()) DrawClockInput(canvas, InCK);
  // 8REG and 16REG are built with false, so their body text appears only for language indices 0 to
  // 2; the other six kinds draw it in any language.
  if (Kind.BodyTextInAnyLanguage || Language <= 2)
    DrawInfoBodyText(canvas, DrawColor);
}

void TBTWordRegister::NameInputPins() {
  // Each pin is named only if the kind gives that many inputs, so a shorter InputCount leaves the
  // later names out.
  if (InputCount > InRST) Inputs[InRST].SetName(QStringLiteral("/RST"));
  if (InputCount > InCK)
    Inputs[InCK].SetName(EdgeTriggered() ? QStringLiteral("|CK") : QStringLiteral("CK"));
  if (InputCount > InD0) NameInputWord(*this, InD0, InputCount - InD0);
}


// ---- register ----

void TBTRegister::SaveState(TIniFile& ini, const QString& levelPath) {
  TBTWordOutputs::SaveState(ini, levelPath);
  // Saved after the shown word, so a word taken at a rising edge but not yet shown at the falling
  // one survives a save and load; LastClock is not saved.
  ini.WriteInteger(StateSection(levelPath), KeyStateInternal, StateInternal);
}

void TBTRegister::LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) {
  TBTWordOutputs::LoadState(ini, levelPath, flag);
  // A missing key gives 0, the same value SimStart uses.
  StateInternal = ini.ReadInteger(StateSection(levelPath), KeyStateInternal, 0);
}

void TBTRegister::Step() {
  const bool rst = GetDigitalInput(InRST);
  const bool ck = GetDigitalInput(InCK);
  // Without an edge the shown word stays, and Show does nothing for an unchanged word.
  int32_t next = State;
  if (!rst) {
    // The value taken before the reset survives it.
    next = 0;
  } else {
    // Example: the D inputs read 5 while CK rises; the outputs keep their old word until CK falls,
    // then show 5.
    if (ck && !LastClock) StateInternal = ReadInputWord(*this, InD0, Kind.Width);
    if (LastClock && !ck) next = StateInternal;
  }
  Show(next);
  // This is tracked in every step, reset included. A clock that rises while /RST is low therefore
  // samples nothing, and a fall after the reset ends shows the older StateInternal.
  LastClock = ck;
}

// The clock level of the previous run stays, so a clock that rose between runs is seen.
void TBTRegister::SimStart() {
  TBTWordOutputs::SimStart();
  // Also clears the pending word, so a falling edge before any rising one shows 0.
  StateInternal = 0;
}

// ---- latch ----

void TBTLatch::Step() {
  int32_t next = State;
  // Reset low has priority; with the clock low the word in State is held.
  if (!GetDigitalInput(InRST))
    next = 0;
  else if (GetDigitalInput(InCK))
    next = ReadInputWord(*this, InD0, Kind.Width);
  // While CK stays high the data are read on each step, and Show writes only when the word
  // changes.
  Show(next);
}

void RegisterRegisterClasses() {
  KAL_REGISTER_BAUTEIL(TBTREG2);
  KAL_REGISTER_BAUTEIL(TBTREG4);
  KAL_REGISTER_BAUTEIL(TBTREG8);
  KAL_REGISTER_BAUTEIL(TBTREG16);
  KAL_REGISTER_BAUTEIL(TBTREG2_T);
  KAL_REGISTER_BAUTEIL(TBTREG4_T);
  KAL_REGISTER_BAUTEIL(TBTREG8_T);
  KAL_REGISTER_BAUTEIL(TBTREG16_T);
}
