#pragma once
// Points the program folder at a fresh temporary folder for one test and restores it after.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/globals.h"

class TTempExeDir {
 public:
  TTempExeDir() : FSaved(ExeDir) {
    EXPECT_TRUE(FDir.isValid());
    ExeDir = FDir.path() + QLatin1Char('/');
  }
  ~TTempExeDir() { ExeDir = FSaved; }
  TTempExeDir(const TTempExeDir&) = delete;
  TTempExeDir& operator=(const TTempExeDir&) = delete;

  QString Path(const QString& relative = QString()) const { return FDir.filePath(relative); }

 private:
  QTemporaryDir FDir;
  QString FSaved;
};
