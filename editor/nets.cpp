// Run preparation: run lists of every level, net numbers across macro boundaries, the
// output that drives each net, the outputs that share a net, DDE client conversations,
// and the end of a run.
//
// Nets are found with an explicit work list over an end-point index of each level, built
// once per preparation; drivers and joined lists come from one table per preparation that
// holds the outputs of every net in component order. The results are those of a net-by-net
// search: nets numbered in the order their first segment appears (top level first, macro
// levels in list order, depth first), the first output in component order drives its net.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

#include "core/globals.h"
#include "core/run_failure.h"
#include "editor/front_panel_link.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"

// The outputs of every net in component order (a bucket per net) and the component order
// itself, built once per preparation from one CollectIOComponents of the top sheet.
struct TPlatine::TNetTable {
  std::vector<TIOBauteil*> Components;
  // Outputs of net n are Outputs[First[n]] .. Outputs[First[n + 1] - 1].
  std::vector<int32_t> First;
  std::vector<TBauteilPin*> Outputs;

  int32_t NetCount() const { return First.empty() ? 0 : int32_t(First.size()) - 2; }
  TBauteilPin* Driver(int32_t net) const {
    if (net <= 0 || net > NetCount() || First[net] == First[net + 1]) return nullptr;
    return Outputs[First[net]];
  }
};

namespace {

// Keeps the window alive during a long preparation without paying for an event round per
// object: pending events are processed at most every 10 ms.
void ProcessPendingEvents() {
  using Clock = std::chrono::steady_clock;
  static uint32_t calls = 0;
  static Clock::time_point last = Clock::now();
  if (++calls % 32 != 0) return;
  const Clock::time_point now = Clock::now();
  if (now - last < std::chrono::milliseconds(10)) return;
  QCoreApplication::processEvents();
  last = Clock::now();
}

bool PointLess(TPoint a, TPoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; }

int32_t NetOf(const TBauteilPin& pin) { return pin.Segment() ? pin.Segment()->Net : 0; }

void ShowProgressCaption(const QString& caption) {
  if (TPlatine::RunProgress.SetCaption) TPlatine::RunProgress.SetCaption(caption);
}

// The components of every level in the order a cycle steps them: a level's run list, then
// the levels of its macros in list order.
void AppendStepOrder(const TPlatine& sheet, std::vector<TIOBauteil*>& order) {
  order.insert(order.end(), sheet.RunList.begin(), sheet.RunList.end());
  for (const TMakro* m : sheet.MacroList)
    if (m->Sheet()) AppendStepOrder(*m->Sheet(), order);
}

}  // namespace

void TPlatine::PrepareSimulation(const std::function<void()>& beforeStart) {
  if (RunProgress.Open) RunProgress.Open(QStringLiteral("Start..."));
  TNetTable table;
  // Whatever happens, the table on the stack is forgotten and the window closes.
  struct TPreparing {
    TPlatine* Sheet;
    ~TPreparing() {
      Sheet->FNetTable = nullptr;
      std::function<void(TPlatine*)> release = [&release](TPlatine* sheet) {
        sheet->NetWorkList.clear();
        sheet->FNetEnds.clear();
        sheet->FMacrosByAddress.clear();
        for (TMakro* m : sheet->MacroList)
          if (m->Sheet()) release(m->Sheet());
      };
      release(Sheet);
      if (RunProgress.Close) RunProgress.Close();
    }
  } preparing{this};

  SelectAll(false);
  BuildRunLists();
  // Before any source, driver or joined list is set: those are filled below at the pins'
  // new places.
  {
    std::vector<TIOBauteil*> order;
    AppendStepOrder(*this, order);
    LayOutPinsInStepOrder(order);
  }
  int32_t counter = 0;
  NumberNets(nullptr, counter);
  BuildNetTable(table);
  FNetTable = &table;
  AssignNetDrivers();
  LinkDdeClients();
  ClearNetOutputLists();
  CollectNetOutputs();
  if (beforeStart) beforeStart();
  ResetComponents();
}

