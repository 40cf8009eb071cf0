#pragma once
// The application object a test program needs for fonts, palettes and widgets; created on first
// use and never destroyed: at static destruction Qt's own globals may already be gone.
#include <QApplication>

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "kal_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
