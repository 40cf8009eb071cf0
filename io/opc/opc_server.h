#pragma once
// The OPC Data Access 2.0 calls the client makes, as an interface: the host's COM and registry
// services create server objects; a server adds and removes groups and browses its item IDs;
// a group adds items and reads and writes them synchronously. Linux has no COM, so the host
// installed by default lists no server and refuses every server with a clear message; tests
// install a fake host.
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

// A server that cannot be found, reached or created; the message is the system's error text in
// the current language.
class EOPCError : public std::runtime_error {
 public:
  explicit EOPCError(const QString& message);
};

// Values the client passes, as the published interfaces number them.
inline constexpr uint16_t VT_EMPTY = 0;
inline constexpr uint16_t VT_BSTR = 8;
enum TOPCDataSource : uint8_t { OPC_DS_CACHE = 1, OPC_DS_DEVICE = 2 };
enum TOPCBrowseType : uint8_t { OPC_BRANCH = 1, OPC_LEAF = 2, OPC_FLAT = 3 };
inline constexpr uint32_t OPC_ANY_ACCESS = 0;

// IOPCItemMgt and IOPCSyncIO of one group.
class IOPCGroup {
 public:
  virtual ~IOPCGroup() = default;
  // AddItems with one item definition; false (handle and type untouched) when refused.
  virtual bool AddItem(const QString& accessPath, const QString& itemID, bool active,
                       uint32_t clientHandle, uint16_t requestedType, uint32_t& serverHandle,
                       uint16_t& canonicalType) = 0;
  // Read of one item; false leaves text and quality as they were.
  virtual bool Read(TOPCDataSource source, uint32_t serverHandle, QString& valueText,
                    uint16_t& quality) = 0;
  // Write of one item as a string variant.
  virtual bool Write(uint32_t serverHandle, const QString& value) = 0;
};

struct TOPCGroupRequest {
  QString Name;
  bool Active = true;
  uint32_t RequestedUpdateRate = 0;
  uint32_t ClientHandle = 0;
  bool TimeBias = false;  // none passed
  float PercentDeadband = 0;
  uint32_t LocaleID = 0;
};

// IOPCServer and IOPCBrowseServerAddressSpace of one server object.
class IOPCServer {
 public:
  virtual ~IOPCServer() = default;
  // The new group (none when refused) and its server handle.
  virtual std::shared_ptr<IOPCGroup> AddGroup(const TOPCGroupRequest& request,
                                              uint32_t& groupHandle) = 0;
  virtual void RemoveGroup(uint32_t groupHandle, bool force) = 0;
  // BrowseOPCItemIDs, then every ID the string enumerator's Next hands out.
  virtual QStringList BrowseOPCItemIDs(TOPCBrowseType type, const QString& filter,
                                       uint16_t dataTypeFilter, uint32_t accessRights) = 0;
};

// One key of the class registrations (HKEY_CLASSES_ROOT) as the server list reads it.
struct TOPCClassKey {
  QString Name;
  QString Description;  // default value; empty when unreadable
  bool HasOPC = false;  // has a subkey "OPC"
  QString Vendor;       // default value of "OPC\Vendor"; empty when missing
};

// COM, DCOM and the registry of a computer.
class TOPCHost {
 public:
  virtual ~TOPCHost() = default;
  virtual void CoInitializeSecurity() = 0;
  // Throws EOPCError for an unknown ProgID.
  virtual QUuid CLSIDFromProgID(const QString& progID) = 0;
  // The server object of the class on this computer (empty host) or on the named host.
  // Throws EOPCError when the host cannot be reached or the server refuses.
  virtual std::shared_ptr<IOPCServer> CreateServer(const QUuid& clsid, const QString& host) = 0;
  // The class registration keys of this computer (empty machine) or of "\\name"; false when
  // the registry cannot be opened or read there.
  virtual bool ReadClassKeys(const QString& machine, std::vector<TOPCClassKey>& keys) = 0;
};

// The host every OPC call goes through: the installed one, else the platform's own.
TOPCHost& OPCHost();
// Installs a host (none restores the platform's); returns the previous installed one.
TOPCHost* InstallOPCHost(TOPCHost* host);
// "OPC servers cannot be reached on this computer", in the current language.
QString OPCUnreachableText();

struct TOPCServerInfo {
  QString ProgID;
  QUuid CLSID;
  QString Description;
  QString Vendor;
};

// The OPC servers registered on a host, sorted by ProgID, each ProgID and CLSID once.
class TOPCServerList {
 public:
  QString Host;
  std::vector<TOPCServerInfo> Servers;
  bool RegistryOpened = false;

  void Refresh();
  void Add(const QString& progID, const QUuid& clsid, const QString& vendor,
           const QString& description);
  QStringList ProgIDs() const;
};

// The server object for a ProgID on a host, created as the client and its dialog need it.
std::shared_ptr<IOPCServer> ConnectOPCServer(const QString& progID, const QString& host);
