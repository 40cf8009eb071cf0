#include "platform/printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/files.h"
#include "platform/ini_file.h"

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
  if (fd < 0) return errno;
  ssize_t written;
  do {
    written = ::write(fd, &value, 1);
  } while (written < 0 && errno == EINTR);
  const int32_t result = written == 1 ? 0 : (written < 0 ? errno : EAGAIN);
  ::close(fd);
  return result;
}
