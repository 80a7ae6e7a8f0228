#pragma once

#include "../CollectionHelpers.h"
#include "base/AtomicWriter.h"
#include "base/Pictures.h"
#include "imaging/Colouriser.h"
#include "imaging/frmHueSat.h"
#include "mix/Backup.h"
#include "mix/Saving.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QDirIterator>
#include <QIODevice>

#include <cerrno>
#include <map>

namespace vx::test {

// Every file under a folder, hidden ones too, by path relative to it, with its bytes.
inline std::map<QString, QByteArray> Snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ReadBytes(path);
    }
    return files;
}

// What the user does to drag collection cell `cell` onto current slot `slot`.
inline void Drag(World& w, int cell, int slot) {
    w.main().picShipColl_MouseMove(cell);
    w.main().picShipColl_MouseDown(cell, MouseButton::Left);
    w.main().picThumbCurrent_DragDrop(slot, cell);
    w.main().DragEnded();
}

// One thing the player does to the mix, as the player does it: a drop of grid cell `a` onto
// slot `b`, a whole-set load of grid row `a` (discarding a pending mix), an accepted colouring
// of slot `a` with saturation `b` (hue 200, threshold 4), Revert Slot on slot `a`, or Cancel.
struct Step {
    enum Kind { Drop, Whole, Colouring, Revert, Cancel } kind;
    int a = 0, b = 0;
};

inline void Do(World& w, const Step& step) {
    switch (step.kind) {
        case Step::Drop:
            Drag(w, step.a, step.b);
            break;
        case Step::Whole:
            if (w.main().MixPending()) w.shell().answers.push_back(Answer::Discard);
            w.main().cmdAll_Click(step.a);
            break;
        case Step::Colouring:
            w.shell().onModal = [&](Window& window) {
                auto* dialog = dynamic_cast<frmHueSat*>(&window);
                ASSERT_NE(dialog, nullptr);
                dialog->scrHue_Change(200);
                dialog->scrSat_Change(step.b);
                dialog->scrGrayDif_Change(4);
                dialog->cmdOK_Click();
            };
            w.main().picThumbCurrent_MouseDown(step.a, MouseButton::Right);
            w.shell().onModal = nullptr;
            break;
        case Step::Revert:
            w.main().focusedSlot = step.a;
            w.main().mnuRevertSlot_Click();
            break;
        case Step::Cancel:
            w.main().cmdCancel_Click();
            break;
    }
}

// An accepted hue and saturation dialog for slot s.
inline void Colour(World& w, int s, int hue, int saturation, int grayDif) {
    SlotRecord& slot = w.program->app.SlotAssignment[static_cast<size_t>(s)];
    slot.hue = static_cast<std::int16_t>(hue);
    slot.saturation = static_cast<std::int16_t>(saturation);
    slot.grayDif = static_cast<std::int16_t>(grayDif);
    w.main().lblSName[static_cast<size_t>(s)].bold = true;
    w.main().MarkMixPending();
}

// A write step that fails at its n-th block (counting from 0), as a full disk does: nothing
// written, or only half of the block when `shortWrite`.
class FailingStep : public WriteStep {
public:
    explicit FailingStep(int failAt, bool shortWrite = false)
        : failAt_(failAt), short_(shortWrite) {}
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        if (calls++ == failAt_) {
            const std::int64_t written = short_ ? file.write(data, size / 2) : -1;
            errno = ENOSPC;
            return written;
        }
        return file.write(data, size);
    }
    mutable int calls = 0;

private:
    int failAt_;
    bool short_;
};

// What the player sees of the mix: the slots, their labels and thumbnails, the three buttons
// and whether the window takes input.
struct MixSeen {
    std::array<SlotRecord, kShipCount> slots;
    std::array<bool, kShipCount> bold;
    std::array<QImage, kShipCount> thumbnails;
    bool save, saveAs, cancel, enabled;
    bool operator==(const MixSeen&) const = default;
};
inline MixSeen SeenMix(World& w) {
    MixSeen seen{w.program->app.SlotAssignment,
                 {},
                 {},
                 w.main().cmdSave.enabled,
                 w.main().cmdSaveAs.enabled,
                 w.main().cmdCancel.enabled,
                 w.main().enabled};
    for (size_t k = 0; k < kShipCount; ++k) {
        seen.bold[k] = w.main().lblSName[k].bold;
        seen.thumbnails[k] = w.main().picThumbCurrent[k].image;
    }
    return seen;
}

// The message of a failure that the program survives: the handler's text and number, then
// on a line of its own the file (as the player reads paths) and the system's words.
inline QString FailureText(const QString& text, const QString& file, const QString& words) {
    return text + QStringLiteral("\r\n") + DisplayPath(file) + QStringLiteral(": ") + words;
}

// The picture of a bitmap file, by Qt's reader.
inline QImage Picture(const QString& path) {
    return LoadPicture(path);
}

// Band `ship` of a picture.
inline QImage Band(const QImage& sheet, int ship) {
    return sheet.copy(BandRect(ship)).convertToFormat(QImage::Format_RGB32);
}

// The picture recoloured with a colouring, as the saves recolour it.
inline QImage Recoloured(const QImage& picture, int hue, int saturation, int grayDif) {
    return Recolour(picture.convertToFormat(QImage::Format_RGB32), {hue, saturation, grayDif});
}

// Files whose name says they are a writer's temporary file.
inline QStringList TemporaryFiles(const QString& folder) {
    QStringList found;
    for (const auto& [path, bytes] : Snapshot(folder))
        if (path.endsWith(QStringLiteral(".tmp"))) found.push_back(path);
    return found;
}

}  // namespace vx::test
