#pragma once
// Two clock faces: the alarm clock (TSchaltUhr), which holds an alarm time and weekday that its
// component compares with the clock once a second, and the stopwatch (TStopUhr), which shows
// the time its component measures with the performance counter.
#include <QString>
#include <cstdint>
#include <functional>

#include "panel/element.h"

class QMenu;

class TSchaltUhr : public TFP_Element {
 public:
  void Create() override;

  // Repaints the upper line (the current time); called once a second.
  void InvalidateFace();
  // Two-letter weekday (1 Sunday .. 7 Saturday); empty for any other day.
  static QString DayAbbreviation(int32_t day);
  double GetAlarmTime() const { return AlarmTime; }
  int32_t GetAlarmDay() const { return AlarmDay; }
  void HotkeyPressed(THotkey* hotkey);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  TColor TimeColor = 0;
  TColor AlarmColor = 0;
  std::function<void()> OnReset;
  double AlarmTime = 0;  // time of day, a fraction of a day
  int32_t AlarmDay = 0;  // 0 every day, 1 Sunday .. 7 Saturday

 protected:
  void Paint(TCanvas& canvas) override;
};

class TStopUhr : public TFP_Element {
 public:
  void Create() override;

  // Text := ElapsedText; repaints when it differs from what is shown.
  void RefreshText();
  // "hh:mm:ss:mmm" of CurrentCount - StartCount; while running the last two digits read "00".
  QString ElapsedText();
  void MenuClick(int32_t item);
  void HotkeyPressed(THotkey* hotkey);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  TColor TextColor = 0;
  bool Running = false;
  QString Text;
  QString ShownText;
  int64_t StartCount = 0;  // counter at the start, moved on by the paused intervals
  int64_t CurrentCount = 0;  // counter at the last reading
  std::function<void()> OnStart;
  std::function<void()> OnStop;
  std::function<void()> OnReset;
  QMenu* PopupMenu = nullptr;

 protected:
  void Paint(TCanvas& canvas) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Act(int32_t action);
};

void RegisterClockFaceClasses();
