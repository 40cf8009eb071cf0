#pragma once
// The desktop's opener (xdg-open), which shows a document or a web address with whatever this
// machine has for it.
#include <QString>
#include <functional>

// Why the opener did not show the target: nothing here can show it (the opener could not be
// started, or itself found no program), the tool it handed the target to ended with an error,
// or the file is not there. On a desktop such as GNOME or KDE the opener hands every target to
// the desktop's own tool, whose failure includes finding no program for the target's type.
enum class TOpenerFailure { NothingFound, ShowingFailed, FileMissing };

// Hands the target (a web address, or a file by any path) to xdg-open as an argument, never
// through a shell, with neither input nor output of ours; `failed` runs when the target was
// not shown.
void OpenOnDesktop(const QString& target, std::function<void(TOpenerFailure)> failed);
