#pragma once
// The application object a test program needs for fonts, palettes and widgets; created on first
// use and never destroyed: at static destruction Qt's own globals may already be gone. A test
// program whose tests made their own application reuses that one.
#include <QApplication>

inline QApplication& TestApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "kal_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
