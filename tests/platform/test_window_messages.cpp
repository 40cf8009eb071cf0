/*
 * Tests the registry that maps a class name to windows and their handlers. SendWindowMessage calls
 * the handler of the first registered window whose class name matches exactly, and it reports
 * whether any window received the message. A window leaves the registry when its QObject is
 * destroyed or when UnregisterWindow is called, even from inside its own handler.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <vector>

#include "platform/window_messages.h"

TEST(WindowMessages, FirstWindowOfTheClassReceivesUntilItIsGone) {
  std::vector<int> received;
  auto first = std::make_unique<QObject>();
  QObject second;
  RegisterWindowClass(QStringLiteral("TProbe"), first.get(), [&](uint32_t m, uintptr_t w, intptr_t l) {
    // Each handler records (m + w + l) * 10 plus its window's tag, so 1, 2, 3 gives 61 from the
    // first window and 62 from the second.
    received.push_back(int(m + w + l) * 10 + 1);
  });
  RegisterWindowClass(QStringLiteral("TProbe"), &second, [&](uint32_t m, uintptr_t w, intptr_t l) {
    received.push_back(int(m + w + l) * 10 + 2);
  });
  EXPECT_FALSE(SendWindowMessage(QStringLiteral("TNobody"), WM_USER, 1, 2));
  EXPECT_FALSE(SendWindowMessage(QStringLiteral("tprobe"), WM_CLOSE)) << "class names are exact";
  EXPECT_TRUE(SendWindowMessage(QStringLiteral("TProbe"), 1, 2, 3));
  EXPECT_EQ(FindWindowByClass(QStringLiteral("TProbe")), first.get());
  first.reset();
  // With the first window destroyed, the same message now reaches the second one.
  EXPECT_TRUE(SendWindowMessage(QStringLiteral("TProbe"), 1, 2, 3));
  EXPECT_EQ(received, std::vector<int>({61, 62}));
  UnregisterWindow(&second);
  EXPECT_FALSE(SendWindowMessage(QStringLiteral("TProbe"), 1));
}

TEST(WindowMessages, HandlerMayUnregisterItsOwnWindow) {
  QObject window;
  int calls = 0;
  RegisterWindowClass(QStringLiteral("TSelf"), &window, [&](uint32_t, uintptr_t, intptr_t) {
    ++calls;
    UnregisterWindow(&window);
  });
  EXPECT_TRUE(SendWindowMessage(QStringLiteral("TSelf"), WM_CLOSE));
  // The handler unregistered its window during the first call, so this send finds no receiver and
  // the handler has run only once.
  EXPECT_FALSE(SendWindowMessage(QStringLiteral("TSelf"), WM_CLOSE));
  EXPECT_EQ(calls, 1);
}
