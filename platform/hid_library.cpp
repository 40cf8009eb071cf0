#include "platform/hid_library.h"

#include "platform/dynlib.h"

namespace {

THidFunctions Functions;

TVendorLibrary& Library() {
  static TVendorLibrary library(QStringLiteral("libhidapi-hidraw.so.0"),
                                {{"hid_init", &Functions.Init},
                                 {"hid_exit", &Functions.Exit},
                                 {"hid_enumerate", &Functions.Enumerate},
                                 {"hid_free_enumeration", &Functions.FreeEnumeration},
                                 {"hid_open_path", &Functions.OpenPath},
                                 {"hid_close", &Functions.Close},
                                 {"hid_read_timeout", &Functions.ReadTimeout},
                                 {"hid_write", &Functions.Write},
                                 {"hid_send_feature_report", &Functions.SendFeatureReport},
                                 {"hid_get_product_string", &Functions.GetProductString}});
  return library;
}

}  // namespace

const THidFunctions& Hid() { return Functions; }

bool HidAvailable() { return Library().Loaded(); }

void BindHidLibrary() {
  if (Library().Loaded()) return;
  if (Library().Load() && Functions.Init() != 0) Library().Unload();
}

void UnbindHidLibrary() {
  if (!Library().Loaded()) return;
  Functions.Exit();
  Library().Unload();
}
