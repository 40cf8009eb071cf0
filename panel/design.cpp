/*
 * Edits the elements of a panel design: Elements lists the element cells from back to front, and
 * selecting one reparents it into a TSizer frame widget at a kFrameMargin inset, while deselecting
 * puts it back into the design at the same screen place. Frame callbacks drive moving, selecting
 * through a frame and hints; mouse handlers select by click or rubber band, and a popup menu built
 * on demand offers stacking, adding, deleting, duplicating and moving elements to other front
 * panels. The design also streams its decorations and forwards ini settings, resets and hotkeys to
 * its elements, shows only the active front panel's elements and draws the grid. Methods that need
 * design coordinates deselect first, because a selected element's own position is relative to its
 * frame.
 */
#include "panel/design.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/selection_frame.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace {

constexpr int32_t kFrameMargin = 6;  // element inset inside its selection frame
constexpr int32_t kNewPanelTag = -2;

// Moves entry `from` of the list to position `to`, shifting the entries between.
void MoveEntry(std::vector<std::unique_ptr<ElementZelle>>& list, size_t from, size_t to) {
  // Example with A B C D: from 1 to 3 gives A C D B; from 3 to 1 gives A D B C.
  if (from < to) {
    std::rotate(list.begin() + ptrdiff_t(from), list.begin() + ptrdiff_t(from) + 1,
                list.begin() + ptrdiff_t(to) + 1);
  } else if (from > to) {
    std::rotate(list.begin() + ptrdiff_t(to), list.begin() + ptrdiff_t(from),
                list.begin() + ptrdiff_t(from) + 1);
  }
}

bool Intersects(const TRect& a, const TRect& b) {
  // Strict comparisons, so rectangles that only share an edge do not intersect.
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
         std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

}  // namespace

TDesign::TDesign() = default;

TDesign::~TDesign() {
  // Frames hold their elements as children; both go with the design.
  for (TSizer* s : Selection) delete s;
  Selection.clear();
}

void TDesign::Create() {
  TFP_Element::Create();
  Elements.clear();
  Selection.clear();
  SetBounds(0, 0, 60, 90);
  isEditing = true;
  FBandDrawn = false;
  FBandActive = false;
  isVisible = true;
  IsRoot = false;
  setFocusPolicy(Qt::NoFocus);
  HintergrundVonFrontplatte = true;
  setMouseTracking(true);  // hints follow the mouse without a button
}

// Built at the first popup: a project holds a design per macro, and most are never
// right-clicked. Built anew when the language changed since, so that it speaks the current one.
void TDesign::BuildPopupMenu() {
  // Deleting the menu also deletes the panel entries it owns, so their pointers are cleared before
  // they could be used again.
  delete PopupMenu;  // the panel entries go with it
  FNewPanelItem = nullptr;
  FMoveToPanelMenu = nullptr;
  FMenuLanguage = Language;
  PopupMenu = new QMenu(this);
  // PopupItems is indexed by the mi constants in PopupMenuPopup, so the order of the item and
  // separator calls below fixes those indices; separators take an entry too.
  PopupItems.clear();
  const auto item = [this](const QString& caption, std::function<void()> action) {
    QAction* a = PopupMenu->addAction(caption);
    QObject::connect(a, &QAction::triggered, this, [action]() { action(); });
    PopupItems.push_back(a);
  };
  const auto separator = [this]() { PopupItems.push_back(PopupMenu->addSeparator()); };
  const auto add = [this](const char* cls) {
    return [this, cls]() { AddElement(QString::fromLatin1(cls)); };
  };
  item(Lang3("Eigenschaften...", "Properties...", "Propriétés..."),
       [this]() { EditSelectionProperties(); });
  item(Lang3("Rahmen && Hintergrund...", "Frame && Background...", "Cadre && Fond..."),
       [this]() { EditSelectionFrame(); });
  separator();
  item(Lang3("Nach vorne holen", "To front", "Vers l\u00B4avant"),
       [this]() { BringSelectionToFront(); });
  item(Lang3("Nach hinten setzen", "To back", "Vers l\u00B4arrière"),
       [this]() { SendSelectionToBack(); });
  separator();
  item(Lang3("Neuer Text", "Add label", "Ajouter texte"), add("TBeschriftung"));
  item(Lang3("Neue Fläche", "Add shape", "Ajouter forme"), add("TFlaeche"));
  item(Lang3("Neuer Rahmen", "Add frame", "Ajouter cadre"), add("TRahmen"));
  item(Lang3("Neue Bitmap", "Add bitmap", "Ajouter image"), add("TLogo"));
  item(Lang3("Neue Skale", "Add scale", "Ajouter échelle"), add("TSkale"));
  separator();
  item(Lang3("Löschen", "Delete", "Effacer"), [this]() { DeleteSelection(); });
  separator();
  item(Lang3("Duplizieren", "Dublicate", "Dupliquer"), [this]() { DuplicateSelection(); });
  separator();
}

void TDesign::SetisEditing(bool value) {
  isEditing = value;
  // Leaving edit mode drops the selection, so no element stays inside a frame.
  if (!value) DeselectAll();
  for (const auto& cell : Elements) {
    cell->Element->setEnabled(!value);
    cell->Element->userEdit = value;
  }
}

