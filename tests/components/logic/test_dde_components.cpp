/*
 * Tests the DDE client, poke client and server components on a sheet, against simulated other
 * programs (TOtherProgram) that hold texts by topic and item and record the pokes they receive.
 * The fixture creates a shared manual clock, a sheet and the loopback transport. Each test adds
 * components, calls PrepareSimulation, then runs cycles and moves the clock forward to reach retry
 * or publish times. Client tests read outputs through a probe pin. Tests that swap in their own
 * transport end the run and restore the loopback before that transport is destroyed.
 */
#include "components/logic/dde_components.h"

#include <QComboBox>
#include <QLineEdit>
#include <map>

#include "core/stream.h"
#include "editor/sheet.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/support/dde_peers.h"

namespace {

class Dde : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    TestApp();
    // The bench is created before the sheet so that TComponentBench::Clock() exists when the sheet
    // starts running; TearDown releases the two in reverse order.
    clockOwner = std::make_unique<TComponentBench>("TBTAnd");
    sheet = std::make_unique<TPlatine>();
    // Every test starts on the loopback transport, including those that swapped in their own
    // transport in an earlier test.
    SetDdeTransport(&LoopbackDdeTransport());
    TComponentBench::Clock().TickCount += 1;  // away from a multiple of 3000
  }
  void TearDown() override {
    // The run is ended while the sheet still exists, so run-time components and their
    // conversations are closed before the sheet is destroyed.
    sheet->EndRun();
    sheet.reset();
    clockOwner.reset();
    LogicTest::TearDown();
  }

  // Creates a component by class name, places it on the sheet and sets the three connection
  // fields; cls must name a class of type T, or the cast yields nullptr.
  template <class T>
  T* Add(const char* cls, const QString& service, const QString& topic, const QString& item) {
    auto* c = dynamic_cast<T*>(sheet->AddObject(CreateBauteil(QString::fromLatin1(cls))));
    c->Service = service;
    c->Topic = topic;
    c->ItemName = item;
    return c;
  }
  TBT_DDE_Client* Client(const QString& service, const QString& topic, const QString& item) {
    return Add<TBT_DDE_Client>("TBT_DDE_Client", service, topic, item);
  }
  // The clock does not move between these cycles, so Cycle(3) runs three cycles at one tick count.
  void Cycle(int n = 1) {
    for (int k = 0; k < n; ++k) sheet->RunCycle();
  }

  std::unique_ptr<TComponentBench> clockOwner;  // holds the shared manual clock
  std::unique_ptr<TPlatine> sheet;
};

// Reads output 0 the way a connected input would: a fresh probe pin takes the output as its source
// and is read as a string.
QString OutText(TIOBauteil* c) {
  TBauteilPin probe;
  probe.Source = &c->Outputs[0];
  return ReadStringPin(probe);
}

