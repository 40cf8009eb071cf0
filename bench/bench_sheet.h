#pragma once
// Components placed on a real sheet, for the benchmarks that build one: at a point, laid out,
// their pins wired to what they touch.
#include <cstdint>
#include <memory>
#include <utility>

#include "bench/bench_circuit.h"
#include "editor/sheet.h"

inline TPoint End(const TBauteilPin& pin) { return TPoint{pin.X(), pin.Y()}; }

template <class T>
T* Place(TPlatine& sheet, std::unique_ptr<T> owned, int32_t x, int32_t y) {
  T* c = owned.get();
  c->X = x;
  c->Y = y;
  c->Relayout();
  sheet.AddObject(std::move(owned));
  sheet.AttachPinWires(c);
  return c;
}

inline TIOBauteil* Place(TPlatine& sheet, const char* cls, int32_t x, int32_t y) {
  return Place(sheet, NewComponent(cls), x, y);
}
