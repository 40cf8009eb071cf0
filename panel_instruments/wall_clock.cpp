/*
 * Turns a date-time value (whole days since 1899-12-30 plus a fraction of a day) into a date, a
 * time with milliseconds and a weekday counted from Sunday. It also formats times and dates in the
 * system locale. ReadWallTime is WallTimeOf applied to Now().
 */
#include "panel_instruments/wall_clock.h"

#include <QLocale>
#include <cmath>

#include "platform/clock.h"

namespace {

constexpr double kMsPerDay = 86'400'000.0;

}  // namespace

TWallTime WallTimeOf(double dateTime) {
  // Rounded to whole milliseconds first, so 07:59:59.9999 does not read as 07:59:59 plus a
  // fraction that never reaches the next second.
  const auto ms = int64_t(std::llround(dateTime * kMsPerDay));
  int64_t days = ms / int64_t(kMsPerDay);
  int64_t msOfDay = ms % int64_t(kMsPerDay);
  // A negative day fraction is moved into the day before: -0.25 gives ms -21,600,000, which
  // becomes 64,800,000 (18:00) on 1899-12-29.
  if (msOfDay < 0) {
    msOfDay += int64_t(kMsPerDay);
    --days;
  }
  TWallTime t;
  t.Date = QDate(1899, 12, 30).addDays(days);
  t.Time = QTime::fromMSecsSinceStartOfDay(int(msOfDay));
  t.Weekday = WeekdayOf(t.Date);
  return t;
}

TWallTime ReadWallTime() { return WallTimeOf(Now()); }

// Qt's Sunday 7 gives 7 % 7 + 1 = 1, Monday 1 gives 2, and Saturday 6 gives 7.
uint16_t WeekdayOf(const QDate& date) { return uint16_t(date.dayOfWeek() % 7 + 1); }

QString LongTimeText(const QTime& time) {
  const QLocale locale = QLocale::system();
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return locale.toString(time, format.trimmed());
}

QString ShortDateText(const QDate& date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

double TimeOfDayValue(int32_t hour, int32_t minute, int32_t second) {
  return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}
