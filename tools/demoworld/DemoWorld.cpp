#include "DemoWorld.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

namespace vx::demo {
namespace {

// ---------------------------------------------------------------------------------------
// Colours

struct Palette {
    QColor hull;   // the body
    QColor trim;   // wings, fins, pods
    QColor glass;  // cockpit
    QColor glow;   // engines
};

Palette Scheme(QColor hull, QColor trim) {
    // A light cockpit in the trim's hue; engines glow orange in every set.
    const QColor glass = QColor::fromHsv(std::max(0, trim.hsvHue()), 55, 255);
    return {hull, trim, glass, QColor(255, 172, 40)};
}

Palette PaletteFor(int setNumber) {
    // Steel and red for the game: no collection set has that pair.
    if (setNumber == kGameSet) return Scheme(QColor(178, 184, 196), QColor(196, 52, 44));
    // The named sets, each with colours that go with its name.
    static const std::array<std::pair<QRgb, QRgb>, 12> kNamed = {{
        {qRgb(110, 190, 235), qRgb(225, 110, 40)},  // Aurora: sky blue, orange
        {qRgb(110, 200, 90), qRgb(220, 190, 40)},   // Basilisk: green, yellow
        {qRgb(222, 72, 50), qRgb(118, 118, 130)},   // Cinder: flame, ash
        {qRgb(222, 192, 142), qRgb(40, 160, 160)},  // Drift: sand, teal
        {qRgb(245, 165, 45), qRgb(185, 35, 45)},    // Ember: amber, crimson
        {qRgb(172, 122, 82), qRgb(236, 226, 192)},  // Falcon: brown, cream
        {qRgb(218, 236, 250), qRgb(60, 130, 225)},  // Glacier: ice, blue
        {qRgb(245, 215, 40), qRgb(120, 96, 60)},    // Hornet: yellow, umber
        {qRgb(155, 115, 238), qRgb(60, 220, 230)},  // Ion: violet, cyan
        {qRgb(60, 172, 122), qRgb(232, 182, 60)},   // Jade: jade, gold
        {qRgb(205, 135, 80), qRgb(80, 115, 205)},   // Kestrel: rufous, blue-gray
        {qRgb(200, 240, 120), qRgb(205, 60, 172)},  // Lumen: lime, magenta
    }};
    if (setNumber >= 0 && setNumber < static_cast<int>(kNamed.size())) {
        const auto& [hull, trim] = kNamed[static_cast<size_t>(setNumber)];
        return Scheme(QColor(hull), QColor(trim));
    }
    // Numbered sets: golden-angle steps spread the hues of neighbouring sets far apart, and
    // the trim hue follows its own sequence so that two sets of similar hue still differ.
    const int hue = static_cast<int>(std::fmod(15.0 + 137.508 * setNumber, 360.0));
    const int trimHue = static_cast<int>(std::fmod(hue + 100.0 + 61.8 * setNumber, 360.0));
    return Scheme(QColor::fromHsv(hue, 150 + 15 * (setNumber % 4), 228),
                  QColor::fromHsv(trimHue, 205, 205 - 10 * (setNumber % 3)));
}

// ---------------------------------------------------------------------------------------
// Silhouettes, in ship coordinates: the ship points up (towards negative y), centred on
// the origin, everything within a radius of about 1 so that no turn clips it.

QPolygonF Poly(std::initializer_list<QPointF> points) {
    return QPolygonF(QList<QPointF>(points));
}

// A shape symmetric about the ship's axis from its right half, listed from front to back.
QPolygonF Mirrored(std::initializer_list<QPointF> rightHalf) {
    QPolygonF polygon{QList<QPointF>(rightHalf)};
    for (auto it = rightHalf.end(); it != rightHalf.begin();) {
        --it;
        if (it->x() != 0.0) polygon << QPointF(-it->x(), it->y());
    }
    return polygon;
}

QPolygonF Flipped(const QPolygonF& polygon) {
    QPolygonF flipped;
    for (const QPointF& p : polygon) flipped << QPointF(-p.x(), p.y());
    return flipped;
}

class ShipPainter {
public:
    ShipPainter(QPainter& painter, const Palette& palette) : p_(painter), c_(palette) {}

