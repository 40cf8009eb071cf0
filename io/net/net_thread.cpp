#include "io/net/net_thread.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "core/globals.h"
#include "platform/files.h"
#include "platform/ini_file.h"

TNetThread::TNetThread() : FContext(new QObject) {
  FContext->moveToThread(&FThread);
  // The context and its children are deleted on their own thread as it ends.
  QObject::connect(&FThread, &QThread::finished, FContext, &QObject::deleteLater);
  FThread.start();
}

TNetThread::~TNetThread() {
  FThread.quit();
  FThread.wait();
}

void TNetThread::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(FContext, std::move(work), Qt::QueuedConnection);
}

void TNetThread::Run(std::function<void()> work) {
  QMetaObject::invokeMethod(FContext, std::move(work), Qt::BlockingQueuedConnection);
}

QHostAddress ServerListenAddress() {
  const TIniFile settings(SettingsFile(ExeDir, QStringLiteral("Network.ini")));
  const QHostAddress address(
      settings.ReadString(QStringLiteral("Server"), QStringLiteral("Address"),
                          QStringLiteral("127.0.0.1")));
  return address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address;
}

void TNetServer::Start(TNetThread& thread) {
  FThread = &thread;
  FThread->Post([this] {
    FServer = new QTcpServer(FThread->Context());
    QObject::connect(FServer, &QTcpServer::newConnection, FServer, [this] { Accept(); });
  });
}

void TNetServer::SetActive(bool active) {
  // Returns listening (or closed), so that a client started after it finds the server.
  FThread->Run([this, active] {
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
    FListening.store(FServer->isListening());
  });
}

void TNetServer::SendToAll(const QByteArray& bytes) {
  FThread->Post([this, bytes] {
    for (QTcpSocket* socket : FConnections) socket->write(bytes);
  });
}

void TNetServer::Accept() {
  while (QTcpSocket* socket = FServer->nextPendingConnection()) {
    if (int32_t(FConnections.size()) >= MaxServerConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    FConnections.push_back(socket);
    FConnectionCount.store(int32_t(FConnections.size()));
    Accepted(socket);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      FConnections.erase(std::remove(FConnections.begin(), FConnections.end(), socket),
                         FConnections.end());
      FConnectionCount.store(int32_t(FConnections.size()));
      socket->deleteLater();
    });
  }
}
