/*
 * Exercises the DDE layer: escaping names into bus names and object paths, client conversations
 * whose items request and follow a registered service's items, server conversations whose items
 * can be read and advised but not written, and re-registration of the program's own service when
 * the transport is swapped. The loopback fixture installs the in-process transport in SetUp and
 * clears it in TearDown, so no test leaves it installed for the next.
 */
#include "core/dde.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A program's service with fixed items that records the writes it accepts.
class TService : public IDdeService {
 public:
  // Answers only topic T: any item but "none" reads as the item name plus "!", e.g. item x gives
  // "x!". Any other topic, or the item none, is refused by returning false.
  bool Request(const QString& topic, const QString& item, QString& text) override {
    if (topic != QLatin1String("T") || item == QLatin1String("none")) return false;
    text = item + QStringLiteral("!");
    return true;
  }
  // Accepts every poke whatever the topic and records it as item=text, so a test can check which
  // writes arrived and in what order.
  bool Poke(const QString&, const QString& item, const QString& text) override {
    Pokes << item + QLatin1Char('=') + text;
    return true;
  }
  QStringList Pokes;
};

class DdeLoopback : public ::testing::Test {
 protected:
  void SetUp() override { SetDdeTransport(&LoopbackDdeTransport()); }
  void TearDown() override { SetDdeTransport(nullptr); }
};

// Characters outside letters, digits and hyphen become _ plus their hex code, e.g. a space gives
// _20. A leading digit is escaped as well. Object paths escape the hyphen too, and do so per UTF-8
// byte, so Ä gives two escapes.
TEST(DdeNames, ServicesAndTopicsBecomeBusNamesAndPaths) {
  EXPECT_EQ(DdeBusName(QStringLiteral("Excel")), QStringLiteral("org.kalvoran.DDE.Excel"));
  EXPECT_EQ(DdeBusName(QStringLiteral("my prog-2")),
            QStringLiteral("org.kalvoran.DDE.my_20prog-2"));
  EXPECT_EQ(DdeBusName(QStringLiteral("4you")), QStringLiteral("org.kalvoran.DDE._34you"));
  EXPECT_EQ(DdeBusName(QString()), QStringLiteral("org.kalvoran.DDE._"));
  EXPECT_EQ(DdeObjectPath(QStringLiteral("DDE")), QStringLiteral("/DDE"));
  EXPECT_EQ(DdeObjectPath(QStringLiteral("Tabelle 1")), QStringLiteral("/Tabelle_201"));
  EXPECT_EQ(DdeObjectPath(QStringLiteral("Ä-x")), QStringLiteral("/_C3_84_2Dx"));
  EXPECT_EQ(DdeObjectPath(QString()), QStringLiteral("/"));
}

TEST_F(DdeLoopback, ClientItemsFollowTheirItemsAndPoke) {
  TService service;
  // The second registration under the same name is refused, so one name is held by one service
  // object.
  ASSERT_TRUE(LoopbackDdeTransport().RegisterService(QStringLiteral("S"), &service));
  EXPECT_FALSE(LoopbackDdeTransport().RegisterService(QStringLiteral("S"), &service));
  TDdeClientConv conv;
  // A link to a service nobody registered fails and leaves the conversation unlinked.
  EXPECT_FALSE(conv.OpenLink(QStringLiteral("nobody"), QStringLiteral("T")));
  TDdeClientItem a, b;
  a.SetConversation(&conv);
  a.SetDdeItem(QStringLiteral("x"));
  EXPECT_TRUE(a.Text().isEmpty());  // no link yet
  ASSERT_TRUE(conv.OpenLink(QStringLiteral("S"), QStringLiteral("T")));
  EXPECT_EQ(conv.Service(), QStringLiteral("S"));
  EXPECT_EQ(a.Text(), QStringLiteral("x!"));  // linking advises the attached items
  b.SetConversation(&conv);
  b.SetDdeItem(QStringLiteral("y"));
  EXPECT_EQ(b.Text(), QStringLiteral("y!"));
  // The change notice for y reaches only b, the item attached on y; a keeps its text.
  LoopbackDdeTransport().ItemChanged(QStringLiteral("S"), QStringLiteral("T"),
                                     QStringLiteral("y"), QStringLiteral("new"));
  EXPECT_EQ(b.Text(), QStringLiteral("new"));
  EXPECT_EQ(a.Text(), QStringLiteral("x!"));
  // The notice is for topic U, but the conversation is linked to topic T, so it is ignored.
  LoopbackDdeTransport().ItemChanged(QStringLiteral("S"), QStringLiteral("U"),
                                     QStringLiteral("x"), QStringLiteral("other topic"));
  EXPECT_EQ(a.Text(), QStringLiteral("x!"));
  // The poke reaches TService::Poke, which records it as x=5.
  EXPECT_TRUE(conv.PokeData(QStringLiteral("x"), QStringLiteral("5")));
  EXPECT_EQ(service.Pokes, QStringList{"x=5"});

  // A detached item no longer follows.
  a.SetConversation(nullptr);
  LoopbackDdeTransport().ItemChanged(QStringLiteral("S"), QStringLiteral("T"),
                                     QStringLiteral("x"), QStringLiteral("gone"));
  EXPECT_EQ(a.Text(), QStringLiteral("x!"));

  // The service going away closes the conversation.
  int closed = 0;
  // OnClose receives the closing conversation, which is checked to be conv itself.
  conv.OnClose = [&](TDdeClientConv* c) {
    EXPECT_EQ(c, &conv);
    ++closed;
  };
  // Unregistering the linked service fires OnClose exactly once.
  LoopbackDdeTransport().UnregisterService(QStringLiteral("S"));
  EXPECT_EQ(closed, 1);
}

