#include "app/frmChooseDir.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vx {
namespace {

QString CleanFolder(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

bool IsRoot(const QString& path) {
    return QDir(path).isRoot();
}

QStringList SubFolders(const QString& path) {
    // Hidden folders are left out, as they are everywhere else in the program.
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// The drive whose folder holds `path`, the deepest one when several do.
int DriveOf(const std::vector<DriveEntry>& drives, const QString& path) {
    int best = -1;
    qsizetype bestLength = -1;
    for (size_t i = 0; i < drives.size(); ++i) {
        const QString& drive = drives[i].path;
        const bool inside =
            path.compare(drive, Qt::CaseInsensitive) == 0 ||
            path.startsWith(drive.endsWith(u'/') ? drive : drive + u'/', Qt::CaseInsensitive);
        if (inside && drive.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = drive.size();
        }
    }
    return best;
}

}  // namespace

QString DirListBox::pathOf(int index) const {
    if (index < 0 || index >= entries.size()) return {};
    if (entries[index] == u".." && !IsRoot(path))
        return CleanFolder(JoinPath(path, QStringLiteral("..")));
    return JoinPath(path, entries[index]);
}

std::vector<DriveEntry> AvailableDrives(const DriveSearch& search) {
    std::vector<DriveEntry> drives;
    std::vector<QString> seen;  // canonical paths, so that a place reached by a link is one entry
    auto add = [&](QString caption, const QString& folder) {
        if (folder.isEmpty()) return;  // a link that leads nowhere
        const QString path = CleanFolder(folder);
        const QFileInfo info(path);
        if (!info.isDir()) return;
        const QString canonical = info.canonicalFilePath();
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) return;
        const bool captionTaken =
            std::any_of(drives.begin(), drives.end(),
                        [&](const DriveEntry& d) { return d.caption == caption; });
        if (captionTaken) caption += u' ' + QDir::toNativeSeparators(path);
        seen.push_back(canonical);
        drives.push_back({caption, path});
    };
#ifdef _WIN32
    (void)search;
    for (const QFileInfo& drive : QDir::drives())
        add(QDir::toNativeSeparators(drive.absolutePath()), drive.absolutePath());
#else
    const QString home = CleanFolder(search.home.isEmpty() ? QDir::homePath() : search.home);
    const QString winePrefix =
        search.winePrefix.isEmpty() ? qEnvironmentVariable("WINEPREFIX") : search.winePrefix;
    auto inHome = [&](const char* relative) {
        return JoinPath(home, QString::fromLatin1(relative));
    };
    // A path as a player reads it: the home folder as "~".
    auto shortPath = [&](const QString& path) {
        const QString clean = CleanFolder(path);
        if (clean == home) return QStringLiteral("~");
        if (clean.startsWith(home + u'/')) return u'~' + clean.mid(home.size());
        return clean;
    };
    auto addPrefix = [&](const QString& label, const QString& prefix) {
        add(label + QStringLiteral(" (C:)"), JoinPath(prefix, QStringLiteral("drive_c")));
    };
    // Every prefix folder directly inside `folder`, named after its folder.
    auto addPrefixesIn = [&](const QString& kind, const QString& folder) {
        for (const QString& name : SubFolders(folder))
            addPrefix(kind + u' ' + name, JoinPath(folder, name));
    };
    // Wine keeps a prefix's drives as links "c:", "d:" ... in dosdevices; C: is drive_c.
    auto addWinePrefix = [&](const QString& prefix) {
        const QString label = QStringLiteral("Wine ") + shortPath(prefix);
        addPrefix(label, prefix);
        const QDir devices(JoinPath(prefix, QStringLiteral("dosdevices")));
        for (const QFileInfo& letter :
             devices.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (letter.fileName().size() == 2 && letter.fileName().endsWith(u':'))
                add(label + u' ' + letter.fileName().toUpper() + u' ' +
                        CleanFolder(letter.canonicalFilePath()),
                    letter.canonicalFilePath());
        }
    };
    // Steam gives each game run through Proton a prefix, steamapps/compatdata/<app id>/pfx;
    // the game's name is in the library's manifest for that app id, when it has one.
    auto addSteam = [&](const QString& kind, const QString& steam) {
        const QString apps = JoinPath(steam, QStringLiteral("steamapps"));
        const QString compat = JoinPath(apps, QStringLiteral("compatdata"));
        static const QRegularExpression nameLine(QStringLiteral("\"name\"\\s+\"([^\"]+)\""));
        for (const QString& id : SubFolders(compat)) {
            QString title = QStringLiteral("app ") + id;
            QFile manifest(
                JoinPath(apps, QStringLiteral("appmanifest_") + id + QStringLiteral(".acf")));
            if (manifest.open(QIODevice::ReadOnly)) {
                const QRegularExpressionMatch match =
                    nameLine.match(QString::fromUtf8(manifest.read(64 * 1024)));
                if (match.hasMatch()) title = match.captured(1);
            }
            addPrefix(kind + u' ' + title, JoinPath(JoinPath(compat, id), QStringLiteral("pfx")));
        }
    };

    add(QDir::rootPath(), QDir::rootPath());
    add(home, home);
    if (!winePrefix.isEmpty()) addWinePrefix(CleanFolder(winePrefix));
    addWinePrefix(inHome(".wine"));
    addPrefixesIn(QStringLiteral("Wine prefix"), inHome(".local/share/wineprefixes"));
    addPrefixesIn(QStringLiteral("Lutris"), inHome("Games"));
    addPrefixesIn(QStringLiteral("Bottles"), inHome(".local/share/bottles/bottles"));
    addPrefixesIn(QStringLiteral("Bottles (Flatpak)"),
                  inHome(".var/app/com.usebottles.bottles/data/bottles/bottles"));
    addPrefixesIn(QStringLiteral("PlayOnLinux"), inHome(".PlayOnLinux/wineprefix"));
    addSteam(QStringLiteral("Steam Proton"), inHome(".local/share/Steam"));
    addSteam(QStringLiteral("Steam Proton"), inHome(".steam/steam"));  // mostly a link to it
    addSteam(QStringLiteral("Steam (Flatpak) Proton"),
             inHome(".var/app/com.valvesoftware.Steam/.local/share/Steam"));
    addSteam(QStringLiteral("Steam (Flatpak) Proton"),
             inHome(".var/app/com.valvesoftware.Steam/data/Steam"));
#endif
    return drives;
}

frmChooseDir::frmChooseDir(AppState& appState)
    : Window(QStringLiteral("frmChooseDir")), app(appState) {
    caption = QStringLiteral("Continuum Directory");
    cmdOK.caption = QStringLiteral("OK");
}

void frmChooseDir::Form_Load() {
    Guarded(app.shell, QStringLiteral("Error frmChooseDir.Load() :"), AfterFailure::EndProgram,
            [&] { icon = LoadPicture(app.programPath(QStringLiteral("zMultiS.ico"))); });
    // The lists start at the working directory; Load does not test it.
    Dir1.path = CleanFolder(QDir::currentPath());
    RefreshDrives();
    Dir1.entries = SubFolders(Dir1.path);
    if (!IsRoot(Dir1.path)) Dir1.entries.prepend(QStringLiteral(".."));
    Dir1.ListIndex = -1;
    lblSelectDir.caption.clear();
    lblSelectDir.toolTip.clear();
    cmdOK.enabled = false;
    loaded = true;
}

void frmChooseDir::RefreshDrives() {
    Drive1.entries = AvailableDrives(driveSearch);
    Drive1.ListIndex = DriveOf(Drive1.entries, Dir1.path);
}

void frmChooseDir::Drive1_Change(int index) {
    if (index < 0 || index >= static_cast<int>(Drive1.entries.size())) return;
    Drive1.ListIndex = index;
    const QString& drive = Drive1.entries[static_cast<size_t>(index)].path;
    if (drive != Dir1.path) Dir1_Change(drive);
}

void frmChooseDir::Dir1_Change(const QString& newPath) {
    Dir1.path = CleanFolder(newPath);
    Dir1.entries = SubFolders(Dir1.path);
    if (!IsRoot(Dir1.path)) Dir1.entries.prepend(QStringLiteral(".."));
    Dir1.ListIndex = -1;

    lblSelectDir.caption = Dir1.path;
    lblSelectDir.toolTip = Dir1.path;
    cmdOK.enabled = app.fs().FileExists(JoinPath(Dir1.path, QStringLiteral("continuum.exe"))) &&
                    CheckContDir(Dir1.path);
}

void frmChooseDir::Dir1_Click(int index) {
    if (index >= 0 && index < Dir1.entries.size()) Dir1.ListIndex = index;
    lblSelectDir.caption = Dir1.path;
    lblSelectDir.toolTip = Dir1.path;
}

void frmChooseDir::cmdOK_Click() {
    if (!cmdOK.enabled) return;
    app.ContinuumDir = Dir1.path;
    visible = false;
    app.shell.hideWindow(*this);
}

void frmChooseDir::Form_Unload() {
    loaded = false;
    visible = false;
    app.shell.hideWindow(*this);
}

bool frmChooseDir::CheckContDir(const QString& path) {
    // Measures one picture the way loading it into picTest would: the box starts at
    // 100 x 100 and keeps that size when no file was found.
    auto measure = [&](const QString& base) {
        picTest.width = 100;
        picTest.height = 100;
        const QString file = BMPorBM2Full(app, base);
        if (file.isEmpty()) return;
        const QSize size = PictureSize(file);
        picTest.width = size.width();
        picTest.height = size.height();
    };
    try {
        measure(JoinPath(path, QStringLiteral("graphics/ships")));
        if (!IsShipSheetSize(picTest.width, picTest.height)) return false;
        for (const QString& roll : app.RollNames) {
            measure(JoinPath(path, QStringLiteral("graphics/") + roll));
            if (!IsRollSheetSize(picTest.width, picTest.height)) return false;
        }
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace vx
