#include "app/frmChooseDir.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFileInfo>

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

std::vector<DriveEntry> AvailableDrives() {
    std::vector<DriveEntry> drives;
    auto add = [&](const QString& caption, const QString& folder) {
        if (folder.isEmpty()) return;  // a link that leads nowhere
        const QString path = CleanFolder(folder);
        const bool known = std::any_of(drives.begin(), drives.end(),
                                       [&](const DriveEntry& d) { return d.path == path; });
        if (!known && QFileInfo(path).isDir()) drives.push_back({caption, path});
    };
#ifdef _WIN32
    for (const QFileInfo& drive : QDir::drives())
        add(QDir::toNativeSeparators(drive.absolutePath()), drive.absolutePath());
#else
    add(QDir::rootPath(), QDir::rootPath());
    add(QDir::homePath(), QDir::homePath());
    // Wine keeps its drives as links "c:", "d:" ... in dosdevices, and drive_c beside it.
    const QDir wine(JoinPath(QDir::homePath(), QStringLiteral(".wine")));
    const QDir devices(wine.filePath(QStringLiteral("dosdevices")));
    for (const QFileInfo& letter :
         devices.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (letter.fileName().size() == 2 && letter.fileName().endsWith(u':'))
            add(letter.fileName() + u' ' + CleanFolder(letter.canonicalFilePath()),
                letter.canonicalFilePath());
    }
    for (const QFileInfo& folder : wine.entryInfoList(
             {QStringLiteral("drive_*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        add(folder.absoluteFilePath(), folder.canonicalFilePath());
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
    Drive1.entries = AvailableDrives();
    Dir1.path = CleanFolder(QDir::currentPath());
    Drive1.ListIndex = DriveOf(Drive1.entries, Dir1.path);
    Dir1.entries = SubFolders(Dir1.path);
    if (!IsRoot(Dir1.path)) Dir1.entries.prepend(QStringLiteral(".."));
    Dir1.ListIndex = -1;
    lblSelectDir.caption.clear();
    cmdOK.enabled = false;
    loaded = true;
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
    cmdOK.enabled = app.fs().FileExists(JoinPath(Dir1.path, QStringLiteral("continuum.exe"))) &&
                    CheckContDir(Dir1.path);
}

void frmChooseDir::Dir1_Click(int index) {
    if (index >= 0 && index < Dir1.entries.size()) Dir1.ListIndex = index;
    lblSelectDir.caption = Dir1.path;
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