void TPlatine::BuildRunLists() {
  ClearNets();
  RunList.clear();
  TickList.clear();
  MacroList.clear();
  SegmentList.clear();
  TPlatine* const top = TopSheet;
  const bool showLines = top->ShowWireState;
  std::vector<IHardwareComponent*> hardware;
  for (size_t i = 0; i < Objects.size(); ++i) {
    ProcessPendingEvents();
    TBauteil* o = Objects[i].get();
    if (auto* s = dynamic_cast<TSegment*>(o)) {
      SegmentList.push_back(s);
      s->Driver = nullptr;
    } else {
      if (auto* hw = dynamic_cast<IHardwareComponent*>(o)) {
        hw->SetWaitCallback([top] { top->RunCycle(); });
        hardware.push_back(hw);
      }
      if (auto* io = dynamic_cast<TIOBauteil*>(o)) {
        RunList.push_back(io);
        io->PrepareRun();
      }
      if (auto* m = dynamic_cast<TMakro*>(o)) {
        MacroList.push_back(m);
        m->InputDrivers.assign(size_t(m->Inputs.Count()), nullptr);
        m->OutputDrivers.assign(size_t(m->Outputs.Count()), nullptr);
      }
    }
    if (o->TimeDriven) TickList.push_back(o);
    o->ShowLineState = showLines;
    o->LinesChanged = false;
  }
  for (IHardwareComponent* hw : hardware) hw->LocateDevice();
  FillSegmentWorkList();
  for (TMakro* m : MacroList)
    if (m->Sheet()) m->Sheet()->BuildRunLists();
}

void TPlatine::ClearNets() {
  for (auto& o : Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get())) s->Net = 0;
}

// The level's segments in list order, and the index the net flood looks up instead of
// comparing every segment with every other: both ends of every segment ordered by point,
// the macros by address and the macro pins by number.
void TPlatine::FillSegmentWorkList() {
  NetWorkList = SegmentList;
  FNetEnds.clear();
  FNetEnds.reserve(SegmentList.size() * 2);
  for (TSegment* s : SegmentList) {
    FNetEnds.push_back(TNetEnd{s->P1, s});
    FNetEnds.push_back(TNetEnd{s->P2, s});
  }
  std::sort(FNetEnds.begin(), FNetEnds.end(),
            [](const TNetEnd& a, const TNetEnd& b) { return PointLess(a.Point, b.Point); });
  FMacrosByAddress.assign(MacroList.begin(), MacroList.end());
  std::sort(FMacrosByAddress.begin(), FMacrosByAddress.end(), std::less<>{});
  FMacroPins.clear();
  for (auto& o : Objects)
    if (auto* pin = dynamic_cast<TBTPin*>(o.get())) FMacroPins.push_back(pin);
  // Sorted by number; of several pins with one number the first in list order counts.
  std::stable_sort(FMacroPins.begin(), FMacroPins.end(),
                   [](const TBTPin* a, const TBTPin* b) { return a->Number < b->Number; });
  FMacroPins.erase(std::unique(FMacroPins.begin(), FMacroPins.end(),
                               [](const TBTPin* a, const TBTPin* b) {
                                 return a->Number == b->Number;
                               }),
                   FMacroPins.end());
}

void TPlatine::NumberNets(TSegment* start, int32_t& counter) {
  if (start) {
    FloodFrom(start, counter);
    return;
  }
  for (TSegment* s : SegmentList) {
    ProcessPendingEvents();
    if (s->Net != 0) continue;
    ++counter;
    FloodFrom(s, counter);
  }
  for (TMakro* m : MacroList) {
    ShowProgressCaption(m->Label);
    if (m->Sheet()) m->Sheet()->NumberNets(nullptr, counter);
  }
}

void TPlatine::FloodNet(int32_t index, int32_t& counter) {
  if (index < 0 || size_t(index) >= NetWorkList.size()) return;
  FloodFrom(NetWorkList[size_t(index)], counter);
}

