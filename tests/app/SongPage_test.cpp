// The song page inside the window: its elements at their places, a title's
// click running the song through the window's handlers, and closing the
// window while a song plays.
#include "AppTest.h"

#include "app/TTirilo.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "library/SongPictures.h"
#include "media/Fonts.h"
#include "singalong/LyricsDisplay.h"
#include "system/PrivateTempDir.h"

#include "support/GuiApplication.h"
#include "support/OwnSongs.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tirilo {

namespace {

using Rec = TMidiOutTestDouble::Record;

struct Book : TServiceDoubles {
    TTirilo form{{midi, settings, screen, dialogs, nullptr, [] {}, timer, clock, priority, versePause, tempFiles}};

    void Run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10) {
            QCoreApplication::sendPostedEvents(); // a silent pass asked for runs
            clock.value += 10;
            versePause.Advance(10);
            if (form.MidiFile1.Playing())
                form.MidiFile1.Tick();
        }
    }
};

TEST(SongPage, ElementsAtTheirPlacesWithTheirPicturesAndHints)
{
    Book book;
    const TSongPage& page = *book.form.SongPage;
    const struct {
        QWidget* widget;
        const char* name;
        QRect place;
        bool hidden;
        const char* hint;
    } elements[] = {
        {page.Bildlied1, "Bildlied1", {5, 4, 780, 470}, false, ""},
        {page.Image1, "Image1", {120, 480, 664, 94}, false, ""},
        {page.pauseButton, "pauseButton", {64, 480, 48, 48}, true, "Pause"},
        {page.playButton, "playButton", {64, 480, 48, 48}, false, "Wiedergabe"},
        {page.stoppButton, "stoppButton", {16, 480, 48, 48}, false, "Stop"},
        {page.zurueckbuttonabspielen, "zurueckbuttonabspielen", {16, 524, 95, 48}, false, "Zurück"},
        {page.PaintBox1, "PaintBox1", {136, 496, 633, 57}, false, ""},
    };
    for (const auto& e : elements) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.widget->parentWidget(), book.form.Pages.Lied1);
        EXPECT_EQ(e.widget->objectName().toStdString(), e.name);
        EXPECT_EQ(e.widget->geometry(), e.place);
        EXPECT_EQ(e.widget->isHidden(), e.hidden);
        EXPECT_EQ(e.widget->toolTip().toStdString(), e.hint);
    }
    EXPECT_FALSE(page.Image1->pixmap().isNull());
    EXPECT_TRUE(page.Image1->hasScaledContents());
    // The lyrics lie on the strip: made after it, so in front.
    const QObjectList& children = book.form.Pages.Lied1->children();
    EXPECT_LT(children.indexOf(page.Image1), children.indexOf(page.PaintBox1));
}

// A title's click opens the song through the window; its buttons play,
// pause and stop it, and back returns to the contents page.
TEST(SongPage, TitleClickPlaysTheSongThroughTheWindow)
{
    Book book;
    TTirilo& form = book.form;
    form.Pages.Inhaltpanel->show();
    form.Pages.Deckblatt->hide();
    TMyLabel title(nullptr, form.Pages.Inhaltpanel);
    title.SetTag(19);
    form.Liedstart(&title);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isHidden());
    EXPECT_FALSE(form.Pages.Lied1->isHidden());
    EXPECT_FALSE(form.SongPage->Bildlied1->pixmap().isNull());
    EXPECT_EQ(form.Song->SongNumber, 19);
    book.Run(20);
    ASSERT_TRUE(form.Song->AudiblePass);
    const TLyricsDisplay& lyrics = *form.SongPage->PaintBox1;
    EXPECT_FALSE(lyrics.RowText(0).empty());

    book.midi.ClearLog();
    QTest::mouseClick(form.SongPage->playButton, Qt::LeftButton);
    EXPECT_TRUE(form.SongPage->playButton->isHidden());
    EXPECT_FALSE(form.SongPage->pauseButton->isHidden());
    book.Run(8000); // past the prelude
    EXPECT_FALSE(lyrics.HighlightedSyllable.empty());
    EXPECT_FALSE(book.midi.ShortMessages().empty());
    QTest::mouseClick(form.SongPage->pauseButton, Qt::LeftButton);
    EXPECT_FALSE(form.MidiFile1.Playing());
    QTest::mouseClick(form.SongPage->stoppButton, Qt::LeftButton);
    EXPECT_TRUE(form.Song->Collecting());
    QTest::mouseClick(form.SongPage->zurueckbuttonabspielen, Qt::LeftButton);
    EXPECT_FALSE(form.Song->Collecting());
    EXPECT_FALSE(form.MidiFile1.Playing());
    EXPECT_FALSE(form.Pages.Inhaltpanel->isHidden());
    EXPECT_TRUE(form.Pages.Lied1->isHidden());
    EXPECT_TRUE(book.dialogs.boxes.empty());
}

