// The OPC Data Access client devices against a fake OPC host (tests/fakes/fake_opc.h), in
// hardware components on the manual clock, and their dialog offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "core/run_failure.h"
#include "io/opc/opc_client.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_opc.h"
#include "tests/io/io_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

// Fixture for the OPC client tests. Each test gets its own fake OPC host in Com and a language
// guard set to 1, so captions and messages come out in one language unless a test sets its own
// guard.
class OpcClient : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test. The device classes looked up by name in Client and
  // NewDevice must be registered before the first lookup.
  static void SetUpTestSuite() {
    RegisterTestDevices();
    RegisterOpcClasses();
  }

  // A client of the class in a hardware component, connected to progID with these items.
  std::unique_ptr<TDeviceHarness> Client(const char* deviceClass, const QStringList& ids,
                                         const QString& progID = QStringLiteral("Sim.Server.1")) {
    // The harness is built from the class name. A second device of the same class is then made,
    // set up and attached to the harness's hardware component, and the tests read it back through
    // DeviceAs.
    auto h = std::make_unique<TDeviceHarness>(QString::fromLatin1(deviceClass));
    auto device = NewDevice(QString::fromLatin1(deviceClass));
    // The static_cast relies on the caller passing a class derived from TOPC_DA2_Client. Both
    // class names used in these tests are such classes.
    auto& d = static_cast<TOPC_DA2_Client&>(*device);
    d.ProgID = progID;
    d.SetItemIDs(ids);
    // The order matters: item IDs first, then the item port sized to their count for a read or
    // write client, then the pins rebuilt from it. With IDs A and B this gives $R0 and $R1 on a
    // read client, and W0, W1 and EN on a write client.
    d.ItemPort().SetItems(int32_t(ids.size()), d.IsReadClient());
    d.RebuildPinList();
    h->Hardware().AttachDevice(std::move(device));
    return h;
  }
  static TOPC_DA2_Client& Device(TDeviceHarness& h) { return h.DeviceAs<TOPC_DA2_Client>(); }

  // Language 1 gives the English texts the dialog tests expect, for example "Update rate" and
  // "&Add".
  TLanguageGuard FLanguage{1};
  // Com records every call as one text line in Log. Tests check Log, or Calls filtered by call
  // name, to see both which calls were made and in what order.
  TFakeOPCHost Com;
};

TEST_F(OpcClient, PinsFollowTheItemsAndTheClientKind) {
  auto read = Client("TOPC_DA2_ReadClient", {"A", "B"});
  auto write = Client("TOPC_DA2_WriteClient", {"A", "B"});
  const auto names = [](TIOInterface& d) {
    QStringList n;
    for (const auto& pin : d.Pins) n << pin->Name + QLatin1Char('/') + pin->Description;
    return n;
  };
  EXPECT_EQ(names(read->Device()), QStringList({"$R0/Read Item 0", "$R1/Read Item 1"}));
  // The read client's item pins do not count as output pins. The write client counts its two items
  // plus EN: 2 + 1 = 3.
  EXPECT_EQ(read->Device().OutputPinCount, 0);
  EXPECT_EQ(names(write->Device()),
            QStringList({"W0/Write Item 0", "W1/Write Item 1", "EN/Write Enable"}));
  EXPECT_EQ(write->Device().OutputPinCount, 3);
  // A new device has no item pins; only the write client has "EN".
  auto fresh = NewDevice(QStringLiteral("TOPC_DA2_WriteClient"));
  EXPECT_EQ(names(*fresh), QStringList({"EN/Write Enable"}));
  EXPECT_EQ(NewDevice(QStringLiteral("TOPC_DA2_ReadClient"))->Pins.size(), 0u);
  EXPECT_EQ(fresh->Praefix(), "OPCW-");
  EXPECT_EQ(fresh->Beschriftung(), "OPC");
  EXPECT_EQ(fresh->HelpContext, 36006);
  // 500 ms is the default update interval. The interval tests below advance the manual clock in
  // steps of this size.
  EXPECT_EQ(static_cast<TOPC_DA2_Client&>(*fresh).UpdateRate, 500);
}

