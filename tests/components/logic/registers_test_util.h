#pragma once
// Helpers shared by the tests of the counters, registers and shift registers, beside the
// digital test fixtures.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QScopedValueRollback>
#include <QString>
#include <cstdint>
#include <span>

#include "core/class_registry.h"
#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/logic/logic_fixtures.h"
#include "tests/support/component_bench.h"
#include "tests/support/painted.h"

// Outputs first .. first + width - 1 read as a word, the first of them the most significant
// bit (the layout of every Q output group here).
inline uint32_t Word(const TComponentBench& b, int32_t first, int32_t width) {
  uint32_t v = 0;
  for (int32_t k = 0; k < width; ++k) v = (v << 1) | (b.High(first + k) ? 1u : 0u);
  return v;
}

inline bool HavePython() { return QFile::exists(QStringLiteral("/usr/bin/python3")); }

// Sets Language for one test and puts the previous one back.
struct TLanguageGuard : QScopedValueRollback<uint8_t> {
  explicit TLanguageGuard(uint8_t language) : QScopedValueRollback(Language, language) {}
};

// One clock period: a step with the clock input high, then one with it low (the falling edge).
inline void Pulse(TComponentBench& b, int32_t clock) {
  b.SetDigital(clock, true).Step();
  b.SetDigital(clock, false).Step();
}

// Writes a retained value that the next Start() restores.
inline void Retain(TComponentBench& b, const QString& key, int32_t value) {
  TIniFile ini(b.StateFile());
  ini.WriteInteger(b.Section(), key, value);
  ASSERT_TRUE(ini.UpdateFile());
}

// Inputs named `control` in order, then "D0", "D1" ... up to the input count.
inline void ExpectInputNames(const TIOBauteil& c, std::span<const char* const> control) {
  const int32_t first = int32_t(control.size());
  for (int32_t i = 0; i < first; ++i)
    EXPECT_EQ(c.Inputs[i].Name(), QString::fromLatin1(control[size_t(i)]));
  for (int32_t i = first; i < c.InputCount; ++i)
    EXPECT_EQ(c.Inputs[i].Name(), QStringLiteral("D%1").arg(i - first));
}

// Outputs first .. first + width - 1 named from "Q(width - 1)" down to "Q0".
inline void ExpectWordOutputNames(const TIOBauteil& c, int32_t first, int32_t width) {
  for (int32_t k = 0; k < width; ++k)
    EXPECT_EQ(c.Outputs[first + k].Name(), QStringLiteral("Q%1").arg(width - 1 - k));
}

// What every counter, register and shift register starts with besides its pins.
inline void ExpectFixedSettings(const TIOBauteil& c, const char* prefix, int32_t helpContext) {
  EXPECT_EQ(c.Prefix, QString::fromLatin1(prefix));
  EXPECT_EQ(c.HelpContext, helpContext);
  EXPECT_FALSE(c.Editable);
  EXPECT_FALSE(c.TimeDriven);
  EXPECT_EQ(c.DataVersion, 0);
  EXPECT_TRUE(c.FrontClassName().isEmpty());
}

// The caption in each language, and the user text a new object made under German starts with:
// the German caption, its line breaks turned into blanks.
inline void ExpectCaptions(TIOBauteil& c, const char* de, const char* en, const char* fr) {
  EXPECT_EQ(c.GetUserText(), QString::fromUtf8(de).replace('\r', ' '));
  const char* const captions[] = {de, en, fr};
  for (uint8_t lang = 0; lang < 3; ++lang) {
    TLanguageGuard l(lang);
    EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(captions[lang]));
  }
}

// A new object of the class refuses the record.
inline void ExpectRecordRefused(const QString& className, const QByteArray& record) {
  auto c = CreateBauteil(className);
  TMemoryStream stream(record);
  TReader reader(stream);
  EXPECT_THROW(c->ReadData(stream, reader, 42), EReadError);
}
