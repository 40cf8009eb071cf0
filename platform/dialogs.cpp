/*
 * Every public entry point fills a TDialogRequest and hands it to Ask. Ask gives the request to
 * the installed dialog hook when there is one, and otherwise shows the matching Qt dialog and
 * turns the user's choice into a TDialogAnswer with the Windows result numbers. Each real dialog
 * runs through Exec, so the box-wait hook gets its turn inside the box's own event loop. Both
 * hooks sit in function-local statics and are replaced through SetDialogHook and SetBoxWaitHook.
 * File boxes also get a proxy model that rewrites sizes and dates, and name, size, type and date
 * columns fitted to their texts.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <QWhatsThis>

#include "platform/colors.h"

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; it stays empty until SetDialogHook installs one.
TDialogHook& Hook() {
  static TDialogHook hook;
  return hook;
}

TBoxWaitHook& WaitHook() {
  static TBoxWaitHook hook;
  return hook;
}

// Runs the box modally, with the box-wait hook inside its event loop until it has its answer.
int Exec(QDialog& box) {
  bool open = true;
  // finished fires however the box ends, accepted or rejected; open then turns false, which is the
  // running wait hook's sign to return.
  QObject::connect(&box, &QDialog::finished, &box, [&open] { open = false; });
  // A zero-delay timer fires only once exec() has started the box's event loop, so the hook runs
  // inside that loop. A box that has already finished by then skips the hook, because open is
  // false. Because the timer has the box as its context, it is dropped if the box goes first.
  QTimer::singleShot(0, &box, [&open] {
    if (open && WaitHook()) WaitHook()(open);
  });
  return box.exec();
}

// A Yes/No box has no way out but its buttons, as on Windows: Escape and closing do nothing.
class TMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // Set to false only for Yes/No boxes; Escape and the window's close button are then ignored, so
  // one of the two buttons must answer.
  bool Closable = true;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!Closable && e->key() == Qt::Key_Escape) return;
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (Closable)
      QMessageBox::closeEvent(e);
    else
      e->ignore();
  }
};

int ShowMessageBox(const TDialogRequest& r) {
  TMessageBox box(QApplication::activeWindow());
  // A box has a title and a close button only: the window manager adds minimise and maximise
  // buttons unless the window says which buttons it has.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  box.setWindowTitle(r.Caption);
  box.setText(r.Text);
  switch (r.Type) {
    case TMsgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgType::Error: box.setIcon(QMessageBox::Critical); break;
    case TMsgType::Information: box.setIcon(QMessageBox::Information); break;
    case TMsgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgType::Custom: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (r.Buttons) {
    case TMsgButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case TMsgButtons::OKCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case TMsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case TMsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // Escape answers Cancel where there is one and OK in a box with OK alone.
  if (r.Buttons == TMsgButtons::OK)
    box.setEscapeButton(QMessageBox::Ok);
  else if (r.Buttons == TMsgButtons::YesNo)
    box.Closable = false;
  else
    box.setEscapeButton(QMessageBox::Cancel);
  Exec(box);
  // Only the standard buttons set above can come back here. Any other value falls to the default
  // case.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel, or a box rejected without an answer (the program's end rejects every box still
    // open), which in a Yes/No box is no No either.
    default: return IDCANCEL;
  }
}

// The file list's size, type and date columns as wide as their headings and texts need, the
// name column taking the rest, in the user's language and font.
void FitFileColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return;  // a dialog of the desktop's own
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  // Column 0 holds the names. Stretch for the last section is turned off; otherwise the date
  // column, as the last one, would take the spare width instead of the name column.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < header->count(); ++c)
    header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

// The file list's sizes and dates in the locale the program speaks (Qt's default), which Qt's
// file model writes in the system's.
class TFileColumnsInLocale : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Only the display text of valid indices over a QFileSystemModel changes. Sizes of folders, the
  // type column, every other role and any other source model pass through unchanged.
  QVariant data(const QModelIndex& index, int role) const override {
    // qobject_cast yields null when the source is some other model, and every request is then
    // passed through.
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const QModelIndex source = mapToSource(index);
    if (role == Qt::DisplayRole && files && source.isValid()) {
      if (index.column() == kSize && !files->isDir(source))
        return QLocale().formattedDataSize(files->size(source));
      if (index.column() == kDate)
        return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr int kSize = 1, kDate = 3;  // the file model's columns
};

TDialogAnswer ShowFileDialog(const TDialogRequest& r) {
  QFileDialog dialog(QApplication::activeWindow(), r.Caption, r.InitialDir, ToQtFilter(r.Filter));
  // The dialog is the proxy's parent and deletes it. FitFileColumns runs after this, on the list
  // that shows the proxy's columns.
  dialog.setProxyModel(new TFileColumnsInLocale(&dialog));
  FitFileColumns(dialog);
  bool save = r.Kind == TDialogKind::SaveFile;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // ExistingFile lets the open box accept only a file that is there; AnyFile lets the save box
  // accept a new name.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The callers ask before overwriting where they need to.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!r.Value.isEmpty()) dialog.selectFile(r.Value);
  TDialogAnswer answer;
  // Result keeps TDialogAnswer's default IDCANCEL unless the box was accepted with a file. Only
  // the first selected file is returned.
  if (Exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    answer.Result = IDOK;
    answer.Value = dialog.selectedFiles().first();
  }
  return answer;
}

TDialogAnswer ShowInputQuery(const TDialogRequest& r) {
  QInputDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(r.Caption);
  dialog.setLabelText(r.Text);
  dialog.setTextValue(r.Value);
  TDialogAnswer answer;
  if (Exec(dialog) == QDialog::Accepted) {
    answer.Result = IDOK;
    answer.Value = dialog.textValue();
  }
  return answer;
}

// QColorDialog's custom colours are 16 process-wide slots. They are loaded from the request before
// the box is shown and read back afterwards, even on cancel. Color is set only on OK.
TDialogAnswer ShowColorDialog(const TDialogRequest& r) {
  for (int i = 0; i < 16; ++i)
    QColorDialog::setCustomColor(i, ToQColor(r.CustomColors[size_t(i)]));
  QColorDialog dialog(ToQColor(r.Color), QApplication::activeWindow());
  TDialogAnswer answer;
  if (Exec(dialog) == QDialog::Accepted) {
    answer.Result = IDOK;
    answer.Color = ToTColor(dialog.selectedColor());
  }
  for (int i = 0; i < 16; ++i)
    answer.CustomColors[size_t(i)] = ToTColor(QColorDialog::customColor(i));
  return answer;
}

// With a hook installed, no real dialog is ever shown and the hook's answer is returned as it is.
// A message answer carries only its Result; Value, Color and CustomColors stay empty.
TDialogAnswer Ask(const TDialogRequest& r) {
  if (Hook()) return Hook()(r);
  switch (r.Kind) {
    case TDialogKind::Message: return {ShowMessageBox(r), {}, 0, {}};
    case TDialogKind::OpenFile:
    case TDialogKind::SaveFile: return ShowFileDialog(r);
    case TDialogKind::InputQuery: return ShowInputQuery(r);
    case TDialogKind::Color: return ShowColorDialog(r);
  }
  // Reached only for a Kind outside the enumerators listed above; the default answer is IDCANCEL.
  return {};
}

QString AskFile(TDialogKind kind, const QString& title, const QString& filter,
                const QString& defaultExt, const QString& initialDir, const QString& fileName) {
  TDialogRequest r;
  r.Kind = kind;
  r.Caption = title;
  r.Filter = filter;
  r.DefaultExt = defaultExt;
  r.InitialDir = initialDir;
  r.Value = fileName;
  TDialogAnswer a = Ask(r);
  // A path that comes back empty counts as a cancel, so callers can test for emptiness alone.
  if (a.Result != IDOK || a.Value.isEmpty()) return QString();
  // Example with defaultExt "txt": "/home/u/notes" becomes "/home/u/notes.txt", while
  // "/home/u/notes.md" is returned unchanged. The open box never appends anything.
  if (kind == TDialogKind::SaveFile && !defaultExt.isEmpty() &&
      QFileInfo(a.Value).suffix().isEmpty())
    return a.Value + u'.' + defaultExt;
  return a.Value;
}

}  // namespace

// The returned hook lets a caller put the earlier one back after a scoped replacement.
TDialogHook SetDialogHook(TDialogHook hook) { return std::exchange(Hook(), std::move(hook)); }

TBoxWaitHook SetBoxWaitHook(TBoxWaitHook hook) {
  return std::exchange(WaitHook(), std::move(hook));
}

int MessageBox(const QString& text, const QString& caption, TMsgType type, TMsgButtons buttons) {
  TDialogRequest r;
  r.Kind = TDialogKind::Message;
  r.Caption = caption;
  r.Text = text;
  r.Type = type;
  r.Buttons = buttons;
  return Ask(r).Result;
}

// Every answer other than Yes gives false, including the IDCANCEL of a box rejected when the
// program ends.
bool Question(const QString& text, const QString& caption) {
  return MessageBox(text, caption, TMsgType::Confirmation, TMsgButtons::YesNo) == IDYES;
}

QString OpenFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       const QString& initialDir, const QString& fileName) {
  return AskFile(TDialogKind::OpenFile, title, filter, defaultExt, initialDir, fileName);
}

QString SaveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       const QString& initialDir, const QString& fileName) {
  return AskFile(TDialogKind::SaveFile, title, filter, defaultExt, initialDir, fileName);
}

// value is both the preset text and the output; it is overwritten only on OK.
bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  TDialogRequest r;
  r.Kind = TDialogKind::InputQuery;
  r.Caption = caption;
  r.Text = prompt;
  r.Value = value;
  TDialogAnswer a = Ask(r);
  if (a.Result != IDOK) return false;
  value = a.Value;
  return true;
}

// On cancel neither argument changes, even though the answer carries the custom slots as they were
// left.
bool ColorDialog(TColor& color, TCustomColors& customColors) {
  TDialogRequest r;
  r.Kind = TDialogKind::Color;
  r.Color = color;
  r.CustomColors = customColors;
  TDialogAnswer a = Ask(r);
  if (a.Result != IDOK) return false;
  color = a.Color;
  customColors = a.CustomColors;
  return true;
}

// Example: "Text (*.txt)|*.txt;*.text|All|*" splits into four parts. The description "Text
// (*.txt)" loses its trailing "(*.txt)", and the patterns become "*.txt *.text". The result is
// "Text (*.txt *.text);;All (*)". A trailing description with no pattern part is dropped by the i
// + 1 bound.
QString ToQtFilter(const QString& windowsFilter) {
  // Strips one trailing parenthesised group and the spaces around it, so the pattern list is not
  // shown twice once the real patterns are appended.
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const QStringList parts = windowsFilter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailingPatterns);
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    filters << description + QStringLiteral(" (") + patterns.simplified() + u')';
  }
  return filters.join(QStringLiteral(";;"));
}

bool AnswerWhatsThis(QEvent* event, const std::function<void()>& help) {
  if (event->type() != QEvent::EnterWhatsThisMode) return false;
  // The mode is left first, so that the next click is an ordinary click and not a What's-This
  // query.
  QWhatsThis::leaveWhatsThisMode();
  help();
  return true;
}
