#pragma once
// TScrollBoxEx: the program's scroll box (property rows, circuit, palette and panel panes):
// live thumb tracking, a scroll notification, a mode in which scrolling zooms instead, and a
// query through which the owner claims arrow and tab keys.
#include <QScrollArea>
#include <cstdint>
#include <functional>

class QKeyEvent;

class TScrollBoxEx : public QScrollArea {
 public:
  // Scroll codes of the notifications, as the platform numbered them.
  enum TScrollCode : int32_t {
    scLineUp = 0,
    scLineDown = 1,
    scPageUp = 2,
    scPageDown = 3,
    scThumbTrack = 5,
    scEndScroll = 8,
  };
  enum class TZoomDirection { None, Up, Down };

  explicit TScrollBoxEx(QWidget* parent = nullptr);

  bool SmoothScrolling() const { return FSmoothScrolling; }
  // While the thumb is dragged the content follows it (true) or jumps on release (false).
  void SetSmoothScrolling(bool on);
  bool WillsteZoom = false;  // scroll requests zoom instead of scrolling
  TZoomDirection PendingZoom() const { return FPendingZoom; }

  std::function<void(TScrollBoxEx* sender)> OnZoomUp;
  std::function<void(TScrollBoxEx* sender)> OnZoomDown;
  std::function<void(TScrollBoxEx* sender, int32_t code, bool horizontal)> OnScroll;
  std::function<void(TScrollBoxEx* sender, int key, bool& want)> OnWantSpecialKey;
  std::function<void(TScrollBoxEx* sender, QKeyEvent* event)> OnKeyDown;
  std::function<void(TScrollBoxEx* sender, QChar key)> OnKeyPress;
  std::function<void(TScrollBoxEx* sender, QKeyEvent* event)> OnKeyUp;

  // One scroll request of the given code for the horizontal or the vertical bar: in zoom mode
  // (left button not held) it records the direction and fires the zoom event at scEndScroll;
  // otherwise it scrolls and reports OnScroll.
  void WMHScroll(int32_t code);
  void WMVScroll(int32_t code);
  // Whether the owner claims the key (Qt::Key_Left, Key_Tab ...); no unless OnWantSpecialKey
  // says yes.
  bool CMWantSpecialKey(int key);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScrollMessage(int32_t code, bool horizontal);
  void BarAction(int action, bool horizontal);

  bool FSmoothScrolling = true;
  bool FBarScrolling = false;  // a scroll-bar drag or click is under way in normal mode
  TZoomDirection FPendingZoom = TZoomDirection::None;
};
