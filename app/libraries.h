#pragma once
// Registers the classes of every library the program ships, in one order. The list is the
// kal_class_library() lines of the top CMakeLists.txt; the build writes this function from it.
void RegisterAllLibraries();
