// The main window's answers to sheet events: elements on the design of each level, macro
// designs and sub-circuit sheets, and the tabs of macro levels.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QToolButton>

#include "tests/panel/run_control_fixture.h"

namespace {

using SheetEvents = MainWindowTest;

TEST_F(SheetEvents, ComponentGetsItsElementWithDataReadBackFromTheStream) {
  TDesign* root = Frontplatte->Root;
  std::vector<std::pair<TIOBauteil*, TFP_Element*>> setups;
  TTestLamp::OnElementSetup = [&](TIOBauteil* c, TFP_Element* e) { setups.emplace_back(c, e); };
  // Without stored element data the element takes its defaults.
  ReadLamps(Top, 2);
  ASSERT_EQ(root->ElementCount(), 2);
  auto* first = dynamic_cast<TTestLamp*>(Top->Objects.front().get());
  TTestLamp* second = Last<TTestLamp>(Top);
  auto* element = static_cast<TTestSchalter*>(second->FrontElement);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->BauteilName, "TL2");
  EXPECT_EQ(element->Design, root);
  ASSERT_EQ(setups.size(), 2u);
  EXPECT_EQ(setups[1], std::make_pair(static_cast<TIOBauteil*>(second),
                                      static_cast<TFP_Element*>(element)));

  // Element data written after the component are read back with it.
  element->move(40, 56);
  TMemoryStream stream;
  TWriter writer(stream);
  Top->WriteCircuit(stream, writer, false);
  stream.SetPosition(0);
  TReader reader(stream);
  Top->ReadCircuit(stream, reader, CurrentFormatVersion);
  Top->SelectAll(false);
  EXPECT_EQ(reader.Remaining(), 0);
  TTestLamp* copy = Last<TTestLamp>(Top);
  ASSERT_NE(copy, second);
  auto* copied = static_cast<TTestSchalter*>(copy->FrontElement);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(root->ElementCount(), 4);
  EXPECT_EQ(copied->BauteilName, "TL4");
  EXPECT_EQ(copied->pos(), QPoint(40, 56));
  EXPECT_NE(static_cast<TTestSchalter*>(first->FrontElement)->pos(), QPoint(40, 56));
}

TEST_F(SheetEvents, LibraryPagesGetNoElementsButInstrumentWindows) {
  std::vector<bool> windows;
  TTestLamp::OnCreateWindow = [&](bool libraryPage) { windows.push_back(libraryPage); };
  int freed = 0;
  TTestLamp::OnFreeWindow = [&] { ++freed; };

  TPlatine page;
  page.LibraryMode = true;
  page.AddObject(CreateBauteil("TTestLamp"));
  TMemoryStream stream;
  TWriter writer(stream);
  page.WriteCircuit(stream, writer, false);  // no element flags
  stream.SetPosition(0);
  TReader reader(stream);
  LoadingLibrary = true;
  Top->ReadCircuit(stream, reader, CurrentFormatVersion);
  LoadingLibrary = false;
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_EQ(Last<TTestLamp>(Top)->FrontElement, nullptr);
  EXPECT_EQ(Frontplatte->Root->ElementCount(), 0);

  ReadLamps(Top, 1);
  EXPECT_EQ(windows, (std::vector<bool>{true, false}));
  EXPECT_EQ(Frontplatte->Root->ElementCount(), 1);

  Top->SelectAll(true);
  Top->DeleteSelection();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(Frontplatte->Root->ElementCount(), 0);
}

TEST_F(SheetEvents, MacroGetsDesignSubSheetLabelAndPinsFromItsFile) {
  TDesign* root = Frontplatte->Root;
  TMakro* macro = AddMacro(Top, {"lamp", "A", "B", "Q"}, "/x/Filterstufe2.mak");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->Label, "Filterstuf");  // cut to 10 characters
  EXPECT_EQ(macro->Number, 1);
  TPlatine* sub = macro->Sheet();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ParentSheet, Top);
  EXPECT_EQ(sub->OwnerMacro, macro);
  EXPECT_EQ(sub->TopSheet, Top);
  EXPECT_EQ(sub->LevelName, "MAIN_MCR1");
  EXPECT_EQ(macro->PinTotal, 4);  // three macro pins, rounded up to pairs
  EXPECT_EQ(macro->Inputs[0].Name(), "A");

  TDesign* design = DesignOf(macro);
  ASSERT_NE(design, nullptr);
  EXPECT_EQ(sub->Design, design);
  EXPECT_EQ(design->Design, root);
  EXPECT_EQ(root->IndexOfElement(design), 0);
  // The inner component's element lies on the macro's design, which is therefore shown.
  ASSERT_EQ(design->ElementCount(), 1);
  EXPECT_EQ(Last<TTestLamp>(sub)->FrontElement->Design, design);
  EXPECT_TRUE(design->isVisible);
  EXPECT_EQ(Form->CurrentDesign, root);

  // A macro whose circuit has no element keeps an invisible design.
  TMakro* empty = AddMacro(Top, {"A"});
  EXPECT_EQ(empty->Number, 2);
  EXPECT_FALSE(DesignOf(empty)->isVisible);

  // Copies read through the macro block get designs and sheets of their own.
  Top->SelectAll(false);
  Top->SelectComponent(macro, true);
  Top->CopySelection();
  Top->PasteFromStream(*Form->ClipboardStream, CurrentFormatVersion);
  TMakro* copy = Last<TMakro>(Top);
  ASSERT_NE(copy, macro);
  ASSERT_NE(copy->Sheet(), nullptr);
  EXPECT_NE(DesignOf(copy), design);
  EXPECT_EQ(DesignOf(copy)->ElementCount(), 1);
  EXPECT_EQ(copy->PinTotal, 4);

  // Deleting a macro frees its level, its elements and its design.
  const int32_t before = root->ElementCount();
  Top->SelectAll(false);
  Top->SelectComponent(copy, true);
  Top->DeleteSelection();
  EXPECT_EQ(root->ElementCount(), before - 1);
}

