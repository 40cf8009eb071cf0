#pragma once
// P, PI, PD and PID controllers: the output from the control error e = X+ - X- and gains that
// arrive on inputs, so that they can be changed during a run.
#include "components/analog/control_base.h"
#include "core/stored_fields.h"

class TBT_P_Regler : public TBTControl {
 public:
  enum : int32_t { InXPlus, InXMinus, InKP };
  enum : int32_t { OutY };

  TBT_P_Regler();
  void Step() override;
};

// The output limits and their dialog rows, shared by PI, PD and PID.
class TBTLimitedController : public TBTStoredFields<TBTSampled, TBTLimitedController> {
 public:
  Extended UpperLimit = 0;
  Extended LowerLimit = 0;

  void Create() override;
  // The limits follow the sampled settings: lower, then upper.
  auto StoredFields() { return std::tie(LowerLimit, UpperLimit); }

 protected:
  using TBTStoredFields::TBTStoredFields;
  // Upper limit first, then the lower one, which wins when the two are crossed.
  Extended Clamp(Extended v) const {
    if (v > UpperLimit) v = UpperLimit;
    if (v < LowerLimit) v = LowerLimit;
    return v;
  }
  void AddRows(TPropScrollbox& props, TControlDialogTexts& texts) override;
};

// The integral, its initial value (stored after the limits, with its dialog rows) and its
// retained state, shared by PI and PID.
class TBTIntegratingController
    : public TBTStoredFields<TBTLimitedController, TBTIntegratingController> {
 public:
  auto StoredFields() { return std::tie(InitValue); }
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  Extended Integral = 0;
  Extended InitValue = 0;

 protected:
  using TBTStoredFields::TBTStoredFields;
  void AddRows(TPropScrollbox& props, TControlDialogTexts& texts) override;
};

class TBT_PI_Regler : public TBTIntegratingController {
 public:
  enum : int32_t { InXPlus, InXMinus, InKP, InKI, InRST };
  enum : int32_t { OutY };

  TBT_PI_Regler();
  void Step() override;
  void SimStart() override;
};

// The derivative of the filtered control error, its filter stored after the base's settings;
// shared by PD and PID.
template <class TBase>
class TBTDerivativeController
    : public TBTStoredFields<TBTFilteredDerivative<TBase>, TBTDerivativeController<TBase>> {
  using TStored = TBTStoredFields<TBTFilteredDerivative<TBase>, TBTDerivativeController<TBase>>;

 public:
  auto StoredFields() { return std::tuple(TOwnRecord{this->Filter}); }

 protected:
  using TStored::TStored;
};

class TBT_PD_Regler : public TBTDerivativeController<TBTLimitedController> {
 public:
  enum : int32_t { InXPlus, InXMinus, InKP, InKD };
  enum : int32_t { OutY };

  TBT_PD_Regler();
  void Step() override;
  void SimStart() override;
};

class TBT_PID_Regler : public TBTDerivativeController<TBTIntegratingController> {
 public:
  enum : int32_t { InXPlus, InXMinus, InKP, InKI, InKD, InRST };
  enum : int32_t { OutY };

  TBT_PID_Regler();
  void Step() override;
  // Run start and stop: the integral back to its initial value and the time reference, the
  // derivative's memory and the filter restarted, so that the first computation of a run
  // measures its time from the run's start.
  void SimStart() override;
};

void RegisterControllerClasses();
