/*
 * Runs the dialog that edits a TFormat and the colour picker with its sixteen stored custom
 * colours. EditFormat copies a TFormat into the dialog's Flags and widgets before exec, and copies
 * them back only when OK is pressed. On showing, showEvent checks the radio button of the kind in
 * Flags and calls KindChosen, which enables the matching controls. Every later change to any
 * control ends in DoBereich, which rebuilds the minimum and maximum examples. PickColor loads the
 * custom colours from a settings file, runs the colour dialog, and writes them back after a
 * choice.
 */
#include "core/format_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/number_format.h"
#include "core/routines.h"
#include "core/wheel_guard.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

constexpr int32_t kHelpContext = 18030;
// Mask of every kind bit; KindChosen clears it so that only one kind bit stays set in Flags.
constexpr uint8_t kKindBits =
    ffFixed | ffFloat | ffExponential | ffBinary | ffHex | ffUnformatted;

QSpinBox* NewSpin(QWidget* parent, int minimum, int maximum, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  return spin;
}

bool HasSignColumn(uint8_t kind) {
  return kind == ffFixed || kind == ffFloat || kind == ffExponential;
}

// n digits, all `fill` but the last, which is `last`.
QString DigitsEndingIn(int n, QChar fill, QChar last) {
  // For example, DigitsEndingIn(3, '0', '1') gives "001", and n of 0 or less gives an empty text.
  return n <= 0 ? QString() : QString(n - 1, fill) + last;
}

}  // namespace

