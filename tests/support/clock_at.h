#pragma once
// Sets a manual clock to a given local date and time of day.
#include <QDate>
#include <QTime>

#include "platform/clock.h"

inline double DateTimeValue(const QDate& date, const QTime& time) {
  return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

// 2024-01-07 is a Sunday: day 7 + d of January 2024 is weekday d + 1 (1 Sunday .. 7 Saturday).
inline QDate WeekDate(int weekday) { return QDate(2024, 1, 6 + weekday); }

inline void SetClock(TManualClock& clock, const QDate& date, const QTime& time) {
  clock.DateTime = DateTimeValue(date, time);
}
