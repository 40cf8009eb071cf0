#pragma once
// A circuit put together on a scratch sheet, component by component, and wired from pin to pin;
// its bytes are what the clipboard would hold, ready to be pasted into the real main window.
#include <gtest/gtest.h>

#include <QByteArray>

#include "core/class_registry.h"
#include "core/component.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/sheet.h"

class TDraft {
 public:
  // Each wire gets a column of its own, from firstColumn on to the right.
  explicit TDraft(int32_t firstColumn = 1500) : NextColumn(firstColumn) {}

  TIOBauteil* Add(const char* cls, TPoint at, int32_t number = 1) {
    auto object = CreateBauteil(QString::fromLatin1(cls));
    EXPECT_TRUE(object) << cls;
    auto* io = static_cast<TIOBauteil*>(object.get());
    io->SetNumber(number);
    io->MoveBy({at.X - io->X, at.Y - io->Y});
    Sheet.AddObject(std::move(object));
    Sheet.AttachPinWires(io);
    return io;
  }

  // Across at the output's height to a column, along it, across to the input; the next free
  // column unless one is given.
  void Wire(const TBauteilPin& out, const TBauteilPin& in, int32_t column = 0) {
    if (column == 0) column = NextColumn += 20;
    const TPoint a{out.X, out.Y}, b{column, out.Y}, c{column, in.Y}, d{in.X, in.Y};
    Sheet.AddWire(a, b);
    Sheet.AddWire(b, c);
    Sheet.AddWire(c, d);
  }

  QByteArray Bytes() {
    TMemoryStream stream;
    TWriter writer(stream);
    Sheet.WriteCircuit(stream, writer, false);
    return stream.Data();
  }

  TPlatine Sheet;
  int32_t NextColumn;
};
