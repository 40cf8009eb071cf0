#pragma once
// The components that record onto plotting elements: the X-Y recorder (a point on each falling
// edge of "|Add"), the pen plotter (steers the pen every cycle) and the value table (a row of
// formatted channel values on each falling edge of "|Add"). The elements draw, scale, export
// and print; the components only read their inputs and call them. What they recorded goes on
// through a change of settings during the run.
#include <cstdint>

#include "components/panel_link/front_link.h"
#include "editor/sheet_hooks.h"
#include "panel_instruments/pen_plotter.h"
#include "panel_instruments/value_table.h"
#include "panel_instruments/xy_recorder.h"

class TBTXY : public TBTFrontOf<TFPXY>, public IRunRecording {
 public:
  TBTXY();
  void Paint(TCanvas& canvas) override;
  // A record with three inputs gets the reset input it lacked.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  // Draws the points added since the last tick and moves the pen marker.
  void TimerTick() override;
  void Step() override;
  void SimStart() override;
  // The points of the last cycles are drawn, which no display tick follows.
  void SimStop() override;
  void NameInputPins() override;
  // The element's point at the current inputs; also the element's "= ADD" hotkey.
  void AddPoint();

 protected:
  bool PinCountsValid() const override;
  void SetUpElement(TFPXY& element) override;

 private:
  bool FLastAdd = false, FLastRst = false;
};

class TBTStiftplotter : public TBTFrontOf<TStiftplotter>, public IRunRecording {
 public:
  TBTStiftplotter();
  void Paint(TCanvas& canvas) override;
  void TimerTick() override;
  void Step() override;
  void SimStart() override;
  // The drawing stays on the paper after a run (the base would clear it as at a start).
  void SimStop() override {}
  void NameInputPins() override;

 private:
  bool FLastRst = true;
};

class TBTTabelle : public TBTFrontOf<TTabelle>, public IRunRecording {
 public:
  TBTTabelle();
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void Step() override;
  void SimStart() override;
  // The logged rows stay after a run, to be exported (the base would clear them as at a
  // start); those of the last cycles are shown.
  void SimStop() override;
  // The display tick shows the rows logged since the last one.
  void TimerTick() override;
  void NameInputPins() override;
  // Logs one row of the channel inputs with the time; nothing once the table is full. The
  // element's grid turns it into texts outside the cycle.
  void AddRow();

 protected:
  bool PinCountsValid() const override;
  void SetUpElement(TTabelle& element) override;

 private:
  int32_t Channels() const { return InputCount - 2; }
  bool FLastAdd = false;
};

void RegisterPlotterComponentClasses();
