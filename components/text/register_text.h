#pragma once
// Registers every class of the text-signal library by name.
void RegisterTextClasses();
