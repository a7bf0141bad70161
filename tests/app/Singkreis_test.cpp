// The Singkreis in the window: the contents page's chooser, a list sung in
// a row with the pause that shows the next song, the remote's Page Down
// and Page Up within the list, a song gone from the library.
#include "AppTest.h"

#include "app/TTirilo.h"
#include "controls/MyLabel.h"
#include "lists/SongLists.h"
#include "media/Fonts.h"

#include "support/ServiceDoubles.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

// Two short lines with a second's rest between them.
std::string ShortMelody()
{
    TrackData voice;
    voice.Raw(0, {0xC0, 0}).Raw(0, {0x90, 60, 90}).Meta(0, 5, "Sin").Raw(96, {0x80, 60, 0});
    voice.Raw(0, {0x90, 62, 90}).Meta(0, 5, "gen ").Meta(0, 5, "\r").Raw(96, {0x80, 62, 0});
    voice.Raw(960, {0x90, 64, 90}).Meta(0, 5, "Tan").Raw(96, {0x80, 64, 0});
    voice.Raw(0, {0x90, 65, 90}).Meta(0, 5, "zen ").Meta(0, 5, "\r").Raw(96, {0x80, 65, 0}).End(96);
    const Bytes bytes = Concat({Header(0, 1, 192), voice.Chunked()});
    return {bytes.begin(), bytes.end()};
}

struct ListSongbook : TServiceDoubles {
    QTemporaryDir libraryFolder;
    TLibrary library{libraryFolder.path().toStdString()};
    TManualIntervalTimer listPause;
    std::unique_ptr<TTirilo> form;
    std::vector<std::string> own; // the own songs' ids
    std::vector<std::size_t> goodnightAsked; // "Gute Nacht …" asked, with this many lists

    ListSongbook() : TServiceDoubles({"Synth"}, 800, 600)
    {
        static const bool fonts = (RegisterSongbookFonts(), true);
        (void)fonts;
        for (const char* title : {"Apfellied", "Birnenlied", "Kirschenlied"}) {
            TImportedSong song;
            song.Title = title;
            song.Melody = ShortMelody();
            song.MelodyChannel = 0;
            own.push_back(library.Add({.Imported = song, .KeptFile = "MThd", .FileName = "lied.mid", .Picture = {},
                                       .PictureName = {}, .Title = title, .SourceNote = {}})
                              .Text());
        }
        TTiriloServices services{midi, settings, screen, dialogs, nullptr, [] {}, timer, clock, priority,
                                 versePause, tempFiles};
        services.Library = &library;
        services.ListPause = &listPause;
        services.AskGoodnight = [this](std::vector<TSongList> lists) -> std::optional<TBedtimeChoice> {
            goodnightAsked.push_back(lists.size());
            return std::nullopt;
        };
        form = std::make_unique<TTirilo>(std::move(services));
        form->show();
        QApplication::processEvents();
        form->Inhaltsverzeichnis();
    }
    void Save(const std::string& name, std::vector<TListSong> songs, bool waits = false)
    {
        ASSERT_EQ(TSongLists(settings).Save({name, std::move(songs), waits}), "");
    }
    TListSong Own(std::size_t i) { return {own[i], library.Find(TSongId(own[i]))->Title}; }
    // Lets time pass in steps of 10 ms: the song's clock, the verse pause, the list's pause.
    void Run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10) {
            QCoreApplication::sendPostedEvents();
            clock.value += 10;
            versePause.Advance(10);
            listPause.Advance(10);
            if (form->MidiFile1.Playing())
                form->MidiFile1.Tick();
            if (clock.value % TGoodnight::FadeStepMs == 0)
                form->Bedtime->Step();
        }
        QCoreApplication::sendPostedEvents();
    }
    // Runs until the list's phase is `phase` (at most five minutes); the time it took in ms.
    int RunUntil(TListPhase phase)
    {
        int t = 0;
        for (; t < 300000 && form->Singkreis->Phase() != phase; t += 10)
            Run(10);
        return t;
    }
    std::string Singing() const { return form->Song->Current.Title; }
    void Choose(std::size_t slot)
    {
        form->Pages.MyLabelSingkreis->OnClick(form->Pages.MyLabelSingkreis);
        ASSERT_TRUE(form->Singkreis->ChooserShown());
        TMyLabel* label = form->Singkreis->ListLabels[slot];
        label->OnClick(label);
    }
};

} // namespace

