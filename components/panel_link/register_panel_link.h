#pragma once
// Registers every component that owns a front-panel element, and the element classes they use,
// by their class names.
void RegisterPanelLinkClasses();
