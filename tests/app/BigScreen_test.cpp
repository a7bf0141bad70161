// The songbook on a big screen and from the keyboard: the pages scaled as a
// whole (places, fonts, pictures, the lyrics), full screen on and off, and
// the keys of every page, with the pointer and the keyboard taking turns.
#include "AppTest.h"

#include "library/Catalogue.h"
#include "app/PageTable.h"
#include "app/TTirilo.h"
#include "controls/HoverTracker.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"
#include "singalong/LyricsDisplay.h"

#include "support/ServiceDoubles.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <set>

namespace tirilo {

namespace {

const QPoint Away(790, 590); // on the window, off every page element

// The songbook faces, registered once before the first window lays out its text.
bool RegisterFontsOnce()
{
    static const bool fonts = (RegisterSongbookFonts(), true);
    return fonts;
}

struct Book : TServiceDoubles {
    explicit Book(THoverTracker* hover = nullptr)
        : TServiceDoubles({"Synth"}, 800, 600),
          fonts(RegisterFontsOnce()),
          form({midi, settings, screen, dialogs, hover, [] {}, timer, clock, priority, versePause, tempFiles,
                nullptr, {}, false, {}, TAboutAddresses{"https://tirilo.example", "hallo@tirilo.example", {}}})
    {
        form.show();
        QApplication::processEvents();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&form, Qt::Key(key), modifiers);
    }
    TPages& Pages() { return form.Pages; }
    // Lets `milliseconds` of the song's clock pass.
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
    // The page shown: 'c' cover, 'i' contents, 's' song.
    char Shown()
    {
        return !Pages().Deckblatt->isHidden() ? 'c' : !Pages().Inhaltpanel->isHidden() ? 'i' : 's';
    }
    static bool Lit(const QLabel* label) { return label->font().bold(); }
    // The titles lit, by song number.
    std::vector<int> LitTitles()
    {
        std::vector<int> lit;
        for (TMyLabel* title : Pages().Titles)
            if (Lit(title))
                lit.push_back(title->Tag());
        return lit;
    }

