/*
 * Turns each TSysInfo fact index into text. Value checks the index, then either calls Read every
 * time for live facts or fills the object's FCache and FCached once per fact until Reset clears
 * the flags. Read looks the index up in kFixed first. Otherwise it asks Qt's system locale, the
 * primary screen, XKB on the X display, sysinfo(2), /proc/self/statm, the passwd entry, QSysInfo
 * or QTimeZone. The enum below and Names() share one index, so their orders must agree.
 */
#include "platform/sysinfo.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleHints>
#include <QSysInfo>
#include <QTimeZone>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <thread>

// Last: Xlib defines macros (Bool, Status, None) that Qt headers must not see.
#include <X11/XKBlib.h>

namespace {

// Each fact's index, in the same order as the strings in TSysInfo::Names(). Moving or inserting
// one here without the same change there makes a name return another fact's text.
enum : int32_t {
  BuildNumber, CapsLock, ColorDepth, ComputerName, CurrentUser, DefaultLanguage, FontSmoothing,
  KeyboardDelay, KeyboardSpeed,
  LocaleAfternoonSymbol, LocaleCalendarType, LocaleCurrencyDigits, LocaleCurrencyGrouping,
  LocaleCurrencySymbol, LocaleDateSeparator, LocaleDecimalSeparator, LocaleDigits,
  LocaleFirstDayOfWeek, LocaleFirstWeekOfYear, LocaleCurrency, LocaleListSeparator,
  LocaleLongDateFormat, LocaleMeasureSystem, LocaleMonthDecimalSeparator, LocaleMorningSymbol,
  LocaleNegativeCurrencyFormat, LocaleNegativeNumberFormat, LocaleNegativeSign,
  LocaleNumericGrouping, LocalePositiveSign, LocaleShortDateFormat, LocaleShortTimeFormat,
  LocaleThousand, LocaleThousandSeparator, LocaleTime, LocaleTimeSeparator, LocaleZero,
  MemoryLoaded, MemPageFree, MemPageTotal, MemPhysFree, MemPhysTotal, MemVirtExtended,
  MemVirtFree, MemVirtTotal,
  NumLockState, Platform, PlusAvailable, ProcessorNumber, ProcessorType, RegisteredCompany,
  RegisteredOwner, ScreenHeight, ScreenPPI, ScreenSaveActive, ScreenSaverDelay, ScreenWidth,
  ScrollLockState, SnapToDefaultButton, TempPath, TimeZone, TimeZoneDiff, VersionWIN,
  WarningBeep, WindowAnimation, WinPath, WinSysPath,
  ItemCount
};
// Catches a missing or extra entry against the header's Count, but not two entries swapped.
static_assert(ItemCount == TSysInfo::Count);

// The facts with no counterpart here, and the texts they give.
struct TFixedFact {
  int32_t Index;
  const char* Text;
};
// Read scans this table before its switch, so an index listed here never reaches a switch case.
constexpr TFixedFact kFixed[] = {
    {FontSmoothing, "True"},       {LocaleCalendarType, "1"},       {LocaleCurrencyGrouping, "3;0"},
    {LocaleFirstWeekOfYear, "0"},  {LocaleNumericGrouping, "3;0"},  {MemVirtExtended, "0"},
    {PlusAvailable, "False"},      {RegisteredCompany, ""},         {ScreenSaveActive, "False"},
    {ScreenSaverDelay, "0"},       {SnapToDefaultButton, "False"},  {WarningBeep, "True"},
    {WindowAnimation, "True"},     {WinPath, "/etc/"},              {WinSysPath, "/usr/lib/"},
};

// The process's address space on x86-64 Linux: 47 bits.
constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

// The same spelling as the boolean texts in kFixed, so fixed and read booleans look alike.
QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Null without a QGuiApplication, or when the platform plugin offers no X11 interface; callers
// then report off or 0.
Display* XDisplay() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// A key-lock indicator through XKB; off an X display no lock is reported.
bool LockOn(const char* indicator) {
  Display* display = XDisplay();
  if (!display) return false;
  Bool on = False;
  const Atom atom = XInternAtom(display, indicator, False);
  // Gives true only when the lookup succeeds and the indicator is lit; a failed lookup reads as
  // off.
  return XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}

// Auto-repeat delay (ms) and rate (keys per second) of the X keyboard; 0 off X.
int32_t Repeat(bool delay) {
  Display* display = XDisplay();
  unsigned int d = 0, interval = 0;
  if (!display || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &d, &interval)) return 0;
  // X reports the repeat interval in ms, so the rate is 1000 / interval: an interval of 40 gives
  // 25 keys per second. An interval of 0 gives 0 instead of dividing by zero.
  return delay ? int32_t(d) : interval ? int32_t(1000 / interval) : 0;
}