void TDesign::SetisVisible(bool value) {
  isVisible = value;
  setVisible(value);
}

void TDesign::SetAktiveFrontplatte(int32_t index) {
  AktiveFrontplatte = index;
  ShowPanelElements(index);
}

// A nested design that lies directly in another design is shown only on its own front panel and
// only when it has elements; other elements simply follow their panel number.
void TDesign::ShowPanelElements(int32_t index) {
  for (const auto& cell : Elements) {
    TFP_Element* e = cell->Element;
    if (auto* nested = dynamic_cast<TDesign*>(e)) {
      const bool hide = dynamic_cast<TDesign*>(nested->parentWidget()) != nullptr &&
                        (nested->FrontplattenNR != index || nested->Elements.empty());
      nested->setVisible(!hide);
    } else {
      e->setVisible(e->FrontplattenNR == index);
    }
  }
}

TFP_Element* TDesign::AddElement(const QString& className) {
  // Created first, so that an unknown class leaves the list as it was.
  TFP_Element* e = CreateElement(className).release();
  e->setParent(this);
  Elements.push_back(std::make_unique<ElementZelle>(ElementZelle{e}));
  e->DesignIndex = int32_t(Elements.size()) - 1;
  e->setEnabled(!isEditing);
  e->userEdit = true;
  e->SetFrontplattenNR(AktiveFrontplatte);
  // Decorations never show hints; other elements take the design's setting.
  e->ShowHint = IsDecoration(e) ? false : ShowHint;
  // The rubber band overlay is kept above newly added elements.
  if (FBandOverlay) FBandOverlay->raise();
  e->show();
  return e;
}

void TDesign::RemoveElement(TFP_Element* element) {
  const int32_t index = IndexOfElement(element);
  if (index < 0) return;
  // Deselected first, so the element is back in the design and its frame released before the
  // element is deleted and its cell erased.
  DeselectElement(Elements[size_t(index)].get());
  delete element;
  Elements.erase(Elements.begin() + index);
}

int32_t TDesign::IndexOfElement(const TFP_Element* element) const {
  // The place where the element was last found is checked first: selecting or naming every
  // element in turn stays linear.
  if (!element) return -1;
  // The cached index may be stale after a reordering; a negative one becomes a huge size_t and
  // fails the bound test, after which the full search refreshes it.
  const size_t hint = size_t(element->DesignIndex);
  if (hint < Elements.size() && Elements[hint]->Element == element) return int32_t(hint);
  for (size_t i = 0; i < Elements.size(); ++i) {
    if (Elements[i]->Element == element) {
      element->DesignIndex = int32_t(i);
      return int32_t(i);
    }
  }
  return -1;
}

int32_t TDesign::ElementAt(TPoint p) const {
  // Searched from the front of the stacking, so the topmost element under the point wins; a
  // selected element is hit anywhere inside its frame, margin included.
  for (int32_t i = ElementCount() - 1; i >= 0; --i) {
    const ElementZelle* cell = Elements[size_t(i)].get();
    const TFP_Element* e = cell->Element;
    bool hit;
    if (const TSizer* frame = FrameOf(cell)) {
      hit = frame->geometry().contains(QPoint(p.X, p.Y));
    } else {
      hit = p.X >= e->x() && p.X <= e->x() + e->width() && p.Y >= e->y() &&
            p.Y <= e->y() + e->height();
    }
    const auto* nested = dynamic_cast<const TDesign*>(e);
    if (hit && !e->isHidden() && (!nested || nested->isVisible)) return i;
  }
  return -1;
}

TRect TDesign::ElementsBounds() {
  // Deselects everything first, so every element's bounds are in design coordinates; an empty
  // design returns a default TRect.
  DeselectAll();
  TRect r;
  bool first = true;
  for (const auto& cell : Elements) {
    const TRect b = cell->Element->BoundsRect();
    if (first) {
      r = b;
      first = false;
    } else {
      r = {std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
           std::max(r.Bottom, b.Bottom)};
    }
  }
  return r;
}

void TDesign::ClearDecorations() {
  // Backwards, because RemoveElement erases entries after the current index would otherwise shift.
  for (int32_t i = ElementCount() - 1; i >= 0; --i) {
    if (IsDecoration(Element(i))) RemoveElement(Element(i));
  }
}

bool TDesign::IsDecoration(const TFP_Element* element) {
  static const QStringList names{QStringLiteral("TBeschriftung"), QStringLiteral("TFlaeche"),
                                 QStringLiteral("TRahmen"), QStringLiteral("TSkale"),
                                 QStringLiteral("TLogo")};
  // Only these classes are decorations: WriteDecorations streams only them, and the popup offers
  // deleting and duplicating only when all selected elements are among them.
  return element && names.contains(ElementClassName(*element));
}