    void hull(const QPolygonF& shape) { fill(shape, c_.hull); }
    void trim(const QPolygonF& shape) { fill(shape, c_.trim); }
    // A part on each side of the axis, given for the right side.
    void trimPair(const QPolygonF& right) {
        trim(right);
        trim(Flipped(right));
    }
    void hullPair(const QPolygonF& right) {
        hull(right);
        hull(Flipped(right));
    }
    void hullPath(const QPainterPath& path) { fill(path, c_.hull); }
    void trimPath(const QPainterPath& path) { fill(path, c_.trim); }
    void glass(QPointF centre, double rx, double ry) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(c_.glass);
        p_.drawEllipse(centre, rx, ry);
    }
    void glow(QPointF centre, double rx, double ry) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(c_.glow);
        p_.drawEllipse(centre, rx, ry);
    }
    // A thick line in the trim colour (legs, struts).
    void limb(const QPainterPath& path, double width) {
        p_.setBrush(Qt::NoBrush);
        p_.setPen(
            QPen(c_.trim.darker(150), width + 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.drawPath(path);
        p_.setPen(QPen(c_.trim, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.drawPath(path);
    }

private:
    // Lit from the ship's front left, with a darker edge that keeps parts apart at 36 pixels.
    void setUp(const QColor& colour) {
        QLinearGradient shade(QPointF(-0.6, -0.6), QPointF(0.6, 0.6));
        shade.setColorAt(0.0, colour.lighter(130));
        shade.setColorAt(1.0, colour.darker(135));
        p_.setBrush(shade);
        p_.setPen(QPen(colour.darker(190), 0.07));
    }
    void fill(const QPolygonF& shape, const QColor& colour) {
        setUp(colour);
        p_.drawPolygon(shape);
    }
    void fill(const QPainterPath& path, const QColor& colour) {
        setUp(colour);
        p_.drawPath(path);
    }

    QPainter& p_;
    const Palette& c_;
};

void DrawWarbird(ShipPainter& s) {
    // A classic fighter: wide swept wings, twin tail fins.
    s.trimPair(Poly({{0.12, -0.18}, {0.80, 0.38}, {0.78, 0.60}, {0.50, 0.54}, {0.12, 0.42}}));
    s.trimPair(Poly({{0.10, 0.40}, {0.34, 0.84}, {0.08, 0.72}}));
    s.hull(Mirrored({{0.0, -0.92}, {0.14, -0.55}, {0.20, -0.05}, {0.21, 0.55}, {0.11, 0.74}}));
    s.glass({0.0, -0.40}, 0.08, 0.20);
    s.glow({0.07, 0.80}, 0.06, 0.08);
    s.glow({-0.07, 0.80}, 0.06, 0.08);
}

void DrawJavelin(ShipPainter& s) {
    // A long dart: small canards, large rear fins.
    s.trimPair(Poly({{0.11, 0.12}, {0.58, 0.70}, {0.55, 0.86}, {0.12, 0.66}}));
    s.trimPair(Poly({{0.08, -0.50}, {0.34, -0.24}, {0.33, -0.12}, {0.10, -0.22}}));
    s.hull(Mirrored({{0.0, -0.96}, {0.08, -0.62}, {0.11, 0.20}, {0.13, 0.72}, {0.0, 0.84}}));
    s.glass({0.0, -0.56}, 0.05, 0.15);
    s.glow({0.0, 0.88}, 0.06, 0.07);
}

void DrawSpider(ShipPainter& s) {
    // A round body with two pincers in front and two legs behind.
    for (double side : {1.0, -1.0}) {
        QPainterPath pincer({0.18 * side, -0.22});
        pincer.quadTo({0.62 * side, -0.50}, {0.30 * side, -0.86});
        s.limb(pincer, 0.12);
        QPainterPath leg({0.24 * side, 0.12});
        leg.quadTo({0.72 * side, 0.22}, {0.74 * side, 0.72});
        s.limb(leg, 0.12);
    }
    QPainterPath body;
    body.addEllipse(QPointF(0.0, 0.44), 0.22, 0.24);
    body.addEllipse(QPointF(0.0, -0.02), 0.36, 0.36);
    body.setFillRule(Qt::WindingFill);
    s.hullPath(body.simplified());
    s.glass({0.0, -0.14}, 0.13, 0.12);
    s.glow({0.0, 0.70}, 0.07, 0.06);
}

void DrawLeviathan(ShipPainter& s) {
    // A heavy gunship: a broad hull between two side pods, a long cannon.
    s.trimPair(Poly({{0.20, 0.02}, {0.46, 0.02}, {0.46, 0.30}, {0.20, 0.30}}));
    s.trimPair(Poly({{0.52, -0.42}, {0.64, -0.30}, {0.64, 0.72}, {0.42, 0.72}, {0.42, -0.30}}));
    s.trim(Poly({{-0.06, -0.96}, {0.06, -0.96}, {0.06, -0.60}, {-0.06, -0.60}}));
    s.hull(Mirrored({{0.0, -0.72}, {0.22, -0.64}, {0.34, -0.20}, {0.36, 0.60}, {0.20, 0.82}}));
    s.glass({0.0, -0.28}, 0.12, 0.14);
    s.glow({0.53, 0.80}, 0.08, 0.07);
    s.glow({-0.53, 0.80}, 0.08, 0.07);
}

void DrawTerrier(ShipPainter& s) {
    // A small teardrop inside a crescent that opens to the front.
    QPainterPath outer;
    outer.addEllipse(QPointF(0.0, 0.02), 0.74, 0.74);
    QPainterPath inner;
    inner.addEllipse(QPointF(0.0, -0.16), 0.60, 0.62);
    QPainterPath back;
    back.addRect(-1.0, -0.12, 2.0, 1.2);
    s.trimPath(outer.subtracted(inner).intersected(back));
    s.hull(Mirrored({{0.0, -0.78}, {0.20, -0.38}, {0.24, 0.08}, {0.15, 0.44}, {0.0, 0.52}}));
    s.glass({0.0, -0.26}, 0.10, 0.12);
    s.glow({0.58, 0.12}, 0.07, 0.07);
    s.glow({-0.58, 0.12}, 0.07, 0.07);
}

void DrawWeasel(ShipPainter& s) {
    // A slim wedge with two prongs reaching forward and a spark between them.
    s.trimPair(Poly({{0.28, 0.08}, {0.64, 0.62}, {0.38, 0.56}}));
    s.hullPair(Poly({{0.12, -0.88}, {0.22, -0.88}, {0.27, -0.08}, {0.13, -0.08}}));
    s.hull(Mirrored({{0.0, -0.26}, {0.30, -0.10}, {0.40, 0.44}, {0.20, 0.66}, {0.0, 0.56}}));
    s.glass({0.0, 0.10}, 0.09, 0.17);
    s.glow({0.0, -0.70}, 0.06, 0.06);
    s.glow({0.14, 0.70}, 0.05, 0.06);
    s.glow({-0.14, 0.70}, 0.05, 0.06);
}

void DrawLancaster(ShipPainter& s) {
    // Twin hulls joined by a wing, with a pod in the middle.
    s.trim(Poly({{0.0, -0.46}, {0.34, -0.16}, {0.34, 0.30}, {-0.34, 0.30}, {-0.34, -0.16}}));
    s.hullPair(Poly({{0.43, -0.92}, {0.56, -0.60}, {0.56, 0.74}, {0.30, 0.74}, {0.30, -0.60}}));
    QPainterPath pod;
    pod.addEllipse(QPointF(0.0, 0.02), 0.17, 0.40);
    s.hullPath(pod);
    s.glass({0.0, -0.12}, 0.08, 0.15);
    s.glow({0.43, 0.80}, 0.08, 0.07);
    s.glow({-0.43, 0.80}, 0.08, 0.07);
}

void DrawShark(ShipPainter& s) {
    // A broad fish body with curved pectoral fins and a crescent tail.
    for (double side : {1.0, -1.0}) {
        QPainterPath fin({0.22 * side, -0.20});
        fin.quadTo({0.56 * side, -0.02}, {0.74 * side, 0.40});
        fin.quadTo({0.44 * side, 0.20}, {0.20 * side, 0.20});
        fin.closeSubpath();
        s.trimPath(fin);
        QPainterPath tail({0.0, 0.58});
        tail.quadTo({0.20 * side, 0.66}, {0.44 * side, 0.92});
        tail.quadTo({0.18 * side, 0.86}, {0.0, 0.84});
        tail.closeSubpath();
        s.trimPath(tail);
    }
    QPainterPath body({0.0, -0.92});
    body.cubicTo({0.22, -0.88}, {0.30, -0.36}, {0.26, 0.04});
    body.cubicTo({0.22, 0.40}, {0.08, 0.62}, {0.0, 0.70});
    body.cubicTo({-0.08, 0.62}, {-0.22, 0.40}, {-0.26, 0.04});
    body.cubicTo({-0.30, -0.36}, {-0.22, -0.88}, {0.0, -0.92});
    s.hullPath(body);
    s.glass({0.11, -0.58}, 0.05, 0.06);
    s.glass({-0.11, -0.58}, 0.05, 0.06);
}

using ShipDrawer = void (*)(ShipPainter&);
constexpr std::array<ShipDrawer, kShipCount> kShipDrawers = {DrawWarbird,   DrawJavelin, DrawSpider,
                                                             DrawLeviathan, DrawTerrier, DrawWeasel,
                                                             DrawLancaster, DrawShark};

// Pixels per ship unit: a radius of 1.05 still fits the 36 x 36 frame at every turn.
constexpr double kShipScale = 16.5;

// Reports a failure to write the demo world on the standard error stream.
bool Failed(const QString& what) {
    qWarning("vantorix_demo: %s", qUtf8Printable(what));
    return false;
}

bool MakeFolder(const QString& path) {
    const QString resolved = FileSystem::Resolve(path);
    return (QFileInfo(resolved).isDir() || QDir().mkpath(resolved)) ||
           Failed(QStringLiteral("cannot create ") + path);
}

// Whether files that exist already are written over (never on a first run).
enum class Existing { Replace, Keep };

bool WriteFile(const QString& path, const QByteArray& bytes,
               Existing existing = Existing::Replace) {
    if (existing == Existing::Keep && QFileInfo::exists(FileSystem::Resolve(path))) return true;
    try {
        WriteFileAtomically(path, bytes);
        return true;
    } catch (const Error& e) {
        return Failed(QStringLiteral("cannot write %1 (error %2)").arg(path).arg(e.number()));
    }
}

bool WriteBitmap(const QString& path, const QImage& image, Existing existing = Existing::Replace) {
    if (existing == Existing::Keep && QFileInfo::exists(FileSystem::Resolve(path))) return true;
    return WriteFile(path, EncodeBitmap(image), existing);
}

// Writes a sheet and its eight rolls into a folder as ".bm2" files.
bool WriteShipFiles(const QString& folder, const QImage& sheet,
                    Existing existing = Existing::Replace) {
    if (!MakeFolder(folder)) return false;
    if (!WriteBitmap(JoinPath(folder, QStringLiteral("ships.bm2")), sheet, existing)) return false;
    for (int s = 0; s < kShipCount; ++s) {
        const QString name = kRollNames[static_cast<size_t>(s)] + QStringLiteral(".bm2");
        if (!WriteBitmap(JoinPath(folder, name), DrawRoll(sheet, s), existing)) return false;
    }
    return true;
}

// The demo sets and the stand-in game folder.
bool DrawWorld(const QString& programDir, const QString& gameDir, int setCount, Existing existing) {
    if (setCount < 0) return Failed(QStringLiteral("the number of sets must not be negative"));
    for (int n = 0; n < setCount; ++n) {
        const QString folder = JoinPath(programDir, QStringLiteral("Shipsets/") + SetName(n));
        if (!WriteShipFiles(folder, DrawSheet(n), existing)) return false;
    }
    if (!MakeFolder(gameDir)) return false;
    if (!WriteFile(JoinPath(gameDir, QStringLiteral("continuum.exe")),
                   QByteArrayLiteral("Stand-in for the game's program, made by vantorix_demo.\r\n"),
                   existing))
        return false;
    return WriteShipFiles(JoinPath(gameDir, QStringLiteral("graphics")), DrawSheet(kGameSet),
                          existing);
}

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Makes `link` a hard link to `target`, replacing whatever file had that name.
bool HardLink(const QString& target, const QString& link) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path to = FsPath(link);
    if (fs::equivalent(FsPath(target), to, ec)) return true;
    const fs::path temporary = to.string() + ".linking";
    fs::remove(temporary, ec);
    fs::create_hard_link(FsPath(target), temporary, ec);
    if (!ec) fs::rename(temporary, to, ec);
    return !ec || Failed(QStringLiteral("cannot link %1: %2")
                             .arg(link, QString::fromStdString(ec.message())));
}

}  // namespace

QString SetName(int setNumber) {
    static const std::array<const char*, 12> kNames = {"Aurora", "Basilisk", "Cinder",  "Drift",
                                                       "Ember",  "Falcon",   "Glacier", "Hornet",
                                                       "Ion",    "Jade",     "Kestrel", "Lumen"};
    if (setNumber >= 0 && setNumber < static_cast<int>(kNames.size()))
        return QString::fromLatin1(kNames[static_cast<size_t>(setNumber)]);
    return QStringLiteral("Set%1").arg(setNumber + 1, 3, 10, QLatin1Char('0'));
}

QImage DrawSheet(int setNumber) {
    QImage sheet = BlackImage(kSheetWidth, kSheetHeight);
    const Palette palette = PaletteFor(setNumber);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    ShipPainter ship(painter, palette);
    for (int s = 0; s < kShipCount; ++s) {
        for (int f = 0; f < kFrameCount; ++f) {
            const QRect frame = FrameRect(s, f);
            painter.save();
            painter.setClipRect(frame);
            painter.translate(QRectF(frame).center());
            painter.rotate(9.0 * f);  // clockwise on screen
            painter.scale(kShipScale, kShipScale);
            kShipDrawers[static_cast<size_t>(s)](ship);
            painter.restore();
        }
    }
    return sheet;
}

QImage DrawRoll(const QImage& sheet, int ship) {
    QImage roll = BlackImage(kRollWidth, kRollHeight);
    const int copies = kRollHeight / kBandHeight;
    for (int i = 0; i < copies; ++i) {
        const int percent = 100 - 6 * i;
        for (int y = 0; y < kBandHeight; ++y) {
            const auto* in =
                reinterpret_cast<const QRgb*>(sheet.constScanLine(kBandHeight * ship + y));
            auto* out = reinterpret_cast<QRgb*>(roll.scanLine(kBandHeight * i + y));
            for (int x = 0; x < kRollWidth; ++x)
                out[x] = qRgb(qRed(in[x]) * percent / 100, qGreen(in[x]) * percent / 100,
                              qBlue(in[x]) * percent / 100);
        }
    }
    return roll;
}

bool MakeDemoWorld(const QString& programDir, const QString& gameDir, int setCount) {
    return DrawWorld(programDir, gameDir, setCount, Existing::Replace);
}

FirstRun MakeFirstRunWorld(const QString& programDir, const QString& gameDir, int setCount) {
    const QString ini = JoinPath(programDir, QStringLiteral("zVantorix.ini"));
    const QString shipsets = JoinPath(programDir, QStringLiteral("Shipsets"));
    if (QFileInfo::exists(FileSystem::Resolve(ini)) ||
        QFileInfo::exists(FileSystem::Resolve(shipsets)))
        return FirstRun::AlreadySetUp;
    if (!MakeFolder(programDir) || !DrawWorld(programDir, gameDir, setCount, Existing::Keep))
        return FirstRun::Failed;
    // The settings file last, once the game folder it names is complete.
    if (!WriteFile(ini, QDir::cleanPath(gameDir).toLocal8Bit() + "\r\n", Existing::Keep))
        return FirstRun::Failed;
    return FirstRun::Made;
}

bool MakeScanCollection(const QString& programDir, int setCount) {
    // A few sets hold real files; every other set links to one of them.
    constexpr int kRealSets = 2;
    const QString shipsets = JoinPath(programDir, QStringLiteral("Shipsets"));
    auto folderOf = [&](int n) {
        return JoinPath(shipsets, QStringLiteral("Scan%1").arg(n, 4, 10, QLatin1Char('0')));
    };
    QStringList fileNames{QStringLiteral("ships.bm2")};
    for (const QString& roll : kRollNames) fileNames << roll + QStringLiteral(".bm2");

    for (int n = 0; n < setCount; ++n) {
        const QString folder = folderOf(n);
        if (n < kRealSets) {
            if (!WriteShipFiles(folder, DrawSheet(n))) return false;
            continue;
        }
        if (!MakeFolder(folder)) return false;
        const QString source = folderOf(n % kRealSets);
        for (const QString& name : fileNames)
            if (!HardLink(JoinPath(source, name), JoinPath(folder, name))) return false;
    }
    return true;
}

}  // namespace vx::demo
