#pragma once
// The update check: the updater window lists the update folder of the server the settings name,
// compares the date of the edition's update program there with the date of the running program
// file and shows date, size and a recommendation. The program never downloads or starts an
// update itself: it says where the file lies and what its checksum is.
#include <QDate>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TIniFile;

// Where the update folder lies and the login, from the program's settings ("Update" section:
// "Server", "User", "Password"). No server: no check is offered.
struct TUpdateServer {
  QString Url;  // ftp://, ftps:// or https:// address of the server; the folder "UPDATE" is below
  QString User;
  QString Password;
  bool Offered() const { return !Url.isEmpty(); }
  static TUpdateServer FromSettings(const TIniFile& settings);
  // The address of a file in the update folder.
  QString FileUrl(const QString& fileName) const;
};

// The text of an address on the server (a folder gives its detailed listing); false with an
// error text when the transfer fails. Only FTP, FTPS and HTTPS are followed.
bool FetchText(const TUpdateServer& server, const QString& url, QByteArray& text, QString& error);

// Finds the first listing line that names the file (any letter case) in the layout
// "MM-DD-YY  hh:mmAM  <size> <name>", the size between character 25 and the name. A line that
// names the file in another layout is passed over.
bool ParseUpdateListing(const QStringList& lines, const QString& fileName, QDate& date,
                        qint64& size);

class TIUpdater : public QDialog {
 public:
  TIUpdater(const TUpdateServer& server, const QString& programFile, QWidget* parent = nullptr);
  ~TIUpdater() override;

  void Translate();
  bool Connect();
  bool FindUpdate();
  bool UpdateIsNewer();
  void B_SucheUpdatesClick();
  // Tells where the update lies and its checksum; nothing is fetched or started.
  void B_DownloadClick();

  QWidget* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* L_PrgDatum;
  QLabel* L_UpdateDatum;
  QLabel* L_UpdateSize;
  QLabel* L_Status;
  QPushButton* B_SucheUpdates;
  QPushButton* B_Download;
  QPushButton* B_DownloadAbbruch;
  QPushButton* B_Beenden;
  QCheckBox* cb_Auto;
  QProgressBar* ProgressBar;

  TUpdateServer Server;
  QString ProgramFileName;
  QDate ProgramDate;
  QString UpdateFileName = QStringLiteral("Kalvoran-Expert40(Update).exe");
  QDate UpdateDate;
  qint64 UpdateSize = 0;
  bool Connected = false;
  QStringList Listing;
};
