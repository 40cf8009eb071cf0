/*
 * Gathers the registration functions of the digital logic families behind one function. A single
 * call to RegisterLogicClasses registers the component classes of all twelve families shown here,
 * each family through its own function.
 */
#include "components/logic/register_logic.h"

#include "components/logic/arithmetic.h"
#include "components/logic/clocks.h"
#include "components/logic/counters.h"
#include "components/logic/dde_components.h"
#include "components/logic/flip_flops.h"
#include "components/logic/gates.h"
#include "components/logic/i2c_master.h"
#include "components/logic/memories.h"
#include "components/logic/multiplexers.h"
#include "components/logic/registers.h"
#include "components/logic/shift_registers.h"
#include "components/logic/timing.h"

void RegisterLogicClasses() {
  RegisterGateClasses();
  RegisterFlipFlopClasses();
  RegisterMultiplexerClasses();
  RegisterArithmeticClasses();
  RegisterCounterClasses();
  RegisterRegisterClasses();
  RegisterShiftRegisterClasses();
  RegisterClockClasses();
  RegisterTimingClasses();
  RegisterMemoryClasses();
  RegisterI2CClasses();
  RegisterDdeClasses();
}
