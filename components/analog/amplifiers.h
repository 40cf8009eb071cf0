#pragma once
// Value-shaping stages computed on every step: the limiter, the amplifier with gain and offset
// inputs, and the gain and offset stages whose constant is set in their dialogs.
#include "components/analog/analog_base.h"

// Clamps "IN" to "LiL" .. "LiH" while "EN" is high and reports clipping on "ClpL" / "ClpH".
class TBTLimiter : public TBTAnalog {
 public:
  enum : int32_t { InEN, InIN, InLiH, InLiL };
  enum : int32_t { OutClpL, OutClpH, OutA };

  TBTLimiter();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
};

// "Out" = "Off" + "In" x "A", each clamped to its range.
class TBTVerstaerker : public TBTAnalog {
 public:
  enum : int32_t { InIn, InA, InOff };
  enum : int32_t { OutOut };

  TBTVerstaerker();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
};

class TBTGain : public TBTNumberSetting {
 public:
  enum : int32_t { InX };
  enum : int32_t { OutY };
  TBTGain();
  QString GetTypeCaption() override;
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  // The factor as the body shows it.
  QString ValueText() const;

  Extended Factor = 1;
};

class TBTOffset : public TBTNumberSetting {
 public:
  enum : int32_t { InX };
  enum : int32_t { OutY };
  TBTOffset();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  // The offset as the body shows it: "+" before values of 0 and above.
  QString ValueText() const;

  Extended OffsetValue = 0;
};

void RegisterAmplifierClasses();
