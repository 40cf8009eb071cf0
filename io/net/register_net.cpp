#include "io/net/register_net.h"

#include <algorithm>

#include "editor/main_window.h"
#include "io/net/modbus_link.h"
#include "io/net/raw_link.h"
#include "io/net/remote_panel.h"
#include "io/net/value_link.h"

namespace {

void ActivateNetServers() {
  Servers().SetActive(true);
  PureServers().SetActive(true);
}

// Nothing outlives the main window, not even after a run that was never stopped.
void FreeNetCommunication() {
  PureServers().Clear();
  for (TRawKind kind : RawKinds) PureClients(kind).Clear();
  Servers().Clear();
  Clients().Clear();
}

void DeactivateNetServers() {
  PureServers().SetActive(false);
  Servers().SetActive(false);
  FreeNetCommunication();
}

// Adds the hook unless the main window's list already holds it.
void AddHook(std::vector<std::function<void()>>& hooks, void (*hook)()) {
  const bool present = std::any_of(hooks.begin(), hooks.end(), [hook](const auto& f) {
    const auto* target = f.template target<void (*)()>();
    return target && *target == hook;
  });
  if (!present) hooks.push_back(hook);
}

}  // namespace

void RegisterNetClasses() {
  RegisterValueLinkClasses();
  RegisterRawLinkClasses();
  RegisterModbusClasses();
  RegisterRemotePanelClasses();
  AddHook(MainWindowHooks.ActivateServers, ActivateNetServers);
  AddHook(MainWindowHooks.FreeCommunication, FreeNetCommunication);
  AddHook(MainWindowHooks.DeactivateServers, DeactivateNetServers);
}