    bool fonts;
    TTirilo form;
};

TEST(KeyNavigator, NeighbourSongsInTheBooksOrderRoundAtTheEnds)
{
    const struct {
        int number, step, expected;
    } cases[] = {{1, 1, 2}, {6, 1, 8}, {8, -1, 6}, {19, 1, 1}, {1, -1, 19}, {18, 1, 19}};
    for (const auto& c : cases)
        EXPECT_EQ(TKeyNavigator::NeighbourSong(c.number, c.step), c.expected) << c.number << " " << c.step;
}

// Cover, contents and song page without a mouse.
TEST(KeyNavigator, EveryPageByKeys)
{
    Book book;
    book.Key(Qt::Key_Escape); // the cover asks nothing and stays
    EXPECT_EQ(book.Shown(), 'c');
    EXPECT_TRUE(book.form.isVisible());
    book.Key(Qt::Key_Return);
    ASSERT_EQ(book.Shown(), 'i');
    EXPECT_TRUE(book.LitTitles().empty());

    // Reading order: the left column down, then the right one; round at the ends.
    for (int i = 0; i < 5; ++i)
        book.Key(Qt::Key_Down);
    EXPECT_EQ(book.LitTitles(), std::vector<int>{5});
    const QImage preview5 = book.Pages().Image4->pixmap().toImage();
    book.Key(Qt::Key_Up);
    EXPECT_EQ(book.LitTitles(), std::vector<int>{4});
    EXPECT_NE(book.Pages().Image4->pixmap().toImage(), preview5) << "the preview follows the keys";
    for (int i = 0; i < 4; ++i)
        book.Key(Qt::Key_Left);
    EXPECT_EQ(book.LitTitles(), std::vector<int>{19});
    book.Key(Qt::Key_Right);
    EXPECT_EQ(book.LitTitles(), std::vector<int>{1});
    book.Key(Qt::Key_PageDown);
    book.Key(Qt::Key_Down, Qt::AltModifier); // Alt+arrows belong to the key commands
    EXPECT_EQ(book.LitTitles(), std::vector<int>{2});

    book.Key(Qt::Key_Return);
    ASSERT_EQ(book.Shown(), 's');
    EXPECT_EQ(book.form.Song->SongNumber, 2);
    book.Key(Qt::Key_PageDown);
    EXPECT_EQ(book.form.Song->SongNumber, 3);
    book.Key(Qt::Key_PageUp);
    book.Key(Qt::Key_PageUp);
    EXPECT_EQ(book.form.Song->SongNumber, 1);
    book.Key(Qt::Key_Backspace);
    EXPECT_EQ(book.Shown(), 'i');
    book.Key(Qt::Key_Escape);
    EXPECT_EQ(book.Shown(), 'c');
    book.Key(Qt::Key_Space);
    EXPECT_EQ(book.Shown(), 'i');
}

// Tab lights the buttons one after the other; Enter clicks the lit one.
TEST(KeyNavigator, TabLightsTheButtonsAndEnterClicksTheLitOne)
{
    Book book;
    book.Key(Qt::Key_Tab);
    book.Key(Qt::Key_Tab);
    book.Key(Qt::Key_Tab, Qt::ShiftModifier);
    book.Key(Qt::Key_Return); // "öffnen" lit: the contents
    EXPECT_EQ(book.Shown(), 'i');
    book.Key(Qt::Key_Backtab); // from the end: "Für Eltern"
    EXPECT_EQ(QApplication::focusWidget(), book.Pages().MyLabel21);
    book.Key(Qt::Key_Backtab); // "Hilfe" shows its panel
    EXPECT_FALSE(book.Pages().HilfePanel->isHidden());
    book.Key(Qt::Key_Backtab);
    EXPECT_FALSE(book.Pages().Hinweis->isHidden());
    book.Key(Qt::Key_Backtab); // "zurück"
    book.Key(Qt::Key_Enter);
    EXPECT_EQ(book.Shown(), 'c');
}

// The pointer and the keyboard take turns: the last one used lights its title.
TEST(KeyNavigator, LastUsedOfPointerAndKeyboardLightsTheTitle)
{
    QCursor::setPos(Away);
    THoverTracker tracker(*qApp);
    Book book(&tracker);
    book.form.Inhaltsverzeichnis();
    tracker.CheckNow();
    TMyLabel* title8 = book.Pages().Title(8);
    QCursor::setPos(title8->mapToGlobal(title8->rect().center()));
    tracker.CheckNow();
    EXPECT_EQ(book.LitTitles(), std::vector<int>{8});
    book.Key(Qt::Key_Down); // on from the pointer's title
    tracker.CheckNow();
    EXPECT_EQ(book.LitTitles(), std::vector<int>{9});
    tracker.CheckNow(); // the pointer still rests: the keyboard keeps the lead
    EXPECT_EQ(book.LitTitles(), std::vector<int>{9});
    QCursor::setPos(title8->mapToGlobal(title8->rect().center()) + QPoint(3, 0));
    tracker.CheckNow();
    EXPECT_EQ(book.LitTitles(), std::vector<int>{8});
    QCursor::setPos(Away);
    tracker.CheckNow();
    EXPECT_TRUE(book.LitTitles().empty());
}

// A panel the pointer opened stays open when it goes; back on the contents
// page by keys, the first arrow closes it and lights a title with its preview.
TEST(KeyNavigator, FirstArrowClosesAPanelThePointerLeftOpen)
{
    QCursor::setPos(Away);
    THoverTracker tracker(*qApp);
    Book book(&tracker);
    TPages& pages = book.Pages();
    const struct {
        TMyLabel* label;
        QWidget* panel;
    } cases[] = {{pages.MyLabel7, pages.Hinweis}, {pages.MyLabel20, pages.HilfePanel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        book.form.Inhaltsverzeichnis();
        tracker.CheckNow();
        QCursor::setPos(c.label->mapToGlobal(c.label->rect().center()));
        tracker.CheckNow();
        ASSERT_FALSE(c.panel->isHidden());
        QCursor::setPos(Away);
        tracker.CheckNow();
        book.Key(Qt::Key_Escape);
        book.Key(Qt::Key_Return);
        ASSERT_EQ(book.Shown(), 'i');
        tracker.CheckNow();
        ASSERT_FALSE(c.panel->isHidden()) << "the info area keeps what it shows";

        book.Key(Qt::Key_Down);
        tracker.CheckNow();
        for (QWidget* panel : {pages.Hinweis, pages.HilfePanel})
            EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
        ASSERT_EQ(book.LitTitles().size(), 1u);
        EXPECT_EQ(book.form.Preview->PreviewNumber, book.LitTitles()[0] + 100);
        EXPECT_TRUE(pages.Image4->isVisible());
        book.Key(Qt::Key_Escape);
    }
}

// A key clicks only what the keyboard lit, never what the pointer lit; on
// the cover Enter and Space always open the book.
TEST(KeyNavigator, KeysClickOnlyWhatTheKeyboardLit)
{
    QCursor::setPos(Away);
    THoverTracker tracker(*qApp);
    Book book(&tracker);
    TPages& pages = book.Pages();
    const auto point = [&](QWidget* control) {
        QCursor::setPos(control->mapToGlobal(control->rect().center()));
        tracker.CheckNow();
    };
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        book.form.Deckblattaufrufen();
        point(pages.beendenButton);
        book.Key(key);
        EXPECT_EQ(book.Shown(), 'i') << "the pointer rests on \"schliessen\"";
        EXPECT_TRUE(book.form.isVisible());
    }
    book.form.Deckblattaufrufen();
    book.Key(Qt::Key_Tab);
    book.Key(Qt::Key_Tab); // the keyboard lit "schliessen"
    book.Key(Qt::Key_Return);
    EXPECT_EQ(book.Shown(), 'i');
    EXPECT_TRUE(book.form.isVisible());

    TMyLabel* title8 = pages.Title(8);
    point(title8);
    book.Key(Qt::Key_Return); // the keyboard takes the title over
    tracker.CheckNow();
    EXPECT_EQ(book.Shown(), 'i');
    EXPECT_EQ(tracker.KeyboardControl(), title8);
    EXPECT_EQ(book.LitTitles(), std::vector<int>{8});
    book.Key(Qt::Key_Return);
    ASSERT_EQ(book.Shown(), 's');
    EXPECT_EQ(book.form.Song->SongNumber, 8);

    book.Key(Qt::Key_Backspace);
    point(pages.zurueckButtoninhalt);
    book.Key(Qt::Key_Space);
    EXPECT_EQ(book.Shown(), 'i') << "\"zurück\" under the pointer is not clicked";
    QCursor::setPos(Away);
}

// A presenter remote's keys alone, in full screen: into the first song, sung,
// paused, on to the second, sung; full screen stays on every page.
TEST(KeyNavigator, APresenterRemoteSingsOneSongAfterTheOther)
{
    Book book;
    TTirilo& form = book.form;
    form.BigScreen.Toggle();
    const auto shift = Qt::ShiftModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        char page;
        int song; // on the song page
        bool sings;
    } steps[] = {
        {Qt::Key_PageDown, {}, 'i', 0, false},
        {Qt::Key_PageDown, {}, 'i', 0, false}, // lights the first title
        {Qt::Key_F5, {}, 's', 1, true},
        {Qt::Key_Period, {}, 's', 1, false}, // "blank screen"
        {Qt::Key_F5, shift, 's', 1, true},
        {Qt::Key_Escape, {}, 's', 1, false}, // remotes that alternate F5 and Escape
        {Qt::Key_F5, {}, 's', 1, true},
        {Qt::Key_PageDown, {}, 's', 2, false},
        {Qt::Key_B, shift, 's', 2, true},
        {Qt::Key_B, {}, 's', 2, false},
        {Qt::Key_Escape, {}, 'i', 0, false},
        {Qt::Key_F5, {}, 's', 2, true}, // the title last lit
        {Qt::Key_Escape, {}, 's', 2, false},
        {Qt::Key_Escape, {}, 'i', 0, false},
        {Qt::Key_Escape, {}, 'c', 0, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key | step.modifiers.toInt()).toString().toStdString() + " to "
                     + step.page + std::to_string(step.song));
        book.Key(step.key, step.modifiers);
        book.Run(3000);
        ASSERT_EQ(book.Shown(), step.page);
        EXPECT_TRUE(form.BigScreen.Active());
        if (step.page != 's')
            continue;
        EXPECT_EQ(form.Song->SongNumber, step.song);
        EXPECT_EQ(form.MidiFile1.Playing(), step.sings);
        EXPECT_EQ(form.SongPage->PlayButtonVisible(), !step.sings);
    }
    book.Key(Qt::Key_Escape); // on the cover Escape means no page: full screen ends
    EXPECT_FALSE(form.BigScreen.Active());
    EXPECT_EQ(book.Shown(), 'c');
    EXPECT_TRUE(book.dialogs.boxes.empty());
}