TEST_F(Dde, ClientsShareConversationsAndFollowTheirItems) {
  TOtherProgram excel(QStringLiteral("Excel"));
  excel.Set("Tabelle1", "Z1S1", "12,5");
  excel.Set("Tabelle1", "Z1S2", "y");
  excel.Set("Tabelle2", "Z1S1", "7");
  TBT_DDE_Client* a = Client("Excel", "Tabelle1", "Z1S1");
  TBT_DDE_Client* b = Client("Excel", "Tabelle1", "Z1S2");
  TBT_DDE_Client* c = Client("Excel", "Tabelle2", "Z1S1");
  sheet->PrepareSimulation();
  // One run-time component per distinct service and topic: a and b share Excel/Tabelle1, and c
  // uses Tabelle2, giving two.
  EXPECT_EQ(RunTimeComponents.size(), 2u);
  EXPECT_EQ(a->Conversation(), b->Conversation());
  EXPECT_NE(a->Conversation(), c->Conversation());
  for (auto* k : {a, b, c}) EXPECT_TRUE(k->Connected);
  Cycle();
  EXPECT_EQ(OutText(a), QStringLiteral("12,5"));
  // The text "12,5" is also taken as a number, with the comma as the decimal separator.
  EXPECT_EQ(a->Outputs[0].Value, 12.5L);
  EXPECT_EQ(OutText(b), QStringLiteral("y"));
  EXPECT_EQ(OutText(c), QStringLiteral("7"));
  // Written once: an unchanged item is not written again.
  a->Outputs[0].SetText(QStringLiteral("disturbed"));
  Cycle(3);
  EXPECT_EQ(OutText(a), QStringLiteral("disturbed"));
  // Only the changed item is written again: a follows the new text, while b's unchanged item
  // leaves its output as it was.
  excel.Set("Tabelle1", "Z1S1", "13");
  Cycle();
  EXPECT_EQ(OutText(a), QStringLiteral("13"));
  EXPECT_EQ(OutText(b), QStringLiteral("y"));

  // Ending the run empties the run-time list and detaches every client from its conversation.
  sheet->EndRun();
  EXPECT_TRUE(RunTimeComponents.empty());
  for (auto* k : {a, b, c}) {
    EXPECT_FALSE(k->Connected);
    EXPECT_EQ(k->Conversation(), nullptr);
  }
}

// An unconnected client tries again 3000 ms after its last attempt, whatever the tick count's
// value; a conversation the other program closes disconnects its clients until then.
TEST_F(Dde, UnconnectedClientRetriesEveryThreeSeconds) {
  TBT_DDE_Client* a = Client("Later", "T", "I");
  sheet->PrepareSimulation();
  EXPECT_FALSE(a->Connected);
  // The service does not exist yet, but the client still gets a conversation object, so later
  // attempts can link it.
  ASSERT_NE(a->Conversation(), nullptr);
  Cycle();
  EXPECT_TRUE(OutText(a).isEmpty());
  auto later = std::make_unique<TOtherProgram>(QStringLiteral("Later"));
  later->Set("T", "I", "on");
  // One millisecond short of the 3000 ms interval: five more cycles must not link.
  TComponentBench::Advance(2999);
  Cycle(5);
  EXPECT_FALSE(a->Connected);
  TComponentBench::Advance(1);
  Cycle();  // links
  EXPECT_TRUE(a->Connected);
  // The item's text arrives one cycle after the link is made.
  Cycle();
  EXPECT_EQ(OutText(a), QStringLiteral("on"));

  later.reset();  // the other program goes away: the sheet clears the flag
  EXPECT_FALSE(a->Connected);
  Cycle();
  EXPECT_EQ(OutText(a), QStringLiteral("on"));  // keeps its last text
  later = std::make_unique<TOtherProgram>(QStringLiteral("Later"));
  later->Set("T", "I", "back");
  // 2000 ms after the last link is short of the interval. The further 1000 ms below reaches 3000,
  // and two cycles then link and read the new text.
  TComponentBench::Advance(2000);
  Cycle();
  EXPECT_FALSE(a->Connected);
  TComponentBench::Advance(1000);
  Cycle(2);
  EXPECT_TRUE(a->Connected);
  EXPECT_EQ(OutText(a), QStringLiteral("back"));
}

