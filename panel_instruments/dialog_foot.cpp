/*
 * Builds the shared foot of an element's settings dialog. Each widget is a child of the dialog,
 * and the edit is a child of the hint group, so the dialog deletes them. The caller places HintBox
 * and the Buttons row in its own layout.
 */
#include "panel_instruments/dialog_foot.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"

TDialogFoot::TDialogFoot(QDialog& dialog)
    : HintBox(new QGroupBox(Lang3("Hinweistext", "Hint", "Commentaire"), &dialog)),
      HintEdit(new QLineEdit(HintBox)),
      Editable(new QCheckBox(Lang3("Eigenschaften zur Laufzeit einstellbar",
                                   "&Editable at run-time", "&Modifiable en mode-RUN"),
                             &dialog)),
      Ok(new QPushButton(QStringLiteral("&OK"), &dialog)),
      Cancel(new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), &dialog)),
      Buttons(new QHBoxLayout) {
  Ok->setDefault(true);
  (new QVBoxLayout(HintBox))->addWidget(HintEdit);
  Buttons->addWidget(Editable);
  Buttons->addStretch();
  Buttons->addWidget(Ok);
  Buttons->addWidget(Cancel);
  // done(1) and done(2) let the caller tell OK from Cancel by the result code, while Escape still
  // ends the dialog through reject with 0.
  QObject::connect(Ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
  QObject::connect(Cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(2); });
}
