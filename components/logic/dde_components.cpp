#include "components/logic/dde_components.h"

#include <QStringList>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/clock.h"

namespace {

constexpr TLibraryInfo kClientInfo{
    .Caption = {"DDE Client", "DDE client", "Client DDE"}, .Prefix = {"DDEC", "DDEC", "DDEC"},
    .InputCount = 0, .OutputCount = 1, .OutputNames = {"$"}, .HelpContext = 18862,
    .Editable = true};
constexpr TLibraryInfo kPokeInfo{
    .Caption = {"DDE Client", "DDE client", "Client DDE"}, .Prefix = {"DDECP", "DDECP", "DDECP"},
    .InputCount = 2, .InputNames = {"$", "|CLK"}, .OutputCount = 1, .OutputNames = {"$"},
    .HelpContext = 18862, .Editable = true};
constexpr TLibraryInfo kServerInfo{
    .Caption = {"DDE Server", "DDE server", "Serveur DDE"}, .Prefix = {"DDES", "DDES", "DDES"},
    .InputCount = 4, .OutputCount = 0, .HelpContext = 18859, .Editable = true};

constexpr int32_t kMaxServerInputs = 16;

}  // namespace

void TBTDdeBase::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  DrawBodyText(canvas, QStringLiteral("DDE"), DrawColor);
}

// ---- client ----

TBT_DDE_Client::TBT_DDE_Client() : TBT_DDE_Client(kClientInfo) {}

TBT_DDE_Client::TBT_DDE_Client(const TLibraryInfo& info) : TBTStoredFields(info) {}

void TBT_DDE_Client::SetConversation(TDdeClientConv* conv) {
  FConversation = conv;
  ClientItem.SetConversation(conv);
}

void TBT_DDE_Client::SimStart() {
  if (Connected) ClientItem.SetDdeItem(ItemName);
  LastText += QLatin1Char('x');  // the first text read after a start always goes out
  LastTry = GetTickCount();
}

void TBT_DDE_Client::SimStop() {
  TBTDdeBase::SimStop();
  Connected = false;
  ClientItem.SetConversation(nullptr);
}

// A client follows the link of its conversation, which other clients may share: it is
// connected while the link is up. One whose link is down opens it again every 3 s since its
// last attempt (the run's link counts as one); the others on it follow the result.
void TBT_DDE_Client::Step() {
  if (Connected && !(FConversation && FConversation->Linked())) Connected = false;
  if (!Connected) {
    if (!FConversation) return;
    if (!FConversation->Linked()) {
      const uint32_t now = GetTickCount();
      if (now - LastTry < RetryInterval) return;
      LastTry = now;
      DdeLinking = true;
      FConversation->OpenLink(Service, Topic);
      DdeLinking = false;
      if (!FConversation->Linked()) return;
    }
    Connected = true;
    ClientItem.SetDdeItem(ItemName);
    return;
  }
  const QString& text = ClientItem.Text();
  if (text != LastText) {
    LastText = text;
    SetOutputString(OutText, text);
  }
}

int32_t TBT_DDE_Client::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  Default_Dlg->HelpContext = 0;  // the client's dialog offers no help page
  props.AddEditProp(Translate(QStringLiteral("Server")), Service, 200, 0);
  props.AddEditProp(Translate(QStringLiteral("Thema")), Topic, 200, 0);
  props.AddEditProp(Translate(QStringLiteral("Objekt")), ItemName, 200, 0);
  return RunDialog(true);
}

// ---- poke client ----

TBT_DDE_Client_Poke::TBT_DDE_Client_Poke() : TBT_DDE_Client(kPokeInfo) {}

// Each falling edge of "|CLK" sends the text input, cut to the poke buffer.
void TBT_DDE_Client_Poke::Step() {
  TBT_DDE_Client::Step();
  if (!Connected) return;
  const bool clock = GetDigitalInput(InCLK);
  if (clock == LastClock) return;
  LastClock = clock;
  if (clock || !Conversation()) return;
  Conversation()->PokeData(ItemName, GetInputString(InText).left(PokeBufferSize));
}

// ---- server ----

TBT_DDE_Server::TBT_DDE_Server() : TBTDdeBase(kServerInfo) {
  if (!DdeServerConv) DdeServerConv = new TDdeServerConv(QStringLiteral("DDE"));
}

void TBT_DDE_Server::NameInputPins() {
  for (int32_t i = 0; i < Inputs.Count(); ++i) Inputs[InS0 + i].SetName(QStringLiteral("S%1").arg(i));
}

bool TBT_DDE_Server::PinCountsValid() const {
  return OutputCount == 0 && InputCount >= 1 && InputCount <= kMaxServerInputs;
}

void TBT_DDE_Server::CreateItems() {
  if (Number < 1) return;
  for (int32_t i = 0; i < InputCount; ++i) {
    auto item = std::make_unique<TDdeServerItem>(CircuitPath + QLatin1Char('_') + Prefix +
                                                 QString::number(Number) +
                                                 QStringLiteral("_S") + QString::number(i));
    item->SetText(QStringLiteral("0"));
    item->SetServerConv(DdeServerConv);
    ServerItems.push_back(std::move(item));
  }
}

void TBT_DDE_Server::SimStart() { DdeServerLastUpdate = QueryPerformanceCounter(); }

// At most one item of all servers is updated per millisecond: the lowest changed input of the
// first server stepped after the millisecond. A server without items touches none.
void TBT_DDE_Server::Step() {
  const int64_t now = QueryPerformanceCounter();
  DdeServerNow = now;
  if (Extended(now - DdeServerLastUpdate) / Extended(PerfFrequency) < 0.001L) return;
  DdeServerLastUpdate = now;
  const int32_t n = std::min<int32_t>(InputCount, int32_t(ServerItems.size()));
  for (int32_t i = 0; i < n; ++i) {
    const QString text = GetInputString(InS0 + i);
    TDdeServerItem& item = *ServerItems[size_t(i)];
    if (text != item.Text()) {
      item.SetText(text);
      return;
    }
  }
}

int32_t TBT_DDE_Server::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  QStringList counts;
  for (int32_t n = 1; n <= kMaxServerInputs; ++n) counts << QString::number(n);
  int32_t index = InputCount - 1;
  props.AddComboProp(Translate(QStringLiteral("Eingänge")), index, 64, counts);
  const int32_t result = RunDialog(false);
  SetInputCount(index + 1);
  ClearItems();
  CreateItems();
  return result;
}

void RegisterDdeClasses() {
  KAL_REGISTER_BAUTEIL(TBT_DDE_Server);
  KAL_REGISTER_BAUTEIL(TBT_DDE_Client);
  KAL_REGISTER_BAUTEIL(TBT_DDE_Client_Poke);
  if (!NewDdeClientConvHook)
    NewDdeClientConvHook = [] { return std::make_unique<TDdeClientConv>(); };
}
