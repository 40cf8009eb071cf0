/*
 * Finds and reports an update on the server that the settings name, using libcurl. FromSettings
 * supplies the server, and FileUrl builds addresses under its "UPDATE" folder. On a search click,
 * FindUpdate calls Connect, which fetches the folder listing through FetchText and splits it into
 * Listing; ParseUpdateListing then takes the update file's date and size from it. The dialog
 * compares that date with the program file's date and colours its panel text to match. The
 * download button only fetches the checksum beside the update and shows it with the update's
 * address.
 */
#include "editor/update_check.h"

#include <curl/curl.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/globals.h"
#include "platform/dialogs.h"
#include "platform/basic_types.h"
#include "platform/ini_file.h"

namespace {

const QString kSection = QStringLiteral("Update");
// The connection must open within 15 s, and the whole transfer is limited to four times that, 60
// s.
constexpr long kTimeoutMs = 15000;

// libcurl write callback: each chunk is appended to the QByteArray given as CURLOPT_WRITEDATA.
// Returning fewer bytes than offered would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
  return size * count;
}

// Sets the text colour, not the background. TColor keeps red in the low byte, so 0x8080FF gives
// red 255, green 128, blue 128, and 0xB3FFB3 gives a light green.
void SetPanelColour(QWidget* panel, TColor colour) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::WindowText,
                   QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
  panel->setPalette(palette);
}

QString ShortDate(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

}  // namespace

TUpdateServer TUpdateServer::FromSettings(const TIniFile& settings) {
  TUpdateServer server;
  // Trimming turns a blank entry into an empty Url, so Offered() is then false.
  server.Url = settings.ReadString(kSection, QStringLiteral("Server"), QString()).trimmed();
  server.User = settings.ReadString(kSection, QStringLiteral("User"), QString());
  server.Password = settings.ReadString(kSection, QStringLiteral("Password"), QString());
  return server;
}

// A base without a trailing slash gets one. With an empty name the result is the folder address
// itself, ending in "UPDATE/", which Connect uses to get the listing.
QString TUpdateServer::FileUrl(const QString& fileName) const {
  QString url = Url;
  if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
  return url + QStringLiteral("UPDATE/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

bool FetchText(const TUpdateServer& server, const QString& url, QByteArray& text, QString& error) {
  // The global init runs once per process; if it fails, every later call fails with the error text
  // "libcurl".
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) {
    error = QStringLiteral("libcurl");
    return false;
  }
  // The handle is freed by unique_ptr on every return path.
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                  curl_easy_cleanup);
  if (!curl) {
    error = QStringLiteral("libcurl");
    return false;
  }
  // These byte arrays back the option strings and stay alive until perform has returned.
  const QByteArray address = url.toUtf8();
  const QByteArray user = server.User.toUtf8();
  const QByteArray password = server.Password.toUtf8();
  // The buffer is zeroed so that message[0] shows whether libcurl wrote a message; if not,
  // curl_easy_strerror supplies the text.
  char message[CURL_ERROR_SIZE] = {};
  // On failure the text may still hold part of a body.
  text.clear();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.constData());
  // Only these protocols are used, and a redirect may lead only to HTTPS.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 4 * kTimeoutMs);
  // "*" makes every host bypass any proxy.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  // No signals are used, so the timeouts work when the process has several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &text);
  // Credentials are set only with a user name; the password is then sent even if it is empty.
  if (!server.User.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  }
  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK) return true;
  error = QString::fromUtf8(message[0] ? message : curl_easy_strerror(result));
  return false;
}

