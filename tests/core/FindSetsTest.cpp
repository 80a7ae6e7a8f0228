// Finding sets by name as the player types, and the scroll bar beside the rows: what the
// collection view shows, its caption, paging over the sets found, the sets added, saved and
// removed meanwhile, and the scroll bar's place after every kind of move.
#include "saves/SaveHelpers.h"

#include "collection/CollectionView.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace vx::test {
namespace {

// "Fleet 01" to "Fleet 11".
QStringList Fleets(int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        names.push_back(QStringLiteral("Fleet %1").arg(i, 2, 10, QLatin1Char('0')));
    return names;
}

// Names in mixed case, with accents, spaces and digits.
const QStringList kNames =
    QStringList{QStringLiteral("Aurora"),     QStringLiteral("aurora borealis"),
                QStringLiteral("Áurora II"),  QStringLiteral("Crème Brûlée"),
                QStringLiteral("ICE 42"),     QStringLiteral("Nova"),
                QStringLiteral("NOVA prime"), QStringLiteral("Red Baron 2"),
                QStringLiteral("red dwarf")} +
    Fleets(1, 11);

struct FindSets : CollectionFixture {
    // The collection of kNames (set i drawn from sheet 10 + i), with a game when asked.
    void start(bool withGame = false) {
        for (int i = 0; i < kNames.size(); ++i) folder.addSet(kNames[i], 10 + i);
        startWith(0, withGame);
        ASSERT_EQ(main().CollectionCount, kNames.size());
    }
    // The sheet a set is drawn from; a set saved meanwhile from the game's ships, or added,
    // the game's own.
    static int seedOf(const QString& name) {
        const auto at = kNames.indexOf(name);
        return at >= 0 ? 10 + static_cast<int>(at) : kGameSeed;
    }
    int indexOf(const QString& name) {
        return static_cast<int>(main().CollectionNames.indexOf(name));
    }

    // The names of the sets shown, in their order.
    QStringList shown() {
        QStringList names;
        for (int i = 0; i < ShownCount(main()); ++i)
            names.push_back(main().CollectionNames[ShownSet(main(), i)]);
        return names;
    }
    // The sets of `names` in the collection's order: what a find for them shows.
    QStringList inListOrder(const QStringList& names) {
        QStringList ordered;
        for (const QString& name : main().CollectionNames)
            if (names.contains(name)) ordered.push_back(name);
        return ordered;
    }

    // Whether the page shows `sets` from PageOffset on: names, pictures and buttons, and empty
    // rows below them; the paging buttons and the scroll bar at that place.
    ::testing::AssertionResult pageShows(const QStringList& sets) {
        const frmMain& m = main();
        const int offset = m.PageOffset;
        const int last = std::max<int>(0, static_cast<int>(sets.size()) - 8);
        if (offset < 0 || offset > last)
            return ::testing::AssertionFailure() << "page " << offset << " outside 0 to " << last;
        for (int j = 0; j < 8; ++j) {
            const auto row = static_cast<size_t>(j);
            const bool filled = offset + j < sets.size();
            const QString name = filled ? sets[offset + j] : QString();
            if (m.lblCollName[row].caption != name)
                return ::testing::AssertionFailure()
                       << "row " << j << " is named " << m.lblCollName[row].caption.toStdString()
                       << ", not " << name.toStdString();
            if (m.cmdAll[row].enabled != filled || m.cmdRemove[row].enabled != filled)
                return ::testing::AssertionFailure() << "row " << j << "'s buttons";
            for (int k = 0; k < 8; ++k) {
                const PictureBox& cell = m.picShipColl[row * 8 + static_cast<size_t>(k)];
                if (cell.enabled != filled)
                    return ::testing::AssertionFailure() << "cell " << 8 * j + k << " enabled";
                auto pictured =
                    filled ? ShowsFrame(cell.image, seedOf(name), k, 0) : IsBlack(cell.image);
                if (!pictured) return pictured << " (row " << j << ", ship " << k << ")";
            }
        }
        if (m.cmdCollUp.enabled != (offset > 0) || m.cmdCollDown.enabled != (offset < last))
            return ::testing::AssertionFailure() << "paging buttons at page " << offset;
        const ScrollBar& bar = m.scrCollection;
        if (bar.value != offset || bar.min != 0 || bar.max != last || bar.enabled != (last > 0))
            return ::testing::AssertionFailure()
                   << "scroll bar at " << bar.value << " of 0 to " << bar.max
                   << (bar.enabled ? ", enabled" : ", disabled") << "; page " << offset
                   << " of 0 to " << last;
        return ::testing::AssertionSuccess();
    }

