/*
 * Carries DDE-style conversations between programs over two transports. The loopback transport
 * links a conversation to a service registered in this same process. The D-Bus transport gives
 * each service its own session-bus connection and reaches other programs' services through method
 * calls and a Changed signal. Server conversations register the program's service on whichever
 * transport DdeTransport returns, answer Request from their items' text, and push each new item
 * text through ItemChanged to advised links. Client conversations open a link, keep their attached
 * items' text current through Request and Advise, and learn through OnClose that the service has
 * gone. The D-Bus transport also registers each service on the loopback, so the program's own
 * clients reach it without a bus call.
 */
#include "core/dde.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// Used for incoming method calls, error reply names and the Changed signal; DdeBusName joins
// kBusPrefix to an escaped service name.
const QString kInterface = QStringLiteral("org.kalvoran.DDE");
const QString kBusPrefix = QStringLiteral("org.kalvoran.DDE.");
// Limit for a blocking Request to another program; a reply that has not arrived by then makes
// Request fail.
constexpr int kCallTimeoutMs = 2000;

// Characters outside `keep` as "_" and two hex digits per UTF-8 byte.
QString Escape(const QString& text, bool allowDash) {
  // Only ASCII letters, digits after the first byte and, if allowed, "-" pass through; "_" itself
  // is escaped, so the output cannot be mistaken for another input. Example: "a b" gives "a_20b".
  QString out;
  const QByteArray utf8 = text.toUtf8();
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    // Bytes from 0x80 up are negative as char; the cast to uint8_t below still gives two hex
    // digits, so "é" becomes "_C3_A9".
    const char c = utf8[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    // Only DdeBusName passes allowDash; object paths and connection names escape "-" too.
    if (letter || (digit && i > 0) || (allowDash && c == '-'))
      out += QLatin1Char(c);
    else
      out += QStringLiteral("_%1").arg(uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
  }
  return out;
}

// The services every conversation reaches: this program's server topics.
std::vector<TDdeServerConv*>& ServerConvs() {
  // Each TDdeServerConv adds itself when constructed and removes itself when destroyed;
  // SetDdeTransport walks this list to move every server.
  static std::vector<TDdeServerConv*> convs;
  return convs;
}

// ---- loopback ----

class TLoopbackTransport;

// A client link to a service in the same process; Request and Poke look the service up on every
// call, so once it is unregistered they return false or do nothing.
class TLoopbackLink : public TDdeLink {
 public:
  TLoopbackLink(TLoopbackTransport& transport, QString service, QString topic);
  ~TLoopbackLink() override;
  bool Request(const QString& item, QString& text) override;
  bool Advise(const QString& item) override;
  void Unadvise(const QString& item) override { FAdvised.remove(item); }
  void Poke(const QString& item, const QString& text) override;

  TLoopbackTransport& FTransport;
  QString FService;
  QString FTopic;
  // Items whose changes ItemChanged passes on to OnChange.
  QSet<QString> FAdvised;
};

class TLoopbackTransport : public TDdeTransport {
 public:
  bool RegisterService(const QString& service, IDdeService* handler) override {
    // A second registration under the same name is refused, and the first handler stays.
    if (FServices.count(service)) return false;
    FServices[service] = handler;
    return true;
  }
  void UnregisterService(const QString& service) override {
    FServices.erase(service);
    // Closing may free links: work on a copy.
    const std::vector<TLoopbackLink*> links = FLinks;
    // Each link to the service gets OnClose, but stays alive and in FLinks until its owner frees
    // it.
    for (TLoopbackLink* l : links)
      if (l->FService == service && l->OnClose) l->OnClose();
  }
  void ItemChanged(const QString& service, const QString& topic, const QString& item,
                   const QString& text) override {
    const std::vector<TLoopbackLink*> links = FLinks;
    // Only links to the same service and topic that advised this item are told.
    for (TLoopbackLink* l : links)
      if (l->FService == service && l->FTopic == topic && l->FAdvised.contains(item) &&
          l->OnChange)
        l->OnChange(item, text);
  }
  std::unique_ptr<TDdeLink> Connect(const QString& service, const QString& topic) override {
    // Only the service must exist; the topic is not checked, so a wrong topic shows up later as
    // failing Requests.
    if (!Find(service)) return nullptr;
    return std::make_unique<TLoopbackLink>(*this, service, topic);
  }
  IDdeService* Find(const QString& service) const {
    const auto it = FServices.find(service);
    return it == FServices.end() ? nullptr : it->second;
  }

  std::map<QString, IDdeService*> FServices;
  std::vector<TLoopbackLink*> FLinks;
};

TLoopbackLink::TLoopbackLink(TLoopbackTransport& transport, QString service, QString topic)
    : FTransport(transport), FService(std::move(service)), FTopic(std::move(topic)) {
  // The link registers itself and holds the transport by reference, so the transport must outlive
  // it.
  FTransport.FLinks.push_back(this);
}

TLoopbackLink::~TLoopbackLink() {
  auto& links = FTransport.FLinks;
  links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

bool TLoopbackLink::Request(const QString& item, QString& text) {
  IDdeService* s = FTransport.Find(FService);
  return s && s->Request(FTopic, item, text);
}

// An item the service cannot answer is not advised; the value read here is dropped.
bool TLoopbackLink::Advise(const QString& item) {
  QString text;
  if (!Request(item, text)) return false;
  FAdvised.insert(item);
  return true;
}

void TLoopbackLink::Poke(const QString& item, const QString& text) {
  if (IDdeService* s = FTransport.Find(FService)) s->Poke(FTopic, item, text);
}

// ---- D-Bus ----

// Answers the calls of other programs to one of this program's services.
class TDBusServiceObject : public QDBusVirtualObject {
 public:
  // The handler is not owned here. The object is registered at "/" with SubPath, so calls to every
  // topic path below reach it.
  explicit TDBusServiceObject(IDdeService* handler) : FHandler(handler) {}

  // The same description is returned for every path.
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kalvoran.DDE\">"
        "<method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"text\" type=\"s\" direction=\"out\"/></method>"
        "<method name=\"Advise\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"text\" type=\"s\" direction=\"out\"/></method>"
        "<method name=\"Poke\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"text\" type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"Changed\"><arg name=\"item\" type=\"s\"/>"
        "<arg name=\"text\" type=\"s\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Signals and other interfaces are left unhandled by returning false.
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kInterface)
      return false;
    const QList<QVariant> args = message.arguments();
    const QString topic = PathTopics.value(message.path(), QString());
    // Checked apart from the lookup, because the default value cannot tell an unknown path from a
    // topic with an empty name.
    const bool knownTopic = PathTopics.contains(message.path());
    const QString member = message.member();
    // Advise gets the same answer as Request: the caller subscribes itself to the Changed signal.
    if ((member == QLatin1String("Request") || member == QLatin1String("Advise")) &&
        args.size() == 1) {
      QString text;
      if (knownTopic && FHandler->Request(topic, args[0].toString(), text))
        connection.send(message.createReply(text));
      else
        connection.send(message.createErrorReply(kInterface + QStringLiteral(".UnknownItem"),
                                                 QStringLiteral("No such topic or item")));
      return true;
    }
    if (member == QLatin1String("Poke") && args.size() == 2) {
      // TDdeServerConv::Poke returns false for everything, so with that handler every Poke gets
      // PokeRefused.
      if (knownTopic && FHandler->Poke(topic, args[0].toString(), args[1].toString()))
        connection.send(message.createReply());
      else
        connection.send(message.createErrorReply(kInterface + QStringLiteral(".PokeRefused"),
                                                 QStringLiteral("The item cannot be written")));
      return true;
    }
    // Any other member, or a known one with the wrong argument count, gets the standard
    // UnknownMethod error; returning true marks the message handled.
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error."
                                                             "UnknownMethod"),
                                             QStringLiteral("Unknown method")));
    return true;
  }

  IDdeService* FHandler;
  QHash<QString, QString> PathTopics;  // object path -> topic, filled as topics are served
};

