#pragma once

#include "app/frmPreviewMix.h"
#include "ui/RunHandler.h"
#include "ui/Widgets.h"

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <array>

namespace vx {

// The Preview Mix window: the eight slots' frames side by side, each enlarged by a whole factor
// with every picture pixel a square block, the ship's name under each and, below them, why the
// mix cannot be shown when it cannot. It does not block the main window. A toolkit timer runs
// exactly while the core's tmrTurn is enabled; the title-bar button and Escape are the core's
// Form_Unload.
class PreviewMixView : public QWidget, private Dispatcher<PreviewMixView> {
    Q_OBJECT
public:
    PreviewMixView(frmPreviewMix& window, QWidget* owner);

    void refresh();
    // The factor the frames are enlarged by.
    int zoom() const { return zoom_; }
    // The largest whole factor, 3 at most and 1 at least, at which the window fits the area.
    static int ZoomFor(QSize available);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Dispatcher<PreviewMixView>;

    frmPreviewMix& window_;
    const int zoom_;
    std::array<PixelBox*, kSlotCount> picSlot_{};
    std::array<TextLabel*, kSlotCount> lblSlot_{};
    TextLabel* lblProblem_;
    std::array<QImage, kSlotCount> shownFrames_;  // the core's frames the boxes show enlarged
    QTimer* tmrTurn_;
};

}  // namespace vx
