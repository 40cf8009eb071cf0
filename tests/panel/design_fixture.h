#pragma once
// A shown root design of 400 x 300 with two registered element classes: a plain element and
// a decoration-named one, each counting its property dialogs.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "../support/qt_app.h"
#include "core/language.h"
#include "panel/design.h"
#include "panel/selection_frame.h"
#include "panel_input.h"

class TProbeElement : public TFP_Element {
 public:
  void Create() override {
    TFP_Element::Create();
    SetBounds(Left(), Top(), 40, 30);
    Hotkeys.push_back(std::make_unique<THotkey>());
  }
  int32_t EditProperties() override {
    ++Dialogs;
    return DialogResult;
  }
  Extended AspectRatio() const override { return Ratio; }
  bool GetBisteHSkalierbar() const override { return HScalable; }
  int Dialogs = 0;
  int32_t DialogResult = 1;
  Extended Ratio = 0;
  bool HScalable = true;
};

// Stands in for the label decoration, so that decoration rules can be exercised.
class TProbeLabel : public TProbeElement {};

class DesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    LoadTranslations();
    RegisterPanelClasses();
    RegisterElementClass<TProbeElement>("TProbeElement");
    RegisterElementClass<TProbeLabel>("TBeschriftung");
    RasterSchritt = 16;
    RasterSichtbar = false;
    host = std::make_unique<QWidget>();
    host->resize(400, 300);
    design = new TDesign;
    design->Create();
    design->setParent(host.get());
    design->SetBounds(0, 0, 400, 300);
    design->IsRoot = true;
    host->show();
    input = std::make_unique<TPanelInput>(host.get());
  }

  TProbeElement* Add(const char* cls, int x, int y, int w = 40, int h = 30) {
    auto* e = static_cast<TProbeElement*>(design->AddElement(cls));
    e->SetBounds(x, y, w, h);
    return e;
  }
  TSizer* Frame(int index) const { return design->FrameOf(design->Elements[size_t(index)].get()); }
  bool Selected(int index) const { return Frame(index) != nullptr; }
  // The element's position on the design, whether or not it sits in a frame.
  QPoint DesignPos(TFP_Element* e) const { return e->mapTo(design, QPoint(0, 0)); }

  std::unique_ptr<QWidget> host;
  TDesign* design = nullptr;
  std::unique_ptr<TPanelInput> input;
};
