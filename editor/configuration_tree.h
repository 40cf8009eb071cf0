#pragma once
// TObjektliste, the configuration tree: every component of a circuit that has settings, grouped
// under its macros, with its front-panel element beside it; a double click opens the settings.
// During a run it lists only what may be changed while running.
#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPlatine;

class TObjektliste : public QDialog {
 public:
  explicit TObjektliste(QWidget* parent = nullptr);

  // Fills the tree from the sheet and everything below it; the caller clears the tree first.
  void ShowCircuit(TPlatine* sheet);
  void VTreeDblClick();
  // Whether a node is drawn bold and green: its object may be changed at run time and no run
  // is on.
  static bool NodeHighlighted(const QTreeWidgetItem* node);

  QTreeWidget* VTree;
  QPushButton* Button1;
  TPlatine* Sheet = nullptr;

 protected:
  bool event(QEvent* event) override;
};

// Adds the sheet's nodes under `parent` (at the top level when nullptr), macros recursively, and
// sorts what it added. Only components (TIOBauteil) are listed.
void FillObjectTree(TPlatine* sheet, QTreeWidget* tree, QTreeWidgetItem* parent);

// Shows the configuration tree of the sheet modally.
void ShowConfigurationTree(TPlatine* sheet);
