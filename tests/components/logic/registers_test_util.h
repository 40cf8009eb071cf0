#pragma once
// Helpers shared by the tests of the counters, registers and shift registers, beside the
// digital test fixtures.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "core/class_registry.h"
#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/logic/logic_fixtures.h"
#include "tests/support/component_bench.h"
#include "tests/support/language_guard.h"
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

// A bench of the class with `state` retained under "State" shows the levels `q` on its outputs
// (output 0 first) as soon as the run starts, before the first step.
inline void ExpectRetainedStateShownAtStart(const char* className, int32_t state,
                                            std::initializer_list<bool> q) {
  TComponentBench b(QString::fromLatin1(className));
  Retain(b, QStringLiteral("State"), state);
  b.Start();
  int32_t output = 0;
  for (bool high : q) {
    EXPECT_EQ(b.High(output), high) << "output " << output;
    ++output;
  }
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

// The name prefix of a counter, register or shift register and its caption in German, English
// and French.
struct TMemberTexts {
  const char* Prefix;
  const char* De;
  const char* En;
  const char* Fr;
};

// What every counter, register and shift register starts with besides its pins: the fixed
// settings, the caption in each language, and the user text a new object made under German
// starts with (the German caption, its line breaks turned into blanks).
inline void ExpectMemberSettings(TIOBauteil& c, const TMemberTexts& texts, int32_t helpContext) {
  EXPECT_EQ(c.Prefix, QString::fromLatin1(texts.Prefix));
  EXPECT_EQ(c.HelpContext, helpContext);
  EXPECT_FALSE(c.Editable);
  EXPECT_FALSE(c.TimeDriven);
  EXPECT_EQ(c.DataVersion, 0);
  EXPECT_TRUE(c.FrontClassName().isEmpty());
  EXPECT_EQ(c.GetUserText(), QString::fromUtf8(texts.De).replace('\r', ' '));
  const char* const captions[] = {texts.De, texts.En, texts.Fr};
  for (uint8_t lang = 0; lang < 3; ++lang) {
    TLanguageGuard l(lang);
    EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(captions[lang]));
  }
}

// The object as a T; nullptr (and the object gone) when it is another kind of object.
template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<TBauteil> object) {
  if (!dynamic_cast<T*>(object.get())) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

// A new object of the class as a T; nullptr when the class makes another kind of object.
template <class T>
std::unique_ptr<T> CreateAs(const char* className) {
  return Downcast<T>(CreateBauteil(QString::fromLatin1(className)));
}

// Runs test(m, b) for every member m of a family's table (an array of rows naming their
// ClassName), traced by that name, b a bench of the member's class.
template <class M, size_t N, class F>
void OnEveryMember(const M (&members)[N], F test) {
  for (const M& m : members) {
    SCOPED_TRACE(m.ClassName);
    TComponentBench b(QString::fromLatin1(m.ClassName));
    test(m, b);
  }
}

// Runs test(m, c) for every member m of a family's table, traced by its class name, c a new
// object of that class as a T.
template <class T, class M, size_t N, class F>
void OnEveryMemberObject(const M (&members)[N], F test) {
  for (const M& m : members) {
    SCOPED_TRACE(m.ClassName);
    auto c = CreateAs<T>(m.ClassName);
    ASSERT_NE(c, nullptr);
    test(m, *c);
  }
}

// The bench's component, with input `input` and output `output` inverted and user text `text`,
// writes `fixture` byte for byte, and the fixture reads back into a new object of its class with
// the same inversions and text; returns that object as a T (nullptr when it is another kind).
template <class T>
std::unique_ptr<T> ExpectRecordIs(TComponentBench& b, int32_t input, int32_t output,
                                  const char* text, const QByteArray& fixture) {
  b.Invert(input).InvertOutput(output);
  b.Component().SetUserText(QString::fromUtf8(text));
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  std::unique_ptr<T> c =
      Downcast<T>(TComponentBench::ReadRecord(b.Component().ClassName(), fixture));
  if (!c) return nullptr;
  EXPECT_TRUE(c->Inputs[input].Inverted);
  EXPECT_TRUE(c->Outputs[output].Inverted);
  EXPECT_EQ(c->GetUserText(), QString::fromUtf8(text));
  return c;
}

// Paints what a clocked member shows without its body text: the standard body and the clock
// wedge at input `clock`.
template <class C>
auto BareClockedBody(C& c, int32_t clock) {
  return [&c, clock](TCanvas& canvas) {
    c.TGrundBT::Paint(canvas);
    c.DrawClockInput(canvas, clock);
  };
}

// A new object of the class refuses the record.
inline void ExpectRecordRefused(const QString& className, const QByteArray& record) {
  auto c = CreateBauteil(className);
  TMemoryStream stream(record);
  TReader reader(stream);
  EXPECT_THROW(c->ReadData(stream, reader, 42), EReadError);
}

// How a member is laid out before its record is written and read back.
struct TRecordLayout {
  int32_t X, Y;
  bool Mirrored, Adjustable;
  const char* UserText;
  int32_t InvertedInput, InvertedOutput;  // the one input and the one output inverted
};

// Lays the bench's component out as l, reads its record back into a new object and expects
// that object to be a T with the same layout, user text, pin counts and inversions; returns it
// (nullptr when it is not a T).
template <class T>
std::unique_ptr<T> ExpectLayoutRoundTrips(TComponentBench& b, const TRecordLayout& l) {
  TIOBauteil& c = b.Component();
  c.X = l.X;
  c.Y = l.Y;
  c.SetMirrored(l.Mirrored);
  c.RuntimeAdjustable = l.Adjustable;
  c.SetUserText(QString::fromUtf8(l.UserText));
  c.Inputs[l.InvertedInput].Inverted = true;
  c.Outputs[l.InvertedOutput].Inverted = true;
  std::unique_ptr<T> r = Downcast<T>(b.RoundTrip());
  if (!r) {
    ADD_FAILURE() << "the record reads back into another class";
    return nullptr;
  }
  EXPECT_EQ(r->X, l.X);
  EXPECT_EQ(r->Y, l.Y);
  EXPECT_EQ(r->Mirrored, l.Mirrored);
  EXPECT_EQ(r->RuntimeAdjustable, l.Adjustable);
  EXPECT_EQ(r->GetUserText(), QString::fromUtf8(l.UserText));
  EXPECT_EQ(r->InputCount, c.InputCount);
  EXPECT_EQ(r->OutputCount, c.OutputCount);
  if (r->InputCount != c.InputCount || r->OutputCount != c.OutputCount) return r;
  for (int32_t i = 0; i < c.InputCount; ++i)
    EXPECT_EQ(r->Inputs[i].Inverted, i == l.InvertedInput);
  for (int32_t k = 0; k < c.OutputCount; ++k)
    EXPECT_EQ(r->Outputs[k].Inverted, k == l.InvertedOutput);
  return r;
}
