#include "collection/RotationPreview.h"

#include "base/Error.h"
#include "collection/CollectionView.h"
#include "ships/ShipGraphics.h"

namespace vx {
namespace {

// Paints the frame at (AniX, AniY) of the band into the preview's cell.
void PaintFrame(MainState& m) {
    CopyRect(m.picAni.picture, QRect(m.AniX, m.AniY, kFrameSize, kFrameSize),
             m.picShipColl[static_cast<size_t>(m.AniCell)].image, {0, 0});
}

}  // namespace

void PreviewPress(MainState& m, int c) {
    if (m.Timer1.enabled) {
        m.AniStep = 1;
        m.StopAnimation();
        return;
    }
    m.AniStep = 1;
    m.AniX = 0;
    m.AniY = 0;
    const QString& name = CollectionName(m, m.HoverSet);
    m.picWork.load(LoadSetSheet(m.app, name));
    CopyRect(m.picWork.picture, BandRect(m.HoverShip), m.picAni.picture, {0, 0});
    m.Timer1.enabled = true;
    m.AniCell = Checked16(c);
    PaintFrame(m);
}

void PreviewTick(MainState& m) {
    if (!m.Timer1.enabled) return;  // a tick that was already queued when the preview stopped
    if (m.AniStep == 1) m.AniStep = 2;
    const int step = m.AniStep;
    const bool alongRow = (step >= 2 && step <= 10) || (step >= 12 && step <= 20) ||
                          (step >= 22 && step <= 30) || (step >= 32 && step <= 40);
    if (alongRow) {
        m.AniX = Checked16(m.AniX + kFrameSize);
        m.AniStep = Checked16(step + 1);
    } else if (step == 11 || step == 21 || step == 31) {
        // The start of the band's next row of frames.
        m.AniX = 0;
        m.AniY = Checked16(kFrameSize * (step / 10));
        m.AniStep = Checked16(step + 1);
    } else if (step == 41) {
        m.AniX = 0;
        m.AniY = 0;
        m.AniStep = 1;
    }
    PaintFrame(m);
}

}  // namespace vx
