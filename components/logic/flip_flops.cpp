/*
 * Implements the flip-flop components' stepping and their retained state. Each Step reads pins
 * through In, updates State and sends it out through WriteQ. SimStart seeds Q from the loadDefault
 * flag given at construction, and SaveState and LoadState keep Q, plus the master bits of the
 * master-slave types, in the section that StateSection(levelPath) names. The three master-slave
 * types hand their edge logic to MasterSlaveStep and pass lambdas for the forced, slave and master
 * cases.
 */
#include "components/logic/flip_flops.h"

#include "core/class_registry.h"
#include "platform/ini_file.h"

namespace {

// Input order matches the InS, InR enum, and the outputs "/Q", "Q" match OutNotQ = 0, OutQ = 1;
// each text has one entry per language.
constexpr TLibraryInfo kRSFFInfo{
    .Caption = {"RS-FlipFlop", "RS-FF", "RS-FF"}, .Prefix = {"RS", "RS", "RS"}, .InputCount = 2,
    .InputNames = {"S", "R"}, .OutputCount = 2, .OutputNames = {"/Q", "Q"}, .HelpContext = 18300};
constexpr TLibraryInfo kRSFFZInfo{
    .Caption = {"RS-FF\r(zustandsgest.)", "RS-FF\rwith clock", "RS-FF\ravec horloge"},
    .Prefix = {"RSZ", "RSC", "RSC"}, .InputCount = 3, .InputNames = {"1S", "C1", "1R"},
    .OutputCount = 2, .OutputNames = {"/Q", "Q"}, .HelpContext = 18305};
// The five inputs match InNotS, InS, InC, InR, InNotR, which puts "|C1" at index 2, the
// InEdgeClock position where Paint draws the clock wedge.
constexpr TLibraryInfo kRSFFFInfo{
    .Caption = {"RS-FF\r(flankengest.)", "RS-FF\r(master-slave)", "RS-FF\r(maître-esclave)"},
    .Prefix = {"RSF", "RS-MS", "RS-MS"}, .InputCount = 5,
    .InputNames = {"/S", "1S", "|C1", "1R", "/R"}, .OutputCount = 2, .OutputNames = {"/Q", "Q"},
    .HelpContext = 18310};
constexpr TLibraryInfo kJKFFInfo{
    .Caption = {"JK-FlipFlop\r(master-slave)", "JK-FF\r(master-slave)", "JK-FF\r(maître-esclave)"},
    .Prefix = {"JK", "JK", "JK"}, .InputCount = 5, .InputNames = {"/S", "1J", "|C1", "1K", "/R"},
    .OutputCount = 2, .OutputNames = {"/Q", "Q"}, .HelpContext = 18315};
constexpr TLibraryInfo kDFFZInfo{
    .Caption = {"D-FF\r(zustandsgest.)", "D-FF\r(transparent latch)", "Latch D-FF\r(transparent)"},
    .Prefix = {"DZ", "DL", "LT"}, .InputCount = 2, .InputNames = {"1D", "C1"}, .OutputCount = 2,
    .OutputNames = {"/Q", "Q"}, .HelpContext = 18320};
// "|C1" is again at index 2 so that the wedge lands on the clock pin of the D master-slave type.
constexpr TLibraryInfo kDFFFInfo{
    .Caption = {"D-FF\r(flankengest.)", "D-FF\r(master-slave)", "D-FF\r(maître-esclave)"},
    .Prefix = {"DF", "D-MS", "D-MS"}, .InputCount = 4, .InputNames = {"/S", "1D", "|C1", "/R"},
    .OutputCount = 2, .OutputNames = {"/Q", "Q"}, .HelpContext = 18325};

// Key names inside the state section, shared by SaveState and LoadState so both use the same
// spelling.
const QString kQ = QStringLiteral("Q");
const QString kQinternal = QStringLiteral("Qinternal");
const QString kJ1internal = QStringLiteral("J1internal");
const QString kK1internal = QStringLiteral("K1internal");

}  // namespace

// ---- TBTFlipFlop ----

void TBTFlipFlop::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  // Only types constructed with edgeClocked true draw the wedge; here those are TBTRSFFF, TBTJKFF
  // and TBTDFFF.
  if (FEdgeClocked) DrawClockInput(canvas, InEdgeClock);
}

void TBTFlipFlop::SimStart() {
  State = FLoadDefault;
  WriteQ(State);
}

void TBTFlipFlop::SaveState(TIniFile& ini, const QString& levelPath) {
  ini.WriteBool(StateSection(levelPath), kQ, State);
}

void TBTFlipFlop::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  // A file with no "Q" key gives the same level a run starts with.
  State = ini.ReadBool(StateSection(levelPath), kQ, FLoadDefault);
}

// ---- plain RS ----

TBTRSFF::TBTRSFF() : TBTFlipFlop(kRSFFInfo, false, false) {}

void TBTRSFF::Step() {
  // R is tested after S, so S=1, R=1 ends with State false; S=0, R=0 keeps the old State.
  if (In(InS)) State = true;
  if (In(InR)) State = false;
  WriteQ(State);
}

