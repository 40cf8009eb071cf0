/*
 * Builds the recorder's control strip from one button table. Each row creates a 22-pixel flat
 * button, stores it in its TYT_Control field through a member pointer, and forwards its click to
 * OnClick with the row's action tag. The time-base list and a right-hand read-out of three labels
 * come next, then LocalizeHints replaces the German tooltips.
 */
#include "panel_instruments/recorder_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "core/globals.h"
#include "core/language.h"

namespace {

// One button: the field that receives it, its position, action tag, glyph, and hints in German,
// English and French.
struct TButtonRow {
  QToolButton* TYT_Control::*Member;
  int32_t X, Y;
  TRecorderAction Tag;
  const char* Glyph;
  const char* De;
  const char* En;  // nullptr: Translate of the German hint
  const char* Fr;
};

// Two rows at y 1 and y 23, 22 pixels apart; the upper row ends at x 111 so the time-base list
// fits at x 134. Only the properties row lacks an English and French hint.
constexpr TButtonRow kButtons[] = {
    {&TYT_Control::SB_Start, 1, 1, raRecord, "\u25CF", "Aufnahme", "Record", "Rec"},
    {&TYT_Control::SB_Stop, 23, 1, raStop, "\u25A0", "Stop", "Stop", "Stop"},
    {&TYT_Control::SB_Print, 45, 1, raPrint, "P", "Drucken", "Print", "Imprimer"},
    {&TYT_Control::SB_Load, 67, 1, raLoad, "L", "Laden", "Load", "Charger"},
    {&TYT_Control::SB_Save, 89, 1, raSave, "S", "Speichern", "Save", "Sauver"},
    {&TYT_Control::SB_Clipboard, 111, 1, raClipboard, "C", "Zwischenablage", "Clipboard",
     "Presse-papiers"},
    {&TYT_Control::SB_ZoomPlus, 1, 23, raZoomYIn, "+", "Zoom Y+", "Zoom +", "Zoomer +"},
    {&TYT_Control::SB_ZoomMinus, 23, 23, raZoomYOut, "-", "Zoom Y-", "Zoom -", "Zoomer -"},
    {&TYT_Control::SB_ZoomAll, 45, 23, raZoomAll, "A", "Zoom alles", "Zoom all", "Zoomer tout"},
    {&TYT_Control::sb_ZoomReset, 67, 23, raZoomReset, "R", "Zoom Reset", "Zoom Reset",
     "Zoomer reset"},
    {&TYT_Control::sb_PageMinus, 89, 23, raPageBack, "<", "Vorherige Seite", "Previous page",
     "Prochaine précédente"},
    {&TYT_Control::sb_PagePlus, 111, 23, raPageForward, ">", "Nächste Seite", "Next page",
     "Prochaine suivante"},
    {&TYT_Control::SB_YRange, 133, 23, raProperties, "E", "Eigenschaften", nullptr, nullptr},
    {&TYT_Control::SB_Play, 157, 23, raPlay, "\u25B6", "Wiedergabe", "Play", "Play"},
};

constexpr int32_t kReadOutWidth = 115;

}  // namespace

TYT_Control::TYT_Control(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  for (const TButtonRow& row : kButtons) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setGeometry(row.X, row.Y, 22, 22);
    b->setText(QString::fromUtf8(row.Glyph));
    b->setToolTip(QString::fromUtf8(row.De));
    const int32_t tag = row.Tag;
    // OnClick is looked up at click time, so it may be assigned after the strip is built; while
    // unset, a click does nothing.
    connect(b, &QToolButton::clicked, this, [this, tag] {
      if (OnClick) OnClick(tag);
    });
    // FButtons keeps the same buttons in table order for ButtonOf and Buttons.
    this->*row.Member = b;
    FButtons.emplace_back(b, tag);
  }
  TB_Combo = new QComboBox(this);
  TB_Combo->setGeometry(134, 1, 65, 21);
  TB_Combo->setMaxVisibleItems(32);
  TB_Combo->setStyleSheet(QStringLiteral("QComboBox { background: black; color: aqua; }"));
  ReadOut = new QWidget(this);
  StatusLabel = new QLabel(ReadOut);
  StatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StatusLabel->setGeometry(0, 0, kReadOutWidth - 4, 14);
  xPosLabel = new QLabel(ReadOut);
  xPosLabel->setGeometry(2, 14, kReadOutWidth - 4, 14);
  yPosLabel = new QLabel(ReadOut);
  yPosLabel->setGeometry(2, 28, kReadOutWidth - 4, 14);
  LocalizeHints();
}

// Returns the first button carrying the tag, or nullptr for a tag no row has, such as raNone.
QToolButton* TYT_Control::ButtonOf(int32_t tag) const {
  for (const auto& [button, t] : FButtons)
    if (t == tag) return button;
  return nullptr;
}

void TYT_Control::LocalizeHints() {
  TB_Combo->setToolTip(Translate(QStringLiteral("Abtastrate")));
  for (const TButtonRow& row : kButtons) {
    const QString de = QString::fromUtf8(row.De);
    // Language 1 picks English, 2 French, anything else German; a null hint falls back to
    // Translate of the German text.
    const char* own = Language == 1 ? row.En : Language == 2 ? row.Fr : row.De;
    (this->*row.Member)
        ->setToolTip(own ? QString::fromUtf8(own) : Translate(de));
  }
}

void TYT_Control::resizeEvent(QResizeEvent*) {
  // Below 115 pixels of width the x clamps to 0, so the read-out covers the buttons rather than
  // leaving the left edge.
  ReadOut->setGeometry(std::max(0, width() - kReadOutWidth), 0, kReadOutWidth, kHeight);
}
