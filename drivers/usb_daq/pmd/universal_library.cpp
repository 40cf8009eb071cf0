/*
 * Binds the Universal Library's exports to the ul function pointers on first use, and lets callers
 * load and free the library.
 */
#include "drivers/usb_daq/pmd/universal_library.h"

#include "platform/dynlib.h"

namespace ul {
namespace {

TVendorLibrary& UniversalLibrary() {
  // Built once, on the first call. Each entry pairs an export name with the pointer it fills, so a
  // function added to the header is bound only once it is listed here.
  static TVendorLibrary library(QStringLiteral("cbw32.dll"),
                                {{"cbSetConfig", &cbSetConfig},
                                 {"cbAIn", &cbAIn},
                                 {"cbAOut", &cbAOut},
                                 {"cbDBitIn", &cbDBitIn},
                                 {"cbDBitOut", &cbDBitOut},
                                 {"cbDConfigBit", &cbDConfigBit},
                                 {"cbDConfigPort", &cbDConfigPort},
                                 {"cbDIn", &cbDIn},
                                 {"cbDOut", &cbDOut},
                                 {"cbCLoad32", &cbCLoad32},
                                 {"cbCIn32", &cbCIn32},
                                 {"cbTIn", &cbTIn},
                                 {"cbToEngUnits", &cbToEngUnits},
                                 {"cbFromEngUnits", &cbFromEngUnits}});
  return library;
}

}  // namespace

// All three go through the one static library object, so Loaded and Unload see what Load did.
bool Load() { return UniversalLibrary().Load(); }
bool Loaded() { return UniversalLibrary().Loaded(); }
void Unload() { UniversalLibrary().Unload(); }

}  // namespace ul