    static QString caption(int shown, int of) {
        return QStringLiteral("Collection : %1 of %2 Shipset(s) : %3 Ships")
            .arg(shown)
            .arg(of)
            .arg(8 * shown);
    }
};

// A table of find texts: which sets each shows and in what order, the caption, the first
// page and how far paging goes.
TEST_F(FindSets, ShowsTheSetsWhoseNamesHoldTheTextIgnoringCaseAndAccents) {
    start();
    const QString whole = QStringLiteral("Collection : 20 Shipset(s) : 160 Ships");
    EXPECT_EQ(main().fraCollection.caption, whole);
    const QStringList aurora{QStringLiteral("Aurora"), QStringLiteral("aurora borealis"),
                             QStringLiteral("Áurora II")};
    const QStringList spaced =
        QStringList{QStringLiteral("aurora borealis"), QStringLiteral("Áurora II"),
                    QStringLiteral("Crème Brûlée"),    QStringLiteral("ICE 42"),
                    QStringLiteral("NOVA prime"),      QStringLiteral("Red Baron 2"),
                    QStringLiteral("red dwarf")} +
        Fleets(1, 11);
    struct Case {
        const char* text;
        QStringList sets;
    };
    const Case cases[] = {
        {"aurora", aurora},
        {"AURORA", aurora},
        {"áurora", aurora},  // an accent in the text is dropped too
        {"ÁURORA ii", {QStringLiteral("Áurora II")}},
        {"aurora ", {QStringLiteral("aurora borealis"), QStringLiteral("Áurora II")}},
        {"creme brulee", {QStringLiteral("Crème Brûlée")}},
        {"BRÛLÉE", {QStringLiteral("Crème Brûlée")}},
        {"nova", {QStringLiteral("Nova"), QStringLiteral("NOVA prime")}},
        {"red", {QStringLiteral("Red Baron 2"), QStringLiteral("red dwarf")}},
        {" ", spaced},
        {"2",
         {QStringLiteral("Fleet 02"), QStringLiteral("ICE 42"), QStringLiteral("Red Baron 2")}},
        {"42", {QStringLiteral("ICE 42")}},
        {"fleet 1", Fleets(10, 11)},
        {"FLEET", Fleets(1, 11)},
        {"e", QStringList{QStringLiteral("Crème Brûlée"), QStringLiteral("ICE 42"),
                          QStringLiteral("NOVA prime"), QStringLiteral("Red Baron 2"),
                          QStringLiteral("red dwarf"), QStringLiteral("aurora borealis")} +
                  Fleets(1, 11)},
        {"zzz", {}},
        {"aurora borealis ii", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        main().txtFind_Change(QString::fromUtf8(c.text));
        const QStringList sets = inListOrder(c.sets);
        ASSERT_EQ(sets.size(), c.sets.size()) << "a set of the case is not in the collection";
        EXPECT_EQ(shown(), sets);
        EXPECT_EQ(main().fraCollection.caption, caption(static_cast<int>(sets.size()), 20));
        EXPECT_EQ(main().PageOffset, 0);
        EXPECT_TRUE(pageShows(sets));
        // Paging goes as far as the sets found, no further.
        main().Form_KeyDown(PagingKey::End);
        EXPECT_EQ(main().PageOffset, std::max<int>(0, static_cast<int>(sets.size()) - 8));
        EXPECT_TRUE(pageShows(sets));
        main().fraCollection_MouseWheel(-1);
        main().cmdCollDown_Click();
        EXPECT_TRUE(pageShows(sets));
        main().Form_KeyDown(PagingKey::Home);
        EXPECT_EQ(main().PageOffset, 0);
        EXPECT_TRUE(pageShows(sets));
    }
    // Emptied, the caption is the whole collection's again, word for word.
    main().txtFind_Change({});
    EXPECT_EQ(main().fraCollection.caption, whole);
    EXPECT_TRUE(pageShows(main().CollectionNames));
    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
}

// Escape, or emptying the box, shows the whole collection at the page of the set that was on
// top; with nothing found, of the set that was on top before.
TEST_F(FindSets, EmptiedItShowsTheWholeCollectionFromTheSetThatWasOnTop) {
    start();
    struct Case {
        const char* what;
        std::function<void(frmMain&)> act;  // after the find text "fleet", on its first page
        QString top;                        // the set on top afterwards
        bool escape;
    };
    const Case cases[] = {
        {"emptied on the first page", [](frmMain&) {}, QStringLiteral("Fleet 01"), false},
        {"Escape after two sets down",
         [](frmMain& f) {
             f.cmdCollDown_Click();
             f.cmdCollDown_Click();
         },
         QStringLiteral("Fleet 03"), true},
        {"emptied after a letter more that found nothing",
         [](frmMain& f) {
             f.Form_KeyDown(PagingKey::End);
             f.txtFind_Change(QStringLiteral("fleetx"));
         },
         QStringLiteral("Fleet 04"), false},
        {"Escape with one set found", [](frmMain& f) { f.txtFind_Change(QStringLiteral("ice")); },
         QStringLiteral("ICE 42"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main().Form_KeyDown(PagingKey::Home);
        main().fraCollection_MouseWheel(-5);
        main().txtFind_Change(QStringLiteral("fleet"));
        c.act(main());
        if (c.escape)
            main().txtFind_Escape();
        else
            main().txtFind_Change({});
        EXPECT_EQ(main().txtFind.text, QString());
        EXPECT_EQ(main().PageOffset, std::min(indexOf(c.top), 12));
        EXPECT_TRUE(pageShows(main().CollectionNames));
        EXPECT_EQ(main().fraCollection.caption,
                  QStringLiteral("Collection : 20 Shipset(s) : 160 Ships"));
    }
}

// Hovering, dragging, a whole set, the rotation preview, the tool tips and the trash act on
// the set a row shows; the slots keep the sets' places in the whole collection.
TEST_F(FindSets, RowsOfTheSetsFoundActOnTheirOwnSets) {
    start(true);
    main().txtFind_Change(QStringLiteral("fleet"));
    main().Form_KeyDown(PagingKey::End);  // Fleet 04 to Fleet 11
    ASSERT_EQ(main().PageOffset, 3);

    main().picShipColl_MouseMove(8 * 2 + 5);
    EXPECT_EQ(main().HoverSet, indexOf(QStringLiteral("Fleet 06")));
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Fleet 06's Weasal"));
    Drag(*this, 8 * 2 + 5, 3);
    EXPECT_EQ(program->app.SlotAssignment[3],
              (SlotRecord{indexOf(QStringLiteral("Fleet 06")), 5, 0, 0, 0}));
    EXPECT_TRUE(
        ShowsFrame(main().picThumbCurrent[3].image, seedOf(QStringLiteral("Fleet 06")), 5, 0));

    // The rotation of the ship under the pointer.
    main().picShipColl_MouseMove(8 * 7 + 2);
    main().picShipColl_MouseDown(8 * 7 + 2, MouseButton::Right);
    main().Timer1_Timer();
    EXPECT_TRUE(ShowsFrame(main().picShipColl[58].image, seedOf(QStringLiteral("Fleet 11")), 2, 1));
    main().picShipColl_MouseDown(8 * 7 + 2, MouseButton::Right);
    EXPECT_TRUE(ShowsFrame(main().picShipColl[58].image, seedOf(QStringLiteral("Fleet 11")), 2, 0));

    main().UpdateToolTips();
    EXPECT_EQ(main().picThumbCurrent[3].toolTip,
              QStringLiteral("Fleet 06's Weasal, in its own colours"));
    EXPECT_EQ(main().lblCollName[7].toolTip, QStringLiteral("Fleet 11"));

    // The trash of row 0 removes Fleet 04; the mix keeps Fleet 06's Weasel, wherever that set
    // now stands in the whole collection.
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    ASSERT_EQ(shell().texts(),
              (QStringList{QStringLiteral("Are you sure you want to permanetly remove the shipset "
                                          "[Fleet 04] from the collection"),
                           QStringLiteral("ShipSet [Fleet 04] removed from Collection")}));
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("Shipsets/Fleet 04"))).exists());
    const QStringList fleets = Fleets(1, 3) + Fleets(5, 11);
    EXPECT_EQ(shown(), fleets);
    EXPECT_EQ(main().fraCollection.caption, caption(10, 19));
    EXPECT_EQ(main().PageOffset, 2) << "the list shrank under the page";
    EXPECT_TRUE(pageShows(fleets));
    EXPECT_EQ(program->app.SlotAssignment[3].setIndex, indexOf(QStringLiteral("Fleet 06")));
    EXPECT_TRUE(main().cmdCancel.enabled);

    // The whole set of the last row, the mix discarded.
    shell().answers.push_back(Answer::Discard);
    main().cmdAll_Click(7);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(k)],
                  (SlotRecord{indexOf(QStringLiteral("Fleet 11")), k, 0, 0, 0}));
}