TEST(SingkreisWindow, ChooserShowsTheListsOrHowToMakeOne)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    TMyLabel* link = form.Pages.MyLabelSingkreis;
    ASSERT_TRUE(link && link->isVisible());
    link->OnClick(link);
    EXPECT_TRUE(form.Singkreis->Chooser->isVisible());
    EXPECT_TRUE(form.Singkreis->ChooserEmpty->isVisible());
    EXPECT_FALSE(form.Singkreis->ListLabels[0]->isVisible());
    link->OnClick(link);
    EXPECT_FALSE(form.Singkreis->Chooser->isVisible());

    book.Save("Morgenkreis", {book.Own(0)});
    book.Save("Martinsfest", {book.Own(1)});
    link->OnClick(link);
    EXPECT_FALSE(form.Singkreis->ChooserEmpty->isVisible());
    EXPECT_EQ(form.Singkreis->ListLabels[0]->text(), "Martinsfest");
    EXPECT_EQ(form.Singkreis->ListLabels[1]->accessibleName(), "Morgenkreis");
    EXPECT_FALSE(form.Singkreis->ListLabels[2]->isVisible());
    // Leaving for the cover closes the chooser.
    form.Deckblattaufrufen();
    EXPECT_FALSE(form.Singkreis->ChooserShown());
    EXPECT_TRUE(book.dialogs.boxes.empty());
}

// A list of an own song, a built-in song and a song gone from the library:
// the gone one told and skipped, each song started by itself, the pause
// showing the next song, the contents page at the end.
TEST(SingkreisWindow, ListSingsItsSongsInOrderWithThePauses)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    const std::string builtIn = form.Library().Find(TSongId(19))->Title;
    book.Save("Morgenkreis", {book.Own(0), {"weg-1", "Martinslied"}, book.Own(2), {TSongId(19).Text(), builtIn}});
    book.Choose(0);
    ASSERT_EQ(book.dialogs.boxes.size(), 1u);
    EXPECT_EQ(book.dialogs.boxes[0].text, "„Martinslied“ ist nicht mehr in der Liederbibliothek.\r"
                                          "Der Singkreis „Morgenkreis“ geht mit den übrigen Liedern weiter.");
    EXPECT_FALSE(form.Singkreis->ChooserShown());

    std::vector<std::string> sung;
    for (const std::string& title : {std::string("Apfellied"), std::string("Kirschenlied"), builtIn}) {
        SCOPED_TRACE(title);
        ASSERT_EQ(form.Singkreis->Phase(), TListPhase::Singing);
        EXPECT_TRUE(form.Pages.Lied1->isVisible());
        EXPECT_FALSE(form.Pages.Inhaltpanel->isVisible());
        EXPECT_FALSE(form.Singkreis->Coming->isVisible());
        book.Run(100);
        // Started by itself, without a press of play.
        EXPECT_TRUE(form.MidiFile1.Playing());
        sung.push_back(book.Singing());
        if (title == builtIn)
            break;
        book.RunUntil(TListPhase::Pause);
        ASSERT_EQ(form.Singkreis->Phase(), TListPhase::Pause);
        EXPECT_FALSE(form.MidiFile1.Playing());
        EXPECT_TRUE(form.Singkreis->Coming->isVisible());
        EXPECT_TRUE(form.Pages.Lied1->isVisible());
        EXPECT_FALSE(form.Singkreis->ComingHint->isVisible());
        EXPECT_FALSE(form.Singkreis->ComingPreview->pixmap().isNull());
        // The pause lasts its time, then the next song begins.
        EXPECT_EQ(book.RunUntil(TListPhase::Singing), TListRun::PauseMs);
    }
    EXPECT_EQ(sung, (std::vector<std::string>{"Apfellied", "Kirschenlied", builtIn}));
    EXPECT_EQ(form.Song->SongNumber, 19);
    // After the last song: the contents page.
    book.RunUntil(TListPhase::Idle);
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Idle);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
    EXPECT_FALSE(form.Pages.Lied1->isVisible());
    EXPECT_EQ(book.dialogs.boxes.size(), 1u);
    // Told once: the list started again says nothing more.
    book.Choose(0);
    EXPECT_EQ(book.Singing(), "Apfellied");
    EXPECT_EQ(book.dialogs.boxes.size(), 1u);
}

