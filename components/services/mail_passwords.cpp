/*
 * Keeps mail passwords in a JSON array file. Every lookup parses the whole file again, and every
 * store rewrites it through QSaveFile after dropping the matching entry. An entry matches by
 * server name, compared without letter case, and by exact login, and only when it holds a
 * "password" key. A file that is missing, unreadable or not a JSON array reads as no entries.
 */
#include "components/services/mail_passwords.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QJsonArray ReadEntries() {
  QFile file(MailPasswordFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).array();
}

// Server names compare without letter case, so "MAIL.example.org" finds an entry stored as
// "mail.example.org".
bool IsServer(const QJsonObject& entry, const QString& server) {
  return entry.value(QLatin1String("server")).toString().compare(server, Qt::CaseInsensitive) == 0;
}

// A password entry of the server and login.
bool Matches(const QJsonValue& entry, const QString& server, const QString& login) {
  const QJsonObject o = entry.toObject();
  // Requiring the "password" key keeps plainLogin-only entries for the same server out of both
  // lookup and replacement.
  return IsServer(o, server) && o.contains(QLatin1String("password")) &&
         o.value(QLatin1String("login")).toString() == login;
}

}  // namespace

QString MailPasswordFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Kalvoran/mail_passwords.json");
}

QString LoadMailPassword(const QString& server, const QString& login) {
  for (const QJsonValue entry : ReadEntries())
    if (Matches(entry, server, login))
      return entry.toObject().value(QLatin1String("password")).toString();
  return {};
}

bool PlainLoginAllowed(const QString& server) {
  for (const QJsonValue entry : ReadEntries()) {
    const QJsonObject o = entry.toObject();
    // Any entry for the server counts, whatever its login. A missing "plainLogin" key reads as
    // false.
    if (IsServer(o, server) && o.value(QLatin1String("plainLogin")).toBool()) return true;
  }
  return false;
}

bool StoreMailPassword(const QString& server, const QString& login, const QString& password) {
  QJsonArray entries;
  // Every other entry is copied, and then the new one is appended. This replaces an existing
  // password instead of adding a second one. With an empty password the entry is only dropped.
  for (const QJsonValue entry : ReadEntries())
    if (!Matches(entry, server, login)) entries.append(entry);
  if (!password.isEmpty())
    entries.append(QJsonObject{{QStringLiteral("server"), server},
                               {QStringLiteral("login"), login},
                               {QStringLiteral("password"), password}});
  const QString name = MailPasswordFile();
  const QString dir = QFileInfo(name).path();
  // The folder is made first and then given mode 0700, so other users cannot list it.
  if (!QDir().mkpath(dir)) return false;
  ::chmod(QFile::encodeName(dir).constData(), 0700);
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Readable by the user alone before the first byte is written.
  if (::fchmod(file.handle(), 0600) != 0) return false;
  const QByteArray bytes = QJsonDocument(entries).toJson();
  // A short write or a failed commit returns false. Without commit, QSaveFile leaves the old file
  // in place.
  return file.write(bytes) == bytes.size() && file.commit();
}