// Gives start's net the number counter: every segment of the level that shares an end
// point with a segment of the net, and across a macro boundary the stub of the matching
// pin (outer pin i <-> macro pin i + 1, outer output j <-> macro pin input count + 1 + j).
// start lies on this sheet.
void TPlatine::FloodFrom(TSegment* start, int32_t counter) {
  if (start->Net == counter) return;
  // Reused between floods; preparation runs on the main thread only.
  static std::vector<std::pair<TPlatine*, TSegment*>> work;
  work.clear();
  start->Net = counter;
  work.emplace_back(this, start);
  auto visit = [counter](TPlatine* sheet, TSegment* s) {
    if (!s || s->Net == counter) return;
    s->Net = counter;
    work.emplace_back(sheet, s);
  };
  while (!work.empty()) {
    const auto [sheet, s] = work.back();
    work.pop_back();
    for (const TPoint end : {s->P1, s->P2}) {
      const auto& ends = sheet->FNetEnds;
      auto it = std::lower_bound(
          ends.begin(), ends.end(), end,
          [](const TNetEnd& e, TPoint p) { return PointLess(e.Point, p); });
      for (; it != ends.end() && it->Point == end; ++it) visit(sheet, it->Segment);
    }
    TIOBauteil* const owner = s->Owner;
    if (!owner) continue;
    // The owner is found among the level's macros and macro pins by address and number,
    // which is cheaper than asking every stub's owner for its class.
    const auto& macros = sheet->FMacrosByAddress;
    if (std::binary_search(macros.begin(), macros.end(), owner, std::less<>{})) {
      auto* macro = static_cast<TMakro*>(owner);
      TPlatine* inner = macro->Sheet();
      if (!inner) continue;
      const int32_t number =
          s->IsInput ? s->PinIndex + 1 : macro->Inputs.Count() + 1 + s->PinIndex;
      TBTPin* pin = inner->MacroPinNumbered(number);
      if (pin && pin->Inputs.Count() > 0) visit(inner, pin->Inputs[0].Segment());
      continue;
    }
    TMakro* const macro = sheet->OwnerMacro;
    if (!macro || !sheet->ParentSheet || !s->IsInput || s->PinIndex != 0) continue;
    const int32_t n = owner->Number;
    if (n < 1 || static_cast<TIOBauteil*>(sheet->MacroPinNumbered(n)) != owner) continue;
    const int32_t inputs = macro->Inputs.Count();
    TBauteilPin* outer = nullptr;
    if (n <= inputs)
      outer = &macro->Inputs[n - 1];
    else if (n - inputs - 1 < macro->Outputs.Count())
      outer = &macro->Outputs[n - inputs - 1];
    if (outer) visit(sheet->ParentSheet, outer->Segment());
  }
}

TBTPin* TPlatine::MacroPinNumbered(int32_t number) const {
  auto it = std::lower_bound(FMacroPins.begin(), FMacroPins.end(), number,
                             [](const TBTPin* p, int32_t n) { return p->Number < n; });
  return it != FMacroPins.end() && (*it)->Number == number ? *it : nullptr;
}

void TPlatine::CollectIOComponents(std::vector<TIOBauteil*>& list) {
  for (auto& o : Objects) {
    auto* io = dynamic_cast<TIOBauteil*>(o.get());
    if (!io) continue;
    if (auto* m = dynamic_cast<TMakro*>(io)) {
      if (m->Sheet()) m->Sheet()->CollectIOComponents(list);
    } else if (!dynamic_cast<TBTPin*>(io)) {
      list.push_back(io);
    }
  }
}

void TPlatine::BuildNetTable(TNetTable& table) {
  table.Components.clear();
  TopSheet->CollectIOComponents(table.Components);
  int32_t nets = 0;
  for (TIOBauteil* c : table.Components)
    for (const TBauteilPin& q : c->Outputs) nets = std::max(nets, NetOf(q));
  // Counting sort of the outputs by net keeps component and pin order inside each net.
  table.First.assign(size_t(nets) + 2, 0);
  for (TIOBauteil* c : table.Components)
    for (const TBauteilPin& q : c->Outputs)
      if (NetOf(q) > 0) ++table.First[size_t(NetOf(q)) + 1];
  for (size_t n = 1; n < table.First.size(); ++n) table.First[n] += table.First[n - 1];
  table.Outputs.assign(size_t(table.First.back()), nullptr);
  std::vector<int32_t> next(table.First.begin(), table.First.end() - 1);
  for (TIOBauteil* c : table.Components)
    for (TBauteilPin& q : c->Outputs)
      if (NetOf(q) > 0) table.Outputs[size_t(next[size_t(NetOf(q))]++)] = &q;
}

TBauteilPin* TPlatine::FindNetDriver(int32_t net) {
  TPlatine* const top = TopSheet;
  if (top->FNetTable) return top->FNetTable->Driver(net);
  TNetTable table;
  top->BuildNetTable(table);
  return table.Driver(net);
}

void TPlatine::AssignNetDrivers() {
  QString caption = Lang3("Schaltung vorbereiten... ", "Preparing... ", "Préparation... ");
  if (OwnerMacro) caption += OwnerMacro->Label;
  ShowProgressCaption(caption);
  AssignInputDrivers();
  const size_t count = SegmentList.size();
  int32_t shown = -1;
  for (size_t i = 0; i < count; ++i) {
    const int32_t bar = int32_t(std::rint(double(i) / double(count) * 100));
    if (bar != shown && RunProgress.SetBar) RunProgress.SetBar(bar);
    shown = bar;
    ProcessPendingEvents();
    TSegment* s = SegmentList[i];
    if (!s->Driver) s->Driver = FindNetDriver(s->Net);
  }
  for (TMakro* m : MacroList)
    if (m->Sheet()) m->Sheet()->AssignNetDrivers();
}

