#pragma once
// Windows-1252, the 8-bit character set of every stored text and wire format.
#include <QByteArray>
#include <QString>

// Characters outside Windows-1252 become '?'.
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const char* data, qsizetype size);
inline QString FromAnsi(const QByteArray& bytes) { return FromAnsi(bytes.constData(), bytes.size()); }

// The Windows-1252 code of one character, '?' (63) when it has none.
uint8_t AnsiCode(QChar c);
QChar AnsiChar(uint8_t code);
