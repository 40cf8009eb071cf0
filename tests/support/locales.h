#pragma once
// Number text must not follow the locale: runs a check under a German and the C locale, both
// Qt's default locale and the C library's (scripts/deps generates de_DE.UTF-8).
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <functional>

inline void UnderGermanAndC(const std::function<void()>& check) {
  const struct {
    QLocale qt;
    const char* c;
  } locales[] = {
      {QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8"},
      {QLocale::c(), "C"},
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(l.qt.name().toStdString());
    QLocale::setDefault(l.qt);
    if (!std::setlocale(LC_ALL, l.c)) ADD_FAILURE() << "locale " << l.c << " is not installed";
    check();
  }
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, "C");
}