TFormatDlg::TFormatDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Format"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);

  auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
  FixedBtn = new QRadioButton(Lang3("Komma &fest:", "&Fixed:", "&Fixe:"), formatBox);
  FloatBtn = new QRadioButton(Lang3("&Fliesskomma:", "F&loat:", "F&lottante:"), formatBox);
  HexBtn = new QRadioButton(QStringLiteral("&Hex:"), formatBox);
  BinBtn = new QRadioButton(QStringLiteral("&Bin:"), formatBox);
  ExpBtn = new QRadioButton(QStringLiteral("&Exp:"), formatBox);
  UnformBtn = new QRadioButton(
      Lang3("&Unformatiert/$String", "&Unformated/$String", "&Unformated/$String"), formatBox);
  // fStellen starts at 2, so the float and exponent examples always get at least one digit after
  // the comma through s - 1.
  VK = NewSpin(formatBox, 1, 12, 4);
  NK = NewSpin(formatBox, 0, 12, 2);
  fStellen = NewSpin(formatBox, 2, 12, 4);
  Zero = new QCheckBox(Lang3("führende &Nullen unterdrücken", "Suppress leading zero",
                             "Suppression zéro d´entête"),
                       formatBox);
  cbPlus = new QCheckBox(Lang3("&Pluszeichen anzeigen", "Add ´+´ to positive values",
                               "Ajouter ´+´ aux valeurs positives"),
                         formatBox);

  auto* fixedPanel = new QFrame(formatBox);
  fixedPanel->setFrameShape(QFrame::StyledPanel);
  auto* fixedGrid = new QGridLayout(fixedPanel);
  fixedGrid->addWidget(new QLabel(Lang3("Vorkomma", "Digits", "Digits"), fixedPanel), 0, 0);
  fixedGrid->addWidget(VK, 0, 1);
  fixedGrid->addWidget(new QLabel(Lang3("Nachkomma", "Digits", "Digits"), fixedPanel), 0, 2);
  fixedGrid->addWidget(NK, 0, 3);
  fixedGrid->addWidget(Zero, 1, 0, 1, 4);

  auto* digitsRow = new QHBoxLayout;
  digitsRow->addWidget(new QLabel(Lang3("Stellen", "Digits", "Digits"), formatBox));
  digitsRow->addWidget(fStellen);
  digitsRow->addStretch();

  auto* formatGrid = new QGridLayout(formatBox);
  formatGrid->addWidget(FixedBtn, 0, 0);
  formatGrid->addWidget(fixedPanel, 0, 1, 1, 2);
  formatGrid->addWidget(FloatBtn, 1, 0);
  formatGrid->addWidget(HexBtn, 2, 0);
  formatGrid->addWidget(BinBtn, 3, 0);
  formatGrid->addWidget(ExpBtn, 4, 0);
  formatGrid->addLayout(digitsRow, 1, 1, 4, 1);
  formatGrid->addWidget(UnformBtn, 5, 0, 1, 3);
  formatGrid->addWidget(cbPlus, 6, 0, 1, 3);

  auto* frameBox = new QGroupBox(Lang3("Datenrahmen", "Data frame", "Trame"), this);
  PrefixEdit = new QLineEdit(frameBox);
  SuffixEdit = new QLineEdit(frameBox);
  auto* frameGrid = new QGridLayout(frameBox);
  frameGrid->addWidget(new QLabel(Lang3("Prefix:", "Prefix:", "Préfixe"), frameBox), 0, 0);
  frameGrid->addWidget(PrefixEdit, 0, 1);
  frameGrid->addWidget(new QLabel(Lang3("Suffix:", "Suffix:", "Suffixe"), frameBox), 1, 0);
  frameGrid->addWidget(SuffixEdit, 1, 1);

  auto* exampleBox =
      new QGroupBox(Lang3("Formatbeispiele", "Format examples", "Exemples de format"), this);
  // A monospaced font keeps the digits of the two examples lined up in columns.
  const QFont mono(QStringLiteral("Courier New"));
  von = new QLabel(exampleBox);
  bis = new QLabel(exampleBox);
  von->setFont(mono);
  bis->setFont(mono);
  auto* exampleGrid = new QGridLayout(exampleBox);
  exampleGrid->addWidget(new QLabel(QStringLiteral("Min."), exampleBox), 0, 0);
  exampleGrid->addWidget(von, 0, 1);
  exampleGrid->addWidget(new QLabel(QStringLiteral("Max."), exampleBox), 1, 0);
  exampleGrid->addWidget(bis, 1, 1);
  exampleGrid->setColumnStretch(1, 1);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);

  auto* main = new QVBoxLayout(this);
  main->addWidget(formatBox);
  main->addWidget(frameBox);
  main->addWidget(exampleBox);
  main->addLayout(buttons);
  // Fixes the dialog to its layout's size hint, so it resizes as controls are enabled but the user
  // cannot drag it.
  main->setSizeConstraint(QLayout::SetFixedSize);

  // clicked fires only when the user activates a button, not on setChecked, so showEvent calls
  // KindChosen itself.
  for (uint8_t kind : {ffFixed, ffFloat, ffHex, ffBinary, ffExponential, ffUnformatted}) {
    connect(KindButton(kind), &QRadioButton::clicked, this, [this, kind] { KindChosen(kind); });
  }
  connect(Zero, &QCheckBox::toggled, this, [this](bool on) {
    // Only the leading-zero bit of Flags is touched; the kind bits stay as KindChosen left them.
    Flags = on ? Flags | ffNoLeadingZeros : Flags & ~ffNoLeadingZeros;
    DoBereich();
  });
  connect(cbPlus, &QCheckBox::toggled, this, &TFormatDlg::DoBereich);
  for (QSpinBox* spin : {VK, NK, fStellen}) {
    connect(spin, &QSpinBox::valueChanged, this, &TFormatDlg::DoBereich);
  }
  for (QLineEdit* edit : {PrefixEdit, SuffixEdit}) {
    connect(edit, &QLineEdit::textChanged, this, &TFormatDlg::DoBereich);
  }
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  (new TWheelGuard(this))->Guard(this);
}

// Returns nullptr for any value that is not a single listed kind; the callers here pass only
// listed kinds.
QRadioButton* TFormatDlg::KindButton(uint8_t kind) const {
  switch (kind) {
    case ffFixed: return FixedBtn;
    case ffFloat: return FloatBtn;
    case ffHex: return HexBtn;
    case ffBinary: return BinBtn;
    case ffExponential: return ExpBtn;
    case ffUnformatted: return UnformBtn;
    default: return nullptr;
  }
}

