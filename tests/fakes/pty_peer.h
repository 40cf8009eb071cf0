#pragma once
// The far end of a serial line for tests: a pseudo-terminal whose master the test holds while the
// program opens its slave (Path()). Unlike a socat pair it shows whether the program holds the
// line open (a slave that nobody holds open hangs the master up), and the line's baud rate. It
// runs on the main thread: a timer takes what the program sends into Received() and hands each
// chunk to OnBytes, which may answer with Send().
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

class TPtyPeer {
 public:
  TPtyPeer() {
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FMaster < 0 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    FPath = QString::fromLocal8Bit(ptsname(FMaster));
    // Raw from the start: no echo of what the test sends before the program opens the line.
    const int slave = ::open(ptsname(FMaster), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
      termios t{};
      tcgetattr(slave, &t);
      cfmakeraw(&t);
      tcsetattr(slave, TCSANOW, &t);
      ::close(slave);
    }
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start(2);
  }
  ~TPtyPeer() {
    FTimer.stop();
    if (FMaster >= 0) ::close(FMaster);
  }
  TPtyPeer(const TPtyPeer&) = delete;
  TPtyPeer& operator=(const TPtyPeer&) = delete;

  QString Path() const { return FPath; }
  // Whether the program holds the line open now.
  bool Open() const {
    pollfd p{FMaster, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
  }
  // The line's baud rate as the program set it.
  uint32_t Baud() const {
    // The kernel's termios2, whose header clashes with <termios.h>.
    struct {
      uint32_t Flags[4];
      uint8_t Line;
      uint8_t Chars[19];
      uint32_t InSpeed, OutSpeed;
    } t{};
    return ::ioctl(FMaster, _IOR('T', 0x2A, decltype(t)), &t) == 0 ? t.OutSpeed : 0;
  }
  void Send(const QByteArray& bytes) {
    EXPECT_EQ(::write(FMaster, bytes.constData(), size_t(bytes.size())), bytes.size());
  }
  // Whether the program holds a descriptor of the line (also once the far end has gone, when the
  // kernel has let the device go).
  bool Held() const {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
      const QString target = fd.symLinkTarget();
      if (target == FPath || target == FPath + QStringLiteral(" (deleted)")) return true;
    }
    return false;
  }
  // The far end goes away, as an unplugged adapter does: the program's end of the line hangs up.
  void HangUp() {
    FTimer.stop();
    if (FMaster >= 0) ::close(FMaster);
    FMaster = -1;
  }
  // What the program sent since the last Take().
  QByteArray Received() const { return FReceived; }
  QByteArray Take() { return std::exchange(FReceived, {}); }

  std::function<void(const QByteArray& chunk)> OnBytes;

 private:
  void Poll() {
    char buffer[512];
    for (;;) {
      const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
      if (n <= 0) return;
      const QByteArray chunk(buffer, qsizetype(n));
      FReceived += chunk;
      if (OnBytes) OnBytes(chunk);
    }
  }

  int FMaster = -1;
  QString FPath;
  QByteArray FReceived;
  QTimer FTimer;
};