// A server conversation publishes its attached items under DdeServiceName() and its own topic. A
// link can request and advise them, but a poke changes nothing, and the conversation's own Poke
// returns false.
TEST_F(DdeLoopback, ServerItemsAreReadAndAdvisedButNotWritten) {
  TDdeServerConv server(QStringLiteral("DDE"));
  TDdeServerItem item(QStringLiteral("MAIN_DDES1_S0"));
  item.SetText(QStringLiteral("0"));
  item.SetServerConv(&server);
  auto link = LoopbackDdeTransport().Connect(DdeServiceName(), QStringLiteral("DDE"));
  ASSERT_TRUE(link);
  QString text;
  EXPECT_TRUE(link->Request(QStringLiteral("MAIN_DDES1_S0"), text));
  EXPECT_EQ(text, QStringLiteral("0"));
  // S1 was never attached, so both the request and the advise fail.
  EXPECT_FALSE(link->Request(QStringLiteral("MAIN_DDES1_S1"), text));
  EXPECT_FALSE(link->Advise(QStringLiteral("MAIN_DDES1_S1")));
  QStringList seen;
  link->OnChange = [&](const QString& i, const QString& t) { seen << i + QLatin1Char('=') + t; };
  ASSERT_TRUE(link->Advise(QStringLiteral("MAIN_DDES1_S0")));
  item.SetText(QStringLiteral("3,5"));
  item.SetText(QStringLiteral("3,5"));  // unchanged: no second notice
  EXPECT_EQ(seen, QStringList{"MAIN_DDES1_S0=3,5"});
  // The link's poke result is not checked; what counts is that the item keeps "3,5".
  link->Poke(QStringLiteral("MAIN_DDES1_S0"), QStringLiteral("9"));
  EXPECT_EQ(item.Text(), QStringLiteral("3,5"));
  EXPECT_FALSE(server.Poke(QStringLiteral("DDE"), QStringLiteral("MAIN_DDES1_S0"),
                           QStringLiteral("9")));
  // Another topic of the same service has no items.
  auto other = LoopbackDdeTransport().Connect(DdeServiceName(), QStringLiteral("X"));
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->Request(QStringLiteral("MAIN_DDES1_S0"), text));
  // Items detach when freed; the service goes with the conversation.
  {
    // The server item's destructor removes it from its conversation, so FindItem returns null
    // afterwards instead of a freed object.
    TDdeServerItem gone(QStringLiteral("G"));
    gone.SetServerConv(&server);
    EXPECT_EQ(server.FindItem(QStringLiteral("G")), &gone);
  }
  EXPECT_EQ(server.FindItem(QStringLiteral("G")), nullptr);
}

// Swapping transports moves the program's registered service: the new transport receives one
// RegisterService, and the loopback stops answering until it is set again.
TEST_F(DdeLoopback, ServicesMoveWithTheTransport) {
  TDdeServerConv server(QStringLiteral("DDE"));
  TDdeServerItem item(QStringLiteral("I"));
  item.SetServerConv(&server);
  EXPECT_TRUE(LoopbackDdeTransport().Connect(DdeServiceName(), QStringLiteral("DDE")));
  class TNone : public TDdeTransport {
   public:
    // The comma expression counts the call and then returns true.
    bool RegisterService(const QString&, IDdeService*) override { return ++Registered, true; }
    void UnregisterService(const QString&) override {}
    void ItemChanged(const QString&, const QString&, const QString&, const QString&) override {}
    // An empty pointer makes every connection through this transport fail.
    std::unique_ptr<TDdeLink> Connect(const QString&, const QString&) override { return {}; }
    int Registered = 0;
  } none;
  SetDdeTransport(&none);
  EXPECT_EQ(none.Registered, 1);
  EXPECT_FALSE(LoopbackDdeTransport().Connect(DdeServiceName(), QStringLiteral("DDE")));
  SetDdeTransport(&LoopbackDdeTransport());
  EXPECT_TRUE(LoopbackDdeTransport().Connect(DdeServiceName(), QStringLiteral("DDE")));
}

}  // namespace
