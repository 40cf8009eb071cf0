// Draws the program's tool-bar and palette glyphs, its mouse cursors and the start picture
// into a folder:
//   draw_resources <folder>
// writes <folder>/glyphs/<NAME>.png (20 x 20), <folder>/cursors/<NAME>.png (32 x 32, the hot
// spot in the text keys "HotX" and "HotY") and <folder>/TITEL.BMP. The pictures in
// resources/ were made with it; run it again after changing a drawing.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using Drawing = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 190);
const QColor kRed(200, 40, 40);
const QColor kGreen(30, 140, 60);
const QColor kPaper(250, 250, 240);

void Page(QPainter& p, QColor fill = kPaper) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(fill);
  QPolygon sheet({{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}});
  p.drawPolygon(sheet);
  p.drawLine(12, 2, 12, 6);
  p.drawLine(12, 6, 16, 6);
}

void Letter(QPainter& p, const QString& text, QColor color, int size = 11) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(size);
  f.setBold(true);
  p.setFont(f);
  p.setPen(color);
  p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
}

void Lens(QPainter& p, const QString& mark) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(QColor(220, 235, 255));
  p.drawEllipse(QPoint(8, 8), 6, 6);
  p.drawLine(12, 12, 18, 18);
  p.setPen(QPen(kInk, 1));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(2, 2, 12, 12), Qt::AlignCenter, mark);
}

void Gear(QPainter& p, QColor color) {
  p.setPen(QPen(color, 3));
  for (int a = 0; a < 180; a += 45) {
    p.save();
    p.translate(10, 10);
    p.rotate(a);
    p.drawLine(-8, 0, 8, 0);
    p.restore();
  }
  p.setPen(QPen(kInk, 1));
  p.setBrush(color.lighter(140));
  p.drawEllipse(QPoint(10, 10), 5, 5);
  p.setBrush(Qt::white);
  p.drawEllipse(QPoint(10, 10), 2, 2);
}

void Gate(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(255, 255, 220));
  p.drawRect(6, 3, 8, 14);
  p.drawLine(2, 7, 6, 7);
  p.drawLine(2, 13, 6, 13);
  p.drawLine(14, 10, 18, 10);
  Letter(p, QStringLiteral("&"), kInk, 8);
}

