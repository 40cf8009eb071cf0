#pragma once
// Simulated serial lines for the device paths "sim:...": while a TSimulatedLines lives, every
// line the program opens on such a path is a new TLine, a TSimulatedLine or a subclass that
// models a module on the line (one that answers the modem status from DTR, RTS and break, say).
// The last one made stays reachable.
//
//   TSimulatedLines<TMyModule> lines;
//   ... the program opens COM5, mapped to "sim:5" ...
//   lines.Last->Dtr ...
#include <QString>
#include <memory>
#include <type_traits>

#include "platform/serial_line.h"

// Holds the clock (a manual one moves) until the line has sent what it holds; a stalled line
// keeps it.
inline void LetSend(TSimulatedLine& line) {
  if (!line.Stalled) line.Drain(60'000);
}

template <class TLine = TSimulatedLine>
struct TSimulatedLines {
  static_assert(std::is_base_of_v<TSimulatedLine, TLine>);
  TSimulatedLines() {
    SerialLineFactory = [this](const QString& path) -> std::unique_ptr<TSerialLine> {
      if (!path.startsWith(QStringLiteral("sim:"))) return nullptr;
      auto line = std::make_unique<TLine>();
      Last = line.get();
      Last->HasModemControl = ModemControl;
      Last->Paced = Paced;
      return line;
    };
  }
  ~TSimulatedLines() { SerialLineFactory = nullptr; }
  TSimulatedLines(const TSimulatedLines&) = delete;
  TSimulatedLines& operator=(const TSimulatedLines&) = delete;

  TLine* Last = nullptr;
  bool ModemControl = true;
  // Lines made from now on send at their rate (see TSimulatedLine::Paced).
  bool Paced = false;
};
