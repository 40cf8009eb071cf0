// Draws the program's tool-bar and palette glyphs, its mouse cursors and the start picture
// into a folder:
//   draw_resources <folder>
// writes <folder>/glyphs/<NAME>.png (20 x 20), <folder>/cursors/<NAME>.png (32 x 32, the hot
// spot in the text keys "HotX" and "HotY") and <folder>/TITEL.BMP. The pictures in
// resources/ were made with it; run it again after changing a drawing.
//   draw_resources <folder> inputs
// writes the pictures of the front-panel input elements into <folder>/inputs and their
// resource list <folder>/inputs.qrc; the build runs it.
//   draw_resources <folder> meters
// writes the eight dial layouts of the pointer instrument into <folder>/meters and their
// resource list <folder>/meters.qrc; the build runs it.
#include <QDir>
#include <QSaveFile>
#include <cmath>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using Drawing = std::function<void(QPainter&)>;

// kInk outlines almost every glyph and cursor and draws the meter scales; the other four are fills
// and accents shared by several drawings.
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 190);
const QColor kRed(200, 40, 40);
const QColor kGreen(30, 140, 60);
const QColor kPaper(250, 250, 240);

// A sheet with its top right corner cut off: the polygon runs the diagonal from (12,2) to (16,6),
// and the two lines then draw the fold back from that diagonal. NEU and SLIST use the default
// kPaper fill.
void Page(QPainter& p, QColor fill = kPaper) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(fill);
  QPolygon sheet({{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}});
  p.drawPolygon(sheet);
  p.drawLine(12, 2, 12, 6);
  p.drawLine(12, 6, 16, 6);
}

// Pixel size, not point size, so the letters have the same height in pixels on the 20 x 20 glyphs
// and the title whatever resolution the offscreen screen reports.
QFont BoldFont(int pixelSize, const QString& family = QStringLiteral("Liberation Sans")) {
  QFont f(family);
  f.setPixelSize(pixelSize);
  f.setBold(true);
  return f;
}

// Centres the text in the whole 20 x 20 glyph square, so a letter drawn over a shape centred at
// (10,10) lands on its middle; pen and font stay set on the painter afterwards.
void Letter(QPainter& p, const QString& text, QColor color, int size = 11) {
  p.setFont(BoldFont(size));
  p.setPen(color);
  p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
}

// The ring is centred at (8,8) with radius 6 and the handle starts at (12,12) on its lower right;
// the mark's 12 x 12 box at (2,2) has the same centre as the ring (2 + 6 = 8).
void Lens(QPainter& p, const QString& mark) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(QColor(220, 235, 255));
  p.drawEllipse(QPoint(8, 8), 6, 6);
  p.drawLine(12, 12, 18, 18);
  p.setPen(QPen(kInk, 1));
  p.setFont(BoldFont(9));
  p.drawText(QRect(2, 2, 12, 12), Qt::AlignCenter, mark);
}

// Four 16-pixel spokes through the centre, 0, 45, 90 and 135 degrees, give eight teeth ends (180
// would repeat 0); save and restore keep each spoke's rotation from adding to the next one's.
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

// Boxes outlined in ink, each filled with its colour, drawn in order.
void Boxes(QPainter& p, std::initializer_list<std::pair<QColor, QRect>> boxes) {
  // The pen is set once for all boxes, and both it and the last box's brush stay set, which the
  // glyphs that draw more after Boxes (OPEN, COMPILE, MAKRO) rely on.
  p.setPen(kInk);
  for (const auto& [fill, box] : boxes) {
    p.setBrush(fill);
    p.drawRect(box);
  }
}

// An 8 x 14 body at (6,3) with two input leads at y 7 and 13 and one output at y 10; its centre is
// (10,10), so Letter's centred "&" falls inside it.
void Gate(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(255, 255, 220));
  p.drawRect(6, 3, 8, 14);
  p.drawLine(2, 7, 6, 7);
  p.drawLine(2, 13, 6, 13);
  p.drawLine(14, 10, 18, 10);
  Letter(p, QStringLiteral("&"), kInk, 8);
}

