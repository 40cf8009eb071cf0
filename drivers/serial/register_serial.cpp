#include "drivers/serial/register_serial.h"

#include "drivers/serial/relay_cards.h"

void RegisterSerialClasses() {
  KAL_REGISTER_DEVICE(TSerRelais);
  KAL_REGISTER_DEVICE(TK8056);
}
