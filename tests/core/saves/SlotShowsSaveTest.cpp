// What a slot shows is what Save writes: after any order of drops, whole-set loads and
// colourings, each slot's thumbnail equals the first frame of the band Save writes for it.
#include "SaveHelpers.h"

#include <QFile>

#include <vector>

namespace vx::test {
namespace {

TEST(SlotShowsWhatSaveWrites, AfterDropsWholeSetsAndColouringsInEveryOrder) {
    using S = Step;
    const std::vector<std::vector<Step>> sequences = {
        {{S::Colouring, 3, 150}, {S::Drop, 10, 3}},  // a colouring, then a new ship on it
        {{S::Drop, 10, 3}, {S::Colouring, 3, 150}},  // a new ship, then its colouring
        {{S::Drop, 10, 3}, {S::Colouring, 3, 150}, {S::Drop, 13, 3}},
        {{S::Colouring, 0, 90}, {S::Whole, 1, 0}},  // a whole set drops every colouring
        {{S::Whole, 1, 0}, {S::Colouring, 5, 255}, {S::Colouring, 6, 40}},
        {{S::Whole, 0, 0}, {S::Colouring, 2, 150}, {S::Drop, 9, 2}, {S::Colouring, 2, 60}},
        {{S::Colouring, 7, 150}, {S::Colouring, 1, 200}},  // the game's own ships
        {{S::Colouring, 3, 150}, {S::Colouring, 3, 60}},   // the same slot coloured again
        {{S::Drop, 10, 2}, {S::Colouring, 2, 200}, {S::Colouring, 2, 90}},
        {{S::Drop, 11, 5}, {S::Colouring, 5, 0}, {S::Colouring, 6, 0}},  // saturation 0: none
        {{S::Colouring, 4, 150}, {S::Colouring, 4, 0}},                  // a colouring taken back
        {{S::Colouring, 4, 150}, {S::Drop, 12, 1}, {S::Whole, 0, 0}, {S::Drop, 15, 4}},
    };
    for (size_t n = 0; n < sequences.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "sequence " << n);
        World w;
        w.startWith(2, true);
        for (const Step& step : sequences[n]) Do(w, step);
        w.main().UpdateToolTips();
        std::array<QImage, kShipCount> shown, own;
        std::array<QString, kShipCount> tips;
        for (size_t k = 0; k < kShipCount; ++k) {
            shown[k] = w.main().picThumbCurrent[k].image.convertToFormat(QImage::Format_RGB32);
            tips[k] = w.main().picThumbCurrent[k].toolTip;
            const SlotRecord& slot = w.program->app.SlotAssignment[k];
            own[k] = slot.shipIndex >= 0
                         ? Thumbnail(MakeSheet(SetSeed(slot.setIndex)), slot.shipIndex)
                         : Thumbnail(MakeSheet(World::kGameSeed), static_cast<int>(k));
        }
        w.shell().answers.push_back(Answer::Yes);
        w.main().cmdSave_Click();
        ASSERT_FALSE(w.main().cmdCancel.enabled) << w.shell().texts().join(u'|').toStdString();
        const QImage sheet = Picture(w.game + QStringLiteral("/graphics/ships.bm2"));
        for (int k = 0; k < kShipCount; ++k) {
            EXPECT_EQ(Thumbnail(sheet, k).convertToFormat(QImage::Format_RGB32),
                      shown[static_cast<size_t>(k)])
                << "slot " << k;
            // The tool tip says "recoloured" exactly where the saved band differs from the
            // ship's own.
            const auto i = static_cast<size_t>(k);
            EXPECT_EQ(tips[i].contains(QStringLiteral("recoloured")),
                      shown[i] != own[i].convertToFormat(QImage::Format_RGB32))
                << "slot " << k << ": " << tips[i].toStdString();
        }
    }
}

}  // namespace
}  // namespace vx::test