const std::pair<const char*, Drawing> kGlyphs[] = {
    {"NEU", [](QPainter& p) { Page(p); }},
    {"OPEN",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(240, 200, 80));
       p.drawRect(2, 6, 15, 11);
       p.drawPolygon(QPolygon({{2, 6}, {4, 3}, {9, 3}, {10, 6}}));
     }},
    {"SAVE",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(kBlue);
       p.drawRect(2, 2, 16, 16);
       p.setBrush(Qt::white);
       p.drawRect(5, 3, 10, 6);
       p.setBrush(QColor(180, 180, 180));
       p.drawRect(6, 12, 8, 6);
     }},
    {"PRINT",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(Qt::white);
       p.drawRect(5, 2, 10, 7);
       p.setBrush(QColor(160, 160, 160));
       p.drawRect(2, 8, 16, 7);
       p.setBrush(Qt::white);
       p.drawRect(5, 13, 10, 5);
     }},
    {"CUT",
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1));
       p.drawLine(6, 2, 13, 13);
       p.drawLine(14, 2, 7, 13);
       p.setBrush(Qt::NoBrush);
       p.drawEllipse(QPoint(6, 15), 3, 3);
       p.drawEllipse(QPoint(14, 15), 3, 3);
     }},
    {"COPY",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(kPaper);
       p.drawRect(2, 2, 10, 12);
       p.drawRect(7, 6, 10, 12);
     }},
    {"PASTE",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(200, 150, 80));
       p.drawRect(3, 3, 12, 15);
       p.setBrush(kPaper);
       p.drawRect(8, 7, 9, 11);
     }},
    {"DUPLIZ",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(255, 255, 220));
       p.drawRect(2, 2, 9, 9);
       p.drawRect(9, 9, 9, 9);
     }},
    {"DELETE",
     [](QPainter& p) {
       p.setPen(QPen(kRed, 3));
       p.drawLine(4, 4, 16, 16);
       p.drawLine(16, 4, 4, 16);
     }},
    {"TEXT", [](QPainter& p) { Letter(p, QStringLiteral("A"), kInk, 15); }},
    {"RASTER",
     [](QPainter& p) {
       p.setPen(kInk);
       for (int y = 3; y < 20; y += 4)
         for (int x = 3; x < 20; x += 4) p.drawPoint(x, y);
     }},
    {"SLIST",
     [](QPainter& p) {
       Page(p);
       p.setPen(kInk);
       for (int y = 8; y < 17; y += 3) p.drawLine(6, y, 14, y);
     }},
    {"ZOOMPLUS", [](QPainter& p) { Lens(p, QStringLiteral("+")); }},
    {"ZOOMMINUS", [](QPainter& p) { Lens(p, QStringLiteral("-")); }},
    {"ZOOMALL", [](QPainter& p) { Lens(p, QStringLiteral("A")); }},
    {"ZOOMOBJECTS", [](QPainter& p) { Lens(p, QStringLiteral("O")); }},
    {"ZOOMMARKED", [](QPainter& p) { Lens(p, QStringLiteral("M")); }},
    {"COMPILE",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(120, 120, 120));
       p.drawRect(4, 4, 12, 12);
       p.setPen(kInk);
       for (int i = 6; i < 16; i += 3) {
         p.drawLine(i, 1, i, 4);
         p.drawLine(i, 16, i, 19);
       }
     }},
    {"CONFIGURE", [](QPainter& p) { Gear(p, kBlue); }},
    {"CONFIGUREHW", [](QPainter& p) { Gear(p, kGreen); }},
    {"FPL",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(200, 200, 200));
       p.drawRect(2, 3, 16, 14);
       p.setBrush(kRed);
       p.drawEllipse(QPoint(6, 8), 2, 2);
       p.setBrush(kGreen);
       p.drawEllipse(QPoint(12, 8), 2, 2);
       p.setBrush(Qt::white);
       p.drawRect(4, 12, 12, 3);
     }},
    {"LED",
     [](QPainter& p) {
       QRadialGradient g(QPointF(8, 8), 8);
       g.setColorAt(0, QColor(255, 200, 200));
       g.setColorAt(1, kRed);
       p.setPen(kInk);
       p.setBrush(g);
       p.drawEllipse(QPoint(10, 10), 7, 7);
     }},
    {"GATTER", [](QPainter& p) { Gate(p); }},
    {"ANALOG",
     [](QPainter& p) {
       QPainterPath wave;
       wave.moveTo(1, 10);
       wave.cubicTo(5, 0, 7, 0, 10, 10);
       wave.cubicTo(13, 20, 15, 20, 19, 10);
       p.setPen(QPen(kBlue, 2));
       p.drawPath(wave);
     }},
    {"DIVERSES",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(255, 220, 120));
       p.drawRect(2, 2, 7, 7);
       p.setBrush(QColor(150, 200, 255));
       p.drawEllipse(QPoint(14, 6), 4, 4);
       p.setBrush(QColor(180, 230, 160));
       p.drawPolygon(QPolygon({{4, 18}, {10, 11}, {16, 18}}));
     }},
    {"HARDWARE",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(kGreen);
       p.drawRect(2, 5, 16, 10);
       p.setBrush(QColor(40, 40, 40));
       p.drawRect(6, 8, 8, 4);
       p.setPen(QColor(230, 190, 60));
       for (int x = 3; x < 18; x += 3) p.drawLine(x, 15, x, 18);
     }},
    {"MAKRO",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(220, 220, 250));
       p.drawRect(4, 2, 12, 16);
       p.drawLine(1, 6, 4, 6);
       p.drawLine(1, 14, 4, 14);
       p.drawLine(16, 10, 19, 10);
       Letter(p, QStringLiteral("M"), kInk, 9);
     }},
    {"HINT",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(QColor(255, 250, 190));
       p.drawPolygon(QPolygon({{2, 3}, {17, 3}, {17, 13}, {9, 13}, {5, 17}, {6, 13}, {2, 13}}));
       for (int x = 6; x < 15; x += 3) p.drawPoint(x, 8);
     }},
    {"HELP",
     [](QPainter& p) {
       p.setPen(kInk);
       p.setBrush(kBlue);
       p.drawEllipse(QPoint(10, 10), 8, 8);
       Letter(p, QStringLiteral("?"), Qt::white, 13);
     }},
    {"BIBO",
     [](QPainter& p) {
       p.setPen(kInk);
       const QColor spines[] = {kRed, kBlue, kGreen, QColor(200, 160, 40)};
       for (int i = 0; i < 4; ++i) {
         p.setBrush(spines[i]);
         p.drawRect(2 + i * 4, 3, 3, 14);
       }
     }},
};