void TPlatine::AssignInputDrivers() {
  for (TIOBauteil* c : RunList) {
    if (auto* m = dynamic_cast<TMakro*>(c)) {
      for (int32_t i = 0; i < m->Inputs.Count(); ++i)
        m->InputDrivers[size_t(i)] = FindNetDriver(NetOf(m->Inputs[i]));
      for (int32_t j = 0; j < m->Outputs.Count(); ++j)
        m->OutputDrivers[size_t(j)] = FindNetDriver(NetOf(m->Outputs[j]));
      continue;
    }
    if (dynamic_cast<TBTPin*>(c)) continue;
    for (TBauteilPin& pin : c->Inputs) pin.Source = FindNetDriver(NetOf(pin));
  }
}

void TPlatine::ClearNetOutputLists() {
  for (TIOBauteil* c : RunList) {
    if (dynamic_cast<TBTPin*>(c)) continue;
    if (auto* m = dynamic_cast<TMakro*>(c))
      if (m->Sheet()) m->Sheet()->ClearNetOutputLists();
    for (TBauteilPin& q : c->Outputs) q.ClearJoined();
  }
}

// Every output's Joined := every output of its net in component order, itself included.
void TPlatine::CollectNetOutputs() {
  TPlatine* const top = TopSheet;
  TNetTable local;
  const TNetTable* table = top->FNetTable;
  if (!table) {
    top->BuildNetTable(local);
    table = &local;
  }
  for (TIOBauteil* c : table->Components) {
    for (TBauteilPin& q : c->Outputs) {
      const int32_t net = NetOf(q);
      if (net <= 0) continue;
      q.SetJoined(table->Outputs.data() + table->First[size_t(net)],
                  table->Outputs.data() + table->First[size_t(net) + 1]);
    }
  }
}

void TPlatine::LinkDdeClients() {
  for (size_t i = 0; i < Objects.size(); ++i)
    if (auto* client = dynamic_cast<IDdeClientComponent*>(Objects[i].get()))
      LinkDdeClient(*client);
  for (TMakro* m : MacroList)
    if (m->Sheet()) m->Sheet()->LinkDdeClients();
}

void TPlatine::LinkDdeClient(IDdeClientComponent& component) {
  IDdeClientComponent* const client = &component;
  const bool wasLinking = DdeLinking;
  DdeLinking = true;
  struct TRestore {
    bool Value;
    ~TRestore() { DdeLinking = Value; }
  } restore{wasLinking};
  {
    client->SetConversation(nullptr);
    const QString service = client->DdeService();
    const QString topic = client->DdeTopic();
    TDdeClientConv* conv = nullptr;
    for (auto& c : RunTimeComponents) {
      if (c->Service() == service && c->Topic() == topic) {
        conv = c.get();
        break;
      }
    }
    if (!conv && NewDdeClientConvHook) {
      std::unique_ptr<TDdeClientConv> made = NewDdeClientConvHook();
      if (made) {
        made->CreatorSheet = this;
        made->OnClose = [this](TDdeClientConv* closed) { DdeConversationClosed(closed); };
        conv = made.get();
        RunTimeComponents.push_back(std::move(made));
      }
    }
    // Without a DDE client on this system the component runs unconnected.
    if (!conv) {
      client->SetConnected(false);
      return;
    }
    // A link that another client opened and that is up is not opened again under it.
    client->SetConnected(conv->Linked() || conv->OpenLink(service, topic));
    client->SetConversation(conv);
  }
}

void TPlatine::DdeConversationClosed(TDdeClientConv* conv) {
  if (DdeLinking) return;
  for (auto& o : Objects) {
    auto* client = dynamic_cast<IDdeClientComponent*>(o.get());
    if (client && client->Conversation() == conv) client->SetConnected(false);
  }
}

// A device takes the circuit's values at its start (a counter its frequency, a port the level
// of its clock); a knob or switch puts its value on its outputs at its own start, which may come
// later in the list. So the devices start once every other component has.
void TPlatine::ResetComponents() {
  StartComponents(false);
  StartComponents(true);
}

void TPlatine::StartComponents(bool hardware) {
  for (size_t i = 0; i < RunList.size(); ++i) {
    TIOBauteil* component = RunList[i];
    if ((dynamic_cast<IHardwareComponent*>(component) != nullptr) == hardware)
      StartComponent(*component);
  }
  for (TMakro* m : MacroList)
    if (m->Sheet()) m->Sheet()->StartComponents(hardware);
}