// Each name becomes glyphs/<name>.png; main draws every entry on its own transparent 20 x 20
// image, without antialiasing.
const std::pair<const char*, Drawing> kGlyphs[] = {
    {"NEU", [](QPainter& p) { Page(p); }},
    {"OPEN",
     [](QPainter& p) {
       // The tab polygon is drawn after the box with the box's ink pen and yellow brush still set
       // by Boxes.
       Boxes(p, {{QColor(240, 200, 80), {2, 6, 15, 11}}});
       p.drawPolygon(QPolygon({{2, 6}, {4, 3}, {9, 3}, {10, 6}}));
     }},
    {"SAVE",
     [](QPainter& p) {
       // A blue body with a white label box at the top and a grey box at the bottom, in that order
       // so the smaller boxes cover the body.
       Boxes(p, {{kBlue, {2, 2, 16, 16}},
                 {Qt::white, {5, 3, 10, 6}},
                 {QColor(180, 180, 180), {6, 12, 8, 6}}});
     }},
    {"PRINT",
     [](QPainter& p) {
       Boxes(p, {{Qt::white, {5, 2, 10, 7}},
                 {QColor(160, 160, 160), {2, 8, 16, 7}},
                 {Qt::white, {5, 13, 10, 5}}});
     }},
    {"CUT",
     [](QPainter& p) {
       // Two crossing lines and two rings below them; NoBrush keeps the rings hollow.
       p.setPen(QPen(kInk, 1));
       p.drawLine(6, 2, 13, 13);
       p.drawLine(14, 2, 7, 13);
       p.setBrush(Qt::NoBrush);
       p.drawEllipse(QPoint(6, 15), 3, 3);
       p.drawEllipse(QPoint(14, 15), 3, 3);
     }},
    {"COPY",
     [](QPainter& p) {
       // The second sheet is drawn later and covers the first where they overlap, so the order
       // decides which one is in front.
       Boxes(p, {{kPaper, {2, 2, 10, 12}}, {kPaper, {7, 6, 10, 12}}});
     }},
    {"PASTE",
     [](QPainter& p) {
       Boxes(p, {{QColor(200, 150, 80), {3, 3, 12, 15}}, {kPaper, {8, 7, 9, 11}}});
     }},
    {"DUPLIZ",
     [](QPainter& p) {
       // Two overlapping squares in the same pale fill as the gate body.
       const QColor note(255, 255, 220);
       Boxes(p, {{note, {2, 2, 9, 9}}, {note, {9, 9, 9, 9}}});
     }},
    {"DELETE",
     [](QPainter& p) {
       // A 3-pixel red cross from corner to corner of a 12-pixel square.
       p.setPen(QPen(kRed, 3));
       p.drawLine(4, 4, 16, 16);
       p.drawLine(16, 4, 4, 16);
     }},
    {"TEXT", [](QPainter& p) { Letter(p, QStringLiteral("A"), kInk, 15); }},
    {"RASTER",
     [](QPainter& p) {
       // Dots every 4 pixels from 3 on each axis: x and y take 3, 7, 11, 15 and 19, so 25 dots in
       // all.
       p.setPen(kInk);
       for (int y = 3; y < 20; y += 4)
         for (int x = 3; x < 20; x += 4) p.drawPoint(x, y);
     }},
    {"SLIST",
     [](QPainter& p) {
       // Three lines at y 8, 11 and 14 on the sheet; 17 is excluded by the loop bound.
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
       // A 12 x 12 chip at (4,4) with pins at x 6, 9, 12 and 15, above from y 1 to 4 and below
       // from 16 to 19, each touching the body's edge; the pins use the ink pen Boxes left set.
       Boxes(p, {{QColor(120, 120, 120), {4, 4, 12, 12}}});
       for (int i = 6; i < 16; i += 3) {
         p.drawLine(i, 1, i, 4);
         p.drawLine(i, 16, i, 19);
       }
     }},
    {"CONFIGURE", [](QPainter& p) { Gear(p, kBlue); }},
    {"CONFIGUREHW", [](QPainter& p) { Gear(p, kGreen); }},
    {"FPL",
     [](QPainter& p) {
       // A grey panel with a red and a green lamp and a white strip below them; the pen stays the
       // ink Boxes set.
       Boxes(p, {{QColor(200, 200, 200), {2, 3, 16, 14}}});
       p.setBrush(kRed);
       p.drawEllipse(QPoint(6, 8), 2, 2);
       p.setBrush(kGreen);
       p.drawEllipse(QPoint(12, 8), 2, 2);
       p.setBrush(Qt::white);
       p.drawRect(4, 12, 12, 3);
     }},
    {"LED",
     [](QPainter& p) {
       // The gradient's centre (8,8) is up and left of the disc's centre (10,10), so the pale spot
       // sits upper left; beyond radius 8 the gradient pads with kRed out to the disc's edge.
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
       // One wave period from (1,10) through (10,10) to (19,10): the first cubic's control points
       // at y 0 bulge it up, the second's at y 20 bulge it down.
       QPainterPath wave;
       wave.moveTo(1, 10);
       wave.cubicTo(5, 0, 7, 0, 10, 10);
       wave.cubicTo(13, 20, 15, 20, 19, 10);
       p.setPen(QPen(kBlue, 2));
       p.drawPath(wave);
     }},
    {"DIVERSES",
     [](QPainter& p) {
       // A square, a circle and a triangle, each filled differently, all outlined in the ink Boxes
       // left on the pen.
       Boxes(p, {{QColor(255, 220, 120), {2, 2, 7, 7}}});
       p.setBrush(QColor(150, 200, 255));
       p.drawEllipse(QPoint(14, 6), 4, 4);
       p.setBrush(QColor(180, 230, 160));
       p.drawPolygon(QPolygon({{4, 18}, {10, 11}, {16, 18}}));
     }},
    {"HARDWARE",
     [](QPainter& p) {
       // A green board with a dark chip, and gold pins below it at x 3, 6, 9, 12 and 15.
       Boxes(p, {{kGreen, {2, 5, 16, 10}}, {QColor(40, 40, 40), {6, 8, 8, 4}}});
       p.setPen(QColor(230, 190, 60));
       for (int x = 3; x < 18; x += 3) p.drawLine(x, 15, x, 18);
     }},
    {"MAKRO",
     [](QPainter& p) {
       // A block with two inputs on the left and one output on the right, like Gate, with an "M"
       // centred over it.
       Boxes(p, {{QColor(220, 220, 250), {4, 2, 12, 16}}});
       p.drawLine(1, 6, 4, 6);
       p.drawLine(1, 14, 4, 14);
       p.drawLine(16, 10, 19, 10);
       Letter(p, QStringLiteral("M"), kInk, 9);
     }},
    {"HINT",
     [](QPainter& p) {
       // A bubble whose tail reaches down to (5,17), with three dots at x 6, 9 and 12.
       p.setPen(kInk);
       p.setBrush(QColor(255, 250, 190));
       p.drawPolygon(QPolygon({{2, 3}, {17, 3}, {17, 13}, {9, 13}, {5, 17}, {6, 13}, {2, 13}}));
       for (int x = 6; x < 15; x += 3) p.drawPoint(x, 8);
     }},
    {"HELP",
     [](QPainter& p) {
       // Letter centres the white "?" in the whole glyph, which is also the centre of the blue
       // disc.
       p.setPen(kInk);
       p.setBrush(kBlue);
       p.drawEllipse(QPoint(10, 10), 8, 8);
       Letter(p, QStringLiteral("?"), Qt::white, 13);
     }},
    {"BIBO",
     [](QPainter& p) {
       // Four 3-wide spines spaced every 4 pixels, at x 2, 6, 10 and 14, each in its own colour.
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

// The same white rim for one line; the round caps also carry the rim past both ends by half its
// width.
void RimmedLine(QPainter& p, QPointF a, QPointF b, QColor color, qreal width) {
  p.setPen(QPen(Qt::white, width + 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
}

// A path rather than a drawn rectangle, so that shapes can be united with it before they are
// outlined.
QPainterPath Rounded(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath path;
  path.addRoundedRect(x, y, w, h, r, r);
  return path;
}

// Palm with fingers of the given tops, and a thumb on the left.
QPainterPath Hand(std::initializer_list<std::pair<qreal, qreal>> fingers) {
  // The palm spans y 14 to 29 and each finger runs from its top down to y 22, so every finger
  // overlaps the palm; for the finger at {14.5, 3} the height is 22 - 3 = 19. united joins the
  // parts and simplified removes their inner edges, so Rimmed outlines only the outer edge.
  QPainterPath hand = Rounded(8, 14, 17, 15, 5);
  for (const auto& [x, top] : fingers) hand = hand.united(Rounded(x, top, 4.5, 22 - top, 2.2));
  QPainterPath thumb;
  thumb.addEllipse(QPointF(7, 19), 3, 5.5);
  return hand.united(thumb).simplified();
}

// The hot spot is in pixels of the 32 x 32 cursor image; main writes it into the PNG's text keys.
struct CursorDrawing {
  const char* name;
  QPoint hotSpot;
  Drawing draw;
};

// main draws each of these antialiased on a transparent 32 x 32 image and saves it as
// cursors/<name>.png.
const CursorDrawing kCursors[] = {
    // Magnifier of the zoom mode: the lens centre points.
    {"LUPE", {12, 12},
     [](QPainter& p) {
       // The handle comes first so the lens covers its inner end; the lens fill's alpha of 210
       // lets what is under the cursor show through a little, and the cross marks the lens centre
       // at the hot spot.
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
       // The index finger is 4.5 wide from y 1.5 at x 9, its middle at about x 11, just under the
       // hot spot (11,1); three short knuckle bumps, a thumb and lines in the gaps make the folded
       // fingers.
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
       // Four segments along one diagonal from (2,29) to (30,1), each with its own rim; a later
       // segment's white rim overlaps the end of the earlier one where they meet. The hot spot
       // (1,30) lies just past the tip's end at (2,29).
       RimmedLine(p, {2, 29}, {9, 22}, QColor(120, 120, 120), 2);
       RimmedLine(p, {9, 22}, {15, 16}, QColor(190, 190, 195), 3.5);
       RimmedLine(p, {15, 16}, {25, 6}, kRed, 6.5);
       RimmedLine(p, {25, 6}, {30, 1}, kInk, 1.5);
     }},
    // Open hand that carries a block: its middle points.
    {"HAND", {16, 18},
     [](QPainter& p) {
       // Four fingers with tops at 5, 3, 4 and 8; the lines from y 10 to 15 separate them. The hot
       // spot (16,18) lies inside the palm.
       Rimmed(p, Hand({{10, 5}, {14.5, 3}, {19, 4}, {23, 8}}), Qt::white);
       p.setPen(QPen(kInk, 1));
       for (qreal x : {14.5, 19.0, 23.0}) p.drawLine(QPointF(x, 10), QPointF(x, 15));
     }},
    // Pin end where a wire can start: the ring points, the plug waits to be joined.
    {"ANSCHLUSS", {5, 5},
     [](QPainter& p) {
       // The ring is centred on the hot spot and left unfilled. The plug is drawn in a frame moved
       // to (20,20) and turned 45 degrees, so its prongs at local x -9 to -4 point back up toward
       // the ring and its cable runs down and right; restore keeps that transform from reaching
       // later drawing.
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
       // With the horizontal line above, this makes a cross centred at (4.5,4.5), on the hot spot.
       RimmedLine(p, {4.5, 1}, {4.5, 9}, kInk, 1);
       QPainterPath letter;
       // addText puts the letter's baseline at y 28 starting at x 9, so it sits below and right of
       // the corner mark; Rimmed fills it with ink and gives it a white rim.
       letter.addText(9, 28, BoldFont(22, QStringLiteral("Liberation Serif")), QStringLiteral("A"));
       Rimmed(p, letter, kInk, 0.8);
     }},
    // Inversion point of a pin: the bubble points, the arrows say it toggles.
    {"INVERT", {6, 6},
     [](QPainter& p) {
       // The stub starts at the bubble's right edge (6 + 4 = 10), and the bubble is centred on the
       // hot spot (6,6).
       RimmedLine(p, {10.5, 6}, {16, 6}, kInk, 1.5);
       QPainterPath bubble;
       bubble.addEllipse(QPointF(6, 6), 4, 4);
       Rimmed(p, bubble, Qt::white, 1.5);
       // Two arcs chasing each other round a circle, as one outlined shape.
       const QRectF round(15, 15, 13, 13);
       QPainterPath arcs;
       // Two 150-degree arcs from 20 and 200 degrees leave 30-degree gaps at 170 to 200 and 350 to
       // 20; the stroker turns the open arcs into a 2-wide closed outline that Rimmed can fill,
       // and the two triangles sit at those gaps, near x 15 and x 28, as arrow heads.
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

// An antialiased 400 x 250 picture on a gradient from pale at the top to darker blue at the
// bottom; main turns it into 256 colours before saving.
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
  // Two inputs enter the first box; its output at y 175 feeds the second box's upper input and
  // branches at x 110 down to its lower input at y 195; the second box's output runs to x 215,
  // next to the lamp's left edge at 230 - 14 = 216.
  p.drawLine(20, 165, 40, 165);
  p.drawLine(20, 185, 40, 185);
  p.drawLine(80, 175, 130, 175);
  p.drawLine(110, 175, 110, 195);
  p.drawLine(110, 195, 130, 195);
  p.drawLine(170, 175, 215, 175);
  p.setBrush(QColor(255, 80, 60));
  p.drawEllipse(QPoint(230, 175), 14, 14);
  // The same font object is reused for the subtitle: after the name it drops to 20 pixels and
  // loses the bold.
  QFont f = BoldFont(46);
  p.setFont(f);
  p.setPen(QColor(20, 40, 90));
  p.drawText(QRect(0, 30, 400, 60), Qt::AlignCenter, QStringLiteral("Kalvoran"));
  f.setPixelSize(20);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(0, 90, 400, 30), Qt::AlignCenter, QStringLiteral("Expert 4.0"));
  return image;
}

// ---- pictures of the front-panel input elements ----
// The switch models (numbers 12100 + 100 x colour + 2 x model + 1 when on), the slider knobs
// "VSLIDER" and "HSLIDER", the knob faces "POTI0" .. "POTI9" and the "RETURN" glyph. The
// surround of the switch pictures is one flat colour, taken as transparent by the element.

const QColor kKey(255, 0, 255);

// Accent colour of each colour set: black/white, green, yellow, red, blue.
QColor SetColour(int farbe, bool on) {
  // farbe indexes base, and DrawInputPictures passes 0 to 4 only. Switched on, an accent is
  // lightened by 140, except farbe 0, whose near black stays the same on and off.
  static const QColor base[] = {QColor(40, 40, 40), QColor(20, 150, 50), QColor(230, 200, 20),
                                QColor(200, 30, 30), QColor(30, 70, 200)};
  const QColor c = base[farbe];
  return on && farbe > 0 ? c.lighter(140) : c;
}

// The gradient runs diagonally from light at the top left to darker at the bottom right, under a
// grey outline with rounded corners.
void Plate(QPainter& p, QRectF r, qreal radius = 3) {
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, QColor(235, 235, 235));
  g.setColorAt(1, QColor(150, 150, 150));
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
}

// A head of radius 2.5 with a horizontal slot 3.6 wide.
void Screw(QPainter& p, QPointF c) {
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(190, 190, 190));
  p.drawEllipse(c, 2.5, 2.5);
  p.drawLine(c + QPointF(-1.8, 0), c + QPointF(1.8, 0));
}

// A toggle lever up (on) or down (off) on a round or hexagonal nut.
void ToggleSwitch(QPainter& p, int w, int h, QColor accent, bool on, bool roundNut) {
  // The hexagon has its corners at 0, 60, ... 300 degrees and radius 12, the round nut radius 11.
  // The lever runs from the centre h/2 - 6 up when on (screen y grows downward) or down when off:
  // for the 32 x 48 picture the ball ends at y 6 or 42.
  const QPointF c(w / 2.0, h / 2.0);
  p.setPen(QPen(QColor(50, 50, 50), 1));
  p.setBrush(QColor(200, 200, 200));
  if (roundNut) {
    p.drawEllipse(c, 11, 11);
  } else {
    QPolygonF hex;
    for (int k = 0; k < 6; ++k)
      hex << c + QPointF(12 * std::cos(k * M_PI / 3), 12 * std::sin(k * M_PI / 3));
    p.drawPolygon(hex);
  }
  p.setBrush(QColor(120, 120, 120));
  p.drawEllipse(c, 6, 6);
  const QPointF tip = c + QPointF(0, on ? -(h / 2.0 - 6) : (h / 2.0 - 6));
  p.setPen(QPen(QColor(90, 90, 90), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, tip);
  p.setPen(QPen(QColor(30, 30, 30), 1));
  p.setBrush(accent);
  p.drawEllipse(tip, 4.5, 4.5);
}

// A rocker: the pressed half dark, the other raised, with "I" and "O" marks.
void Rocker(QPainter& p, int w, int h, QColor accent, bool on, bool marks, bool lit) {
  // The body is 70 % of the width and 84 % of the height, centred; for 32 x 48 it spans x 4.8 to
  // 27.2 and y 3.84 to 44.16, and each half is inset 2 from it.
  Plate(p, QRectF(0.5, 0.5, w - 1, h - 1), 4);
  const QRectF body(w * 0.15, h * 0.08, w * 0.7, h * 0.84);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(30, 30, 30));
  p.drawRect(body);
  QRectF top(body.left() + 2, body.top() + 2, body.width() - 4, body.height() / 2 - 2);
  QRectF bottom(body.left() + 2, body.center().y(), body.width() - 4, body.height() / 2 - 2);
  // Lit rockers lighten the accent by 160 when on and darken it by 180 when off; unlit ones keep
  // it, but a very dark accent (lightness under 60) becomes mid grey so the halves stand apart
  // from the black body. When on the top half is lightened and the bottom one darkened, and when
  // off the other way round.
  QColor face = lit ? (on ? accent.lighter(160) : accent.darker(180)) : accent;
  if (!lit && accent.lightness() < 60) face = QColor(70, 70, 70);
  p.setBrush(on ? face.lighter(120) : face.darker(150));
  p.drawRect(top);
  p.setBrush(on ? face.darker(150) : face.lighter(120));
  p.drawRect(bottom);
  if (marks) {
    // The pen width follows the picture's width but is at least 1: for w = 60 it is 2.4. The line
    // on the top half is the "I", the circle on the bottom half the "O".
    p.setPen(QPen(Qt::white, std::max(1.0, w / 25.0)));
    p.drawLine(QPointF(top.center().x(), top.top() + top.height() * 0.25),
               QPointF(top.center().x(), top.bottom() - top.height() * 0.25));
    const qreal r = bottom.height() * 0.22;
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(bottom.center(), r, r);
  }
}

// A rotary switch: a knob with a pointer at 10 (off) or 2 o'clock (on).
void Rotary(QPainter& p, int size, QColor accent, bool on, bool bar) {
  // The "0" and "1" labels sit in the top corners; the knob's radius is a third of the size, with
  // the gradient's bright centre moved up and left.
  Plate(p, QRectF(0.5, 0.5, size - 1, size - 1));
  const QPointF c(size / 2.0, size / 2.0);
  p.setPen(QPen(Qt::black, 1));
  p.setFont(QFont(QStringLiteral("Liberation Sans"), 6, QFont::Bold));
  p.drawText(QRectF(2, 1, 14, 9), Qt::AlignCenter, QStringLiteral("0"));
  p.drawText(QRectF(size - 16, 1, 14, 9), Qt::AlignCenter, QStringLiteral("1"));
  QRadialGradient g(c - QPointF(4, 4), size * 0.4);
  g.setColorAt(0, accent.lighter(170));
  g.setColorAt(1, accent.darker(130));
  p.setBrush(g);
  p.drawEllipse(c, size * 0.33, size * 0.33);
  // In the painter's y-down coordinates a negative angle points upward: -135 degrees is up and
  // left (10 o'clock), -45 up and right (2 o'clock).
  const qreal a = (on ? -45 : -135) * M_PI / 180;
  const QPointF dir(std::cos(a), std::sin(a));
  // The bar crosses the whole knob through its centre, 0.6 of the size long; the white pointer is
  // then drawn on it from 0.08 to 0.3 of the size on the chosen side.
  if (bar) {
    p.setPen(QPen(QColor(20, 20, 20), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - dir * size * 0.3, c + dir * size * 0.3);
  }
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + dir * size * 0.08, c + dir * size * 0.3);
}

// A push button, square or round, raised when off and pressed and lit when on.
void PushButton(QPainter& p, int size, QColor accent, bool on, bool round) {
  // The cap is inset 5 when off and 7 when on, so a pressed cap is 4 pixels smaller each way: for
  // size 40 the housing is 38 wide and the cap 28 or 24. When off the gradient runs light to dark
  // from top left to bottom right (raised); when on it is reversed and the face lighter.
  const QRectF outer(1, 1, size - 2, size - 2);
  p.setPen(QPen(QColor(50, 50, 50), 1));
  p.setBrush(QColor(170, 170, 170));
  round ? p.drawEllipse(outer) : p.drawRoundedRect(outer, 3, 3);
  const qreal inset = on ? 7 : 5;
  const QRectF cap = outer.adjusted(inset, inset, -inset, -inset);
  QLinearGradient g(cap.topLeft(), cap.bottomRight());
  const QColor face = on ? accent.lighter(150) : accent;
  g.setColorAt(0, on ? face.darker(110) : face.lighter(150));
  g.setColorAt(1, on ? face.lighter(110) : face.darker(150));
  p.setBrush(g);
  round ? p.drawEllipse(cap) : p.drawRoundedRect(cap, 2, 2);
}

QImage SwitchPicture(int farbe, int typ, bool on) {
  // One size per model, indexed by typ 0 to 10. The image is filled with kKey first, so everything
  // the drawing leaves untouched has the colour the element takes as transparent.
  static const QSize sizes[] = {{32, 48}, {40, 40}, {32, 48}, {48, 48}, {32, 48}, {60, 90},
                                {60, 90}, {60, 90}, {60, 90}, {48, 48}, {40, 40}};
  const QSize size = sizes[typ];
  QImage image(size, QImage::Format_RGB32);
  image.fill(kKey);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = SetColour(farbe, on);
  // typ chooses the drawing: 0 and 4 toggles on a hexagonal or round nut, 1 a square push button
  // on a plate, 10 (default) a round push button with no plate, 2 a small rocker without marks, 3
  // and 9 rotaries without and with a bar, 5 to 8 large rockers.
  switch (typ) {
    case 0:
      ToggleSwitch(p, size.width(), size.height(), accent, on, false);
      break;
    case 1:
      Plate(p, QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
      PushButton(p, size.width(), accent, on, false);
      break;
    case 2:
      Rocker(p, size.width(), size.height(), accent, on, false, false);
      break;
    case 3:
      Rotary(p, size.width(), accent, on, false);
      break;
    case 4:
      ToggleSwitch(p, size.width(), size.height(), accent, on, true);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      // Among the large rockers only typ 6 has no marks, typ 7 and 8 are lit, and farbe 0 uses mid
      // grey in place of its near-black accent.
      Rocker(p, size.width(), size.height(), farbe == 0 ? QColor(60, 60, 60) : accent, on,
             typ != 6, typ >= 7);
      // The screw is centred 4 pixels above the bottom edge: y 86 of 90, below the rocker body,
      // which ends at 0.92 x 90 = 82.8.
      if (typ == 8) Screw(p, QPointF(size.width() / 2.0, size.height() - 4));
      break;
    case 9:
      Rotary(p, size.width(), accent, on, true);
      break;
    default:
      PushButton(p, size.width(), accent, on, true);
      break;
  }
  return image;
}

QImage SliderKnob(bool vertical) {
  // The vertical slider's knob is wide and flat (30 x 14), the horizontal one tall (14 x 30); the
  // gradient runs across the short side and the red line along the long side marks the centre.
  const QSize size = vertical ? QSize(30, 14) : QSize(14, 30);
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(200, 200, 200));
  QPainter p(&image);
  QLinearGradient g(0, 0, vertical ? 0 : size.width(), vertical ? size.height() : 0);
  g.setColorAt(0, QColor(245, 245, 245));
  g.setColorAt(0.5, QColor(170, 170, 170));
  g.setColorAt(1, QColor(90, 90, 90));
  p.fillRect(image.rect(), g);
  p.setPen(QColor(40, 40, 40));
  // Shrunk by one pixel so the one-pixel outline stays inside the image.
  p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  p.setPen(QPen(QColor(200, 30, 30), 2));
  if (vertical)
    p.drawLine(3, size.height() / 2, size.width() - 4, size.height() / 2);
  else
    p.drawLine(size.width() / 2, 3, size.width() / 2, size.height() - 4);
  return image;
}

// Knob face `style`: ten knobs of different caps and colours, the pointer straight up.
QImage KnobFace(int style) {
  // Styles with remainder 1 by 3 (1, 4, 7) get a fluted skirt, the rest a plain one of radius 30;
  // styles with remainder 2 (2, 5, 8) get a cap of radius 20 instead of 24.
  const int n = 64;
  QImage image(n, n, QImage::Format_RGB32);
  image.fill(QColor(212, 208, 200));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  static const QColor caps[] = {QColor(40, 40, 40),    QColor(160, 160, 160), QColor(30, 60, 160),
                                QColor(170, 30, 30),   QColor(30, 120, 50),   QColor(200, 170, 40),
                                QColor(240, 240, 240), QColor(90, 60, 40),    QColor(60, 60, 60),
                                QColor(120, 120, 140)};
  const QColor cap = caps[style];
  const QPointF c(n / 2.0, n / 2.0);
  if (style % 3 == 1) {  // fluted skirt
    p.setPen(Qt::NoPen);
    p.setBrush(cap.darker(140));
    QPolygonF star;
    // 36 points 10 degrees apart, alternating radius 31 and 28, give 18 flutes.
    for (int k = 0; k < 36; ++k) {
      const qreal r = k % 2 ? 28 : 31;
      star << c + QPointF(r * std::cos(k * M_PI / 18), r * std::sin(k * M_PI / 18));
    }
    p.drawPolygon(star);
  } else {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(cap.darker(150));
    p.drawEllipse(c, 30, 30);
  }
  QRadialGradient g(c - QPointF(8, 8), 34);
  g.setColorAt(0, cap.lighter(style == 6 ? 105 : 180));
  g.setColorAt(1, cap.darker(120));
  p.setPen(QPen(cap.darker(200), 1));
  p.setBrush(g);
  p.drawEllipse(c, style % 3 == 2 ? 20 : 24, style % 3 == 2 ? 20 : 24);
  // Caps with lightness over 150 get a black mark, the others white: (240,240,240) has lightness
  // 240 and gets black, (200,170,40) has (200 + 40) / 2 = 120 and gets white. Styles 5 to 9 get a
  // dot 16 above the centre, styles 0 to 4 a line from 6 to 22 above it.
  const QColor mark = cap.lightness() > 150 ? Qt::black : Qt::white;
  if (style >= 5) {
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(QPointF(c.x(), c.y() - 16), 3, 3);
  } else {
    p.setPen(QPen(mark, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() - 22));
  }
  return image;
}

QImage ReturnGlyph() {
  // Transparent 11 x 11, not antialiased: a line down from (8,1) to (8,6), then left to (2,6),
  // ending in a triangle whose tip is at (1,6).
  QImage image(11, 11, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(8, 1, 8, 6);
  p.drawLine(8, 6, 2, 6);
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygon({QPoint(1, 6), QPoint(4, 3), QPoint(4, 9)}));
  return image;
}

// Writes every input picture into <folder>/inputs and the resource list inputs.qrc beside.
bool DrawInputPictures(const QDir& folder) {
  // mkpath also succeeds when the folder already exists.
  if (!folder.mkpath(QStringLiteral("inputs"))) return false;
  QStringList names;
  // The name is recorded before the picture is saved, so the list follows the order of writing;
  // the first failed save stops the run before inputs.qrc is written.
  auto save = [&](const QString& name, const QImage& image) {
    names << name;
    return image.save(folder.filePath(QStringLiteral("inputs/%1.png").arg(name)));
  };
  // 5 colours x 11 models x 2 states = 110 pictures. Since 2 x typ + on is at most 21, under 100,
  // the numbers never collide: farbe 2, typ 3, on gives 12100 + 200 + 6 + 1 = 12307.
  for (int farbe = 0; farbe < 5; ++farbe)
    for (int typ = 0; typ < 11; ++typ)
      for (int on = 0; on < 2; ++on)
        if (!save(QString::number(12100 + 100 * farbe + 2 * typ + on),
                  SwitchPicture(farbe, typ, on)))
          return false;
  if (!save(QStringLiteral("VSLIDER"), SliderKnob(true)) ||
      !save(QStringLiteral("HSLIDER"), SliderKnob(false)) ||
      !save(QStringLiteral("RETURN"), ReturnGlyph()))
    return false;
  for (int style = 0; style < 10; ++style)
    if (!save(QStringLiteral("POTI%1").arg(style), KnobFace(style))) return false;
  // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
  // leaves any earlier inputs.qrc as it was.
  QSaveFile qrc(folder.filePath(QStringLiteral("inputs.qrc")));
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const QString& name : names) text += "  <file>inputs/" + name.toUtf8() + ".png</file>\n";
  text += "</qresource>\n</RCC>\n";
  // Both a short write and a failed commit count as failure.
  return qrc.write(text) == text.size() && qrc.commit();
}

// A resource list naming every picture of a subfolder.
bool WriteQrc(const QDir& folder, const QString& sub, const QStringList& names) {
  // Each name becomes <sub>/<name>.png relative to the folder holding the list; with the prefix
  // "/" the program reads it as :/<sub>/<name>.png.
  QSaveFile qrc(folder.filePath(sub + QStringLiteral(".qrc")));
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const QString& name : names)
    text += "  <file>" + sub.toUtf8() + "/" + name.toUtf8() + ".png</file>\n";
  text += "</qresource>\n</RCC>\n";
  return qrc.write(text) == text.size() && qrc.commit();
}

// One dial layout as a 48 x 32 picture: the scale arc with a few ticks and the needle, the
// pivot where the layout puts it (0 below the dial, 1 edgewise horizontal, 2 and 3 edgewise
// vertical from the left and the right, 4 to 7 the corners lower left, lower right, upper
// left, upper right).
QImage MeterPicture(int layout) {
  const int w = 48, h = 32;
  // Filled opaque white despite the alpha format; the grey frame sits on half pixels so its
  // one-pixel line stays sharp.
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(160, 160, 160), 1));
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  const QPen ink(kInk, 1.2), needle(kRed, 1.6);
  // drawArc takes sixteenths of a degree, counted anticlockwise from three o'clock; the ticks
  // subtract the sine from y for the same reason, screen y growing downward. Five ticks at equal
  // steps point outward, 5 long at the ends and middle and 3 long between.
  auto ticks = [&](QPointF c, qreal r, qreal from, qreal to) {
    p.setPen(ink);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(from * 16), int((to - from) * 16));
    for (int i = 0; i <= 4; ++i) {
      const qreal a = (from + (to - from) * i / 4) * M_PI / 180;
      const qreal l = i % 2 ? 3 : 5;
      p.drawLine(QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a)),
                 QPointF(c.x() + (r + l) * std::cos(a), c.y() - (r + l) * std::sin(a)));
    }
  };
  // The needle from the pivot at the given angle, counted the same way as in ticks.
  auto hand = [&](QPointF c, qreal r, qreal degrees) {
    const qreal a = degrees * M_PI / 180;
    p.setPen(needle);
    p.drawLine(c, QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a)));
  };
  switch (layout) {
    // The pivot (24,44) lies below the 32-pixel picture, so only the top of the radius-30 arc
    // shows, reaching up to y 14; the needle at 70 degrees leans a little right of vertical.
    case 0: ticks({24, 44}, 30, 45, 135), hand({24, 44}, 34, 70); break;
    case 1:
      p.setPen(ink);
      // A scale at y 12 from x 6 to 42 with seven ticks every 6 pixels, long (up to y 6) at i 0, 3
      // and 6 and short (up to y 9) otherwise; the needle stands at x 30.
      p.drawLine(6, 12, 42, 12);
      for (int i = 0; i <= 6; ++i) p.drawLine(6 + 6 * i, 12, 6 + 6 * i, i % 3 ? 9 : 6);
      p.setPen(needle);
      p.drawLine(30, 28, 30, 8);
      break;
    case 2:
    case 3: {
      // The scale is vertical at x 32 (layout 2) or 16 (layout 3), with ticks every 4 pixels from
      // y 4 to 28 facing away from the needle's side; the needle is horizontal at y 12 and crosses
      // the scale.
      const bool fromLeft = layout == 2;
      const int x = fromLeft ? 32 : 16;
      p.setPen(ink);
      p.drawLine(x, 4, x, 28);
      for (int i = 0; i <= 6; ++i)
        p.drawLine(x, 4 + 4 * i, x + (fromLeft ? 1 : -1) * (i % 3 ? 3 : 6), 4 + 4 * i);
      p.setPen(needle);
      p.drawLine(fromLeft ? 3 : 45, 12, fromLeft ? 36 : 12, 12);
      break;
    }
    default: {
      // Lower left (4) puts the pivot at (5,28) and the arc from 0 to 90 degrees; lower right (5)
      // at (43,28), 90 to 180; upper left (6) at (5,4), 270 to 360; upper right (7) at (43,4), 180
      // to 270. Each arc thus opens into the picture, and the needle stands 35 degrees into it.
      const bool right = layout == 5 || layout == 7, upper = layout >= 6;
      const QPointF c(right ? w - 5 : 5, upper ? 4 : h - 4);
      const qreal from = right ? (upper ? 180 : 90) : (upper ? 270 : 0);
      ticks(c, 22, from, from + 90);
      hand(c, 26, from + 35);
      break;
    }
  }
  p.setPen(Qt::NoPen);
  return image;
}

