#pragma once
// Helpers for reading a circuit: the test point shows the value of its net on the sheet, the
// range check compares a value with two limits, the jump target receives a jump's value.
#include <QString>
#include <cstdint>

#include "core/library_component.h"

class TBTJump;

class TBTTestpunkt : public TBTLibrary {
 public:
  TBTTestpunkt();
  void Paint(TCanvas& canvas) override;
  TRect GetBounds() override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

  Extended Value = 0;
  Extended ShownValue = 0;

 private:
  bool ShowsValue() const;
};

class TBTRangeCheck : public TBTLibrary {
 public:
  enum TInput : int32_t { XH, X, XL };
  enum TOutput : int32_t { OL, OK, OH };

  TBTRangeCheck();
  void Paint(TCanvas& canvas) override;
  void Step() override;
};

class TBTJumpTarget : public TBTLibrary {
 public:
  TBTJumpTarget();
  void Create() override;
  QString GetTypeCaption() override;
  void NameOutputPins() override;
  void Paint(TCanvas& canvas) override;
  TRect GetBounds() override;
  int32_t EditProperties() override;
  void SimStart() override;
  void Step() override;

  TBTJump* Source = nullptr;
};

void RegisterCircuitUtilityClasses();