class TDBusLink : public QObject, public TDdeLink {
  Q_OBJECT

 public:
  // The watcher fires OnClose when the peer's bus name is unregistered.
  TDBusLink(const QString& busName, const QString& path)
      : FBus(QDBusConnection::sessionBus()), FBusName(busName), FPath(path),
        FWatcher(busName, FBus, QDBusServiceWatcher::WatchForUnregistration) {
    QObject::connect(&FWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
      if (OnClose) OnClose();
    });
  }
  ~TDBusLink() override {
    // The Changed match is removed only if Advise managed to add it.
    if (FConnected)
      FBus.disconnect(FBusName, FPath, kInterface, QStringLiteral("Changed"), this,
                      SLOT(Changed(QString, QString)));
  }

  bool Request(const QString& item, QString& text) override {
    QDBusMessage call =
        QDBusMessage::createMethodCall(FBusName, FPath, kInterface, QStringLiteral("Request"));
    call << item;
    // Waits up to kCallTimeoutMs. An error, a timeout or an empty reply returns false and leaves
    // text unchanged.
    const QDBusMessage reply = FBus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    text = reply.arguments().first().toString();
    return true;
  }
  bool Advise(const QString& item) override {
    QString text;
    if (!Request(item, text)) return false;
    // Changed is subscribed once per link. Which items reach OnChange is filtered by FAdvised in
    // Changed.
    if (!FConnected)
      FConnected = FBus.connect(FBusName, FPath, kInterface, QStringLiteral("Changed"), this,
                                SLOT(Changed(QString, QString)));
    // The item is recorded even when the subscription failed, and then Advise returns false.
    FAdvised.insert(item);
    return FConnected;
  }
  void Unadvise(const QString& item) override { FAdvised.remove(item); }
  void Poke(const QString& item, const QString& text) override {
    QDBusMessage call =
        QDBusMessage::createMethodCall(FBusName, FPath, kInterface, QStringLiteral("Poke"));
    call << item << text;
    // Sent without waiting for a reply, so a refusal by the other program is never seen.
    FBus.send(call);
  }

 public Q_SLOTS:
  void Changed(const QString& item, const QString& text);

 private:
  QDBusConnection FBus;
  QString FBusName;
  QString FPath;
  QDBusServiceWatcher FWatcher;
  QSet<QString> FAdvised;
  bool FConnected = false;
};