bool DrawMeterPictures(const QDir& folder) {
  // The names METER0 to METER7 are the pictures' file names in meters/; a failed save stops before
  // the list is written.
  if (!folder.mkpath(QStringLiteral("meters"))) return false;
  QStringList names;
  for (int layout = 0; layout < 8; ++layout) {
    names << QStringLiteral("METER%1").arg(layout);
    if (!MeterPicture(layout).save(folder.filePath(QStringLiteral("meters/%1.png").arg(names.last()))))
      return false;
  }
  return WriteQrc(folder, QStringLiteral("meters"), names);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the application is made so the tool draws without a display, overriding any
  // platform the environment names; the application is still needed for fonts and text drawing.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Only "<folder>" or "<folder> inputs|meters" pass; anything else prints the usage and exits
  // with 2, while a failure to write exits with 1.
  const QByteArray kind = argc == 3 ? QByteArray(argv[2]) : QByteArray();
  if (argc != 2 && !(argc == 3 && (kind == "inputs" || kind == "meters"))) {
    std::fprintf(stderr, "usage: draw_resources <folder> [inputs|meters]\n");
    return 2;
  }
  // The folder argument is decoded with the local 8-bit encoding.
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (kind == "inputs") return DrawInputPictures(folder) ? 0 : 1;
  if (kind == "meters") return DrawMeterPictures(folder) ? 0 : 1;
  if (!folder.mkpath(QStringLiteral("glyphs")) || !folder.mkpath(QStringLiteral("cursors")))
    return 1;
  // No antialiasing hint is set here, unlike the cursors, so the glyphs' edges stay hard pixels.
  for (const auto& [name, draw] : kGlyphs) {
    QImage glyph(20, 20, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    draw(p);
    // Painting ends before the image is saved, so the saved file holds the whole drawing.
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
    // The hot spot travels in the PNG as the text keys HotX and HotY.
    cursor.setText(QStringLiteral("HotX"), QString::number(hotSpot.x()));
    cursor.setText(QStringLiteral("HotY"), QString::number(hotSpot.y()));
    if (!cursor.save(folder.filePath(QStringLiteral("cursors/%1.png").arg(name)))) return 1;
  }
  // 256 colours keep the picture small.
  const QImage title = Title().convertToFormat(QImage::Format_Indexed8);
  // The format is given explicitly instead of being taken from the file name; the exit code is 0
  // only when the title is written.
  return title.save(folder.filePath(QStringLiteral("TITEL.BMP")), "BMP") ? 0 : 1;
}
