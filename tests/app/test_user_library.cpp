// A user's own library computing in a circuit: the example library of the program folder,
// written against the shipped header, takes the running mean and maximum of a number the
// operator types, and a push button on the panel starts them afresh.
//
// ExampleIsMadeInTheMainWindow puts the circuit together, chooses the library in the DLL
// dialog of the real main window, lays the panel out, saves the project and runs it. With
// KAL_WRITE_EXAMPLE set to a file name the project is also copied there; that is how
// examples/user_library.prj was made.
//
// OperatorUsesTheExample opens that example in a program folder that holds the example library,
// as the build leaves it, and runs it.
//
// StopComponentEndsTheRunAfterItsCycle: the stop component asks for the end of the run; the
// components after it still step in that cycle.
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "components/panel_link/register_panel_link.h"
#include "components/services/register_services.h"
#include "components/services/user_library.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "panel/front_panel.h"
#include "panel/inputs/entries.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"
#include "tests/support/source_path.h"

namespace {

const QString kLibrary = QStringLiteral("libuser_example.so");

class UserLibraryTest : public TJourneyWithClasses<RegisterLogicClasses, RegisterPanelLinkClasses,
                                                    RegisterServiceClasses> {
 protected:
  void SetUp() override {
    TJourneyWithClasses::SetUp();
    // The program folder as the build leaves it: the example library beside the program.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kLibrary,
                            Path(kLibrary)));
  }

  // A DLL import component with the library loaded, added to the draft.
  static TBTDLL* AddDll(TDraft& d, const QString& library, TPoint at, int32_t number) {
    auto object = CreateBauteil(QStringLiteral("TBTDLL"));
    auto* dll = static_cast<TBTDLL*>(object.get());
    dll->LoadDll(library);
    dll->SetNumber(number);
    dll->MoveBy({at.X - dll->X, at.Y - dll->Y});
    d.Sheet.AddObject(std::move(object));
    d.Sheet.AttachPinWires(dll);
    return dll;
  }

  // Output k of the library, counted from the top (MEAN, MAX, N).
  static TBauteilPin& LibraryOutput(TIOBauteil* dll, int32_t k) {
    return dll->Outputs[dll->OutputCount - 1 - k];
  }

  static double Shown(TPlatine& sheet, TIOBauteil* dll, int32_t k) {
    return double(ElementOf<TNumDisplay>(Driven(sheet, LibraryOutput(dll, k))).GetNDValue());
  }

  static void Type(TNumEingabe& number, const QString& text) {
    number.Edit->selectAll();
    QTest::keyClicks(number.Edit, text);
    QTest::keyClick(number.Edit, Qt::Key_Return);
  }

  // The operator types numbers and presses the button; the displays follow the library.
  void Operate(TForm1& form) {
    TPlatine& top = *form.TopSheet;
    TIOBauteil* dll = All(top, "TBTDLL").at(0);
    auto& number = ElementOf<TNumEingabe>(All(top, "TBTNumEingabe").at(0));
    auto& button = ElementOf<TSchalter>(All(top, "TBTTaster").at(0));
    StartRun(form);
    Type(number, QStringLiteral("4"));
    Cycles(form, 3);
    EXPECT_EQ(Shown(top, dll, 1), 4.0);
    const double counted = Shown(top, dll, 2);
    Type(number, QStringLiteral("2"));
    Cycles(form, 3);
    EXPECT_EQ(Shown(top, dll, 1), 4.0) << "the maximum holds";
    EXPECT_GT(Shown(top, dll, 2), counted + 2);
    // The button's rising edge starts afresh.
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    Cycles(form, 2);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    Cycles(form, 2);
    EXPECT_EQ(Shown(top, dll, 1), 2.0);
    EXPECT_EQ(Shown(top, dll, 0), 2.0);
    Type(number, QStringLiteral("4"));
    Cycles(form, 3);
    EXPECT_EQ(Shown(top, dll, 1), 4.0);
    const double mean = Shown(top, dll, 0);
    EXPECT_GT(mean, 2.0);
    EXPECT_LT(mean, 4.0);
    StopRun(form);
  }
};

}  // namespace