TEST_F(OpcClient, StartCallsTheServerInOrderAndASecondStartReplacesTheGroup) {
  Com.AddServer(QStringLiteral("Sim.Server.1"));
  auto h = Client("TOPC_DA2_ReadClient", {"Ramp", "Tank.Level"});
  Device(*h).Host = QStringLiteral("plant7");
  h->Start();
  EXPECT_EQ(Com.Log, QStringList({
                         "CoInitializeSecurity",
                         "CLSIDFromProgID Sim.Server.1",
                         "CreateServer Sim.Server.1 plant7",
                         "AddGroup MyGroup active=1 rate=500 client=0 bias=0 deadband=0 locale=0",
                         "AddItems path= Ramp active=1 client=0 type=0",
                         "AddItems path= Tank.Level active=1 client=0 type=0",
                     }));
  // The server handle and the canonical type come from the fake's answers to AddItems and are
  // stored per item.
  EXPECT_EQ(Device(*h).Items[1].ServerHandle, 102u);
  EXPECT_EQ(Device(*h).Items[1].CanonicalType, VT_BSTR);
  h->Stop();
  // The log is cleared between runs, so the second list shows only what the second Start does.
  Com.Log.clear();
  h->Start();
  // The server stays connected between runs; its old group goes.
  EXPECT_EQ(Com.Log, QStringList({
                         "CoInitializeSecurity",
                         "RemoveGroup 1 force=0",
                         "AddGroup MyGroup active=1 rate=500 client=0 bias=0 deadband=0 locale=0",
                         "AddItems path= Ramp active=1 client=0 type=0",
                         "AddItems path= Tank.Level active=1 client=0 type=0",
                     }));
  // Still one created server. The second Start reused the open connection, which is why
  // CLSIDFromProgID and CreateServer are missing from its log.
  EXPECT_EQ(Com.Servers, 1);
  h->Stop();
}

TEST_F(OpcClient, ReadsEveryItemFromTheCacheOncePerUpdateInterval) {
  Com.AddServer(QStringLiteral("Sim.Server.1"));
  Com.Values = {{"Ramp", "12.5"}, {"Name", "Pump 3"}};
  auto h = Client("TOPC_DA2_ReadClient", {"Ramp", "Name"});
  h->Start();
  Com.Log.clear();
  // 2 s of cycles every 0.1 ms: 20,000 cycles, four exchanges of two reads each.
  for (int i = 0; i <= 2000; ++i) {
    for (int k = 0; k < 10; ++k) h->Exchange();
    TComponentBench::Advance(1);
  }
  // Four intervals times two items gives 8 Read calls. The first logged call names the first item,
  // so items are read in pin order.
  EXPECT_EQ(Com.Calls("Read").size(), 8);
  EXPECT_EQ(Com.Log.first(), "Read cache Ramp");
  EXPECT_EQ(h->DeviceInput(0), 12.5L);
  // The texts sit at the end of the hardware outputs in reverse order. The last output holds item
  // 0's text, "12.5", and the one before it holds item 1's text, "Pump 3".
  EXPECT_EQ(h->Bench.Text(h->Hardware().OutputCount - 1), "12.5");
  EXPECT_EQ(h->Bench.Text(h->Hardware().OutputCount - 2), "Pump 3");
  // The quality the fake returns with a read is stored on the item.
  EXPECT_EQ(Device(*h).Items[0].Quality, 0xC0);
  // A failed read leaves the last value text.
  Com.Values.erase(QStringLiteral("Ramp"));
  // A full 500 ms is advanced, so the next Exchange falls in a new interval. The read is really
  // attempted, and it fails because Ramp is gone.
  TComponentBench::Advance(500);
  h->Exchange();
  EXPECT_EQ(Device(*h).Items[0].ValueText, "12.5");
  h->Stop();
}

