/*
 * Reaches OPC servers through a replaceable TOPCHost. OPCHost returns the host set by
 * InstallOPCHost or, while none is set, a built-in one that throws EOPCError on class lookup and
 * server creation and reports no registry. ConnectOPCServer and TOPCServerList look up OPCHost on
 * each call, so installing a host changes both at once. Add keeps the server list free of
 * duplicates and sorted by ProgID without regard to case.
 */
#include "io/opc/opc_server.h"

#include <algorithm>

#include "core/globals.h"

EOPCError::EOPCError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString OPCUnreachableText() {
  return Lang3("OPC-Server sind auf diesem Rechner nicht erreichbar (kein COM/DCOM unter Linux).",
               "OPC servers cannot be reached on this computer (no COM/DCOM on Linux).",
               "Les serveurs OPC ne sont pas accessibles sur cet ordinateur (pas de COM/DCOM "
               "sous Linux).");
}

namespace {

// Linux: no registry, no COM; every server is out of reach.
class TUnreachableOPCHost : public TOPCHost {
 public:
  void CoInitializeSecurity() override {}
  QUuid CLSIDFromProgID(const QString&) override { throw EOPCError(OPCUnreachableText()); }
  std::shared_ptr<IOPCServer> CreateServer(const QUuid&, const QString&) override {
    throw EOPCError(OPCUnreachableText());
  }
  // False means the registry could not be opened; Refresh then leaves the list empty.
  bool ReadClassKeys(const QString&, std::vector<TOPCClassKey>& keys) override {
    keys.clear();
    return false;
  }
};

// Null until InstallOPCHost sets a host.
TOPCHost* Installed = nullptr;

}  // namespace

TOPCHost& OPCHost() {
  static TUnreachableOPCHost platform;
  return Installed ? *Installed : platform;
}

// The previous host is returned so a caller can put it back; passing null returns to the built-in
// host.
TOPCHost* InstallOPCHost(TOPCHost* host) {
  TOPCHost* previous = Installed;
  Installed = host;
  return previous;
}

std::shared_ptr<IOPCServer> ConnectOPCServer(const QString& progID, const QString& host) {
  TOPCHost& com = OPCHost();
  const QUuid clsid = com.CLSIDFromProgID(progID);
  auto server = com.CreateServer(clsid, host);
  // A null server is treated as unreachable too, so callers get a server or an exception.
  if (!server) throw EOPCError(OPCUnreachableText());
  return server;
}

void TOPCServerList::Refresh() {
  // Cleared first, so a failed refresh leaves an empty list rather than the old host's servers.
  Servers.clear();
  std::vector<TOPCClassKey> keys;
  TOPCHost& com = OPCHost();
  // A remote registry is reached by the computer's UNC name.
  const QString machine =
      Host.isEmpty() || Host.startsWith(QLatin1Char('\\')) ? Host : QStringLiteral("\\\\") + Host;
  RegistryOpened = com.ReadClassKeys(machine, keys);
  if (!RegistryOpened) return;
  for (const TOPCClassKey& key : keys) {
    if (key.Name.isEmpty() || !key.HasOPC) continue;
    try {
      Add(key.Name, com.CLSIDFromProgID(key.Name), key.Vendor, key.Description);
    } catch (const EOPCError&) {
      // a key that names no class is no server
    }
  }
}

void TOPCServerList::Add(const QString& progID, const QUuid& clsid, const QString& vendor,
                         const QString& description) {
  // A second key with the same CLSID or with the same ProgID in another case is dropped; the first
  // one stays.
  for (const TOPCServerInfo& s : Servers)
    if (s.CLSID == clsid || s.ProgID.compare(progID, Qt::CaseInsensitive) == 0) return;
  // Every insertion goes through this search, so the list stays ordered by ProgID without regard
  // to case.
  const auto at = std::lower_bound(Servers.begin(), Servers.end(), progID,
                                   [](const TOPCServerInfo& s, const QString& id) {
                                     return s.ProgID.compare(id, Qt::CaseInsensitive) < 0;
                                   });
  Servers.insert(at, TOPCServerInfo{progID, clsid, description, vendor});
}

QStringList TOPCServerList::ProgIDs() const {
  QStringList ids;
  for (const TOPCServerInfo& s : Servers) ids << s.ProgID;
  return ids;
}