void TDesign::SelectElement(int32_t index) {
  if (index < 0 || index >= ElementCount()) return;
  ElementZelle* cell = Elements[size_t(index)].get();
  TFP_Element* e = cell->Element;
  // Out-of-range indices, hidden elements and elements already selected are ignored.
  if (e->isHidden() || IsSelected(cell)) return;
  auto* frame = new TSizer(this);
  frame->OnChange = [this](TSizer* f) { FrameChanged(f); };
  frame->OnSetMoving = [this](TSizer* f) { FramesStartMoving(f); };
  frame->OnResetMoving = [this](TSizer* f) { FramesEndMoving(f); };
  frame->MachTransparent = [this](TSizer*) { RefreshLayout(); };
  frame->OnSelectAt = [this](TSizer* f, TPoint p) { return SelectAt(f, p); };
  frame->OnDesignMouseMove = [this](Qt::MouseButtons b, TPoint p) { DesignMouseMove(b, p); };
  frame->SetColor(HintergrundFarbe);
  // The frame sits kFrameMargin outside the element, and the element moves to (margin, margin)
  // inside it, so it stays at the same place on screen.
  frame->SetBounds(e->x() - kFrameMargin, e->y() - kFrameMargin, e->width() + 2 * kFrameMargin,
                   e->height() + 2 * kFrameMargin);
  frame->Element = cell;
  // Stacked under the element before the reparenting, so the frame takes the element's place in
  // the stacking.
  frame->stackUnder(e);
  e->setParent(frame);
  e->move(kFrameMargin, kFrameMargin);
  e->show();
  frame->show();
  Selection.push_back(frame);
  // Only a single selected element can be resized.
  UpdateSizeable();
  update();
}

void TDesign::Deselect(int32_t index) {
  std::vector<TSizer*> frames;
  if (index < 0) {
    // A copy, because the loop erases each frame from Selection.
    frames = Selection;
  } else if (index < ElementCount()) {
    if (TSizer* f = FrameOf(Elements[size_t(index)].get())) frames.push_back(f);
  }
  for (TSizer* frame : frames) {
    TFP_Element* e = frame->HeldElement();
    // Saved because setParent hides the widget, and restored after the move.
    const bool shown = !e->isHidden();
    e->setParent(this);
    e->move(frame->x() + kFrameMargin, frame->y() + kFrameMargin);
    e->stackUnder(frame);
    e->setVisible(shown);
    Selection.erase(std::find(Selection.begin(), Selection.end(), frame));
    // The cell is unlinked before the frame is released, so the frame no longer refers to the
    // element.
    frame->Element = nullptr;
    frame->Release();
  }
  UpdateSizeable();
  update();
}

bool TDesign::IsSelected(const ElementZelle* cell) const { return FrameOf(cell) != nullptr; }

TSizer* TDesign::FrameOf(const ElementZelle* cell) const {
  for (TSizer* s : Selection) {
    if (s->Element == cell) return s;
  }
  return nullptr;
}

void TDesign::DeselectElement(const ElementZelle* cell) {
  if (!IsSelected(cell)) return;
  for (size_t i = 0; i < Elements.size(); ++i) {
    // Deselect takes an index, so the cell's position is looked up first.
    if (Elements[i].get() == cell) Deselect(int32_t(i));
  }
}

bool TDesign::SelectionIsOneClass() const {
  if (Selection.empty()) return true;
  const TFP_Element& first = *Selection.front()->HeldElement();
  for (TSizer* s : Selection) {
    const TFP_Element& e = *s->HeldElement();
    // typeid compares the dynamic classes; an empty selection counts as one class.
    if (typeid(e) != typeid(first)) return false;
  }
  return true;
}

bool TDesign::SelectAt(TSizer* sender, TPoint designPoint) {
  const int32_t index = ElementAt(designPoint);
  // Returns false when no element or an already selected one lies under the point; otherwise the
  // sender's element gives way to the one hit.
  if (index < 0 || IsSelected(Elements[size_t(index)].get())) return false;
  DeselectElement(sender->Element);
  SelectElement(index);
  return true;
}

void TDesign::UpdateSizeable() {
  for (TSizer* s : Selection) s->SetSizeable(Selection.size() == 1);
}

void TDesign::FrameChanged(TSizer* frame) {
  if (!frame->Moving) return;
  int32_t dx = frame->MoveDelta.X;
  int32_t dy = frame->MoveDelta.Y;
  // The delta is cut so no frame passes -kFrameMargin on the left or top, putting its element at
  // 0, and set to 0 if any frame would pass the right or bottom edge by more than the margin.
  // Example: a frame at x 2 with dx -10 gets dx -8, ending at -6.
  for (TSizer* s : Selection) {
    if (s->x() + dx < -kFrameMargin) dx = -s->x() - kFrameMargin;
    if (s->y() + dy < -kFrameMargin) dy = -s->y() - kFrameMargin;
    if (s->x() + s->width() + dx > width() + kFrameMargin) dx = 0;
    if (s->y() + s->height() + dy > height() + kFrameMargin) dy = 0;
  }
  // The cut delta is handed back to the frame that reported the move.
  frame->MoveDelta = {dx, dy};
  if (dx == 0 && dy == 0) return;
  Moved = true;
  for (TSizer* s : Selection) s->move(s->x() + dx, s->y() + dy);
  // A move by one grid step leaves the background for the refresh at the end of the move.
  const auto offStep = [](int32_t d) { return d != 0 && std::abs(d) != RasterSchritt; };
  if (offStep(dx) || offStep(dy)) {
    for (TSizer* s : Selection) {
      TFP_Element* e = s->HeldElement();
      // Only transparent elements recapture what lies behind them.
      if (!e->GetBisteTransparent()) continue;
      e->hide();
      s->repaint();
      e->CaptureBackground();
      e->show();
    }
  }
  for (const auto& cell : Elements) cell->Element->update();
}

