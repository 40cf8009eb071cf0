#pragma once
// TYT_Control: the control strip below the Y-t recorder's chart. Two rows of flat buttons, each
// carrying the tag of its action (TFPGraf::ControlClick runs it), the time-base list and a
// read-out of status and cursor position. The recorder's pop-up menu and hotkeys lead to the
// same tags, so each action lives in one place.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

// The actions of the strip, the menu and (through their own table) the hotkeys.
enum TRecorderAction : int32_t {
  raNone = 0,
  raRecord = 1,
  raStop = 2,
  raZoomAll = 5,
  raPrint = 6,
  raSave = 7,
  raLoad = 8,
  raProperties = 9,
  raClipboard = 10,
  raZoomYIn = 11,
  raZoomYOut = 12,
  raPlay = 13,
  raZoomReset = 14,
  raPageBack = 15,
  raPageForward = 16,
};

class TYT_Control : public QWidget {
 public:
  static constexpr int32_t kHeight = 45;

  explicit TYT_Control(QWidget* parent);

  QToolButton* SB_Start;
  QToolButton* SB_Stop;
  QToolButton* SB_Print;
  QToolButton* SB_Load;
  QToolButton* SB_Save;
  QToolButton* SB_Clipboard;
  QToolButton* SB_ZoomPlus;
  QToolButton* SB_ZoomMinus;
  QToolButton* SB_ZoomAll;
  QToolButton* sb_ZoomReset;
  QToolButton* sb_PageMinus;
  QToolButton* sb_PagePlus;
  QToolButton* SB_YRange;
  QToolButton* SB_Play;
  QComboBox* TB_Combo;
  QWidget* ReadOut;  // right-aligned panel of the three labels
  QLabel* StatusLabel;
  QLabel* xPosLabel;
  QLabel* yPosLabel;

  // A button was clicked: its tag.
  std::function<void(int32_t tag)> OnClick;

  // Every button with its tag, in table order.
  const std::vector<std::pair<QToolButton*, int32_t>>& Buttons() const { return FButtons; }
  QToolButton* ButtonOf(int32_t tag) const;
  // The hints in the current language (the German ones are the strip's own).
  void LocalizeHints();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<std::pair<QToolButton*, int32_t>> FButtons;
};