// An own song opens through the window as a built-in one: its picture at the
// page's size, on a scaled page drawn sharp from the larger picture for the
// device pixels; its lyrics run.
TEST(SongPage, AnOwnSongOpensWithItsPictureAtThePagesSize)
{
    EnsureGuiApplication();
    RegisterSongbookFonts(SongbookFace, nullptr);
    QTemporaryDir folder;
    TLibrary library(folder.path().toStdString());
    TNewSong added = NewTestSong("Sankt Martin");
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::darkRed);
    added.Picture = EncodeJpeg(photo);
    added.PictureName = "laterne.jpg";
    const TSongId id = library.Add(added);
    TServiceDoubles d;
    TTirilo form{{.Midi = d.midi, .Settings = d.settings, .Screen = d.screen, .Dialogs = d.dialogs,
                  .Hover = nullptr, .Terminate = [] {}, .Timer = d.timer, .Clock = d.clock,
                  .Priority = d.priority, .VersePause = d.versePause, .TempFiles = d.tempFiles,
                  .Library = &library}};
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        form.BigScreen.Scaler.Apply(scale, QPoint(0, 0), 1.0);
        form.OpenSong(id);
        EXPECT_EQ(form.Song->Current.Id, id);
        EXPECT_FALSE(form.Pages.Lied1->isHidden());
        const QPixmap shown = form.SongPage->Bildlied1->pixmap();
        EXPECT_EQ(shown.size(), SongPictureSize * scale);
        EXPECT_EQ(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::darkRed));
        for (int t = 0; t < 20; t += 10)
            QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(form.Song->AudiblePass);
        EXPECT_EQ(form.SongPage->PaintBox1->RowText(0), "Singen ");
        form.zurueckinhalt(nullptr);
    }
    EXPECT_TRUE(d.dialogs.boxes.empty());
}

// A song folder that cannot be read is told once, when "Meine Lieder" first
// opens, naming it; the other songs are there.
TEST(SongPage, ASkippedSongFolderIsToldOnceWhenTheOwnBookOpens)
{
    EnsureGuiApplication();
    QTemporaryDir folder;
    TLibrary writer(folder.path().toStdString());
    writer.Add(NewTestSong("Heil"));
    QDir().mkpath(folder.path() + "/kaputt");
    TLibrary library(folder.path().toStdString());
    TServiceDoubles d;
    TTirilo form{{.Midi = d.midi, .Settings = d.settings, .Screen = d.screen, .Dialogs = d.dialogs,
                  .Hover = nullptr, .Terminate = [] {}, .Timer = d.timer, .Clock = d.clock,
                  .Priority = d.priority, .VersePause = d.versePause, .TempFiles = d.tempFiles,
                  .Library = &library}};
    for (int open = 0; open < 2; ++open) {
        form.MeineLieder();
        form.MeineLiederZurueck();
    }
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_EQ(d.dialogs.boxes[0].caption, "Meine Lieder");
    EXPECT_EQ(d.dialogs.boxes[0].text, "Das Lied im Ordner „kaputt“ wird übersprungen: die Liste des Liedes (lied.txt) "
                                       "fehlt. Der Ordner bleibt, wie er ist.");
    EXPECT_EQ(library.OwnBook().Songs.size(), 1u);
}

// Closing the window while a song plays: the clock halts and every channel
// falls silent before the device is closed.
TEST(SongPage, ClosingWhileSingingSilencesBeforeTheDeviceCloses)
{
    Book book;
    TTirilo& form = book.form;
    TMyLabel title(nullptr, form.Pages.Inhaltpanel);
    title.SetTag(1);
    form.Liedstart(&title);
    book.Run(20);
    form.midiplay(nullptr);
    book.Run(2000);
    book.midi.ClearLog();
    form.show();
    ASSERT_TRUE(form.close());
    EXPECT_FALSE(form.MidiFile1.Playing());
    const auto log = book.midi.Log();
    ASSERT_EQ(log.size(), 17u);
    for (std::uint32_t c = 0; c < 16; ++c)
        EXPECT_EQ(log[c].Value, (0xB0 + c) | (120 << 8));
    EXPECT_EQ(log[16].Kind, Rec::Close);
}

} // namespace

} // namespace tirilo
