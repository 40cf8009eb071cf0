#pragma once
// The flip-flops: one stored bit on "Q" (output 1) and "/Q" (output 0), reset at run start and
// kept from one run to the next as retained state.
#include <QString>
#include <cstdint>

#include "components/logic/gates.h"

class TIniFile;

class TBTFlipFlop : public TBTLogic {
 public:
  enum : int32_t { OutNotQ, OutQ };
  enum : int32_t { InEdgeClock = 2 };  // where the edge-clocked types have their clock
  void Paint(TCanvas& canvas) override;
  // A run starts with Q at the level a file without state loads.
  void SimStart() override;
  // The retained bit under the key "Q"; loadDefault when the file has none.
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  bool State = false;

 protected:
  // edgeClocked draws the clock wedge at InEdgeClock.
  TBTFlipFlop(const TLibraryInfo& info, bool edgeClocked, bool loadDefault)
      : TBTLogic(info), FEdgeClocked(edgeClocked), FLoadDefault(loadDefault) {}

  // Writes "Q" := q, then "/Q" := not q.
  void WriteQ(bool q) {
    WriteDigitalPin(Outputs.begin()[OutQ], q);
    WriteDigitalPin(Outputs.begin()[OutNotQ], !q);
  }
  bool In(int32_t i) const { return ReadDigitalPin(Inputs.begin()[i]); }
  // One step of a master-slave type with the pins Self::InNotS, Self::InC and Self::InNotR,
  // lastClock holding the clock level of the step before. Low "/S" sets and low "/R" resets Q
  // at once ("/R" wins), hands that level to forced(q) and blocks the clock; else the falling
  // clock edge gives Q from the master (slave(q)) and the rising edge loads the master
  // (master()). Q is written only when it changes.
  template <class Self, class Forced, class Slave, class Master>
  void MasterSlaveStep(bool& lastClock, Forced forced, Slave slave, Master master) {
    bool q = State;
    const bool s = In(Self::InNotS);
    const bool c = In(Self::InC);
    const bool r = In(Self::InNotR);
    if (!s) q = true;
    if (!r) q = false;
    if (!s || !r)
      forced(q);
    else if (!c && lastClock)
      slave(q);
    else if (c && !lastClock)
      master();
    if (q != State) WriteQ(q);
    State = q;
    lastClock = c;
  }
  bool LoadDefault() const { return FLoadDefault; }

 private:
  bool FEdgeClocked;
  bool FLoadDefault;
};

// Plain RS flip-flop: "S", "R"; "R" wins.
class TBTRSFF : public TBTFlipFlop {
 public:
  enum : int32_t { InS, InR };
  TBTRSFF();
  void Step() override;
};

// RS flip-flop transparent while "C1" is high.
class TBTRSFFZ : public TBTFlipFlop {
 public:
  enum : int32_t { InS, InC, InR };
  TBTRSFFZ();
  void Step() override;
};

// D latch, transparent while "C1" is high.
class TBTDFFZ : public TBTFlipFlop {
 public:
  enum : int32_t { InD, InC };
  TBTDFFZ();
  void Step() override;
};

// A master-slave flip-flop with a one-bit master: a run starts with both stages at the level a
// file without state loads, and the master is retained under "Qinternal".
class TBTMasterSlaveFF : public TBTFlipFlop {
 public:
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  bool StateInternal = false;
  bool LastClock = false;

 protected:
  using TBTFlipFlop::TBTFlipFlop;
};

// Master-slave RS flip-flop: the master takes "1S"/"1R" at the rising clock edge, the slave
// the master at the falling edge.
class TBTRSFFF : public TBTMasterSlaveFF {
 public:
  enum : int32_t { InNotS, InS, InC, InR, InNotR };
  TBTRSFFF();
  void Step() override;
};

// Master-slave JK flip-flop.
class TBTJKFF : public TBTFlipFlop {
 public:
  enum : int32_t { InNotS, InJ, InC, InK, InNotR };
  TBTJKFF();
  void Step() override;
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  bool MasterJ = false;
  bool MasterK = false;
  bool LastClock = false;
};

// Master-slave D flip-flop.
class TBTDFFF : public TBTMasterSlaveFF {
 public:
  enum : int32_t { InNotS, InD, InC, InNotR };
  TBTDFFF();
  void Step() override;
};

void RegisterFlipFlopClasses();
