#pragma once
// Byte streams and the typed writer and reader of every stored record (project, macro and
// settings files, clipboard and palette streams). Each typed value carries a one-byte tag;
// raw fields go into the same stream untagged. All multi-byte values are little-endian.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/basic_types.h"

// A stream ended early or holds a value of the wrong kind; the message is in the current
// language.
class EReadError : public std::runtime_error {
 public:
  EReadError();
};

// A file could not be opened for reading.
class EFOpenError : public std::runtime_error {
 public:
  explicit EFOpenError(const QString& fileName);
};

// "The file ... could not be written." in the current language: how every failed write is told.
QString FileNotWrittenText(const QString& fileName);

// A file could not be written: the message says so and gives the system's reason.
class EFCreateError : public std::runtime_error {
 public:
  EFCreateError(const QString& fileName, const QString& reason);
};

// An in-memory byte sequence with a position; reads past the end return fewer bytes.
class TStream {
 public:
  virtual ~TStream() = default;
  // Copies up to n bytes from the position; returns how many were copied.
  virtual qint64 Read(void* buf, qint64 n);
  // Writes n bytes at the position, growing the stream where needed.
  virtual void Write(const void* buf, qint64 n);
  qint64 Position() const { return FPosition; }
  void SetPosition(qint64 p);  // clamped to 0 .. Size()
  qint64 Size() const { return FData.size(); }
  // Every byte of the stream.
  const QByteArray& Bytes() const { return FData; }
  virtual bool IsFileStream() const { return false; }

 protected:
  QByteArray FData;
  qint64 FPosition = 0;
};

// Clipboard, palette and undo streams.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(const QByteArray& data) { FData = data; }
  QByteArray Data() const { return FData; }
  // Replaces the contents and rewinds.
  void SetData(const QByteArray& data);
};

enum TFileMode { fmOpenRead, fmCreate };

// A stream on a disk file. fmOpenRead loads the whole file; fmCreate collects the bytes and
// writes them on Commit() through a temporary file, so that a failed or abandoned write leaves
// the previous file intact. A file that cannot be read throws EFOpenError, one that cannot be
// created or written EFCreateError.
class TFileStream : public TStream {
 public:
  TFileStream(const QString& fileName, TFileMode mode);
  ~TFileStream() override;
  void Write(const void* buf, qint64 n) override;  // std::logic_error in fmOpenRead
  bool IsFileStream() const override { return true; }
  QString FileName() const { return FFileName; }
  // Replaces the file with everything written; EFCreateError when that failed (the old file
  // stays).
  void Commit();

 private:
  QString FFileName;
  std::unique_ptr<QSaveFile> FSave;  // only in fmCreate, until Commit
};

// Value tags.
enum : uint8_t {
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaFalse = 8,
  vaTrue = 9,
  vaLString = 12,
  vaWString = 18,
  vaUTF8String = 20,
};

class TWriter {
 public:
  explicit TWriter(TStream& stream) : FStream(stream) {}
  void WriteInteger(int32_t value);  // shortest of the three integer forms
  void WriteBoolean(bool value);
  void WriteFloat(Extended value);  // the 10 bytes of the 80-bit value
  // Text is stored in Windows-1252 (other characters become "?"); pure ASCII as a
  // short or long string, anything else as UTF-8.
  void WriteString(const QString& value);
  void Write(const void* buf, qint64 n);  // raw bytes, no tag
  TStream& Stream() { return FStream; }

 private:
  void WriteTag(uint8_t tag);
  TStream& FStream;
};

// Every read error, truncated or mistyped, throws EReadError; lengths are checked against the
// bytes that remain before anything is allocated.
class TReader {
 public:
  explicit TReader(TStream& stream) : FStream(stream) {}
  int32_t ReadInteger();     // tags 2, 3 and 4
  // An Integer field with a range: EReadError for a value outside low .. high.
  int32_t ReadIntegerIn(int32_t low, int32_t high);
  bool ReadBoolean();        // true exactly for tag 9; any tag byte is consumed
  Extended ReadFloat();      // tag 5
  QString ReadString();      // tags 6, 12, 20 and 18; characters outside Windows-1252 read "?"
  void Read(void* buf, qint64 n);  // raw bytes, no tag
  uint8_t NextValue();       // the next tag, not consumed
  qint64 Remaining() const { return FStream.Size() - FStream.Position(); }
  TStream& Stream() { return FStream; }
  // True while every tagged value read so far was stored in the form TWriter gives that value
  // (the shortest integer form, the string tag its text calls for, Boolean tag 8 or 9): then
  // writing the same values again gives the same bytes.
  bool AsWritten() const { return FAsWritten; }
  // A record's reader that took a stored value the program can no longer use as the nearest one
  // it can says so: what was read then differs from what the stream holds.
  void NoteValueHeld() { FValueHeld = true; }
  bool ValueHeld() const { return FValueHeld; }
  // Something the stream holds could not be taken by the object reading it (the pins of a
  // library not found): the objects read are not all the stream holds.
  bool Dropped() const { return FDropped; }
  void NoteDropped() { FDropped = true; }

 private:
  uint8_t ReadTag();
  uint32_t ReadLength();  // a 4-byte length, checked to be non-negative
  TStream& FStream;
  bool FAsWritten = true;
  bool FValueHeld = false;
  bool FDropped = false;
};

// Untagged fixed-size fields that records embed between tagged values.
void WriteRawUInt8(TWriter& writer, uint8_t value);
uint8_t ReadRawUInt8(TReader& reader);
void WriteRawInt16(TWriter& writer, int16_t value);
int16_t ReadRawInt16(TReader& reader);
void WriteRawInt32(TWriter& writer, int32_t value);
int32_t ReadRawInt32(TReader& reader);
void WriteRawDouble(TWriter& writer, double value);  // IEEE 754, 8 bytes
double ReadRawDouble(TReader& reader);
// A length byte and `capacity` (1 .. 255) character bytes in Windows-1252, 1 + capacity bytes
// in all.
// Longer text is cut to capacity; unused bytes are written as zeros. A stored length above
// capacity reads as capacity.
void WriteRawShortString(TWriter& writer, const QString& text, int capacity);
QString ReadRawShortString(TReader& reader, int capacity);
