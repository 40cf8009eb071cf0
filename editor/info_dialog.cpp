/*
 * Builds the info dialog from widgets placed by hand: a framed picture label, an address label, a
 * link label and an OK button. Arrange stacks the last three below the picture and centres them on
 * the picture's width. LoadTitle swaps in a picture and arranges again, and ShowAsSplash turns the
 * dialog into a frameless window showing only the picture. An event filter on the link label
 * underlines it while the pointer is over it and opens the link in the desktop browser on mouse
 * release.
 */
#include "editor/info_dialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

namespace {

const char* const kHomePage = "https://www.kalvoran.example/";
const char* const kAddress = "Kalvoran Software\nMusterstrasse 1\n12345 Musterstadt";
// The size of the picture panel until a picture is loaded.
constexpr int kPanelWidth = 260;
constexpr int kPanelHeight = 140;

}  // namespace

TInfoDlg::TInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Info"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Titel = new QLabel(this);
  Titel->setFrameStyle(QFrame::Box | QFrame::Plain);
  Titel->setGeometry(8, 8, kPanelWidth, kPanelHeight);
  L_Adresse = new QLabel(QString::fromUtf8(kAddress), this);
  L_Adresse->setAlignment(Qt::AlignHCenter);
  WebLabel = new QLabel(QString::fromLatin1(kHomePage), this);
  QFont web = WebLabel->font();
  web.setPixelSize(13);
  WebLabel->setFont(web);
  WebLabel->setCursor(Qt::PointingHandCursor);
  WebLabel->setAttribute(Qt::WA_Hover);
  // The filter installed here gives the label its hover underline and its click action.
  WebLabel->installEventFilter(this);
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  Arrange();
}

void TInfoDlg::LoadTitle(const QString& fileName) {
  QPixmap picture;
  if (!fileName.isEmpty()) picture.load(fileName);
  // A missing or unloadable file leaves the empty panel at its default size. The extra 2 pixels
  // leave room for the one-pixel box frame on each side.
  if (!picture.isNull()) {
    Titel->setPixmap(picture);
    Titel->resize(picture.size() + QSize(2, 2));
  }
  Arrange();
}

void TInfoDlg::Arrange() {
  // The width is the panel plus 8 pixels on each side, so the default 260 gives 276. Since
  // geometry().bottom() is the last pixel row, the gaps below the picture and the address are 12
  // and 11 pixels.
  const int width = Titel->width() + 16;
  L_Adresse->adjustSize();
  WebLabel->adjustSize();
  L_Adresse->move((width - L_Adresse->width()) / 2, Titel->geometry().bottom() + 12);
  WebLabel->move((width - WebLabel->width()) / 2, L_Adresse->geometry().bottom() + 1 + 10);
  OKBtn->move((width - OKBtn->width()) / 2, WebLabel->y() + 34);
  // The height ends 65 pixels below the OK button's top.
  setFixedSize(width, OKBtn->y() + 65);
}

void TInfoDlg::ShowAsSplash() {
  // setWindowFlags hides the widget, so the dialog has to be shown again after this.
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  Titel->move(0, 0);
  setFixedSize(Titel->size());
}

bool TInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WebLabel) {
    QFont font = WebLabel->font();
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::Leave:
        font.setUnderline(event->type() == QEvent::Enter);
        WebLabel->setFont(font);
        break;
      case QEvent::MouseButtonRelease:
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage)));
        // Returns true so the label does not also handle the release.
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}
