/*
 * Runs a slide projector element and the dialog that edits its list of picture files. The element
 * keeps the list, the 1-based index of the picture shown and the decoded image. SetPictureIndex
 * loads that picture and resizes the element to the picture's aspect ratio, and Paint stretches it
 * into the frame. EditProperties hands a copy of the list to TProjektor_Dlg and takes it back only
 * when the dialog returns 1, then reloads the current picture. In the dialog, grid row 0 holds the
 * column titles, so grid row n shows picture n; each list change rebuilds the grid before the
 * selection and buttons are restored.
 */
#include "panel_instruments/projector.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel_instruments/dialog_foot.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// The picture in the file, or a null image when it is missing or does not decode.
QImage LoadPicture(const QString& name) {
  // FindDataFile resolves the stored name; anything that is not an existing regular file gives a
  // null image before a reader is opened.
  const QString path = FindDataFile(name);
  if (!QFileInfo(path).isFile()) return {};
  QImageReader reader(path);
  // read() gives a null image when decoding fails, so callers only need to test isNull.
  return reader.read();
}

}  // namespace

// ---- element ----

void TProjektor::Create() {
  TFP_Element::Create();
  HintergrundVonFrontplatte = true;
  HintergrundFarbe = FrontplattenFarbe;
  SetDefaultHint({"Projektor", "Projector", "Projecteur"});
  Hotkeys.clear();
  setMinimumSize(16, 16);
  // The element starts with the front panel's colour as background, no hotkeys and a 128 x 96 size
  // at its current position; 16 x 16 is the smallest size it can be given.
  SetBounds(Left(), Top(), 128, 96);
}

void TProjektor::SetPictureIndex(int32_t value) {
  // Equal indexes return at once, which is why EditProperties sets the index to -1 before
  // reloading.
  if (value == FPictureIndex) return;
  // Too large values are clamped to the last picture, so 7 with three pictures becomes 3; zero and
  // negative values are kept as they are and show nothing.
  if (value > Pictures.size()) {
    value = int32_t(Pictures.size());
    if (FPictureIndex == value) return;
  }
  FPictureIndex = value;
  FImage = value > 0 ? LoadPicture(Pictures[value - 1]) : QImage();
  if (!FImage.isNull() && FImage.height() > 0) {
    // The width follows the picture's aspect at the current height: a 640 x 480 picture at height
    // 96 gives 640 / 480 * 96 = 128, and never less than 16.
    const auto w = int32_t(std::lround(double(FImage.width()) / FImage.height() * height()));
    SetBounds(Left(), Top(), std::max(16, w), height());
  }
  update();
}

void TProjektor::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  const TRect inner{f, f, width() - f, height() - f};
  // A loaded picture fills the area inside the frame. Without one, the area is outlined with a
  // dotted pen, black while the panel is edited and in the panel colour otherwise; a transparent
  // element outside editing draws nothing.
  if (!FImage.isNull()) {
    canvas.StretchDraw(inner, FImage);
  } else if (userEdit || !BisteTransparent) {
    canvas.Pen = {userEdit ? clBlack : FrontplattenFarbe, 0, psDot};
    canvas.Brush.Style = BisteTransparent ? bsClear : bsSolid;
    canvas.Brush.Color = HintergrundFarbe;
    canvas.Rectangle(inner);
  }
}

void TProjektor::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  // The count is written as the last index, so an empty list is stored as -1 and ReadFromStream
  // reads names 0 to last.
  writer.WriteInteger(int32_t(Pictures.size()) - 1);
  for (const QString& name : Pictures) writer.WriteString(name);
}

void TProjektor::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int32_t w = reader.ReadInteger();
  const int32_t h = reader.ReadInteger();
  const int32_t last = reader.ReadInteger();
  // Each name takes at least two bytes: a count beyond what is left is a damaged record.
  if (w < 0 || h < 0 || last < -1 || int64_t(last + 1) * 2 > reader.Remaining())
    throw EReadError();
  QStringList names;
  for (int32_t i = 0; i <= last; ++i) names << reader.ReadString();
  SetBounds(Left(), Top(), w, h);
  // The names are kept as stored; where each file is found is looked up when it is shown.
  Pictures = names;
  // Reading always resets to no picture shown, and the element's size comes from the record rather
  // than from a picture.
  FPictureIndex = 0;
  FImage = QImage();
}