// The remote's keys alone: Page Down and Page Up move within the list (not
// through the book), play goes on from a list that waits, Escape leaves it.
TEST(SingkreisWindow, RemoteKeysMoveWithinTheList)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    book.Save("Morgenkreis", {book.Own(2), {TSongId(5).Text(), "Lied 5"}, book.Own(0)}, true);
    book.Choose(0);
    const auto key = [&](int k) {
        form.Keys.KeyPress(k, {});
        book.Run(50);
    };
    EXPECT_EQ(book.Singing(), "Kirschenlied");
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Song->SongNumber, 5);
    EXPECT_TRUE(form.MidiFile1.Playing());
    key(Qt::Key_PageDown);
    EXPECT_EQ(book.Singing(), "Apfellied");
    key(Qt::Key_PageUp);
    EXPECT_EQ(form.Song->SongNumber, 5);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp); // the first song starts again
    EXPECT_EQ(book.Singing(), "Kirschenlied");
    EXPECT_EQ(form.Singkreis->Run().Index(), 0u);

    // This list waits after the pause until a key goes on.
    book.RunUntil(TListPhase::Waiting);
    ASSERT_EQ(form.Singkreis->Phase(), TListPhase::Waiting);
    EXPECT_TRUE(form.Singkreis->ComingHint->isVisible());
    EXPECT_FALSE(form.MidiFile1.Playing());
    key(Qt::Key_F5);
    EXPECT_EQ(form.Song->SongNumber, 5);
    EXPECT_TRUE(form.MidiFile1.Playing());

    // Page Down from the last song ends the list on the contents page.
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Idle);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());

    // Escape leaves a running list; afterwards Page Down walks the book again.
    book.Choose(0);
    ASSERT_EQ(book.Singing(), "Kirschenlied");
    key(Qt::Key_Backspace);
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Idle);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
    form.OpenSong(TSongId(5));
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Song->SongNumber, 6);
    EXPECT_TRUE(book.dialogs.boxes.empty());
}

// A click on the pause of a waiting list goes on; once-more sings the song
// twice before the pause.
TEST(SingkreisWindow, ClickGoesOnAndOnceMoreSingsTwice)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    book.Save("Zweimal", {book.Own(0), book.Own(1)}, true);
    TPlaybackSettings twice = form.SongSettings.For(TSongId(book.own[0]));
    twice.Repeat = true;
    ASSERT_EQ(form.SongSettings.Set(TSongId(book.own[0]), twice), "");
    book.Choose(0);
    int rounds = 0;
    form.Song->OnStep = [&, step = form.Song->OnStep](TSongStep s) {
        rounds += s == TSongStep::End;
        step(s);
    };
    book.RunUntil(TListPhase::Waiting);
    EXPECT_EQ(rounds, 2);
    ASSERT_EQ(form.Singkreis->Phase(), TListPhase::Waiting);
    QTest::mouseClick(form.Singkreis->ComingPreview, Qt::LeftButton);
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Singing);
    EXPECT_EQ(book.Singing(), "Birnenlied");
    EXPECT_FALSE(form.Singkreis->Coming->isVisible());
}