bool ParseUpdateListing(const QStringList& lines, const QString& fileName, QDate& date,
                        qint64& size) {
  // Lowercasing both sides makes the name match in any letter case.
  const QString name = fileName.toLower();
  for (const QString& line : lines) {
    const qsizetype p = line.toLower().indexOf(name);
    if (p < 0) continue;
    bool monthOk = false, dayOk = false, yearOk = false, sizeOk = false;
    const int month = line.mid(0, 2).toInt(&monthOk);
    const int day = line.mid(3, 2).toInt(&dayOk);
    const int year = line.mid(6, 2).toInt(&yearOk);
    // The size lies between column 24 and the name. A name starting at or before column 24 leaves
    // sizeOk false, so the line is skipped.
    const qint64 bytes = p > 24 ? line.mid(24, p - 24).trimmed().toLongLong(&sizeOk) : 0;
    // The two-digit year is read as 2000 plus it, so 00 to 99 map to 2000 to 2099. An impossible
    // month or day gives an invalid date, and the line is rejected.
    const QDate found(2000 + year, month, day);
    const bool layout = line.size() > 8 && line[2] == QLatin1Char('-') &&
                        line[5] == QLatin1Char('-') && line[8] == QLatin1Char(' ');
    // A line that fails any check is passed over, so a later matching line can still be taken; the
    // first line passing every check wins.
    if (!layout || !monthOk || !dayOk || !yearOk || !sizeOk || bytes < 0 || !found.isValid())
      continue;
    date = found;
    size = bytes;
    return true;
  }
  return false;
}

// ================= the updater window =================

TIUpdater::TIUpdater(const TUpdateServer& server, const QString& programFile, QWidget* parent)
    : QDialog(parent), Server(server), ProgramFileName(programFile) {
  // White text on a black panel until a search sets the result colour.
  Panel1 = new QWidget(this);
  Panel1->setAutoFillBackground(true);
  QPalette black = Panel1->palette();
  black.setColor(QPalette::Window, Qt::black);
  Panel1->setPalette(black);
  SetPanelColour(Panel1, 0xFFFFFF);
  Label1 = new QLabel(Panel1);
  Label2 = new QLabel(Panel1);
  Label3 = new QLabel(Panel1);
  L_PrgDatum = new QLabel(QStringLiteral("???"), Panel1);
  L_UpdateDatum = new QLabel(QStringLiteral("???"), Panel1);
  L_UpdateSize = new QLabel(QStringLiteral("???"), Panel1);
  L_Status = new QLabel(Panel1);
  L_Status->setAlignment(Qt::AlignCenter);
  auto* grid = new QGridLayout(Panel1);
  grid->addWidget(Label2, 0, 0);
  grid->addWidget(L_PrgDatum, 0, 1);
  grid->addWidget(Label3, 1, 0);
  grid->addWidget(L_UpdateDatum, 1, 1);
  grid->addWidget(Label1, 2, 0);
  grid->addWidget(L_UpdateSize, 2, 1);
  grid->addWidget(L_Status, 3, 0, 1, 2);
  B_SucheUpdates = new QPushButton(this);
  B_Download = new QPushButton(this);
  B_Download->setEnabled(false);
  B_DownloadAbbruch = new QPushButton(this);
  B_DownloadAbbruch->setEnabled(false);
  B_Beenden = new QPushButton(this);
  cb_Auto = new QCheckBox(this);
  cb_Auto->hide();
  ProgressBar = new QProgressBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(B_SucheUpdates);
  layout->addWidget(B_Download);
  layout->addWidget(ProgressBar);
  layout->addWidget(B_DownloadAbbruch);
  layout->addWidget(cb_Auto);
  layout->addWidget(B_Beenden);
  resize(255, 221);
  // Translate sets the texts of every widget, so it must run after all of them exist.
  Translate();
  // Only the date of the last modification counts. An update dated the same day is therefore not
  // newer, since the comparisons are strict.
  ProgramDate = QFileInfo(ProgramFileName).lastModified().date();
  L_PrgDatum->setText(ShortDate(ProgramDate));
  connect(B_SucheUpdates, &QPushButton::clicked, this, [this] { B_SucheUpdatesClick(); });
  connect(B_Download, &QPushButton::clicked, this, [this] { B_DownloadClick(); });
  connect(B_Beenden, &QPushButton::clicked, this, &QDialog::accept);
}

TIUpdater::~TIUpdater() = default;

