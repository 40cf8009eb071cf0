#pragma once
// Macros: a component that packs a sub-circuit, and the macro pin components that mark the
// sub-circuit's connections.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/body_drawing.h"
#include "editor/labels.h"

class TDesign;
class TPlatine;

// The place of a macro's front-panel design inside its parent design.
struct TMacroDesignFields {
  int32_t ZOrder = 0;
  bool Transparent = false;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Panel = 0;
  friend bool operator==(const TMacroDesignFields&, const TMacroDesignFields&) = default;
};

// The own fields of a design without decorations, as its decorations block stores them.
struct TDecorationFields {
  int32_t BorderWidth = 0;
  int32_t BevelWidth = 0;
  int32_t InnerBevel = 0;
  int32_t OuterBevel = 0;
  int32_t Background = 0;
  int32_t PanelColor = 0;
  bool ColorFromPanel = false;
  bool BackgroundFromPanel = false;
  friend bool operator==(const TDecorationFields&, const TDecorationFields&) = default;
};

// What a macro needs of its nested front-panel design; the design class implements it.
class TMacroDesignLink {
 public:
  virtual ~TMacroDesignLink() = default;
  // Deselects the design in its parent and numbers its elements' Z-order, then reports
  // its place.
  virtual TMacroDesignFields GetDesignFields() = 0;
  // hasMarker: Z-order and transparency are valid; withPanel: so is the panel number.
  virtual void ApplyDesignFields(const TMacroDesignFields& fields, bool hasMarker,
                                 bool withPanel) = 0;
  virtual void WriteDecorations(TStream& stream, TWriter& writer) = 0;
  virtual void SetBauteilName(const QString& name) = 0;
  virtual void SetSelected(bool flag) = 0;
};

class TMakro : public TIOBauteil {
 public:
  using TContentsReadEvent = std::function<void(TMakro* macro, TStream& stream, TReader& reader)>;
  using TContentsWriteEvent =
      std::function<void(TMakro* macro, TStream& stream, TWriter& writer)>;
  using TMacroEvent = std::function<void(TMakro* macro)>;
  static constexpr int MaxLabelLength = 10;
  static constexpr TObjectKind ObjectKind = TObjectKind::Macro;
  TObjectKind Kind() const override { return ObjectKind; }

  TMakro();
  void Create() override;
  ~TMakro() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  QString GetHint() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  QString GetTypeCaption() override;

  void SetPinCount(int32_t n);
  void SetPinName(int32_t k, const QString& name);
  // The pins of a level's macro pins: `count` of them (rounded up to even), pin k named after
  // the level's first macro pin numbered k (unnamed when there is none).
  void TakePinsOf(const TPlatine& level, int32_t count);
  void DrawPinStates(TCanvas& canvas);
  void DrawStateMarker(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high);
  void DrawPinLines(TCanvas& canvas);

  // The sheet of the sub-circuit; Platine points to it once the macro block was read.
  TPlatine* Sheet() const { return FSheet.get(); }
  void SetSheet(std::unique_ptr<TPlatine> sheet);

  QString Label;
  int32_t PinTotal = 0;
  TMacroDesignLink* Design = nullptr;  // not owned; nullptr until a front panel exists
  TDesign* ParentDesign = nullptr;
  // Kept from the record while no design exists, so that the block is written back as read.
  TMacroDesignFields DesignFields;
  TDecorationFields Decorations;
  std::vector<TBauteilPin*> InputDrivers;
  std::vector<TBauteilPin*> OutputDrivers;
  TContentsReadEvent OnReadContents;
  TContentsWriteEvent OnWriteContents;
  TMacroEvent OnRenamed;
  TMacroEvent OnOpen;

 private:
  std::unique_ptr<TPlatine> FSheet;
};

class TBTPin : public TBTConnectionPoint {
 public:
  static constexpr int MaxLabelLength = 5;
  static constexpr TObjectKind ObjectKind = TObjectKind::MacroPin;
  TObjectKind Kind() const override { return ObjectKind; }

  void Create() override;
  ~TBTPin() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  QString GetHint() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  void Step() override;
  void SetInputCount(int32_t n) override;
  void NameOutputPins() override;
  QString GetTypeCaption() override;
  void DrawStateMarkers(TCanvas& canvas) override;

  QString Label;
  std::function<void(TBTPin* pin)> OnLabelChanged;
};