int32_t TProjektor::EditProperties() {
  TProjektor_Dlg dialog(this);
  dialog.Pictures = Pictures;
  dialog.cb_Editierbar->setChecked(ZurLaufzeitEinstellbar);
  dialog.cb_Editierbar->setVisible(userEdit);
  dialog.HintEdit->setText(Hint);
  dialog.setWindowTitle(ShownHint());
  const int32_t result = dialog.exec();
  // Only result 1 applies the dialog; otherwise the hint, the run-time option and the list stay as
  // they were.
  if (result == 1) {
    Hint = dialog.HintEdit->text();
    ZurLaufzeitEinstellbar = dialog.cb_Editierbar->isChecked();
    Pictures = dialog.Pictures;
  }
  const int32_t previous = FPictureIndex;
  // Setting -1 first gets past the equality early return, so the current index is reloaded from
  // the list, which may have changed, and is clamped if pictures were removed.
  FPictureIndex = -1;
  SetPictureIndex(previous);
  return result;
}

// ---- picture-list dialog ----

TProjektor_Dlg::TProjektor_Dlg(QWidget* parent) : QDialog(parent) {
  // The German texts are the defaults; SetLanguage replaces them for English or French.
  setWindowTitle(QStringLiteral("Projektor"));
  GroupBox3 = new QGroupBox(QStringLiteral("Bildermagazin"), this);
  AddBtn = new QPushButton(QStringLiteral("Bild hin&zufügen"), GroupBox3);
  DelBtn = new QPushButton(QStringLiteral("Bild &löschen"), GroupBox3);
  UpBtn = new QPushButton(QStringLiteral("Bild nach oben"), GroupBox3);
  DownBtn = new QPushButton(QStringLiteral("Bild nach unten"), GroupBox3);
  Grid = new QTableWidget(GroupBox3);
  // Column 0 shows the picture number and column 1 the file name; because the headers are hidden,
  // table row 0 serves as the title row.
  Grid->setColumnCount(2);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(16);
  Grid->setColumnWidth(0, 32);
  Grid->setColumnWidth(1, 119);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GroupBox1 = new QGroupBox(QStringLiteral("Vorschau"), this);
  Image1 = new QLabel(GroupBox1);
  Image1->setScaledContents(true);
  Image1->setMinimumSize(160, 120);
  // TDialogFoot builds the shared hint edit, run-time check box and OK/Cancel buttons; the dialog
  // keeps pointers to them and places the hint box and buttons below the picture tray.
  const TDialogFoot foot(*this);
  HintEdit = foot.HintEdit;
  cb_Editierbar = foot.Editable;
  OKBtn = foot.Ok;
  CancelBtn = foot.Cancel;

  auto* tray = new QGridLayout(GroupBox3);
  tray->addWidget(Grid, 0, 0, 5, 1);
  tray->addWidget(AddBtn, 0, 1);
  tray->addWidget(DelBtn, 1, 1);
  tray->addWidget(UpBtn, 2, 1);
  tray->addWidget(DownBtn, 3, 1);
  (new QVBoxLayout(GroupBox1))->addWidget(Image1);
  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox3, 1);
  top->addWidget(GroupBox1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(foot.HintBox);
  all->addLayout(foot.Buttons);

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
  connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
  // A click shows that row's picture and then re-evaluates which buttons apply.
  connect(Grid, &QTableWidget::cellClicked, this, [this](int row) {
    GridSelectCell(row);
    UpdateButtons();
  });
  // The title bar help button exists only when the program is not running stand-alone.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  SetLanguage();
}

void TProjektor_Dlg::SetLanguage() {
  // Language 1 is English and 2 is French; any other value keeps the German texts set in the
  // constructor.
  if (Language != 1 && Language != 2) return;
  const bool en = Language == 1;
  auto pick = [en](const char* e, const char* f) { return QString::fromUtf8(en ? e : f); };
  setWindowTitle(pick("Slide projector", "Projecteur images"));
  GroupBox1->setTitle(pick("Preview", "Vue préliminaire"));
  GroupBox3->setTitle(pick("Slide tray", "Edition projecteur"));
  DelBtn->setText(pick("&Delete slide", "&Effacer image"));
  AddBtn->setText(pick("&Add slide", "&Ajouter image"));
  UpBtn->setText(pick("Slide &up", "&Monter image"));
  DownBtn->setText(pick("Slide &down", "&Descendre image"));
}

int TProjektor_Dlg::exec() {
  // The grid is filled from Pictures just before the modal loop, because the caller sets Pictures
  // after construction.
  FormShow();
  return QDialog::exec();
}

int32_t TProjektor_Dlg::SelectedRow() const { return Grid->currentRow(); }

void TProjektor_Dlg::SelectRow(int32_t row) {
  // Row 0 is the title row and is never selected; a row out of range leaves the selection as it
  // was.
  if (row >= 1 && row < Grid->rowCount()) Grid->selectRow(row);
}

