#include "collection/RotationPreview.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "collection/CollectionView.h"
#include "ships/ShipGraphics.h"

#include <QRect>

namespace vx {
namespace {

// Paints the frame at (AniX, AniY) of the band into the preview's cell.
void PaintFrame(MainState& m) {
    CopyRect(m.picAni.picture, QRect(m.AniX, m.AniY, kFrameSize, kFrameSize),
             m.picShipColl[static_cast<size_t>(m.AniCell)].image, {0, 0});
}

}  // namespace

void PreviewPress(MainState& m, int cell) {
    if (m.Timer1.enabled) {
        m.AniStep = 1;
        m.StopAnimation();
        return;
    }
    m.AniStep = 1;
    m.AniX = 0;
    m.AniY = 0;
    // Of the set's sheet only the ship's band is read and decoded.
    const QString& name = CollectionName(m, m.HoverSet);
    const QRect band = BandRect(m.HoverShip);
    const BitmapParts sheet =
        LoadPictureParts(BMPorBM2Full(m.app, SetSheetBase(m.app, name)), {&band, 1});
    CopyPart(sheet, 0, m.picAni.picture, {0, 0});
    m.Timer1.enabled = true;
    m.AniCell = Checked32(cell);
    PaintFrame(m);
}

void PreviewTick(MainState& m) {
    if (!m.Timer1.enabled) return;  // a tick that was already queued when the preview stopped
    if (m.AniStep == 1) m.AniStep = 2;
    const int step = m.AniStep;
    const bool alongRow = (step >= 2 && step <= 10) || (step >= 12 && step <= 20) ||
                          (step >= 22 && step <= 30) || (step >= 32 && step <= 40);
    if (alongRow) {
        m.AniX = Checked32(m.AniX + kFrameSize);
        m.AniStep = Checked32(step + 1);
    } else if (step == 11 || step == 21 || step == 31) {
        // The start of the band's next row of frames.
        m.AniX = 0;
        m.AniY = Checked32(kFrameSize * (step / 10));
        m.AniStep = Checked32(step + 1);
    } else if (step == 41) {
        m.AniX = 0;
        m.AniY = 0;
        m.AniStep = 1;
    }
    PaintFrame(m);
}

}  // namespace vx
