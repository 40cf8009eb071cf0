/*
 * Opens serial lines by device path. SerialDevicePath turns COMn names into paths, and
 * NewSerialLine builds a line from the optional factory or else a TTermiosLine. Both line types
 * claim their path in a process-wide set on Open and release it on Close, so each path is open at
 * most once per process. TTermiosLine drives a tty without blocking through termios2 ioctls, and
 * Interrupt wakes WaitReadable by writing to a self-pipe. TSimulatedLine buffers outgoing bytes
 * and moves them to Sent at the character rate of its settings; most of its calls first catch up
 * on that sending through Transmit.
 */
#include "platform/serial_line.h"

// termios2 (any rate) lives in the kernel's headers, which clash with <termios.h>; this file
// uses the kernel's definitions and ioctl only.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// Device paths open in this process.
std::mutex& PathsLock() {
  // Every line in the process shares the path set, so each claim and release goes through this
  // lock.
  static std::mutex lock;
  return lock;
}
QSet<QString>& OpenPaths() {
  static QSet<QString> paths;
  return paths;
}

bool ClaimPath(const QString& path) {
  std::lock_guard guard(PathsLock());
  // Paths are compared as exact strings, so two spellings of one device count as different paths.
  if (OpenPaths().contains(path)) return false;
  OpenPaths().insert(path);
  return true;
}

void ReleasePath(const QString& path) {
  std::lock_guard guard(PathsLock());
  OpenPaths().remove(path);
}

}  // namespace

QString SerialDevicePath(const QString& comName, const QString& programDir) {
  const QString name = comName.trimmed();
  // An absolute path is used as given.
  if (name.startsWith(u'/')) return name;
  static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM(\\d+)$"),
                                      QRegularExpression::CaseInsensitiveOption);
  const auto m = com.match(name);
  if (!m.hasMatch()) return QString();
  const int n = m.captured(1).toInt();
  // COM0 is rejected.
  if (n < 1) return QString();
  const QString key = QStringLiteral("COM%1").arg(n);
  TIniFile ini(SettingsFile(programDir, QStringLiteral("SerialPorts.ini")));
  const QString mapped = ini.ReadString(QStringLiteral("Ports"), key, QString()).trimmed();
  // An entry in the Ports section wins; otherwise COM1 becomes /dev/ttyS0, COM2 /dev/ttyS1, and so
  // on.
  if (!mapped.isEmpty()) return mapped;
  return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

std::unique_ptr<TSerialLine> NewSerialLine(const QString& path) {
  if (SerialLineFactory)
    if (auto line = SerialLineFactory(path)) return line;
  return std::make_unique<TTermiosLine>();
}

// --- termios ---

TTermiosLine::TTermiosLine() {
  // The pipe is non-blocking, so Interrupt never blocks and the drain in WaitReadable stops once
  // the pipe is empty. If the pipe cannot be made, both ends are -1 and WaitReadable watches the
  // device alone.
  if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) FWake[0] = FWake[1] = -1;
}

TTermiosLine::~TTermiosLine() {
  Close();
  for (int fd : FWake)
    if (fd >= 0) ::close(fd);
}

int32_t TTermiosLine::Open(const QString& path) {
  Close();
  // The claim comes before the open, and every failure after it releases the claim again.
  if (!ClaimPath(path)) return EBUSY;
  // O_NONBLOCK keeps the open, and every later read and write, from waiting.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    ReleasePath(path);
    return e;
  }
  // TIOCEXCL turns away further opens of the tty. ENOTTY, meaning the path is not a terminal, is
  // accepted.
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
    const int e = errno;
    ::close(fd);
    ReleasePath(path);
    return e;
  }
  FFd = fd;
  FPath = path;
  return 0;
}

void TTermiosLine::Close() {
  if (FFd < 0) return;
  ::ioctl(FFd, TIOCNXCL);
  ::close(FFd);
  // The path is released only after the descriptor is closed.
  FFd = -1;
  ReleasePath(FPath);
  FPath.clear();
}