void TProjektor_Dlg::ShowPicture(int32_t row) {
  // Grid row n maps to Pictures[n - 1]; any other row clears the preview.
  const QImage image = row >= 1 && row <= Pictures.size() ? LoadPicture(Pictures[row - 1]) : QImage();
  Image1->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TProjektor_Dlg::FormShow() {
  RefreshGrid();
  SelectRow(1);
  ShowPicture(1);
  UpdateButtons();
}

void TProjektor_Dlg::RefreshGrid() {
  // The selection is read before clearContents and restored at the end of the rebuild.
  const int32_t selected = SelectedRow();
  // The preview is hidden while the list is empty.
  Image1->setVisible(!Pictures.isEmpty());
  Grid->clearContents();
  // There is one title row plus one row per picture; an empty list still gets a second row, for
  // the note that no slides are loaded.
  Grid->setRowCount(Pictures.isEmpty() ? 2 : int32_t(Pictures.size()) + 1);
  auto cell = [this](int row, int column, const QString& text) {
    Grid->setItem(row, column, new QTableWidgetItem(text));
  };
  cell(0, 0, Lang3("Bild", "Slide", "Image"));
  cell(0, 1, Lang3("Datei", "File", "Fichier"));
  if (Pictures.isEmpty()) {
    cell(1, 0, QString());
    cell(1, 1, Lang3("keine Bilder geladen", "No slides loaded", "Aucune image chargée"));
  }
  for (int32_t i = 0; i < Pictures.size(); ++i) {
    cell(i + 1, 0, QString::number(i + 1));
    // Only the file name is shown, in lower case; the full stored name stays in Pictures.
    cell(i + 1, 1, ExtractFileName(Pictures[i]).toLower());
  }
  SelectRow(selected);
  UpdateButtons();
}

void TProjektor_Dlg::UpdateButtons() {
  const int32_t row = SelectedRow();
  // Delete is enabled whenever there are pictures, even with no row selected, because DelBtnClick
  // checks the row itself. Up needs a row below the first picture, and Down a row above the last.
  DelBtn->setEnabled(!Pictures.isEmpty());
  UpBtn->setEnabled(row > 1);
  DownBtn->setEnabled(row >= 1 && row < Pictures.size());
}

void TProjektor_Dlg::AddBtnClick() {
  // The filter is written as description|patterns; an empty result means the file dialog was
  // cancelled.
  const QString file = OpenFileDialog(
      windowTitle(), QStringLiteral("Bilder (*.bmp;*.jpg;*.jpeg;*.png;*.gif)|*.bmp;*.jpg;*.jpeg;*.png;*.gif"),
      QString(), QString());
  if (file.isEmpty()) return;
  Pictures << file;
  RefreshGrid();
  // The new picture is last, so its row number equals the new list size.
  SelectRow(int32_t(Pictures.size()));
  ShowPicture(int32_t(Pictures.size()));
  UpdateButtons();
}

void TProjektor_Dlg::DelBtnClick() {
  const int32_t row = SelectedRow();
  if (row < 1 || Pictures.isEmpty() || row > Pictures.size()) return;
  Pictures.removeAt(row - 1);
  RefreshGrid();
  // The row that took the deleted picture's place is selected, or else the new last row: deleting
  // row 3 of 3 selects row 2.
  SelectRow(std::min<int32_t>(row, int32_t(Pictures.size())));
  ShowPicture(SelectedRow());
  UpdateButtons();
}

void TProjektor_Dlg::UpBtnClick() {
  const int32_t row = SelectedRow();
  if (row <= 1 || row > Pictures.size()) return;
  // Row r holds Pictures[r - 1], so moving up swaps it with Pictures[r - 2] and the selection
  // follows to row r - 1. The preview keeps showing the moved picture.
  Pictures.swapItemsAt(row - 1, row - 2);
  RefreshGrid();
  SelectRow(row - 1);
  UpdateButtons();
}

void TProjektor_Dlg::DownBtnClick() {
  const int32_t row = SelectedRow();
  if (row < 1 || row >= Pictures.size()) return;
  // Moving down swaps Pictures[r - 1] with Pictures[r], and the selection follows to row r + 1.
  Pictures.swapItemsAt(row - 1, row);
  RefreshGrid();
  SelectRow(row + 1);
  UpdateButtons();
}

void TProjektor_Dlg::GridSelectCell(int32_t row) {
  // With an empty list the only data row is the note, which has no picture.
  if (Pictures.isEmpty()) return;
  ShowPicture(row);
}

bool TProjektor_Dlg::event(QEvent* event) {
  const auto help = [] {
    if (!StandAlone) ShowHelpContext(18085);
  };
  // AnswerWhatsThis gets the event first, and events it does not take go on to QDialog.
  return AnswerWhatsThis(event, help) || QDialog::event(event);
}

void RegisterProjectorClasses() {
  // The element class is registered under the name TProjektor.
  RegisterElementClass<TProjektor>(QStringLiteral("TProjektor"));
}