// ---- clocked RS ----

TBTRSFFZ::TBTRSFFZ() : TBTFlipFlop(kRSFFZInfo, false, true) {}

void TBTRSFFZ::Step() {
  const bool s = In(InS);
  const bool c = In(InC);
  const bool r = In(InR);
  // State changes only while C is high and S differs from R: S=1, R=0 sets it and S=0, R=1 clears
  // it. S equal to R, both high included, keeps it.
  if (c && s != r) State = s;
  WriteQ(State);
}

// ---- D latch ----

TBTDFFZ::TBTDFFZ() : TBTFlipFlop(kDFFZInfo, false, true) {}

void TBTDFFZ::Step() {
  const bool d = In(InD);
  // While C is high Q follows D; while C is low the last D is held.
  if (In(InC)) State = d;
  WriteQ(State);
}

// ---- master-slave, one-bit master ----

void TBTMasterSlaveFF::SimStart() {
  TBTFlipFlop::SimStart();
  // The master starts at the same level as Q, so the first falling edge does not move Q.
  StateInternal = LoadDefault();
}

void TBTMasterSlaveFF::SaveState(TIniFile& ini, const QString& levelPath) {
  TBTFlipFlop::SaveState(ini, levelPath);
  ini.WriteBool(StateSection(levelPath), kQinternal, StateInternal);
}

void TBTMasterSlaveFF::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  TBTFlipFlop::LoadState(ini, levelPath, 0);
  StateInternal = ini.ReadBool(StateSection(levelPath), kQinternal, LoadDefault());
  // Outputs are rewritten after loading because MasterSlaveStep writes them only when Q changes.
  WriteQ(State);
}

// ---- master-slave RS ----
//
// The master-slave types write their outputs only when Q changes; "/S" and "/R" act at once
// and block the clock, which is still tracked.

TBTRSFFF::TBTRSFFF() : TBTMasterSlaveFF(kRSFFFInfo, true, true) {}

// "/S" and "/R" set or reset the master with Q.
void TBTRSFFF::Step() {
  // When forced, the master is set to the forced level, so a later falling edge keeps it. At the
  // rising edge "1S" sets the master and "1R" clears it, with "1R" winning; both low keep the
  // master.
  MasterSlaveStep<TBTRSFFF>(
      LastClock, [this](bool q) { StateInternal = q; }, [this](bool& q) { q = StateInternal; },
      [this] {
        if (In(InS)) StateInternal = true;
        if (In(InR)) StateInternal = false;
      });
}

// ---- master-slave JK ----

TBTJKFF::TBTJKFF() : TBTFlipFlop(kJKFFInfo, true, true) {}

void TBTJKFF::Step() {
  // Forced levels leave J and K untouched. At the falling edge J=K=1 toggles Q, J=1 with K=0 gives
  // 1, J=0 with K=1 gives 0, and both low hold Q.
  MasterSlaveStep<TBTJKFF>(
      LastClock, [](bool) {},
      [this](bool& q) {
        if (MasterJ && MasterK)
          q = !State;
        else if (MasterJ || MasterK)
          q = MasterJ;
      },
      [this] {
        // J and K are latched only at the rising edge; changes while the clock is high are ignored
        // until the next rise.
        MasterJ = In(InJ);
        MasterK = In(InK);
      });
}

void TBTJKFF::SimStart() {
  TBTFlipFlop::SimStart();
  // The latched J and K are cleared so that a run's first falling edge holds Q.
  MasterJ = false;
  MasterK = false;
}

void TBTJKFF::SaveState(TIniFile& ini, const QString& levelPath) {
  TBTFlipFlop::SaveState(ini, levelPath);
  const QString section = StateSection(levelPath);
  ini.WriteBool(section, kJ1internal, MasterJ);
  ini.WriteBool(section, kK1internal, MasterK);
}

void TBTJKFF::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  TBTFlipFlop::LoadState(ini, levelPath, 0);
  const QString section = StateSection(levelPath);
  MasterJ = ini.ReadBool(section, kJ1internal, false);
  MasterK = ini.ReadBool(section, kK1internal, false);
  // Outputs are restored at once because Step writes them only when Q changes.
  WriteQ(State);
}

// ---- master-slave D ----

TBTDFFF::TBTDFFF() : TBTMasterSlaveFF(kDFFFInfo, true, false) {}

void TBTDFFF::Step() {
  // The master takes D at the rising edge and Q takes the master at the falling edge; a forced
  // level leaves the master alone.
  MasterSlaveStep<TBTDFFF>(
      LastClock, [](bool) {}, [this](bool& q) { q = StateInternal; },
      [this] { StateInternal = In(InD); });
}

void RegisterFlipFlopClasses() {
  KAL_REGISTER_BAUTEIL(TBTRSFF);
  KAL_REGISTER_BAUTEIL(TBTRSFFZ);
  KAL_REGISTER_BAUTEIL(TBTRSFFF);
  KAL_REGISTER_BAUTEIL(TBTJKFF);
  KAL_REGISTER_BAUTEIL(TBTDFFZ);
  KAL_REGISTER_BAUTEIL(TBTDFFF);
}
