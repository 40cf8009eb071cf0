#pragma once
// The pattern of a fake vendor library: an extern "C" shared library named like the maker's
// file, exporting the names of the maker's call table. Each export logs its call and answers
// from a script that the test sets through the control exports below (every fake has them):
//
//   int         Fake_CallCount(void);            calls logged since the last reset
//   const char* Fake_Call(int i);                call i as "Name(arg,arg)"
//   void        Fake_Script(const char* name, long long value);     the next answers of name,
//   void        Fake_ScriptDouble(const char* name, double value);  in order, each kind in a
//   void        Fake_ScriptText(const char* name, const char* text); script of its own; the
//                                                                    last one repeats
//   void        Fake_ScriptOnly(const char* name, long long value);  from now on name answers
//   void        Fake_ScriptDoubleOnly(const char* name, double value); value, whatever was
//                                                                    scripted before
//   void        Fake_Reset(void);                empties log and scripts
//
// A fake's source includes this header once, defines its exports with FAKE_LOG and the answers
// (FakeAnswer, FakeAnswerDouble, FakeAnswerText, FakeOut), and gets the control exports from
// KAL_FAKE_CONTROL_EXPORTS.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace fake {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

template <class T>
std::map<std::string, std::deque<T>>& Script() {
  static std::map<std::string, std::deque<T>> script;
  return script;
}

// The next scripted answer of name of its kind (fallback when none was scripted).
template <class T>
T Next(const std::string& name, T fallback) {
  auto it = Script<T>().find(name);
  if (it == Script<T>().end() || it->second.empty()) return fallback;
  T v = it->second.front();
  if (it->second.size() > 1) it->second.pop_front();
  return v;
}
inline long long FakeAnswer(const std::string& name, long long fallback) {
  return Next<long long>(name, fallback);
}
inline double FakeAnswerDouble(const std::string& name, double fallback) {
  return Next<double>(name, fallback);
}
inline std::string FakeAnswerText(const std::string& name, const std::string& fallback = {}) {
  return Next<std::string>(name, fallback);
}

