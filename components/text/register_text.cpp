/*
 * Registers every class of the text library by calling the registration functions of its four
 * groups: operations, storage, info and panel.
 */
#include "components/text/register_text.h"

#include "components/text/string_info.h"
#include "components/text/string_operations.h"
#include "components/text/string_panel.h"
#include "components/text/string_storage.h"

void RegisterTextClasses() {
  RegisterStringOperationClasses();
  RegisterStringStorageClasses();
  RegisterStringInfoClasses();
  RegisterStringPanelClasses();
}
