/*
 * Gathers the registration functions of every instrument header here and calls them together, so
 * each display and instrument element class of this folder becomes known under its stored name.
 */
#include "panel_instruments/register_instruments.h"

#include "panel_instruments/bars.h"
#include "panel_instruments/counter_display.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/seven_segment.h"
#include "panel_instruments/ascii_display.h"
#include "panel_instruments/clocks.h"
#include "panel_instruments/media_player.h"
#include "panel_instruments/projector.h"
#include "panel_instruments/time_switches.h"
#include "panel_instruments/oscilloscope.h"
#include "panel_instruments/analyser.h"
#include "panel_instruments/xy_recorder.h"
#include "panel_instruments/value_table.h"
#include "panel_instruments/pen_plotter.h"

// Each call registers one group; for example RegisterSevenSegmentClasses registers T7Segment under
// the name T7Segment.
void RegisterPanelInstrumentClasses() {
  RegisterLedClasses();
  RegisterSevenSegmentClasses();
  RegisterNumericDisplayClasses();
  RegisterCounterDisplayClasses();
  RegisterBarClasses();
  RegisterMeterClasses();
  RegisterDecorationClasses();
  RegisterAsciiDisplayClasses();
  RegisterRecorderClasses();
  RegisterTimeSwitchClasses();
  RegisterClockFaceClasses();
  RegisterMediaPlayerClasses();
  RegisterProjectorClasses();
  RegisterOscilloscopeClasses();
  RegisterAnalyserClasses();
  RegisterXyRecorderClasses();
  RegisterValueTableClasses();
  RegisterPenPlotterClasses();
}
