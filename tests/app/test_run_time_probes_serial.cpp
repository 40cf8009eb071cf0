// The serial devices' probes for the tables over every device class during a run.
#include "tests/app/run_time_probes.h"

void AddSerialProbes(TProbeMakers&) {}
