#pragma once
// The transfer elements PT1 (first-order lag), PT2 (second-order lag) and DT1 (differentiating
// first-order lag), integrated in real time; gain, time constant and damping arrive on inputs.
#include "components/analog/control_base.h"

class TBTPT1 : public TBTSampled {
 public:
  enum : int32_t { InX, InP, InInvT1, InRST };
  enum : int32_t { OutY };

  TBTPT1();
  void Step() override;
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  Extended LagState = 0;  // y before the gain

 private:
  // State and output to zero.
  void Clear();
};

class TBTPT2 : public TBTSampled {
 public:
  enum : int32_t { InX, InP, InInvT, InD, InRST };
  enum : int32_t { OutY };

  TBTPT2();
  void Step() override;
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  Extended RateState = 0;  // v = tau y'
  Extended LagState = 0;   // y

 private:
  // State and output to zero.
  void Clear();
};

class TBTDT1 : public TBTSampled {
 public:
  enum : int32_t { InX, InKD, InT1 };
  enum : int32_t { OutY };

  TBTDT1();
  void Step() override;
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  Extended OutState = 0;
  Extended LastFiltered = 0;
  TFilter Filter;  // not part of the record: a DT1 read from a file starts with the defaults

 protected:
  void AddRows(TPropScrollbox& props, TControlDialogTexts& texts) override;
  void ApplyRows(const TControlDialogTexts& texts) override;
};

void RegisterTransferElementClasses();
