/*
 * Registers the analog library by calling the registration function of each of its thirteen groups
 * in turn, from amplifiers to transfer elements. It keeps no state of its own.
 */
#include "components/analog/register_analog.h"

#include "components/analog/amplifiers.h"
#include "components/analog/analog_multiplexers.h"
#include "components/analog/arithmetic.h"
#include "components/analog/controllers.h"
#include "components/analog/converters.h"
#include "components/analog/correction_table.h"
#include "components/analog/formula_component.h"
#include "components/analog/generators.h"
#include "components/analog/integrator.h"
#include "components/analog/math_functions.h"
#include "components/analog/mean_value.h"
#include "components/analog/switching.h"
#include "components/analog/transfer_elements.h"

// A new group needs its header included above and its call added here, or this function never
// registers it.
void RegisterAnalogClasses() {
  RegisterAmplifierClasses();
  RegisterAnalogMultiplexerClasses();
  RegisterAnalogArithmeticClasses();
  RegisterControllerClasses();
  RegisterConverterClasses();
  RegisterCorrectionTableClasses();
  RegisterFormulaClasses();
  RegisterGeneratorClasses();
  RegisterIntegratorClasses();
  RegisterMathFunctionClasses();
  RegisterMeanValueClasses();
  RegisterSwitchingClasses();
  RegisterTransferElementClasses();
}