// Two clients on one conversation. One changed during the run takes the link that is up: it is
// not opened again under the other, which goes on following its item (the program takes no new
// conversation meanwhile). When the program goes away, both are unconnected; the first to link
// again after it came back brings the other along.
TEST_F(Dde, ClientsOnOneConversationFollowItsLink) {
  TRefusingDdeTransport transport;
  SetDdeTransport(&transport);
  auto excel = std::make_unique<TOtherProgram>(QStringLiteral("Excel"));
  excel->Set("T", "A", "a");
  excel->Set("T", "B", "b");
  excel->Set("T", "C", "c");
  TBT_DDE_Client* a = Client("Excel", "T", "A");
  TBT_DDE_Client* b = Client("Excel", "T", "B");
  sheet->PrepareSimulation();
  EXPECT_EQ(transport.Connects, 1) << "one link for the conversation";
  Cycle();
  // From here on, any new link attempt fails. This shows that a, changed below, keeps using the
  // link that is already open.
  transport.Refuse = true;
  // The edit is applied through the sheet while the run is going, so the change to a's item
  // reaches the running conversation.
  sheet->ChangeDuringRun([&] { a->ItemName = QStringLiteral("C"); });
  Cycle();
  excel->Set("T", "B", "b2");
  Cycle();
  EXPECT_TRUE(a->Connected);
  EXPECT_TRUE(b->Connected);
  EXPECT_EQ(OutText(a), QStringLiteral("c"));
  EXPECT_EQ(OutText(b), QStringLiteral("b2"));
  EXPECT_EQ(transport.Connects, 1) << "the link was opened again under the other client";

  transport.Refuse = false;
  // The refusal is lifted first so that the reconnect below can succeed. Closing the program
  // disconnects both clients within one cycle.
  excel.reset();
  Cycle();
  EXPECT_FALSE(a->Connected);
  EXPECT_FALSE(b->Connected);
  excel = std::make_unique<TOtherProgram>(QStringLiteral("Excel"));
  excel->Set("T", "B", "back");
  // After one retry interval, the first cycle makes one link, which connects both clients, and the
  // second cycle reads b's item.
  TComponentBench::Advance(TBT_DDE_Client::RetryInterval);
  Cycle(2);
  EXPECT_TRUE(a->Connected);
  EXPECT_TRUE(b->Connected);
  EXPECT_EQ(OutText(b), QStringLiteral("back"));
  EXPECT_EQ(transport.Connects, 2) << "one link again for both";
  // The run ends, and the loopback is restored, before the local transport goes out of scope.
  sheet->EndRun();
  SetDdeTransport(&LoopbackDdeTransport());
}

TEST_F(Dde, PokeClientSendsItsTextOnFallingClockEdges) {
  TOtherProgram prog(QStringLiteral("Prog"));
  prog.Set("T", "I", "0");
  auto* p = Add<TBT_DDE_Client_Poke>("TBT_DDE_Client_Poke", "Prog", "T", "I");
  auto* unclocked = Add<TBT_DDE_Client_Poke>("TBT_DDE_Client_Poke", "Prog", "T", "J");
  // Input 1 is the clock input; input 0 carries the text that is sent.
  EXPECT_EQ(p->Inputs[1].Name(), QStringLiteral("|CLK"));
  sheet->PrepareSimulation();  // wires the inputs (to nothing): feed them afterwards
  TBauteilPin text, clock;
  text.SetName(QStringLiteral("$A0"));
  text.SetText(QStringLiteral("hello"));
  p->Inputs[0].Source = &text;
  p->Inputs[1].Source = &clock;
  // Only the text is wired: the unconnected clock reads high, so it never falls and this component
  // never pokes.
  unclocked->Inputs[0].Source = &text;
  clock.Value = 5;
  Cycle();  // rising edge: nothing
  EXPECT_TRUE(prog.Pokes.isEmpty());
  clock.Value = 0;
  // A poke happens only on the change from high to low. The two further cycles at low do not
  // repeat it. Each poke is recorded as topic|item=text.
  Cycle(3);  // one falling edge, one poke
  EXPECT_EQ(prog.Pokes, QStringList{"T|I=hello"});
  text.SetText(QString(1500, QLatin1Char('z')));
  clock.Value = 5;
  Cycle();
  clock.Value = 0;
  Cycle();
  ASSERT_EQ(prog.Pokes.size(), 2);
  // Of the 1500 characters, only the first 1000 are sent.
  EXPECT_EQ(prog.Pokes[1], QStringLiteral("T|I=") + QString(1000, QLatin1Char('z')));
  // A number on the text input arrives with a decimal comma.
  TBauteilPin number;
  number.Value = 2.5L;
  p->Inputs[0].Source = &number;
  clock.Value = 5;
  Cycle();
  clock.Value = 0;
  Cycle();
  EXPECT_EQ(prog.Pokes.last(), QStringLiteral("T|I=2,5"));
  EXPECT_EQ(prog.Pokes.filter(QStringLiteral("T|J")).size(), 0);  // unconnected clock is high
}

