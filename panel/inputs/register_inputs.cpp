/*
 * Registers the thirteen operator input classes, each under a string spelled exactly as its own
 * class name.
 */
#include "panel/inputs/register_inputs.h"

#include "panel/inputs/entries.h"
#include "panel/inputs/gesture_inputs.h"
#include "panel/inputs/lists.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"
#include "panel/inputs/switch.h"

// The fixed-range variants TDSlider and TDPoti get entries of their own beside their bases TSlider
// and TPoti, so each is registered under its own name.
void RegisterPanelInputClasses() {
  RegisterElementClass<TSchalter>(QStringLiteral("TSchalter"));
  RegisterElementClass<TSlider>(QStringLiteral("TSlider"));
  RegisterElementClass<TDSlider>(QStringLiteral("TDSlider"));
  RegisterElementClass<TNumEingabe>(QStringLiteral("TNumEingabe"));
  RegisterElementClass<TFP_Str_Edit>(QStringLiteral("TFP_Str_Edit"));
  RegisterElementClass<THexInput>(QStringLiteral("THexInput"));
  RegisterElementClass<TFPJoystick>(QStringLiteral("TFPJoystick"));
  RegisterElementClass<TFPRaendel>(QStringLiteral("TFPRaendel"));
  RegisterElementClass<TTastatur>(QStringLiteral("TTastatur"));
  RegisterElementClass<TSetliste>(QStringLiteral("TSetliste"));
  RegisterElementClass<TAuswahlliste>(QStringLiteral("TAuswahlliste"));
  RegisterElementClass<TPoti>(QStringLiteral("TPoti"));
  RegisterElementClass<TDPoti>(QStringLiteral("TDPoti"));
}
