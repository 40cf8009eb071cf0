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

QString Token(const QString& text, qsizetype& i) {
  const qsizetype start = i;
  while (i < text.size() && text[i] != QLatin1Char(' ')) ++i;
  return text.mid(start, i - start);
}

QString ExampleLines(const char* word, const char* closing) {
  return QStringLiteral("\n\"%1\"\n127\n$0D $10\n\n%2")
      .arg(QString::fromUtf8(word), QString::fromUtf8(closing));
}

QLineEdit* MakeEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(kMaxEditLength);
  return edit;
}

QPlainTextEdit* MakePreview(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setReadOnly(true);
  memo->setFixedHeight(40);
  return memo;
}

// The OK and Cancel row shared by both dialogs; Cancel ends with 2, as the program expects.
QHBoxLayout* MakeButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("&OK"), dialog);
  ok->setDefault(true);
  cancel = new QPushButton(Lang3("&Abbrechen", "&Cancel", "&Annuler"), dialog);
  cancel->setAutoDefault(false);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

uint8_t HexByteToInt(const QString& token) {
  int value = 0;
  int digits = 0;
  for (QChar c : token) {
    const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                  : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10
                  : c >= QLatin1Char('a') && c <= QLatin1Char('f') ? c.unicode() - 'a' + 10
                                                                   : -1;
    if (d < 0) continue;
    value = value * 16 + d;
    if (++digits == 2) break;
  }
  return static_cast<uint8_t>(value);
}

uint8_t DecByteToInt(const QString& token) {
  int value = 0;
  for (QChar c : token) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
    value = value * 10 + (c.unicode() - '0');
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
      ++i;  // past the closing mark
    } else if (c == QLatin1Char('$')) {
      ++i;
      bytes.append(static_cast<char>(HexByteToInt(Token(text, i))));
    } else {
      bytes.append(static_cast<char>(DecByteToInt(Token(text, i))));
    }
  }
  return bytes;
}

QString HexPreview(const QByteArray& bytes) {
  QString line;
  for (char b : bytes) {
    line += QStringLiteral(" %1").arg(static_cast<uint8_t>(b), 2, 16, QLatin1Char('0')).toUpper();
  }
  return line;
}

TSync_Dlg::TSync_Dlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Lang3("Synchronzeichen definieren", "Define sync. bytes",
                       "Definir octets sync."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Lang3("Definition der Synchronzeichenkette::",
                                     "Sync. bytes definition:", "Définition octets sync.:"),
                               this));
  SynchronEdit = MakeEdit(this);
  layout->addWidget(SynchronEdit);
  layout->addWidget(new QLabel(Lang3("Synchronzeichen (HEX):", "Preview sync. bytes [HEX]",
                                     "Vue-préliminaire octets sync. [HEX]"),
                               this));
  PreviewMemo = MakePreview(this);
  layout->addWidget(PreviewMemo);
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
  HelpLabel = new QLabel(help, this);
  layout->addWidget(HelpLabel);
  layout->addLayout(MakeButtons(this, OKBtn, CancelBtn));
  connect(SynchronEdit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
}

void TSync_Dlg::UpdatePreview() {
  const QString line = HexPreview(ParseByteList(SynchronEdit->text()));
  PreviewMemo->setPlainText(line.left(kMaxPreviewLength));
}

void TSync_Dlg::reject() { done(2); }

TFrame_Dlg::TFrame_Dlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Lang3("Übertragung einrahmen", "Frame parameters", "Paramètres trame"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Lang3("Präfix (wird vor dem Wert gesendet)",
                                     "Prefix (send before data)",
                                     "Préfixe (envoyé avant la donnée)"),
                               this));
  PrefixEdit = MakeEdit(this);
  layout->addWidget(PrefixEdit);
  layout->addWidget(new QLabel(Lang3("Suffix (wird nach dem Wert gesendet)",
                                     "Suffix (send after data)",
                                     "Suffixe (envoyé après la donnée)"),
                               this));
  SuffixEdit = MakeEdit(this);
  layout->addWidget(SuffixEdit);
  layout->addWidget(
      new QLabel(Lang3("Übertragungsvorschau (HEX):", "Preview [HEX]", "Vue-péliminaire [HEX]"),
                 this));
  PreviewMemo = MakePreview(this);
  layout->addWidget(PreviewMemo);
  const QString help =
      Language == 1 ? QStringLiteral("Enter Prefix and Suffix in the following format:") +
                          ExampleLines("Hello", "Separate values with SPACE.")
      : Language == 2
          ? QStringLiteral("Saisissez le Préfixe et le Suffixe aux formats suivants:") +
                ExampleLines("Hello", "Séparez les valeurs avec un ESPACE.")
          : QStringLiteral("Für Pre-/Suffix können Sie verwenden:") +
                ExampleLines("HALLO", "Trennen Sie Werte mit Leerzeichen.");
  HelpLabel = new QLabel(help, this);
  layout->addWidget(HelpLabel);
  layout->addLayout(MakeButtons(this, OKBtn, CancelBtn));
  for (QLineEdit* edit : {PrefixEdit, SuffixEdit}) {
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  }
}

void TFrame_Dlg::UpdatePreview() {
  const QString line = HexPreview(ParseByteList(PrefixEdit->text())) +
                       Lang3(" <Wert>", " <Data>", " <Donnée>") +
                       HexPreview(ParseByteList(SuffixEdit->text()));
  PreviewMemo->setPlainText(line.left(kMaxPreviewLength));
}

void TFrame_Dlg::reject() { done(2); }
