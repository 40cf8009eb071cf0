#pragma once
// "$Info": one fact of the system or of the running program as text, with the fact's name.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "components/text/text_base.h"
#include "core/stored_fields.h"

class TSysInfo;

class TBTStrInfo : public TBTStoredFields<TBTText, TBTStrInfo> {
 public:
  // The facts of the program, after those of the system.
  enum : int32_t {
    KVCaption = 67,
    KVSimFreq,
    KVActiveFrontPanel,
    KVCompiledApplication,
    ItemCount
  };

  TBTStrInfo();
  ~TBTStrInfo() override;
  // The fact is read in every step: the live ones change without any input changing.
  void Step() override { Compute(); }
  void SimStart() override;
  int32_t EditProperties() override;

  // The text of item index now.
  QString ItemValue(int32_t index);

  // An index past the list would leave the dialog and the step without an item: a record
  // holding one is refused.
  int32_t Item = 0;
  auto StoredFields() { return std::tuple(TRangedInteger{Item, 0, ItemCount - 1}); }
  std::unique_ptr<TSysInfo> SysInfo;
  QStringList ItemNames;

 protected:
  void Compute() override;
};

void RegisterStringInfoClasses();