// A double click on a title opens its song with the first click; the second,
// landing on the song's picture, leaves full screen as it was. Both clicks
// on the picture switch it.
TEST(KeyNavigator, DoubleClickOnATitleOpensTheSongAndNothingElse)
{
    Book book;
    TTirilo& form = book.form;
    // The second click of a double click as the window system gives it: a
    // press and a double click at the same time.
    const auto secondClick = [](QWidget* widget) {
        const QPointF at = widget->rect().center();
        const QPointF global = widget->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            event.setTimestamp(QTest::lastMouseTimestamp + 100);
            QApplication::sendEvent(widget, &event);
        }
        QTest::lastMouseTimestamp += 200;
    };
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full screen" : "window");
        if (form.BigScreen.Active() != full)
            form.BigScreen.Toggle();
        form.Inhaltsverzeichnis();
        QTest::mouseClick(book.Pages().Title(3), Qt::LeftButton);
        ASSERT_EQ(book.Shown(), 's');
        secondClick(form.SongPage->Bildlied1);
        EXPECT_EQ(form.BigScreen.Active(), full);
        form.zurueckinhalt(nullptr);
        QTest::mouseClick(book.Pages().Title(4), Qt::LeftButton);
        QTest::mouseDClick(form.SongPage->Bildlied1, Qt::LeftButton); // a double click without its press
        EXPECT_EQ(form.BigScreen.Active(), full);
        EXPECT_EQ(form.Song->SongNumber, 4);

        QTest::mouseClick(form.SongPage->Bildlied1, Qt::LeftButton);
        secondClick(form.SongPage->Bildlied1);
        EXPECT_EQ(form.BigScreen.Active(), !full);
        form.zurueckinhalt(nullptr);
    }
}

