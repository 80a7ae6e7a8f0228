#include "mix/SaveSteps.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "imaging/Colouriser.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <map>

namespace vx {

BusyWindow::BusyWindow(MainState& m) : m_(m), working_(m.app) {
    // The main window is disabled before any event may run, so that no click reaches it
    // while the busy window is up.
    m_.enabled = false;
    working_.Form_Load();
    working_.visible = true;
    open_ = true;
    m_.app.shell.showModeless(working_);
    m_.app.shell.processEvents();
}

void BusyWindow::close() {
    if (!open_) return;
    open_ = false;
    working_.visible = false;
    m_.app.shell.hideWindow(working_);
    m_.visible = true;
    m_.enabled = true;
}

namespace {

// The bands of the ships the slots take from set `setIndex`, read from its sheet: part i is
// slot i's band, empty for a slot that takes nothing from the set.
BitmapParts ReadSetBands(const MainState& m, int setIndex) {
    const AppState& app = m.app;
    std::array<QRect, kShipCount> areas{};
    for (int i = 0; i < kShipCount; ++i) {
        const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
        if (slot.shipIndex >= 0 && slot.setIndex == setIndex)
            areas[static_cast<size_t>(i)] = BandRect(slot.shipIndex);
    }
    const QString& set = m.CollectionNames[setIndex];
    return LoadPictureParts(BMPorBM2Full(app, SetSheetBase(app, set)), areas);
}

// A picture of a sheet's size showing `shown` in its top-left part, black elsewhere.
QImage SheetSized(const QImage& shown) {
    if (!shown.isNull() && IsShipSheetSize(shown.width(), shown.height())) return shown;
    QImage sized = BlackImage(kSheetWidth, kSheetHeight);
    if (!shown.isNull()) CopyRect(shown, shown.rect(), sized, {0, 0});
    return sized;
}

// The bitmap file of the roll `source` (whose bytes `file` holds) recoloured with slot i's
// colouring.
QByteArray RecolourRoll(const AppState& app, const QString& source, int slot,
                        const QByteArray& file) {
    // An empty name (a source that was not found) loads no picture.
    if (source.isEmpty()) Raise(err::InvalidPicture);
    return RecolourBitmapFile(file, source,
                              ColouringOf(app.SlotAssignment[static_cast<size_t>(slot)]));
}

// The sheet ComposeSheet makes, composed without a label changed.
QImage ComposedSheet(const MainState& m, SaveTarget target) {
    const AppState& app = m.app;
    QImage sheet = m.picCurrent.picture;
    // A set's sheet is opened once however many slots take a ship from it.
    std::map<int, BitmapParts> bands;
    for (int i = 0; i < kShipCount; ++i) {
        const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
        if (slot.shipIndex < 0) continue;
        auto found = bands.find(slot.setIndex);
        if (found == bands.end()) {
            if (slot.setIndex < 0 || slot.setIndex >= m.CollectionNames.size())
                Raise(err::SubscriptOutOfRange);
            found = bands.emplace(slot.setIndex, ReadSetBands(m, slot.setIndex)).first;
        }
        if (target == SaveTarget::Collection) sheet = SheetSized(sheet);
        CopyPart(found->second, static_cast<size_t>(i), sheet, {0, kBandHeight * i});
    }
    return sheet;
}

// Recolours slot i's band inside `sheet` with the slot's colouring; whether it has one.
bool RecolourBand(const SlotRecord& slot, int i, QImage& sheet) {
    if (slot.saturation <= 0) return false;
    // The band alone, as a picture of its own (black where the sheet has no pixels).
    QImage band = BlackImage(kSheetWidth, kBandHeight);
    CopyRect(sheet, BandRect(i), band, {0, 0});
    CopyRect(Recolour(band, ColouringOf(slot)), band.rect(), sheet, {0, kBandHeight * i});
    return true;
}

}  // namespace

QImage ComposeSheet(MainState& m, SaveTarget target) {
    QImage sheet = ComposedSheet(m, target);
    if (target == SaveTarget::Game)
        for (int i = 0; i < kShipCount; ++i)
            if (m.app.SlotAssignment[static_cast<size_t>(i)].shipIndex >= 0)
                m.lblSName[static_cast<size_t>(i)].bold = false;
    return sheet;
}

void RecolourBands(MainState& m, QImage& sheet, SaveTarget target) {
    AppState& app = m.app;
    for (int i = 0; i < kShipCount; ++i) {
        if (RecolourBand(app.SlotAssignment[static_cast<size_t>(i)], i, sheet) &&
            target == SaveTarget::Game)
            m.lblSName[static_cast<size_t>(i)].bold = false;
        app.shell.processEvents();
    }
}

MixBands ComposeMixBands(const MainState& m) {
    // Where the game's sheet is shown it is of a sheet's size, and composing into the game or
    // the collection gives the same picture; without it the game's slots stay black.
    QImage sheet = SheetSized(ComposedSheet(m, SaveTarget::Collection));
    MixBands bands;
    for (int i = 0; i < kShipCount; ++i) {
        RecolourBand(m.app.SlotAssignment[static_cast<size_t>(i)], i, sheet);
        bands[static_cast<size_t>(i)] = sheet.copy(BandRect(i));
    }
    return bands;
}

SlotRolls ReadRolls(MainState& m, bool everySlot) {
    AppState& app = m.app;
    SlotRolls rolls;
    for (int i = 0; i < kShipCount; ++i) {
        const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
        SlotRoll& roll = rolls[static_cast<size_t>(i)];
        if (slot.shipIndex >= 0) {
            roll.source = BMPorBM2Full(
                app, SetRollBase(app, m.CollectionNames.value(slot.setIndex), slot.shipIndex));
        } else if (everySlot) {
            if (app.ContinuumDir.isEmpty()) Raise(err::FileNotFound);
            roll.source = BMPorBM2Full(app, GameRollBase(app, i));
        } else {
            continue;
        }
        roll.bytes = ReadBitmapFile(roll.source, kMaxRollFileBytes);
    }
    return rolls;
}

void RecolourRolls(MainState& m, SlotRolls& rolls) {
    AppState& app = m.app;
    for (int i = 0; i < kShipCount; ++i) {
        SlotRoll& roll = rolls[static_cast<size_t>(i)];
        if (app.SlotAssignment[static_cast<size_t>(i)].saturation > 0) {
            if (!roll.bytes) {
                // The game's own roll, recoloured.
                roll.source = BMPorBM2Full(app, GameRollBase(app, i));
                if (roll.source.isEmpty()) Raise(err::InvalidPicture);
                roll.bytes = ReadBitmapFile(roll.source, kMaxRollFileBytes);
            }
            roll.bytes = RecolourRoll(app, roll.source, i, *roll.bytes);
        }
        app.shell.processEvents();
    }
}

std::vector<SaveOutput> MixOutputs(const AppState& app, const QString& folder,
                                   const QString& extension, const QImage& sheet,
                                   SlotRolls& rolls) {
    std::vector<SaveOutput> outputs;
    outputs.push_back({JoinPath(folder, QStringLiteral("Ships") + extension), EncodeBitmap(sheet)});
    for (int i = 0; i < kShipCount; ++i) {
        SlotRoll& roll = rolls[static_cast<size_t>(i)];
        if (roll.bytes)
            outputs.push_back({JoinPath(folder, app.RollNames[static_cast<size_t>(i)] + extension),
                               std::move(*roll.bytes)});
    }
    return outputs;
}

void ShowGameAfterWriting(MainState& m, BusyWindow& busy) {
    busy.close();
    m.ResetSlots();
    DisplayCurrent(m);
}

void StageOutputs(const std::vector<SaveOutput>& outputs, std::vector<StagedFile>& staged,
                  const WriteStep* step) {
    for (const SaveOutput& output : outputs)
        staged.push_back(StageFile(output.target, {QByteArrayView(output.bytes)}, step,
                                   StagedFile::Flush::Later));
}

}  // namespace vx
