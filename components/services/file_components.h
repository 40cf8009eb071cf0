#pragma once
// Components that give a circuit access to files, clocked by their pins: read bytes puts the
// next byte of a file on eight outputs, write bytes appends the byte on eight inputs, read line
// puts line i of a text file on a text output. None keeps a file open between clock events, and
// none writes the name it resolves back into the stored one: a project keeps the name its user
// wrote, not a path of the machine that ran it.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/library_component.h"
#include "core/stored_fields.h"

// Read bytes, write bytes and read line share the file row, the symbol, the hint and the record.
class TBTFileComponent : public TBTStoredFields<TBTLibrary, TBTFileComponent> {
 public:
  // A reading component starts on its default file in the program's folder; a writing one on
  // its default name as it stands, looked up as a data file at the run.
  void Create() override;
  // "WR" or "RD" at the body's text place.
  void Paint(TCanvas& canvas) override;
  QString GetHint() override;
  int32_t EditProperties() override;

  QString FileName;
  auto StoredFields() { return std::tie(FileName); }

 protected:
  // A writing component picks its file in a save row.
  TBTFileComponent(const TLibraryInfo& info, bool writes, const char* defaultFile)
      : TBTStoredFields(info), FWrites(writes), FDefaultFile(defaultFile) {}

 private:
  bool FWrites;
  const char* FDefaultFile;
};

class TBTFileRead : public TBTFileComponent {
 public:
  enum : int32_t { inClock, inReset };
  enum : int32_t { outEof };
  // Output of data bit k: "D0" is the highest output.
  static constexpr int32_t DataOutput(int32_t k) { return 8 - k; }

  TBTFileRead();
  void NameOutputPins() override;
  void SimStart() override;
  void Step() override;
  // Nothing is open between clock events: stopping keeps the read position.
  void SimStop() override {}

  int64_t ReadPosition = 0;
  bool PreviousClock = false;
  bool PreviousReset = true;  // the "/RST" level sampled at the last rising clock edge

 private:
  void SetData(uint8_t byte);
  // At a falling clock edge: "/EOF", then the next byte when not held in reset.
  void ReadNext();
};

class TBTFileWrite : public TBTFileComponent {
 public:
  enum : int32_t { inClock = 8, inReset = 9 };

  TBTFileWrite();
  void NameInputPins() override;
  void SimStart() override;
  void Step() override;
  void SimStop() override {}

  bool PreviousClock = false;
  bool PreviousReset = true;  // the "/RST" level sampled at the last falling clock edge

 private:
  // The file the bytes go to; empty when no name is set. A name whose folder does not exist
  // is looked up as a data file.
  QString Target() const;
  void Truncate();
  void Append(uint8_t byte);
};

class TBTFileReadLine : public TBTFileComponent {
 public:
  enum : int32_t { inIndex, inReset };
  enum : int32_t { outEof, outLine };

  TBTFileReadLine();
  // Loads the file's lines; the stored name is kept.
  void SimStart() override;
  void Step() override;

  QStringList Lines;
  int32_t LastIndex = -1;
  bool PreviousReset = false;
};

void RegisterFileClasses();
