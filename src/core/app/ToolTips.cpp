// The tool tips that say where things come from. They add no text to the window itself.
#include "app/frmMain.h"
#include "base/ShipTables.h"

#include <QDir>

namespace vx {
namespace {

QString GameFolderTip(const AppState& app) {
    if (app.ContinuumDir.isEmpty())
        return QStringLiteral("No game folder chosen yet: choose one with File > Continuum Dir");
    const QString folder = QDir::toNativeSeparators(app.ContinuumDir);
    if (!app.CurrentValid)
        return QStringLiteral("Game folder: ") + folder +
               QStringLiteral(
                   " (its ships could not be shown; choose another with File > "
                   "Continuum Dir)");
    return QStringLiteral("Game folder: ") + folder;
}

// Where slot s's pending ship comes from and how it is coloured; empty for an empty slot.
QString SlotTip(const MainState& m, int s) {
    const SlotRecord& slot = m.app.SlotAssignment[static_cast<size_t>(s)];
    QString source;
    if (slot.shipIndex >= 0 && slot.shipIndex < 8 && slot.setIndex >= 0 &&
        slot.setIndex < m.CollectionNames.size())
        source = m.CollectionNames[slot.setIndex] + QStringLiteral("'s ") +
                 ShipDescriptions[static_cast<size_t>(slot.shipIndex)];
    else if (slot.shipIndex < 0 && m.app.CurrentValid)
        source = QStringLiteral("The game's own ") + ShipDescriptions[static_cast<size_t>(s)];
    else
        return {};
    if (slot.saturation > 0)
        return source + QStringLiteral(", recoloured (hue %1, saturation %2, gray threshold %3)")
                            .arg(slot.hue)
                            .arg(slot.saturation)
                            .arg(slot.grayDif);
    return source + QStringLiteral(", in its own colours");
}

}  // namespace

void frmMain::UpdateToolTips() {
    Frame1.toolTip = GameFolderTip(app);
    for (int s = 0; s < 8; ++s) {
        const QString tip = SlotTip(*this, s);
        picThumbCurrent[static_cast<size_t>(s)].toolTip = tip;
        lblSName[static_cast<size_t>(s)].toolTip = tip;
    }
    // The whole name; the view shows it only when the label cuts the name off.
    for (Label& row : lblCollName) row.toolTip = row.caption;
}

}  // namespace vx