void TDBusLink::Changed(const QString& item, const QString& text) {
  if (FAdvised.contains(item) && OnChange) OnChange(item, text);
}

// One connection per service, so that each holds its own bus name and object tree.
class TDBusTransport : public TDdeTransport {
 public:
  ~TDBusTransport() override {
    // Works on a copy, since UnregisterService erases from FServices.
    const auto names = FServices;
    for (auto it = names.begin(); it != names.end(); ++it) UnregisterService(it.key());
  }
  bool RegisterService(const QString& service, IDdeService* handler) override {
    if (FServices.contains(service)) return false;
    const QString connectionName = QStringLiteral("kalvoran-dde-") + Escape(service, false);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    auto object = std::make_unique<TDBusServiceObject>(handler);
    if (!bus.isConnected() || !bus.registerService(DdeBusName(service)) ||
        !bus.registerVirtualObject(QStringLiteral("/"), object.get(),
                                   QDBusConnection::SubPath)) {
      // Dropping the connection also drops any bus name or object it got before the failure.
      QDBusConnection::disconnectFromBus(connectionName);
      return false;
    }
    FServices.insert(service, {connectionName, std::move(object)});
    // Lets Connect from this program reach the handler directly.
    LoopbackDdeTransport().RegisterService(service, handler);
    return true;
  }
  void UnregisterService(const QString& service) override {
    auto it = FServices.find(service);
    if (it == FServices.end()) return;
    QDBusConnection bus(it->ConnectionName);
    bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    bus.unregisterService(DdeBusName(service));
    QDBusConnection::disconnectFromBus(it->ConnectionName);
    FServices.erase(it);
    LoopbackDdeTransport().UnregisterService(service);
  }
  void ItemChanged(const QString& service, const QString& topic, const QString& item,
                   const QString& text) override {
    auto it = FServices.find(service);
    if (it == FServices.end()) return;
    // Local links are told first; the path is then recorded, so later calls to it are answered for
    // this topic.
    LoopbackDdeTransport().ItemChanged(service, topic, item, text);
    const QString path = DdeObjectPath(topic);
    it->Object->PathTopics.insert(path, topic);
    QDBusMessage signal = QDBusMessage::createSignal(path, kInterface, QStringLiteral("Changed"));
    signal << item << text;
    QDBusConnection(it->ConnectionName).send(signal);
  }
  // This program's own services are reached directly: a blocking call over the bus would
  // wait for the answer that this same thread has to give.
  std::unique_ptr<TDdeLink> Connect(const QString& service, const QString& topic) override {
    if (FServices.contains(service)) return LoopbackDdeTransport().Connect(service, topic);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return nullptr;
    const QString name = DdeBusName(service);
    // A name nobody holds on the bus gives no link, like the loopback's Connect.
    if (!bus.interface()->isServiceRegistered(name).value()) return nullptr;
    return std::make_unique<TDBusLink>(name, DdeObjectPath(topic));
  }

