#include "components/services/register_services.h"

#include "components/services/recorder.h"
#include "components/services/sound.h"

void RegisterServiceClasses() {
  RegisterRecorderClasses();
  RegisterSoundClasses();
}
