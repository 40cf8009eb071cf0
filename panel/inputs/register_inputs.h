#pragma once
// Registers the operator input element classes by their class names.
void RegisterPanelInputClasses();