struct TMemory {
  uint64_t PhysTotal = 0, PhysFree = 0, SwapTotal = 0, SwapFree = 0, VirtUsed = 0;
};

// sysinfo counts in units of mem_unit bytes, and a zero unit is taken as 1. Buffer memory counts
// as free. A failed call leaves the four figures at 0.
TMemory ReadMemory() {
  TMemory m;
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    m.PhysTotal = uint64_t(info.totalram) * unit;
    m.PhysFree = uint64_t(info.freeram + info.bufferram) * unit;
    m.SwapTotal = uint64_t(info.totalswap) * unit;
    m.SwapFree = uint64_t(info.freeswap) * unit;
  }
  QFile statm(QStringLiteral("/proc/self/statm"));
  // The first field of statm is the process's size in pages: 50000 pages of 4096 bytes give
  // 204800000. An unreadable file leaves VirtUsed at 0.
  if (statm.open(QIODevice::ReadOnly))
    m.VirtUsed = statm.readLine().split(' ').value(0).toULongLong() * uint64_t(getpagesize());
  return m;
}

// QGuiApplication::primaryScreen needs a GUI application; without one the screen facts read 0.
QScreen* PrimaryScreen() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
             ? QGuiApplication::primaryScreen()
             : nullptr;
}

// The first character of a date or time format that is not a field letter.
QString Separator(const QString& format) {
  for (const QChar c : format)
    if (!c.isLetter() && c != QLatin1Char('\'')) return QString(c);
  return QString();
}

// Falls back to the USER environment variable when the user has no passwd entry.
QString UserName() {
  const passwd* pw = getpwuid(getuid());
  return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

// Only the GECOS field's first comma-separated part is kept: "Full Name,Room,," gives "Full Name".
// Without an entry or field the text is empty.
QString OwnerName() {
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_gecos ? QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0)
                            : QString();
}

// The kernel release's third number (6.1.76 gives 76), the nearest to a build number.
int32_t KernelBuild() {
  const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
  return parts.value(2).toInt();
}

}  // namespace

