#pragma once
// The list and keyboard components: the ASCII keyboard (code bits and key-held flag every
// cycle, the field cleared on a falling "/CLR"), the set list (index and text of the chosen
// settings file every cycle) and the selection list (the chosen index as bits or as a number,
// and its text, on change).
#include "components/panel_link/front_link.h"
#include "panel/inputs/lists.h"

class TBTTastatur : public TBTFrontOf<TTastatur> {
 public:
  TBTTastatur();
  void NameOutputPins() override;
  void SimStart() override;
  void Step() override;
  void Paint(TCanvas& canvas) override;

 private:
  bool FClearLevel = true;  // "/CLR" in the previous cycle
};

class TBTSetliste : public TBTFrontOf<TSetliste> {
 public:
  enum : int32_t { OutText, OutIndex };
  TBTSetliste();
  void PrepareRun() override;
  void Step() override;
  void Paint(TCanvas& canvas) override;
};

class TBTAuswahlliste : public TBTFrontOf<TAuswahlliste> {
 public:
  enum : int32_t { OutText, OutIndex };  // the index, or its bits from D(n-2) down
  TBTAuswahlliste();
  void NameOutputPins() override;
  void SimStart() override;
  void SimStop() override;
  void Step() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  // Digital mode: the fewest data outputs (at least 2) whose bits cover every entry's index.
  // During a run the pins cannot change; the change then waits for the run's end.
  void AdjustOutputCount();
  bool AnalogMode() const { return OutputCount == 2; }

 protected:
  void SetUpElement(TAuswahlliste& element) override;
  bool PinCountsValid() const override { return InputCount == 0 && OutputCount >= 2; }

 private:
  int32_t FWritten = -1;
  bool FAdjustPending = false;
};

void RegisterListClasses();
