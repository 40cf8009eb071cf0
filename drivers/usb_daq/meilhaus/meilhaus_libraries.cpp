/*
 * Builds each Meilhaus binding once, on first call, as a function-local static that names its DLL
 * and pairs every exported name with the pointer it fills. The card bindings and the counter
 * bindings are separate objects, even where they name the same file, and each lists only its own
 * entries. So the counter pointers are filled only through CounterLibrary, and the card entries
 * only through the card functions. The unload functions reach the same statics that the cards use.
 */
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"

namespace meilhaus {

TVendorLibrary& ME4000Library() {
  // Every caller gets this one object, so the card and its ports share its loaded state.
  static TVendorLibrary library(QStringLiteral("ME4000.dll"),
                                {{"me4000AISingle", &me4000AISingle},
                                 {"me4000AIDigitToVolt", &me4000AIDigitToVolt},
                                 {"me4000AOVoltToDigit", &me4000AOVoltToDigit},
                                 {"me4000AOSingle", &me4000AOSingle},
                                 {"me4000DIOConfig", &me4000DIOConfig},
                                 {"me4000DIOGetByte", &me4000DIOGetByte},
                                 {"me4000DIOSetByte", &me4000DIOSetByte}});
  return library;
}

TVendorLibrary& ME8100Library() {
  static TVendorLibrary library(QStringLiteral("ME8100.dll"),
                                {{"me8100EnableInt", &me8100EnableInt},
                                 {"me8100DisableInt", &me8100DisableInt},
                                 {"me8100DIGetWord", &me8100DIGetWord},
                                 {"me8100DOSetWord", &me8100DOSetWord},
                                 {"me8100SetSinkSourceMode", &me8100SetSinkSourceMode},
                                 {"me8100DIOSetTristateON", &me8100DIOSetTristateON},
                                 {"me8100DIOSetTristateOFF", &me8100DIOSetTristateOFF}});
  return library;
}

TVendorLibrary& ME1000Library() {
  static TVendorLibrary library(QStringLiteral("ME1000.dll"),
                                {{"me1000DIGetLong", &me1000DIGetLong},
                                 {"me1000DOSetLong", &me1000DOSetLong},
                                 {"me1000DIOSetPortDirection", &me1000DIOSetPortDirection}});
  return library;
}

TVendorLibrary& ME1400Library() {
  static TVendorLibrary library(QStringLiteral("ME1400.dll"),
                                {{"me1400EnableInt", &me1400EnableInt},
                                 {"me1400DisableInt", &me1400DisableInt},
                                 {"me1400DIOSetPortDirection", &me1400DIOSetPortDirection},
                                 {"me1400DIGetByte", &me1400DIGetByte},
                                 {"me1400DOSetByte", &me1400DOSetByte}});
  return library;
}

TVendorLibrary& ME9xLibrary() {
  // The one DLL serves the ME-94, ME-95 and ME-96, so the entries of all three kinds are bound
  // together and the port chooses by kind which one to call.
  static TVendorLibrary library(QStringLiteral("ME9x_32.dll"),
                                {{"me94DisableInt", &me94DisableInt},
                                 {"me96DisableInt", &me96DisableInt},
                                 {"me94DIGetByte", &me94DIGetByte},
                                 {"me96DIGetByte", &me96DIGetByte},
                                 {"me95DOSetByte", &me95DOSetByte},
                                 {"me96DOSetByte", &me96DOSetByte}});
  return library;
}

TVendorLibrary& ME630Library() {
  static TVendorLibrary library(QStringLiteral("ME630.dll"),
                                {{"_me630DIGetTTLByte", &_me630DIGetTTLByte},
                                 {"_me630DIGetOptoByte", &_me630DIGetOptoByte},
                                 {"_me630DOSetRelayWord", &_me630DOSetRelayWord},
                                 {"_me630DIGetRelayWord", &_me630DIGetRelayWord}});
  return library;
}

// The counter entries go into slot 0, 1 or 2 of CounterWrite and CounterRead. A kind index then
// selects both the binding and the entries it fills. Only the ME-1400 binding also fills
// me1400CntInitSrc.
TVendorLibrary* CounterLibrary(int kind) {
  static TVendorLibrary me1400(QStringLiteral("ME1400.dll"),
                               {{"me1400CntWrite", &CounterWrite[0]},
                                {"me1400CntRead", &CounterRead[0]},
                                {"me1400CntInitSrc", &me1400CntInitSrc}});
  static TVendorLibrary me4000(QStringLiteral("ME4000.dll"),
                               {{"me4000CntWrite", &CounterWrite[1]},
                                {"me4000CntRead", &CounterRead[1]}});
  static TVendorLibrary me8100(QStringLiteral("ME8100.dll"),
                               {{"me8100CntWrite", &CounterWrite[2]},
                                {"me8100CntRead", &CounterRead[2]}});
  // The table order must match the slots above: kind 1 gives the ME4000 binding, whose entries
  // land in CounterWrite[1] and CounterRead[1].
  static TVendorLibrary* const kinds[kCounterKinds] = {&me1400, &me4000, &me8100};
  // Kind -1 or 3 falls outside the table and gets nullptr, so a caller must check the result
  // before loading.
  return kind >= 0 && kind < kCounterKinds ? kinds[kind] : nullptr;
}

// Only the card bindings are unloaded here; a counter binding of the same file is a separate
// object and is not touched.
void UnloadME4000() { ME4000Library().Unload(); }
void UnloadME8100() { ME8100Library().Unload(); }
void UnloadME1400() { ME1400Library().Unload(); }
void UnloadME9x() { ME9xLibrary().Unload(); }
void UnloadME630() { ME630Library().Unload(); }

}  // namespace meilhaus