TEST_F(OpcClient, ATickCountThatWrapsStartsTheIntervalAgain) {
  Com.AddServer(QStringLiteral("Sim.Server.1"));
  Com.Values = {{"Ramp", "1"}};
  auto h = Client("TOPC_DA2_ReadClient", {"Ramp"});
  h->Start();
  // 0xFFFFFF00 is 256 ticks below the top of a 32-bit counter. The bench clock stands below it, so
  // the device sees a tick smaller than its last one.
  Device(*h).LastTick = 0xFFFFFF00u;  // as if the counter stood just before its wrap
  Com.Log.clear();
  h->Exchange();  // the tick is below the last one: the interval starts now
  // 499 ms after the restarted interval is still inside the 500 ms rate, so no read is made.
  TComponentBench::Advance(499);
  h->Exchange();
  EXPECT_TRUE(Com.Log.isEmpty());
  // One more millisecond reaches 500 ms, and exactly one read of the single item follows.
  TComponentBench::Advance(1);
  h->Exchange();
  EXPECT_EQ(Com.Log, QStringList({"Read cache Ramp"}));
  h->Stop();
}

TEST_F(OpcClient, WritesWhileEnabledEveryItemWhenEnRisesThenOnlyChanges) {
  Com.AddServer(QStringLiteral("Sim.Server.1"));
  auto h = Client("TOPC_DA2_WriteClient", {"SetPoint", "Mode"});
  // Pin indices follow the write client's pin order: the two items, then EN.
  enum { W0, W1, EN };
  h->Bench.Set(W0, 12.5).Set(W1, 3).SetDigital(EN, false);
  h->Start();
  // Each call clears the log and steps one whole update interval. It returns exactly the writes
  // made in that one interval.
  const auto exchange = [&] {
    Com.Log.clear();
    TComponentBench::Advance(500);
    h->Exchange();
    return Com.Log;
  };
  EXPECT_EQ(exchange(), QStringList());
  h->Bench.SetDigital(EN, true);
  // Values are written as text with a comma as the decimal separator: 12.5 becomes "12,5" and 3
  // stays "3".
  EXPECT_EQ(exchange(), QStringList({"Write SetPoint 12,5", "Write Mode 3"}));
  // EN is still high but nothing has changed, so nothing is written.
  EXPECT_EQ(exchange(), QStringList());
  h->Bench.Set(W1, -4.25);
  EXPECT_EQ(exchange(), QStringList({"Write Mode -4,25"}));
  // Low again: nothing; rising again: everything, though unchanged.
  h->Bench.SetDigital(EN, false);
  EXPECT_EQ(exchange(), QStringList());
  h->Bench.SetDigital(EN, true);
  EXPECT_EQ(exchange(), QStringList({"Write SetPoint 12,5", "Write Mode -4,25"}));
  // Between two intervals a change waits for the next one.
  h->Bench.Set(W0, 1);
  Com.Log.clear();
  TComponentBench::Advance(100);
  h->Exchange();
  EXPECT_TRUE(Com.Log.isEmpty());
  h->Stop();
}

TEST_F(OpcClient, OneItemChosenTwiceGivesTwoPinsOnThatItem) {
  Com.AddServer(QStringLiteral("Sim.Server.1"));
  Com.Values = {{"Ramp", "7"}};
  auto read = Client("TOPC_DA2_ReadClient", {"Ramp", "Ramp"});
  read->Start();
  TComponentBench::Advance(500);
  read->Exchange();
  EXPECT_EQ(read->DeviceInput(0), 7.0L);
  EXPECT_EQ(read->DeviceInput(1), 7.0L);
  // The same ID chosen twice gives two AddItems calls. Each pin has its own server item, and both
  // read the same value, 7.
  EXPECT_EQ(Com.Calls("AddItems").size(), 2);
  read->Stop();

  auto write = Client("TOPC_DA2_WriteClient", {"Ramp", "Ramp"});
  write->Bench.Set(0, 1).Set(1, 2).SetDigital(2, true);
  write->Start();
  Com.Log.clear();
  TComponentBench::Advance(500);
  write->Exchange();
  // Both writes go to Ramp in pin order: first 1, then 2.
  EXPECT_EQ(Com.Log, QStringList({"Write Ramp 1", "Write Ramp 2"}));
  write->Stop();
}

