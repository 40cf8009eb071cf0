#pragma once
// Facts about the running system as text: the host, the user, the user's locale, memory, the
// screen, the key locks and the time zone, each under the name a stored project selects it by.
//
// Static facts are read once and kept until Reset(); the key locks and the free-memory figures
// are read at every call. Facts the system here has no counterpart for give a fixed text.
//
// TimeZoneDiff is the number of minutes to add to local standard time to get UTC (west of
// Greenwich positive, Berlin -60), without daylight saving.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TSysInfo {
 public:
  static constexpr int32_t Count = 67;

  // The names in index order ("BuildNumber" .. "WinSysPath").
  static const QStringList& Names();
  // Whether the fact may change while the program runs (key locks, free memory).
  static bool IsLive(int32_t index);

  // The fact's text; empty for an index outside 0 .. Count-1.
  QString Value(int32_t index);
  // Static facts are read again at their next use.
  void Reset();

 private:
  static QString Read(int32_t index);
  std::array<QString, Count> FCache;
  std::array<bool, Count> FCached{};
};
