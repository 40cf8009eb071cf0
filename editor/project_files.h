#pragma once
// The layout shared by every file that holds a whole circuit (project, macro, library page,
// backup, stand-alone project): an optional prefix of random integers, a five-byte header,
// the circuit stream, and, except in library pages, the front-panel design and window block.
#include <QString>
#include <array>
#include <cstdint>
#include <exception>

class TPlatine;
class TReader;
class TWriter;

// Edition byte, edition word (little-endian), format version (little-endian).
using TFileHeader = std::array<uint8_t, 5>;
inline constexpr TFileHeader ExpertFileHeader{2, 0, 0, 42, 0};
// Integers in front of the header of a stand-alone project ("comp.mod").
inline constexpr int32_t RandomPrefixCount = 59;
inline constexpr int32_t RandomPrefixRange = 30000;

// The random prefix when asked for (typed integers 0 .. 29999), then the header's raw bytes.
void WriteHeaderBytes(TWriter& writer, const TFileHeader& header, bool randomPrefix);
// Skips the prefix when there is one (its values are not looked at) and reads the header.
TFileHeader ReadHeaderBytes(TReader& reader, bool randomPrefix);
// The file version a header gives to the record readers: the low byte of the format version.
inline uint8_t HeaderFileVersion(const TFileHeader& header) { return header[3]; }

// Writes a library page: the header without prefix and the sheet's circuit stream with the
// library flag set (no element data). The file is replaced only once it is complete.
void WriteLibraryPage(const QString& fileName, TPlatine& sheet, const TFileHeader& header);

// Shows an error that ended a command, in the current language, in a message box.
void ReportCommandError(const std::exception& error);

// Runs a command the user started; an error it raises is reported instead of leaving the
// event handler.
template <class F>
void RunCommand(F&& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ReportCommandError(e);
  }
}
