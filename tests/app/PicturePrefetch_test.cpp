/*
 * Checks that pictures decoded ahead equal those PagePicture gives directly, and that the cover
 * gets its pictures through the function handed to TPages. The first test compares Take with
 * PagePicture name by name, including a repeated and a missing name; the second records the names
 * asked for.
 */
#include "app/Pages.h"
#include "app/PicturePrefetch.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace tirilo {

TEST(PicturePrefetch, TakeGivesWhatDecodingGives)
{
    TPicturePrefetch prefetch({"TITELBILD", "LIEDER1", "NO_SUCH_PICTURE"});
    const struct {
        const char* name;
        bool present;
    } cases[] = {
        {"LIEDER1", true},          // asked for
        {"TITELBILD", true},
        {"LIEDER1", true},          // asked for again
        {"BEENDEN1", true},         // not asked for
        {"NO_SUCH_PICTURE", false}, // missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage taken = prefetch.Take(c.name);
        EXPECT_EQ(!taken.isNull(), c.present);
        EXPECT_EQ(taken, PagePicture(c.name));
    }
}

TEST(PicturePrefetch, TheCoverTakesItsPicturesFromTheGivenSource)
{
    std::vector<std::string> asked;
    // A plain red image differs from the real cover, so one red pixel on Titelbild proves that the
    // given source was used.
    QImage red(780, 470, QImage::Format_RGB32);
    red.fill(Qt::red);
    QWidget form;
    TPages pages(&form, nullptr, {}, false, [&](const std::string& name) {
        asked.push_back(name);
        return name == "TITELBILD" ? red : PagePicture(name);
    });
    EXPECT_EQ(asked, CoverPictureNames());
    EXPECT_EQ(asked.front(), "TITELBILD");
    EXPECT_EQ(pages.Titelbild->pixmap().toImage().pixel(10, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(pages.Label11, nullptr);
}

} // namespace tirilo