int32_t TTermiosLine::Apply(const TLineSettings& s) {
  if (FFd < 0) return EBADF;
  // DataBits indexes the size table below, so only 5..8 can pass.
  if (s.DataBits < 5 || s.DataBits > 8 || s.BaudRate == 0) return EINVAL;
  struct termios2 t {};
  if (::ioctl(FFd, TCGETS2, &t) != 0) return errno;
  // Raw: no line editing, no translation, no flow control, no signals.
  t.c_iflag = 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  // The output and input baud fields are both cleared before BOTHER is set, so c_ispeed and
  // c_ospeed carry any rate, for example 250000.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // 8 data bits select sizes[3], which is CS8.
  t.c_cflag |= sizes[s.DataBits - 5];
  switch (s.Parity) {
    case TLineParity::None: break;
    case TLineParity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case TLineParity::Even: t.c_cflag |= PARENB; break;
    // With CMSPAR the parity bit is fixed: PARODD makes it mark, and leaving PARODD out makes it
    // space.
    case TLineParity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case TLineParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  if (s.StopBits != TLineStopBits::One) t.c_cflag |= CSTOPB;  // 1.5 goes out as 2
  t.c_ispeed = t.c_ospeed = s.BaudRate;
  // With VMIN and VTIME both 0, a read returns at once with whatever has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::ioctl(FFd, TCSETS2, &t) != 0) return errno;
  return 0;
}

int32_t TTermiosLine::Write(const char* data, int32_t count) {
  if (FFd < 0 || count <= 0) return 0;
  const ssize_t n = ::write(FFd, data, size_t(count));
  // EAGAIN and EINTR count as 0 bytes written; any other error comes back as minus its errno. A
  // partial write returns the count that went out.
  if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -errno;
  return int32_t(n);
}

int32_t TTermiosLine::Read(char* data, int32_t count) {
  if (FFd < 0 || count <= 0) return 0;
  const ssize_t n = ::read(FFd, data, size_t(count));
  if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -errno;
  return int32_t(n);
}

int32_t TTermiosLine::InQueue() const {
  int n = 0;
  // -1 for a closed line or a failed ioctl.
  if (FFd < 0 || ::ioctl(FFd, FIONREAD, &n) != 0) return -1;
  return n;
}

int32_t TTermiosLine::OutQueue() const {
  int n = 0;
  if (FFd < 0 || ::ioctl(FFd, TIOCOUTQ, &n) != 0) return -1;
  return n;
}

void TTermiosLine::PurgeInput() {
  if (FFd >= 0) ::ioctl(FFd, TCFLSH, TCIFLUSH);
}

void TTermiosLine::PurgeOutput() {
  if (FFd >= 0) ::ioctl(FFd, TCFLSH, TCOFLUSH);
}

bool TTermiosLine::Drain(int32_t timeoutMs) {
  // tcdrain would wait without a bound; the queue is watched instead.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int32_t waiting = OutQueue();
    // A failed OutQueue (-1) also ends the wait as drained. A timeout of 0 still checks the queue
    // once.
    if (waiting <= 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The queue is polled every millisecond until the deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int32_t TTermiosLine::ModemBit(int bit, bool on) {
  if (FFd < 0) return EBADF;
  return ::ioctl(FFd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 ? 0 : errno;
}

int32_t TTermiosLine::SetDTR(bool on) { return ModemBit(TIOCM_DTR, on); }
int32_t TTermiosLine::SetRTS(bool on) { return ModemBit(TIOCM_RTS, on); }

int32_t TTermiosLine::SetBreak(bool on) {
  if (FFd < 0) return EBADF;
  return ::ioctl(FFd, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : errno;
}

// Converts the kernel's modem bits to the ms* flags; a closed line or a failed ioctl reads as no
// signals.
uint32_t TTermiosLine::ModemStatus() const {
  int bits = 0;
  if (FFd < 0 || ::ioctl(FFd, TIOCMGET, &bits) != 0) return 0;
  uint32_t s = 0;
  if (bits & TIOCM_CTS) s |= msCTS;
  if (bits & TIOCM_DSR) s |= msDSR;
  if (bits & TIOCM_RNG) s |= msRING;
  if (bits & TIOCM_CAR) s |= msRLSD;
  return s;
}

bool TTermiosLine::WaitReadable(int32_t timeoutMs) {
  if (FFd < 0) return false;
  pollfd fds[2] = {{FFd, POLLIN, 0}, {FWake[0], POLLIN, 0}};
  // The wake pipe is watched only when it exists.
  const int n = ::poll(fds, FWake[0] >= 0 ? 2 : 1, timeoutMs);
  if (n <= 0) return false;
  // A wake-up takes precedence over ready data. The pipe is emptied so the next wait can block
  // again, and the call returns false even if the device is readable too.
  if (fds[1].revents & POLLIN) {
    char drain[16];
    while (::read(FWake[0], drain, sizeof drain) > 0) {
    }
    return false;
  }
  return (fds[0].revents & POLLIN) != 0;
}

bool TTermiosLine::HungUp() const {
  if (FFd < 0) return false;
  pollfd fd{FFd, POLLIN, 0};
  // Polls without waiting; true only on hang-up, error or an invalid descriptor.
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TTermiosLine::Interrupt() {
  if (FWake[1] >= 0) {
    const char c = 1;
    // A failed write is ignored, since a full pipe already holds a pending wake-up.
    [[maybe_unused]] const ssize_t n = ::write(FWake[1], &c, 1);
  }
}

// --- simulated ---

int32_t TSimulatedLine::Open(const QString& path) {
  Close();
  // The claim set is the same one the termios line uses, so a simulated and a real line on one
  // path exclude each other.
  if (!ClaimPath(path)) return EBUSY;
  FOpen = true;
  FPath = path;
  Calls.push_back(QStringLiteral("open"));
  return 0;
}

void TSimulatedLine::Close() {
  if (!FOpen) return;
  // Bytes already due are sent before the rest of the queue is dropped.
  Transmit();
  Outgoing.clear();
  FOpen = false;
  ReleasePath(FPath);
  Calls.push_back(QStringLiteral("close"));
}

bool TSimulatedLine::WaitReadable(int32_t timeoutMs) {
  // Sleeps up to 10 ms and never reports data; callers find incoming bytes through Read.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeoutMs, 0, 10)));
  return false;
}

int32_t TSimulatedLine::Apply(const TLineSettings& settings) {
  if (!FOpen) return EBADF;
  if (settings.DataBits < 5 || settings.DataBits > 8) return EINVAL;
  // Bytes due under the old settings go out before the new rate applies.
  Transmit();
  Settings = settings;
  Calls.push_back(QStringLiteral("apply"));
  return 0;
}

int64_t TSimulatedLine::CharacterNs() const {
  const int64_t bits = 1 + Settings.DataBits + (Settings.Parity != TLineParity::None ? 1 : 0) +
                       (Settings.StopBits == TLineStopBits::One ? 1 : 2);
  // Example: 8 data bits, no parity and 1 stop bit make 10 bits, so at 9600 baud one character
  // takes 1,041,666 ns. A rate of 0 counts as 1.
  return bits * 1'000'000'000 / std::max<int64_t>(Settings.BaudRate, 1);
}

void TSimulatedLine::Transmit() const {
  if (Outgoing.isEmpty()) return;
  qsizetype n = Outgoing.size();
  // A stalled line sends nothing, and an unpaced line sends everything at once. A paced line sends
  // as many whole characters as have had time to go since FSendingSince.
  if (Stalled) {
    n = 0;
  } else if (Paced) {
    const int64_t character = CharacterNs();
    n = std::min<qsizetype>(n, (QueryPerformanceCounter() - FSendingSince) / character);
    // The start time advances only by whole characters, so a partly sent character carries over.
    // Example: 3.5 ms at 1,041,666 ns per character sends 3 characters and advances the start by
    // 3,124,998 ns.
    FSendingSince += n * character;
  }
  if (n <= 0) return;
  const QByteArray left = Outgoing.left(n);
  Outgoing.remove(0, n);
  Sent += left;
  // OnSent sees each batch once, in the order sent.
  if (OnSent) OnSent(left);
}

int32_t TSimulatedLine::Write(const char* data, int32_t count) {
  if (!FOpen || count <= 0) return 0;
  // A vanished line fails a write with -EIO.
  if (Gone) return -EIO;
  Transmit();
  // An idle line starts sending now.
  if (Outgoing.isEmpty()) FSendingSince = QueryPerformanceCounter();
  Outgoing.append(data, count);
  Transmit();
  return count;
}

int32_t TSimulatedLine::Read(char* data, int32_t count) {
  if (!FOpen || Gone || count <= 0) return 0;
  Transmit();
  // Takes only what is already in Incoming; a closed or vanished line reads nothing.
  const int32_t n = std::min<int32_t>(count, int32_t(Incoming.size()));
  std::copy_n(Incoming.constData(), n, data);
  Incoming.remove(0, n);
  return n;
}

int32_t TSimulatedLine::InQueue() const {
  // -1 matches the termios line's answer for a failure.
  if (!FOpen || Gone) return -1;
  Transmit();
  return int32_t(Incoming.size());
}

int32_t TSimulatedLine::OutQueue() const {
  if (!FOpen) return -1;
  Transmit();
  return int32_t(Outgoing.size());
}

void TSimulatedLine::PurgeInput() {
  Transmit();
  Incoming.clear();
  Calls.push_back(QStringLiteral("purge input"));
}

void TSimulatedLine::PurgeOutput() {
  Transmit();
  Outgoing.clear();
  Calls.push_back(QStringLiteral("purge output"));
}

bool TSimulatedLine::Drain(int32_t timeoutMs) {
  Transmit();
  if (!FOpen || Outgoing.isEmpty()) return true;
  const int64_t limit = int64_t(timeoutMs) * 1'000'000;
  const int64_t needed =
      Stalled ? limit : FSendingSince + Outgoing.size() * CharacterNs() - QueryPerformanceCounter();
  // The wait is clamped between 0 and the timeout.
  const int64_t hold = std::clamp<int64_t>(needed, 0, limit);
  // The thread sleeps for real only when HoldManualClock returns false.
  if (!HoldManualClock(hold)) std::this_thread::sleep_for(std::chrono::nanoseconds(hold));
  Transmit();
  return Outgoing.isEmpty();
}

int32_t TSimulatedLine::SetModemLine(bool& line, bool on, const char* name) {
  if (!FOpen) return EBADF;
  if (Gone) return EIO;
  // ENOTTY matches what the modem ioctls give on a device that is not a terminal.
  if (!HasModemControl) return ENOTTY;
  line = on;
  Calls.push_back(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(int(on)));
  return 0;
}

int32_t TSimulatedLine::SetDTR(bool on) { return SetModemLine(Dtr, on, "dtr"); }
int32_t TSimulatedLine::SetRTS(bool on) { return SetModemLine(Rts, on, "rts"); }

int32_t TSimulatedLine::SetBreak(bool on) {
  if (!FOpen) return EBADF;
  // Unlike DTR and RTS, break is recorded even on a line marked Gone.
  Break = on;
  Calls.push_back(QStringLiteral("break %1").arg(int(on)));
  return 0;
}