void TDesign::FramesStartMoving(TSizer*) {
  Moved = false;
  for (TSizer* s : Selection) {
    s->Moving = true;
    s->update();
  }
  ElementStartPos = {32, 32};
}

void TDesign::FramesEndMoving(TSizer*) {
  for (TSizer* s : Selection) {
    s->Moving = false;
    s->update();
  }
  // The full refresh runs only when a move actually happened.
  if (Moved) {
    RefreshLayout();
    Moved = false;
  }
}

void TDesign::AlignSelection(int32_t kind) {
  if (Selection.empty()) return;
  const int32_t g = RasterSchritt;
  // Rounds to the nearest grid line with halves to even: with step 8, 12 gives 16 and 20 gives 16.
  const auto snap = [g](Extended v) { return RoundHalfEven(v / g) * g; };
  if (Selection.size() == 1) {
    if (g < 2) return;
    ElementZelle* cell = Selection.front()->Element;
    TFP_Element* e = cell->Element;
    const int32_t index = IndexOfElement(e);
    // Deselected so that x and y are design coordinates; the element is selected again after the
    // snap.
    Deselect(index);
    const int32_t l = e->x(), t = e->y(), w = e->width(), h = e->height();
    switch (kind) {
      case alLeftEdge: e->move(snap(l), t); break;
      // Example with step 8, left 5, width 30: snap(35) is 32, so the left edge moves to 2.
      case alRightEdge: e->move(snap(l + w) - w, t); break;
      case alTopEdge: e->move(l, snap(t)); break;
      case alBottomEdge: e->move(l, snap(t + h) - h); break;
      case alHorzCentre: e->move(snap(l + Extended(w) / 2) - RoundHalfEven(Extended(w) / 2), t); break;
      case alVertCentre: e->move(l, snap(t + Extended(h) / 2) - RoundHalfEven(Extended(h) / 2)); break;
      default: break;
    }
    RefreshLayout();
    SelectElement(index);
    return;
  }
  // With several selected, the last one selected is the reference; its frame position plus the
  // margin is its design position.
  const TSizer* last = Selection.back();
  const TFP_Element* ref = last->HeldElement();
  const int32_t l = last->x() + kFrameMargin, t = last->y() + kFrameMargin;
  const int32_t w = ref->width(), h = ref->height();
  int32_t c = 0;
  switch (kind) {
    case alLeftEdge: c = l; break;
    case alRightEdge: c = l + w; break;
    case alTopEdge: c = t; break;
    case alBottomEdge: c = t + h; break;
    case alHorzCentre: c = l + w / 2; break;
    case alVertCentre: c = t + h / 2; break;
    default: return;
  }
  while (!Selection.empty()) AlignElementTo(Selection.front()->HeldElement(), c, kind);
  RefreshLayout();
}

void TDesign::AlignElementTo(TFP_Element* element, int32_t c, int32_t kind) {
  const int32_t index = IndexOfElement(element);
  if (index < 0) return;
  Deselect(index);
  const int32_t l = element->x(), t = element->y();
  switch (kind) {
    case alLeftEdge: element->move(c, t); break;
    case alRightEdge: element->move(c - element->width(), t); break;
    case alTopEdge: element->move(l, c); break;
    case alBottomEdge: element->move(l, c - element->height()); break;
    case alHorzCentre: element->move(c - element->width() / 2, t); break;
    case alVertCentre: element->move(l, c - element->height() / 2); break;
    default: break;
  }
}

void TDesign::BringSelectionToFront() {
  // Each selected entry moves to the end of the list and its frame is raised in the same order, so
  // list order and widget stacking agree.
  for (int32_t i = ElementCount() - 1; i >= 0; --i) {
    TSizer* frame = FrameOf(Elements[size_t(i)].get());
    if (!frame) continue;
    frame->raise();
    MoveEntry(Elements, size_t(i), Elements.size() - 1);
  }
  if (FBandOverlay) FBandOverlay->raise();
  NumberZOrder();
}

void TDesign::SendSelectionToBack() {
  // Collected first: moving an entry to the start shifts the ones not yet visited.
  std::vector<ElementZelle*> selected;
  for (int32_t i = ElementCount() - 1; i >= 0; --i) {
    if (IsSelected(Elements[size_t(i)].get())) selected.push_back(Elements[size_t(i)].get());
  }
  for (ElementZelle* cell : selected) {
    FrameOf(cell)->lower();
    for (size_t i = 0; i < Elements.size(); ++i) {
      if (Elements[i].get() == cell) MoveEntry(Elements, i, 0);
    }
  }
  NumberZOrder();
}

void TDesign::NumberZOrder() {
  // Numbers from 1 at the back, matching the list positions.
  for (size_t i = 0; i < Elements.size(); ++i) Elements[i]->Element->ZOrder = int32_t(i) + 1;
}

