#pragma once
// Dynamic data exchange with other programs. A program offers services; the topics of a
// service hold items, named texts that other programs request, are advised of when they
// change, and poke. Conversations run over a transport: the session D-Bus (a bus name per
// service, the topic as object path, the item as argument, so that any D-Bus program can take
// part), or an in-process loopback.
//
// On the bus, service S is the bus name "org.kalvoran.DDE." + S and topic T the object path
// "/" + T (characters a name cannot hold written as "_" and two hex digits per UTF-8 byte).
// The interface "org.kalvoran.DDE" has the methods Request(s item) -> s, Advise(s item) -> s
// (the current text; changes then come as the signal Changed(s item, s text) on the topic's
// path) and Poke(s item, s text).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TPlatine;

// What a program offers under one service name.
class IDdeService {
 public:
  virtual ~IDdeService() = default;
  // The item's text; false when the topic or item does not exist.
  virtual bool Request(const QString& topic, const QString& item, QString& text) = 0;
  // False when the write is refused.
  virtual bool Poke(const QString& topic, const QString& item, const QString& text) = 0;
};

// The client end of one conversation with a service and topic.
class TDdeLink {
 public:
  virtual ~TDdeLink() = default;
  virtual bool Request(const QString& item, QString& text) = 0;
  // Changes of the item then arrive through OnChange.
  virtual bool Advise(const QString& item) = 0;
  virtual void Unadvise(const QString& item) = 0;
  // Sent without waiting for the result.
  virtual void Poke(const QString& item, const QString& text) = 0;
  std::function<void(const QString& item, const QString& text)> OnChange;
  std::function<void()> OnClose;  // the service went away
};

class TDdeTransport {
 public:
  virtual ~TDdeTransport() = default;
  // False when the name is taken or the transport is not available.
  virtual bool RegisterService(const QString& service, IDdeService* handler) = 0;
  virtual void UnregisterService(const QString& service) = 0;
  // Tells the clients advised of the item of one of this program's services.
  virtual void ItemChanged(const QString& service, const QString& topic, const QString& item,
                           const QString& text) = 0;
  // nullptr when the service cannot be reached.
  virtual std::unique_ptr<TDdeLink> Connect(const QString& service, const QString& topic) = 0;
};

// The transport conversations use: the session bus when one is there, else the loopback.
TDdeTransport& DdeTransport();
// Puts conversations on another transport (nullptr: back to the default); this program's
// services move with it.
void SetDdeTransport(TDdeTransport* transport);
// The in-process transport.
TDdeTransport& LoopbackDdeTransport();
// A transport over the session bus; nullptr when there is none.
std::unique_ptr<TDdeTransport> NewDBusDdeTransport();
// The bus name and object path of a service and topic.
QString DdeBusName(const QString& service);
QString DdeObjectPath(const QString& topic);
// This program's service name: the program file's name without extension.
QString DdeServiceName();

class TDdeClientItem;

// A conversation with another program's service and topic. Items attached to it follow the
// texts of their items.
class TDdeClientConv {
 public:
  TDdeClientConv() = default;
  virtual ~TDdeClientConv();
  TDdeClientConv(const TDdeClientConv&) = delete;
  TDdeClientConv& operator=(const TDdeClientConv&) = delete;

  virtual QString Service() const { return FService; }
  virtual QString Topic() const { return FTopic; }
  // Opens the link (closing any open one); true when the service and topic answered.
  virtual bool OpenLink(const QString& service, const QString& topic);
  void CloseLink();
  // The link is open and the other program has not closed it.
  bool Linked() const { return FLink != nullptr && !FClosed; }
  // The result is not waited for; false without a link.
  bool PokeData(const QString& item, const QString& text);

  // Fired when the other program closes the conversation.
  std::function<void(TDdeClientConv* sender)> OnClose;
  // The sheet whose client components bound this conversation first.
  TPlatine* CreatorSheet = nullptr;

 private:
  friend class TDdeClientItem;
  void Attach(TDdeClientItem* item);
  void Detach(TDdeClientItem* item);
  void StartAdvise(TDdeClientItem* item);
  void LinkClosed();

  QString FService;
  QString FTopic;
  std::unique_ptr<TDdeLink> FLink;
  bool FClosed = false;  // by the other program
  std::vector<TDdeClientItem*> FItems;
};

// One item of a conversation; its text follows the other program's item once named.
class TDdeClientItem {
 public:
  TDdeClientItem() = default;
  ~TDdeClientItem();
  TDdeClientItem(const TDdeClientItem&) = delete;
  TDdeClientItem& operator=(const TDdeClientItem&) = delete;

  // Detaches from the previous conversation; nullptr only detaches.
  void SetConversation(TDdeClientConv* conv);
  TDdeClientConv* Conversation() const { return FConv; }
  // Names the item: reads its text and starts following it.
  void SetDdeItem(const QString& item);
  const QString& DdeItem() const { return FItem; }
  const QString& Text() const { return FText; }

 private:
  friend class TDdeClientConv;
  TDdeClientConv* FConv = nullptr;
  QString FItem;
  QString FText;
};

class TDdeServerItem;

// The items this program publishes under one topic of its own service. Other programs may
// request and advise them; their writes are refused.
class TDdeServerConv : public IDdeService {
 public:
  explicit TDdeServerConv(const QString& topic);
  ~TDdeServerConv() override;
  TDdeServerConv(const TDdeServerConv&) = delete;
  TDdeServerConv& operator=(const TDdeServerConv&) = delete;

  const QString& Topic() const { return FTopic; }
  TDdeServerItem* FindItem(const QString& name) const;
  bool Request(const QString& topic, const QString& item, QString& text) override;
  bool Poke(const QString& topic, const QString& item, const QString& text) override;

  // Registration on the current transport (SetDdeTransport moves it).
  void Register();
  void Unregister();

 private:
  friend class TDdeServerItem;
  void Attach(TDdeServerItem* item);
  void Detach(TDdeServerItem* item);
  void Changed(const TDdeServerItem& item);

  QString FTopic;
  std::vector<TDdeServerItem*> FItems;
  TDdeTransport* FTransport = nullptr;  // the one registered with
};

class TDdeServerItem {
 public:
  explicit TDdeServerItem(const QString& name) : FName(name) {}
  ~TDdeServerItem();
  TDdeServerItem(const TDdeServerItem&) = delete;
  TDdeServerItem& operator=(const TDdeServerItem&) = delete;

  void SetServerConv(TDdeServerConv* conv);
  const QString& Name() const { return FName; }
  const QString& Text() const { return FText; }
  // Advised clients learn of a change.
  void SetText(const QString& text);

 private:
  friend class TDdeServerConv;
  QString FName;
  QString FText;
  TDdeServerConv* FConv = nullptr;
};
