// Saves a picture of the X display (or of one window of it) as PNG:
//   grab_screen <file.png> [window-id]
// The window id is X's (decimal or 0x hexadecimal); without one the whole screen is taken.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: grab_screen <file.png> [window-id]\n");
    return 2;
  }
  bool ok = true;
  const WId window = argc == 3 ? WId(QByteArray(argv[2]).toULongLong(&ok, 0)) : 0;
  if (!ok) {
    std::fprintf(stderr, "grab_screen: bad window id %s\n", argv[2]);
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap picture = screen ? screen->grabWindow(window) : QPixmap();
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "grab_screen: could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
