#pragma once
// The daily and weekly time switches: a face with today's date and the current time, and a
// sorted list of switching times. Their component resynchronises them at the run start and
// lets them evaluate the due times once a second; the output state lives here.
#include <cstdint>

#include "panel/element.h"
#include "panel_instruments/switching_times.h"

class TTagesSchaltuhr : public TFP_Element {
 public:
  void Create() override;

  // Recomputes Output and the Done marks from the list and the clock, as if the switch had
  // run through the previous day (week).
  void Resync();
  // Applies, in order, every entry that has become due since the last evaluation.
  void Evaluate();
  // Repaints the face inside the frame.
  void InvalidateFace();
  bool OutputState() const { return Output; }

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  TColor TextColor = 0;
  TSwitchList Zeiten;
  TSchaltZeit Now;  // time of day now (weekly: and today's weekday)
  TSchaltZeit Previous;  // Now of the previous evaluation
  int32_t NextIndex = 0;
  bool Output = false;
  int16_t LastDay = 0;

 protected:
  // Weekly switches compare weekdays; the daily one repeats its list every day.
  virtual bool Weekly() const { return false; }
  void Paint(TCanvas& canvas) override;

 private:
  // Now := the clock's time of day (and weekday); returns today's weekday.
  uint16_t TakeNow();
  // Takes a list read from a file: sorted, since the evaluation assumes the week order.
  void TakeEntries(TSwitchList entries);
};

class TWochenSchaltuhr : public TTagesSchaltuhr {
 public:
  void Create() override;

 protected:
  bool Weekly() const override { return true; }
};

void RegisterTimeSwitchClasses();
