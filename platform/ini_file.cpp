/*
 * Keeps a settings file as a vector of text lines and answers every read and write by scanning
 * those lines, so the order of lines, comments and blank lines survive a round trip. FindSection
 * finds the first header that matches in any letter case, SectionEnd finds the next header after
 * it, and FindKey finds the first key line between them; the read and write methods are built on
 * these three. Changes touch only Lines_ and set Modified_. UpdateFile joins the lines with CRLF,
 * encodes them and commits them through QSaveFile.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "platform/codec.h"

namespace {

// A line is a header when, after trimming, it starts with "[" and holds a "]". Text after the
// first "]" is ignored, so "[Main] ; note" names Main. name may be null when only the test is
// needed.
bool IsHeader(const QString& line, QString* name) {
  QString t = line.trimmed();
  if (!t.startsWith(u'[')) return false;
  qsizetype close = t.indexOf(u']');
  if (close < 0) return false;
  if (name) *name = t.mid(1, close - 1).trimmed();
  return true;
}

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The value 0 .. 15 of a hexadecimal digit in either letter case, or -1 for any other character.
int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - '0';
  if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
  return -1;
}

// Integer text as the Pascal run-time reads it: leading blanks, a sign, then decimal digits or
// "$"/"x" and hexadecimal digits (up to 32 bits, taken as two's complement); nothing after.
bool ParseInteger(const QString& text, int32_t* out) {
  qsizetype i = 0, n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  bool hex = i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X');
  if (hex) ++i;
  // An empty text, or a sign or prefix with no digits after it, fails.
  if (i == n) return false;
  uint64_t value = 0;
  for (; i < n; ++i) {
    int d = HexDigit(text[i]);
    // In decimal, a hex letter is rejected like any other non-digit.
    if (!hex && d > 9) d = -1;
    if (d < 0) return false;
    value = value * (hex ? 16 : 10) + d;
    // Checked after every digit, so the accumulator never nears the 64-bit limit; anything wider
    // than 32 bits fails.
    if (value > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    // Hexadecimal wraps to two's complement: "$FFFFFFFF" gives -1, and "-$1" also gives -1 (0 - 1
    // taken as 32 bits).
    int32_t v = int32_t(uint32_t(value));
    *out = negative ? int32_t(0u - uint32_t(v)) : v;
    return true;
  }
  // Decimal is range-checked instead: "-2147483648" is accepted, "2147483648" fails.
  uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  if (value > limit) return false;
  *out = negative ? int32_t(-int64_t(value)) : int32_t(value);
  return true;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : FileName_(fileName) {
  QFile file(fileName);
  // A missing file leaves Lines_ empty without marking a failure, so the first UpdateFile creates
  // it.
  if (!file.exists()) return;
  // A folder is refused as well, which sets ReadFailed_ so that UpdateFile never tries to replace
  // that path.
  if (!file.open(QIODevice::ReadOnly) || QFileInfo(fileName).isDir()) {
    ReadFailed_ = true;
    Error_ = file.errorString();
    return;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    ReadFailed_ = true;
    Error_ = file.errorString();
    return;
  }
  // Lines are split on LF alone and a trailing CR is chopped, so files with CRLF and with LF line
  // ends read alike.
  const QStringList lines = FromAnsi(bytes).split(u'\n');
  for (QString line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    Lines_.push_back(line);
  }
  // The last line break does not start another line.
  if (!Lines_.empty() && Lines_.back().isEmpty()) Lines_.pop_back();
}

// Lines starting with ";" and header lines are never keys. The split is at the first "=", so a
// value may itself hold "=": " a = b=c " gives key "a" and value "b=c".
bool TIniFile::SplitKey(const QString& line, QString* key, QString* value) {
  QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return false;
  qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return false;
  if (key) *key = line.left(eq).trimmed();
  if (value) *value = line.mid(eq + 1).trimmed();
  return true;
}

// Scans from the top, so when a header appears twice only the first section is ever found.
int TIniFile::FindSection(const QString& section) const {
  QString name;
  for (size_t i = 0; i < Lines_.size(); ++i)
    if (IsHeader(Lines_[i], &name) && Same(name, section.trimmed())) return int(i);
  return -1;
}

// For the last section the result is Lines_.size().
int TIniFile::SectionEnd(int header) const {
  size_t i = size_t(header) + 1;
  while (i < Lines_.size() && !IsHeader(Lines_[i], nullptr)) ++i;
  return int(i);
}

// With a key repeated inside a section, the first line wins.
int TIniFile::FindKey(int header, const QString& key) const {
  QString k;
  for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (SplitKey(Lines_[size_t(i)], &k, nullptr) && Same(k, key.trimmed())) return i;
  return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  int header = FindSection(section);
  int line = header < 0 ? -1 : FindKey(header, key);
  if (line < 0) return def;
  QString value;
  SplitKey(Lines_[size_t(line)], nullptr, &value);
  return value;
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t def) const {
  QString text = ReadString(section, key, QString());
  // A "0x" prefix is rewritten to "$" for ParseInteger; "0x" by itself (two characters) is left as
  // it is and fails.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    text = u'$' + text.mid(2);
  int32_t value;
  return ParseInteger(text, &value) ? value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  // The default goes in as 1 or 0, so a missing or unreadable value gives def, and a stored "2"
  // reads as true.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  QString text = ReadString(section, key, QString());
  // Commas become dots, so "1,5" reads as 1.5; the C locale keeps the result the same whatever the
  // system locale is.
  text.replace(u',', u'.');
  bool ok = false;
  double value = QLocale::c().toDouble(text, &ok);
  return ok ? value : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  QString v = value;
  v.replace(u'\r', u' ').replace(u'\n', u' ');
  // Set even when the value written equals the stored one.
  Modified_ = true;
  int header = FindSection(section);
  if (header < 0) {
    // A new section goes at the end of the file, after a blank line unless the file is empty or
    // already ends in one.
    if (!Lines_.empty() && !Lines_.back().trimmed().isEmpty()) Lines_.emplace_back();
    Lines_.push_back(u'[' + section.trimmed() + u']');
    Lines_.push_back(key.trimmed() + u'=' + v);
    return;
  }
  int line = FindKey(header, key);
  if (line >= 0) {
    QString k;
    SplitKey(Lines_[size_t(line)], &k, nullptr);
    // The stored spelling of the key is kept and only the value changes; blanks around "=" are not
    // written back.
    Lines_[size_t(line)] = k + u'=' + v;
    return;
  }
  // After the section's last non-blank line, so the blank line before the next header stays.
  int at = SectionEnd(header);
  while (at > header + 1 && Lines_[size_t(at - 1)].trimmed().isEmpty()) --at;
  Lines_.insert(Lines_.begin() + at, key.trimmed() + u'=' + v);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
  WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  int header = FindSection(section);
  return header >= 0 && FindKey(header, key) >= 0;
}

// An empty key list gives true.
bool TIniFile::ValuesExist(const QString& section, const QStringList& keys) const {
  return std::all_of(keys.begin(), keys.end(),
                     [&](const QString& key) { return ValueExists(section, key); });
}

// Keys repeated in any letter case are listed once, under the spelling that appears first.
QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  int header = FindSection(section);
  if (header < 0) return keys;
  QString k;
  for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (SplitKey(Lines_[size_t(i)], &k, nullptr) && !keys.contains(k, Qt::CaseInsensitive))
      keys << k;
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList sections;
  QString name;
  for (const QString& line : Lines_)
    if (IsHeader(line, &name) && !sections.contains(name, Qt::CaseInsensitive)) sections << name;
  return sections;
}

void TIniFile::EraseSection(const QString& section) {
  // Searches again after each erase because the indices shift. Every section of that name is
  // removed, header included, until none is left.
  for (int header = FindSection(section); header >= 0; header = FindSection(section)) {
    Lines_.erase(Lines_.begin() + header, Lines_.begin() + SectionEnd(header));
    Modified_ = true;
  }
}

// Removes only the first matching line; a later duplicate of the key in that section then becomes
// the one that reads.
void TIniFile::DeleteKey(const QString& section, const QString& key) {
  int header = FindSection(section);
  int line = header < 0 ? -1 : FindKey(header, key);
  if (line < 0) return;
  Lines_.erase(Lines_.begin() + line);
  Modified_ = true;
}

// Refuses when the read failed, so a file that could not be read is never replaced by the partial
// copy in memory. Every line, the last one included, ends in CRLF.
bool TIniFile::UpdateFile() {
  if (ReadFailed_) return false;
  QString text;
  for (const QString& line : Lines_) text += line + QStringLiteral("\r\n");
  QSaveFile file(FileName_);
  if (!file.open(QIODevice::WriteOnly)) {
    Error_ = file.errorString();
    return false;
  }
  file.write(ToAnsi(text));
  // commit replaces the target only when everything was written; until then the old file stays as
  // it was. Modified_ and Error_ are reset only on success.
  if (!file.commit()) {
    Error_ = file.errorString();
    return false;
  }
  Error_.clear();
  Modified_ = false;
  return true;
}