// What a screen reader is told of the controls: roles, names, actions,
// the titles as the items of one list "Lieder" on the contents page; a
// title's action opens its song, whose page takes the song's name.
TEST(KeyNavigator, ScreenReadersGetRolesNamesActionsAndTheSongList)
{
    Book book;
    book.form.BuildPages();
    TPages& pages = book.Pages();
    const auto accessible = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };
    const struct {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {pages.LiederButton, QAccessible::Button, "zu den Liedern"},
        {pages.beendenButton, QAccessible::Button, "Liedenbuch schliessen"},
        {pages.Title(1), QAccessible::ListItem, "Alle meine Entchen"},
        {pages.Title(19), QAccessible::ListItem, "Weißt du, wieviel Sternlein stehen"},
        {pages.MyLabel7, QAccessible::Link, "über Tirilo"},
        {pages.MyLabel21, QAccessible::Link, "Für Eltern"},
        {pages.zurueckButtoninhalt, QAccessible::Button, "Zurück"},
        {book.form.SongPage->playButton, QAccessible::Button, "Wiedergabe"},
        {book.form.SongPage->PaintBox1, QAccessible::StaticText, "Liedtext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* iface = accessible(c.control);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_TRUE(iface->state().focusable);
        if (c.role != QAccessible::StaticText) {
            EXPECT_EQ(iface->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        }
    }

    // The contents page holds the list once, in the titles' place.
    QAccessibleInterface* list = accessible(pages.Title(5))->parent();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Lieder");
    ASSERT_EQ(list->childCount(), static_cast<int>(pages.Titles.size()));
    EXPECT_EQ(list->child(4), accessible(pages.Title(5)));
    EXPECT_EQ(list->indexOfChild(accessible(pages.Title(5))), 4);
    QAccessibleInterface* contents = accessible(pages.Inhaltpanel);
    EXPECT_EQ(list->parent(), contents);
    int lists = 0, titles = 0;
    for (int i = 0; i < contents->childCount(); ++i) {
        lists += contents->child(i) == list;
        titles += contents->child(i)->role() == QAccessible::ListItem;
    }
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(titles, 0);

    book.form.Inhaltsverzeichnis();
    accessible(pages.Title(3))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(book.Shown(), 's');
    EXPECT_EQ(accessible(pages.Lied1)->text(QAccessible::Name), "Backe backe Kuchen");
}

TEST(BigScreen, FitScaleIsTheLargestThatFits)
{
    const struct {
        QSize area;
        double expected;
    } cases[] = {{{790, 570}, 1.0}, {{1920, 1080}, 1080 / 570.0}, {{3840, 2160}, 2160 / 570.0},
                 {{1580, 2000}, 2.0}, {{1024, 768}, 1024 / 790.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TFullScreen::FitScale(c.area), c.expected) << c.area.width() << "x" << c.area.height();
}

// Every element scaled with the page, pictures drawn at the scaled size, and
// back at the factor 1 exactly as laid out.
TEST(BigScreen, ScalingMovesSizesAndRedrawsEveryElement)
{
    Book book;
    TTirilo& form = book.form;
    form.BuildPages();
    form.Inhaltsverzeichnis();
    std::vector<std::pair<QWidget*, QRect>> before;
    for (QWidget* page : {book.Pages().Deckblatt, book.Pages().Inhaltpanel, book.Pages().Lied1})
        for (QWidget* widget : page->findChildren<QWidget*>())
            if (widget->property(KindProperty).isValid()) // the markers place themselves
                before.emplace_back(widget, widget->geometry());

    TPageScaler& scaler = form.BigScreen.Scaler;
    scaler.Apply(2.0, QPoint(10, 20), 1.0);
    EXPECT_EQ(book.Pages().Lied1->geometry(), QRect(10, 20, 1580, 1140));
    for (const auto& [widget, place] : before) {
        SCOPED_TRACE(widget->objectName().toStdString());
        const QRect now = widget->geometry();
        if (widget->findChild<QObject*>(FitToTextName, Qt::FindDirectChildrenOnly)) {
            // Boxes that follow their text keep the edge or centre they hang on;
            // the text's own width at the larger size decides the rest.
            const auto align = qobject_cast<QLabel*>(widget)->alignment();
            if (align & Qt::AlignRight)
                EXPECT_NEAR(now.x() + now.width(), 2 * (place.x() + place.width()), 1);
            else if (align & Qt::AlignHCenter)
                EXPECT_NEAR(now.center().x(), 2 * place.center().x(), 2);
            else
                EXPECT_EQ(now.x(), 2 * place.x());
            EXPECT_EQ(now.top(), 2 * place.top());
        } else {
            EXPECT_EQ(now, QRect(2 * place.x(), 2 * place.y(), 2 * place.width(), 2 * place.height()));
        }
    }
    EXPECT_EQ(book.Pages().Title(1)->font().pointSizeF() * book.Pages().Title(1)->logicalDpiY() / 72.0, 32.0);
    // The parents' place follows the scale though it is not open.
    const QLabel* value = form.ParentsPlace->Key->Value;
    EXPECT_EQ(value->font().pointSizeF() * value->logicalDpiY() / 72.0, 30.0);
    EXPECT_EQ(form.ParentsPlace->Veil->geometry(), book.Pages().Inhaltpanel->rect());
    EXPECT_EQ(book.Pages().Titelbild->pixmap().size(), QSize(1560, 940)) << "drawn anew, not blown up";
    EXPECT_EQ(book.Pages().LiederButton->FaceBitmap().Width(), 324);
    EXPECT_EQ(form.SongPage->PaintBox1->Canvas().size(), QSize(1266, 114));

    // A preview entered and a song opened while scaled come at the scaled size.
    book.Pages().Title(5)->MouseEnterNotify();
    EXPECT_EQ(book.Pages().Image4->pixmap().size(), QSize(500, 500));
    EXPECT_EQ(book.Pages().Image4->size(), QSize(500, 500));
    form.Liedstart(book.Pages().Title(5));
    ASSERT_EQ(book.Shown(), 's');
    EXPECT_EQ(form.SongPage->Bildlied1->pixmap().size(), QSize(1560, 940));

    scaler.Apply(1.0, QPoint(5, 15), 1.0);
    for (const auto& [widget, place] : before)
        EXPECT_EQ(widget->geometry(), widget == book.Pages().Image4 ? QRect(place.topLeft(), QSize(250, 250)) : place)
            << widget->objectName().toStdString();
    EXPECT_EQ(book.Pages().Title(1)->font().pixelSize(), 16);
    EXPECT_EQ(form.SongPage->Bildlied1->pixmap().size(), QSize(780, 470));
    EXPECT_EQ(book.Pages().LiederButton->FaceBitmap().Width(), 162);
}

// On a screen of twice the density the page keeps its size and every
// picture is drawn for the device pixels; the buttons morph there too.
TEST(BigScreen, DoubleDensityDrawsForTheDevicePixels)
{
    Book book;
    book.form.BuildPages();
    book.form.BigScreen.Scaler.Apply(1.0, QPoint(5, 15), 2.0);
    TLumoMorphButton& button = *book.Pages().LiederButton;
    EXPECT_EQ(button.geometry(), QRect(155, 506, 162, 48));
    EXPECT_EQ(button.FaceBitmap().Width(), 324);
    EXPECT_EQ(button.FaceBitmap().Height(), 96);
    EXPECT_EQ(book.Pages().Titelbild->pixmap().size(), QSize(1560, 940));
    EXPECT_EQ(book.Pages().Titelbild->pixmap().deviceIndependentSize(), QSizeF(780, 470));
    EXPECT_EQ(book.form.SongPage->PaintBox1->Canvas().size(), QSize(1266, 114));
    EXPECT_EQ(book.form.SongPage->PaintBox1->geometry(), QRect(136, 496, 633, 57));
    button.SetProcessMsgs(false);
    button.SetMorphRate(2);
    button.MorphIn();
    EXPECT_EQ(button.FaceBitmap().ToImage(), button.TargetBitmap().ToImage());
    EXPECT_NE(button.FaceBitmap().ToImage(), button.StartBitmap().ToImage());
    button.MorphOut();
    EXPECT_EQ(button.geometry(), QRect(155, 506, 162, 48)) << "the morph back keeps the button's size";
}

// Full screen on a screen of 800 x 600: the page as large as fits, centred;
// F11 again, or Escape, brings it back.
TEST(BigScreen, F11AndEscapeSwitchFullScreen)
{
    Book book;
    TTirilo& form = book.form;
    const QRect windowed = book.Pages().Deckblatt->geometry();
    book.Key(Qt::Key_F11);
    ASSERT_TRUE(form.BigScreen.Active());
    const double scale = TFullScreen::FitScale(form.size());
    EXPECT_NEAR(book.Pages().Deckblatt->width(), 790 * scale, 1);
    EXPECT_NEAR(book.Pages().Deckblatt->x() * 2 + book.Pages().Deckblatt->width(), form.width(), 1);
    const QSize full = form.size();
    form.resize(0, 0); // as the window closes
    EXPECT_EQ(form.BigScreen.Scaler.Scale(), scale) << "nothing laid out at the factor 0";
    form.resize(full);
    book.Key(Qt::Key_Escape);
    EXPECT_FALSE(form.BigScreen.Active());
    EXPECT_EQ(book.Pages().Deckblatt->geometry(), windowed);
    EXPECT_EQ(book.Shown(), 'c');
    book.Key(Qt::Key_F11);
    book.Key(Qt::Key_F11);
    EXPECT_FALSE(form.BigScreen.Active());
    EXPECT_EQ(book.Pages().Deckblatt->geometry(), windowed);

    // A double click on the song's picture switches too.
    form.Liedstart(book.Pages().Title(3));
    for (bool active : {true, false}) {
        QTest::mouseClick(form.SongPage->Bildlied1, Qt::LeftButton);
        QTest::mouseDClick(form.SongPage->Bildlied1, Qt::LeftButton);
        EXPECT_EQ(form.BigScreen.Active(), active);
    }
}

// The notice over the picture and the song page's markers are part of the
// page: scaled with it (place, size, text at the scaled size), also when
// they show already, and back to their own size at the factor 1.
TEST(BigScreen, NoticeAndMarkersScaleWithThePage)
{
    Book book;
    TTirilo& form = book.form;
    form.Liedstart(book.Pages().Title(1));
    book.Key(Qt::Key_Right, Qt::AltModifier);
    const QLabel& notice = *form.Notice->Label;
    const QLabel& markers = *form.Markers;
    ASSERT_TRUE(notice.isVisible());
    ASSERT_TRUE(markers.isVisible());
    const auto pixels = [](const QLabel& label) {
        const QFont font = label.font();
        return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * label.logicalDpiY() / 72.0;
    };
    // Place on the page, as the page lies in the window.
    const auto onPage = [&](const QLabel& label) {
        return label.parentWidget() == &form ? label.geometry().translated(-book.Pages().Lied1->pos())
                                             : label.geometry();
    };
    const QRect notice1 = onPage(notice), markers1 = onPage(markers);
    const double notice1Pixels = pixels(notice), markers1Pixels = pixels(markers);

    TPageScaler& scaler = form.BigScreen.Scaler;
    scaler.Apply(2.0, QPoint(10, 20), 1.0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "shown before" : "shown after");
        EXPECT_DOUBLE_EQ(pixels(notice), 2 * notice1Pixels);
        EXPECT_DOUBLE_EQ(pixels(markers), 2 * markers1Pixels);
        const QRect notice2 = onPage(notice), markers2 = onPage(markers);
        EXPECT_NEAR(notice2.center().x(), 2 * notice1.center().x(), 2);
        EXPECT_NEAR(notice2.center().y(), 2 * notice1.center().y(), 2);
        EXPECT_NEAR(notice2.width(), 2 * notice1.width(), 4);
        EXPECT_NEAR(notice2.height(), 2 * notice1.height(), 4);
        EXPECT_EQ(markers2.x() + markers2.width(), 2 * (markers1.x() + markers1.width()));
        EXPECT_EQ(markers2.y(), 2 * markers1.y());
        EXPECT_NEAR(markers2.height(), 2 * markers1.height(), 3);
        // A setting changed while scaled: notice and markers come at the scale.
        book.Key(Qt::Key_Left, Qt::AltModifier);
        book.Key(Qt::Key_Right, Qt::AltModifier);
    }

    scaler.Apply(1.0, QPoint(5, 15), 1.0);
    EXPECT_EQ(onPage(notice), notice1);
    EXPECT_EQ(onPage(markers), markers1);
    EXPECT_EQ(notice.font().pixelSize(), notice1Pixels);
    EXPECT_EQ(markers.font().pixelSize(), markers1Pixels);
}

// The lyrics at twice the size: the same lines in the same rows, the
// highlight over the same syllable at twice the place.
TEST(BigScreen, LyricsScaledKeepTheirLinesAndHighlight)
{
    auto redColumns = [](const TLyricsDisplay& display) {
        int left = -1, right = -1;
        const QImage& canvas = display.Canvas();
        for (int x = 0; x < canvas.width(); ++x)
            for (int y = 0; y < canvas.height(); ++y) {
                const QColor c = canvas.pixelColor(x, y);
                if (c.alpha() > 200 && c.red() > 150 && c.blue() < 100) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
            }
        return std::pair{left, right};
    };
    auto sing = [](TLyricsDisplay& display) {
        display.LyricLines = {"Alle meine Entchen schwimmen auf dem See, schwimmen ", "auf dem See, Köpfchen ", "", ""};
        for (const char* syllable : {"Al", "le ", "mei", "ne "})
            display.TakeSyllable(syllable);
    };
    TLyricsDisplay plain, big;
    big.SetScale(2.0, 1.0);
    sing(plain);
    sing(big);
    EXPECT_EQ(big.RowText(0), plain.RowText(0));
    EXPECT_EQ(big.RowText(1), plain.RowText(1));
    EXPECT_EQ(big.TextLeft, plain.TextLeft);
    const auto [left1, right1] = redColumns(plain);
    const auto [left2, right2] = redColumns(big);
    ASSERT_GE(left1, 0);
    EXPECT_NEAR(left2, 2 * left1, 2);
    EXPECT_NEAR(right2, 2 * right1 + 1, 3);
}

// Every control that takes a click has a name a screen reader can say: a
// word, never a bare sign or nothing (the parents' place's "−" and "+" are
// named after their setting).
TEST(BigScreen, EveryClickableControlHasAnAccessibleName)
{
    Book book;
    book.form.BuildPages();
    TPages& pages = book.Pages();
    std::vector<QWidget*> clickable;
    for (QWidget* page : {pages.Deckblatt, pages.Inhaltpanel, pages.Lied1}) {
        for (TLumoMorphButton* button : page->findChildren<TLumoMorphButton*>())
            clickable.push_back(button);
        for (TMyLabel* label : page->findChildren<TMyLabel*>())
            clickable.push_back(label);
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            clickable.push_back(button);
    }
    ASSERT_GE(clickable.size(), 40u);
    for (QWidget* control : clickable) {
        const QString name = control->accessibleName();
        EXPECT_TRUE(name.contains(QRegularExpression("\\w{2}"))) << control->objectName().toStdString() << ": '"
                                                                   << name.toStdString() << "'";
    }

    const struct {
        const QWidget* control;
        const char* name; // the start of it
    } cases[] = {
        {pages.Title(19), "Weißt du, wieviel Sternlein stehen"},
        {pages.MyLabel7, "über Tirilo"},
        {pages.MyLabel20, "Hilfe"},
        {pages.MyLabel21, "Für Eltern"},
        {pages.MyLabelhp, "Homepage: "},
        {pages.MyLabelemail, "Email: "},
        {pages.LiederButton, "zu den Liedern"},
        {pages.zurueckButtoninhalt, "Zurück"},
        {book.form.SongPage->playButton, "Wiedergabe"},
        {book.form.SongPage->pauseButton, "Pause"},
        {book.form.SongPage->stoppButton, "Stop"},
        {book.form.SongPage->zurueckbuttonabspielen, "Zurück"},
        {book.form.ParentsPlace->Key->Less, "Tonart tiefer"},
        {book.form.ParentsPlace->Tempo->More, "Tempo schneller"},
        {book.form.ParentsPlace->Melody, "Melodie spielt mit"},
        {book.form.ParentsPlace->CloseButton, "Für Eltern schließen"},
        {book.form.SongPage->PaintBox1, "Liedtext"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.control) << c.name;
        EXPECT_TRUE(c.control->accessibleName().startsWith(QString::fromUtf8(c.name)))
            << c.control->objectName().toStdString() << ": " << c.control->accessibleName().toStdString();
    }
}

} // namespace

} // namespace tirilo

