/*
 * Turns the byte-list text typed into the sync and frame dialogs into bytes and shows them as a
 * hexadecimal preview. Both dialogs build on TBytePreviewDlg: AddEdit connects each edit's
 * textChanged to the virtual UpdatePreview. The subclass's UpdatePreview runs the edit text
 * through ParseByteList and HexPreview and passes the line to ShowPreview. The dialog ends with
 * done(1) for OK and done(2) for Cancel.
 */
#include "core/transfer_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "platform/codec.h"

namespace {

constexpr int kMaxEditLength = 200;
constexpr int kMaxPreviewLength = 255;

// Reads from i up to the next blank or the end and leaves i there. In "$0D $10" with i = 1 it
// returns "0D" and leaves i = 3. At a blank it returns an empty token.
QString Token(const QString& text, qsizetype& i) {
  const qsizetype start = i;
  while (i < text.size() && text[i] != QLatin1Char(' ')) ++i;
  return text.mid(start, i - start);
}

// The help text's sample of each token form: a quoted word, the decimal 127 and two hex bytes,
// then the closing sentence after an empty line.
QString ExampleLines(const char* word, const char* closing) {
  return QStringLiteral("\n\"%1\"\n127\n$0D $10\n\n%2")
      .arg(QString::fromUtf8(word), QString::fromUtf8(closing));
}

}  // namespace

QLineEdit* TBytePreviewDlg::AddEdit(QBoxLayout* layout) {
  auto* edit = new QLineEdit(this);
  edit->setMaxLength(kMaxEditLength);
  layout->addWidget(edit);
  // Every keystroke rebuilds the whole preview through the subclass's UpdatePreview.
  connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  return edit;
}

// Cancel ends with 2, as the program expects.
void TBytePreviewDlg::AddPreviewAndButtons(QBoxLayout* layout, const QString& caption,
                                           const QString& help) {
  layout->addWidget(new QLabel(caption, this));
  PreviewMemo = new QPlainTextEdit(this);
  PreviewMemo->setReadOnly(true);
  PreviewMemo->setFixedHeight(40);
  layout->addWidget(PreviewMemo);
  HelpLabel = new QLabel(help, this);
  layout->addWidget(HelpLabel);
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), this);
  // Keeps a focused Cancel from becoming the button that Enter presses, so Enter stays with the
  // default OK.
  CancelBtn->setAutoDefault(false);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  layout->addLayout(row);
}

void TBytePreviewDlg::ShowPreview(const QString& line) {
  // A hex preview takes three characters per byte. An edit full of "1 1 1 …" gives 100 bytes and
  // 300 characters, cut here to the first 85 bytes.
  PreviewMemo->setPlainText(line.left(kMaxPreviewLength));
}

uint8_t HexByteToInt(const QString& token) {
  int value = 0;
  int digits = 0;
  for (QChar c : token) {
    // isDigit also accepts digits of other scripts, so the code < 128 test keeps only ASCII 0–9.
    const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                  : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10
                  : c >= QLatin1Char('a') && c <= QLatin1Char('f') ? c.unicode() - 'a' + 10
                                                                   : -1;
    if (d < 0) continue;
    value = value * 16 + d;
    // Only the first two digits count: "1FF" gives 0x1F, and "G" gives 0.
    if (++digits == 2) break;
  }
  return static_cast<uint8_t>(value);
}

uint8_t DecByteToInt(const QString& token) {
  int value = 0;
  for (QChar c : token) {
    // Other characters are skipped, so "1a2" reads as 12.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
    value = value * 10 + (c.unicode() - '0');
    // This also keeps value from overflowing on a long token. "256" gives 0.
    if (value > 255) return 0;  // stays above 255 whatever digits follow
  }
  return static_cast<uint8_t>(value);
}

QByteArray ParseByteList(const QString& text) {
  QByteArray bytes;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == QLatin1Char(' ')) {
      ++i;
    } else if (c == QLatin1Char('"')) {
      for (++i; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
        bytes.append(static_cast<char>(AnsiCode(text[i])));
      }
      // If the mark is missing, i ends one past the size and the loop still stops. A character
      // right after the mark starts a new token without a blank: "\"A\"5" gives 'A' and 5.
      ++i;  // past the closing mark
    } else if (c == QLatin1Char('$')) {
      ++i;
      // A lone "$" yields an empty token and so a 0 byte.
      bytes.append(static_cast<char>(HexByteToInt(Token(text, i))));
    } else {
      // The token starts at c, which is neither a blank nor a mark, so every such token adds
      // exactly one byte.
      bytes.append(static_cast<char>(DecByteToInt(Token(text, i))));
    }
  }
  return bytes;
}

