#pragma once
// Components that act outside the signal flow: starting a program or opening a document, a
// command to the signal generator's window, and ending the run.
#include <QString>
#include <cstdint>

#include "core/library_component.h"
#include "core/stored_fields.h"

// Acts once at each falling edge of input 0; a run starts as if the input were low.
class TBTFallingEdgeAction : public TBTLibrary {
 public:
  void SimStart() override { FPreviousLevel = false; }
  void Step() override;

 protected:
  using TBTLibrary::TBTLibrary;
  virtual void Act() = 0;

 private:
  bool FPreviousLevel = false;
};

class TBTEXE : public TBTFallingEdgeAction {
 public:
  TBTEXE();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetHint() override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  QString FileName;
  QString Parameters;
  QString Verb;
  uint8_t WindowState = 0;  // 0 normal, 1 minimised, 2 maximised

 protected:
  void Act() override;
};

// Starts the file for the verb ("OPEN" or empty, "PRINT", "EXPLORE", in any letter case) the
// way the desktop does, never through a shell: a program gets the parameters as its argument
// list; a document or folder opens with its desktop application. False when nothing started.
bool ShellStart(const QString& verb, const QString& fileName, const QString& parameters);

class TBtSendMessage : public TBTStoredFields<TBTLibrary, TBtSendMessage> {
 public:
  static constexpr int32_t CommandCount = 54;

  TBtSendMessage();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetHint() override;
  int32_t EditProperties() override;
  void SimStart() override;
  void Step() override;

  // The dialog's text of command index, without its number.
  static QString CommandText(int32_t index);

  Extended LastValue = 0;
  uint16_t CommandIndex = 33;
  auto StoredFields() { return std::tuple(TRawUInt16{CommandIndex}); }
};

class TBTStop : public TBTFallingEdgeAction {
 public:
  TBTStop();
  void Paint(TCanvas& canvas) override;

 protected:
  void Act() override;
};

void RegisterProgramStartClasses();
