#include "components/services/register_services.h"

#include "components/services/email.h"
#include "components/services/file_components.h"
#include "components/services/recorder.h"

void RegisterServiceClasses() {
  RegisterRecorderClasses();
  RegisterFileClasses();
  RegisterEmailClasses();
}
