#pragma once
// The one TCP layer the network links share: every socket lives in a thread of its own that
// runs a Qt event loop, so connects, reads and writes never wait on the main thread or inside a
// simulation cycle. The main thread hands work to that thread with Post and reads what the
// thread found through atomics or a mutex of the link; a thread never touches circuit objects.
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

class TNetThread {
 public:
  TNetThread();
  // Stops the loop and joins the thread; objects parented to Context() are freed inside it.
  ~TNetThread();
  TNetThread(const TNetThread&) = delete;
  TNetThread& operator=(const TNetThread&) = delete;

  // Runs work on the link's thread, after what was posted before.
  void Post(std::function<void()> work);
  // Runs work on the link's thread and returns once it is done; never from that thread.
  void Run(std::function<void()> work);
  // The parent of the thread's sockets and timers; lives in the thread.
  QObject* Context() const { return FContext; }
  bool IsCurrent() const { return QThread::currentThread() == &FThread; }

 private:
  QThread FThread;
  QObject* FContext;
};

// Servers listen on this address: 127.0.0.1 unless Settings/Network.ini [Server] Address names
// another one.
QHostAddress ServerListenAddress();
// Connections a server accepts at most; further peers are closed at once.
inline constexpr int32_t MaxServerConnections = 64;

// The listening side of a link: a TCP server on the link's thread that takes up to
// MaxServerConnections peers and hands each to the link. The listening state and the peer count
// are read from any thread. The link owns the thread (its last member, so that it is joined
// before anything its work uses goes) and calls Start once the thread exists.
class TNetServer {
 public:
  virtual ~TNetServer() = default;
  TNetServer(const TNetServer&) = delete;
  TNetServer& operator=(const TNetServer&) = delete;

  uint16_t Port() const { return FPort; }
  // The devices of the run that use this server (main thread; TServerPool).
  int32_t Users = 0;
  // Listening or not; the change happens on the server's thread and is done on return.
  void SetActive(bool active);
  bool IsListening() const { return FListening.load(); }
  bool HasConnections() const { return FConnectionCount.load() > 0; }
  int32_t ConnectionCount() const { return FConnectionCount.load(); }
  // Writes the bytes to every connected peer.
  void SendToAll(const QByteArray& bytes);

 protected:
  // linkName starts the warning when the port cannot be listened on.
  TNetServer(uint16_t port, const char* linkName) : FPort(port), FLinkName(linkName) {}
  void Start(TNetThread& thread);
  // Thread side: a peer was accepted; the link connects its reader.
  virtual void Accepted(QTcpSocket* socket) = 0;
  // Thread side only.
  const std::vector<QTcpSocket*>& Connections() const { return FConnections; }

 private:
  void Accept();

  const uint16_t FPort;
  const char* const FLinkName;
  std::atomic<int32_t> FConnectionCount{0};
  std::atomic<bool> FListening{false};
  TNetThread* FThread = nullptr;
  // Thread side only.
  QTcpServer* FServer = nullptr;
  std::vector<QTcpSocket*> FConnections;
};

// The connecting side of a link: one socket on a thread of its own (the reader) that connects
// on demand within a time-out; the connection state is read from any thread. The link's
// handlers run on the reader's thread. A link keeps its client socket as its last member, so
// that the reader is joined before anything its handlers use goes.
class TNetClientSocket {
 public:
  struct THandlers {
    // More set-up of a new reader: timers of the link, the socket's buffer.
    std::function<void(QTcpSocket& socket, QObject* context)> Started;
    std::function<void()> Connected;
    // The socket is unconnected again: a connect failed or timed out, or the peer went.
    std::function<void()> Lost;
    std::function<void()> ReadyRead;
  };

  // Starts the reader.
  TNetClientSocket(uint16_t port, const QString& host, THandlers handlers);
  ~TNetClientSocket() { StopReader(); }
  TNetClientSocket(const TNetClientSocket&) = delete;
  TNetClientSocket& operator=(const TNetClientSocket&) = delete;

