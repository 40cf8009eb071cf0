#pragma once
// The one TCP layer the network links share: every socket lives in a thread of its own that
// runs a Qt event loop, so connects, reads and writes never wait on the main thread or inside a
// simulation cycle. The main thread hands work to that thread with Post and reads what the
// thread found through atomics or a mutex of the link; a thread never touches circuit objects.
#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <functional>

class TNetThread {
 public:
  TNetThread();
  // Stops the loop and joins the thread; objects parented to Context() are freed inside it.
  ~TNetThread();
  TNetThread(const TNetThread&) = delete;
  TNetThread& operator=(const TNetThread&) = delete;

  // Runs work on the link's thread, after what was posted before.
  void Post(std::function<void()> work);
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

// The port of a dialog's port text; false (port unchanged) when it is not a port number.
bool ParsePortText(const QString& text, uint16_t& port);
