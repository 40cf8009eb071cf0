#pragma once
// What the parts of the main window share of the project that is open: its file, its top
// sheet, the sheets open in tabs with the one shown, and the front-panel design of that sheet.
#include <QString>
#include <vector>

class TDesign;
class TPlatine;

struct TOpenProject {
  QString ProjectFile;
  TPlatine* TopSheet = nullptr;
  TPlatine* CurrentSheet = nullptr;
  std::vector<TPlatine*> OpenSheets;
  TDesign* CurrentDesign = nullptr;

  // A wire being drawn on any open sheet ends as a right click would end it: what ends the
  // project, starts a run or leaves the sheet leaves no start point for the next click.
  void EndWires() const;
};
