// The pictures of a scaled page kept and drawn ahead: the same pixels as
// drawn at once, nothing drawn twice while kept, the oldest going first
// when the budget is spent, and a song picture begun ahead while its title
// is lit and found drawn when the song opens.
#include "app/ArtPictures.h"
#include "app/PictureCache.h"
#include "app/TTirilo.h"
#include "controls/MyLabel.h"

#include "support/ServiceDoubles.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tirilo {

namespace {

const QSize SongPixels(1479, 891); // a song picture at the scale of 1920 x 1080

TEST(PictureCache, KeepsWhatItDrewAndDropsTheOldestOverBudget)
{
    // Room for two song pictures.
    TPictureCache cache(2 * 1479 * 891 * 4);
    const QPixmap first = cache.Get("5BILD", SongPixels, 1.0);
    EXPECT_EQ(first.toImage(), ArtPicture("5BILD", SongPixels).convertToFormat(first.toImage().format()));
    EXPECT_EQ(cache.Get("5BILD", SongPixels, 1.0).cacheKey(), first.cacheKey()) << "kept, not drawn again";
    EXPECT_NE(cache.Get("5BILD", SongPixels, 2.0).cacheKey(), first.cacheKey()) << "another ratio is another picture";
    cache.Get("5BILD", SongPixels, 1.0);
    cache.Get("6BILD", SongPixels, 1.0);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Get("5BILD", SongPixels, 1.0).cacheKey(), first.cacheKey()) << "the used one stays";
}

TEST(PictureCache, DrawsAheadOnlyWhatTheTitlesRestOn)
{
    TPictureCache cache;
    for (const char* name : {"1BILD", "2BILD", "3BILD"})
        cache.Prepare(name, SongPixels, 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.Begun() > 0; }, 10000));
    QTest::qWait(2 * TPictureCache::RestMs);
    EXPECT_EQ(cache.Begun(), 1) << "passing over titles begins nothing";
    const QImage ahead = cache.Get("3BILD", SongPixels, 1.0).toImage();
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(ahead, ArtPicture("3BILD", SongPixels).convertToFormat(ahead.format()));
}

// In full screen a title lit (pointer or keys) begins its song picture;
// opening the song shows that one, at the scaled size.
TEST(PictureCache, LitTitlesSongPictureIsReadyWhenTheSongOpens)
{
    TServiceDoubles services({"Synth"}, 800, 600);
    TTirilo form({services.midi, services.settings, services.screen, services.dialogs, nullptr, [] {},
                  services.timer, services.clock, services.priority, services.versePause, services.tempFiles});
    form.BuildPages();
    TPageScaler& scaler = form.BigScreen.Scaler;
    scaler.Apply(2.0, QPoint(0, 0), 1.0);
    form.Inhaltsverzeichnis();
    const std::size_t kept = scaler.Pictures().Count();
    form.Pages.Title(8)->MouseEnterNotify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scaler.Pictures().Begun() == 1; }, 10000));
    EXPECT_EQ(scaler.Pictures().Count(), kept + 2) << "the preview and the song picture";
    form.Liedstart(form.Pages.Title(8));
    EXPECT_EQ(scaler.Pictures().Count(), kept + 2) << "nothing drawn anew";
    EXPECT_EQ(form.SongPage->Bildlied1->pixmap().size(), QSize(1560, 940));
}

} // namespace

} // namespace tirilo