// A teacher with a presenter remote alone: Page Up before the first title
// lights "Singkreis", F5 opens the chooser with its first list lit, Page
// Down and Page Up step through the lists of all its pages and "Gute Nacht
// …", F5 starts the lit one; Escape closes the chooser. The keyboard's Tab
// reaches "Singkreis" too.
TEST(SingkreisWindow, RemoteKeysAloneOpenTheChooserAndStartAList)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    for (int i = 1; i <= 11; ++i)
        book.Save("Kreis " + std::string(i < 10 ? "0" : "") + std::to_string(i), {book.Own(i % 3)});
    const auto key = [&](int k) {
        form.Keys.KeyPress(k, {});
        book.Run(20);
    };
    const auto lit = [&] {
        auto* label = qobject_cast<QLabel*>(form.Keys.KeyboardControl());
        return label ? label->accessibleName().toStdString() : std::string("(nichts)");
    };
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.Title(1));
    key(Qt::Key_PageUp);
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.MyLabelSingkreis);
    EXPECT_FALSE(form.Singkreis->ChooserShown());
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.Title(1));
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp); // round to the last title
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.Title(19));
    key(Qt::Key_Down); // the arrows go round the titles alone
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.Title(1));
    key(Qt::Key_PageUp);
    key(Qt::Key_F5);
    ASSERT_TRUE(form.Singkreis->ChooserShown());
    EXPECT_EQ(lit(), "Kreis 01");
    // Through the first page onto the second, then "Gute Nacht", round.
    const struct {
        int key, times;
        std::string lit;
        std::size_t page;
    } steps[] = {
        {Qt::Key_PageDown, 7, "Kreis 08", 0}, {Qt::Key_PageDown, 1, "Kreis 09", 1},
        {Qt::Key_Down, 2, "Kreis 11", 1},     {Qt::Key_PageDown, 1, "Gute Nacht", 1},
        {Qt::Key_PageDown, 1, "Kreis 01", 0}, {Qt::Key_PageUp, 1, "Gute Nacht", 0},
        {Qt::Key_Up, 1, "Kreis 11", 1},       {Qt::Key_PageUp, 3, "Kreis 08", 0},
    };
    for (const auto& step : steps) {
        for (int i = 0; i < step.times; ++i)
            key(step.key);
        EXPECT_EQ(lit(), step.lit) << step.key << " x" << step.times;
        EXPECT_EQ(form.Singkreis->ChooserPage(), step.page) << step.lit;
    }
    // Escape closes the chooser; the remote is back on "Singkreis".
    key(Qt::Key_Escape);
    EXPECT_FALSE(form.Singkreis->ChooserShown());
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.MyLabelSingkreis);
    key(Qt::Key_Return);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    EXPECT_EQ(lit(), "Kreis 11");
    key(Qt::Key_F5);
    EXPECT_FALSE(form.Singkreis->ChooserShown());
    ASSERT_EQ(form.Singkreis->Phase(), TListPhase::Singing);
    EXPECT_EQ(book.Singing(), "Kirschenlied");
    EXPECT_TRUE(form.MidiFile1.Playing());
    key(Qt::Key_Escape); // pauses
    key(Qt::Key_Escape); // and back
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Idle);
    ASSERT_TRUE(form.Pages.Inhaltpanel->isVisible());
    // Back from a list the remote stands on "Singkreis", also where the list ended.
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.MyLabelSingkreis);
    key(Qt::Key_F5);
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    key(Qt::Key_F5);
    ASSERT_EQ(book.Singing(), "Kirschenlied");
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Idle);
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.MyLabelSingkreis);

    // "Gute Nacht …" by the remote: the last stop before the first list.
    form.Keys.KeyPress(Qt::Key_Escape, {});
    ASSERT_FALSE(form.Pages.Inhaltpanel->isVisible());
    key(Qt::Key_Return);
    key(Qt::Key_PageDown);
    key(Qt::Key_PageUp);
    key(Qt::Key_F5);
    key(Qt::Key_PageUp);
    EXPECT_EQ(lit(), "Gute Nacht");
    key(Qt::Key_F5);
    EXPECT_EQ(book.goodnightAsked, std::vector<std::size_t>{11});

    // The keyboard: Tab after the titles and "Meine Lieder" lights
    // "Singkreis", Enter opens the chooser with a list lit and focused.
    form.Pages.Inhaltpanel->hide();
    form.Inhaltsverzeichnis();
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Tab);
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.MyLabelSingkreis);
    key(Qt::Key_Return);
    ASSERT_TRUE(form.Singkreis->ChooserShown());
    EXPECT_EQ(lit(), "Kreis 01");
    EXPECT_EQ(form.focusWidget(), form.Singkreis->ListLabels[0]);
    key(Qt::Key_Tab);
    EXPECT_EQ(lit(), "Kreis 02");
    EXPECT_TRUE(book.dialogs.boxes.empty());
}

