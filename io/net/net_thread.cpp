#include "io/net/net_thread.h"

#include "core/globals.h"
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

QHostAddress ServerListenAddress() {
  const TIniFile settings(ExeDir + QStringLiteral("Settings/Network.ini"));
  const QHostAddress address(
      settings.ReadString(QStringLiteral("Server"), QStringLiteral("Address"),
                          QStringLiteral("127.0.0.1")));
  return address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address;
}

bool ParsePortText(const QString& text, uint16_t& port) {
  bool ok = false;
  const uint32_t value = text.trimmed().toUInt(&ok);
  if (!ok || value > 65535) return false;
  port = uint16_t(value);
  return true;
}