TEST_F(OpcClient, RecordKeepsHostServerRateAndItemsAndRejectsANegativeCount) {
  auto h = Client("TOPC_DA2_WriteClient", {"A.B", "C"}, QStringLiteral("Vendor.Sim.2"));
  Device(*h).Host = QStringLiteral("10.0.0.7");
  Device(*h).UpdateRate = 1250;
  h->Device().Pins[1]->Description = QStringLiteral("mode of pump");
  auto copy = h->RoundTrip();
  auto& d = dynamic_cast<TOPC_DA2_Client&>(*copy->Device);
  EXPECT_EQ(d.Host, "10.0.0.7");
  EXPECT_EQ(d.ProgID, "Vendor.Sim.2");
  EXPECT_EQ(d.UpdateRate, 1250);
  ASSERT_EQ(d.Items.size(), 2u);
  EXPECT_EQ(d.Items[0].ItemID, "A.B");
  EXPECT_EQ(d.Items[1].ItemID, "C");
  EXPECT_EQ(d.Pins.size(), 3u);
  EXPECT_EQ(copy->InputCount, 3);

  // The device's own tail: host, ProgID, rate, count, IDs.
  TMemoryStream stream;
  TWriter w(stream);
  Device(*h).writeToStream(stream, w);
  // tail marks the end of the whole record: the base-class part followed by the device's own
  // fields.
  const qint64 tail = stream.Size();
  {
    TMemoryStream s2;
    TWriter w2(s2);
    // Writing only the base part to a second stream gives that part's length. Positioning the full
    // stream there starts the reader at the device's own fields.
    Device(*h).TIOInterface::writeToStream(s2, w2);
    stream.SetPosition(s2.Size());
    TReader r(stream);
    EXPECT_EQ(r.ReadString(), "10.0.0.7");
    EXPECT_EQ(r.ReadString(), "Vendor.Sim.2");
    EXPECT_EQ(r.ReadInteger(), 1250);
    EXPECT_EQ(r.ReadInteger(), 2);
    EXPECT_EQ(r.ReadString(), "A.B");
    EXPECT_EQ(r.ReadString(), "C");
    // After reading exactly these six values the reader stands at the record's end, so the tail
    // holds nothing else.
    EXPECT_EQ(stream.Position(), tail);

    TMemoryStream bad;
    TWriter wb(bad);
    Device(*h).TIOInterface::writeToStream(bad, wb);
    wb.WriteString(QStringLiteral("h"));
    wb.WriteString(QStringLiteral("p"));
    wb.WriteInteger(500);
    // A count of -1 follows a valid host, ProgID and rate. Reading this record must throw
    // EDeviceRecordError.
    wb.WriteInteger(-1);
    bad.SetPosition(0);
    TReader rb(bad);
    auto other = NewDevice(QStringLiteral("TOPC_DA2_WriteClient"));
    EXPECT_THROW(other->readFromStream(bad, rb), EDeviceRecordError);
  }
}

TEST_F(OpcClient, WithoutOpcOnThisComputerTheStartFailsWithAClearMessage) {
  InstallOPCHost(nullptr);  // the platform's own host; the fixture's goes back at its end
  // The check runs in all three languages, so it holds for each translation of OPCUnreachableText.
  for (uint8_t language : {0, 1, 2}) {
    TLanguageGuard guard(language);
    auto h = Client("TOPC_DA2_ReadClient", {"Ramp"});
    try {
      h->Start();
      ADD_FAILURE() << "started without a server";
    } catch (const ERunFailure& e) {
      // Only the end of the message is checked: "): " followed by the unreachable text.
      EXPECT_TRUE(e.Text().endsWith(QStringLiteral("): ") + OPCUnreachableText())) << e.what();
      EXPECT_TRUE(OPCUnreachableText().contains("OPC"));
    }
    // A failed Start keeps no server and leaves Running false.
    EXPECT_EQ(Device(*h).Server, nullptr);
    EXPECT_FALSE(Device(*h).Running);
  }
  // With the platform host installed, Refresh finds no servers and reports that the registry was
  // not opened.
  TOPCServerList list;
  list.Refresh();
  EXPECT_TRUE(list.Servers.empty());
  EXPECT_FALSE(list.RegistryOpened);
}

