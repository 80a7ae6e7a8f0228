#include "mix/SaveSteps.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "imaging/ImagingState.h"
#include "imaging/RecolourCycle.h"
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

void ComposeSheet(MainState& m, SaveTarget target) {
    AppState& app = m.app;
    // A set's sheet is read once however many slots take a ship from it.
    std::map<int, QImage> sheets;
    for (int i = 0; i < kShipCount; ++i) {
        const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
        if (slot.shipIndex < 0) continue;
        auto found = sheets.find(slot.setIndex);
        if (found == sheets.end()) {
            if (slot.setIndex < 0 || slot.setIndex >= m.CollectionNames.size())
                Raise(err::SubscriptOutOfRange);
            const QString& set = m.CollectionNames[slot.setIndex];
            found =
                sheets
                    .emplace(slot.setIndex, LoadPicture(BMPorBM2Full(app, SetSheetBase(app, set))))
                    .first;
        }
        m.picWork.load(found->second);
        if (target == SaveTarget::Collection &&
            (m.picCurrent.picture.isNull() ||
             !IsShipSheetSize(m.picCurrent.width, m.picCurrent.height))) {
            // The canvas takes the size of a sheet; what it showed stays in its top-left part.
            QImage sized = BlackImage(kSheetWidth, kSheetHeight);
            if (!m.picCurrent.picture.isNull())
                CopyRect(m.picCurrent.picture, m.picCurrent.picture.rect(), sized, {0, 0});
            m.picCurrent.load(std::move(sized));
        }
        CopyRect(m.picWork.picture, BandRect(slot.shipIndex), m.picCurrent.picture,
                 {0, kBandHeight * i});
        if (target == SaveTarget::Game) m.lblSName[static_cast<size_t>(i)].bold = false;
    }
}

void RecolourBands(MainState& m, QImage& sheet, SaveTarget target) {
    AppState& app = m.app;
    for (int i = 0; i < kShipCount; ++i) {
        const SlotRecord& slot = app.SlotAssignment[static_cast<size_t>(i)];
        if (slot.saturation > 0) {
            CopyRect(sheet, BandRect(i), m.picAni.picture, {0, 0});
            m.picAni.load(RecolourCycle(app, m.picAni.picture, slot));
            CopyRect(m.picAni.picture, QRect(0, 0, kSheetWidth, kBandHeight), sheet,
                     {0, kBandHeight * i});
            if (target == SaveTarget::Game) m.lblSName[static_cast<size_t>(i)].bold = false;
        }
        app.shell.processEvents();
    }
}

QByteArray RecolourRoll(MainState& m, const QString& source, int slot, const QByteArray* file) {
    // An empty name (a source that was not found) loads no picture.
    if (source.isEmpty()) Raise(err::InvalidPicture);
    // The recoloured roll is only written, never drawn: it goes to the file straight from the
    // image buffer.
    const QByteArray bytes = file ? *file : ReadWholeFile(source);
    RecolourBitmapIntoResult(m.app, bytes, source, m.app.SlotAssignment[static_cast<size_t>(slot)]);
    return CanvasBitmapOf(Imaging(m.app).ResultImage);
}

void ResetWorkCanvas(MainState& m) {
    m.picWork.picture = QImage();
    m.picWork.width = 100;
    m.picWork.height = 100;
}

void ShowGameAfterWriting(MainState& m, BusyWindow& busy) {
    ResetWorkCanvas(m);
    busy.close();
    m.ResetSlots();
    DisplayCurrent(m);
}

void StageOutputs(const std::vector<SaveOutput>& outputs, std::vector<StagedFile>& staged,
                  const WriteStep* step) {
    for (const SaveOutput& output : outputs)
        staged.push_back(StageFile(output.target, {QByteArrayView(output.bytes)}, step));
}

}  // namespace vx