// ---- mouse cursors ----
// Black shapes on a white rim, so that they show on the sheet, its grid and dark parts.

void Rimmed(QPainter& p, const QPainterPath& shape, const QBrush& fill, qreal ink = 1.5) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, ink + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(shape);
  p.setBrush(fill);
  p.setPen(QPen(kInk, ink, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(shape);
}

void RimmedLine(QPainter& p, QPointF a, QPointF b, QColor color, qreal width) {
  p.setPen(QPen(Qt::white, width + 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
}

QPainterPath Rounded(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath path;
  path.addRoundedRect(x, y, w, h, r, r);
  return path;
}

// Palm with fingers of the given tops, and a thumb on the left.
QPainterPath Hand(std::initializer_list<std::pair<qreal, qreal>> fingers) {
  QPainterPath hand = Rounded(8, 14, 17, 15, 5);
  for (const auto& [x, top] : fingers) hand = hand.united(Rounded(x, top, 4.5, 22 - top, 2.2));
  QPainterPath thumb;
  thumb.addEllipse(QPointF(7, 19), 3, 5.5);
  return hand.united(thumb).simplified();
}

struct CursorDrawing {
  const char* name;
  QPoint hotSpot;
  Drawing draw;
};

const CursorDrawing kCursors[] = {
    // Magnifier of the zoom mode: the lens centre points.
    {"LUPE", {12, 12},
     [](QPainter& p) {
       RimmedLine(p, {18, 18}, {28, 28}, kInk, 4.5);
       QPainterPath lens;
       lens.addEllipse(QPointF(12, 12), 8.5, 8.5);
       Rimmed(p, lens, QColor(220, 235, 255, 210), 2);
       p.setPen(QPen(kInk, 1));
       p.drawLine(QPointF(9, 12.5), QPointF(16, 12.5));
       p.drawLine(QPointF(12.5, 9), QPointF(12.5, 16));
     }},
    // Pointing finger: its tip points.
    {"Finger", {11, 1},
     [](QPainter& p) {
       QPainterPath hand = Rounded(8, 14, 17, 15, 5).united(Rounded(9, 1.5, 4.5, 20, 2.2));
       const std::pair<qreal, qreal> knuckles[] = {{13.5, 11.5}, {17.5, 12.5}, {21, 14}};
       for (const auto& [x, top] : knuckles) hand = hand.united(Rounded(x, top, 4, 8, 2));
       QPainterPath thumb;
       thumb.addEllipse(QPointF(7, 22), 3, 4.5);
       Rimmed(p, hand.united(thumb).simplified(), Qt::white);
       p.setPen(QPen(kInk, 1));
       for (qreal x : {13.5, 17.5, 21.0}) p.drawLine(QPointF(x, 16), QPointF(x, 19));
     }},
    // Soldering iron: the tip points.
    {"LOETEN", {1, 30},
     [](QPainter& p) {
       RimmedLine(p, {2, 29}, {9, 22}, QColor(120, 120, 120), 2);
       RimmedLine(p, {9, 22}, {15, 16}, QColor(190, 190, 195), 3.5);
       RimmedLine(p, {15, 16}, {25, 6}, kRed, 6.5);
       RimmedLine(p, {25, 6}, {30, 1}, kInk, 1.5);
     }},
    // Open hand that carries a block: its middle points.
    {"HAND", {16, 18},
     [](QPainter& p) {
       Rimmed(p, Hand({{10, 5}, {14.5, 3}, {19, 4}, {23, 8}}), Qt::white);
       p.setPen(QPen(kInk, 1));
       for (qreal x : {14.5, 19.0, 23.0}) p.drawLine(QPointF(x, 10), QPointF(x, 15));
     }},
    // Pin end where a wire can start: the ring points, the plug waits to be joined.
    {"ANSCHLUSS", {5, 5},
     [](QPainter& p) {
       QPainterPath ring;
       ring.addEllipse(QPointF(5, 5), 3.5, 3.5);
       Rimmed(p, ring, Qt::NoBrush, 1.5);
       p.save();
       p.translate(20, 20);
       p.rotate(45);
       RimmedLine(p, {-9, -2.5}, {-4, -2.5}, kInk, 1.5);
       RimmedLine(p, {-9, 2.5}, {-4, 2.5}, kInk, 1.5);
       Rimmed(p, Rounded(-5, -5.5, 11, 11, 2), kBlue);
       RimmedLine(p, {6, 0}, {13, 0}, kInk, 2);
       p.restore();
     }},
    // New text: the corner mark points where the label's top-left corner goes.
    {"TEXT", {4, 4},
     [](QPainter& p) {
       // Half-pixel positions keep the thin lines sharp.
       RimmedLine(p, {1, 4.5}, {9, 4.5}, kInk, 1);
       RimmedLine(p, {4.5, 1}, {4.5, 9}, kInk, 1);
       QFont f(QStringLiteral("Liberation Serif"));
       f.setPixelSize(22);
       f.setBold(true);
       QPainterPath letter;
       letter.addText(9, 28, f, QStringLiteral("A"));
       Rimmed(p, letter, kInk, 0.8);
     }},
    // Inversion point of a pin: the bubble points, the arrows say it toggles.
    {"INVERT", {6, 6},
     [](QPainter& p) {
       RimmedLine(p, {10.5, 6}, {16, 6}, kInk, 1.5);
       QPainterPath bubble;
       bubble.addEllipse(QPointF(6, 6), 4, 4);
       Rimmed(p, bubble, Qt::white, 1.5);
       // Two arcs chasing each other round a circle, as one outlined shape.
       const QRectF round(15, 15, 13, 13);
       QPainterPath arcs;
       arcs.arcMoveTo(round, 20);
       arcs.arcTo(round, 20, 150);
       arcs.arcMoveTo(round, 200);
       arcs.arcTo(round, 200, 150);
       QPainterPathStroker stroker;
       stroker.setWidth(2);
       QPainterPath toggle = stroker.createStroke(arcs);
       QPainterPath heads;
       heads.addPolygon(QPolygonF({{12, 20}, {18.5, 20}, {15.3, 24.5}, {12, 20}}));
       heads.addPolygon(QPolygonF({{24.5, 23}, {31, 23}, {27.7, 18.5}, {24.5, 23}}));
       Rimmed(p, toggle.united(heads).simplified(), kInk, 0.6);
     }},
};

QImage Title() {
  QImage image(400, 250, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 250);
  g.setColorAt(0, QColor(230, 240, 248));
  g.setColorAt(1, QColor(150, 175, 210));
  p.fillRect(image.rect(), g);
  // A small circuit: two gates wired to a lamp.
  p.setPen(QPen(QColor(40, 60, 110), 2));
  p.setBrush(QColor(255, 255, 235));
  p.drawRect(40, 150, 40, 50);
  p.drawRect(130, 150, 40, 50);
  p.drawLine(20, 165, 40, 165);
  p.drawLine(20, 185, 40, 185);
  p.drawLine(80, 175, 130, 175);
  p.drawLine(110, 175, 110, 195);
  p.drawLine(110, 195, 130, 195);
  p.drawLine(170, 175, 215, 175);
  p.setBrush(QColor(255, 80, 60));
  p.drawEllipse(QPoint(230, 175), 14, 14);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(46);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(20, 40, 90));
  p.drawText(QRect(0, 30, 400, 60), Qt::AlignCenter, QStringLiteral("Kalvoran"));
  f.setPixelSize(20);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(0, 90, 400, 30), Qt::AlignCenter, QStringLiteral("Expert 4.0"));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_resources <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("glyphs")) || !folder.mkpath(QStringLiteral("cursors")))
    return 1;
  for (const auto& [name, draw] : kGlyphs) {
    QImage glyph(20, 20, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    draw(p);
    p.end();
    if (!glyph.save(folder.filePath(QStringLiteral("glyphs/%1.png").arg(name)))) return 1;
  }
  for (const auto& [name, hotSpot, draw] : kCursors) {
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    QPainter p(&cursor);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    cursor.setText(QStringLiteral("HotX"), QString::number(hotSpot.x()));
    cursor.setText(QStringLiteral("HotY"), QString::number(hotSpot.y()));
    if (!cursor.save(folder.filePath(QStringLiteral("cursors/%1.png").arg(name)))) return 1;
  }
  // 256 colours keep the picture small.
  const QImage title = Title().convertToFormat(QImage::Format_Indexed8);
  return title.save(folder.filePath(QStringLiteral("TITEL.BMP")), "BMP") ? 0 : 1;
}
