#include "io/net/register_net.h"

#include "editor/main_window.h"
#include "io/net/modbus_link.h"
#include "io/net/raw_link.h"
#include "io/net/remote_panel.h"
#include "io/net/value_link.h"

void RegisterNetClasses() {
  RegisterValueLinkClasses();
  RegisterRawLinkClasses();
  RegisterModbusClasses();
  RegisterRemotePanelClasses();
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  MainWindowHooks.ActivateServers.push_back([] {
    Servers().SetActive(true);
    PureServers().SetActive(true);
  });
  // Nothing outlives the main window, not even after a run that was never stopped.
  MainWindowHooks.FreeCommunication.push_back([] {
    PureServers().Clear();
    PureClients().Clear();
    Servers().Clear();
    Clients().Clear();
  });
  MainWindowHooks.DeactivateServers.push_back([] {
    PureServers().SetActive(false);
    PureServers().Clear();
    PureClients().Clear();
    Servers().SetActive(false);
    Servers().Clear();
    Clients().Clear();
  });
}