void TDesign::RestoreZOrder() {
  // Elements with a stacking number of 1 .. n go behind the others' end in the order of their
  // numbers (a stable sort keeps equal numbers as listed); the rest keep their places in front.
  const int32_t n = int32_t(Elements.size());
  auto key = [n](const std::unique_ptr<ElementZelle>& cell) {
    const int32_t z = cell->Element->ZOrder;
    // Example with n = 3 and numbers 2, 0, 1: the entry with 0 comes first in the list, then those
    // numbered 1 and 2.
    return z >= 1 && z <= n ? z : 0;
  };
  std::stable_sort(Elements.begin(), Elements.end(),
                   [&key](const auto& a, const auto& b) { return key(a) < key(b); });
  std::vector<QWidget*> raised;  // a selected element's frame stands for it
  for (const auto& cell : Elements) {
    if (key(cell) == 0) continue;
    TSizer* frame = FrameOf(cell.get());
    raised.push_back(frame ? static_cast<QWidget*>(frame) : cell->Element);
  }
  // Each raise searches the whole stack, so none is made when the stack already ends in this
  // order, as it does after a read that added the elements in it or after a renumbering.
  QObjectList stack = children();
  stack.removeOne(FBandOverlay);
  // The stack already fits when its last entries equal the raised list in the same order.
  const bool stacked = stack.size() >= qsizetype(raised.size()) &&
                       std::equal(raised.rbegin(), raised.rend(), stack.rbegin());
  if (!stacked)
    for (QWidget* w : raised) w->raise();
  // The rubber band overlay stays on top after any raising.
  if (FBandOverlay) FBandOverlay->raise();
}

void TDesign::MoveSelectionToPanel(int32_t index) {
  for (TSizer* s : Selection) s->HeldElement()->SetFrontplattenNR(index);
  DeselectAll();
}

QString TDesign::NewPanelName() const {
  const int32_t tabs = TabControl ? TabControl->count() : 0;
  // Named after the next tab number: two tabs give "Front panel 3".
  return Lang3("Frontplatte ", "Front panel ", "Panneau de contrôle ") + QString::number(tabs + 1);
}

void ShowTab(QTabBar* tabs, int32_t index) {
  if (tabs->currentIndex() == index) {
    // setCurrentIndex emits nothing for the current index, so the signal is sent by hand and its
    // handlers run either way.
    emit tabs->currentChanged(index);
  } else {
    tabs->setCurrentIndex(index);
  }
}

void TDesign::AddPanel() {
  if (!TabControl) return;
  TabControl->addTab(NewPanelName());
  ShowTab(TabControl, TabControl->count() - 1);
}

void TDesign::AddPanelForSelection() {
  if (!TabControl) return;
  TabControl->addTab(NewPanelName());
  // The tab is added before the move, so count - 1 is the new panel's index.
  MoveSelectionToPanel(TabControl->count() - 1);
  ShowTab(TabControl, TabControl->count() - 1);
}

void TDesign::MoveToPanelClick(int32_t tag) {
  if (tag == kNewPanelTag) {
    AddPanelForSelection();
    return;
  }
  // The separator carries -1 and any other negative tag is ignored.
  if (tag < 0) return;
  MoveSelectionToPanel(tag);
  if (TabControl) ShowTab(TabControl, tag);
}

void TDesign::EditSelectionProperties() {
  // With nothing selected the design's own properties are edited.
  if (Selection.empty()) {
    if (OnProperties) OnProperties(this);
    return;
  }
  TFP_Element* first = Selection.front()->HeldElement();
  first->ApplyAspectRatio();
  first->update();
  // When the first element's editor returns 1 and more are selected, the user is asked, and the
  // first element's stream is read into every other selected element, with version 255 as
  // DuplicateElement uses.
  if (first->EditProperties() == 1 && Selection.size() > 1 &&
      Question(Translate(QStringLiteral("Sämtliche Eigenschaften für gewählte Objekte übernehmen?")),
               Translate(QStringLiteral("Eigenschaften")))) {
    TMemoryStream stream;
    TWriter writer(stream);
    first->WriteToStream(stream, writer);
    for (size_t i = 1; i < Selection.size(); ++i) {
      TFP_Element* other = Selection[i]->HeldElement();
      stream.SetPosition(0);
      TReader reader(stream);
      other->ReadFromStream(stream, reader, 255);
      other->ApplyAspectRatio();
      other->update();
    }
  }
  // Everything ends deselected, whichever way the editing went.
  DeselectAll();
}

void TDesign::EditSelectionFrame() {
  if (Selection.empty()) {
    EditFrame();
    return;
  }
  TSizer* frame = Selection.front();
  TFP_Element* first = frame->HeldElement();
  first->EditFrame();
  first->ApplyAspectRatio();
  // The frame keeps surrounding the element when the ratio changed its width.
  frame->SetBounds(frame->x(), frame->y(), first->width() + 2 * kFrameMargin,
                   first->height() + 2 * kFrameMargin);
  RefreshLayout();
  first->update();
}

void TDesign::DeleteSelection() {
  while (!Selection.empty()) RemoveElement(Selection.front()->HeldElement());
}

