/*
 * Registers the service components' classes by calling each group's registration function in a
 * fixed order: data recorder, user library, program start, circuit utilities, sound, file and
 * e-mail.
 */
#include "components/services/register_services.h"

#include "components/services/circuit_utilities.h"
#include "components/services/email.h"
#include "components/services/file_components.h"
#include "components/services/program_start.h"
#include "components/services/recorder.h"
#include "components/services/sound.h"
#include "components/services/user_library.h"

void RegisterServiceClasses() {
  RegisterDataRecorderClasses();
  RegisterUserLibraryClasses();
  RegisterProgramStartClasses();
  RegisterCircuitUtilityClasses();
  RegisterSoundClasses();
  RegisterFileClasses();
  RegisterEmailClasses();
}
