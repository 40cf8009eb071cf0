#pragma once
// The program's mouse cursors by number: 1 magnifier, 2 finger, 3 soldering iron, 4 hand,
// 14 pin connector, 15 text, 16 inversion; -1 hides the cursor, 0 is the arrow. The main
// window fills the table at start-up; a number without an entry shows a standard shape.
#include <QCursor>
#include <QString>
#include <cstdint>

void SetTableCursor(int32_t number, const QCursor& cursor);
QCursor TableCursor(int32_t number);
void ClearCursorTable();

// Fills the table from <folder>/<NAME>.png for the names "LUPE", "Finger", "LOETEN",
// "HAND", "ANSCHLUSS", "TEXT" and "INVERT"; the hot spot comes from the picture's text keys
// "HotX" and "HotY" (the centre when absent). A picture that does not load leaves its
// number on the standard shape. Returns how many cursors were loaded.
int32_t LoadCursorTable(const QString& folder);
