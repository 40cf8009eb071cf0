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
};