void TFormatDlg::KindChosen(uint8_t kind) {
  // Keeps the non-kind bits, such as the leading-zero bit, and replaces the kind bits with the
  // chosen one.
  Flags = (Flags & ~kKindBits) | kind;
  const bool fixed = kind == ffFixed;
  // Fixed uses the VK/NK pair; the unformatted kind uses no digit count; every other kind uses
  // fStellen.
  const bool digits = !fixed && kind != ffUnformatted;
  Zero->setEnabled(fixed);
  VK->setEnabled(fixed);
  NK->setEnabled(fixed);
  fStellen->setEnabled(digits);
  cbPlus->setEnabled(HasSignColumn(kind));
  DoBereich();
}

void TFormatDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Works from a copy, because KindChosen rewrites Flags; if several kind bits are set, each is
  // visited in turn and the last one visited stays chosen.
  const uint8_t flags = Flags;
  for (uint8_t kind : {ffFixed, ffFloat, ffHex, ffBinary, ffExponential, ffUnformatted}) {
    if (flags & kind) {
      KindButton(kind)->setChecked(true);
      KindChosen(kind);
    }
  }
  // Done after the kinds are chosen; the toggled handler then sets the same bit again, and
  // KindChosen kept it anyway.
  Zero->setChecked(flags & ffNoLeadingZeros);
  DoBereich();
}

void TFormatDlg::DoBereich() {
  const uint8_t kind = FormatKind(Flags);
  const int v = VK->value();
  const int n = NK->value();
  const int s = fStellen->value();
  QString low;
  QString high;
  // With VK 4, NK 2 and no suppression, fixed gives "0000,01" to "9999,99", or "0,01" as the
  // minimum when zeros are suppressed. With fStellen 4, float gives "0,001" to "9999", exponential
  // "0,001E-99" to "9,999E+99", and hex "0000" to "FFFF".
  switch (kind) {
    case ffFixed:
      low = (Flags & ffNoLeadingZeros) ? QStringLiteral("0") : QString(v, QLatin1Char('0'));
      high = QString(v, QLatin1Char('9'));
      if (n > 0) {
        low += QLatin1Char(',') + DigitsEndingIn(n, QLatin1Char('0'), QLatin1Char('1'));
        high += QLatin1Char(',') + QString(n, QLatin1Char('9'));
      }
      break;
    case ffFloat:
    case ffExponential:
      low = QStringLiteral("0,") + DigitsEndingIn(s - 1, QLatin1Char('0'), QLatin1Char('1'));
      if (kind == ffFloat) {
        high = QString(s, QLatin1Char('9'));
      } else {
        low += QStringLiteral("E-99");
        high = QStringLiteral("9,") + QString(s - 1, QLatin1Char('9')) + QStringLiteral("E+99");
      }
      break;
    case ffHex:
      low = QString(s, QLatin1Char('0'));
      high = QString(s, QLatin1Char('F'));
      break;
    case ffBinary:
      low = QString(s, QLatin1Char('0'));
      high = QString(s, QLatin1Char('1'));
      break;
    case ffUnformatted:
      low = high = QStringLiteral("\"String\"");
      break;
    // When Flags holds no listed kind, both examples show only the prefix and suffix.
    default:
      break;
  }
  // cbPlus is disabled for the other kinds but may still be checked, so the kind is tested as
  // well. For fixed, the example becomes "-0000,01" to "+9999,99".
  if (cbPlus->isChecked() && HasSignColumn(kind)) {
    low.prepend(QLatin1Char('-'));
    high.prepend(QLatin1Char('+'));
  }
  von->setText(PrefixEdit->text() + low + SuffixEdit->text());
  bis->setText(PrefixEdit->text() + high + SuffixEdit->text());
}

bool TFormatDlg::event(QEvent* event) {
  // When AnswerWhatsThis reports the event as handled, QDialog::event is skipped.
  return AnswerWhatsThis(event, kHelpContext) || QDialog::event(event);
}

