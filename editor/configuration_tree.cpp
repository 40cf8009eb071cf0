/*
 * Builds and shows a modal dialog that lists a circuit's configurable components as a tree, with
 * macros as branches that hold their own sheet's components. FillObjectTree walks a sheet's
 * objects and adds a node for each editable component and a node for each front-panel element
 * bound to a component. It recurses into macro sheets and sorts each level. Every node carries a
 * raw pointer to its component and, for element nodes, to its element; the delegate and the
 * double-click handler read these back to choose the style and the editor to open.
 */
#include "editor/configuration_tree.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/routines.h"
#include "editor/macro.h"
#include "editor/main_window.h"
#include "editor/sheet.h"
#include "platform/dialogs.h"

namespace {

constexpr int32_t kTreeHelpContext = 17550;
// The two item data roles hold the object pointers as quintptr. A component node stores 0 as its
// element, so ElementOf returns nullptr for it.
constexpr int kComponentRole = Qt::UserRole;
constexpr int kElementRole = Qt::UserRole + 1;

TBauteil* ComponentOf(const QTreeWidgetItem* node) {
  return reinterpret_cast<TBauteil*>(node->data(0, kComponentRole).value<quintptr>());
}

TFP_Element* ElementOf(const QTreeWidgetItem* node) {
  return reinterpret_cast<TFP_Element*>(node->data(0, kElementRole).value<quintptr>());
}

// Adds the node under parent, or at the top level when parent is null. A null element marks a
// component node, and NodeHighlighted and VTreeDblClick both test for the element first.
QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                         TBauteil* component, TFP_Element* element = nullptr) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  node->setText(0, text);
  node->setData(0, kComponentRole, QVariant::fromValue(reinterpret_cast<quintptr>(component)));
  node->setData(0, kElementRole, QVariant::fromValue(reinterpret_cast<quintptr>(element)));
  return node;
}

QString Designation(const TIOBauteil& c) {
  // Prefix "R" and Number 3 give " (R3)".
  return QStringLiteral(" (") + c.Prefix + QString::number(c.Number) + QLatin1Char(')');
}

// Sorts the direct children alphabetically, ignoring letter case.
void SortLevel(QTreeWidget* tree, QTreeWidgetItem* parent) {
  // Takes the children out, sorts them and puts them back in the new order. At the top level the
  // lambda removes items one at a time from index 0 until none are left.
  QList<QTreeWidgetItem*> nodes =
      parent ? parent->takeChildren() : [tree] {
        QList<QTreeWidgetItem*> all;
        while (tree->topLevelItemCount() > 0) all.append(tree->takeTopLevelItem(0));
        return all;
      }();
  // stable_sort keeps entries whose texts compare equal in the order they were added.
  std::stable_sort(nodes.begin(), nodes.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
  });
  if (parent)
    parent->addChildren(nodes);
  else
    tree->addTopLevelItems(nodes);
}

// Bold green for what may be changed at run time while no run is on; the selection keeps the
// style's own colours.
class TNodeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* tree = static_cast<const QTreeWidget*>(parent());
    const QTreeWidgetItem* node = tree->itemFromIndex(index);
    const bool highlighted = node && TObjektliste::NodeHighlighted(node);
    option->font.setBold(highlighted);
    option->palette.setColor(QPalette::Text, highlighted ? QColor(0, 0x80, 0) : QColor(Qt::black));
  }
};

}  // namespace

