#pragma once
// The text components that store or route text: a buffer filled and emptied by clock edges,
// a multiplexer, a transparent hold and a splitter.
#include <QString>
#include <cstdint>

#include "components/text/text_base.h"
#include "core/stored_fields.h"

class TBTStrBuffer : public TBTText {
 public:
  enum : int32_t { InText, InWrite, InRead, InNotClear, InCount };
  enum : int32_t { OutBuffer, OutData };
  TBTStrBuffer();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  QString Buffer;
  QString Data;  // the text last taken out
  bool PreviousWrite = false;
  bool PreviousRead = false;

 protected:
  void Compute() override;

 private:
  void Clear();
};

// 2, 4, 8 or 16 channels: "EN", one select input per address bit, one text input per channel.
class TBTStrMux : public TBTText {
 public:
  enum : int32_t { InEnable, InFirstSelect };  // then the selects, then the texts
  TBTStrMux();
  int32_t EditProperties() override;
  void SimStart() override;
  void NameInputPins() override;
  // index 0 .. 3 for 2, 4, 8, 16 channels.
  void SetChannels(int32_t index);
  // The number of select inputs (address bits).
  int32_t SelectCount() const;

 protected:
  bool PinCountsValid() const override;
  void Compute() override;
};

class TBTStrHold : public TBTText {
 public:
  enum : int32_t { InText, InTake };
  TBTStrHold();
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  QString Held;

 protected:
  void Compute() override;
};

// Cuts a text into fields at Separator; output "$1" (the top one) takes the first field.
class TBTStrParts : public TBTStoredFields<TBTTextFan, TBTStrParts> {
 public:
  TBTStrParts();
  int32_t EditProperties() override;
  void NameOutputPins() override;

  // A character code: a record holding another is refused, as the dialog would have no item
  // for it.
  int32_t Separator = ';';
  auto StoredFields() { return std::tuple(TRangedInteger{Separator, 0, 255}); }

 protected:
  void Compute() override;
};

void RegisterStringStorageClasses();