void TDesign::DuplicateSelection() {
  while (!Selection.empty()) DuplicateElement(Selection.front()->HeldElement());
}

void TDesign::DuplicateElement(TFP_Element* element) {
  const int32_t index = IndexOfElement(element);
  if (index < 0) return;
  Deselect(index);
  // The copy is added on top of the stacking, on the active panel, and placed 4 pixels right and
  // down of the original.
  TFP_Element* copy = AddElement(ElementClassName(*element));
  TMemoryStream stream;
  TWriter writer(stream);
  element->WriteToStream(stream, writer);
  stream.SetPosition(0);
  TReader reader(stream);
  copy->ReadFromStream(stream, reader, 255);
  copy->move(element->x() + 4, element->y() + 4);
}

void TDesign::PopupMenuPopup() {
  // Rebuilt when missing or when the language changed since it was built.
  if (!PopupMenu || FMenuLanguage != Language) BuildPopupMenu();
  const bool any = !Selection.empty();
  // Delete and duplicate need a selection made only of decorations.
  bool allDecorations = any;
  for (TSizer* s : Selection) allDecorations = allDecorations && IsDecoration(s->HeldElement());
  // Properties are offered with no selection, for the design itself, or for a selection of one
  // class that is not a nested design.
  PopupItems[miProperties]->setEnabled(
      !any || (SelectionIsOneClass() && !dynamic_cast<TDesign*>(Selection.front()->HeldElement())));
  PopupItems[miFrame]->setEnabled(Selection.size() < 2);
  PopupItems[miToFront]->setEnabled(any);
  PopupItems[miToBack]->setEnabled(any);
  PopupItems[miDelete]->setEnabled(allDecorations);
  PopupItems[miDuplicate]->setEnabled(allDecorations);

  // The panel entries are made anew at each popup, because tabs may have been added or renamed
  // since.
  delete FNewPanelItem;
  FNewPanelItem = nullptr;
  delete FMoveToPanelMenu;
  FMoveToPanelMenu = nullptr;
  if (!TabControl) return;
  const QString newPanel =
      Lang3("Neue Frontplatte hinzufügen", "Add new front panel",
            "Ajouter nouveau panneau de contrôle");
  FNewPanelItem = PopupMenu->addAction(newPanel);
  FNewPanelItem->setObjectName(QStringLiteral("NEUEFP"));
  QObject::connect(FNewPanelItem, &QAction::triggered, this, [this]() { AddPanel(); });
  FMoveToPanelMenu = new QMenu(Lang3("Auf andere Frontplatte setzen...", "Move to front panel...",
                                     "Déplacer vers panneau de contrôle..."),
                               PopupMenu);
  FMoveToPanelMenu->setObjectName(QStringLiteral("FPLSUB"));
  const auto entry = [this](const QString& caption, int32_t tag) {
    QAction* a = FMoveToPanelMenu->addAction(caption);
    a->setData(tag);
    QObject::connect(a, &QAction::triggered, this, [this, tag]() { MoveToPanelClick(tag); });
  };
  entry(newPanel, kNewPanelTag);
  FMoveToPanelMenu->addSeparator()->setData(-1);
  for (int32_t i = 0; i < TabControl->count(); ++i) entry(TabControl->tabText(i), i);
  PopupMenu->addMenu(FMoveToPanelMenu);
  // Moving to another panel is offered only on the root design and only with a selection.
  FMoveToPanelMenu->menuAction()->setEnabled(any && IsRoot);
}

void TDesign::WriteElement(TFP_Element* element, TStream& stream, TWriter& writer) {
  const int32_t index = IndexOfElement(element);
  if (index < 0) return;
  // A selected element's own position is inside its frame; its design position is the frame's.
  const TSizer* frame = FrameOf(Elements[size_t(index)].get());
  // Each element is stored as its x, its y and then its own data.
  writer.WriteInteger(frame ? frame->x() + kFrameMargin : element->x());
  writer.WriteInteger(frame ? frame->y() + kFrameMargin : element->y());
  element->WriteToStream(stream, writer);
}

void TDesign::ReadElement(TFP_Element* element, TStream& stream, uint8_t version,
                          TReader& reader) {
  const int32_t index = IndexOfElement(element);
  if (index < 0) return;
  // Deselected first, so the stored position is applied in design coordinates.
  DeselectElement(Elements[size_t(index)].get());
  const int32_t left = reader.ReadInteger();
  const int32_t top = reader.ReadInteger();
  element->move(left, top);
  element->ReadFromStream(stream, reader, version);
}

void TDesign::WriteDecorations(TStream& stream, TWriter& writer) {
  int32_t n = 0;
  // The count is written first because ReadDecorations reads it before the entries.
  for (const auto& cell : Elements) n += IsDecoration(cell->Element) ? 1 : 0;
  writer.WriteInteger(n);
  for (const auto& cell : Elements) {
    if (!IsDecoration(cell->Element)) continue;
    writer.WriteString(ElementClassName(*cell->Element));
    WriteElement(cell->Element, stream, writer);
  }
  WriteFrame(writer);
}

