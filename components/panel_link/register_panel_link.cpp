/*
 * Gathers the registration functions of all panel-link component files into one entry point.
 */
#include "components/panel_link/register_panel_link.h"

#include "components/panel_link/adjusters.h"
#include "components/panel_link/display_components.h"
#include "components/panel_link/gestures.h"
#include "components/panel_link/hex_selector.h"
#include "components/panel_link/lists.h"
#include "components/panel_link/meter_component.h"
#include "components/panel_link/panel_keys.h"
#include "components/panel_link/switches.h"
#include "components/panel_link/ascii_display.h"
#include "components/panel_link/numeric_input.h"
#include "components/panel_link/yt_recorder.h"
#include "components/panel_link/time_components.h"
#include "components/panel_link/media_components.h"
#include "components/panel_link/instrument_components.h"
#include "components/panel_link/plotter_components.h"
#include "panel/inputs/register_inputs.h"

// Calls each registration function in a fixed order, starting with the panel input element
// classes. Each call adds the classes named in its own file to the class registry, so components
// can later be created by class name.
void RegisterPanelLinkClasses() {
  RegisterPanelInputClasses();
  RegisterSwitchClasses();
  RegisterAdjusterClasses();
  RegisterHexSelectorClasses();
  RegisterGestureClasses();
  RegisterListClasses();
  RegisterPanelKeyClasses();
  RegisterDisplayComponentClasses();
  RegisterMeterComponentClasses();
  RegisterAsciiDisplayComponentClasses();
  RegisterNumericInputClasses();
  RegisterYtRecorderClasses();
  RegisterTimeComponentClasses();
  RegisterMediaComponentClasses();
  RegisterInstrumentComponentClasses();
  RegisterPlotterComponentClasses();
}