// The description line names the ship last pointed at while its set is shown, and goes when
// a find leaves that set out.
TEST_F(FindSets, TheDescriptionLineGoesWithTheSetItNames) {
    start();
    main().txtFind_Change(QStringLiteral("fleet"));
    main().picShipColl_MouseMove(8 * 5 + 5);
    ASSERT_EQ(main().lblShipDesc.caption, QStringLiteral("Fleet 06's Weasal"));
    main().txtFind_Change(QStringLiteral("fleet 0"));
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Fleet 06's Weasal"));
    main().txtFind_Change(QStringLiteral("fleet 1"));
    EXPECT_EQ(main().lblShipDesc.caption, QString());
    main().picShipColl_MouseMove(8 * 1 + 3);
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Fleet 11's Leviathan"));
    main().txtFind_Escape();
    EXPECT_EQ(main().lblShipDesc.caption, QStringLiteral("Fleet 11's Leviathan"));
}

// Sets saved or added while the find box holds text take their places among the sets shown
// when their names hold it (the page moves to the new set), and only count otherwise.
TEST_F(FindSets, SetsSavedOrAddedMeanwhileAppearInPlaceWhenTheyMatch) {
    start(true);
    const QString downloads = folder.file(QStringLiteral("Downloads"));
    auto download = [&](const QString& name, int seed) {
        const QString set = downloads + u'/' + name;
        WriteBitmap(set + QStringLiteral("/ships.bm2"), MakeSheet(seed));
        for (const QString& roll : kRollNames)
            WriteBitmap(set + u'/' + roll + QStringLiteral(".bm2"), MakeRoll(seed));
        return set;
    };
    struct Case {
        const char* what;
        std::function<void(frmMain&)> act;
        QString added;
        bool shownAfter;
    };
    const Case cases[] = {
        {"Save As under a name the text is in",
         [this](frmMain& f) {
             shell().inputs.push_back(QStringLiteral("Fleet 07 bis"));
             f.cmdSaveAs_Click();
         },
         QStringLiteral("Fleet 07 bis"), true},
        {"Save As under another name",
         [this](frmMain& f) {
             shell().inputs.push_back(QStringLiteral("Zephyr"));
             f.cmdSaveAs_Click();
         },
         QStringLiteral("Zephyr"), false},
        {"a folder added that the text is in",
         [&](frmMain& f) {
             f.fraCollection_OLEDragDrop({download(QStringLiteral("Fleet 00"), kGameSeed)});
         },
         QStringLiteral("Fleet 00"), true},
    };
    QStringList fleets = Fleets(1, 11);
    int count = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main().txtFind_Change(QStringLiteral("fleet"));
        main().cmdCollDown_Click();
        const int page = main().PageOffset;
        shell().messages.clear();
        c.act(main());
        ++count;
        ASSERT_TRUE(main().CollectionNames.contains(c.added))
            << shell().texts().join(u'|').toStdString();
        if (c.shownAfter) fleets.push_back(c.added);
        fleets = inListOrder(fleets);
        EXPECT_EQ(shown(), fleets);
        EXPECT_EQ(main().fraCollection.caption, caption(static_cast<int>(fleets.size()), count));
        EXPECT_EQ(main().PageOffset, c.shownAfter
                                         ? std::min<int>(static_cast<int>(fleets.indexOf(c.added)),
                                                         static_cast<int>(fleets.size()) - 8)
                                         : page);
        EXPECT_TRUE(pageShows(fleets));
    }
}

