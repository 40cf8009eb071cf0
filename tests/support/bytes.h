#pragma once
// A byte string written out byte by byte, as record fixtures spell them.
#include <QByteArray>
#include <initializer_list>

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

// A raw short string: its length byte and `capacity` character bytes.
inline QByteArray Short(const QByteArray& text, int capacity) {
  QByteArray b(1, char(text.size()));
  b += text;
  b += QByteArray(capacity - text.size(), '\0');
  return b;
}