void FillObjectTree(TPlatine* sheet, QTreeWidget* tree, QTreeWidgetItem* parent) {
  // Walks the objects from last to first. SortLevel then fixes the final order, so the reverse
  // walk only decides the order of entries with equal text.
  for (auto it = sheet->Objects.rbegin(); it != sheet->Objects.rend(); ++it) {
    if (auto* macro = dynamic_cast<TMakro*>(it->get())) {
      // The label plus " (" is cut to 12 characters, the prefix is appended, and the result is cut
      // to 22 before the number is added. Label "Mixer", prefix "M" and number 2 give "Mixer
      // (M2)".
      const QString head = (macro->Label + QStringLiteral(" (")).left(12);
      const QString text = (head + macro->Prefix).left(22) + QString::number(macro->Number) +
                           QLatin1Char(')');
      QTreeWidgetItem* node = AddNode(tree, parent, text, macro);
      if (macro->Sheet()) FillObjectTree(macro->Sheet(), tree, node);
      // A macro whose sheet added no nodes is dropped, so only branches with configurable content
      // remain. Deleting the item also detaches it from its parent.
      if (node->childCount() == 0) delete node;
      continue;
    }
    auto* component = dynamic_cast<TIOBauteil*>(it->get());
    if (!component) continue;
    // A component gets its own node only if it is editable and, while a run is on, adjustable at
    // run time.
    if (component->Editable && (component->RuntimeAdjustable || !SimRunning)) {
      const auto* pin = dynamic_cast<const TBTPin*>(component);
      // Pins show as "Pin " plus their label, cut to 9 characters.
      const QString name = pin ? (QStringLiteral("Pin ") + pin->Label).left(9)
                               : component->GetUserText();
      AddNode(tree, parent, name + Designation(*component), component);
    }
    // A bound front-panel element gets a second node beside the component's own node. During a run
    // this happens only if the element is adjustable at run time.
    if (TFP_Element* element = component->FrontElement) {
      if (SimRunning && !FrontPanel->ElementAdjustableAtRunTime(element)) continue;
      AddNode(tree, parent,
              component->GetUserText() + Designation(*component) + QStringLiteral(" (") +
                  FrontPanel->ElementPlace(element) + QLatin1Char(')'),
              component, element);
    }
  }
  // Sorts only this level, because each recursive call has already sorted its own level.
  SortLevel(tree, parent);
}

TObjektliste::TObjektliste(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Lang3("Konfiguration", "Configuration", "Configuration"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  VTree = new QTreeWidget(this);
  VTree->setHeaderHidden(true);
  VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Double clicks do not expand branches, because itemDoubleClicked opens the settings instead.
  VTree->setExpandsOnDoubleClick(false);
  VTree->setItemDelegate(new TNodeDelegate(VTree));
  Button1 = new QPushButton(Lang3("&Schliessen", "&Close", "&Fermer"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(VTree);
  layout->addLayout(bottom);
  resize(420, 480);
  connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(VTree, &QTreeWidget::itemDoubleClicked, this, [this] { VTreeDblClick(); });
}

void TObjektliste::ShowCircuit(TPlatine* sheet) {
  Sheet = sheet;
  // Does not clear the tree, so calling this twice without clearing duplicates every node.
  FillObjectTree(sheet, VTree, nullptr);
  VTree->expandAll();
}

// During a run nothing is highlighted. While stopped, element nodes ask the front panel and
// component nodes test RuntimeAdjustable.
bool TObjektliste::NodeHighlighted(const QTreeWidgetItem* node) {
  if (SimRunning) return false;
  if (TFP_Element* element = ElementOf(node))
    return FrontPanel->ElementAdjustableAtRunTime(element);
  const auto* component = dynamic_cast<const TIOBauteil*>(ComponentOf(node));
  return component && component->RuntimeAdjustable;
}

void TObjektliste::VTreeDblClick() {
  const QTreeWidgetItem* node = VTree->currentItem();
  if (!node) return;
  if (TFP_Element* element = ElementOf(node)) {
    FrontPanel->EditElement(element);
    return;
  }
  TBauteil* component = ComponentOf(node);
  // Macro nodes only group their children, so they are excluded here. Element nodes were already
  // routed to the front panel above.
  if (dynamic_cast<TIOBauteil*>(component) && !dynamic_cast<TMakro*>(component))
    component->EditProperties();
}

bool TObjektliste::event(QEvent* event) {
  // What's This requests are answered with the tree's help context; all other events go to
  // QDialog.
  return AnswerWhatsThis(event, kTreeHelpContext) || QDialog::event(event);
}

void ShowConfigurationTree(TPlatine* sheet) {
  TObjektliste dialog(QApplication::activeWindow());
  // Clears the tree first, as ShowCircuit requires.
  dialog.VTree->clear();
  dialog.ShowCircuit(sheet);
  // Centres the dialog on the primary screen; if there is no screen it stays where Qt places it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->geometry().center() - dialog.rect().center());
  dialog.exec();
}
