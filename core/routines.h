#pragma once
// Conventions used across the program: tolerant number parsing, number text with a decimal
// comma, context help, data-file lookup, safe file names and the texts of recorder time axes.
// None of these depends on the process locale.
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/basic_types.h"

// The first number in the text: "," or "." as decimal point, blanks (code 32) ignored, a
// leading "$" for hexadecimal (up to 32 bits, eight F reading -1), a "-" right before the first
// digit negates. A text without a digit gives 0; never fails.
Extended ParseNumber(const QString& text);
// The number a user typed, when the whole text is one: blanks around it, an optional sign,
// digits with at most one "," or "." and an optional exponent ("1,5", "-2.5E3", ".5").
// Anything else ("abc", "0x10", "1,5.3", "5 V") and values beyond the number range give none.
std::optional<Extended> TypedNumber(const QString& text);
// As TypedNumber, but a number beyond the number range ("1e5000") gives infinity with its sign.
std::optional<Extended> TypedValue(const QString& text);
// 5.0 when the text contains TRUE in any letter case, else ParseNumber.
Extended TextToValue(const QString& text);
// 8 significant digits, decimal comma, scientific ("1,2345679E0008", "5E-0005") when more than
// 8 digits precede the separator or the magnitude is below 0.0001.
QString ValueToText(Extended x);

// Shows a document or a web address with the desktop's opener; tells the user, in the current
// language, when nothing on this machine can show it, when the desktop failed to show it, or
// when the file is not there.
void ShowOnDesktop(const QString& target);
// Tells the user, in the current language, that the file is not there.
void TellFileNotFound(const QString& file);
// Every help command's way to the help file "Kalvoran40.CHM" of the program folder: shown by
// ShowOnDesktop, at its start (an external viewer cannot be told the context); the user is told
// when the file is missing.
void ShowHelpContext(int32_t context);
// Where a data file named by a component is: the file-name part looked up in the program's
// "Data" folder, else in the project folder (letter case ignored); name itself when it exists
// and neither folder has it; the "Data" path when nothing exists.
QString FindDataFile(const QString& name);
// Each of  " * / : < > ? \ |  replaced by "_".
QString SafeFileName(const QString& text);

// Time of day of `seconds` as "hh:mm:ss" followed by "," and the milliseconds ("000"; without
// trailing zeros when stripZeros is set, and no comma when none remain). Empty for negative
// seconds. baseDate (days since 1899-12-30) carries the whole days; the text shows no date.
QString TimeText(bool stripZeros, double seconds, double baseDate);
// The date ("dd.mm.yyyy") of baseDate advanced by the whole days in seconds; empty for negative
// seconds.
QString DateText(double seconds, double baseDate);
// "1d 1h 01:01.500", "45", "-5.500".
QString DurationText(double seconds);

// Halves to even, as the program's rounding is everywhere. Values beyond the 32-bit range
// saturate; NaN gives the lowest value, as the processor's conversion does.
int32_t RoundHalfEven(Extended x);

// The 16-bit value of a hexadecimal text: its last four characters, upper-cased, weighted 1, 16,
// 256 and 4096 from the right; characters other than 0-9 and A-F count 0.
uint16_t HexToWord(const QString& text);
