#pragma once

#include "base/AppState.h"
#include "base/Controls.h"
#include "base/Shell.h"
#include "collection/RemoveSet.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// One entry of the drive list: what the list shows and the folder it stands for.
struct DriveEntry {
    QString caption;
    QString path;
};

// The drive list: the places a folder search can start from. On Windows the drives; on
// other systems the file-system root, the user's home and Wine's drive folders.
struct DriveListBox {
    std::vector<DriveEntry> entries;
    int ListIndex = -1;
};

// The directory list: the folder it shows and that folder's sub-folders.
struct DirListBox {
    QString path;         // absolute, no trailing separator except at a root
    QStringList entries;  // ".." first unless at a root, then the visible sub-folders
    int ListIndex = -1;   // the highlighted entry, -1 for none

    // The folder entry `index` leads to (the parent for ".."); empty for a bad index.
    QString pathOf(int index) const;
};

// Where the drive list looks for places. Empty fields are read from the environment at each
// look: the user's home folder and $WINEPREFIX.
struct DriveSearch {
    QString home;
    QString winePrefix;
};

// The places a folder search can start from on this system. On Windows the drives; on other
// systems the file-system root, the home folder and the drive_c of every Wine prefix found:
// $WINEPREFIX, ~/.wine (with its other drive letters), ~/.local/share/wineprefixes/*,
// Lutris (~/Games/*), Bottles (native and Flatpak), PlayOnLinux and Steam's Proton prefixes.
// Every entry has a caption of its own.
std::vector<DriveEntry> AvailableDrives(const DriveSearch& search = {});

// The game directory chooser. OK is enabled only on a folder that holds continuum.exe, a
// ship sheet of the right size and eight rolls of the right size; where it is not, a line of
// its own says why. Browsing shows no message box.
class frmChooseDir : public Window {
public:
    explicit frmChooseDir(AppState& appState);

    AppState& app;
    bool loaded = false;  // Load has run and the close box has not unloaded it since

    DriveListBox Drive1;
    DirListBox Dir1;
    DriveSearch driveSearch;  // where RefreshDrives looks
    Label lblSelectDir;
    Label lblReason;  // why OK is disabled on the folder shown; empty while it is enabled
    Button cmdOK;
    Canvas picTest;         // hidden; holds the size of the picture last measured
    MayDropMix mayDropMix;  // the main window's question; none asks nothing

    // Loads the window icon and starts the lists at the working directory; a failure ends
    // the program with its message.
    void Form_Load();
    // The drive list afresh, as the dialog is shown: places made since the last look appear.
    // The shown drive follows the directory list's folder.
    void RefreshDrives();
    // Another drive was picked: the directory list moves to it.
    void Drive1_Change(int index);
    // The directory list's folder changed (a double click on a folder, a drive change): the
    // label names it and OK tells whether it is a usable game folder.
    void Dir1_Change(const QString& newPath);
    // A single click only highlights an entry; the label shows the list's folder.
    void Dir1_Click(int index);
    // Accepts the folder shown and hides the dialog; it stays loaded. Another game folder drops
    // a pending mix, so `mayDropMix` is asked first, and where the player stays the dialog
    // stays open with the game folder unchanged.
    void cmdOK_Click();
    // The title-bar close box: unloads the dialog without touching the game directory.
    void Form_Unload();

    // Why the folder is no usable game folder, in plain words ("continuum.exe is missing",
    // "graphics/ships.bm2 is 360 x 1000, needs 360 x 1152"); empty for one that holds
    // continuum.exe, a ship sheet and eight rolls of the right sizes. The sheet is looked at
    // first, then the rolls in order; the first fault found is told, and nothing is shown.
    QString GameFolderProblem(const QString& path);
};

}  // namespace vx
