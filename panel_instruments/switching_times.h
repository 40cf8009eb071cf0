#pragma once
// Switching times of the daily and weekly time switches: one record per time, the week order
// the switches rely on, the list operations and the editor dialog.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/basic_types.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TReader;
class TWriter;

struct TSchaltZeit {
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Day = 0;  // 1 Sunday .. 7 Saturday; 0 every day
  bool Action = false;  // true switches on
  bool Selected = false;  // the entry selected in the editor
  bool Done = false;  // applied since the last resynchronisation

  // Record size: hour, minute, second, day (2 bytes each) and the action byte.
  static constexpr int kRecordSize = 9;

  void Assign(const TSchaltZeit& source);
  // Hour:Minute:Second as a fraction of a day.
  double TimeOfDay() const;
  int32_t SecondOfDay() const { return Hour * 3600 + Minute * 60 + Second; }
  void WriteTo(TWriter& writer) const;
  // EReadError for a truncated record or a field out of its range.
  void ReadFrom(TReader& reader);
  // "einschalten"/"ausschalten", "ON"/"OFF".
  QString ActionText() const;
  // Two-letter day name; empty for day 0.
  QString DayText() const;

  // Week order: day, then time of day; at the same instant switching off comes first (so two
  // switch-off entries at one instant each precede the other).
  static bool Precedes(const TSchaltZeit& a, const TSchaltZeit& b);
};

using TSwitchList = std::vector<std::unique_ptr<TSchaltZeit>>;

// The exchange sort the switches assume (stable enough for their use, and the same order the
// stored files were written in).
void SortSwitchList(TSwitchList& list);
void ClearSwitchList(TSwitchList& list);
// Does nothing for an index outside the list.
void DeleteSwitchEntry(TSwitchList& list, int32_t index);
// Fresh copies of every entry of source.
TSwitchList CopySwitchList(const TSwitchList& source);

// A coloured rectangle; a click on it picks a new colour.
class TColorShape;

// The editor of a switching-time list, its colours, hint and run-time option.
class TWochenUhr_Dlg : public QDialog {
 public:
  explicit TWochenUhr_Dlg(QWidget* parent);
  ~TWochenUhr_Dlg() override;

  // Shows or hides the weekday list (hidden: a daily switch, entries of day 0).
  void SetWeekly(bool weekly);
  bool Weekly() const { return FWeekly; }
  void SetTextColor(TColor color);
  TColor TextColor() const;
  void SetBackgroundColor(TColor color);
  TColor BackgroundColor() const;

  // Handlers, public so that tests and the widgets share them.
  void FormShow();
  void NeuBtnClick();
  void DeleteBtnClick();
  void DeleteAllBtnClick();
  void ZeitenListboxClick();
  void S_ZeichenMouseDown();
  void S_BKMouseDown();
  void ApplyEditors();
  void RefreshList();
  void UpdateButtons();
  void EditorsToEntry(TSchaltZeit& entry) const;

  int exec() override;

  TSwitchList Zeiten;
  bool Loading = false;

  QGroupBox* GroupBox3;
  QLabel* Label4;
  QSpinBox* STD;
  QSpinBox* MIN;
  QSpinBox* SEK;
  QComboBox* TagCombo;
  QRadioButton* RB_Ein;
  QRadioButton* RB_Aus;
  QPushButton* NeuBtn;
  QPushButton* DeleteBtn;
  QPushButton* DeleteAllBtn;
  QLabel* Label3;
  QListWidget* ZeitenListbox;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  TColorShape* S_Zeichen;
  TColorShape* S_BK;
  QGroupBox* GroupBox2;
  QLabel* L_Vorschau;
  QLabel* L_Vorschau2;
  QLineEdit* HintEdit;
  QCheckBox* cb_Editierbar;
  QPushButton* Button1;
  QPushButton* Button2;
  int32_t HelpContext = 0;

 protected:
  bool event(QEvent* event) override;

 private:
  void SetLanguage();
  void ColourPreview();
  bool FWeekly = true;
};