// More lists than the chooser's slots: "›" and "‹" and the mouse wheel turn
// its pages; a click starts a list of any page.
TEST(SingkreisWindow, ChooserTurnsItsPagesByMouse)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    for (int i = 1; i <= 11; ++i)
        book.Save("Kreis " + std::string(i < 10 ? "0" : "") + std::to_string(i), {book.Own(i % 3)});
    form.Pages.MyLabelSingkreis->OnClick(form.Pages.MyLabelSingkreis);
    TSingkreis& chooser = *form.Singkreis;
    const auto shownNames = [&] {
        std::vector<std::string> names;
        for (TMyLabel* label : chooser.ListLabels)
            if (label->isVisible())
                names.push_back(label->text().toStdString());
        return names;
    };
    EXPECT_EQ(shownNames().size(), TSingkreis::ChooserSlots);
    EXPECT_FALSE(chooser.ChooserBack->isVisible());
    ASSERT_TRUE(chooser.ChooserNext->isVisible());
    QTest::mouseClick(chooser.ChooserNext, Qt::LeftButton);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Kreis 09", "Kreis 10", "Kreis 11"}));
    EXPECT_FALSE(chooser.ChooserNext->isVisible());
    EXPECT_TRUE(chooser.ChooserBack->isVisible());
    const auto wheel = [&](int delta) {
        QWheelEvent turn(QPointF(20, 60), chooser.Chooser->mapToGlobal(QPointF(20, 60)), {}, {0, delta},
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chooser.ListLabels[1], &turn);
    };
    wheel(120);
    EXPECT_EQ(shownNames().front(), "Kreis 01");
    wheel(120); // no page before the first
    EXPECT_EQ(chooser.ChooserPage(), 0u);
    wheel(-120);
    EXPECT_EQ(shownNames().front(), "Kreis 09");
    QTest::mouseClick(chooser.ChooserBack, Qt::LeftButton);
    QTest::mouseClick(chooser.ChooserNext, Qt::LeftButton);
    QTest::mouseClick(chooser.ListLabels[2], Qt::LeftButton);
    EXPECT_FALSE(chooser.ChooserShown());
    EXPECT_EQ(book.Singing(), "Kirschenlied");
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Singing);
}

} // namespace tirilo

namespace tirilo {

// The Gute Nacht dialog by a remote's keys alone: Page Down chooses the
// songs, `.` or B move to the next choice, Page Down sets it, F5 begins.
TEST(GoodnightDialog, ARemoteChoosesAndBegins)
{
    QTemporaryDir folder;
    TLibrary library(folder.path().toStdString());
    TGoodnightDialog dialog(library, {{"Abendkreis", {{"17", "Schlaf"}}, false}, {"Kurz", {{"19", "Weißt du"}}, false}});
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.focusWidget(), dialog.Songs);
    QTest::keyClick(dialog.Songs, Qt::Key_PageDown);
    QTest::keyClick(dialog.Songs, Qt::Key_PageDown);
    QTest::keyClick(dialog.Songs, Qt::Key_PageUp);
    QTest::keyClick(dialog.Songs, Qt::Key_B);
    ASSERT_EQ(dialog.focusWidget(), dialog.Timer);
    QTest::keyClick(dialog.Timer, Qt::Key_PageDown);
    QTest::keyClick(dialog.Timer, Qt::Key_Period);
    ASSERT_EQ(dialog.focusWidget(), dialog.Slower);
    QTest::keyClick(dialog.Slower, Qt::Key_PageDown);
    QTest::keyClick(dialog.Slower, Qt::Key_Period);
    EXPECT_EQ(dialog.focusWidget(), dialog.Songs); // round
    QTest::keyClick(dialog.Songs, Qt::Key_F5);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TBedtimeChoice choice = dialog.Choice();
    EXPECT_EQ(choice.List.Name, "Abendkreis");
    EXPECT_EQ(choice.Goodnight.TimerMs, 15 * 60000);
    EXPECT_TRUE(choice.Goodnight.Slower);
}

namespace {

double Db(std::uint32_t volume, std::uint32_t start)
{
    return 20 * std::log10(std::max(1u, volume & 0xFFFF) / static_cast<double>(start & 0xFFFF));
}

} // namespace

