#pragma once
// The Meilhaus libraries, one binding each with its own handle: "ME4000.dll" (ME-4600),
// "ME1000.dll", "ME1400.dll", "ME8100.dll" (digital port cards), "ME9x_32.dll" (ME-94/95/96),
// "ME630.dll", and the 8254 counter entries of "ME1400.dll", "ME4000.dll" and "ME8100.dll" bound
// apart from the cards'. The card number is passed first. Callers ignore the returned codes and
// take the result argument, which they preset, so a card that answers nothing reads 0.
#include <cstdint>

#include "platform/dynlib.h"

namespace meilhaus {

// "ME4000.dll", the ME-4600 card.
inline int (*me4000AISingle)(int card, int channel, int range, int mode, int trigger,
                             int triggerEdge, int timeout, int16_t* digit) = nullptr;
inline int (*me4000AIDigitToVolt)(int16_t digit, int range, double* volts) = nullptr;
inline int (*me4000AOVoltToDigit)(double volts, int16_t* digit) = nullptr;
inline int (*me4000AOSingle)(int card, int channel, int mode, int trigger, int timeout,
                             int16_t digit) = nullptr;
inline int (*me4000DIOConfig)(int card, int port, int direction) = nullptr;
inline int (*me4000DIOGetByte)(int card, int port, uint8_t* value) = nullptr;
inline int (*me4000DIOSetByte)(int card, int port, uint8_t value) = nullptr;

// "ME8100.dll"; the interrupt entries are bound, never called.
inline int (*me8100EnableInt)(int card) = nullptr;
inline int (*me8100DisableInt)(int card) = nullptr;
inline int (*me8100DIGetWord)(int card, int port, int32_t* value) = nullptr;
inline int (*me8100DOSetWord)(int card, int port, uint16_t value) = nullptr;
inline int (*me8100SetSinkSourceMode)(int card, int port, int mode) = nullptr;
inline int (*me8100DIOSetTristateON)(int card, int port) = nullptr;
inline int (*me8100DIOSetTristateOFF)(int card, int port) = nullptr;

// "ME1000.dll".
inline int (*me1000DIGetLong)(int card, int port, uint32_t* value) = nullptr;
inline int (*me1000DOSetLong)(int card, int port, uint32_t value) = nullptr;
inline int (*me1000DIOSetPortDirection)(int card, int port, int direction) = nullptr;

// "ME1400.dll"; the interrupt entries are bound, never called.
inline int (*me1400EnableInt)(int card) = nullptr;
inline int (*me1400DisableInt)(int card) = nullptr;
inline int (*me1400DIOSetPortDirection)(int card, int port, int direction) = nullptr;
inline int (*me1400DIGetByte)(int card, int port, int32_t* value) = nullptr;
inline int (*me1400DOSetByte)(int card, int port, uint8_t value) = nullptr;

// "ME9x_32.dll".
inline int (*me94DisableInt)(int card) = nullptr;
inline int (*me96DisableInt)(int card) = nullptr;
inline int (*me94DIGetByte)(int card, int port, int32_t* value) = nullptr;
inline int (*me96DIGetByte)(int card, int port, int32_t* value) = nullptr;
inline int (*me95DOSetByte)(int card, int port, uint8_t value) = nullptr;
inline int (*me96DOSetByte)(int card, int port, uint8_t value) = nullptr;

// "ME630.dll".
inline int (*_me630DIGetTTLByte)(int card, int32_t* value) = nullptr;
inline int (*_me630DIGetOptoByte)(int card, int32_t* value) = nullptr;
inline int (*_me630DOSetRelayWord)(int card, uint16_t value) = nullptr;
inline int (*_me630DIGetRelayWord)(int card, uint16_t* value) = nullptr;

// The 8254 counters, by card kind (0 ME-1400, 1 ME-4600, 2 ME-8100): the write and read entries
// share their form across the kinds; only the ME-1400 chooses a clock source.
inline constexpr int kCounterKinds = 3;
using TCounterWrite = int (*)(int card, int counter, int mode, uint16_t value);
using TCounterRead = int (*)(int card, int counter, int32_t* count);
inline TCounterWrite CounterWrite[kCounterKinds] = {};
inline TCounterRead CounterRead[kCounterKinds] = {};
inline int (*me1400CntInitSrc)(int card, int counter, int source) = nullptr;

TVendorLibrary& ME4000Library();
TVendorLibrary& ME8100Library();
TVendorLibrary& ME1000Library();
TVendorLibrary& ME1400Library();
TVendorLibrary& ME9xLibrary();
TVendorLibrary& ME630Library();
// The counter binding of a card kind; nullptr for a kind outside the table.
TVendorLibrary* CounterLibrary(int kind);

// The unloaders registered with the device classes; the ME-1000 and counter bindings stay.
void UnloadME4000();
void UnloadME8100();
void UnloadME1400();
void UnloadME9x();
void UnloadME630();

}  // namespace meilhaus