// Must list the names in the enum's order, since Value is indexed by a position in this list.
const QStringList& TSysInfo::Names() {
  static const QStringList names = {
      "BuildNumber", "CapsLock", "ColorDepth", "ComputerName", "CurrentUser", "DefaultLanguage",
      "FontSmoothing", "KeyboardDelay", "KeyboardSpeed", "LocaleAfternoonSymbol",
      "LocaleCalendarType", "LocaleCurrencyDigits", "LocaleCurrencyGrouping",
      "LocaleCurrencySymbol", "LocaleDateSeparator", "LocaleDecimalSeparator", "LocaleDigits",
      "LocaleFirstDayOfWeek", "LocaleFirstWeekOfYear", "LocaleCurrency", "LocaleListSeparator",
      "LocaleLongDateFormat", "LocaleMeasureSystem", "LocaleMonthDecimalSeparator",
      "LocaleMorningSymbol", "LocaleNegativeCurrencyFormat", "LocaleNegativeNumberFormat",
      "LocaleNegativeSign", "LocaleNumericGrouping", "LocalePositiveSign",
      "LocaleShortDateFormat", "LocaleShortTimeFormat", "LocaleThousand",
      "LocaleThousandSeparator", "LocaleTime", "LocaleTimeSeparator", "LocaleZero",
      "MemoryLoaded", "MemPageFree", "MemPageTotal", "MemPhysFree", "MemPhysTotal",
      "MemVirtExtended", "MemVirtFree", "MemVirtTotal", "NumLockState", "Platform",
      "PlusAvailable", "ProcessorNumber", "ProcessorType", "RegisteredCompany",
      "RegisteredOwner", "ScreenHeight", "ScreenPPI", "ScreenSaveActive", "ScreenSaverDelay",
      "ScreenWidth", "ScrollLockState", "SnapToDefaultButton", "TempPath", "TimeZone",
      "TimeZoneDiff", "VersionWIN", "WarningBeep", "WindowAnimation", "WinPath", "WinSysPath"};
  return names;
}

// Value bypasses its cache for these. The totals, such as MemPageTotal, stay cached.
bool TSysInfo::IsLive(int32_t index) {
  switch (index) {
    case CapsLock: case NumLockState: case ScrollLockState: case MemoryLoaded:
    case MemPageFree: case MemPhysFree: case MemVirtFree:
      return true;
    default:
      return false;
  }
}

// The bounds check comes first because FCache and FCached hold exactly Count entries.
QString TSysInfo::Value(int32_t index) {
  if (index < 0 || index >= Count) return QString();
  if (IsLive(index)) return Read(index);
  // A static fact is stored even when its text is empty, and it stays so until Reset.
  if (!FCached[size_t(index)]) {
    FCache[size_t(index)] = Read(index);
    FCached[size_t(index)] = true;
  }
  return FCache[size_t(index)];
}

// Only the flags are cleared; the old texts stay in FCache until the next read overwrites them.
void TSysInfo::Reset() { FCached.fill(false); }