// The scroll bar and the page agree after every kind of move, over the whole collection and
// over the sets found; the scroll bar itself moves the page.
TEST_F(FindSets, TheScrollBarAndThePageAgreeAfterEveryMove) {
    start(true);
    struct Step {
        const char* what;
        std::function<void(frmMain&)> act;
        int page;
    };
    auto scroll = [](int value) { return [=](frmMain& f) { f.scrCollection_Change(value); }; };
    // Where Escape returns at the end: to Fleet 03, one further down than now once Fleet 00
    // was saved before it.
    const int fleet03 = indexOf(QStringLiteral("Fleet 03")) + 1;
    const Step steps[] = {
        {"the down button", [](frmMain& f) { f.cmdCollDown_Click(); }, 1},
        {"the wheel", [](frmMain& f) { f.fraCollection_MouseWheel(-3); }, 4},
        {"Page Down", [](frmMain& f) { f.Form_KeyDown(PagingKey::PageDown); }, 12},
        {"the up button", [](frmMain& f) { f.cmdCollUp_Click(); }, 11},
        {"the scroll bar a few sets back", scroll(8), 8},
        {"the scroll bar dragged to the start", scroll(0), 0},
        {"the scroll bar past the end", scroll(40), 12},
        {"the scroll bar before the start", scroll(-5), 0},
        {"the scroll bar to the middle", scroll(6), 6},
        {"a find", [](frmMain& f) { f.txtFind_Change(QStringLiteral("fleet")); }, 0},
        {"the scroll bar over the sets found", scroll(2), 2},
        {"past the end of the sets found", scroll(9), 3},
        {"Home", [](frmMain& f) { f.Form_KeyDown(PagingKey::Home); }, 0},
        {"End", [](frmMain& f) { f.Form_KeyDown(PagingKey::End); }, 3},
        {"Up in the find box", [](frmMain& f) { f.Form_KeyDown(PagingKey::Up); }, 2},
        {"Down in the find box", [](frmMain& f) { f.Form_KeyDown(PagingKey::Down); }, 3},
        {"Down past the end", [](frmMain& f) { f.Form_KeyDown(PagingKey::Down); }, 3},
        {"a removal",
         [this](frmMain& f) {
             shell().answers.push_back(Answer::Yes);
             f.cmdRemove_Click(7);
         },
         2},
        {"Save As",
         [this](frmMain& f) {
             shell().inputs.push_back(QStringLiteral("Fleet 00"));
             f.cmdSaveAs_Click();
         },
         0},
        {"End again", [](frmMain& f) { f.Form_KeyDown(PagingKey::End); }, 3},
        {"Escape", [](frmMain& f) { f.txtFind_Escape(); }, fleet03},
        {"a find for one set", [](frmMain& f) { f.txtFind_Change(QStringLiteral("ice")); }, 0},
        {"the scroll bar with one set", scroll(3), 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(main());
        EXPECT_EQ(main().PageOffset, step.page);
        EXPECT_TRUE(pageShows(shown()));
    }
}

// What typing does while the collection has the focus: printable text goes on into the find
// box, but the keys that mix from the keyboard (1 to 8, Space) and control keys do not.
TEST_F(FindSets, TypingInTheCollectionStartsAFindButNotWithTheMixingKeys) {
    start();
    struct Case {
        QString typed;
        bool starts;
    };
    const Case cases[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("Z"), true},
        {QStringLiteral("0"), true},
        {QStringLiteral("9"), true},
        {QStringLiteral("é"), true},
        {QStringLiteral("-"), true},
        {QStringLiteral("1"), false},
        {QStringLiteral("5"), false},
        {QStringLiteral("8"), false},
        {QStringLiteral(" "), false},
        {QStringLiteral("\r"), false},
        {QStringLiteral("\t"), false},
        {QStringLiteral("\x1b"), false},
        {QStringLiteral("\b"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        main().txtFind_Escape();
        main().Form_KeyDown(PagingKey::Home);
        main().cmdCollDown_Click();
        EXPECT_EQ(main().fraCollection_KeyPress(c.typed), c.starts);
        EXPECT_EQ(main().txtFind.text, c.starts ? c.typed : QString());
        EXPECT_EQ(main().PageOffset, c.starts ? 0 : 1);
    }
    // Typed on, the text grows in the box; in the box itself Space and the digits are text like
    // any other.
    main().txtFind_Escape();
    for (const char* typed : {"f", "L", "e", "E", "t"})
        EXPECT_TRUE(main().fraCollection_KeyPress(QString::fromLatin1(typed)));
    EXPECT_EQ(main().txtFind.text, QStringLiteral("fLeEt"));
    main().txtFind_Change(main().txtFind.text + QStringLiteral(" 1"));
    EXPECT_EQ(shown(), Fleets(10, 11));
}

}  // namespace
}  // namespace vx::test
