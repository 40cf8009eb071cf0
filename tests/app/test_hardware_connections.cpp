// The hardware connections of a project changed through the real main window: a parallel port
// and a COM sender on the top level and a COM receiver inside a macro. The menu item opens the
// connections dialog on the project's temporary hardware INI; the changes made there reach the
// devices, a cancelled dialog changes nothing, and the maker information of the selected
// device opens its link in the desktop's browser.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/library_hooks.h"
#include "core/property_dialog.h"
#include "drivers/ports_hid/register_ports_hid.h"
#include "editor/compiler.h"
#include "editor/macro.h"
#include "io/connections_dialog.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "io/serial_device.h"
#include "tests/app/user_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/hardware_list.h"
#include "tests/support/whole_texts.h"

namespace {

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "Open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

class HardwareConnections : public TUserJourney {
 protected:
  void SetUp() override {
    TUserJourney::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterIoClasses,
                                       RegisterPortsHidClasses};
  }
  void TearDown() override {
    FForm.reset();
    FreeSerialPorts();
    CompilerHooks = TCompilerHooks{};
    NamedFileClasses().clear();
    TUserJourney::TearDown();
  }

  static TBTHardware* AddHardware(TPlatine& sheet, const char* device, int32_t number, TPoint at) {
    return PlaceHardware(sheet, NewDevice(QLatin1String(device)), at, number);
  }

  static TSerialInterface& Serial(TBTHardware* hw) {
    return dynamic_cast<TSerialInterface&>(*hw->Device);
  }

  // Selects the rows of a kind and sets them through the change dialog.
  static void ChangeKind(THardware_Dlg* d, const char* kind,
                         const std::function<void(TDefault_Dlg*)>& set) {
    d->ListBox->clearSelection();
    for (int i = 0; i < d->ListBox->topLevelItemCount(); ++i)
      if (d->ListBox->topLevelItem(i)->text(2) == QLatin1String(kind))
        d->ListBox->topLevelItem(i)->setSelected(true);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* dlg) {
      set(dlg);
      dlg->OKBtn->click();
    });
    d->ChangeBtn->click();
    EXPECT_TRUE(*shown) << kind;
  }

  static QComboBox* Combo(TDefault_Dlg* dlg) {
    return static_cast<TComboProp*>(dlg->Props->Props.at(0).get())->Ed()->Combo;
  }
};

TEST_F(HardwareConnections, ChangesInTheDialogReachTheDevicesOfEveryLevel) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  TPlatine& top = *form.TopSheet;
  TBTHardware* lpt = AddHardware(top, "TLPTInterface", 1, {300, 300});
  TBTHardware* sender = AddHardware(top, "TComZahlSenden", 1, {300, 1500});
  auto macro = NewObject<TMakro>();
  macro->SetSheet(std::make_unique<TPlatine>());
  TBTHardware* receiver = AddHardware(*macro->Sheet(), "TComZahlEmpfangen", 1, {300, 300});
  top.AddObject(std::move(macro));
  Serial(sender).SetComNumber(1);
  Serial(receiver).SetComNumber(2);
  lpt->Device->BaseAddress = 0x278;

  auto shown = WhenModal<THardware_Dlg>([&](THardware_Dlg* d) {
    // The top level's devices first, then the macro's, as the hardware INI numbers them.
    const std::vector<QStringList> expected{
        {"1." + lpt->Prefix + "1", lpt->Device->Name, "PORT", "0278"},
        {"1." + sender->Prefix + "1", sender->Device->Name, "COM", "1"},
        {"2." + receiver->Prefix + "1", receiver->Device->Name, "COM", "2"}};
    EXPECT_EQ(HardwareListItems(*d), expected);
    // "Verbindung" and every value show whole.
    EXPECT_TRUE(ColumnsShowWholeTexts(*d->ListBox, *d->ListBox->header(), {0, 1, 2, 3}));
    ChangeKind(d, "COM", [](TDefault_Dlg* dlg) { Combo(dlg)->setCurrentIndex(5); });
    ChangeKind(d, "PORT", [](TDefault_Dlg* dlg) {
      static_cast<TEditProp*>(dlg->Props->Props.at(0).get())->Ed()->Edit->setText("378");
    });
    d->OKBtn->click();
  });
  form.Hardware1->trigger();
  ASSERT_TRUE(*shown);
  EXPECT_EQ(Serial(sender).ComNumber, 5);
  EXPECT_EQ(Serial(receiver).ComNumber, 5);
  EXPECT_EQ(lpt->Device->BaseAddress, 0x378);

  // Cancelled: the devices keep what they have.
  shown = WhenModal<THardware_Dlg>([&](THardware_Dlg* d) {
    EXPECT_EQ(HardwareListItems(*d)[0][3], "0378");
    ChangeKind(d, "COM", [](TDefault_Dlg* dlg) { Combo(dlg)->setCurrentIndex(7); });
    d->CancelBtn->click();
  });
  form.Hardware1->trigger();
  ASSERT_TRUE(*shown);
  EXPECT_EQ(Serial(sender).ComNumber, 5);
  EXPECT_EQ(Serial(receiver).ComNumber, 5);

  // The maker information of the selected parallel port.
  {
    TIniFile links(HardwareLinksFile());
    links.WriteString("TLPTInterface", "Link1", "https://maker.example/lpt");
    ASSERT_TRUE(links.UpdateFile());
  }
  UrlCatcher catcher;
  top.SelectAll(false);
  top.SelectComponent(lpt, true);
  shown = WhenModal<THerstellerDlg>([&](THerstellerDlg* d) {
    EXPECT_EQ(d->windowTitle(), lpt->Device->Name);
    d->close();
  });
  form.MoreInfoClick();
  ASSERT_TRUE(*shown);
  EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("https://maker.example/lpt")});
}

}  // namespace

#include "test_hardware_connections.moc"
