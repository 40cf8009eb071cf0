#pragma once
// Mail server passwords live in a file of the user's own (mode 0600) in the user's
// configuration folder, one per server and login name, never in a project file. The same file
// may allow a server to take the login without encryption, in an entry of its own:
//   {"server": "mail.example.org", "plainLogin": true}
#include <QString>

// The file: <configuration folder>/Kalvoran/mail_passwords.json.
QString MailPasswordFile();
// The stored password, empty when none is stored.
QString LoadMailPassword(const QString& server, const QString& login);
// Stores (or, for an empty password, removes) the password; the file is replaced as a whole.
// False when it could not be written.
bool StoreMailPassword(const QString& server, const QString& login, const QString& password);
// Whether the user's file allows the server to take the login over a connection that is not
// encrypted.
bool PlainLoginAllowed(const QString& server);
