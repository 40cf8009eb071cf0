#pragma once
// The points of an XY recorder element's first trace, in the order they were added.
#include <vector>

#include "panel_instruments/chart.h"
#include "panel_instruments/xy_recorder.h"

inline std::vector<TGrafPoint> TracePoints(const TFPXY& e) {
  std::vector<TGrafPoint> points;
  for (const TGrafPoint* p : e.Graf->Traces[0]->Points) points.push_back(*p);
  return points;
}
