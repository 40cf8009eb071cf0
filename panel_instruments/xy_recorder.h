#pragma once
// TFPXY: the X-Y recorder element. Plots y against x on an embedded chart with one trace. The
// plot keeps one point per pixel column of the plot panel (a slot): a new point replaces what
// its column held, and the trace joins the set slots from left to right. A yellow marker
// follows the component's inputs between points.
//
// The slots are allocated once per plot size (ClearPlot) and the trace points into them, so
// adding a point stores two doubles and, for a column not set before, inserts its pointer into
// the trace. A point is drawn at the next display tick (DrawNewPoints), with every other point
// added since: a Fast run adds points far faster than a screen shows them.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "panel/element.h"
#include "panel_instruments/chart.h"

class QMenu;

class TFPXY : public TFP_Element {
 public:
  TFPXY();
  ~TFPXY() override;
  void Create() override;

  TGraf* Graf = nullptr;         // owned as a child widget
  QWidget* PenMarker = nullptr;  // a child of the plot area
  QMenu* PopupMenu = nullptr;

  // Ranges as six-byte reals hold them; a range is never empty (low = high).
  double YRangeLow = -10, YRangeHigh = 10;
  QString YUnit = QStringLiteral("mA");
  double XRangeLow = -10, XRangeHigh = 10;
  QString XUnit = QStringLiteral("mV");
  std::vector<TGrafPoint> Slots;
  std::vector<bool> SlotSet;
  // Fired by the hotkey action "= ADD" with the element and the hotkey's shift bits.
  std::function<void(TFPXY&, uint8_t shift)> OnAdd;

  void SetPoint(double x, double y);
  void ClearPlot();
  void MovePenMarker(double x, double y);
  // Draws the columns the points added since the last call changed.
  void DrawNewPoints();

  // The width of the chart's plot panel.
  int32_t SlotCount() const;
  double SlotX(int32_t i) const;
  // -1 outside the x range; XRangeHigh itself gives SlotCount().
  int32_t SlotIndex(double x) const;

  // Pop-up menu tags: 1 reset, 2 print preview, 3 clipboard, 4 properties.
  void MenuClick(int32_t tag);
  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void ResetRunState() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void SetHintergrundFarbe(TColor value) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Shows the units, hands the ranges to the chart and repaints its parts.
  void ApplyRanges();
  // Takes the ranges from the dialog, a record or settings, each put in order (OrderRange).
  void SetRanges(double xLow, double xHigh, double yLow, double yHigh);
  void LayoutParts();

  // Whether points were added since the last drawing, and the first and last slot they set.
  bool FNewPoints = false;
  size_t FNewFirst = 0, FNewLast = 0;
};

// A range given high end first is turned round, as the chart shows it, so that points still
// find their slots. One with low = high is widened as the chart widens a narrow range (by a
// ten-thousandth of low), or by 1 around 0, so that no slot width is 0. The dialog takes
// neither (ChartShowsRange): only a record or settings bring them.
void OrderRange(double& low, double& high);

void RegisterXyRecorderClasses();
