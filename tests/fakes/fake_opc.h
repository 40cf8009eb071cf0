#pragma once
// A computer with OPC servers, for the OPC client's tests: registered classes, servers with
// item IDs and values, and a log of every call in the order the client made it. Installing it
// replaces the platform's host until it goes away.
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <map>
#include <memory>
#include <vector>

#include "io/opc/opc_server.h"

class TFakeOPCHost : public TOPCHost {
 public:
  // Log lines: "CoInitializeSecurity", "CLSIDFromProgID <id>", "CreateServer <id> <host>",
  // "AddGroup <name> active=1 rate=500 client=0 bias=0 deadband=0 locale=0",
  // "RemoveGroup <handle> force=0", "AddItems path=<p> <id> active=1 client=0 type=0",
  // "Read cache <id>", "Write <id> <text>", "Browse flat * 0 0", "ReadClassKeys <machine>".
  QStringList Log;
  // Item values by ID, shared by every server; a read of an ID not listed fails.
  std::map<QString, QString> Values;
  // The item values of the servers on one computer (by host name), instead of Values.
  std::map<QString, std::map<QString, QString>> HostValues;
  // What each ProgID's server lists when browsed, in order.
  std::map<QString, QStringList> BrowseIDs;
  // The class registration keys and which names resolve to which class.
  std::vector<TOPCClassKey> Keys;
  std::map<QString, QUuid> Classes;
  bool RegistryOpens = true;
  QSet<QString> UnreachableHosts;
  int32_t Servers = 0;  // server objects created

  TFakeOPCHost() : FPrevious(InstallOPCHost(this)) {}
  ~TFakeOPCHost() override { InstallOPCHost(FPrevious); }
  TFakeOPCHost(const TFakeOPCHost&) = delete;
  TFakeOPCHost& operator=(const TFakeOPCHost&) = delete;

  // A server class under progID with a new class id; returns the id.
  QUuid AddServer(const QString& progID, const QStringList& items = {}) {
    const QUuid id = QUuid::createUuid();
    Classes[progID] = id;
    BrowseIDs[progID] = items;
    return id;
  }
  // The log lines that begin with prefix.
  QStringList Calls(const QString& prefix) const {
    return Log.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
  }

  void CoInitializeSecurity() override { Log << QStringLiteral("CoInitializeSecurity"); }

  QUuid CLSIDFromProgID(const QString& progID) override {
    Log << QStringLiteral("CLSIDFromProgID ") + progID;
    const auto it = Classes.find(progID);
    if (it == Classes.end()) throw EOPCError(QStringLiteral("Invalid class string"));
    return it->second;
  }

  std::shared_ptr<IOPCServer> CreateServer(const QUuid& clsid, const QString& host) override {
    QString progID;
    for (const auto& [id, uuid] : Classes)
      if (uuid == clsid) progID = id;
    Log << QStringLiteral("CreateServer ") + progID + QLatin1Char(' ') + host;
    if (UnreachableHosts.contains(host)) throw EOPCError(QStringLiteral("RPC server unavailable"));
    ++Servers;
    return std::make_shared<TServer>(*this, progID, host);
  }

  bool ReadClassKeys(const QString& machine, std::vector<TOPCClassKey>& keys) override {
    Log << QStringLiteral("ReadClassKeys ") + machine;
    if (!RegistryOpens) return false;
    keys = Keys;
    return true;
  }

 private:
  // The item values of the servers on `machine`.
  std::map<QString, QString>& ValuesOn(const QString& machine) {
    const auto it = HostValues.find(machine);
    return it == HostValues.end() ? Values : it->second;
  }

  class TGroup : public IOPCGroup {
   public:
    TGroup(TFakeOPCHost& host, const QString& machine)
        : FHost(host), FValues(host.ValuesOn(machine)) {}
    bool AddItem(const QString& accessPath, const QString& itemID, bool active,
                 uint32_t clientHandle, uint16_t requestedType, uint32_t& serverHandle,
                 uint16_t& canonicalType) override {
      FHost.Log << QStringLiteral("AddItems path=%1 %2 active=%3 client=%4 type=%5")
                       .arg(accessPath, itemID)
                       .arg(int(active))
                       .arg(clientHandle)
                       .arg(requestedType);
      FIDs.push_back(itemID);
      serverHandle = uint32_t(FIDs.size()) + 100;
      canonicalType = VT_BSTR;
      return true;
    }
    bool Read(TOPCDataSource source, uint32_t serverHandle, QString& valueText,
              uint16_t& quality) override {
      const QString id = IdOf(serverHandle);
      FHost.Log << QStringLiteral("Read %1 %2")
                       .arg(source == OPC_DS_CACHE ? QStringLiteral("cache") : QStringLiteral("device"), id);
      const auto it = FValues.find(id);
      if (it == FValues.end()) return false;
      valueText = it->second;
      quality = 0xC0;
      return true;
    }
    bool Write(uint32_t serverHandle, const QString& value) override {
      const QString id = IdOf(serverHandle);
      FHost.Log << QStringLiteral("Write ") + id + QLatin1Char(' ') + value;
      FValues[id] = value;
      return true;
    }

   private:
    QString IdOf(uint32_t handle) const {
      const size_t i = size_t(handle) - 101;
      return i < FIDs.size() ? FIDs[i] : QStringLiteral("?");
    }
    TFakeOPCHost& FHost;
    std::map<QString, QString>& FValues;
    std::vector<QString> FIDs;
  };

  class TServer : public IOPCServer {
   public:
    TServer(TFakeOPCHost& host, const QString& progID, const QString& machine)
        : FHost(host), FProgID(progID), FMachine(machine) {}
    std::shared_ptr<IOPCGroup> AddGroup(const TOPCGroupRequest& r, uint32_t& groupHandle) override {
      FHost.Log << QStringLiteral("AddGroup %1 active=%2 rate=%3 client=%4 bias=%5 deadband=%6 locale=%7")
                       .arg(r.Name)
                       .arg(int(r.Active))
                       .arg(r.RequestedUpdateRate)
                       .arg(r.ClientHandle)
                       .arg(int(r.TimeBias))
                       .arg(double(r.PercentDeadband))
                       .arg(r.LocaleID);
      groupHandle = ++FGroups;
      return std::make_shared<TGroup>(FHost, FMachine);
    }
    void RemoveGroup(uint32_t groupHandle, bool force) override {
      FHost.Log << QStringLiteral("RemoveGroup %1 force=%2").arg(groupHandle).arg(int(force));
    }
    QStringList BrowseOPCItemIDs(TOPCBrowseType type, const QString& filter, uint16_t dataType,
                                 uint32_t access) override {
      FHost.Log << QStringLiteral("Browse %1 %2 %3 %4")
                       .arg(type == OPC_FLAT ? QStringLiteral("flat") : QStringLiteral("tree"), filter)
                       .arg(dataType)
                       .arg(access);
      return FHost.BrowseIDs[FProgID];
    }

   private:
    TFakeOPCHost& FHost;
    QString FProgID;
    QString FMachine;
    uint32_t FGroups = 0;
  };

  TOPCHost* FPrevious;
};
