#include "components/services/register_services.h"

#include "components/services/recorder.h"
#include "components/services/user_library.h"
#include "components/services/program_start.h"
#include "components/services/circuit_utilities.h"

void RegisterServiceClasses() {
  RegisterRecorderClasses();
  RegisterUserLibraryClasses();
  RegisterProgramStartClasses();
  RegisterCircuitUtilityClasses();
#include "components/services/sound.h"

void RegisterServiceClasses() {
  RegisterRecorderClasses();
  RegisterSoundClasses();
}