// The locale and the screen are fetched on every call, even for facts that use neither.
QString TSysInfo::Read(int32_t index) {
  for (const TFixedFact& f : kFixed)
    if (f.Index == index) return QString::fromLatin1(f.Text);
  const QLocale locale = QLocale::system();
  QScreen* screen = PrimaryScreen();
  auto number = [](uint64_t n) { return QString::number(n); };
  switch (index) {
    case BuildNumber: return number(uint64_t(KernelBuild()));
    case CapsLock: return BoolText(LockOn("Caps Lock"));
    case NumLockState: return BoolText(LockOn("Num Lock"));
    case ScrollLockState: return BoolText(LockOn("Scroll Lock"));
    // Clamped so that the depth always fits 0 .. 255.
    case ColorDepth: return number(screen ? uint64_t(std::clamp(screen->depth(), 0, 255)) : 0);
    case ComputerName: return QSysInfo::machineHostName();
    case CurrentUser: return UserName();
    case DefaultLanguage: return QLocale::languageToString(locale.language());
    case KeyboardDelay: return number(uint64_t(Repeat(true)));
    case KeyboardSpeed: return number(uint64_t(Repeat(false)));
    case LocaleAfternoonSymbol: return locale.pmText();
    case LocaleCurrencyDigits:
    case LocaleDigits: return QStringLiteral("2");
    case LocaleCurrencySymbol: return locale.currencySymbol(QLocale::CurrencySymbol);
    case LocaleDateSeparator: return Separator(locale.dateFormat(QLocale::ShortFormat));
    case LocaleDecimalSeparator:
    case LocaleMonthDecimalSeparator: return locale.decimalPoint();
    // Monday is 0.
    case LocaleFirstDayOfWeek: return number(uint64_t(int(locale.firstDayOfWeek()) - 1));
    case LocaleCurrency: return locale.currencySymbol(QLocale::CurrencyIsoCode);
    // The separator that does not clash with the decimal one.
    case LocaleListSeparator:
      // A locale with the decimal comma, such as German, gives ";".
      return locale.decimalPoint() == QStringLiteral(",") ? QStringLiteral(";")
                                                          : QStringLiteral(",");
    case LocaleLongDateFormat: return locale.dateFormat(QLocale::LongFormat);
    case LocaleMeasureSystem:
      // Both of Qt's imperial systems, US and UK, give "1".
      return locale.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0")
                                                                 : QStringLiteral("1");
    case LocaleMorningSymbol: return locale.amText();
    // A sample amount, -1.1, shows where the locale puts the sign and the symbol.
    case LocaleNegativeCurrencyFormat: return locale.toCurrencyString(-1.1);
    case LocaleNegativeNumberFormat: return locale.toString(-1.1);
    case LocaleNegativeSign: return locale.negativeSign();
    case LocalePositiveSign: return locale.positiveSign();
    case LocaleShortDateFormat: return locale.dateFormat(QLocale::ShortFormat);
    case LocaleShortTimeFormat: return locale.timeFormat(QLocale::ShortFormat);
    case LocaleThousand:
    case LocaleThousandSeparator: return locale.groupSeparator();
    // "0" for a 12-hour clock, "1" for 24 hours.
    case LocaleTime:
      // In Qt formats "a" or "AP" is the AM/PM field: "h:mm AP" gives "0" and "HH:mm" gives "1".
      return locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive)
                 ? QStringLiteral("0")
                 : QStringLiteral("1");
    case LocaleTimeSeparator: return Separator(locale.timeFormat(QLocale::ShortFormat));
    case LocaleZero: return locale.zeroDigit();
    case MemoryLoaded: {
      const TMemory m = ReadMemory();
      // Each memory case reads memory again. With 16 GB in total and 4 GB free the text is "75 %";
      // an unknown total gives "0 %".
      const uint64_t percent = m.PhysTotal ? (m.PhysTotal - m.PhysFree) * 100 / m.PhysTotal : 0;
      return number(percent) + QStringLiteral(" %");
    }
    case MemPageFree: return number(ReadMemory().SwapFree);
    case MemPageTotal: return number(ReadMemory().SwapTotal);
    case MemPhysFree: return number(ReadMemory().PhysFree);
    case MemPhysTotal: return number(ReadMemory().PhysTotal);
    case MemVirtFree: {
      const uint64_t used = ReadMemory().VirtUsed;
      // The address space minus the size in use, floored at 0.
      return number(used < kUserAddressSpace ? kUserAddressSpace - used : 0);
    }
    case MemVirtTotal: return number(kUserAddressSpace);
    case Platform: return QStringLiteral("Linux");
    // Capped at 255. hardware_concurrency gives 0 when the count is unknown, and the text is then
    // "0".
    case ProcessorNumber: return number(std::min(std::thread::hardware_concurrency(), 255u));
    case ProcessorType: return QSysInfo::currentCpuArchitecture();
    case RegisteredOwner: return OwnerName();
    case ScreenHeight: return number(screen ? uint64_t(screen->geometry().height()) : 0);
    case ScreenWidth: return number(screen ? uint64_t(screen->geometry().width()) : 0);
    case ScreenPPI: return number(screen ? uint64_t(qRound(screen->logicalDotsPerInch())) : 0);
    case TempPath: return QDir::tempPath() + QLatin1Char('/');
    case TimeZone: return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    case TimeZoneDiff:
      // standardTimeOffset is in seconds east of UTC and ignores daylight saving. Negating it and
      // dividing by 60 turns Berlin's 3600 into -60 and New York's -18000 into 300.
      return QString::number(
          -QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTimeUtc()) / 60);
    case VersionWIN: return QSysInfo::prettyProductName();
    // Indices handled by kFixed never get here, so only an index outside every case gives an empty
    // text.
    default: return QString();
  }
}
