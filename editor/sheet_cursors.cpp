/*
 * Keeps one process-wide table from cursor number to QCursor. SetTableCursor and LoadCursorTable
 * write entries, ClearCursorTable empties it, and TableCursor reads it, falling back to a standard
 * Qt shape for numbers without an entry. LoadCursorTable builds each cursor from a PNG in a
 * folder, taking the hot spot from the picture's text keys.
 */
#include "editor/sheet_cursors.h"

#include <QImage>
#include <QPixmap>
#include <map>

namespace {

std::map<int32_t, QCursor>& Table() {
  // A function-local static is created on first use and shared by every function here.
  static std::map<int32_t, QCursor> table;
  return table;
}

Qt::CursorShape StandardShape(int32_t number) {
  switch (number) {
    case -1: return Qt::BlankCursor;
    case 1: return Qt::CrossCursor;
    case 2: return Qt::PointingHandCursor;
    case 3: return Qt::CrossCursor;
    case 4: return Qt::ClosedHandCursor;
    case 14: return Qt::PointingHandCursor;
    case 15: return Qt::IBeamCursor;
    case 16: return Qt::CrossCursor;
    // Any number not listed, 0 among them, gets the arrow.
    default: return Qt::ArrowCursor;
  }
}

// A hot-spot coordinate from the picture's text, inside 0..extent-1, else the middle.
int HotSpotKey(const QImage& image, const QString& key, int extent) {
  bool ok = false;
  const int value = image.text(key).toInt(&ok);
  // For a picture 32 wide, a HotX of "40", a negative value or a missing key (toInt fails) all
  // give 16.
  return ok && value >= 0 && value < extent ? value : extent / 2;
}

}  // namespace

// Replaces any cursor already stored under the number.
void SetTableCursor(int32_t number, const QCursor& cursor) { Table()[number] = cursor; }

QCursor TableCursor(int32_t number) {
  const auto it = Table().find(number);
  // Without an entry, a cursor is built from the standard shape on every call; the result is
  // returned by value.
  return it != Table().end() ? it->second : QCursor(StandardShape(number));
}

void ClearCursorTable() { Table().clear(); }

int32_t LoadCursorTable(const QString& folder) {
  static const std::pair<int32_t, const char*> kNames[] = {
      {1, "LUPE"}, {2, "Finger"},     {3, "LOETEN"}, {4, "HAND"},
      {14, "ANSCHLUSS"}, {15, "TEXT"}, {16, "INVERT"},
  };
  int32_t loaded = 0;
  for (const auto& [number, name] : kNames) {
    const QImage image(QStringLiteral("%1/%2.png").arg(folder, QLatin1String(name)));
    // A missing or unreadable file is skipped and not counted, and the number keeps whatever entry
    // it already had.
    if (image.isNull()) continue;
    const int x = HotSpotKey(image, QStringLiteral("HotX"), image.width());
    const int y = HotSpotKey(image, QStringLiteral("HotY"), image.height());
    SetTableCursor(number, QCursor(QPixmap::fromImage(image), x, y));
    ++loaded;
  }
  return loaded;
}
