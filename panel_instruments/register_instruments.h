#pragma once
// Registers the display and instrument element classes of this folder by their stored names.
void RegisterPanelInstrumentClasses();
