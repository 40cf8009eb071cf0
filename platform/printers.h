#pragma once
// Printers as projects and elements store them: an index into the system's printer list.
#include <cstdint>

class QPrinter;

// The printer the stored index names (the system's default when the index is not in the list),
// in the stored orientation (1 landscape, else portrait).
void SelectListedPrinter(QPrinter& printer, int32_t index, int32_t orientation);
