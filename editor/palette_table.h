#pragma once
// The table the shipped library pages are made from (resources/library_pages.tsv): per page its
// number, file, group and captions, and the components it offers with their preset pin counts.
// The build turns it into the page files of the library folder.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

// A malformed table line; the message names the line.
class ELibraryTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TLibraryTableEntry {
  QString ClassName;
  bool Device = false;  // a device class, placed in a hardware component
  int32_t Inputs = -1;  // preset pin counts; -1 keeps the class's own
  int32_t Outputs = -1;
  int32_t Line = 0;
};

struct TLibraryTablePage {
  int32_t Number = 0;
  QString FileName;
  int32_t Group = 0;
  QString German, English, French;
  std::vector<TLibraryTableEntry> Entries;
  int32_t Line = 0;
};

// Reads the table's text (UTF-8); throws ELibraryTableError for a malformed line.
std::vector<TLibraryTablePage> ParseLibraryTable(const QString& text);
// Where the table disagrees with the program's own page list; empty when they agree.
QStringList CheckLibraryTable(const std::vector<TLibraryTablePage>& pages);
// Writes every page file into the folder (created when missing). Classes that are not
// registered are left out; the result has one line per page that left any out.
QStringList WriteLibraryPages(const std::vector<TLibraryTablePage>& pages, const QString& folder);
