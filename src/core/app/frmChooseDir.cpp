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

namespace {

// The drive list as it is made: each place once, however many links lead to it, and each
// with a caption of its own.
class DriveCollector {
public:
    void add(QString caption, const QString& folder) {
        if (folder.isEmpty()) return;  // a link that leads nowhere
        const QString path = CleanFolder(folder);
        const QFileInfo info(path);
        if (!info.isDir()) return;
        const QString canonical = info.canonicalFilePath();
        if (std::find(seen_.begin(), seen_.end(), canonical) != seen_.end()) return;
        const bool captionTaken =
            std::any_of(drives_.begin(), drives_.end(),
                        [&](const DriveEntry& d) { return d.caption == caption; });
        if (captionTaken) caption += u' ' + QDir::toNativeSeparators(path);
        seen_.push_back(canonical);
        drives_.push_back({caption, path});
    }
    std::vector<DriveEntry> take() { return std::move(drives_); }

private:
    std::vector<DriveEntry> drives_;
    std::vector<QString> seen_;  // canonical paths
};

#ifdef _WIN32

void AddWindowsDrives(DriveCollector& drives) {
    for (const QFileInfo& drive : QDir::drives())
        drives.add(QDir::toNativeSeparators(drive.absolutePath()), drive.absolutePath());
}

#else

// Folders that hold one Wine prefix per sub-folder, each listed under its folder's name.
struct PrefixFolder {
    const char* kind;
    const char* inHome;
};
constexpr PrefixFolder kPrefixFolders[] = {
    {"Wine prefix", ".local/share/wineprefixes"},
    {"Lutris", "Games"},
    {"Bottles", ".local/share/bottles/bottles"},
    {"Bottles (Flatpak)", ".var/app/com.usebottles.bottles/data/bottles/bottles"},
    {"PlayOnLinux", ".PlayOnLinux/wineprefix"},
};

// Steam libraries: each game run through Proton has a prefix of its own in one.
constexpr PrefixFolder kSteamLibraries[] = {
    {"Steam Proton", ".local/share/Steam"},
    {"Steam Proton", ".steam/steam"},  // mostly a link to the one above
    {"Steam (Flatpak) Proton", ".var/app/com.valvesoftware.Steam/.local/share/Steam"},
    {"Steam (Flatpak) Proton", ".var/app/com.valvesoftware.Steam/data/Steam"},
};

// A path as a player reads it: the home folder as "~".
QString ShortPath(const QString& home, const QString& path) {
    const QString clean = CleanFolder(path);
    if (clean == home) return QStringLiteral("~");
    if (clean.startsWith(home + u'/')) return u'~' + clean.mid(home.size());
    return clean;
}

// A prefix's C: drive, its drive_c folder.
void AddPrefix(DriveCollector& drives, const QString& label, const QString& prefix) {
    drives.add(label + QStringLiteral(" (C:)"), JoinPath(prefix, QStringLiteral("drive_c")));
}

// Every prefix folder directly inside `folder`, named after its folder.
void AddPrefixesIn(DriveCollector& drives, const QString& kind, const QString& folder) {
    for (const QString& name : SubFolders(folder))
        AddPrefix(drives, kind + u' ' + name, JoinPath(folder, name));
}

// A Wine prefix with all its drives: Wine keeps them as links "c:", "d:" ... in dosdevices;
// C: is drive_c.
void AddWinePrefix(DriveCollector& drives, const QString& home, const QString& prefix) {
    const QString label = QStringLiteral("Wine ") + ShortPath(home, prefix);
    AddPrefix(drives, label, prefix);
    const QDir devices(JoinPath(prefix, QStringLiteral("dosdevices")));
    for (const QFileInfo& letter :
         devices.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (letter.fileName().size() == 2 && letter.fileName().endsWith(u':'))
            drives.add(label + u' ' + letter.fileName().toUpper() + u' ' +
                           CleanFolder(letter.canonicalFilePath()),
                       letter.canonicalFilePath());
    }
}

// The name of the game with Steam app id `id`, from the library's manifest for it; "app "
// and the id when there is none.
QString SteamGameTitle(const QString& apps, const QString& id) {
    static const QRegularExpression nameLine(QStringLiteral("\"name\"\\s+\"([^\"]+)\""));
    QFile manifest(JoinPath(apps, QStringLiteral("appmanifest_") + id + QStringLiteral(".acf")));
    if (manifest.open(QIODevice::ReadOnly)) {
        const QRegularExpressionMatch match =
            nameLine.match(QString::fromUtf8(manifest.read(64 * 1024)));
        if (match.hasMatch()) return match.captured(1);
    }
    return QStringLiteral("app ") + id;
}

// Steam gives each game run through Proton a prefix, steamapps/compatdata/<app id>/pfx.
void AddSteamPrefixes(DriveCollector& drives, const QString& kind, const QString& steam) {
    const QString apps = JoinPath(steam, QStringLiteral("steamapps"));
    const QString compat = JoinPath(apps, QStringLiteral("compatdata"));
    for (const QString& id : SubFolders(compat))
        AddPrefix(drives, kind + u' ' + SteamGameTitle(apps, id),
                  JoinPath(JoinPath(compat, id), QStringLiteral("pfx")));
}

#endif

}  // namespace