TEST_F(Dde, ServerPublishesOneChangedInputPerMillisecond) {
  auto* s = dynamic_cast<TBT_DDE_Server*>(sheet->AddObject(CreateBauteil("TBT_DDE_Server")));
  auto* s0 = dynamic_cast<TBT_DDE_Server*>(sheet->AddObject(CreateBauteil("TBT_DDE_Server")));
  // Numbering gives s the number 1; s0 is then set to 0, which leaves it without items.
  sheet->RenumberClass(typeid(TBT_DDE_Server));
  s0->SetNumber(0);
  sheet->SetLevelName(QStringLiteral("MAIN"));
  // Each item is named from the level name, the prefix and number, and the input name; with four
  // inputs, s gets S0 to S3, each starting at "0".
  sheet->CreateDdeServerItems();
  ASSERT_EQ(s->ServerItems.size(), 4u);
  EXPECT_EQ(s->ServerItems[0]->Name(), QStringLiteral("MAIN_DDES1_S0"));
  EXPECT_EQ(s->ServerItems[3]->Name(), QStringLiteral("MAIN_DDES1_S3"));
  EXPECT_EQ(s->ServerItems[2]->Text(), QStringLiteral("0"));
  EXPECT_TRUE(s0->ServerItems.empty());  // number 0: no items

  // Another program reads and advises this program's items; its writes are refused.
  auto link = LoopbackDdeTransport().Connect(DdeServiceName(), QStringLiteral("DDE"));
  ASSERT_TRUE(link);
  QStringList seen;
  link->OnChange = [&](const QString& item, const QString& text) { seen << item + "=" + text; };
  ASSERT_TRUE(link->Advise(QStringLiteral("MAIN_DDES1_S1")));
  link->Poke(QStringLiteral("MAIN_DDES1_S1"), QStringLiteral("evil"));
  QString text;
  ASSERT_TRUE(link->Request(QStringLiteral("MAIN_DDES1_S1"), text));
  // The poke above was refused, so the item still holds its initial "0".
  EXPECT_EQ(text, QStringLiteral("0"));

  sheet->PrepareSimulation();
  TBauteilPin a, b;
  a.Value = 1.5L;
  b.Value = 7;
  s->Inputs[0].Source = &a;
  s->Inputs[1].Source = &b;
  Cycle(3);  // within the first millisecond: nothing
  EXPECT_EQ(s->ServerItems[0]->Text(), QStringLiteral("0"));
  // At most one changed input is published per millisecond: input 0 in this millisecond, input 1
  // in the next.
  TComponentBench::Advance(1);
  Cycle(3);
  EXPECT_EQ(s->ServerItems[0]->Text(), QStringLiteral("1,5"));
  EXPECT_EQ(s->ServerItems[1]->Text(), QStringLiteral("0"));
  TComponentBench::Advance(1);
  Cycle();
  EXPECT_EQ(s->ServerItems[1]->Text(), QStringLiteral("7"));
  // The advised link was told once, when S1 changed from "0" to "7"; the refused poke did not
  // notify it.
  EXPECT_EQ(seen, QStringList{"MAIN_DDES1_S1=7"});
  TComponentBench::Advance(1);
  Cycle();  // unconnected inputs give an empty text
  EXPECT_EQ(s->ServerItems[2]->Text(), QString());
  sheet->EndRun();
  EXPECT_EQ(s->ServerItems[1]->Text(), QStringLiteral("7"));  // stays published

  // Renaming the level makes the items anew under the new path.
  sheet->SetLevelName(QStringLiteral("MAIN_M2"));
  // Changing the level name discards the items, so CreateDdeServerItems has to be called again.
  EXPECT_TRUE(s->ServerItems.empty());
  sheet->CreateDdeServerItems();
  EXPECT_EQ(s->ServerItems[0]->Name(), QStringLiteral("MAIN_M2_DDES1_S0"));
  EXPECT_TRUE(LoopbackDdeTransport()
                  .Connect(DdeServiceName(), QStringLiteral("DDE"))
                  ->Request(QStringLiteral("MAIN_M2_DDES1_S0"), text));
}