// Each telling checks the whole panel: a circuit read with its macros tells the panel of the
// elements once, however many of its levels hold them, and the macro designs are shown.
TEST_F(SheetEvents, AReadTellsThePanelOfItsElementsOnceForAllItsLevels) {
  AddMacro(Top, {"lamp", "A"});
  AddMacro(Top, {"lamp", "lamp", "B"});
  TMemoryStream stream;
  TWriter writer(stream);
  Top->WriteCircuit(stream, writer, false);
  Top->SelectAll(true);
  Top->DeleteSelection();
  int told = 0;
  const auto tell = Top->OnElementsRead;
  Top->OnElementsRead = [&](TPlatine* sheet) {
    ++told;
    tell(sheet);
  };
  stream.SetPosition(0);
  TReader reader(stream);
  Top->ReadCircuit(stream, reader, CurrentFormatVersion);
  Top->SelectAll(false);
  EXPECT_EQ(told, 1);
  int macros = 0;
  for (auto& o : Top->Objects)
    if (auto* m = dynamic_cast<TMakro*>(o.get())) {
      ++macros;
      EXPECT_FALSE(DesignOf(m)->isHidden());
    }
  EXPECT_EQ(macros, 2);
  Top->OnElementsRead = tell;
}

TEST_F(SheetEvents, MacroPinsFollowPinsAddedAndDeletedInsideTheMacro) {
  TMakro* macro = AddMacro(Top, {"A", "B"});
  EXPECT_EQ(macro->PinTotal, 2);
  TPlatine* sub = macro->Sheet();
  Form->OpenMacroSheet(macro);
  TMemoryStream stream;
  stream.SetData(CircuitBytes({"C", "D"}, false));
  TReader reader(stream);
  sub->ReadCircuit(stream, reader, CurrentFormatVersion);
  EXPECT_EQ(macro->PinTotal, 4);
  EXPECT_EQ(macro->Outputs[1].Name(), "D");

  sub->SelectAll(false);
  sub->SelectComponent(Last<TBTPin>(sub), true);
  sub->DeleteSelection();
  EXPECT_EQ(macro->PinTotal, 4);  // three pins, rounded up to pairs
  sub->SelectComponent(Last<TBTPin>(sub), true);
  sub->DeleteSelection();
  EXPECT_EQ(macro->PinTotal, 2);
}

TEST_F(SheetEvents, MacroLevelsOpenInTabsThatFollowTheMacro) {
  TMakro* macro = AddMacro(Top, {"lamp"}, "Regler.mak");
  TPlatine* sub = macro->Sheet();
  QTabBar* tabs = Form->TabSet;

  Form->OpenMacroSheet(macro);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), " Regler ");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(Form->CurrentSheet, sub);
  EXPECT_EQ(Form->CurrentDesign, DesignOf(macro));
  EXPECT_EQ(Frontplatte->ShownDesign, DesignOf(macro));
  EXPECT_FALSE(Form->SB_Save->isEnabled());
  EXPECT_TRUE(sub->isVisible());

  // A nested macro read on this level lands on this level's design.
  TMakro* inner = AddMacro(sub, {"lamp"}, "Innen.mak");
  EXPECT_EQ(DesignOf(inner)->Design, DesignOf(macro));
  Form->OpenMacroSheet(inner);
  Form->OpenMacroSheet(macro);  // already open: its tab is selected
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentIndex(), 1);

  macro->Label = "PID";
  Form->MacroRenamed(macro);
  EXPECT_EQ(tabs->tabText(1), " PID ");
  EXPECT_EQ(DesignOf(macro)->windowTitle(), "Makro: PID");

  Form->NextTabClick();
  EXPECT_EQ(Form->CurrentSheet, inner->Sheet());
  Form->NextTabClick();  // from the last back to the first
  EXPECT_EQ(Form->CurrentSheet, Top);
  EXPECT_EQ(Form->CurrentDesign, Frontplatte->Root);
  EXPECT_TRUE(Form->SB_Save->isEnabled());
  Form->CloseMacroTab();  // nothing on the top level
  EXPECT_EQ(tabs->count(), 3);

  tabs->setCurrentIndex(1);  // as a click on the tab
  EXPECT_EQ(Form->CurrentSheet, sub);
  Form->CloseMacroTab();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(Form->CurrentSheet, inner->Sheet());  // the next tab took over
  EXPECT_EQ(Form->OpenSheets, (std::vector<TPlatine*>{Top, inner->Sheet()}));

  // Deleting a macro whose level (here a nested one) is open removes that tab.
  Form->ShowSheet(0);
  Top->SelectAll(false);
  Top->SelectComponent(macro, true);
  Top->DeleteSelection();
  EXPECT_EQ(tabs->count(), 1);
  EXPECT_EQ(Form->OpenSheets, (std::vector<TPlatine*>{Top}));
  EXPECT_EQ(Frontplatte->Root->ElementCount(), 0);
}

TEST_F(SheetEvents, EditMacroOpensTheFirstSelectedMacro) {
  AddMacro(Top, {"lamp"}, "Eins.mak");
  TMakro* second = AddMacro(Top, {"lamp"}, "Zwei.mak");
  ReadLamps(Top, 1);
  Top->SelectComponent(second, true);
  Top->SelectComponent(Last<TTestLamp>(Top), true);
  Form->EditMacroClick();
  EXPECT_EQ(Form->CurrentSheet, second->Sheet());
  EXPECT_EQ(Form->TabSet->tabText(1), " Zwei ");
}

}  // namespace
