#pragma once
// The desktop's opener (xdg-open), which shows a document or a web address with whatever this
// machine has for it.
#include <QString>
#include <functional>

// Hands the target to xdg-open as an argument (never through a shell). `nothingFound` runs when
// the opener could not be started or itself says that nothing here can show the target; a
// viewer it ran that then ends with an error has had the target, and speaks for itself.
void OpenOnDesktop(const QString& target, std::function<void()> nothingFound);