namespace tirilo {
namespace {

// The keyboard alone: Tab to "Für Eltern", Enter opens the place, the sum
// typed, Tab through its controls, Space presses one, Escape closes it and
// the next Escape goes back to the cover.
TEST(KeyNavigator, TheParentsPlaceByKeyboardAlone)
{
    Book book;
    QApplication::setActiveWindow(&book.form);
    auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    };
    book.Key(Qt::Key_Return);
    ASSERT_EQ(book.Shown(), 'i');
    book.Key(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), book.Pages().MyLabel21);
    press(Qt::Key_Return);
    TParentsPlace& place = *book.form.ParentsPlace;
    ASSERT_TRUE(place.IsOpen());
    EXPECT_EQ(QApplication::focusWidget(), place.GateAnswer);
    QTest::keyClicks(QApplication::focusWidget(), QString::number(place.Sum().first + place.Sum().second));
    press(Qt::Key_Return);
    ASSERT_TRUE(place.FormShown());
    std::set<QWidget*> reached;
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
        EXPECT_TRUE(place.Card->isAncestorOf(QApplication::focusWidget()))
            << QApplication::focusWidget()->objectName().toStdString();
    }
    for (QWidget* control : {static_cast<QWidget*>(place.SongChooser), static_cast<QWidget*>(place.Key->More),
                             static_cast<QWidget*>(place.Melody), static_cast<QWidget*>(place.ResetAll),
                             static_cast<QWidget*>(place.CloseButton)})
        EXPECT_TRUE(reached.count(control)) << control->objectName().toStdString();
    place.Key->More->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(book.form.SongSettings.For(1).Key, 1);
    press(Qt::Key_Escape);
    EXPECT_FALSE(place.IsOpen());
    EXPECT_EQ(book.Shown(), 'i') << "Escape closes the place only";
    EXPECT_EQ(QApplication::focusWidget(), book.Pages().MyLabel21) << "back where the keyboard was";
    press(Qt::Key_Escape);
    EXPECT_EQ(book.Shown(), 'c');
}

} // namespace
} // namespace tirilo