void TFormatDlg::keyPressEvent(QKeyEvent* event) {
  // F1 opens the dialog's help topic and is not passed on to QDialog.
  if (event->key() == Qt::Key_F1) {
    ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool EditFormat(TFormat& format, const QString& caption) {
  TFormatDlg dlg;
  // An empty caption keeps the title "Format".
  if (!caption.isEmpty()) dlg.setWindowTitle(caption);
  dlg.Flags = format.Flags;
  const uint8_t kind = FormatKind(format.Flags);
  if (kind == ffFixed) {
    dlg.VK->setValue(format.Digits);
    dlg.NK->setValue(format.Decimals);
  } else if (kind != ffUnformatted && kind != 0) {
    dlg.fStellen->setValue(format.Digits);
  }
  dlg.PrefixEdit->setText(format.Prefix);
  dlg.SuffixEdit->setText(format.Suffix);
  dlg.cbPlus->setChecked(format.PlusSign);
  // On Cancel, format is not touched.
  if (dlg.exec() != QDialog::Accepted) return false;
  format.Flags = dlg.Flags;
  const uint8_t chosen = FormatKind(dlg.Flags);
  if (chosen == ffFixed) {
    format.Digits = dlg.VK->value();
    format.Decimals = dlg.NK->value();
  } else if (chosen != ffUnformatted && chosen != 0) {
    format.Digits = dlg.fStellen->value();
  }
  format.Prefix = dlg.PrefixEdit->text();
  format.Suffix = dlg.SuffixEdit->text();
  format.PlusSign = dlg.cbPlus->isChecked();
  return true;
}

namespace {

constexpr TColor kEmptyCustomColor = 0xFFFFFF;  // how the colour dialog shows an unused slot

// Slots 0 to 15 are named ColorA to ColorP.
QString CustomColorName(int i) { return QStringLiteral("Color") + QChar(u'A' + i); }

// name=value lines; names in any letter case, the first of a name wins. Slots without a
// readable value stay empty.
TCustomColors LoadCustomColors(const QString& fileName) {
  TCustomColors colors;
  colors.fill(kEmptyCustomColor);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return colors;
  std::array<bool, 16> seen{};
  for (const QString& line : FromAnsi(file.readAll()).split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString name = line.left(eq).trimmed();
    for (int i = 0; i < 16; ++i) {
      // seen marks a name at its first line even when that line's value is unreadable, so a later
      // line with the same name is ignored either way.
      if (seen[i] || name.compare(CustomColorName(i), Qt::CaseInsensitive) != 0) continue;
      seen[i] = true;
      bool ok = false;
      // The value is read as hex; "colora = ff00" puts 0xFF00 in slot 0.
      const uint value = line.mid(eq + 1).trimmed().toUInt(&ok, 16);
      if (ok) colors[i] = value;
    }
  }
  return colors;
}

bool SaveCustomColors(const QString& fileName, const TCustomColors& colors) {
  QString text;
  for (int i = 0; i < 16; ++i) {
    text += CustomColorName(i) + QLatin1Char('=') +
            QString::number(colors[i], 16).toUpper().rightJustified(6, QLatin1Char('0')) +
            QStringLiteral("\r\n");
  }
  // QSaveFile writes to a temporary file, and commit puts it in place only if every write
  // succeeded.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(ToAnsi(text));
  return file.commit();
}

}  // namespace

TColor PickColor(TColor color) {
  const QString fileName = SettingsFile(ExeDir, QStringLiteral("Colors.dat"));
  TCustomColors custom = LoadCustomColors(fileName);
  TColor chosen = color;
  // On cancel, the starting colour comes back and the custom colours are not saved.
  if (!ColorDialog(chosen, custom)) return color;
  // A failed save is reported, but the chosen colour is still returned.
  if (!SaveCustomColors(fileName, custom)) {
    MessageBox(Lang3("Die Datei %1 kann nicht erstellt werden.", "Cannot create file %1.",
                     "Impossible de créer le fichier %1.")
                   .arg(QDir::toNativeSeparators(fileName)),
               Lang3("Fehler", "Error", "Erreur"), TMsgType::Error, TMsgButtons::OK);
  }
  return chosen;
}
