#pragma once
// Messages to top-level windows found by their window class name, as other programs and our own
// components address them. Our windows register themselves under a class name; a message to a
// class without a registered window is not delivered. Main thread only.
#include <QString>
#include <cstdint>
#include <functional>

class QObject;

inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_USER = 0x0400;

using TWindowMessageHandler = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

// Registers window as a top-level window of className; the entry goes when window is destroyed.
// Windows of one class are found in the order they registered.
void RegisterWindowClass(const QString& className, QObject* window, TWindowMessageHandler handler);
void UnregisterWindow(QObject* window);
// The first registered window of className, nullptr when there is none.
QObject* FindWindowByClass(const QString& className);
// Hands the message synchronously to the first window of className; false when there is none.
bool SendWindowMessage(const QString& className, uint32_t message, uintptr_t wParam = 0,
                       intptr_t lParam = 0);