TEST_F(OpcClient, UnknownProgIDAndUnreachableHostLeaveNoServer) {
  Com.AddServer(QStringLiteral("Sim.Server.1"));
  Com.UnreachableHosts << QStringLiteral("far");
  auto unknown = Client("TOPC_DA2_ReadClient", {"A"}, QStringLiteral("No.Such.1"));
  // An unknown ProgID and an unreachable host both end Start with ERunFailure, and neither keeps a
  // server.
  EXPECT_THROW(unknown->Start(), ERunFailure);
  EXPECT_EQ(Device(*unknown).Server, nullptr);
  auto far = Client("TOPC_DA2_ReadClient", {"A"});
  Device(*far).Host = QStringLiteral("far");
  EXPECT_THROW(far->Start(), ERunFailure);
  EXPECT_EQ(Device(*far).Server, nullptr);
}

TEST_F(OpcClient, ServerListIsSortedUniqueAndOnlyOpcClasses) {
  const QUuid a = Com.AddServer(QStringLiteral("Zeta.Sim.1"));
  const QUuid b = Com.AddServer(QStringLiteral("alpha.Sim.1"));
  // An alias ProgID maps to Zeta's CLSID. The list keeps one entry per class, so the alias does
  // not appear.
  Com.Classes[QStringLiteral("Alias.Of.Zeta")] = a;
  Com.Keys = {
      {"Zeta.Sim.1", "Zeta server", true, "Zeta Inc."},
      {"Word.Document", "a document", false, ""},  // no "OPC" key
      {"alpha.Sim.1", "Alpha", true, ""},
      {"Alias.Of.Zeta", "same class", true, ""},    // class already listed
      {"Broken.Key", "", true, ""},                 // names no class
  };
  TOPCServerList list;
  list.Host = QStringLiteral("plant7");
  list.Refresh();
  EXPECT_TRUE(list.RegistryOpened);
  // The list is sorted without regard to case, so "alpha" comes before "Zeta". Word.Document has
  // no OPC key, and Broken.Key names no class, so neither appears.
  EXPECT_EQ(list.ProgIDs(), QStringList({"alpha.Sim.1", "Zeta.Sim.1"}));
  EXPECT_EQ(list.Servers[0].CLSID, b);
  EXPECT_EQ(list.Servers[1].Vendor, "Zeta Inc.");
  EXPECT_EQ(list.Servers[1].Description, "Zeta server");
  // A plain host name gets two leading backslashes before the registry call. A name that already
  // starts with them, as set next, is passed as it is.
  EXPECT_EQ(Com.Calls("ReadClassKeys"), QStringList({"ReadClassKeys \\\\plant7"}));
  list.Host = QStringLiteral("\\\\plant8");
  list.Refresh();
  EXPECT_EQ(Com.Calls("ReadClassKeys").last(), "ReadClassKeys \\\\plant8");
  // When the registry cannot be opened, Refresh clears the old entries instead of keeping them.
  Com.RegistryOpens = false;
  list.Refresh();
  EXPECT_TRUE(list.Servers.empty());
  EXPECT_FALSE(list.RegistryOpened);
}

// ---- the dialog ----

class OpcDialog : public OpcClient {
 protected:
  // Each dialog test starts with two servers and their browsable items. Both are listed in Keys
  // with an OPC key, so the server combo offers exactly two entries.
  void SetUp() override {
    Com.AddServer(QStringLiteral("Sim.Server.1"), {"Ramp", "Sine", "Tank.Level"});
    Com.AddServer(QStringLiteral("Other.Server.1"), {"X", "Y"});
    Com.Keys = {{"Sim.Server.1", "", true, ""}, {"Other.Server.1", "", true, ""}};
  }
  // Opens the component's dialog; act works on the shown form and closes it.
  int32_t Configure(TDeviceHarness& h, const std::function<void(TOPCclientDlg*)>& act) {
    // WhenModal arms the callback before EditProperties opens the modal dialog. shown then tells
    // whether the dialog appeared at all.
    auto shown = WhenModal<TOPCclientDlg>([&](TOPCclientDlg* d) { act(d); });
    const int32_t result = h.Hardware().EditProperties();
    EXPECT_TRUE(*shown) << "the dialog never showed";
    return result;
  }
  static QStringList Texts(QListWidget* list) {
    QStringList t;
    for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
    return t;
  }
};

