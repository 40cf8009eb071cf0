#pragma once
// TFP_Element: the base of every front-panel element (operator controls, displays,
// instruments, decorations and the design surface itself). A bevelled panel with a background
// colour, an optional transparent mode showing a captured picture of what lies beneath, the
// front-panel tab it lives on, the designation of its component, a fixed set of keyboard
// shortcuts and a stream record.
//
// Painting pattern of every element: a setter stores the value and asks for a repaint
// (update()) only when the value changed; all drawing happens in Paint(), which paintEvent
// calls (an element may compose into a cached image there and show that). Nothing draws on
// the widget from outside its paint, so a repaint always reproduces the same picture.
//
// Construction has two phases, as for circuit objects: the C++ constructor only zeroes the
// fields; Create() sets the defaults and may call virtual operations of the final class.
// Every override of Create() calls the inherited one first. CreateElement() runs both.
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "platform/basic_types.h"
#include "platform/colors.h"

class TCanvas;
class TDesign;
class TIniFile;
class TReader;
class TStream;
class TWriter;

// Bevel of a panel, coded as the element record stores it.
enum TBevelCut : uint8_t { bvNone = 0, bvLowered = 1, bvRaised = 2 };

// A bevel code as records store it; EReadError for any other value.
TBevelCut BevelFromCode(int32_t code);

// Where the next new element is placed; advanced by every element constructor.
inline TPoint ElementStartPos;

// What the frame and background dialog edits, in the order it writes the values back.
struct TFrameSettings {
  bool Transparent = false;
  TBevelCut BevelInner = bvNone;
  TBevelCut BevelOuter = bvNone;
  int32_t BorderWidth = 0;
  int32_t BevelWidth = 1;
  bool HintergrundVonFrontplatte = false;
  TColor HintergrundFarbe = 0;
  bool FarbeVonFrontplatte = false;
  TColor Color = 0;
};

// The frame and background dialog, installed by the front-panel window: shows the settings
// with captionSuffix (" - " + hint + " " + designation) appended to its own caption and returns
// true when confirmed, with the settings as the user left them.
inline std::function<bool(TFrameSettings& settings, const QString& captionSuffix)>
    FrameDialogHook;

class TFP_Element : public QWidget {
 public:
  TFP_Element();
  ~TFP_Element() override;
  TFP_Element(const TFP_Element&) = delete;
  TFP_Element& operator=(const TFP_Element&) = delete;

  // Constructor defaults; places the element at ElementStartPos and advances it.
  virtual void Create();

