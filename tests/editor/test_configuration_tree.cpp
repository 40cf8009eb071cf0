// The configuration tree: node texts, cuts, order per level, macros without configurable
// contents, and what a run leaves in the list.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"
#include "editor/configuration_tree.h"
#include "editor/macro.h"
#include "tests/editor/sheet_fixtures.h"
#include "tests/support/qt_app.h"

namespace {

class ConfigurationTree : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSheetTestClasses(); }
  void TearDown() override { SimRunning = false; }

  static TTestGate* AddGate(TPlatine& sheet, const char* text, int32_t number,
                            bool runtime = false) {
    auto gate = NewObject<TTestGate>();
    gate->UserText() = QString::fromUtf8(text);
    gate->SetNumber(number);
    gate->RuntimeAdjustable = runtime;
    return static_cast<TTestGate*>(sheet.AddObject(std::move(gate)));
  }

  static TPlatine& AddMacro(TPlatine& sheet, const char* label, int32_t number) {
    auto macro = NewObject<TMakro>();
    macro->Label = QString::fromUtf8(label);
    macro->SetNumber(number);
    macro->SetSheet(std::make_unique<TPlatine>());
    TPlatine& inner = *macro->Sheet();
    sheet.AddObject(std::move(macro));
    return inner;
  }

  // Every node as "indent + text", depth first.
  static QStringList Texts(const QTreeWidget& tree) {
    QStringList lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
      lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0);
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return lines;
  }

  // A top level with two gates, a macro with a long label holding a gate, a pin and a nested
  // macro, a macro holding only a component without settings, and an empty macro.
  void BuildNested() {
    AddGate(Top, "Zeta", 2);
    AddGate(Top, "alpha", 1, true);
    TPlatine& outer = AddMacro(Top, "Messstellenumschaltung", 3);
    AddGate(outer, "Pumpe", 4, true);
    auto pin = NewObject<TBTPin>();
    pin->Label = QStringLiteral("Eingang");
    pin->Editable = true;
    pin->SetNumber(7);
    outer.AddObject(std::move(pin));
    TPlatine& inner = AddMacro(outer, "Regler", 5);
    AddGate(inner, "Ventil", 6);
    TPlatine& plain = AddMacro(Top, "Leer", 8);
    AddGate(plain, "fest", 9)->Editable = false;
    AddMacro(Top, "Nichts", 10);
  }

  QApplication& FApp = TestApp();  // before the sheet, which is a widget
  TPlatine Top;
};

TEST_F(ConfigurationTree, ListsEveryLevelSortedWithCutTextsAndDropsEmptyMacros) {
  BuildNested();
  TObjektliste dialog;
  dialog.ShowCircuit(&Top);
  EXPECT_EQ(dialog.Sheet, &Top);
  const QStringList expected{
      "alpha (G1)",
      "MessstellenuMCR3)",  // label and " (" cut to 12, then the prefix and number
      "  Pin Einga (Pin7)",  // "Pin " and the label cut to 9
      "  Pumpe (G4)",
      "  Regler (MCR5)",
      "    Ventil (G6)",
      "Zeta (G2)",
  };
  EXPECT_EQ(Texts(*dialog.VTree), expected);
}

TEST_F(ConfigurationTree, ARunListsOnlyWhatMayChangeWhileRunningAndHighlightsNothing) {
  BuildNested();
  {
    TObjektliste idle;
    idle.ShowCircuit(&Top);
    const QTreeWidgetItem* alpha = idle.VTree->topLevelItem(0);
    const QTreeWidgetItem* zeta = idle.VTree->topLevelItem(2);
    EXPECT_TRUE(TObjektliste::NodeHighlighted(alpha));
    EXPECT_FALSE(TObjektliste::NodeHighlighted(zeta));
    SimRunning = true;
    EXPECT_FALSE(TObjektliste::NodeHighlighted(alpha));
  }
  TObjektliste running;
  running.ShowCircuit(&Top);
  // The macro without anything adjustable at run time is gone with its contents.
  EXPECT_EQ(Texts(*running.VTree),
            (QStringList{"alpha (G1)", "MessstellenuMCR3)", "  Pumpe (G4)"}));
}

TEST_F(ConfigurationTree, DoubleClickOpensComponentsButNotMacros) {
  struct TCountingGate : TTestGate {
    int32_t EditProperties() override { return ++Opened; }
    int Opened = 0;
  };
  auto owned = NewObject<TCountingGate>();
  TCountingGate* gate = owned.get();
  gate->UserText() = QStringLiteral("Motor");
  Top.AddObject(std::move(owned));
  TPlatine& inner = AddMacro(Top, "Block", 2);
  AddGate(inner, "x", 3);

  TObjektliste dialog;
  dialog.ShowCircuit(&Top);
  dialog.VTreeDblClick();  // nothing selected
  dialog.VTree->setCurrentItem(dialog.VTree->topLevelItem(0));
  ASSERT_EQ(dialog.VTree->currentItem()->text(0), "Block (MCR2)");
  dialog.VTreeDblClick();
  EXPECT_EQ(gate->Opened, 0);
  dialog.VTree->setCurrentItem(dialog.VTree->topLevelItem(1));
  dialog.VTreeDblClick();
  EXPECT_EQ(gate->Opened, 1);
}

TEST_F(ConfigurationTree, CaptionsFollowTheLanguage) {
  for (const auto& [language, caption, close] :
       {std::tuple{0, "Konfiguration", "&Schliessen"}, std::tuple{1, "Configuration", "&Close"},
        std::tuple{2, "Configuration", "&Fermer"}}) {
    Language = uint8_t(language);
    TObjektliste dialog;
    EXPECT_EQ(dialog.windowTitle(), caption);
    EXPECT_EQ(dialog.Button1->text(), close);
  }
  Language = 0;
}

}  // namespace
