#pragma once
// A small element with a stored value and one shortcut, for the window and settings tests, and
// their common set-up.
#include <gtest/gtest.h>

#include <QString>

#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "panel/design.h"
#include "panel/element.h"
#include "platform/ini_file.h"
#include "tests/support/qt_app.h"

class TTestSchalter : public TFP_Element {
 public:
  void Create() override {
    TFP_Element::Create();
    Hotkeys.push_back(std::make_unique<THotkey>());
    Hotkeys[0]->OnDruecken = [this](THotkey*) { ++Presses; };
    Hotkeys[0]->OnLoslassen = [this](THotkey*) { ++Releases; };
  }
  void SaveSettings(TIniFile& ini, const QString& prefix) override {
    ini.WriteInteger(prefix + u'.' + BauteilName, QStringLiteral("Status"), Status);
  }
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override {
    const QString section = prefix + u'.' + BauteilName;
    if (!ini.ValueExists(section, QStringLiteral("Status"))) return false;
    if (!checkOnly) Status = ini.ReadInteger(section, QStringLiteral("Status"), Status);
    return true;
  }
  void ResetToDefault() override { Status = 0; }

  int32_t Status = 0;
  int Presses = 0;
  int Releases = 0;
};

inline void RegisterTestElements() {
  RegisterElementClass<TTestSchalter>(QStringLiteral("TTestSchalter"));
  RegisterElementClass<TDesign>(QStringLiteral("TDesign"));
}

// The application with its texts and the test elements, German, not stand-alone.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    LoadTranslations();
    RegisterTestElements();
    Language = 0;
    StandAlone = false;
  }
};

// A switch named `name` on tab `tab` of the design.
inline TTestSchalter* AddSchalter(TDesign* design, const QString& name, int32_t tab = 0) {
  auto* s = static_cast<TTestSchalter*>(design->AddElement(QStringLiteral("TTestSchalter")));
  s->BauteilName = name;
  s->Design = design;
  s->SetFrontplattenNR(tab);
  return s;
}