void TIUpdater::Translate() {
  setWindowTitle(Lang3("Internet Update", "Internet Update", "Mise à jour Internet"));
  Label2->setText(Lang3("Aktuelle Programmversion vom:", "Current version from:", "Version courante du:"));
  Label3->setText(Lang3("Verfügbares Update vom:", "Available update from:", "Version disponible:"));
  Label1->setText(Lang3("Dateigrösse:", "Filesize:", "Taille du fichier:"));
  B_SucheUpdates->setText(Lang3("&Suche nach verfügbarem Update...", "&Search for update...",
                                "&Recherche d´une mise à jour..."));
  B_Download->setText(Lang3("&Update starten...", "Start &update...", "&Début de la mise à jour..."));
  B_DownloadAbbruch->setText(Lang3("&Abbrechen", "C&ancel", "&Annuler"));
  B_Beenden->setText(Lang3("&Beenden", "&Close", "&Fermer"));
  cb_Auto->setText(Lang3("Au&tomatisch benachrichtigen", "Au&tomatic notification",
                         "&Information automatique"));
}

bool TIUpdater::Connect() {
  QByteArray text;
  QString error;
  // An empty file name addresses the folder, so the server returns its listing. The error text
  // from FetchText is not shown.
  Connected = FetchText(Server, Server.FileUrl(QString()), text, error);
  if (!Connected) {
    MessageBox(Lang3("Es kann keine Verbindung zum Server aufgebaut werden.",
                     "Can´t connect to the server.", "Can´t connect to the server."),
               QStringLiteral("Update"), TMsgType::Error, TMsgButtons::OK);
    // Listing is cleared so that lines from an earlier connection are not parsed again.
    Listing.clear();
    return false;
  }
  // Decoded as Latin-1 and split on LF or CRLF, with empty lines dropped.
  Listing = QString::fromLatin1(text).split(QRegularExpression(QStringLiteral("\r?\n")),
                                            Qt::SkipEmptyParts);
  return true;
}

bool TIUpdater::FindUpdate() {
  if (!Connect()) return false;
  // The date and size change only when the parse succeeds; a failed search leaves the earlier
  // values.
  return ParseUpdateListing(Listing, UpdateFileName, UpdateDate, UpdateSize);
}

bool TIUpdater::UpdateIsNewer() { return FindUpdate() && UpdateDate > ProgramDate; }

void TIUpdater::B_SucheUpdatesClick() {
  // Both buttons stay disabled while the blocking fetch runs.
  B_SucheUpdates->setEnabled(false);
  B_Download->setEnabled(false);
  const bool found = FindUpdate();
  if (found) {
    L_UpdateDatum->setText(ShortDate(UpdateDate));
    // Bytes are rounded to whole kB; for example, 1,500,000 bytes is 1464.84, shown as "1465 kB".
    L_UpdateSize->setText(QString::number(qint64(std::rint(double(UpdateSize) / 1024.0))) +
                          QStringLiteral(" kB"));
  } else {
    L_UpdateDatum->setText(QStringLiteral("???"));
    L_UpdateSize->setText(QStringLiteral("???"));
  }
  B_Download->setEnabled(found);
  B_SucheUpdates->setEnabled(true);
  // The red recommendation needs a found update with a strictly later date. Every other outcome, a
  // failed search included, gets the green "up-to-date" text.
  if (found && UpdateDate > ProgramDate) {
    SetPanelColour(Panel1, 0x8080FF);
    L_Status->setText(Lang3("Aktualisierung empfohlen!", "Update recommended!",
                            "Mise à jour recommandé!"));
  } else {
    SetPanelColour(Panel1, 0xB3FFB3);
    L_Status->setText(Lang3("+++ aktuell +++", "+++ up-to-date +++", "+++ à jour +++"));
  }
}

void TIUpdater::B_DownloadClick() {
  // The checksum lies beside the update as "<name>.sha256"; it is text and only shown.
  const QString url = Server.FileUrl(UpdateFileName);
  QByteArray text;
  QString error;
  const QString checksum =
      FetchText(Server, Server.FileUrl(UpdateFileName + QStringLiteral(".sha256")), text, error)
          ? QString::fromLatin1(text).section(QLatin1Char(' '), 0, 0).trimmed()
          : QStringLiteral("???");
  MessageBox(Lang3("Das Update liegt hier:\r%1\rSHA-256: %2",
                   "The update is available here:\r%1\rSHA-256: %2",
                   "La mise à jour se trouve ici :\r%1\rSHA-256 : %2")
                 .arg(url, checksum),
             Lang3("Update", "Update", "Mise à jour"), TMsgType::Information, TMsgButtons::OK);
}
