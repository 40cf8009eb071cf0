#pragma once
// The wall clock as the time elements and components read it: the platform clock's local date
// and time split into calendar parts, weekdays counted 1 = Sunday .. 7 = Saturday (Qt counts
// 1 = Monday), and the system's date and time texts.
#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>

struct TWallTime {
  QDate Date;
  QTime Time;  // milliseconds included
  uint16_t Weekday = 1;  // 1 Sunday .. 7 Saturday
  // Seconds since midnight.
  int32_t SecondOfDay() const { return Time.msecsSinceStartOfDay() / 1000; }
};

// The platform clock now (Now(), so a test's manual clock rules it).
TWallTime ReadWallTime();
// A date-time value (days since 1899-12-30) taken apart.
TWallTime WallTimeOf(double dateTime);
// The weekday of a Qt date, 1 = Sunday .. 7 = Saturday.
uint16_t WeekdayOf(const QDate& date);
// The system's long time format without a time-zone field ("07:30:00").
QString LongTimeText(const QTime& time);
// The system's short date format.
QString ShortDateText(const QDate& date);
// Hour, minute and second as a date-time fraction of a day.
double TimeOfDayValue(int32_t hour, int32_t minute, int32_t second);