// Gute Nacht with a sleep timer that runs out in the first song: the fade
// begins there at a phrase end, falls without a step a listener would
// hear and never above the start, the next song never begins, the night
// picture shows, nothing sounds; a click brings the volume back.
TEST(GoodnightWindow, TimerRunsOutMidSongFadesAndSleepsUntilTouched)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    const std::uint32_t start = form.MidiOutput1.Volume();
    form.StartGoodnight({{"Abend", {{"19", "Weißt du"}, {"17", "Schlaf"}}, false}, {5000, false}});
    ASSERT_EQ(form.Song->SongNumber, 19);
    std::vector<std::uint32_t> volumes;
    int fadeAt = -1;
    for (int t = 0; t < 120000 && !form.Bedtime->Asleep(); t += TGoodnight::FadeStepMs) {
        book.Run(TGoodnight::FadeStepMs);
        volumes.push_back(form.MidiOutput1.Volume());
        if (fadeAt < 0 && form.Bedtime->Fading())
            fadeAt = t;
    }
    ASSERT_TRUE(form.Bedtime->Asleep());
    EXPECT_EQ(form.Song->SongNumber, 19); // the second song never began
    // The timer ran out at 5 s; the fade began at the next phrase end.
    EXPECT_GE(fadeAt, 5000);
    EXPECT_LT(fadeAt, 15000);
    double biggestStep = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_LE(volumes[i] & 0xFFFF, start & 0xFFFF) << i;
        if (i > 0)
            biggestStep = std::max(biggestStep, Db(volumes[i - 1], start) - Db(volumes[i], start));
    }
    EXPECT_LT(biggestStep, 1.0);
    EXPECT_LT(Db(volumes.back(), start), -40);
    // The fade took its time: about half a minute of steps.
    EXPECT_GT(volumes.size() * TGoodnight::FadeStepMs, static_cast<std::size_t>(fadeAt + TGoodnight::ShortestFadeMs));
    EXPECT_TRUE(form.Bedtime->Night->isVisible());
    // Nothing bright is left: the window round the page is dark too.
    EXPECT_LT(form.palette().color(QPalette::Window).lightness(), 60);
    EXPECT_FALSE(form.MidiFile1.Playing());
    EXPECT_EQ(form.Singkreis->Phase(), TListPhase::Idle);
    // Nothing sounds afterwards, however long the night.
    book.midi.ClearLog();
    book.Run(20000);
    for (const auto& message : book.midi.ShortMessages())
        EXPECT_NE(message & 0xF0, 0x90u) << std::hex << message;
    // A grown-up's click: the volume as before, the contents page.
    QTest::mouseClick(form.Bedtime->NightPicture, Qt::LeftButton);
    EXPECT_FALSE(form.Bedtime->Night->isVisible());
    EXPECT_GT(form.palette().color(QPalette::Window).lightness(), 200);
    EXPECT_EQ(form.MidiOutput1.Volume(), start);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
}

// Without a timer the row plays to its last song, each song quieter and,
// when asked, slower than the one before; a short last song ends in the night.
TEST(GoodnightWindow, EachSongQuieterAndSlowerThenTheNight)
{
    ListSongbook book;
    TTirilo& form = *book.form;
    const std::uint32_t start = form.MidiOutput1.Volume();
    form.StartGoodnight({{"Abend", {book.Own(0), book.Own(1)}, false}, {0, true}});
    const int ownTempo = form.SongSettings.For(TSongId(book.own[1])).TempoPercent;
    EXPECT_EQ(form.MidiOutput1.Volume(), start);
    book.RunUntil(TListPhase::Pause);
    book.RunUntil(TListPhase::Singing);
    ASSERT_EQ(book.Singing(), "Birnenlied");
    EXPECT_NEAR(Db(form.MidiOutput1.Volume(), start), TGoodnight::SongStepDb, 0.1);
    EXPECT_EQ(form.Song->Playback().TempoPercent, ownTempo * (100 - TGoodnight::SongSlowerPercent) / 100);
    // Not remembered for the song.
    EXPECT_EQ(form.SongSettings.For(TSongId(book.own[1])).TempoPercent, ownTempo);
    for (int t = 0; t < 60000 && !form.Bedtime->Asleep(); t += 100)
        book.Run(100);
    EXPECT_TRUE(form.Bedtime->Asleep());
    EXPECT_TRUE(form.Bedtime->Night->isVisible());
    EXPECT_LE(form.MidiOutput1.Volume() & 0xFFFF, start & 0xFFFF);
    QTest::keyClick(form.Bedtime->Night, Qt::Key_Space);
    EXPECT_FALSE(form.Bedtime->Asleep());
    EXPECT_EQ(form.MidiOutput1.Volume(), start);
}

} // namespace tirilo
