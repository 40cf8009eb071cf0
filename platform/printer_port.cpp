#include "platform/printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <ctime>

#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// One byte to fd. A pipe or FIFO whose reader has gone answers a write with SIGPIPE, which would
// end the program: the signal is held back in this thread for the write, and the one the write
// raised is taken back, so that the write fails with EPIPE alone. A SIGPIPE that was pending
// before stays pending. 0 or an errno value.
int32_t WriteByteWithoutSigPipe(int fd, uint8_t value) {
  sigset_t pipeSignal, held;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &held);
  ssize_t written;
  do {
    written = ::write(fd, &value, 1);
  } while (written < 0 && errno == EINTR);
  const int32_t result = written == 1 ? 0 : (written < 0 ? errno : EAGAIN);
  if (result == EPIPE && !pendingBefore) {
    const timespec none{};
    while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  return result;
}

}  // namespace

QString PrinterDevicePath(int32_t lptNumber, const QString& programDir) {
  TIniFile ini(SettingsFile(programDir, QStringLiteral("SerialPorts.ini")));
  const QString mapped =
      ini.ReadString(QStringLiteral("Printers"), QStringLiteral("LPT%1").arg(lptNumber), QString())
          .trimmed();
  if (!mapped.isEmpty()) return mapped;
  return QStringLiteral("/dev/lp%1").arg(lptNumber - 1);
}

int32_t WritePrinterByte(const QString& path, uint8_t value) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int32_t result = WriteByteWithoutSigPipe(fd, value);
  ::close(fd);
  return result;
}
