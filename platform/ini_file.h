#pragma once
// Settings files with the semantics of Windows profile files: sections and keys match in any
// letter case, the first match wins, values are kept as written (no quotes, escapes or
// interpolation; surrounding blanks are dropped on reading), Booleans are "1"/"0", and the text
// is Windows-1252 on disk.
//
// The file is read once into memory. Writes change only the memory copy; UpdateFile() writes
// the whole file at once (temporary file in the same folder, then rename), so a crash never
// leaves half a file. The destructor never writes: changes not passed to UpdateFile() are
// dropped, because a failure there could not be reported.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TIniFile {
 public:
  // A file that does not exist reads as empty.
  explicit TIniFile(const QString& fileName);

  QString FileName() const { return FileName_; }
  // True when the file exists but could not be read; UpdateFile() then refuses to replace it.
  bool ReadFailed() const { return ReadFailed_; }
  // Why the file could not be read, or why the last UpdateFile() could not write it, as the
  // system tells it; empty when nothing failed or the system gave no reason.
  QString ErrorString() const { return Error_; }
  bool Modified() const { return Modified_; }

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal, or hexadecimal after "$", "x" or "0x"; anything else gives def.
  int32_t ReadInteger(const QString& section, const QString& key, int32_t def) const;
  // An integer other than 0 is true.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  // Accepts "," or "." as decimal separator (files written on German systems use ",").
  double ReadFloat(const QString& section, const QString& key, double def) const;

  // Line breaks in a value become blanks: the file has one line per key.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int32_t value);
  void WriteBool(const QString& section, const QString& key, bool value);
  // Shortest text that reads back to the same double, "." as decimal separator, on any locale.
  void WriteFloat(const QString& section, const QString& key, double value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // Whether the section holds every one of the keys.
  bool ValuesExist(const QString& section, const QStringList& keys) const;
  QStringList ReadSection(const QString& section) const;  // keys of the section, file order
  QStringList ReadSections() const;
  void EraseSection(const QString& section);  // every section of that name
  void DeleteKey(const QString& section, const QString& key);

  // Writes the whole file; false when it could not be written (the old file is then intact).
  bool UpdateFile();

 private:
  int FindSection(const QString& section) const;         // header line index or -1
  int SectionEnd(int header) const;                      // index after the section's last line
  int FindKey(int header, const QString& key) const;     // key line index or -1
  static bool SplitKey(const QString& line, QString* key, QString* value);

  QString FileName_;
  std::vector<QString> Lines_;
  bool ReadFailed_ = false;
  QString Error_;
  bool Modified_ = false;
};
