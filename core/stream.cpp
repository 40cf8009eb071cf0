/*
 * Holds byte streams in memory and reads and writes the tagged record format over them. TStream
 * keeps all bytes in FData with a position. TFileStream loads the whole file when opened for
 * reading; when opened for writing it collects the writes in memory and hands them to a QSaveFile
 * only on Commit. TWriter puts each value behind a one-byte type tag, in the smallest form that
 * holds it. TReader checks every length against the remaining bytes, throws EReadError on a tag it
 * cannot take, and clears FAsWritten when a value was stored in a form the writer would not have
 * chosen.
 */
#include "core/stream.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "platform/codec.h"
#include "platform/large_blocks.h"

EReadError::EReadError()
    : std::runtime_error(
          Lang3("Fehler beim Lesen des Streams", "Stream read error", "Erreur de lecture du flux")
              .toStdString()) {}

EFOpenError::EFOpenError(const QString& fileName)
    : std::runtime_error(Lang3("Datei %1 kann nicht geöffnet werden", "Cannot open file %1",
                               "Impossible d'ouvrir le fichier %1")
                             .arg(fileName)
                             .toStdString()) {}

QString FileNotWrittenText(const QString& fileName) {
  return Lang3("Die Datei %1 konnte nicht geschrieben werden.", "The file %1 could not be written.",
               "Le fichier %1 n'a pas pu être écrit.")
      .arg(fileName);
}

EFCreateError::EFCreateError(const QString& fileName, const QString& reason)
    : std::runtime_error(
          (FileNotWrittenText(fileName) + (reason.isEmpty() ? QString() : u'\r' + reason))
              .toStdString()) {}

qint64 TStream::Read(void* buf, qint64 n) {
  // Only the bytes between the position and the end are read, and a negative n reads nothing.
  // Example: size 10, position 8, n 5 copies 2 bytes and leaves the position at 10.
  const qint64 count = std::clamp<qint64>(n, 0, FData.size() - FPosition);
  if (count > 0) std::memcpy(buf, FData.constData() + FPosition, size_t(count));
  FPosition += count;
  return count;
}

void TStream::Write(const void* buf, qint64 n) {
  if (n <= 0) return;
  // Writing past the end grows the data; writing inside it overwrites in place.
  if (FPosition + n > FData.size()) FData.resize(FPosition + n);
  std::memcpy(FData.data() + FPosition, buf, size_t(n));
  FPosition += n;
}

// The position is clamped to 0 .. size, so seeking beyond the end does not grow the stream.
void TStream::SetPosition(qint64 p) { FPosition = std::clamp<qint64>(p, 0, FData.size()); }

void TMemoryStream::SetData(const QByteArray& data) {
  FData = data;
  FPosition = 0;
}

TFileStream::TFileStream(const QString& fileName, TFileMode mode) : FFileName(fileName) {
  if (mode == fmOpenRead) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(fileName);
    // A project of a million components is a file of many megabytes.
    FData.resize(file.size());
    AdviseHugePages(FData.data(), size_t(FData.size()));
    const qint64 n = file.read(FData.data(), FData.size());
    if (n < 0) throw EFOpenError(fileName);
    // When fewer bytes arrive than the size promised, the buffer is cut to what was read.
    FData.truncate(n);
    // What the size did not tell (a file that grew meanwhile, a device) is read on to the end.
    FData += file.readAll();
    // An error during the final read rejects the whole file, even though its data was appended.
    if (file.error() != QFileDevice::NoError) throw EFOpenError(fileName);
  } else {
    FSave = std::make_unique<QSaveFile>(fileName);
    if (!FSave->open(QIODevice::WriteOnly)) throw EFCreateError(fileName, FSave->errorString());
  }
}

// An uncommitted QSaveFile discards its temporary file, leaving the old file as it was.
TFileStream::~TFileStream() = default;

void TFileStream::Write(const void* buf, qint64 n) {
  if (!FSave) throw std::logic_error("write to a file stream that is not being created");
  TStream::Write(buf, n);
}