TEST_F(OpcDialog, ShowsTheDevicesSettingsBrowsesAndPicksItems) {
  auto h = Client("TOPC_DA2_ReadClient", {"Sine"});
  Device(*h).UpdateRate = 1000;
  const int32_t result = Configure(*h, [&](TOPCclientDlg* d) {
    EXPECT_EQ(d->windowTitle(), "OPC Data Access 2.0 Client");
    EXPECT_EQ(d->ServerCombo->currentText(), "Sim.Server.1");
    EXPECT_EQ(d->ServerCombo->count(), 2);
    EXPECT_EQ(d->RateSpin->value(), 1000);
    EXPECT_EQ(d->RateSpin->minimum(), 10);
    EXPECT_EQ(d->RateSpin->maximum(), 100000);
    EXPECT_EQ(d->RateSpin->singleStep(), 50);
    EXPECT_EQ(d->HostEdit->placeholderText(), "<Computer name or IP address>");
    EXPECT_EQ(Texts(d->AvailableList), QStringList({"Ramp", "Sine", "Tank.Level"}));
    EXPECT_EQ(Texts(d->SelectedList), QStringList({"Sine"}));  // kept on show
    // Opening the dialog browses the current server's items flat from the root. The log line
    // records the arguments of that browse.
    EXPECT_TRUE(Com.Log.contains("Browse flat * 0 0"));
    // Add stays disabled until a row in the available list is current.
    EXPECT_FALSE(d->AddBtn->isEnabled());
    d->AvailableList->setCurrentRow(2);
    EXPECT_TRUE(d->AddBtn->isEnabled());
    d->AddBtn->click();
    d->AvailableList->setCurrentRow(0);
    // A double click adds the current item. The click after it adds Ramp a second time.
    emit d->AvailableList->itemDoubleClicked(d->AvailableList->item(0));
    d->AddBtn->click();  // duplicates are allowed
    EXPECT_EQ(Texts(d->SelectedList), QStringList({"Sine", "Tank.Level", "Ramp", "Ramp"}));
    d->RateSpin->setValue(250);
    d->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  auto& dev = Device(*h);
  EXPECT_EQ(dev.UpdateRate, 250);
  ASSERT_EQ(dev.Items.size(), 4u);
  EXPECT_EQ(dev.Items[1].ItemID, "Tank.Level");
  // Four items on a read client give four output pins on the component.
  EXPECT_EQ(h->Hardware().OutputCount, 4);
}

TEST_F(OpcDialog, ListButtonsAreEnabledByTheSelection) {
  TOPCclientDlg d;
  d.SetSelectedItems({"a", "b", "c"});
  struct Case {
    int row;
    bool del, up, down;
  };
  // Row -1 means no selection, so Delete, Up and Down are all off. The first row has no Up and the
  // last row has no Down. Clear stays on while the list has items.
  for (Case c : {Case{-1, false, false, false}, Case{0, true, false, true},
                 Case{1, true, true, true}, Case{2, true, true, false}}) {
    d.SelectedList->setCurrentRow(c.row);
    EXPECT_EQ(d.DeleteBtn->isEnabled(), c.del) << c.row;
    EXPECT_EQ(d.UpBtn->isEnabled(), c.up) << c.row;
    EXPECT_EQ(d.DownBtn->isEnabled(), c.down) << c.row;
    EXPECT_TRUE(d.ClearBtn->isEnabled());
  }
  d.SelectedList->setCurrentRow(0);
  d.DownBtn->click();
  EXPECT_EQ(Texts(d.SelectedList), QStringList({"b", "a", "c"}));
  // The moved item stays current, so the following Up moves the same item back to row 0.
  EXPECT_EQ(d.SelectedList->currentRow(), 1);
  d.UpBtn->click();
  d.UpBtn->click();  // already first: nothing
  EXPECT_EQ(Texts(d.SelectedList), QStringList({"a", "b", "c"}));
  d.SelectedList->setCurrentRow(1);
  d.DeleteBtn->click();
  EXPECT_EQ(Texts(d.SelectedList), QStringList({"a", "c"}));
  d.ClearBtn->click();
  EXPECT_EQ(d.SelectedList->count(), 0);
  EXPECT_FALSE(d.ClearBtn->isEnabled());
}

TEST_F(OpcDialog, ARateChangeKeepsTheServerAndANewProgIDConnectsAnew) {
  auto h = Client("TOPC_DA2_ReadClient", {"Ramp"});
  h->Start();
  h->Stop();
  Configure(*h, [](TOPCclientDlg* d) {
    d->RateSpin->setValue(2000);
    d->OKBtn->click();
  });
  // OK with only the rate changed keeps the connected server object.
  const IOPCServer* server = Device(*h).Server.get();
  EXPECT_NE(server, nullptr);
  Com.Log.clear();
  h->Start();
  h->Stop();
  EXPECT_EQ(Device(*h).Server.get(), server);
  // The next Start creates no server. Only the new group carries the new rate of 2000.
  EXPECT_TRUE(Com.Calls("CreateServer").isEmpty());
  EXPECT_TRUE(Com.Calls("AddGroup").first().contains("rate=2000"));

  Configure(*h, [](TOPCclientDlg* d) {
    d->ServerCombo->setCurrentIndex(d->ServerCombo->findText("Other.Server.1"));
    // setCurrentIndex does not emit activated, so the test emits it to run the dialog's handling
    // of a server the user picked.
    emit d->ServerCombo->activated(d->ServerCombo->currentIndex());
    // Another server: the chosen items go and its own are listed.
    EXPECT_EQ(d->SelectedList->count(), 0);
    EXPECT_EQ(Texts(d->AvailableList), QStringList({"X", "Y"}));
    d->AvailableList->setCurrentRow(1);
    d->AddBtn->click();
    d->OKBtn->click();
  });
  // A new ProgID drops the server. The next Start creates the new one, and there is no old group
  // left to remove.
  EXPECT_EQ(Device(*h).Server, nullptr);
  Com.Log.clear();
  h->Start();
  // The trailing space is where the empty host follows the ProgID.
  EXPECT_EQ(Com.Calls("CreateServer"), QStringList({"CreateServer Other.Server.1 "}));
  EXPECT_EQ(Com.Calls("RemoveGroup").size(), 0);  // the old server's group went with it
  h->Stop();
}

TEST_F(OpcDialog, AnotherHostConnectsAnewAndCancelChangesNothing) {
  auto h = Client("TOPC_DA2_ReadClient", {"Ramp"});
  h->Start();
  h->Stop();
  Configure(*h, [](TOPCclientDlg* d) {
    d->HostEdit->setText(QStringLiteral("plant9"));
    d->RateSpin->setValue(100);
    d->ClearBtn->click();
    d->CancelBtn->click();
  });
  // Cancel keeps the rate of 500, the one item and the server, although the form had changed the
  // host, the rate and the list.
  EXPECT_EQ(Device(*h).UpdateRate, 500);
  EXPECT_EQ(Device(*h).Items.size(), 1u);
  EXPECT_NE(Device(*h).Server, nullptr);
  Configure(*h, [](TOPCclientDlg* d) {
    d->HostEdit->setText(QStringLiteral("plant9"));
    d->OKBtn->click();
  });
  EXPECT_EQ(Device(*h).Host, "plant9");
  // A new host drops the server, just as a new ProgID does.
  EXPECT_EQ(Device(*h).Server, nullptr);
}

// Confirmed unchanged while the client runs (the operator looked at it), the items keep what the
// server gave them at the start and the next read brings the server's new value.
TEST_F(OpcDialog, ConfirmedUnchangedWhileRunningTheClientGoesOnReadingItsItem) {
  Com.Values = {{"Ramp", "1.5"}};
  auto h = Client("TOPC_DA2_ReadClient", {"Ramp"});
  h->Start();
  // OK with nothing changed does not cut off the running client. The read in the next interval
  // still goes to the server's cache.
  Configure(*h, [](TOPCclientDlg* d) { d->OKBtn->click(); });
  Com.Values[QStringLiteral("Ramp")] = QStringLiteral("2.5");
  TComponentBench::Advance(500);
  h->Exchange();
  EXPECT_EQ(h->DeviceInput(0), 2.5L);
  EXPECT_EQ(Com.Calls("Read").last(), "Read cache Ramp");
  h->Stop();
}

TEST_F(OpcDialog, BrowsingAnUnreachableServerShowsTheError) {
  Com.UnreachableHosts << QStringLiteral("far");
  TOPCclientDlg d;
  d.HostEdit->setText(QStringLiteral("far"));
  d.ServerCombo->setCurrentText(QStringLiteral("Sim.Server.1"));
  TDialogScript script;
  // The script answers the error box with OK. The failed browse leaves the available list empty.
  script.ExpectMessage(QStringLiteral("RPC server unavailable"), IDOK);
  d.BrowseItems();
  EXPECT_EQ(d.AvailableList->count(), 0);
}

TEST_F(OpcDialog, BrowseForAComputerRefillsTheServers) {
  TOPCclientDlg d;
  d.ServerCombo->setCurrentText(QStringLiteral("Old.Server"));
  TDialogScript script;
  // The input query is answered with "plant2". The servers are then read again from that host, and
  // the old current text is cleared.
  script.Expect(TDialogKind::InputQuery, QString(), TDialogAnswer{IDOK, "plant2", 0, {}});
  d.BrowseBtn->click();
  EXPECT_EQ(d.HostEdit->text(), "plant2");
  EXPECT_EQ(Com.Calls("ReadClassKeys").last(), "ReadClassKeys \\\\plant2");
  EXPECT_EQ(d.ServerCombo->currentText(), "");
  EXPECT_EQ(d.ServerCombo->count(), 2);
}

TEST_F(OpcDialog, CaptionsInThreeLanguages) {
  struct Case {
    uint8_t language;
    const char *host, *add, *clear, *up, *cancel, *rate;
  };
  for (Case c : {Case{0, "Verbinden mit Host (Name oder IP, leer für lokalen PC)", "&Hinzufügen",
                      "Liste &löschen", "A&uf", "Abb&rechen", "Update rate"},
                 Case{1, "Connect to host (Name or IP, empty for local host)", "&Add", "&Clear",
                      "&Up", "&Cancel", "Update rate"},
                 Case{2, "Connexion hôte (Nom ou IP, vide pour hôte local)", nullptr, nullptr,
                      "&Haut", "&Annuler", "Freq. MAJ"}}) {
    TLanguageGuard guard(c.language);
    TOPCclientDlg d;
    EXPECT_EQ(d.HostGroup->title(), QString::fromUtf8(c.host));
    if (c.add) {
      EXPECT_EQ(d.AddBtn->text(), QString::fromUtf8(c.add));
      EXPECT_EQ(d.ClearBtn->text(), QString::fromUtf8(c.clear));
    }
    EXPECT_EQ(d.UpBtn->text(), QString::fromUtf8(c.up));
    EXPECT_EQ(d.CancelBtn->text(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(d.RateGroup->title(), QString::fromUtf8(c.rate));
  }
  TLanguageGuard french(2);
  TOPCclientDlg d;
  // The French Add caption is "&" plus the translated word. The Clear caption puts " liste" after
  // its translated word.
  EXPECT_EQ(d.AddBtn->text(), "&" + Translate("Hinzufügen"));
  EXPECT_EQ(d.ClearBtn->text(), "&" + Translate("Löschen") + " liste");
}

}  // namespace
