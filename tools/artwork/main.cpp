// Draws the program's icons and splash picture into the folder given as argument (and
// vantorix.png, the program's icon at 128 x 128 for the desktop's menu):
// zMultiS.ico (the program), zExit.ico (exit), UpA.ico and DownA.ico (page up and down),
// LeftA.ico (load a whole set into the current ships), Trash.ico (remove a set), each with
// a 32 x 32 and a 16 x 16 picture on a transparent ground, and Splash1.jpg (327 x 117).
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using Drawing = std::function<void(QPainter&)>;

QPolygonF Poly(std::initializer_list<QPointF> points) {
    return QPolygonF(QList<QPointF>(points));
}

// A small arrow-head ship pointing up, centred on the origin, about 2 units long.
void DrawShip(QPainter& p, const QColor& hull, const QColor& wing) {
    p.setPen(QPen(wing.darker(220), 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(wing);
    p.drawPolygon(Poly({{0.12, -0.2}, {0.92, 0.55}, {0.86, 0.8}, {0.12, 0.5}}));
    p.drawPolygon(Poly({{-0.12, -0.2}, {-0.92, 0.55}, {-0.86, 0.8}, {-0.12, 0.5}}));
    QLinearGradient shade(QPointF(-0.3, 0), QPointF(0.3, 0));
    shade.setColorAt(0, hull.lighter(140));
    shade.setColorAt(1, hull.darker(130));
    p.setPen(QPen(hull.darker(230), 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shade);
    p.drawPolygon(
        Poly({{0, -1.0}, {0.26, -0.3}, {0.28, 0.62}, {0.0, 0.82}, {-0.28, 0.62}, {-0.26, -0.3}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 240, 255));
    p.drawEllipse(QPointF(0, -0.35), 0.11, 0.24);
}

void DrawShipAt(QPainter& p, QPointF at, double size, double angle, const QColor& hull,
                const QColor& wing) {
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.scale(size, size);
    DrawShip(p, hull, wing);
    p.restore();
}

// The program: three ships flying in formation across a patch of night sky.
void DrawProgramIcon(QPainter& p) {
    const QRectF plate(1, 1, 30, 30);
    QLinearGradient sky(plate.topLeft(), plate.bottomRight());
    sky.setColorAt(0, QColor(34, 52, 110));
    sky.setColorAt(1, QColor(8, 12, 36));
    p.setPen(QPen(QColor(10, 14, 34), 1.0));
    p.setBrush(sky);
    p.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    for (const QPointF& star :
         {QPointF(6, 6), QPointF(25, 5), QPointF(27, 17), QPointF(5, 26), QPointF(15, 4)})
        p.drawEllipse(star, 0.7, 0.7);
    DrawShipAt(p, {9.5, 21}, 5.2, 30, QColor(90, 200, 120), QColor(40, 120, 70));
    DrawShipAt(p, {22.5, 21.5}, 5.2, 30, QColor(240, 160, 50), QColor(190, 60, 40));
    DrawShipAt(p, {15.5, 12}, 7.2, 30, QColor(110, 190, 240), QColor(225, 110, 40));
}

// Exit: an open door with an arrow leaving through it.
void DrawExitIcon(QPainter& p) {
    // Door frame and the dark way out.
    p.setPen(QPen(QColor(70, 50, 30), 1.2));
    p.setBrush(QColor(40, 36, 44));
    p.drawRect(QRectF(5.5, 3.5, 15, 25));
    // The door, swung open towards the viewer.
    QLinearGradient wood(QPointF(5, 0), QPointF(14, 0));
    wood.setColorAt(0, QColor(196, 132, 70));
    wood.setColorAt(1, QColor(140, 86, 40));
    p.setPen(QPen(QColor(90, 56, 26), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(wood);
    p.drawPolygon(Poly({{5.5, 3.5}, {13.5, 6.5}, {13.5, 30.5}, {5.5, 28.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 120));
    p.drawEllipse(QPointF(11.5, 18), 1.1, 1.1);
    // The arrow, pointing out to the right.
    QPainterPath arrow;
    arrow.addPolygon(Poly(
        {{14.5, 13.5}, {22, 13.5}, {22, 9}, {30.5, 16.5}, {22, 24}, {22, 19.5}, {14.5, 19.5}}));
    arrow.closeSubpath();
    QLinearGradient red(QPointF(0, 9), QPointF(0, 24));
    red.setColorAt(0, QColor(250, 90, 70));
    red.setColorAt(1, QColor(190, 30, 20));
    p.setPen(QPen(QColor(110, 16, 10), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(red);
    p.drawPath(arrow);
}

// A bold arrow pointing up, in the given colour; the other directions rotate it.
void DrawArrow(QPainter& p, double angle, const QColor& light, const QColor& dark) {
    p.save();
    p.translate(16, 16);
    p.rotate(angle);
    p.translate(-16, -16);
    const QPolygonF shape =
        Poly({{16, 2.5}, {29, 16}, {21, 16}, {21, 29}, {11, 29}, {11, 16}, {3, 16}});
    QLinearGradient shade(QPointF(4, 0), QPointF(28, 0));
    shade.setColorAt(0, light);
    shade.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(180), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(shade);
    p.drawPolygon(shape);
    // A highlight along the upper left edges.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(Poly({{6.5, 14.6}, {16, 4.6}}));
    p.restore();
}

void DrawUpIcon(QPainter& p) {
    DrawArrow(p, 0, QColor(110, 170, 250), QColor(30, 80, 190));
}
void DrawDownIcon(QPainter& p) {
    DrawArrow(p, 180, QColor(110, 170, 250), QColor(30, 80, 190));
}

// Load a whole set into the current ships: a green arrow pointing left.
void DrawLeftIcon(QPainter& p) {
    DrawArrow(p, -90, QColor(120, 220, 110), QColor(30, 130, 40));
}

// Remove a set: a metal trash can with its lid.
void DrawTrashIcon(QPainter& p) {
    QLinearGradient metal(QPointF(6, 0), QPointF(26, 0));
    metal.setColorAt(0, QColor(200, 206, 214));
    metal.setColorAt(0.45, QColor(150, 158, 170));
    metal.setColorAt(1, QColor(88, 94, 106));
    const QColor edge(50, 54, 62);
    // The body, narrower at the foot.
    p.setPen(QPen(edge, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(metal);
    p.drawPolygon(Poly({{7, 10}, {25, 10}, {23.2, 29.5}, {8.8, 29.5}}));
    p.setPen(QPen(QColor(70, 76, 88), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (double x : {12.0, 16.0, 20.0})
        p.drawLine(QPointF(x, 13), QPointF(x - (x - 16) * 0.1, 26.5));
    // The lid with its handle.
    p.setPen(QPen(edge, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12.5, 3.5, 7, 4), 1.5, 1.5);
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(4.5, 6.5, 23, 3.5), 1.2, 1.2);
}

// One icon picture of the given size: the drawing is made for 32 x 32 and scaled.
QImage Render(const Drawing& draw, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    draw(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Qt's ICO writer stores one picture a file; an icon file may hold several. Joins the
// single-picture files into one: header, one directory entry per picture, then the data.
QByteArray JoinIcons(const std::vector<QByteArray>& singles) {
    auto u16 = [](QByteArray& out, int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    auto u32 = [](QByteArray& out, qint64 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
    };
    auto read32 = [](const QByteArray& in, int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(in.constData() + at);
        return qint64(b[0]) | qint64(b[1]) << 8 | qint64(b[2]) << 16 | qint64(b[3]) << 24;
    };
    QByteArray header;
    u16(header, 0);
    u16(header, 1);
    u16(header, static_cast<int>(singles.size()));
    QByteArray data;
    qint64 offset = 6 + 16 * static_cast<qint64>(singles.size());
    for (const QByteArray& single : singles) {
        if (single.size() < 22) return {};
        const qint64 size = read32(single, 14);
        const qint64 start = read32(single, 18);
        if (start + size > single.size()) return {};
        header.append(single.mid(6, 8));  // width, height, colours, reserved, planes, bits
        u32(header, size);
        u32(header, offset);
        data.append(single.mid(start, size));
        offset += size;
    }
    return header + data;
}

bool WriteIcon(const QString& path, const Drawing& draw) {
    std::vector<QByteArray> singles;
    for (int size : {32, 16}) {  // the first picture is the one a plain reader loads
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!Render(draw, size).save(&buffer, "ICO")) return false;
        singles.push_back(bytes);
    }
    const QByteArray icon = JoinIcons(singles);
    QFile file(path);
    return !icon.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(icon) == icon.size() && file.flush();
}

// A ship with a fading engine trail behind it.
void DrawFlyingShip(QPainter& p, QPointF at, double size, double angle, const QColor& hull,
                    const QColor& wing) {
    p.save();
    p.translate(at);
    p.rotate(angle);
    QLinearGradient trail(QPointF(0, size * 0.7), QPointF(0, size * 4.5));
    trail.setColorAt(0, QColor(255, 190, 90, 170));
    trail.setColorAt(1, QColor(255, 120, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(trail);
    p.drawPolygon(Poly({{-size * 0.22, size * 0.7},
                        {size * 0.22, size * 0.7},
                        {size * 0.05, size * 4.5},
                        {-size * 0.05, size * 4.5}}));
    p.scale(size, size);
    DrawShip(p, hull, wing);
    p.restore();
}

QImage DrawSplash() {
    QImage image(327, 117, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Deep space, a glow of nebula on the right, a planet's rim at the bottom left.
    QLinearGradient space(QPointF(0, 0), QPointF(0, 117));
    space.setColorAt(0, QColor(6, 8, 24));
    space.setColorAt(1, QColor(14, 18, 48));
    p.fillRect(image.rect(), space);
    QRadialGradient nebula(QPointF(285, 30), 110);
    nebula.setColorAt(0, QColor(120, 60, 160, 110));
    nebula.setColorAt(1, QColor(120, 60, 160, 0));
    p.fillRect(image.rect(), nebula);
    QRandomGenerator stars(1997);
    for (int i = 0; i < 90; ++i) {
        const double x = stars.bounded(327.0);
        const double y = stars.bounded(117.0);
        if (QRectF(14, 18, 200, 74).contains(x, y)) continue;  // keep the lettering clean
        const int shine = 110 + stars.bounded(146);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(shine, shine, std::min(255, shine + 30)));
        p.drawEllipse(QPointF(x, y), 0.5 + stars.bounded(0.6), 0.5 + stars.bounded(0.6));
    }
    QRadialGradient planet(QPointF(-22, 168), 92, QPointF(20, 110));
    planet.setColorAt(0, QColor(70, 120, 180));
    planet.setColorAt(0.85, QColor(24, 50, 96));
    planet.setColorAt(1, QColor(10, 20, 50));
    p.setBrush(planet);
    p.setPen(QPen(QColor(120, 180, 255, 140), 1.2));
    p.drawEllipse(QPointF(-22, 178), 88, 88);

    // A flight of ships climbing across the picture.
    DrawFlyingShip(p, {270, 58}, 13, 50, QColor(110, 190, 240), QColor(225, 110, 40));
    DrawFlyingShip(p, {302, 84}, 9, 50, QColor(240, 160, 50), QColor(190, 60, 40));
    DrawFlyingShip(p, {246, 92}, 9, 50, QColor(90, 200, 120), QColor(40, 120, 70));

    // The title and the line under it.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    QPainterPath text;
    text.addText(QPointF(20, 58), title, QStringLiteral("Vantorix"));
    QLinearGradient metal(QPointF(0, 26), QPointF(0, 58));
    metal.setColorAt(0, QColor(255, 255, 255));
    metal.setColorAt(0.55, QColor(170, 210, 255));
    metal.setColorAt(1, QColor(90, 140, 230));
    p.setPen(QPen(QColor(0, 0, 0, 160), 3.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(text.translated(1.5, 1.5));
    p.setPen(QPen(QColor(20, 40, 90), 1.0));
    p.setBrush(metal);
    p.drawPath(text);

    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(12);
    p.setFont(line);
    p.setPen(QColor(200, 214, 240));
    p.drawText(QPointF(23, 80), QStringLiteral("ship set mixer for Continuum"));
    p.setPen(QPen(QColor(120, 170, 255, 150), 1.0));
    p.drawLine(QPointF(23, 88), QPointF(196, 88));
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: vantorix_artwork OUTPUT_DIR\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + u'/';
    const std::vector<std::pair<const char*, Drawing>> icons = {
        {"zMultiS.ico", DrawProgramIcon}, {"zExit.ico", DrawExitIcon},
        {"UpA.ico", DrawUpIcon},          {"DownA.ico", DrawDownIcon},
        {"LeftA.ico", DrawLeftIcon},      {"Trash.ico", DrawTrashIcon}};
    for (const auto& [name, draw] : icons) {
        if (!WriteIcon(out + QString::fromLatin1(name), draw)) {
            std::fprintf(stderr, "vantorix_artwork: cannot write %s\n", name);
            return 1;
        }
    }
    // The program's icon for the desktop's menu, where icons are shown larger.
    if (!Render(DrawProgramIcon, 128).save(out + QStringLiteral("vantorix.png"), "PNG")) {
        std::fputs("vantorix_artwork: cannot write vantorix.png\n", stderr);
        return 1;
    }
    if (!DrawSplash().save(out + QStringLiteral("Splash1.jpg"), "JPG", 92)) {
        std::fputs("vantorix_artwork: cannot write Splash1.jpg\n", stderr);
        return 1;
    }
    return 0;
}