  // --- virtual operations, in slot order ---
  virtual void WriteToStream(TStream& stream, TWriter& writer);
  // version: the stream's data version byte; 255 reads an in-memory copy with every field.
  // Throws EReadError on a truncated or malformed record.
  virtual void ReadFromStream(TStream& stream, TReader& reader, uint8_t version);
  // Width, then height, as raw 16-bit numbers: the size field of most element records.
  void WriteRawSize(TWriter& writer) const;
  // That field read back; EReadError for a negative width or height.
  static QSize ReadRawSize(TReader& reader);
  // The property dialog's modal result (1 = confirmed); 0 in the base.
  virtual int32_t EditProperties();
  virtual void SpareHook();
  virtual void EditFrame();
  // Copies what lies under the element into Hintergrund; the caller hides it first.
  virtual void CaptureBackground();
  virtual void SetBisteTransparent(bool value);
  virtual bool GetBisteTransparent() const;
  virtual void ResetToDefault();
  virtual void ResetRunState();
  virtual bool GetBisteHSkalierbar() const;
  virtual bool GetBisteVSkalierbar() const;
  virtual void SetFrontplattenNR(int32_t value);
  virtual void SaveSettings(TIniFile& ini, const QString& prefix);
  virtual bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly);
  // SettingsSection(prefix) equals the section name exactly.
  virtual bool OwnsSection(const QString& prefix, const QString& section) const;
  // The element's section of a settings file: prefix + "." + BauteilName.
  QString SettingsSection(const QString& prefix) const { return prefix + u'.' + BauteilName; }
  // Width / height of the inner area that the element keeps; 0 = free.
  virtual Extended AspectRatio() const;
  virtual void SetHintergrundFarbe(TColor value);
  virtual void HotkeyDown(uint16_t key, uint8_t shift);
  virtual void HotkeyUp(uint16_t key, uint8_t shift);

  // --- element fields ---
  int32_t FrontplattenNR = 0;     // front-panel tab, from 0
  TColor HintergrundFarbe = 0;    // colour of the inner area
  bool ZurLaufzeitEinstellbar = false;
  bool userEdit = false;          // edited on the design; a double-click opens the properties
  QString BauteilName;            // designation of the owning component ("LED1")
  int32_t ZOrder = 0;             // stacking number, renumbered by the design
  QImage Hintergrund;             // captured background of the transparent mode
  bool BisteTransparent = false;
  TDesign* Design = nullptr;      // the design that holds the element; set by the creator
  mutable int32_t DesignIndex = -1;  // its place in the design's list when last seen there
  bool FarbeVonFrontplatte = false;
  bool HintergrundVonFrontplatte = false;
  std::vector<std::unique_ptr<THotkey>> Hotkeys;  // fixed count per class
  std::unique_ptr<QStringList> HotkeyAktionen;    // entry 0 " ---"; null in the base

  // --- panel properties ---
  TColor Color = clBtnFace;  // frame and panel colour
  TBevelCut BevelInner = bvNone;
  TBevelCut BevelOuter = bvNone;
  int32_t BevelWidth = 1;
  int32_t BorderWidth = 0;
  QString Hint;
  bool ShowHint = false;
  // The element's own name in the three languages; it becomes the hint.
  void SetDefaultHint(const TText3& names);
  // The hint in the user's language: the element's own name, which a program in another
  // language stored, shows in the current one; a hint of the user's shows as it is.
  QString ShownHint() const;

  void SetColor(TColor value);
  void SetBevelInner(TBevelCut value);
  void SetBevelOuter(TBevelCut value);
  void SetBevelWidth(int32_t value);
  void SetBorderWidth(int32_t value);

  int32_t Left() const { return x(); }
  int32_t Top() const { return y(); }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return {x(), y(), x() + width(), y() + height()}; }

  // The frame part of the element and decoration records (from version 40): border and
  // bevels, both colours and whether they follow the panel. Transparency is not part of it.
  void WriteFrame(TWriter& writer) const;
  static TFrameSettings ReadFrame(TReader& reader);
  // Takes over a read frame but for the background colour, which callers set in their own way.
  void ApplyFrame(const TFrameSettings& frame);

  // Border width plus the bevel width for each bevel that is not none.
  int32_t FrameWidth() const;
  // With AspectRatio() r > 0 the inner area (the size less 2f, f = FrameWidth()) keeps the
  // ratio: its height is round(its width / r). True also while the element asks for no ratio.
  bool KeepsAspectRatio() const;
  // Unless the element keeps its aspect ratio: width := round(r x (Height - 2f)) + 2f.
  void ApplyAspectRatio();
  // Red focus triangle at the top-left corner, drawn by elements that hold the focus.
  void DrawFocusMark(TCanvas& canvas) const;

  // Eight significant digits with a decimal point ("1.5", "1.2345679E0008").
  static QString FloatToDotStr(Extended value);
  // A comma is taken as the decimal point; the longest leading number counts, else 0.
  static Extended DotStrToFloat(const QString& text);
  // Cascades ElementStartPos over 32, 64, ... 160 in both directions.
  static void AdvanceStartPos();

  // Repaint requests. Showing an element paints it whole, so while it is hidden (the panel
  // closed during a run) a request ends here, in the element's own fields: Qt would first
  // read its widget data, which on a large panel costs a memory fetch per changed value.
  void update() {
    if (FShown) QWidget::update();
  }
  void update(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (FShown) QWidget::update(x, y, w, h);
  }
  void update(const QRect& r) {
    if (FShown) QWidget::update(r);
  }
  void update(const QRegion& r) {
    if (FShown) QWidget::update(r);
  }
  // On screen now. The child widgets of an element (painters, digit cells) ask this instead
  // of Qt before a repaint request, for the same reason; showing the element paints them too.
  bool Shown() const { return FShown; }

  // The front panel's display tick: one timer, every kDisplayTickMs, calls DisplayTick() of
  // every element on screen that moves towards its value over time (a damped needle, a bar's
  // attack and decay). It runs only while such an element is shown, so a hidden panel costs
  // it nothing; an element catches up on its next tick with the time it was hidden.
  static constexpr int32_t kDisplayTickMs = 10;
  static void RunDisplayTick();
  // For the catching up: how many intervals of ms (> 0) ended on the program clock since due;
  // due moves on to the end of the next one.
  static uint32_t IntervalsEnded(uint32_t& due, uint32_t ms);

  // Event handlers of the element; subclasses that override the Qt events call the inherited
  // event so these keep running.
  void ElementDblClick();
  void ElementClick();
  void ElementEnter();
  void ElementExit();

 protected:
  // The element's drawing; the base draws the transparent picture or panel, frame and fill.
  virtual void Paint(TCanvas& canvas);
  // The bevelled panel of the platform: colour, outer bevel, border, inner bevel.
  void PaintPanel(TCanvas& canvas);

  // Called by the classes that override DisplayTick, in Create().
  void TakeDisplayTicks();
  virtual void DisplayTick() {}

  // Keeps FShown and the display tick's list; subclasses that override it call the inherited
  // one.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool FLeftDown = false;  // a left press inside the element, for the click
  // Visible, as the show and hide that Qt sends on a change of isVisible() say; a window
  // minimised and restored keeps it.
  bool FShown = false;
  bool FTicks = false;  // takes display ticks while shown
  TText3 FDefaultHint;
};

// The front-panel element classes.
TClassRegistry<TFP_Element>& ElementClasses();
#define KAL_REGISTER_ELEMENT(T) KAL_REGISTER_CLASS(ElementClasses(), T)

template <class T>
void RegisterElementClass(const QString& name) {
  ElementClasses().Register<T>(name);
}
inline bool IsElementClassRegistered(const QString& name) {
  return ElementClasses().Contains(name);
}
// A new element of the class registered under name, with Create() already run; throws
// EClassNotFound for a name nobody registered.
inline std::unique_ptr<TFP_Element> CreateElement(const QString& name) {
  return ElementClasses().Create(name);
}
// The registered name of the element's class; empty when its class is not registered.
inline QString ElementClassName(const TFP_Element& element) {
  return ElementClasses().NameOf(element);
}

// Registers the element classes of this folder (the design surface).
void RegisterPanelClasses();