TEST_F(Dde, RecordsAndPins) {
  TComponentBench b("TBT_DDE_Client");
  auto& c = b.As<TBT_DDE_Client>();
  EXPECT_EQ(c.Prefix, QStringLiteral("DDEC"));
  EXPECT_EQ(c.HelpContext, 18862);
  EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("$"));
  c.Service = QStringLiteral("S");
  c.Topic = QStringLiteral("T");
  c.ItemName = QStringLiteral("I");
  // Each of the three strings is stored as tag 6, length 1, then its character.
  EXPECT_TRUE(b.Record().endsWith(Bytes({6, 1, 'S', 6, 1, 'T', 6, 1, 'I'})));
  auto copy = b.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBT_DDE_Client&>(*copy).ItemName, QStringLiteral("I"));
  TComponentBench poke("TBT_DDE_Client_Poke");
  EXPECT_EQ(poke.Component().Prefix, QStringLiteral("DDECP"));
  poke.RoundTrip();
  TComponentBench server("TBT_DDE_Server");
  EXPECT_EQ(server.Component().Prefix, QStringLiteral("DDES"));
  EXPECT_EQ(server.Component().HelpContext, 18859);
  EXPECT_EQ(server.Component().Inputs[3].Name(), QStringLiteral("S3"));
  // The input count is kept through a record round trip.
  server.Component().SetInputCount(16);
  auto s16 = server.RoundTrip();
  EXPECT_EQ(dynamic_cast<TIOBauteil&>(*s16).InputCount, 16);
}

class DdeDialog : public LogicDialogTest {};

TEST_F(DdeDialog, ServerInputCountRemakesTheItems) {
  SetDdeTransport(&LoopbackDdeTransport());
  // The server is given the number 3, hence the DDES3 item names below.
  TComponentBench b("TBT_DDE_Server", 3);
  auto& s = b.As<TBT_DDE_Server>();
  s.SetCircuitPath(QStringLiteral("MAIN"));
  RunDialog(s, [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->HelpContext, 18859);
    auto* row = Row<TComboProp>(d, 0);
    // Sixteen choices. Index 3 is the current count of four inputs, so index 7 selects eight
    // inputs.
    EXPECT_EQ(row->Ed()->Combo->count(), 16);
    EXPECT_EQ(row->Ed()->Combo->currentIndex(), 3);
    row->Ed()->Combo->setCurrentIndex(7);
    Ok(d);
  });
  ASSERT_EQ(s.ServerItems.size(), 8u);
  EXPECT_EQ(s.ServerItems[7]->Name(), QStringLiteral("MAIN_DDES3_S7"));

  TComponentBench c("TBT_DDE_Client");
  RunDialog(c.Component(), [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->HelpContext, 0);
    // The client's dialog has six rows; the first three edit service, topic and item.
    ASSERT_EQ(d->Props->Props.size(), 6u);
    EXPECT_EQ(Row<TEditProp>(d, 0)->Caption, QStringLiteral("Server"));
    EXPECT_EQ(Row<TEditProp>(d, 1)->Caption, QStringLiteral("Thema"));
    EXPECT_EQ(Row<TEditProp>(d, 2)->Caption, QStringLiteral("Objekt"));
    Row<TEditProp>(d, 2)->Ed()->Edit->setText(QStringLiteral("R1C1"));
    Ok(d);
  });
  EXPECT_EQ(c.As<TBT_DDE_Client>().ItemName, QStringLiteral("R1C1"));
}

}  // namespace