void TDesign::ReadDecorations(TStream& stream, TReader& reader, uint8_t version) {
  // A damaged stream takes back the decorations it added before the error.
  std::vector<TFP_Element*> added;
  try {
    const int32_t n = reader.ReadInteger();
    for (int32_t i = 0; i < n; ++i) {
      const QString name = reader.ReadString();
      TFP_Element* e = AddElement(name);
      added.push_back(e);
      ReadElement(e, stream, version, reader);
    }
    // Frame and background settings exist in the stream only from version 40 on.
    if (version >= 40) {
      const TFrameSettings frame = ReadFrame(reader);
      SetHintergrundFarbe(frame.HintergrundFarbe);
      ApplyFrame(frame);
    }
  } catch (...) {
    for (TFP_Element* e : added) RemoveElement(e);
    throw;
  }
}

namespace {

QString ChildPrefix(const QString& prefix, const QString& name) {
  // Example: prefix "P" and name "D" give "P.D"; an empty name leaves "P".
  return name.isEmpty() ? prefix : prefix + u'.' + name;
}

}  // namespace

void TDesign::SaveSettings(TIniFile& ini, const QString& prefix) {
  const QString p = ChildPrefix(prefix, BauteilName);
  for (int32_t i = ElementCount() - 1; i >= 0; --i) Element(i)->SaveSettings(ini, p);
}

bool TDesign::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString p = ChildPrefix(prefix, BauteilName);
  bool all = true;
  // Every element is loaded even after one fails, because the call comes before the && and so is
  // never skipped.
  for (const auto& cell : Elements) all = cell->Element->LoadSettings(ini, p, checkOnly) && all;
  return all;
}

bool TDesign::OwnsSection(const QString& prefix, const QString& section) const {
  const QString p = ChildPrefix(prefix, BauteilName);
  return std::any_of(Elements.begin(), Elements.end(), [&](const auto& cell) {
    return cell->Element->OwnsSection(p, section);
  });
}

void TDesign::ResetToDefault() {
  for (const auto& cell : Elements) cell->Element->ResetToDefault();
}

void TDesign::ResetRunState() {
  for (const auto& cell : Elements) cell->Element->ResetRunState();
}

void TDesign::HotkeyDown(uint16_t key, uint8_t shift) {
  for (int32_t i = ElementCount() - 1; i >= 0; --i) Element(i)->HotkeyDown(key, shift);
}

void TDesign::HotkeyUp(uint16_t key, uint8_t shift) {
  for (int32_t i = ElementCount() - 1; i >= 0; --i) Element(i)->HotkeyUp(key, shift);
}

void TDesign::RefreshLayout() {
  LayoutPending = false;
  // The hint is cleared before the layout changes under it.
  if (ElementHintHook) ElementHintHook(QString());
  const auto shownWidget = [this](const ElementZelle* cell) -> QWidget* {
    if (TSizer* frame = FrameOf(cell)) return frame;
    return cell->Element;
  };
  for (const auto& cell : Elements) {
    // All transparent elements, or their frames, are hidden first, then shown one at a time after
    // each captures its background; those neither selected nor on the active panel stay hidden.
    if (cell->Element->GetBisteTransparent()) shownWidget(cell.get())->hide();
  }
  update();
  for (const auto& cell : Elements) {
    TFP_Element* e = cell->Element;
    if (!e->GetBisteTransparent()) continue;
    e->CaptureBackground();
    const bool selected = IsSelected(cell.get());
    if (selected || e->FrontplattenNR == AktiveFrontplatte) shownWidget(cell.get())->show();
    update();
  }
  for (const auto& cell : Elements) {
    // Nested designs refresh their own elements afterwards.
    if (auto* nested = dynamic_cast<TDesign*>(cell->Element)) nested->RefreshLayout();
  }
}

void TDesign::ShowHintAt(TPoint p) {
  if (!ElementHintHook) return;
  for (TSizer* s : Selection) {
    // No hint while a frame is moving or resizing, or while the mouse is over a frame's handle.
    if (s->Moving || s->ResizeHandle != 0 || s->HandleAt({p.X - s->x(), p.Y - s->y()}) != 0) {
      ElementHintHook(QString());
      return;
    }
  }
  const int32_t index = ElementAt(p);
  if (index < 0) {
    ElementHintHook(QString());
    return;
  }
  const TFP_Element* e = Element(index);
  const QString text = e->ShownHint() + u' ' + e->BauteilName;
  // A result of a single space means both the hint and the name were empty.
  if (!text.isEmpty() && text != QStringLiteral(" ")) ElementHintHook(text);
}

void TDesign::DesignMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              TPoint p) {
  if (!isEditing) return;
  const bool shift = modifiers & Qt::ShiftModifier;
  const int32_t index = ElementAt(p);
  if (index >= 0) {
    // Without Shift a click on an element replaces the selection; with Shift it adds to it.
    if (!shift) DeselectAll();
    SelectElement(index);
    return;
  }
  if (!Selection.empty()) {
    if (!shift) DeselectAll();
    update();
    RefreshLayout();
  }
  // Only the left button starts a rubber band, clipped inside the design.
  if (button != Qt::LeftButton) return;
  FBandStart = FBandEnd = ClipToDesign(p);
  FBandActive = true;
}

