#pragma once
// What the fuzz targets share: the check that ends a run when a rule breaks, and the offscreen
// application with the program's texts that devices and widgets need for the whole run.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "core/language.h"

// abort() rather than an exception: libFuzzer keeps the input that broke the rule.
inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Called once, from LLVMFuzzerInitialize; `name` is the program's name as Qt sees it.
inline void StartFuzzApplication(const char* name) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static std::string program(name);
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  new QApplication(argc, argv);  // never freed: it must outlive every input
  LoadTranslations();
}