  // A topic becomes known to the object of its service when its conversation registers.
  void ServeTopic(const QString& service, const QString& topic) {
    auto it = FServices.find(service);
    if (it != FServices.end()) it->Object->PathTopics.insert(DdeObjectPath(topic), topic);
  }

 private:
  struct TService {
    QString ConnectionName;
    std::shared_ptr<TDBusServiceObject> Object;
    TService() = default;
    TService(QString name, std::unique_ptr<TDBusServiceObject> object)
        : ConnectionName(std::move(name)), Object(std::move(object)) {}
  };
  QHash<QString, TService> FServices;
};

// Set by SetDdeTransport; null selects DefaultTransport.
TDdeTransport* ChosenTransport = nullptr;

TDdeTransport& DefaultTransport() {
  // Built once, on first use. Without an application object or a session bus, the loopback serves
  // for the rest of the run.
  static std::unique_ptr<TDdeTransport> bus = NewDBusDdeTransport();
  return bus ? *bus : LoopbackDdeTransport();
}

}  // namespace

// ---- transports ----

TDdeTransport& LoopbackDdeTransport() {
  static TLoopbackTransport loopback;
  return loopback;
}

std::unique_ptr<TDdeTransport> NewDBusDdeTransport() {
  if (!QCoreApplication::instance() || !QDBusConnection::sessionBus().isConnected())
    return nullptr;
  return std::make_unique<TDBusTransport>();
}

TDdeTransport& DdeTransport() { return ChosenTransport ? *ChosenTransport : DefaultTransport(); }

void SetDdeTransport(TDdeTransport* transport) {
  // Every server leaves the old transport and registers on the new one; nullptr goes back to the
  // default.
  for (TDdeServerConv* c : ServerConvs()) c->Unregister();
  ChosenTransport = transport;
  for (TDdeServerConv* c : ServerConvs()) c->Register();
}

QString DdeBusName(const QString& service) {
  // An empty service name becomes "_"; a dash is kept, so "my-app" is appended as it is.
  return kBusPrefix + (service.isEmpty() ? QStringLiteral("_") : Escape(service, true));
}

QString DdeObjectPath(const QString& topic) {
  // An empty topic maps to "/", where the service object itself is registered; "Data 1" gives
  // "/Data_201".
  return topic.isEmpty() ? QStringLiteral("/") : QLatin1Char('/') + Escape(topic, false);
}

QString DdeServiceName() {
  const QString path =
      QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  const QString name = QFileInfo(path).completeBaseName();
  // The executable's complete base name, or a fixed fallback when there is no application object
  // or the name is empty.
  return name.isEmpty() ? QStringLiteral("kalvoran40") : name;
}

// ---- client conversation and items ----

TDdeClientConv::~TDdeClientConv() {
  // Works on a copy, because SetConversation(nullptr) detaches each item from FItems.
  const std::vector<TDdeClientItem*> items = FItems;
  for (TDdeClientItem* i : items) i->SetConversation(nullptr);
}

bool TDdeClientConv::OpenLink(const QString& service, const QString& topic) {
  // Any old link is dropped first. Service and topic are kept even when Connect fails.
  CloseLink();
  FService = service;
  FTopic = topic;
  FLink = DdeTransport().Connect(service, topic);
  FClosed = false;
  if (!FLink) return false;
  // A change is copied into every attached item with that item name.
  FLink->OnChange = [this](const QString& item, const QString& text) {
    for (TDdeClientItem* i : FItems)
      if (i->FItem == item) i->FText = text;
  };
  // LinkClosed only marks the conversation closed and tells the owner; the link is not freed
  // inside its own callback.
  FLink->OnClose = [this] { LinkClosed(); };
  // Items attached before the link existed are advised now.
  for (TDdeClientItem* i : FItems) StartAdvise(i);
  return true;
}

void TDdeClientConv::CloseLink() { FLink.reset(); }

void TDdeClientConv::LinkClosed() {
  // The link may not be freed from inside its own notification.
  FClosed = true;
  if (OnClose) OnClose(this);
}