void TDesign::DesignMouseMove(Qt::MouseButtons buttons, TPoint p) {
  // A layout refresh that was deferred runs at the next mouse move.
  if (LayoutPending) RefreshLayout();
  if (!isEditing) return;
  if (buttons & Qt::LeftButton) {
    if (!FBandActive) return;
    FBandEnd = ClipToDesign(p);
    DrawRubberBand();
  } else if (buttons == Qt::NoButton) {
    // Hints are shown only while no button is held.
    ShowHintAt(p);
  }
}

void TDesign::DesignMouseUp(Qt::MouseButton button, TPoint) {
  if (button == Qt::RightButton) return;
  if (FBandDrawn) {
    FBandOverlay->HideRect();
    FBandDrawn = false;
    // The pixel under the mouse belongs to the band, so a band reaching an edge selects.
    const TRect band{std::min(FBandStart.X, FBandEnd.X), std::min(FBandStart.Y, FBandEnd.Y),
                     std::max(FBandStart.X, FBandEnd.X) + 1,
                     std::max(FBandStart.Y, FBandEnd.Y) + 1};
    for (int32_t i = 0; i < ElementCount(); ++i) {
      const TFP_Element* e = Element(i);
      const auto* nested = dynamic_cast<const TDesign*>(e);
      // Nested designs that are not visible cannot be band-selected.
      if (nested && !nested->isVisible) continue;
      if (Intersects(band, e->BoundsRect())) SelectElement(i);
    }
  }
  FBandActive = false;
  if (PanelLayoutChanged) {
    PanelLayoutChanged = false;
    update();
  }
}

void TDesign::DrawRubberBand() {
  if (!FBandOverlay) FBandOverlay = new TDottedOverlay(this);
  // Drawn one pixel outside the band on each side, so the outline does not cover the pixels it
  // encloses.
  const TRect r{std::min(FBandStart.X, FBandEnd.X) - 1, std::min(FBandStart.Y, FBandEnd.Y) - 1,
                std::max(FBandStart.X, FBandEnd.X) + 2, std::max(FBandStart.Y, FBandEnd.Y) + 2};
  FBandOverlay->ShowRect(r);
  FBandDrawn = true;
}

TPoint TDesign::ClipToDesign(TPoint p) const {
  // Example with width 100: x is kept between 2 and 95.
  return {std::max(2, std::min(width() - 5, p.X)), std::max(2, std::min(height() - 5, p.Y))};
}

void TDesign::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const QWidget* parent = parentWidget();
  const bool nestedView = dynamic_cast<const TDesign*>(parent) || dynamic_cast<const TSizer*>(parent);
  // The grid appears only on a design that is not nested, not standalone and not running, with a
  // step of at least 2.
  if (!RasterSichtbar || RasterSchritt < 2 || nestedView || StandAlone || SimRunning) return;
  DrawDesignGrid(canvas, width(), height(), DesignGridOffset(this));
}

void TDesign::mousePressEvent(QMouseEvent* event) {
  TFP_Element::mousePressEvent(event);
  DesignMouseDown(event->button(), event->modifiers(), ToTPoint(event->position()));
}

void TDesign::mouseMoveEvent(QMouseEvent* event) {
  DesignMouseMove(event->buttons(), ToTPoint(event->position()));
}

void TDesign::mouseReleaseEvent(QMouseEvent* event) {
  TFP_Element::mouseReleaseEvent(event);
  DesignMouseUp(event->button(), ToTPoint(event->position()));
}

void TDesign::contextMenuEvent(QContextMenuEvent* event) {
  if (!isEditing || StandAlone) return;
  PopupMenuPopup();
  PopupMenu->exec(event->globalPos());
}

TPoint DesignGridOffset(const QWidget* control) {
  const int32_t step = RasterSchritt;
  if (step < 1 || !control) return {};
  // Shifts the grid so its lines meet the parent's: with step 8 a control at x 13 gets -5, so its
  // first line falls at local 3, parent x 16.
  TPoint off{-(control->x() % step), -(control->y() % step)};
  const QWidget* parent = control->parentWidget();
  if (dynamic_cast<const TDesign*>(parent)) {
    const TPoint p = DesignGridOffset(parent);
    off.X += p.X;
    off.Y += p.Y;
  } else if (const auto* frame = dynamic_cast<const TSizer*>(parent)) {
    const TPoint p = frame->GridOffset();
    off.X += p.X;
    off.Y += p.Y;
  }
  return off;
}

void DrawDesignGrid(TCanvas& canvas, int32_t w, int32_t h, TPoint offset) {
  const int32_t step = RasterSchritt;
  canvas.Pen.Color = RasterFarbe;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 0;
  // Runs one line past w / step so a negative offset still reaches the right edge: width 100 with
  // step 8 draws 14 vertical lines.
  for (int32_t i = 0; i <= w / step + 1; ++i) {
    canvas.MoveTo(i * step + offset.X, 0);
    canvas.LineTo(i * step + offset.X, h);
  }
  for (int32_t i = 0; i <= h / step + 1; ++i) {
    canvas.MoveTo(0, i * step + offset.Y);
    canvas.LineTo(w, i * step + offset.Y);
  }
}

void RegisterPanelClasses() { RegisterElementClass<TDesign>(QStringLiteral("TDesign")); }