TEST_F(UserLibraryTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  TDraft d;
  // Below the place where the panel opens, so that the sheet shows the whole circuit.
  TIOBauteil* number = d.Add("TBTNumEingabe", {200, 1020});
  TIOBauteil* button = d.Add("TBTTaster", {200, 1450});
  // Chosen in the dialog below; the draft needs the pins to wire them.
  TBTDLL* dll = AddDll(d, Path(kLibrary), {900, 1080}, 1);
  ASSERT_EQ(dll->InputCount, 2);
  d.WireHalfway(number->Outputs[0], dll->Inputs[0]);
  d.WireHalfway(button->Outputs[0], dll->Inputs[1]);
  for (int32_t k = 0; k < 3; ++k)
    d.WireHalfway(LibraryOutput(dll, k), d.Add("TBTNumDisplay", {1800, 1020 + 200 * k})->Inputs[0]);

  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The user opens the component's properties, as a double click does, and imports the library.
  // The example names it without a folder, so that wherever the example goes the library is
  // looked for beside it, in the data folder and in the program folder (where the build puts
  // it), never in the folder of the machine that wrote it.
  TIOBauteil* placed = All(sheet, "TBTDLL").at(0);
  auto shown = WhenModal<TDLLDlg>([&](TDLLDlg* dialog) {
    TDialogScript script;
    script.ExpectOpenFile(QString(), kLibrary);
    dialog->ImportBtn->click();
    EXPECT_EQ(dialog->FunctionMemo->toPlainText().split(QLatin1Char('\n')),
              QStringList({"NumInputs = 2", "NumOutputs = 3", "GetInputName", "GetOutputName",
                           "CSimStart", "CCalculate"}));
    dialog->OKBtn->click();
  });
  EXPECT_EQ(placed->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(placed->Inputs[1].Name(), QStringLiteral("RST"));
  EXPECT_EQ(LibraryOutput(placed, 0).Name(), QStringLiteral("MEAN"));
  EXPECT_TRUE(placed->GetHint().endsWith(QStringLiteral("\r") + kLibrary));
  EXPECT_EQ(static_cast<TBTDLL*>(placed)->DllName, kLibrary);

  StackPanelElements(sheet);

  SaveExample(form, QStringLiteral("user_library.prj"));
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  Operate(form);
}

TEST_F(UserLibraryTest, OperatorUsesTheExample) {
  OpenExample(QStringLiteral("user_library.prj"));
  TForm1& form = Form();
  TIOBauteil* dll = All(*form.TopSheet, "TBTDLL").at(0);
  ASSERT_EQ(dll->OutputCount, 3) << "the library was found in the program folder";
  Operate(form);
}

TEST_F(UserLibraryTest, StopComponentEndsTheRunAfterItsCycle) {
  TForm1& form = Launch();
  TDraft d;
  TIOBauteil* button = d.Add("TBTTaster", {200, 200});
  TIOBauteil* before = AddDll(d, Path(kLibrary), {600, 600}, 1);
  TIOBauteil* stop = d.Add("TBTStop", {1000, 400});
  AddDll(d, Path(kLibrary), {600, 1200}, 2);
  d.Wire(button->Outputs[0], stop->Inputs[0], 700);
  (void)before;
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));

  StartRun(form);
  auto& pushButton = ElementOf<TSchalter>(All(sheet, "TBTTaster").at(0));
  QTest::mousePress(&pushButton, Qt::LeftButton, {}, pushButton.rect().center());
  Cycles(form, 2);
  ASSERT_TRUE(SimRunning);
  QTest::mouseRelease(&pushButton, Qt::LeftButton, {}, pushButton.rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !SimRunning; }, 5000));
  ASSERT_FALSE(SimRunning) << "the stop component ended the run";
  // Both libraries counted the same cycles: the one after the stop stepped in the last one.
  const std::vector<TIOBauteil*> dlls = All(sheet, "TBTDLL");
  ASSERT_EQ(dlls.size(), 2u);
  EXPECT_GT(dlls[0]->Outputs[0].Value, 2);
  EXPECT_EQ(dlls[0]->Outputs[0].Value, dlls[1]->Outputs[0].Value);
  EXPECT_TRUE(Frontplatte->isVisible()) << "the panel only asked for the stop";
}