std::vector<DriveEntry> AvailableDrives(const DriveSearch& search) {
    DriveCollector drives;
#ifdef _WIN32
    (void)search;
    AddWindowsDrives(drives);
#else
    const QString home = CleanFolder(search.home.isEmpty() ? QDir::homePath() : search.home);
    const QString winePrefix =
        search.winePrefix.isEmpty() ? qEnvironmentVariable("WINEPREFIX") : search.winePrefix;
    auto inHome = [&](const char* relative) {
        return JoinPath(home, QString::fromLatin1(relative));
    };
    drives.add(QDir::rootPath(), QDir::rootPath());
    drives.add(home, home);
    if (!winePrefix.isEmpty()) AddWinePrefix(drives, home, CleanFolder(winePrefix));
    AddWinePrefix(drives, home, inHome(".wine"));
    for (const PrefixFolder& folder : kPrefixFolders)
        AddPrefixesIn(drives, QString::fromLatin1(folder.kind), inHome(folder.inHome));
    for (const PrefixFolder& library : kSteamLibraries)
        AddSteamPrefixes(drives, QString::fromLatin1(library.kind), inHome(library.inHome));
#endif
    return drives.take();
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
    lblReason.caption.clear();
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
    lblReason.caption = GameFolderProblem(Dir1.path);
    cmdOK.enabled = lblReason.caption.isEmpty();
}

void frmChooseDir::Dir1_Click(int index) {
    if (index >= 0 && index < Dir1.entries.size()) Dir1.ListIndex = index;
    lblSelectDir.caption = Dir1.path;
    lblSelectDir.toolTip = Dir1.path;
}

void frmChooseDir::cmdOK_Click() {
    if (!cmdOK.enabled) return;
    if (Dir1.path != app.ContinuumDir && mayDropMix &&
        !mayDropMix(QStringLiteral("Save the changes to the current ships before you change the "
                                   "Continuum directory to [") +
                    DisplayPath(Dir1.path) + QStringLiteral("]?")))
        return;
    app.ContinuumDir = Dir1.path;
    visible = false;
    app.shell.hideWindow(*this);
}

void frmChooseDir::Form_Unload() {
    loaded = false;
    visible = false;
    app.shell.hideWindow(*this);
}

QString frmChooseDir::GameFolderProblem(const QString& path) {
    const FileSystem& fs = app.fs();
    if (!fs.FileExists(JoinPath(path, QStringLiteral("continuum.exe"))))
        return QStringLiteral("continuum.exe is missing");
    if (!fs.FolderExists(JoinPath(path, QStringLiteral("graphics"))))
        return QStringLiteral("the graphics folder is missing");
    // A file as the player finds it in the folder: its name as spelled on disk.
    auto shown = [&](const QString& file) {
        return DisplayPath(QDir(path).relativeFilePath(FileSystem::Resolve(file)));
    };
    // Measures one picture the way loading it into picTest would: the box starts at
    // 100 x 100 and keeps that size when no file was found.
    auto check = [&](const QString& picture, int width, int height) -> QString {
        picTest.width = 100;
        picTest.height = 100;
        const QString base = JoinPath(path, QStringLiteral("graphics/") + picture);
        QString file = base + QStringLiteral(".bm2");
        if (!fs.FileExists(file)) file = base + QStringLiteral(".bmp");
        if (!fs.FileExists(file))
            return DisplayPath(QStringLiteral("graphics/") + picture) +
                   QStringLiteral(".bm2 or .bmp is missing");
        try {
            const QSize size = PictureSize(file);
            picTest.width = size.width();
            picTest.height = size.height();
        } catch (const Error& e) {
            if (e.number() == err::InvalidPicture)
                return shown(file) + QStringLiteral(" is not a picture the program can read");
            // The system's words: "permission denied", ...
            return shown(file) + QStringLiteral(" cannot be read: ") + e.description().toLower();
        }
        if (picTest.width == width && picTest.height == height) return {};
        return shown(file) + QStringLiteral(" is %1 x %2, needs %3 x %4")
                                 .arg(picTest.width)
                                 .arg(picTest.height)
                                 .arg(width)
                                 .arg(height);
    };
    QString problem = check(QStringLiteral("ships"), kSheetWidth, kSheetHeight);
    for (const QString& roll : app.RollNames) {
        if (!problem.isEmpty()) break;
        problem = check(roll, kRollWidth, kRollHeight);
    }
    return problem;
}

}  // namespace vx
