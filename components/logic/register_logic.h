#pragma once
// Registers every digital logic and storage component class by its class name.
void RegisterLogicClasses();