// Returns true whenever a link exists, whatever the service does with the value.
bool TDdeClientConv::PokeData(const QString& item, const QString& text) {
  if (!FLink) return false;
  FLink->Poke(item, text);
  return true;
}

void TDdeClientConv::Attach(TDdeClientItem* item) {
  // Attaching an item twice has no effect.
  if (std::find(FItems.begin(), FItems.end(), item) == FItems.end()) FItems.push_back(item);
}

void TDdeClientConv::Detach(TDdeClientItem* item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
}

void TDdeClientConv::StartAdvise(TDdeClientItem* item) {
  // Without a link or an item name nothing happens. OpenLink or SetDdeItem advises the item later.
  if (!FLink || item->FItem.isEmpty()) return;
  QString text;
  // The current value is fetched at once; Advise then requests it a second time.
  if (FLink->Request(item->FItem, text)) item->FText = text;
  FLink->Advise(item->FItem);
}

TDdeClientItem::~TDdeClientItem() { SetConversation(nullptr); }

// Detaching first keeps the item in at most one conversation's list.
void TDdeClientItem::SetConversation(TDdeClientConv* conv) {
  if (FConv) FConv->Detach(this);
  FConv = conv;
  if (FConv) FConv->Attach(this);
}

void TDdeClientItem::SetDdeItem(const QString& item) {
  FItem = item;
  if (FConv) FConv->StartAdvise(this);
}

// ---- server conversation and items ----

TDdeServerConv::TDdeServerConv(const QString& topic) : FTopic(topic) {
  // If the transport refuses the service name, Register leaves FTransport null, and Changed then
  // sends nothing.
  ServerConvs().push_back(this);
  Register();
}

TDdeServerConv::~TDdeServerConv() {
  // Items forget the conversation, so their destructors do not detach from a freed object.
  for (TDdeServerItem* i : FItems) i->FConv = nullptr;
  Unregister();
  auto& convs = ServerConvs();
  convs.erase(std::remove(convs.begin(), convs.end(), this), convs.end());
}

void TDdeServerConv::Register() {
  TDdeTransport& t = DdeTransport();
  if (!t.RegisterService(DdeServiceName(), this)) return;
  FTransport = &t;
  // Only the D-Bus transport maps topic paths to topics; the loopback passes the topic with each
  // call.
  if (auto* bus = dynamic_cast<TDBusTransport*>(&t)) bus->ServeTopic(DdeServiceName(), FTopic);
}

void TDdeServerConv::Unregister() {
  if (FTransport) FTransport->UnregisterService(DdeServiceName());
  FTransport = nullptr;
}

// The first item with that name wins.
TDdeServerItem* TDdeServerConv::FindItem(const QString& name) const {
  for (TDdeServerItem* i : FItems)
    if (i->FName == name) return i;
  return nullptr;
}

bool TDdeServerConv::Request(const QString& topic, const QString& item, QString& text) {
  // Requests for any other topic are refused, so the transport can try no other handler.
  if (topic != FTopic) return false;
  const TDdeServerItem* i = FindItem(item);
  if (!i) return false;
  text = i->FText;
  return true;
}

// The circuit's published values are read-only for other programs.
bool TDdeServerConv::Poke(const QString&, const QString&, const QString&) { return false; }

// Unlike the client side, duplicates are not checked; SetServerConv detaches first, so one item is
// not added twice that way.
void TDdeServerConv::Attach(TDdeServerItem* item) { FItems.push_back(item); }

void TDdeServerConv::Detach(TDdeServerItem* item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
}

void TDdeServerConv::Changed(const TDdeServerItem& item) {
  // The transport sends the change to advised local links and, on D-Bus, as the Changed signal on
  // the topic's path.
  if (FTransport) FTransport->ItemChanged(DdeServiceName(), FTopic, item.FName, item.FText);
}

TDdeServerItem::~TDdeServerItem() { SetServerConv(nullptr); }

void TDdeServerItem::SetServerConv(TDdeServerConv* conv) {
  if (FConv) FConv->Detach(this);
  FConv = conv;
  if (FConv) FConv->Attach(this);
}

void TDdeServerItem::SetText(const QString& text) {
  // Setting the same text again sends no notification.
  if (text == FText) return;
  FText = text;
  if (FConv) FConv->Changed(*this);
}

#include "dde.moc"
