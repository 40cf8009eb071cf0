#pragma once
// The DDE components: clients that follow an item of another program on their text output
// (and poke their text input to it), and the server that publishes its inputs as items of
// this program under the topic "DDE".
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/logic/gates.h"
#include "core/dde.h"
#include "core/stored_fields.h"
#include "editor/sheet_hooks.h"

// The one server conversation of the program, created by the first server component.
inline TDdeServerConv* DdeServerConv = nullptr;

// The body text "DDE" in the draw colour.
class TBTDdeBase : public TBTLogic {
 public:
  void Paint(TCanvas& canvas) override;

 protected:
  using TBTLogic::TBTLogic;
};

class TBT_DDE_Client : public TBTStoredFields<TBTDdeBase, TBT_DDE_Client>,
                       public IDdeClientComponent {
 public:
  enum : int32_t { OutText };
  // The longest text a poke sends.
  static constexpr int32_t PokeBufferSize = 1000;
  // Milliseconds between two attempts to link again.
  static constexpr uint32_t RetryInterval = 3000;

  TBT_DDE_Client();
  void Step() override;
  void SimStart() override;
  void SimStop() override;
  int32_t EditProperties() override;

  QString DdeService() const override { return Service; }
  QString DdeTopic() const override { return Topic; }
  void SetConversation(TDdeClientConv* conv) override;
  TDdeClientConv* Conversation() const override { return FConversation; }
  void SetConnected(bool flag) override { Connected = flag; }

  QString Service;
  QString Topic;
  QString ItemName;
  auto StoredFields() { return std::tie(Service, Topic, ItemName); }
  TDdeClientItem ClientItem;
  bool Connected = false;
  QString LastText;
  uint32_t LastTry = 0;  // tick count of the last link attempt

 protected:
  explicit TBT_DDE_Client(const TLibraryInfo& info);

 private:
  TDdeClientConv* FConversation = nullptr;
};

class TBT_DDE_Client_Poke : public TBT_DDE_Client {
 public:
  enum : int32_t { InText, InCLK };
  TBT_DDE_Client_Poke();
  void Step() override;

  bool LastClock = false;
};

class TBT_DDE_Server : public TBTDdeBase, public IDdeServerComponent {
 public:
  enum : int32_t { InS0 };
  TBT_DDE_Server();
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  int32_t EditProperties() override;

  void SetCircuitPath(const QString& path) override { CircuitPath = path; }
  void CreateItems() override;
  void ClearItems() override { ServerItems.clear(); }

  std::vector<std::unique_ptr<TDdeServerItem>> ServerItems;
  QString CircuitPath;

 protected:
  bool PinCountsValid() const override;
};

void RegisterDdeClasses();