void TFileStream::Commit() {
  if (!FSave) throw std::logic_error("commit of a file stream that is not being created");
  // Moving FSave out makes a second Commit, or a Write after one, a logic error, and the save file
  // is destroyed on every way out of this method.
  const std::unique_ptr<QSaveFile> save = std::move(FSave);
  // A short write counts as a failure too and is reported with the save file's error text.
  if (save->write(FData) != FData.size() || !save->commit())
    throw EFCreateError(FFileName, save->errorString());
}

namespace {

bool IsAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 128; });
}

}  // namespace

// ---- TWriter

void TWriter::WriteTag(uint8_t tag) { FStream.Write(&tag, 1); }

void TWriter::Write(const void* buf, qint64 n) { FStream.Write(buf, n); }

void TWriter::WriteInteger(int32_t value) {
  // Example: 100 is stored as vaInt8 plus 1 byte, 1000 as vaInt16 plus 2 bytes, and 70000 as
  // vaInt32 plus 4 bytes.
  if (value >= -128 && value <= 127) {
    WriteTag(vaInt8);
    const int8_t v = int8_t(value);
    Write(&v, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteTag(vaInt16);
    WriteRawInt16(*this, int16_t(value));
  } else {
    WriteTag(vaInt32);
    WriteRawInt32(*this, value);
  }
}

void TWriter::WriteBoolean(bool value) { WriteTag(value ? vaTrue : vaFalse); }

void TWriter::WriteFloat(Extended value) {
  WriteTag(vaExtended);
  Write(&value, 10);  // x87 layout, already little-endian
}

void TWriter::WriteString(const QString& value) {
  // Every text first goes through the ANSI mapping. Text that stays ASCII is stored as bytes;
  // anything else is stored as the UTF-8 of what the mapping kept.
  const QByteArray ansi = ToAnsi(value);
  if (!IsAscii(ansi)) {
    const QByteArray utf8 = FromAnsi(ansi).toUtf8();
    WriteTag(vaUTF8String);
    WriteRawInt32(*this, int32_t(utf8.size()));
    Write(utf8.constData(), utf8.size());
  } else if (ansi.size() <= 255) {
    WriteTag(vaString);
    WriteRawUInt8(*this, uint8_t(ansi.size()));
    Write(ansi.constData(), ansi.size());
  } else {
    WriteTag(vaLString);
    WriteRawInt32(*this, int32_t(ansi.size()));
    Write(ansi.constData(), ansi.size());
  }
}

// ---- TReader

void TReader::Read(void* buf, qint64 n) {
  // Checking before reading turns a cut-off record into EReadError rather than a short read that
  // leaves the buffer unfilled.
  if (n < 0 || n > Remaining()) throw EReadError();
  FStream.Read(buf, n);
}

uint8_t TReader::ReadTag() {
  uint8_t tag;
  Read(&tag, 1);
  return tag;
}

uint8_t TReader::NextValue() {
  const uint8_t tag = ReadTag();
  // Steps back over the tag just read, so the next read sees it again; at the end of the data it
  // throws like any read.
  FStream.SetPosition(FStream.Position() - 1);
  return tag;
}

uint32_t TReader::ReadLength() {
  const int32_t n = ReadRawInt32(*this);
  // The check also bounds the buffers ReadString allocates by the size of the record.
  if (n < 0 || n > Remaining()) throw EReadError();
  return uint32_t(n);
}

int32_t TReader::ReadInteger() {
  switch (ReadTag()) {
    case vaInt8: {
      int8_t v;
      Read(&v, 1);
      return v;
    }
    case vaInt16: {
      const int16_t v = ReadRawInt16(*this);
      // The value is accepted but marked, because the writer would have used vaInt8 for it and
      // writing it back would give other bytes.
      if (v >= -128 && v <= 127) FAsWritten = false;
      return v;
    }
    case vaInt32: {
      const int32_t v = ReadRawInt32(*this);
      if (v >= -32768 && v <= 32767) FAsWritten = false;
      return v;
    }
    default:
      throw EReadError();
  }
}

int32_t TReader::ReadIntegerIn(int32_t low, int32_t high) {
  const int32_t value = ReadInteger();
  if (value < low || value > high) throw EReadError();
  return value;
}

bool TReader::ReadBoolean() {
  const uint8_t tag = ReadTag();
  // Any other tag reads as false and only clears FAsWritten; it does not throw.
  if (tag != vaTrue && tag != vaFalse) FAsWritten = false;
  return tag == vaTrue;
}

Extended TReader::ReadFloat() {
  if (ReadTag() != vaExtended) throw EReadError();
  Extended value = 0;
  Read(&value, 10);
  return value;
}

QString TReader::ReadString() {
  switch (ReadTag()) {
    case vaString: {
      QByteArray bytes(ReadRawUInt8(*this), Qt::Uninitialized);
      Read(bytes.data(), bytes.size());
      if (!IsAscii(bytes)) FAsWritten = false;
      return FromAnsi(bytes);
    }
    case vaLString: {
      QByteArray bytes(ReadLength(), Qt::Uninitialized);
      Read(bytes.data(), bytes.size());
      // The writer uses vaLString only for ASCII text longer than 255 bytes.
      if (bytes.size() <= 255 || !IsAscii(bytes)) FAsWritten = false;
      return FromAnsi(bytes);
    }
    case vaUTF8String: {
      QByteArray bytes(ReadLength(), Qt::Uninitialized);
      Read(bytes.data(), bytes.size());
      const QByteArray ansi = ToAnsi(QString::fromUtf8(bytes));
      QString text = FromAnsi(ansi);
      // The text goes through the ANSI mapping as the writer does it. It is not as written when it
      // would have been stored as ASCII, or when the mapping changed it.
      if (IsAscii(ansi) || text.toUtf8() != bytes) FAsWritten = false;
      return text;
    }
    case vaWString: {
      const int32_t units = ReadRawInt32(*this);
      // Each unit takes two bytes, so more units than half the remaining bytes cannot be there.
      if (units < 0 || units > Remaining() / 2) throw EReadError();
      QString text(units, Qt::Uninitialized);
      for (QChar& c : text) c = QChar(char16_t(ReadRawInt16(*this)));
      FAsWritten = false;
      // The writer never produces this form, so reading one always clears FAsWritten.
      return FromAnsi(ToAnsi(text));
    }
    default:
      throw EReadError();
  }
}

// ---- raw fields

void WriteRawUInt8(TWriter& writer, uint8_t value) { writer.Write(&value, 1); }

uint8_t ReadRawUInt8(TReader& reader) {
  uint8_t v;
  reader.Read(&v, 1);
  return v;
}

namespace {

template <class T>
void WriteLittleEndian(TWriter& writer, T value) {
  // Converting to little-endian keeps the byte order of the record the same on any host.
  const T le = qToLittleEndian(value);
  writer.Write(&le, sizeof le);
}

template <class T>
T ReadLittleEndian(TReader& reader) {
  T le;
  reader.Read(&le, sizeof le);
  return qFromLittleEndian(le);
}

}  // namespace

void WriteRawInt16(TWriter& writer, int16_t value) { WriteLittleEndian(writer, value); }
int16_t ReadRawInt16(TReader& reader) { return ReadLittleEndian<int16_t>(reader); }
void WriteRawInt32(TWriter& writer, int32_t value) { WriteLittleEndian(writer, value); }
int32_t ReadRawInt32(TReader& reader) { return ReadLittleEndian<int32_t>(reader); }

void WriteRawDouble(TWriter& writer, double value) { writer.Write(&value, 8); }

double ReadRawDouble(TReader& reader) {
  double v;
  reader.Read(&v, 8);
  return v;
}

void WriteRawShortString(TWriter& writer, const QString& text, int capacity) {
  // Text longer than capacity is cut off. Example: "abc" with capacity 5 is written as length 3,
  // then a, b, c and two zero bytes.
  QByteArray bytes = ToAnsi(text).left(capacity);
  WriteRawUInt8(writer, uint8_t(bytes.size()));
  bytes.resize(capacity, '\0');
  writer.Write(bytes.constData(), capacity);
}

QString ReadRawShortString(TReader& reader, int capacity) {
  // A stored length beyond capacity is limited to it. All capacity bytes are consumed anyway, so
  // the next field starts where it should.
  const int length = std::min<int>(ReadRawUInt8(reader), capacity);
  QByteArray bytes(capacity, Qt::Uninitialized);
  reader.Read(bytes.data(), capacity);
  return FromAnsi(bytes.constData(), length);
}
