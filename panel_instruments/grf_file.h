#pragma once
// The GRF recorder file: one recording of the Y-t recorder as text, one item per line (CR LF,
// Windows-1252), with its view, captions, print headline and comment lines and comment labels.
// TFPGraf::SaveGrf and TFPGraf::LoadGrf (recorder.h) use it; a file is written whole through a
// temporary file, and read completely before anything in the element changes.
#include <QString>
#include <stdexcept>

// A GRF file that could not be written or read, with the message in the current language.
class EGrfError : public std::runtime_error {
 public:
  explicit EGrfError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

// A real as the file writes it: sign or blank, one digit, "." and 14 digits, "E", sign and four
// exponent digits (" 1.00000000000000E+0001").
QString GrfRealText(double value);