  uint16_t Port() const { return FPort; }
  const QString& Host() const { return FHost; }
  bool HasReader() const { return FThread != nullptr; }
  void StartReader();
  // Ends the reader at once: its socket is closed and its thread joined.
  void StopReader();
  // Begins one connect limited to timeoutMs; nothing while connected or connecting. prepare,
  // when given, runs on the reader's thread just before.
  void Connect(int32_t timeoutMs, std::function<void()> prepare = {});
  bool Connected() const { return FConnected.load(); }
  // A connect has begun and neither connected nor failed yet.
  bool Connecting() const { return FConnecting.load(); }
  // Work on the reader's thread (see TNetThread); Post does nothing without a reader.
  void Post(std::function<void()> work);
  void Run(std::function<void()> work);
  // Reader side only.
  QTcpSocket& Socket() const { return *FSocket; }

 private:
  const uint16_t FPort;
  const QString FHost;
  const THandlers FHandlers;
  std::atomic<bool> FConnected{false};
  std::atomic<bool> FConnecting{false};
  // Reader side only.
  QTcpSocket* FSocket = nullptr;
  QTimer* FConnectTimer = nullptr;
  std::unique_ptr<TNetThread> FThread;
};

// What a client passes on to its link: Client keeps its TNetClientSocket as its last member
// FLink (see above) and makes this base a friend.
template <class Client>
class TLinkedClient {
 public:
  uint16_t Port() const { return Link().Port(); }
  const QString& Host() const { return Link().Host(); }
  // The reader: the thread that connects, reads and writes for this client.
  bool HasReader() const { return Link().HasReader(); }
  void StartReader() { Link().StartReader(); }
  bool Connected() const { return Link().Connected(); }
  bool Connecting() const { return Link().Connecting(); }

  // The devices of the run that use this client (main thread; TClientPool).
  int32_t Users = 0;

 private:
  const TNetClientSocket& Link() const { return static_cast<const Client&>(*this).FLink; }
  TNetClientSocket& Link() { return static_cast<Client&>(*this).FLink; }
};

// The servers of one link kind, one per port, made when a device first asks for its port. A
// device's start takes its server and its stop leaves it: the first user of a server, once the
// servers listen, makes it listen, and the last one to leave closes it while the other devices'
// servers go on. The close waits until the main thread is back in its event loop: a device that
// starts again during the run (a stop, then a start) takes its port back before, and the server
// keeps its peers.
template <class TServer>
class TServerPool {
 public:
  TServer& Take(uint16_t port) {
    TServer* server = Find(port);
    if (!server) server = Items.emplace_back(std::make_unique<TServer>(port)).get();
    if (server->Users++ == 0 && Active) server->SetActive(true);
    return *server;
  }
  void Leave(TServer& server) {
    if (server.Users == 0 || --server.Users > 0) return;
    // By port: the pool may be cleared meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, port = server.Port()] {
          if (TServer* left = Find(port); left && left->Users == 0) left->SetActive(false);
        },
        Qt::QueuedConnection);
  }
  void SetActive(bool active) {
    Active = active;
    for (auto& server : Items) server->SetActive(active);
  }
  void Clear() { Items.clear(); }

  bool Active = false;
  std::vector<std::unique_ptr<TServer>> Items;

 private:
  TServer* Find(uint16_t port) const {
    auto it = std::find_if(Items.begin(), Items.end(),
                           [port](const auto& server) { return server->Port() == port; });
    return it == Items.end() ? nullptr : it->get();
  }
};

// The clients of one link kind, one per port and host (compared exactly, case-sensitive). A
// device's start takes its client and its stop leaves it: the devices of the run that name the
// port and host share its connection, a client taken again gets its reader back, and only the
// last device to leave may end it (Leave is true). Nothing connects here.
template <class TClient>
class TClientPool {
 public:
  TClient& Take(uint16_t port, const QString& host) {
    auto it = std::find_if(Items.begin(), Items.end(), [&](const auto& client) {
      return client->Port() == port && client->Host() == host;
    });
    if (it == Items.end()) it = Items.insert(Items.end(), std::make_unique<TClient>(port, host));
    TClient& client = **it;
    client.StartReader();
    ++client.Users;
    return client;
  }
  bool Leave(TClient& client) { return client.Users > 0 && --client.Users == 0; }
  void Clear() { Items.clear(); }

  std::vector<std::unique_ptr<TClient>> Items;
};
