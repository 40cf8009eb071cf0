/*
 * Runs the network links' socket work on threads of their own. TNetThread owns a QThread and a
 * context object moved into it: Post queues a closure on that thread's event loop, and Run queues
 * one and waits for it. TNetServer's Start creates the QTcpServer there. Every later SetActive,
 * SendToAll or accept callback runs after that, on the same thread. Peers are kept in a
 * thread-side list, and an atomic count mirrors its size. TNetClientSocket builds its socket and
 * connect timer in a closure posted when the reader starts, and atomics carry the connection state
 * back to other threads.
 */
#include "io/net/net_thread.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "core/globals.h"
#include "platform/files.h"
#include "platform/ini_file.h"

TNetThread::TNetThread() : FContext(new QObject) {
  // moveToThread needs an object without a parent, so the context is made bare here and freed only
  // through the finished connection below.
  FContext->moveToThread(&FThread);
  // The context and its children are deleted on their own thread as it ends.
  QObject::connect(&FThread, &QThread::finished, FContext, &QObject::deleteLater);
  FThread.start();
}

TNetThread::~TNetThread() {
  FThread.quit();
  // The thread is joined here, so no closure is still running on it once the destructor returns.
  FThread.wait();
}

void TNetThread::Post(std::function<void()> work) {
  // The closure is stored in a queued event and runs later on the thread, after earlier posts; the
  // caller does not wait.
  QMetaObject::invokeMethod(FContext, std::move(work), Qt::QueuedConnection);
}

void TNetThread::Run(std::function<void()> work) {
  // The caller blocks until the closure has returned, so a call from the thread itself would wait
  // on its own loop and never return.
  QMetaObject::invokeMethod(FContext, std::move(work), Qt::BlockingQueuedConnection);
}

QHostAddress ServerListenAddress() {
  const TIniFile settings(SettingsFile(ExeDir, QStringLiteral("Network.ini")));
  const QHostAddress address(
      settings.ReadString(QStringLiteral("Server"), QStringLiteral("Address"),
                          QStringLiteral("127.0.0.1")));
  // QHostAddress does not resolve names, so an entry such as "localhost" or an empty one gives a
  // null address and falls back to loopback.
  return address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address;
}

void TNetServer::Start(TNetThread& thread) {
  FThread = &thread;
  // Start returns before the server exists; SetActive and SendToAll queue after this closure, so
  // they find FServer set.
  FThread->Post([this] {
    FServer = new QTcpServer(FThread->Context());
    QObject::connect(FServer, &QTcpServer::newConnection, FServer, [this] { Accept(); });
  });
}

void TNetServer::SetActive(bool active) {
  // Returns listening (or closed), so that a client started after it finds the server.
  FThread->Run([this, active] {
    // A failed listen only warns; FListening then stays false.
    if (active && !FServer->isListening()) {
      if (!FServer->listen(ServerListenAddress(), FPort))
        qWarning("%s: port %u: %s", FLinkName, unsigned(FPort),
                 qPrintable(FServer->errorString()));
    } else if (!active) {
      FServer->close();
      // A copy: an aborted socket leaves the list at once.
      const std::vector<QTcpSocket*> connections = FConnections;
      for (QTcpSocket* socket : connections) socket->abort();
    }
    // Stored before Run returns, so IsListening right after SetActive(true) tells whether the
    // listen worked.
    FListening.store(FServer->isListening());
  });
}

void TNetServer::SendToAll(const QByteArray& bytes) {
  FThread->Post([this, bytes] {
    for (QTcpSocket* socket : FConnections) socket->write(bytes);
  });
}

void TNetServer::Accept() {
  // One newConnection signal can stand for several peers, so every pending one is taken.
  while (QTcpSocket* socket = FServer->nextPendingConnection()) {
    if (int32_t(FConnections.size()) >= MaxServerConnections) {
      // At the limit the peer is closed and freed before Accepted, so the link never sees it.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    FConnections.push_back(socket);
    FConnectionCount.store(int32_t(FConnections.size()));
    Accepted(socket);
    // The socket is the context of its own handler, so the handler goes when the socket is
    // deleted.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      FConnections.erase(std::remove(FConnections.begin(), FConnections.end(), socket),
                         FConnections.end());
      FConnectionCount.store(int32_t(FConnections.size()));
      socket->deleteLater();
    });
  }
}

TNetClientSocket::TNetClientSocket(uint16_t port, const QString& host, THandlers handlers)
    : FPort(port), FHost(host), FHandlers(std::move(handlers)) {
  StartReader();
}

void TNetClientSocket::StartReader() {
  // Calling it again while a reader exists does nothing, so TClientPool::Take can call it for
  // every user.
  if (FThread) return;
  FThread = std::make_unique<TNetThread>();
  // The context, not FThread: a stop may be resetting FThread while this runs.
  QObject* context = FThread->Context();
  FThread->Post([this, context] {
    FSocket = new QTcpSocket(context);
    FConnectTimer = new QTimer(context);
    FConnectTimer->setSingleShot(true);
    // Started runs before the handlers below are connected, so objects it sets up, such as the
    // link's read timer, exist when they first fire.
    if (FHandlers.Started) FHandlers.Started(*FSocket, context);
    // A timeout aborts the attempt; the socket's drop to UnconnectedState then runs the handler
    // below.
    QObject::connect(FConnectTimer, &QTimer::timeout, FSocket, [this] { FSocket->abort(); });
    QObject::connect(FSocket, &QTcpSocket::connected, FSocket, [this] {
      FConnectTimer->stop();
      if (FHandlers.Connected) FHandlers.Connected();
      // The link's handler runs before the flags change, so what it sets is done before another
      // thread reads Connected() as true.
      FConnecting.store(false);
      FConnected.store(true);
    });
    QObject::connect(FSocket, &QTcpSocket::stateChanged, FSocket,
                     [this](QAbstractSocket::SocketState state) {
                       // A failed connect, a timed-out one and a lost peer all end in this state.
                       if (state != QAbstractSocket::UnconnectedState) return;
                       FConnectTimer->stop();
                       if (FHandlers.Lost) FHandlers.Lost();
                       FConnected.store(false);
                       FConnecting.store(false);
                     });
    if (FHandlers.ReadyRead)
      QObject::connect(FSocket, &QTcpSocket::readyRead, FSocket, FHandlers.ReadyRead);
  });
}

void TNetClientSocket::StopReader() {
  // The socket and timer were children of the context and are freed as the thread ends, so their
  // pointers are cleared.
  FThread.reset();  // the socket is closed with its thread
  FSocket = nullptr;
  FConnectTimer = nullptr;
  FConnected.store(false);
  FConnecting.store(false);
}

void TNetClientSocket::Connect(int32_t timeoutMs, std::function<void()> prepare) {
  // exchange sets FConnecting and returns its old value, so only the first of several calls posts
  // a connect until the attempt ends.
  if (!FThread || FConnected.load() || FConnecting.exchange(true)) return;
  FThread->Post([this, timeoutMs, prepare = std::move(prepare)] {
    if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->abort();
    if (prepare) prepare();
    // The timer starts before connectToHost, so the limit also covers the host lookup.
    FConnectTimer->start(timeoutMs);
    FSocket->connectToHost(FHost, FPort);
  });
}

void TNetClientSocket::Post(std::function<void()> work) {
  if (FThread) FThread->Post(std::move(work));
}

void TNetClientSocket::Run(std::function<void()> work) {
  if (FThread) FThread->Run(std::move(work));
}