// A component counts as started once its start has returned. A start that failed is no start,
// but what it took before it failed (a line, a connection, a place in a list) is given back by a
// stop at once. Whatever ends a component's run (the run's end, a change of settings) stops it
// through StopComponent, which stops only a started one: a library or a device takes no second
// stop.
void TPlatine::StartComponent(TIOBauteil& component) {
  try {
    component.SimStart();
  } catch (...) {
    const ERunFailure failed = CaughtFailureOf(component);
    try {
      component.SimStop();
    } catch (...) {
      throw BothFailures(failed, CaughtFailureOf(component));
    }
    throw failed;
  }
  component.RunStarted = true;
}

void TPlatine::StopComponent(TIOBauteil& component) {
  if (std::exchange(component.RunStarted, false)) component.SimStop();
}

// The conversations are freed once, after every level has stopped: a component stopped
// later must not find its conversation gone.
QStringList TPlatine::EndRun() {
  QStringList failures;
  StopLevel(failures);
  FreeRunTimeComponents();
  return failures;
}

namespace {

// A component's settings as its record and its front-panel element's hold them.
QByteArray SettingsOf(TIOBauteil& component) {
  TMemoryStream stream;
  TWriter writer(stream);
  component.WriteData(stream, writer);
  if (component.FrontElement && FrontPanel)
    FrontPanel->WriteElement(component.FrontElement, stream, writer);
  return stream.Data();
}

}  // namespace

// A start during a run is no run's start: what the components hold (counts, received values
// and texts, pending requests, open lines) goes on, unless the user changed a component; that
// one stops and starts again with its new settings, a device as far as its change touched what
// it reads. The recordings are only held while the change is made.
bool TPlatine::ChangeDuringRun(const std::function<void()>& change) {
  std::vector<TIOBauteil*> components;
  CollectIOComponents(components);
  std::vector<QByteArray> before;
  for (TIOBauteil* component : components) {
    if (auto* hw = dynamic_cast<IHardwareComponent*>(component)) hw->NoteSettings();
    else if (!ComponentAs<IRunRecording>(component)) before.push_back(SettingsOf(*component));
  }
  ForEachRecording(&IRunRecording::HoldRecording);
  change();
  bool restartedDevice = false;
  // A run stopped in the dialog ends as it stands.
  if (!StopRequested) {
    std::vector<TIOBauteil*> changed;
    size_t k = 0;
    for (TIOBauteil* component : components)
      if (!dynamic_cast<IHardwareComponent*>(component) &&
          !ComponentAs<IRunRecording>(component) && SettingsOf(*component) != before[k++])
        changed.push_back(component);
    for (TIOBauteil* component : changed) StopComponent(*component);
    for (TIOBauteil* component : changed) {
      if (auto* client = dynamic_cast<IDdeClientComponent*>(component))
        component->Platine->LinkDdeClient(*client);
      component->PrepareRun();
    }
    // The devices start after the other components, as at the run's start.
    for (TIOBauteil* component : changed) StartComponent(*component);
    for (TIOBauteil* component : components)
      if (auto* hw = dynamic_cast<IHardwareComponent*>(component)) {
        // A device that starts again stops first: one whose new start fails is stopped.
        component->RunStarted = false;
        try {
          restartedDevice = hw->RestartIfChanged() || restartedDevice;
        } catch (...) {
          throw CaughtFailureOf(*component);
        }
        component->RunStarted = true;
      }
  }
  ForEachRecording(&IRunRecording::ResumeRecording);
  return restartedDevice;
}

void TPlatine::ForEachRecording(void (IRunRecording::*operation)()) {
  for (auto& o : Objects)
    if (auto* recording = ComponentAs<IRunRecording>(o.get())) (recording->*operation)();
  for (TMakro* m : MacroList)
    if (m->Sheet()) m->Sheet()->ForEachRecording(operation);
}

void TPlatine::StopLevel(QStringList& failures) {
  for (size_t i = 0; i < Objects.size(); ++i) {
    TBauteil* o = Objects[i].get();
    auto* hw = dynamic_cast<IHardwareComponent*>(o);
    if (auto* io = dynamic_cast<TIOBauteil*>(o)) {
      // Whatever one stop throws, every other component stops.
      try {
        // A device that gets no stop (its start failed) still learns that the run is over.
        if (io->RunStarted) StopComponent(*io);
        else if (hw) hw->RunEnded();
      } catch (...) {
        failures << CaughtFailureOf(*io).Text();
      }
    }
    if (hw) hw->SetWaitCallback({});
    if (auto* client = dynamic_cast<IDdeClientComponent*>(o)) client->SetConversation(nullptr);
  }
  for (TMakro* m : MacroList)
    if (m->Sheet()) m->Sheet()->StopLevel(failures);
}
