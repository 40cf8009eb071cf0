#pragma once
// The pattern of a fake vendor library: an extern "C" shared library named like the maker's
// file, exporting the names of the maker's call table. Each export logs its call and answers
// from a script that the test sets through the control exports below (every fake has them):
//
//   int         Fake_CallCount(void);            calls logged since the last reset
//   const char* Fake_Call(int i);                call i as "Name(arg,arg)"
//   void        Fake_Script(const char* name, long long value);  the next answers of name,
//                                                 in order; the last one repeats
//   void        Fake_Reset(void);                empties log and script
//
// A fake's source includes this header once, defines its exports with FAKE_LOG and
// FakeAnswer, and gets the control exports from KAL_FAKE_CONTROL_EXPORTS.
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace fake {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

inline std::map<std::string, std::deque<long long>>& Script() {
  static std::map<std::string, std::deque<long long>> script;
  return script;
}

// The scripted answer of name (fallback when none was scripted).
inline long long FakeAnswer(const std::string& name, long long fallback) {
  auto it = Script().find(name);
  if (it == Script().end() || it->second.empty()) return fallback;
  const long long v = it->second.front();
  if (it->second.size() > 1) it->second.pop_front();
  return v;
}

inline void LogCall(const std::string& name, std::initializer_list<long long> args) {
  std::string line = name + "(";
  bool first = true;
  for (long long a : args) {
    if (!first) line += ",";
    line += std::to_string(a);
    first = false;
  }
  Log().push_back(line + ")");
}

}  // namespace fake

#define FAKE_LOG(name, ...) fake::LogCall(name, {__VA_ARGS__})

#define KAL_FAKE_CONTROL_EXPORTS                                                    \
  extern "C" int Fake_CallCount() { return int(fake::Log().size()); }              \
  extern "C" const char* Fake_Call(int i) {                                       \
    return i >= 0 && size_t(i) < fake::Log().size() ? fake::Log()[size_t(i)].c_str() \
                                                     : "";                          \
  }                                                                                \
  extern "C" void Fake_Script(const char* name, long long value) {                \
    fake::Script()[name].push_back(value);                                         \
  }                                                                                \
  extern "C" void Fake_Reset() {                                                  \
    fake::Log().clear();                                                           \
    fake::Script().clear();                                                        \
  }