// Fills an out-parameter from name's script: an integer from the integer answers, a float or a
// double from the double ones; left as it is when nothing was scripted.
template <class T>
void FakeOut(const std::string& name, T* out) {
  static_assert(std::is_arithmetic_v<T>);
  if (!out) return;
  if constexpr (std::is_floating_point_v<T>)
    *out = T(FakeAnswerDouble(name, double(*out)));
  else
    *out = T(FakeAnswer(name, static_cast<long long>(*out)));
}
// A text answer into the caller's buffer of size bytes: cut to fit with its terminating zero,
// nothing written past the buffer; left as it is when nothing was scripted.
inline void FakeOut(const std::string& name, char* buffer, size_t size) {
  auto it = Script<std::string>().find(name);
  if (!buffer || size == 0 || it == Script<std::string>().end() || it->second.empty()) return;
  const std::string text = Next<std::string>(name, {});
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The script key of one device's answers, "<name>.<device>", when the test scripted it; name
// otherwise.
inline std::string OwnKey(const std::string& name, long long device) {
  const std::string own = name + "." + std::to_string(device);
  const auto scripted = [&own](const auto& script) {
    auto it = script.find(own);
    return it != script.end() && !it->second.empty();
  };
  return scripted(Script<long long>()) || scripted(Script<double>()) ||
                 scripted(Script<std::string>())
             ? own
             : name;
}

// A scripted text's fields separated by "|", always `count` of them (missing ones empty).
inline std::vector<std::string> Fields(const std::string& text, size_t count) {
  std::vector<std::string> fields(1);
  for (char c : text)
    if (c == '|') fields.emplace_back();
    else fields.back() += c;
  fields.resize(count);
  return fields;
}

// Bytes as a logged text: upper-case hexadecimal pairs separated by blanks ("02 6B 2F 03").
inline std::string HexBytes(const unsigned char* data, size_t length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    if (i) text += ' ';
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

// The next read of a device from the text script `key`: a queued text of hexadecimal pairs
// ("02 6B 2F") fills the caller's buffer of size bytes as far as it fits; 0 when nothing is
// queued; -1 for a queued "gone", which stays, as a pulled device keeps failing.
inline int ReadScriptedBytes(const std::string& key, unsigned char* data, size_t size) {
  std::deque<std::string>& queue = Script<std::string>()[key];
  if (queue.empty()) return 0;
  if (queue.front() == "gone") return -1;
  const std::string chunk = queue.front();
  queue.pop_front();
  size_t n = 0;
  for (const char* p = chunk.c_str(); *p && n < size;) {
    char* end = nullptr;
    const unsigned long byte = std::strtoul(p, &end, 16);
    if (end == p) break;
    data[n++] = (unsigned char)byte;
    p = end;
  }
  return int(n);
}

// A driver's buffer as a logged text: HexBytes of at most its first 64 bytes, empty for a null
// buffer or a count below 1.
inline std::string LoggedBuffer(const unsigned char* data, int32_t count) {
  return HexBytes(data, data && count > 0 ? size_t(std::min(count, int32_t(64))) : 0);
}

// A logged text argument shows at most this many characters: a driver's buffer that lacks its
// terminating zero must not run the log away.
constexpr size_t LoggedTextLimit = 64;

// Numbers as the shortest text that reads back exactly, so a float shows as the float it is;
// texts quoted, "null" for a null pointer, "..." after a cut.
template <class T>
std::string LogText(const T& value) {
  using TDecayed = std::decay_t<T>;
  if constexpr (std::is_same_v<TDecayed, const char*> || std::is_same_v<TDecayed, char*>) {
    if (!value) return "null";
    const size_t n = strnlen(value, LoggedTextLimit + 1);
    if (n > LoggedTextLimit) return "\"" + std::string(value, LoggedTextLimit) + "\"...";
    return "\"" + std::string(value, n) + "\"";
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "1" : "0";
  } else {
    static_assert(std::is_arithmetic_v<T>, "the log takes numbers and texts");
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
  }
}

template <class... TArgs>
void LogCall(const std::string& name, const TArgs&... args) {
  std::string line = name + "(";
  [[maybe_unused]] const char* separator = "";
  ((line += separator + LogText(args), separator = ","), ...);
  Log().push_back(line + ")");
}

// A logged call that only answers 0.
template <class... TArgs>
int Logged(const std::string& name, const TArgs&... args) {
  LogCall(name, args...);
  return 0;
}

}  // namespace fake

#define FAKE_LOG(name, ...) fake::LogCall(name __VA_OPT__(, ) __VA_ARGS__)

#define KAL_FAKE_CONTROL_EXPORTS                                                    \
  extern "C" int Fake_CallCount() { return int(fake::Log().size()); }              \
  extern "C" const char* Fake_Call(int i) {                                       \
    return i >= 0 && size_t(i) < fake::Log().size() ? fake::Log()[size_t(i)].c_str() \
                                                     : "";                          \
  }                                                                                \
  extern "C" void Fake_Script(const char* name, long long value) {                \
    fake::Script<long long>()[name].push_back(value);                              \
  }                                                                                \
  extern "C" void Fake_ScriptDouble(const char* name, double value) {             \
    fake::Script<double>()[name].push_back(value);                                 \
  }                                                                                \
  extern "C" void Fake_ScriptText(const char* name, const char* text) {           \
    fake::Script<std::string>()[name].push_back(text ? text : "");                 \
  }                                                                                \
  extern "C" void Fake_ScriptOnly(const char* name, long long value) {            \
    fake::Script<long long>()[name] = {value};                                     \
  }                                                                                \
  extern "C" void Fake_ScriptDoubleOnly(const char* name, double value) {         \
    fake::Script<double>()[name] = {value};                                        \
  }                                                                                \
  extern "C" void Fake_Reset() {                                                  \
    fake::Log().clear();                                                           \
    fake::Script<long long>().clear();                                             \
    fake::Script<double>().clear();                                                \
    fake::Script<std::string>().clear();                                           \
  }
