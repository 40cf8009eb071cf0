/*
 * Binds the hidapi functions into one table that Hid() hands out, through a library object that
 * fills each pointer from the symbol of the same name. BindHidLibrary loads the library and then
 * calls hid_init, releasing it again when that call reports failure. UnbindHidLibrary calls
 * hid_exit before releasing it.
 */
#include "platform/hid_library.h"

#include "platform/dynlib.h"

namespace {

// Filled by the library object below; Hid() returns a reference to this same table, so callers see
// binding and release without fetching it again.
THidFunctions Functions;

TVendorLibrary& HidLibrary() {
  // A function-local static, so the library object is built on the first call and pairs each
  // symbol name with the table slot it fills.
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

bool HidAvailable() { return HidLibrary().Loaded(); }

void BindHidLibrary() {
  if (HidLibrary().Loaded()) return;
  // Init runs only when Load succeeded; any nonzero result from hid_init releases the library, so
  // HidAvailable then reports false.
  if (HidLibrary().Load() && Functions.Init() != 0) HidLibrary().Unload();
}

void UnbindHidLibrary() {
  if (!HidLibrary().Loaded()) return;
  // hid_exit is called while the library is still loaded, because the call goes through the bound
  // table.
  Functions.Exit();
  HidLibrary().Unload();
}
