#include "components/logic/flip_flops.h"

#include "core/class_registry.h"
#include "platform/ini_file.h"

namespace {

constexpr TLogicInfo kRSFFInfo{
    {{"RS-FlipFlop", "RS-FF", "RS-FF"},
     {"RS", "RS", "RS"}, 2, {}, 2, {}, 18300, false}};
constexpr TLogicInfo kRSFFZInfo{
    {{"RS-FF\r(zustandsgest.)", "RS-FF\rwith clock", "RS-FF\ravec horloge"},
     {"RSZ", "RSC", "RSC"}, 3, {}, 2, {}, 18305, false}};
constexpr TLogicInfo kRSFFFInfo{
    {{"RS-FF\r(flankengest.)", "RS-FF\r(master-slave)", "RS-FF\r(maître-esclave)"},
     {"RSF", "RS-MS", "RS-MS"}, 5, {}, 2, {}, 18310, false}};
constexpr TLogicInfo kJKFFInfo{
    {{"JK-FlipFlop\r(master-slave)", "JK-FF\r(master-slave)", "JK-FF\r(maître-esclave)"},
     {"JK", "JK", "JK"}, 5, {}, 2, {}, 18315, false}};
constexpr TLogicInfo kDFFZInfo{
    {{"D-FF\r(zustandsgest.)", "D-FF\r(transparent latch)", "Latch D-FF\r(transparent)"},
     {"DZ", "DL", "LT"}, 2, {}, 2, {}, 18320, false}};
constexpr TLogicInfo kDFFFInfo{
    {{"D-FF\r(flankengest.)", "D-FF\r(master-slave)", "D-FF\r(maître-esclave)"},
     {"DF", "D-MS", "D-MS"}, 4, {}, 2, {}, 18325, false}};

constexpr const char* kRSFFPins[] = {"S", "R"};
constexpr const char* kRSFFZPins[] = {"1S", "C1", "1R"};
constexpr const char* kRSFFFPins[] = {"/S", "1S", "|C1", "1R", "/R"};
constexpr const char* kJKFFPins[] = {"/S", "1J", "|C1", "1K", "/R"};
constexpr const char* kDFFZPins[] = {"1D", "C1"};
constexpr const char* kDFFFPins[] = {"/S", "1D", "|C1", "/R"};

const QString kQ = QStringLiteral("Q");
const QString kQinternal = QStringLiteral("Qinternal");
const QString kJ1internal = QStringLiteral("J1internal");
const QString kK1internal = QStringLiteral("K1internal");

}  // namespace

// ---- TBTFlipFlop ----

void TBTFlipFlop::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  if (FEdgeClocked) DrawClockInput(canvas, 2);
}

void TBTFlipFlop::NameInputPins() {
  for (int32_t k = 0; k < Inputs.Count() && k < static_cast<int32_t>(FInputNames.size()); ++k)
    Inputs[k].SetName(QString::fromLatin1(FInputNames[k]));
}

void TBTFlipFlop::NameOutputPins() {
  if (Outputs.Count() < 2) return;
  Outputs[0].SetName(QStringLiteral("/Q"));
  Outputs[1].SetName(QStringLiteral("Q"));
}

// ---- plain RS ----

TBTRSFF::TBTRSFF() : TBTFlipFlop(kRSFFInfo, kRSFFPins, false) {}

void TBTRSFF::Step() {
  if (In(0)) State = true;
  if (In(1)) State = false;
  WriteQ(State);
}

void TBTRSFF::SimStart() {
  State = false;
  WriteQ(false);
}

void TBTRSFF::SaveState(TIniFile& ini, const QString& levelPath) {
  ini.WriteBool(StateSection(levelPath), kQ, State);
}

void TBTRSFF::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  State = ini.ReadBool(StateSection(levelPath), kQ, false);
}

// ---- clocked RS ----

TBTRSFFZ::TBTRSFFZ() : TBTFlipFlop(kRSFFZInfo, kRSFFZPins, false) {}

void TBTRSFFZ::Step() {
  const bool s = In(0);
  const bool c = In(1);
  const bool r = In(2);
  if (c && s != r) State = s;
  WriteQ(State);
}

void TBTRSFFZ::SimStart() {
  State = true;
  WriteQ(true);
}

void TBTRSFFZ::SaveState(TIniFile& ini, const QString& levelPath) {
  ini.WriteBool(StateSection(levelPath), kQ, State);
}

void TBTRSFFZ::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  State = ini.ReadBool(StateSection(levelPath), kQ, true);
}

// ---- D latch ----

TBTDFFZ::TBTDFFZ() : TBTFlipFlop(kDFFZInfo, kDFFZPins, false) {}

void TBTDFFZ::Step() {
  const bool d = In(0);
  if (In(1)) State = d;
  WriteQ(State);
}

void TBTDFFZ::SimStart() {
  State = true;
  WriteQ(true);
}

void TBTDFFZ::SaveState(TIniFile& ini, const QString& levelPath) {
  ini.WriteBool(StateSection(levelPath), kQ, State);
}

