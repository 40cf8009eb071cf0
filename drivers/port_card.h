#pragma once
// What every card at an I/O base address shares: the dialog row for the base address, the grant
// of its register range, and the rule that a base below the first card address touches no
// register (an unconfigured card must never write into the machine's own ports).
#include <cstdint>

#include <QString>

#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/port_io.h"

constexpr uint16_t kFirstCardPort = 255;

inline bool CardAddressed(uint16_t base, uint16_t firstPort = kFirstCardPort) {
  return base >= firstPort;
}

// Grants base .. base + count - 1; the driver reports a refusal once.
inline int32_t GrantCardPorts(uint16_t base, uint16_t count) {
  return PortAccessDriver().SetPortRangeAccess(base, uint16_t(base + count - 1), true);
}

// The hexadecimal base address row; `suffix` names the port kind (" [LPT]").
inline void AddBaseAddressRow(TPropScrollbox& props, QString& baseAddressText,
                              const QString& suffix = QString()) {
  props.AddHexProp(Translate(QStringLiteral("Adresse")) + suffix, baseAddressText, 50);
}

// A card on a parallel port: the usual port addresses as a heading, then the address row.
inline void AddParallelPortRows(TPropScrollbox& props, QString& baseAddressText) {
  props.AddCaptionProp(QStringLiteral("LPT1=0378 LPT2=0278 LPT3=03BC"));
  AddBaseAddressRow(props, baseAddressText, QStringLiteral(" [LPT]"));
}
