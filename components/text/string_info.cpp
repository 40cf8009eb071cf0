#include "components/text/string_info.h"

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "platform/sysinfo.h"

namespace {

constexpr TLibraryInfo kInfoInfo{.Caption = {"$Info", "$Info", "$Info"},
                                 .Prefix = {"$Inf", "$Inf", "$Inf"},
                                 .InputCount = 0,
                                 .InputNames = {},
                                 .OutputCount = 2,
                                 .OutputNames = {"$N", "$I"},
                                 .HelpContext = TBTText::TextHelpContext,
                                 .Editable = true};

// Writes only a changed text, so that a steady fact costs no parsing of the pin's value.
void SetIfChanged(TBauteilPin& pin, const QString& text) {
  if (pin.Text() != text) pin.SetText(text);
}

}  // namespace

TBTStrInfo::TBTStrInfo()
    : TBTStoredFields(kInfoInfo, "INFO"), SysInfo(std::make_unique<TSysInfo>()) {
  // Names are appended in item order: the system facts first, then the four program facts.
  for (const QString& name : TSysInfo::Names()) ItemNames << QStringLiteral("SYS - ") + name;
  ItemNames << QStringLiteral("KV - Caption") << QStringLiteral("KV - SimFreq")
            << QStringLiteral("KV - ActiveFrontPanel") << QStringLiteral("KV - CompiledApplication");
}

TBTStrInfo::~TBTStrInfo() = default;

void TBTStrInfo::SimStart() {
  TBTText::SimStart();
  // Facts that cannot change during a run are read once in it.
  SysInfo->Reset();
}

QString TBTStrInfo::ItemValue(int32_t index) {
  switch (index) {
    case KVCaption:
      return Frontplatte ? Frontplatte->windowTitle() : QString();
    case KVSimFreq:
      return QString::number(CycleRate);
    case KVActiveFrontPanel:
      // The active panel number is shown one-based; with no front panel or no root the answer is
      // 1.
      return QString::number(Frontplatte && Frontplatte->Root
                                 ? Frontplatte->Root->AktiveFrontplatte + 1
                                 : 1);
    case KVCompiledApplication:
      return StandAlone ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return SysInfo->Value(index);
  }
}

void TBTStrInfo::Compute() {
  // The enum order matches OutputNames {"$N", "$I"}, so OutInfo is pin 1.
  enum : int32_t { OutName, OutInfo };
  SetIfChanged(Outputs[OutInfo], ItemValue(Item));
  // QStringList::value yields an empty text for an index outside the list.
  SetIfChanged(Outputs[OutName], ItemNames.value(Item));
}

int32_t TBTStrInfo::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  // The dialog edits a copy, so a rejected choice never reaches Item.
  int32_t item = Item;
  props.AddComboProp(QStringLiteral("Info"), item, 200, ItemNames);
  const int32_t result = RunDialog(true);
  // Any index outside 0 .. ItemCount - 1 is dropped and Item keeps its old value, which is the
  // same range the record reading enforces.
  if (item >= 0 && item < ItemCount) Item = item;
  return result;
}

void RegisterStringInfoClasses() {
  KAL_REGISTER_BAUTEIL(TBTStrInfo);
}