void TBTDFFZ::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  State = ini.ReadBool(StateSection(levelPath), kQ, true);
}

// ---- master-slave RS ----
//
// The master-slave types write their outputs only when Q changes; "/S" and "/R" act at once
// and block the clock, which is still tracked.

TBTRSFFF::TBTRSFFF() : TBTFlipFlop(kRSFFFInfo, kRSFFFPins, true) {}

void TBTRSFFF::Step() {
  bool q = State;
  const bool s = In(0);
  const bool s1 = In(1);
  const bool c = In(2);
  const bool r1 = In(3);
  const bool r = In(4);
  if (!s) q = StateInternal = true;
  if (!r) q = StateInternal = false;
  if (s && r) {
    if (!c && LastClock) {
      q = StateInternal;
    } else if (c && !LastClock) {
      if (s1) StateInternal = true;
      if (r1) StateInternal = false;
    }
  }
  if (q != State) WriteQ(q);
  State = q;
  LastClock = c;
}

void TBTRSFFF::SimStart() {
  State = true;
  StateInternal = true;
  WriteQ(true);
}

void TBTRSFFF::SaveState(TIniFile& ini, const QString& levelPath) {
  const QString section = StateSection(levelPath);
  ini.WriteBool(section, kQ, State);
  ini.WriteBool(section, kQinternal, StateInternal);
}

void TBTRSFFF::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  const QString section = StateSection(levelPath);
  State = ini.ReadBool(section, kQ, true);
  StateInternal = ini.ReadBool(section, kQinternal, true);
  WriteQ(State);
}

// ---- master-slave JK ----

TBTJKFF::TBTJKFF() : TBTFlipFlop(kJKFFInfo, kJKFFPins, true) {}

void TBTJKFF::Step() {
  bool q = State;
  const bool s = In(0);
  const bool j = In(1);
  const bool c = In(2);
  const bool k = In(3);
  const bool r = In(4);
  if (!s) q = true;
  if (!r) q = false;
  if (s && r) {
    if (!c && LastClock) {
      if (MasterJ && MasterK)
        q = !State;
      else if (MasterJ || MasterK)
        q = MasterJ;
    } else if (c && !LastClock) {
      MasterJ = j;
      MasterK = k;
    }
  }
  if (q != State) WriteQ(q);
  State = q;
  LastClock = c;
}

void TBTJKFF::SimStart() {
  State = true;
  MasterJ = false;
  MasterK = false;
  WriteQ(true);
}

void TBTJKFF::SaveState(TIniFile& ini, const QString& levelPath) {
  const QString section = StateSection(levelPath);
  ini.WriteBool(section, kQ, State);
  ini.WriteBool(section, kJ1internal, MasterJ);
  ini.WriteBool(section, kK1internal, MasterK);
}

void TBTJKFF::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  const QString section = StateSection(levelPath);
  State = ini.ReadBool(section, kQ, true);
  MasterJ = ini.ReadBool(section, kJ1internal, false);
  MasterK = ini.ReadBool(section, kK1internal, false);
  WriteQ(State);
}

// ---- master-slave D ----

TBTDFFF::TBTDFFF() : TBTFlipFlop(kDFFFInfo, kDFFFPins, true) {}

void TBTDFFF::Step() {
  bool q = State;
  const bool s = In(0);
  const bool d = In(1);
  const bool c = In(2);
  const bool r = In(3);
  if (!s) q = true;
  if (!r) q = false;
  if (s && r) {
    if (!c && LastClock)
      q = StateInternal;
    else if (c && !LastClock)
      StateInternal = d;
  }
  const bool changed = q != State;
  State = q;
  if (changed) WriteQ(q);
  LastClock = c;
}

void TBTDFFF::SimStart() {
  State = false;
  StateInternal = false;
  WriteQ(false);
}

void TBTDFFF::SaveState(TIniFile& ini, const QString& levelPath) {
  const QString section = StateSection(levelPath);
  ini.WriteBool(section, kQ, State);
  ini.WriteBool(section, kQinternal, StateInternal);
}

void TBTDFFF::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  const QString section = StateSection(levelPath);
  State = ini.ReadBool(section, kQ, false);
  StateInternal = ini.ReadBool(section, kQinternal, false);
  WriteQ(State);
}

void RegisterFlipFlopClasses() {
  RegisterBauteilClass<TBTRSFF>(QStringLiteral("TBTRSFF"));
  RegisterBauteilClass<TBTRSFFZ>(QStringLiteral("TBTRSFFZ"));
  RegisterBauteilClass<TBTRSFFF>(QStringLiteral("TBTRSFFF"));
  RegisterBauteilClass<TBTJKFF>(QStringLiteral("TBTJKFF"));
  RegisterBauteilClass<TBTDFFZ>(QStringLiteral("TBTDFFZ"));
  RegisterBauteilClass<TBTDFFF>(QStringLiteral("TBTDFFF"));
}