QString HexPreview(const QByteArray& bytes) {
  QString line;
  for (char b : bytes) {
    // Each byte is printed two digits wide in base 16 with a '0' fill, then upper-cased: 13 gives
    // " 0D". No bytes give an empty line.
    line += QStringLiteral(" %1").arg(static_cast<uint8_t>(b), 2, 16, QLatin1Char('0')).toUpper();
  }
  return line;
}

TSync_Dlg::TSync_Dlg(QWidget* parent) : TBytePreviewDlg(parent) {
  setWindowTitle(Lang3("Synchronzeichen definieren", "Define sync. bytes",
                       "Definir octets sync."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Lang3("Definition der Synchronzeichenkette::",
                                     "Sync. bytes definition:", "Définition octets sync.:"),
                               this));
  SynchronEdit = AddEdit(layout);
  // Language 1 picks the English text, 2 the French, and any other value the German.
  const QString help =
      Language == 1
          ? QStringLiteral("When the sync. bytes are recognised\npreviously received data is "
                           "being\ninterpreted immediately.\n\nEnter the sync. bytes in the "
                           "folling format:") +
                ExampleLines("Hello", "Separate values with SPACE.")
      : Language == 2
          ? QStringLiteral("Lorsque les octets de sync. sont reconnus\nles données préalablement "
                           "reçues\nseront immédiatement interprétées.\n\nEntrez les octets de "
                           "sync. aux formats suivants:") +
                ExampleLines("Hello", "Séparez les valeur avec un ESPACE.")
          : QStringLiteral("Sobald die Synchronzeichenkette empfangen wird,\nwerden die zuvor "
                           "empfangenen Zeichen interpretiert.\n\nSie können verwenden:") +
                ExampleLines("HALLO", "Trennen Sie Werte mit Leerzeichen.");
  AddPreviewAndButtons(layout,
                       Lang3("Synchronzeichen (HEX):", "Preview sync. bytes [HEX]",
                             "Vue-préliminaire octets sync. [HEX]"),
                       help);
}

void TSync_Dlg::UpdatePreview() { ShowPreview(HexPreview(ParseByteList(SynchronEdit->text()))); }

TFrame_Dlg::TFrame_Dlg(QWidget* parent) : TBytePreviewDlg(parent) {
  setWindowTitle(Lang3("Übertragung einrahmen", "Frame parameters", "Paramètres trame"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Lang3("Präfix (wird vor dem Wert gesendet)",
                                     "Prefix (send before data)",
                                     "Préfixe (envoyé avant la donnée)"),
                               this));
  PrefixEdit = AddEdit(layout);
  layout->addWidget(new QLabel(Lang3("Suffix (wird nach dem Wert gesendet)",
                                     "Suffix (send after data)",
                                     "Suffixe (envoyé après la donnée)"),
                               this));
  SuffixEdit = AddEdit(layout);
  const QString help =
      Language == 1 ? QStringLiteral("Enter Prefix and Suffix in the following format:") +
                          ExampleLines("Hello", "Separate values with SPACE.")
      : Language == 2
          ? QStringLiteral("Saisissez le Préfixe et le Suffixe aux formats suivants:") +
                ExampleLines("Hello", "Séparez les valeurs avec un ESPACE.")
          : QStringLiteral("Für Pre-/Suffix können Sie verwenden:") +
                ExampleLines("HALLO", "Trennen Sie Werte mit Leerzeichen.");
  AddPreviewAndButtons(
      layout, Lang3("Übertragungsvorschau (HEX):", "Preview [HEX]", "Vue-péliminaire [HEX]"),
      help);
}

void TFrame_Dlg::UpdatePreview() {
  // Prefix, placeholder and suffix share ShowPreview's 255-character cut, so a long prefix can
  // push the suffix out of the preview.
  ShowPreview(HexPreview(ParseByteList(PrefixEdit->text())) +
              Lang3(" <Wert>", " <Data>", " <Donnée>") +
              HexPreview(ParseByteList(SuffixEdit->text())));
}
