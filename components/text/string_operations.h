#pragma once
// The stateless text components: a constant, conversion, joining, cutting, replacing,
// comparing, codes, inserting, length, search, trimming, case, indexing and deleting.
#include <QString>
#include <cstdint>

#include "components/text/text_base.h"
#include "core/stored_fields.h"

// Writes its text once per run, at start (and again at stop); it has no step.
class TBT_Str_Fest : public TBTStoredFields<TBTText, TBT_Str_Fest> {
 public:
  TBT_Str_Fest();
  void Step() override {}
  void SimStart() override;
  int32_t EditProperties() override;
  QString GetHint() override;

  QString Text;
  auto StoredFields() { return std::tie(Text); }

 protected:
  void Compute() override {}
};

class TBT_Str_Value : public TBTText {
 public:
  TBT_Str_Value();

 protected:
  void Compute() override;
};

// Joins its inputs "$1" ... in order.
class TBTStrPlus : public TBTTextFan {
 public:
  TBTStrPlus();
  int32_t EditProperties() override;
  void NameInputPins() override;

 protected:
  void Compute() override;
};

#define KAL_TEXT_OPERATION(Name) \
  class Name : public TBTText {  \
   public:                       \
    Name();                      \
                                 \
   protected:                    \
    void Compute() override;     \
  };

KAL_TEXT_OPERATION(TBTStrCopy)
KAL_TEXT_OPERATION(TBTStrReplace)
KAL_TEXT_OPERATION(TBTStrCompare)
KAL_TEXT_OPERATION(TBTStrChr)
KAL_TEXT_OPERATION(TBTStrASCII)
KAL_TEXT_OPERATION(TBTStrInsert)
KAL_TEXT_OPERATION(TBTStrLength)
KAL_TEXT_OPERATION(TBTStrPos)
KAL_TEXT_OPERATION(TBTStrTrim)
KAL_TEXT_OPERATION(TBTStrUpper)
KAL_TEXT_OPERATION(TBTStrIndex)
KAL_TEXT_OPERATION(TBTStrDelete)

#undef KAL_TEXT_OPERATION

// The bytes of text with every occurrence (all) or the first of old replaced by replacement,
// scanned from the left without overlap; caseSensitive false compares both sides in upper
// case. An empty old changes nothing.
QByteArray ReplaceBytes(const QByteArray& text, const QByteArray& old,
                        const QByteArray& replacement, bool all, bool caseSensitive);

void RegisterStringOperationClasses();
