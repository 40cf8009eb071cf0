/*
 * Parses and formats numbers, times, dates and durations, and opens files and help on the desktop,
 * warning in three languages on failure. ParseNumber is lenient and takes the first number found
 * in any text. TypedValue accepts only a complete number, and TypedNumber also rejects infinities.
 * ValueToText writes decimal commas with eight significant digits. Data-file lookup reads the
 * shared ProjectDir and ExeDir from globals.
 */
#include "core/routines.h"

#include <QDate>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "core/globals.h"
#include "platform/desktop_opener.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// "$" + hexadecimal digits as a 32-bit integer; values above 7FFFFFFF wrap to negative.
std::optional<int32_t> HexInteger(QStringView digits) {
  // An empty digit string fails, so a lone "$" falls through to the decimal parse.
  if (digits.isEmpty()) return std::nullopt;
  uint64_t value = 0;
  for (QChar c : digits) {
    const char16_t u = c.unicode();
    // Setting bit 0x20 folds ASCII capitals to lower case. Digits are tested on the unfolded code
    // first.
    const char16_t lower = u | 0x20;
    int d;
    if (u >= u'0' && u <= u'9') d = u - u'0';
    else if (lower >= u'a' && lower <= u'f') d = lower - u'a' + 10;
    else return std::nullopt;
    value = value * 16 + uint64_t(d);
    // Checked after every digit, so the value never grows past 36 bits. "$FFFFFFFF" gives
    // 4294967295, which the cast turns into -1.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return int32_t(uint32_t(value));
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool InNumberRun(QChar c) {
  return IsDigit(c) || c == u'.' || c == u'+' || c == u'-' || c == u'E' || c == u'e';
}

// Decimal conversion that ignores the process locale.
locale_t CLocale() {
  // Created once and reused; strtold_l then always reads '.' as the decimal point.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

bool IsExistingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

Extended ParseNumber(const QString& text) {
  if (text.startsWith(u'$')) {
    // Invalid hex falls through: "$1G" fails here, and the scan below skips "$" and reads 1.
    if (const auto hex = HexInteger(QStringView(text).mid(1))) return *hex;
  }
  QString t = text;
  // "3,5" reads 3.5 and "1 000" reads 1000.
  t.replace(u',', u'.');
  t.remove(u' ');
  qsizetype first = 0;
  while (first < t.size() && !IsDigit(t[first])) ++first;
  // Text without any digit gives 0.
  if (first == t.size()) return 0;
  qsizetype end = first;
  while (end < t.size() && InNumberRun(t[end])) ++end;
  // The run starts with a digit, so the conversion takes its longest leading number
  // ("12.5-3" reads 12.5); out of range gives infinity or zero.
  const QByteArray run = t.sliced(first, end - first).toLatin1();
  Extended value = strtold_l(run.constData(), nullptr, CLocale());
  // The sign comes only from the character just before the first digit, because the scan began at
  // a digit: "x-3" gives -3.
  if (first > 0 && t[first - 1] == u'-') value = -value;
  return value;
}

std::optional<Extended> TypedNumber(const QString& text) {
  const std::optional<Extended> value = TypedValue(text);
  // Overflow yields an infinity from strtold_l, so an out-of-range exponent is rejected here while
  // TypedValue would accept it.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The whole trimmed text must match: optional sign, digits with at most one point, then optionally
// E, a sign and at least one digit. ".5" and "5." pass; "1.2.3", "1e" and "e5" fail.
std::optional<Extended> TypedValue(const QString& text) {
  QString t = text.trimmed();
  t.replace(u',', u'.');
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  qsizetype digits = 0, points = 0;
  for (; i < t.size() && (IsDigit(t[i]) || t[i] == u'.'); ++i) {
    if (t[i] == u'.') ++points;
    else ++digits;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    const qsizetype start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == start) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  const QByteArray latin = t.toLatin1();
  return strtold_l(latin.constData(), nullptr, CLocale());
}

Extended TextToValue(const QString& text) {
  // Any text containing "true" in any case reads 5, before any number in it is considered.
  if (text.contains(QLatin1String("TRUE"), Qt::CaseInsensitive)) return 5.0L;
  return ParseNumber(text);
}

QString ValueToText(Extended x) {
  if (std::isnan(x)) return QStringLiteral("NAN");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (x == 0) return QStringLiteral("0");

  // 18 significant digits first, then 8 with halves rounded up, as the 80-bit conversion does.
  char buf[64];
  // Precision 17 in scientific form gives 18 significant digits as d.ddddddddddddddddde±xx; the
  // point at index 1 is skipped when the digits are copied.
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
  const std::string_view s(buf, size_t(res.ptr - buf));  // d.ddddddddddddddddde[+-]xx
  char digits[18];
  digits[0] = s[0];
  std::memcpy(digits + 1, s.data() + 2, 17);
  std::string_view e10 = s.substr(s.find('e') + 1);
  if (e10.front() == '+') e10.remove_prefix(1);
  int exponent = 0;
  std::from_chars(e10.data(), e10.data() + e10.size(), exponent);
  // 123.45 comes out as 1.2345e+02, so exponent becomes 3.
  ++exponent;  // the value is 0.ddd x 10^exponent
  // The 18-digit string is rounded at its ninth digit, with halves going up and the carry running
  // left. 99999999.7 gives eight nines that carry into "1" with exponent 9, and the text becomes
  // "1E0008".
  if (digits[8] >= '5') {
    int i = 7;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits[0] = '1';
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  int count = 8;
  while (count > 1 && digits[count - 1] == '0') --count;

  QString text = x < 0 ? QStringLiteral("-") : QString();
  const QString d = QString::fromLatin1(digits, count);
  // From 1e8 upward and below 0.0001, the text switches to scientific form; 0.0001 itself still
  // shows as "0,0001".
  if (exponent > 8 || exponent < -3) {
    text += d.left(1);
    if (d.size() > 1) text += u',' + d.mid(1);
    const int e = exponent - 1;
    text += u'E';
    if (e < 0) text += u'-';
    // The exponent always has four digits, with the minus sign before them: 1.5e-7 gives
    // "1,5E-0007".
    text += QStringLiteral("%1").arg(std::abs(e), 4, 10, QChar(u'0'));
  } else if (exponent <= 0) {
    // 0.05 has digits "5" and exponent -1, giving "0,05".
    text += QStringLiteral("0,") + QString(-exponent, u'0') + d;
  } else {
    // Integer digits missing after trimming are padded back: 12000 has digits "12" and exponent 5,
    // giving "12000".
    text += d.left(exponent).leftJustified(exponent, u'0');
    if (d.size() > exponent) text += u',' + d.mid(exponent);
  }
  return text;
}

void TellFileNotFound(const QString& file) {
  MessageBox(Lang3("Die Datei %1 wurde nicht gefunden.", "The file %1 was not found.",
                   "Le fichier %1 est introuvable.")
                 .arg(file),
             QStringLiteral("Kalvoran"), TMsgType::Warning, TMsgButtons::OK);
}

void ShowOnDesktop(const QString& target) {
  OpenOnDesktop(target, [target](TOpenerFailure failure) {
    QString text;
    switch (failure) {
      case TOpenerFailure::NothingFound:
        text = Lang3("Kein Programm zum Anzeigen von %1 gefunden (etwa ein Webbrowser).",
                     "No program was found to show %1 (a web browser, for example).",
                     "Aucun programme trouvé pour afficher %1 (un navigateur web, par exemple).");
        break;
      case TOpenerFailure::ShowingFailed:
        text = Lang3("%1 konnte nicht angezeigt werden: Der Desktop meldet einen Fehler (etwa "
                     "kein Programm für diese Art Datei).",
                     "%1 could not be shown: the desktop reports an error (no program for this "
                     "kind of file, for example).",
                     "%1 n'a pas pu être affiché : le bureau signale une erreur (aucun programme "
                     "pour ce type de fichier, par exemple).");
        break;
      case TOpenerFailure::FileMissing:
        // Returns at once, so only the file-not-found message is shown.
        TellFileNotFound(target);
        return;
    }
    MessageBox(text.arg(target), QStringLiteral("Kalvoran"), TMsgType::Warning, TMsgButtons::OK);
  });
}

void ShowHelpContext(int32_t /*context: an external viewer cannot be told it*/) {
  const QString name = QStringLiteral("Kalvoran40.CHM");
  // An empty result means the help file was not found, and a warning naming it is shown instead.
  const QString help = FindFileNoCase(ExeDir, name);
  if (help.isEmpty()) {
    MessageBox(Lang3("Die Hilfedatei %1 fehlt im Programmordner.",
                     "The help file %1 is not in the program folder.",
                     "Le fichier d'aide %1 est absent du dossier du programme.")
                   .arg(name),
               QStringLiteral("Kalvoran"), TMsgType::Warning, TMsgButtons::OK);
    return;
  }
  ShowOnDesktop(help);
}

QString FindDataFile(const QString& name) {
  QString result = name;
  const QString file = ExtractFileName(name);
  if (!file.isEmpty()) {
    if (!ProjectDir.isEmpty()) {
      const QString inProject = FindFileNoCase(ProjectDir, file);
      if (IsExistingFile(inProject)) result = inProject;
    }
    const QString inData = FindFileNoCase(ExeDir, QStringLiteral("Data/") + file);
    // Checked after the project folder, so a copy under Data wins when both exist.
    if (IsExistingFile(inData)) result = inData;
  }
  // When neither location holds an existing file and the name itself is not one, the path under
  // Data is returned anyway. An empty name stays empty.
  if (!name.isEmpty() && !IsExistingFile(result)) result = ExeDir + QStringLiteral("Data/") + file;
  return result;
}

QString SafeFileName(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (QStringView(u"\"*/:<>?\\|").contains(c)) c = u'_';
  return out;
}

QString TimeText(bool stripZeros, double seconds, double /*baseDate: the text shows no date*/) {
  // Negative values and NaN give empty text, since the comparison fails for NaN.
  if (!(seconds >= 0)) return {};
  const double whole = std::trunc(seconds);
  if (!std::isfinite(whole)) return {};
  int hour = int(std::fmod(std::floor(whole / 3600), 24));
  int minute = int(std::floor(std::fmod(whole, 3600) / 60));
  int second = int(std::fmod(whole, 60));
  // Rounding can reach 1000 ms, and the carry then runs up through the hours. 86399.9996 gives
  // "00:00:00,000", or "00:00:00" with stripZeros.
  int ms = int(std::rint((seconds - whole) * 1000));
  if (ms == 1000) {
    ms = 0;
    if (++second == 60) {
      second = 0;
      if (++minute == 60) {
        minute = 0;
        if (++hour == 24) hour = 0;
      }
    }
  }
  QString msText = QStringLiteral("%1").arg(ms, 3, 10, QChar(u'0'));
  if (stripZeros) {
    while (msText.endsWith(u'0')) msText.chop(1);
  }
  QString text = TwoDigits(hour) + u':' + TwoDigits(minute) + u':' + TwoDigits(second);
  if (!msText.isEmpty()) text += u',' + msText;
  return text;
}

QString DateText(double seconds, double baseDate) {
  if (!(seconds >= 0)) return {};
  // Day 0 is 30 Dec 1899. The days add the integer part of baseDate to the whole days in seconds,
  // so baseDate 2 and 90000 s give "02.01.1900". Out-of-range totals give an invalid date and
  // empty text.
  const double days = std::trunc(baseDate) + std::floor(std::trunc(seconds) / 86400);
  const QDate date = std::fabs(days) < 1e8 ? QDate(1899, 12, 30).addDays(qint64(days)) : QDate();
  if (!date.isValid()) return {};
  return TwoDigits(date.day()) + u'.' + TwoDigits(date.month()) + u'.' +
         QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
}

QString DurationText(double seconds) {
  if (!std::isfinite(seconds)) return {};
  const long double whole = std::trunc(static_cast<long double>(seconds));
  const long double fraction = std::fabs(seconds - whole);
  // Milliseconds rounded once, so that x.9996 carries into the seconds instead of showing x.000.
  const int64_t ms = int64_t(std::floor(fraction * 1000 + 0.5L));
  // Bounded so that absurd inputs still convert; no axis spans 30 million years.
  uint64_t v = uint64_t(std::min(std::fabs(whole), 1e15L)) + (ms == 1000 ? 1 : 0);
  QString text;
  if (v > 86399) {
    text += QString::number(v / 86400) + QStringLiteral("d ");
    v %= 86400;
  }
  if (v >= 3600) {
    text += QString::number(v / 3600) + QStringLiteral("h ");
    v %= 3600;
  }
  if (v >= 60) {
    // Minutes and seconds are padded to two digits only when a larger unit precedes them: 3725.5
    // gives "1h 02:05.500", and 125 gives "2:05".
    if (!text.isEmpty() && v / 60 < 10) text += u'0';
    text += QString::number(v / 60) + u':';
    v %= 60;
  }
  if (!text.isEmpty() && v < 10) text += u'0';
  text += QString::number(v);
  // The sign is added last, after the magnitude is formatted, so -90 gives "-1:30".
  if (seconds < 0) text.prepend(u'-');
  if (fraction != 0) text += u'.' + QStringLiteral("%1").arg(ms % 1000, 3, 10, QChar(u'0'));
  return text;
}

int32_t RoundHalfEven(Extended x) {
  // rint, not nearbyint: the same result in the default rounding mode, while the library's
  // nearbyint saves and restores the floating-point state at a hundred times the cost.
  const Extended r = std::rint(x);
  // NaN fails this test and gives the minimum. Outside NaN, values clamp to the int32 range. In
  // the default mode, 2.5 gives 2 and 3.5 gives 4.
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return int32_t(r);
}

uint16_t HexToWord(const QString& text) {
  const QString t = text.toUpper();
  uint32_t value = 0;
  uint32_t weight = 1;
  // Only the last four characters count, and any non-hex character counts as 0: "12345" gives
  // 0x2345 and "1G" gives 0x10.
  for (qsizetype i = t.size() - 1; i >= 0 && weight <= 4096; --i, weight *= 16) {
    const QChar c = t[i];
    int digit = 0;
    if (c >= u'0' && c <= u'9')
      digit = c.unicode() - u'0';
    else if (c >= u'A' && c <= u'F')
      digit = c.unicode() - u'A' + 10;
    value += uint32_t(digit) * weight;
  }
  return uint16_t(value);
}
