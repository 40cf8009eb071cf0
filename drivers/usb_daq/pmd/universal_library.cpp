#include "drivers/usb_daq/pmd/universal_library.h"

#include "platform/dynlib.h"

namespace ul {
namespace {

TVendorLibrary& Library() {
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

bool Load() { return Library().Load(); }
bool Loaded() { return Library().Loaded(); }
void Unload() { Library().Unload(); }

}  // namespace ul
