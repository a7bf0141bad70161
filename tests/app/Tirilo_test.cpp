/*
 * Runs the whole program window over doubles for devices, settings, screen and message boxes, and
 * checks start-up, the stored device, the key commands and closing. A Songbook holds the doubles.
 * A test first arranges failures, stored values or a screen on them, then calls Start, which
 * builds the form, and afterwards reads back what the form left behind: recorded boxes, device
 * calls, the stored value and the label text. The order matters because the form looks at devices,
 * settings and screen while it is being built, so a change made after Start only affects later key
 * presses or the closing.
 */
#include "AppTest.h"

#include "app/TTirilo.h"
#include "base/Errors.h"
#include "controls/LumoMorphButton.h"
#include "settings/SettingsFile.h"
#include "singalong/LyricsDisplay.h"
#include "system/Dialogs.h"
#include "system/PrivateTempDir.h"

#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace tirilo {

namespace {

using Rec = TMidiOutTestDouble::Record;
const TRegRoot HKLM = TRegRoot::LocalMachine;

// The songbook over doubles: devices, settings, a screen and recorded boxes.
struct Songbook : TServiceDoubles {
    int terminations = 0;
    // Destroyed before the doubles, which sit in the base class, so the form can still close its
    // device and use its services while it is torn down.
    std::unique_ptr<TTirilo> form;

    explicit Songbook(std::vector<std::string> names = {"A", "B", "C"}) : TServiceDoubles(std::move(names)) {}

    // Builds a new form and replaces the one before. A store passed in takes the place of the
    // settings double and must outlive the form. With coverFirst only the cover exists on return,
    // and the other pages follow later.
    TTirilo& Start(ISettingsStore* store = nullptr, bool coverFirst = false)
    {
        // The callbacks capture this, so a Songbook has to stay where it was built; a copy or a
        // move would leave them counting in the old object.
        TTiriloServices services{midi,      store ? *store : settings, screen,   dialogs,    nullptr,
                                 [this] { ++terminations; }, timer,    clock,    priority, versePause,
                                 tempFiles};
        services.BuildPagesAfterCover = coverFirst;
        services.RegisterFonts = [this] { ++fontRegistrations; };
        form = std::make_unique<TTirilo>(std::move(services));
        return *form;
    }
    int fontRegistrations = 0;
    // Puts the value straight into the double, past the program's own writing, so it does not
    // count in Saves. Tests can therefore expect Saves to be 0 after a start that had nothing to
    // write.
    void Setting(const std::string& name) { settings.Put(HKLM, "Software\\Fennek", "miditreiber", {TRegDataType::String, name, 0}); }
    const TRegValue* Stored() const { return settings.Value(HKLM, "Software\\Fennek", "miditreiber"); }
    // Works only once the pages behind the cover are built: after a start with coverFirst, Label11
    // is still null.
    std::string Label11() const { return form->Pages.Label11->text().toStdString(); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : dialogs.boxes)
            texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
    // Opens and closes that reached a device, as "open 1", "close 1".
    std::vector<std::string> DeviceCalls() const
    {
        // An open or close that the double was told to fail does not appear here: when device 0 is
        // busy and device 1 takes over, the list is just "open 1". Other logged calls are left
        // out, so the lists stay comparable whatever else is sent.
        std::vector<std::string> calls;
        for (const Rec& r : midi.Log())
            if (r.Kind == Rec::Open || r.Kind == Rec::Close)
                calls.push_back((r.Kind == Rec::Open ? "open " : "close ") + std::to_string(r.Device));
        return calls;
    }
};

using Strings = std::vector<std::string>;

} // namespace

// The notices are compared byte for byte, since the runs of spaces do the centring and the
// carriage returns break the lines; trimming or reflowing either changes what the user sees.
TEST(Notices, TextsWithTheirSpacesAndCarriageReturns)
{
    EXPECT_EQ(NoDeviceNotice(),
              "Dieses Tirilo benötigt eine Soundkarte in      \r"
              "                          Ihrem Computer.                \r"
              "  Das Tirilo kann nicht geöffnet werden.");
    EXPECT_EQ(ColorDepthNotice(),
              "         Dieses Tirilo können Sie nur mit einer\r"
              "   Farbtiefe von mindestens \"High Color (16-Bit)\" starten.       \r"
              "                   Bitte stellen Sie die Farbtiefe um!");
    EXPECT_EQ(ScreenWidthNotice(),
              "         Dieses Tirilo können Sie nur mit einer\r"
              "   Auflösung von mindestens 800x600 Bildpunkten starten.       \r"
              "                   Bitte stellen Sie die Auflösung um!");
}

// The rows also fix the order of the checks: device first, then colour depth, then size. A screen
// of 640x480x8 fails two checks and gets the colour notice, and without a device the same screen
// gets the device notice. Size is judged in device pixels, that is desktop size times ratio: 400 x
// 2.0 = 800 passes, while 399 x 2.0 = 798 and 532 x 1.5 = 798 are refused.
TEST(StartUp, RefusalsShowOnlyTheFirstNoticeAndTouchNothing)
{
    struct Case {
        int devices, width, height, depth;
        std::string notice; // "" when accepted
        double ratio = 1.0; // device pixels to a pixel of the desktop
    } cases[] = {
        {1, 800, 600, 16, ""},
        {1, 799, 600, 32, ScreenWidthNotice()},
        // The pages' buttons would lie off a lower screen.
        {1, 1024, 599, 24, ScreenWidthNotice()},
        {1, 800, 480, 16, ScreenWidthNotice()},
        {1, 1280, 1024, 15, ColorDepthNotice()},
        {1, 640, 480, 8, ColorDepthNotice()},
        {0, 640, 480, 8, NoDeviceNotice()},
        {0, 1280, 1024, 24, NoDeviceNotice()},
        // A scaled desktop on a screen with the pixels: the page is fitted.
        {1, 960, 540, 24, "", 2.0},
        {1, 640, 480, 24, "", 1.25},
        {1, 400, 300, 24, "", 2.0},
        {1, 399, 300, 24, ScreenWidthNotice(), 2.0},
        {1, 532, 400, 24, ScreenWidthNotice(), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.devices) + " devices, " + std::to_string(c.width) + "x" + std::to_string(c.height)
                     + "x" + std::to_string(c.depth) + " at " + std::to_string(c.ratio));
        // The round brackets make a list of that many equal names; a count of 0 gives the empty
        // list that stands for a computer without devices.
        Songbook book(Strings(c.devices, "Synth"));
        book.screen = TFixedScreen(c.width, c.height, c.depth);
        book.screen.Ratio = c.ratio;
        TTirilo& form = book.Start();
        if (c.notice.empty()) {
            EXPECT_FALSE(form.Refused());
            EXPECT_TRUE(book.dialogs.boxes.empty());
            EXPECT_EQ(book.terminations, 0);
            continue;
        }
        // A refusal must come before any other work: one box, one request to terminate, a window
        // of no size, and neither the settings read nor a device called. The cover exists even
        // then, but stays hidden.
        EXPECT_TRUE(form.Refused());
        ASSERT_EQ(book.dialogs.boxes.size(), 1u);
        EXPECT_EQ(book.dialogs.boxes[0].kind, TRecordedDialogs::Box::Notice);
        EXPECT_EQ(book.dialogs.boxes[0].caption, "Hinweis");
        EXPECT_EQ(book.dialogs.boxes[0].text, c.notice);
        EXPECT_EQ(book.terminations, 1);
        EXPECT_EQ(form.size(), QSize(0, 0));
        EXPECT_EQ(book.settings.Loads, 0);
        EXPECT_TRUE(book.settings.Roots.empty());
        EXPECT_TRUE(book.midi.Log().empty());
        EXPECT_FALSE(form.Devices);
        EXPECT_TRUE(form.Pages.Deckblatt->isHidden());
    }
}

// The pages are 790 x 570 and centred by half of what is left over, rounded down. For 1280 x 1024
// that is (1280 - 790) / 2 = 245 and (1024 - 570) / 2 = 227; the odd 1025 x 601 gives 117 and 15
// from 117.5 and 15.5.
TEST(StartUp, MaximisesCentresThePagesAndSetsTheValues)
{
    struct Case {
        int width, height, left, top;
    } cases[] = {{1280, 1024, 245, 227}, {800, 600, 5, 15}, {1025, 601, 117, 15}, {1920, 1080, 565, 255}};
    for (const Case& c : cases) {
        Songbook book;
        book.screen = TFixedScreen(c.width, c.height, 16);
        TTirilo& form = book.Start();
        ASSERT_FALSE(form.Refused());
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(form.geometry(), QRect(0, 0, c.width, c.height));
        EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(form.windowTitle(), "Tirilo");
        // All three pages share one rectangle, so turning a page is only a matter of hiding one
        // and showing another.
        for (QWidget* page : {form.Pages.Deckblatt, form.Pages.Inhaltpanel, form.Pages.Lied1})
            EXPECT_EQ(page->geometry(), QRect(c.left, c.top, 790, 570)) << page->objectName().toStdString();
        EXPECT_FALSE(form.Pages.Deckblatt->isHidden());
        EXPECT_TRUE(form.Pages.Inhaltpanel->isHidden());
        EXPECT_TRUE(form.Pages.Lied1->isHidden());
        EXPECT_EQ(form.Pages.Deckblatt->palette().color(QPalette::Window), QColor(245, 245, 180));
    }
    Songbook book;
    TTirilo& form = book.Start();
    // The form and the lyrics display each hold these four values, and start-up has to bring them
    // into agreement; a new default must show up in both places.
    EXPECT_EQ(form.LyricsWidth, 633);
    EXPECT_EQ(form.LyricsLeft, 0);
    EXPECT_EQ(form.TextColor, 10747904);
    EXPECT_EQ(form.HighlightColor, 221);
    const TLyricsDisplay& lyrics = *form.SongPage->PaintBox1;
    EXPECT_EQ(lyrics.LyricsWidth, 633);
    EXPECT_EQ(lyrics.LyricsLeft, 0);
    EXPECT_EQ(lyrics.TextColor, 10747904);
    EXPECT_EQ(lyrics.HighlightColor, 221);
    EXPECT_TRUE(lyrics.LyricLines.empty());
}

// A desktop scaled to 200 % on a screen of 1920 x 1080 leaves 960 x 540 of
// its pixels: the whole page is scaled into the window, as full screen
// scales it, and stays so after full screen; where the page fits, it keeps
// its size.
TEST(StartUp, ScaledDesktopFitsTheWholePage)
{
    // The scale is the smaller of width / 790 and height / 570, and is not raised above 1. At 960
    // x 540 the height decides (540 / 570 = 0.947 against 960 / 790 = 1.215), at 640 x 480 the
    // width (640 / 790 = 0.810 against 480 / 570 = 0.842). The ratios let these small desktops
    // past the size check at the start.
    const struct {
        int width, height;
        double ratio, scale;
    } cases[] = {{960, 540, 2.0, 540.0 / 570}, {640, 480, 1.25, 640.0 / 790}, {800, 600, 2.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Songbook book;
        book.screen = TFixedScreen(c.width, c.height, 24);
        book.screen.Ratio = c.ratio;
        TTirilo& form = book.Start();
        ASSERT_FALSE(form.Refused());
        // Full screen on and off: fitted to the window again (as the test's
        // display sizes it).
        for (bool again : {false, true}) {
            SCOPED_TRACE(again ? "after full screen" : "at the start");
            // In the second pass the window may have another size than the screen double says, so
            // the expected scale is worked out from the form itself. A page that fitted at the
            // start is expected at exactly 1.0 again.
            const double fit = c.scale < 1 ? TFullScreen::FitScale(form.size()) : 1.0;
            EXPECT_DOUBLE_EQ(form.BigScreen.Scaler.Scale(), again ? fit : c.scale);
            const QRect window = form.rect();
            for (QWidget* page : {form.Pages.Deckblatt, form.Pages.Inhaltpanel, form.Pages.Lied1}) {
                EXPECT_TRUE(window.contains(page->geometry())) << page->objectName().toStdString();
                // Scaled sizes are rounded to whole pixels and the centre of a QRect is rounded as
                // well, hence the tolerance of one pixel.
                EXPECT_NEAR(page->geometry().center().x(), window.center().x(), 1);
            }
            // Button positions are relative to the cover, so they are moved by its position before
            // they are compared with the window.
            for (const QWidget* button : {form.Pages.LiederButton, form.Pages.beendenButton})
                EXPECT_TRUE(window.contains(button->geometry().translated(form.Pages.Deckblatt->pos())));
            form.BigScreen.Toggle();
            form.BigScreen.Toggle();
        }
    }
}

// Three books are compared: one builds everything at once, one waits for the first paint, and one
// is used before anything is painted. All must end with the same pages and with the fonts
// registered exactly once.
TEST(StartUp, CoverFirstTheOtherPagesFollowOnceItIsPaintedOrNeeded)
{
    Songbook eager;
    eager.Setting("B");
    eager.Start();
    EXPECT_EQ(eager.fontRegistrations, 1);

    // Painted: the rest is built after the paint, with what the start-up
    // set in the meantime (the device line, the lyrics look).
    Songbook painted;
    painted.Setting("B");
    TTirilo& form = painted.Start(nullptr, true);
    EXPECT_EQ(form.Pages.Label11, nullptr);
    EXPECT_EQ(form.Song, nullptr);
    EXPECT_EQ(painted.fontRegistrations, 0);
    // The device is opened during Start even though the label that names it does not exist yet;
    // the name has to be kept and written into the label when that is built.
    EXPECT_EQ(painted.DeviceCalls(), Strings{"open 1"});
    ASSERT_NE(form.Pages.Titelbild, nullptr);
    form.show();
    // The wait runs the event loop, without which neither the paint nor the building after it
    // would happen. It ends as soon as the song exists; the ten seconds are only the limit for a
    // slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Song != nullptr; }, 10000));
    EXPECT_EQ(painted.fontRegistrations, 1);
    EXPECT_EQ(painted.Label11(), eager.Label11());
    EXPECT_EQ(form.SongPage->PaintBox1->HighlightColor, 221);
    EXPECT_FALSE(form.Pages.Deckblatt->isHidden());
    EXPECT_TRUE(form.Pages.Inhaltpanel->isHidden());
    EXPECT_TRUE(form.Pages.Lied1->isHidden());

    // Needed before any paint: a click on the cover's button and a device
    // switch find everything in place.
    Songbook hurried({"A", "B", "C"});
    TTirilo& early = hurried.Start(nullptr, true);
    // With nothing stored the start opens A, and this press moves on to B while there is no label
    // to update. Opening the contents page then has to build the rest at once, with B in the
    // label.
    early.FormKeyDown(VK_T, ssAlt);
    early.Inhaltsverzeichnis();
    ASSERT_NE(early.Song, nullptr);
    EXPECT_EQ(hurried.Label11(), "' B '");
    EXPECT_FALSE(early.Pages.Inhaltpanel->isHidden());
    EXPECT_EQ(early.Pages.Titles.size(), 18u);
    EXPECT_EQ(hurried.fontRegistrations, 1);
    // Gives a build that might still be waiting in the event queue the chance to run: the count
    // must stay at 1, as the pages are already there.
    QCoreApplication::processEvents();
    EXPECT_EQ(hurried.fontRegistrations, 1);
}

// Without a stored value the first device is chosen, opened and written down. With one, the device
// of that name is opened by its place in the list, C being number 2, and nothing is written back.
TEST(Setting, WrittenAtFirstStartAndKeptAfterwards)
{
    Songbook first;
    TTirilo& form = first.Start();
    EXPECT_EQ(form.Devices->DeviceNames, (Strings{"A", "B", "C"}));
    EXPECT_EQ(form.Devices->DeviceName, "A");
    ASSERT_TRUE(first.Stored());
    EXPECT_EQ(*first.Stored(), (TRegValue{TRegDataType::String, "A", 0}));
    EXPECT_TRUE(form.Devices->DeviceOpen);
    EXPECT_EQ(first.DeviceCalls(), Strings{"open 0"});
    EXPECT_EQ(first.Label11(), "' A '");
    EXPECT_TRUE(first.dialogs.boxes.empty());

    Songbook again;
    again.Setting("C");
    again.Start();
    EXPECT_EQ(again.form->Devices->DeviceName, "C");
    EXPECT_EQ(again.DeviceCalls(), Strings{"open 2"});
    EXPECT_EQ(again.Stored()->Text, "C");
    EXPECT_EQ(again.settings.Saves, 0);
    EXPECT_EQ(again.settings.Loads, 1); // one reading of the store
}

TEST(Setting, DeviceNamesAndMessagesAreShownAsTheyStand)
{
    // Names come from the devices; one that looks like markup is still text.
    const std::string name = "<b>Synth</b> <USB> &amp;";
    Songbook book({name});
    book.Start();
    EXPECT_EQ(book.Label11(), "' " + name + " '");
    EXPECT_EQ(book.form->Pages.Label11->textFormat(), Qt::PlainText);

    TQtDialogs dialogs;
    // Starts with a value the check would reject, so the test also fails if the box is not found.
    Qt::TextFormat shown = Qt::RichText;
    // ShowException does not return while its box is open, so the inspection is queued beforehand
    // and runs inside the box's own event loop. Ending the box from there is what lets the test go
    // on.
    QMetaObject::invokeMethod(qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shown = box->textFormat();
        box->done(0);
    }, Qt::QueuedConnection);
    dialogs.ShowException("MIDI output Device " + name + " not installed");
    EXPECT_EQ(shown, Qt::PlainText);
}

// An empty name counts as no choice: the first device is taken and stored over it. An expandable
// string is read like a plain one, and as the choice is valid it is not rewritten, so its type
// survives.
TEST(Setting, EmptyOrExpandableValues)
{
    Songbook empty;
    empty.Setting("");
    empty.Start();
    EXPECT_EQ(empty.Stored()->Text, "A");
    EXPECT_EQ(empty.DeviceCalls(), Strings{"open 0"});

    Songbook expandable;
    expandable.settings.Put(HKLM, "Software\\Fennek", "miditreiber", {TRegDataType::ExpandString, "B", 0});
    expandable.Start();
    EXPECT_EQ(expandable.DeviceCalls(), Strings{"open 1"});
    EXPECT_EQ(expandable.Stored()->Type, TRegDataType::ExpandString);
}

// Either failure ends the device setup but not the program: the cover is shown, no device is open
// and the label stays empty. The list keeps the names read before the failure, so an error at
// device 1 leaves just the name of device 0.
TEST(Setting, FailuresAtStartUpAreShownAndTheProgramRuns)
{
    struct Case {
        const char* name;
        std::function<void(Songbook&)> arrange;
        std::string box;
        std::string deviceName;
        size_t names;
    } cases[] = {
        {"wrong type", [](Songbook& b) { b.settings.Put(HKLM, "Software\\Fennek", "miditreiber", {TRegDataType::Integer, "", 1}); },
         "Ungültiger Datentyp für 'miditreiber'", "", 3}, // no full stop after an apostrophe
        {"device list", [](Songbook& b) { b.midi.Fail.Caps = {MidiOutErrNotEnabled, 1}; },
         "The MIDI output device could not be started.", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Songbook book;
        c.arrange(book);
        // Taken after the failure is arranged, so the comparison later shows that the start itself
        // wrote nothing, not even a replacement for the value of the wrong type.
        const auto before = book.settings.Roots;
        TTirilo& form = book.Start();
        EXPECT_FALSE(form.Refused());
        EXPECT_EQ(book.Boxes(), Strings{"Tirilo: " + c.box});
        EXPECT_FALSE(form.Pages.Deckblatt->isHidden());
        EXPECT_EQ(form.Devices->DeviceNames.size(), c.names);
        EXPECT_EQ(form.Devices->DeviceName, c.deviceName);
        EXPECT_FALSE(form.Devices->DeviceOpen);
        EXPECT_EQ(book.Label11(), "");
        EXPECT_TRUE(book.DeviceCalls().empty());
        EXPECT_EQ(book.settings.Roots, before);
        EXPECT_EQ(book.terminations, 0);
    }
}

TEST(Setting, WriteFailureAtFirstStartStillOpensTheDevice)
{
    Songbook book;
    // Indexing creates the empty key, so opening it succeeds and the failure strikes the writing
    // of the value, which is the case whose message is expected below.
    book.settings.Roots[HKLM]["Software\\Fennek"];
    book.settings.FailSave = true;
    book.Start();
    EXPECT_EQ(book.form->Devices->DeviceName, "A");
    EXPECT_EQ(book.DeviceCalls(), Strings{"open 0"});
    EXPECT_EQ(book.Boxes(), Strings{"Tirilo: Fehler beim Setzen der Daten für 'miditreiber'"});
}

// Settings that can be read but not written are no reason for a message: neither the start nor
// Alt+T shows a box, and the switch to the next device still happens.
TEST(Setting, ReadOnlySettingsStillGiveTheChosenDevice)
{
    Songbook chosen;
    chosen.Setting("C");
    chosen.settings.ReadOnly = true;
    chosen.Start();
    EXPECT_EQ(chosen.DeviceCalls(), Strings{"open 2"});
    EXPECT_TRUE(chosen.dialogs.boxes.empty());
    EXPECT_EQ(chosen.settings.Loads, 1);

    // Nothing chosen yet: the first device plays, and nothing is stored.
    Songbook fresh;
    fresh.settings.ReadOnly = true;
    fresh.Start();
    EXPECT_EQ(fresh.DeviceCalls(), Strings{"open 0"});
    fresh.form->FormKeyDown(VK_T, ssAlt);
    EXPECT_EQ(fresh.DeviceCalls().back(), "open 1");
    EXPECT_TRUE(fresh.dialogs.boxes.empty());
    EXPECT_EQ(fresh.settings.Saves, 0);
}

// Settings that cannot be read: the first device plays, a grown-up is told
// in German what is wrong and what to do, once, and offered to start
// afresh where the file can be put aside. Declined, nothing is written.
TEST(Setting, UnreadableFileIsReportedOnceAndLeftUntouchedWhileTheFirstDevicePlays)
{
    // Each row breaks the reading at another point. The damaged file has no type before its value;
    // in the second, the byte C3 opens a two-byte UTF-8 character that the line end cuts off; the
    // huge one carries a line of over 2^20 = 1,048,576 characters. In the last two no file can be
    // opened at that path at all.
    struct Case {
        const char* name;
        std::string text; // the file's bytes; empty for a folder in its place
        std::string reason;
        bool underAFile = false; // the settings folder lies below a plain file
    } cases[] = {
        {"damaged", "[Software\\Fennek]\nmiditreiber=B\n", "ist beschädigt (Zeile 2: unbekannter Datentyp)"},
        {"not UTF-8", "[Software\\Fennek]\nmiditreiber=sz:\xC3\n", "ist beschädigt (kein gültiger UTF-8-Text)"},
        {"huge", "[Software\\Fennek]\nmiditreiber=sz:B\n#" + std::string(std::size_t(1) << 20, 'x') + "\n",
         ": Datei zu groß"},
        {"folder", "", ": Ist ein Verzeichnis"},
        {"folder under a file", "", ": Kein Verzeichnis", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const std::string folder = temp.path().toStdString() + (c.underAFile ? "/plain/tirilo" : "");
        // The temporary stream is closed at the end of its statement, so the file is complete on
        // disk before the store looks at it. With "plain" being a file, the settings folder below
        // it can neither exist nor be created.
        if (c.underAFile)
            std::ofstream(temp.path().toStdString() + "/plain") << "x";
        TFileSettingsStore store(folder);
        const std::string file = store.FileOf(HKLM);
        if (!c.underAFile && c.text.empty())
            QDir().mkpath(QString::fromStdString(file));
        else if (!c.underAFile)
            std::ofstream(file, std::ios::binary) << c.text;

        Songbook book;
        book.Start(&store);
        ASSERT_EQ(book.dialogs.boxes.size(), 1u);
        const auto& box = book.dialogs.boxes[0];
        // A file or folder in the wrong state can be moved aside, so the user is asked. Below a
        // plain file there is nothing to move, so the box only informs and asks for the folder to
        // be checked.
        EXPECT_EQ(box.kind, c.underAFile ? TRecordedDialogs::Box::Exception : TRecordedDialogs::Box::Question);
        EXPECT_NE(box.text.find("Tirilo kann seine Einstellungen nicht lesen"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(file), std::string::npos);
        EXPECT_NE(box.text.find(c.underAFile ? "Bitte prüfen Sie den genannten Ordner" : "[Neu beginnen] [Nicht jetzt]"),
                  std::string::npos) << box.text;
        EXPECT_EQ(book.DeviceCalls(), Strings{"open 0"});
        EXPECT_EQ(book.Label11(), "' A '");
        book.form->FormKeyDown(VK_T, ssAlt); // moves on, stores nothing, says nothing more
        EXPECT_EQ(book.DeviceCalls().back(), "open 1");
        EXPECT_EQ(book.dialogs.boxes.size(), 1u);
        if (!c.text.empty()) {
            std::stringstream text;
            text << std::ifstream(file, std::ios::binary).rdbuf();
            EXPECT_EQ(text.str(), c.text);
        }
        // One entry, hidden ones included, means that neither a copy nor a half-written new file
        // was left beside the original.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }
}

// Agreeing to start afresh keeps the damaged file beside as a dated copy,
// writes a new one with the device in use, and Alt+T is remembered again.
TEST(Setting, FreshStartKeepsTheDamagedFileBesideAndWritesANewOne)
{
    const std::string damaged = "[Software\\Fennek]\nmiditreiber=B\n";
    for (const bool folderInItsPlace : {false, true}) {
        SCOPED_TRACE(folderInItsPlace ? "folder" : "file");
        QTemporaryDir temp;
        TFileSettingsStore store(temp.path().toStdString());
        const std::string file = store.FileOf(HKLM);
        if (folderInItsPlace)
            QDir().mkpath(QString::fromStdString(file));
        else
            std::ofstream(file, std::ios::binary) << damaged;

        Songbook book;
        // Must be set before Start, because the question is asked and answered during the start.
        book.dialogs.answer = true;
        book.Start(&store);
        ASSERT_EQ(book.dialogs.boxes.size(), 1u);
        EXPECT_EQ(book.dialogs.boxes[0].kind, TRecordedDialogs::Box::Question);
        // The damaged text names B, yet A is opened: nothing is taken from a file that could not
        // be read in full.
        EXPECT_EQ(book.DeviceCalls(), Strings{"open 0"});

        const QStringList kept = QDir(temp.path()).entryList({"HKEY_LOCAL_MACHINE.reg.beschaedigt-*"},
                                                               QDir::AllEntries | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(QRegularExpression(R"(^HKEY_LOCAL_MACHINE\.reg\.beschaedigt-\d{4}-\d\d-\d\d-\d{6}$)")
                        .match(kept[0]).hasMatch()) << kept[0].toStdString();
        const std::string copy = temp.path().toStdString() + "/" + kept[0].toStdString();
        // Only a file has bytes to compare; for the folder, finding it under its new name is
        // enough.
        if (!folderInItsPlace) {
            std::stringstream text;
            text << std::ifstream(copy, std::ios::binary).rdbuf();
            EXPECT_EQ(text.str(), damaged);
        }
        // Reads through the same store the form uses. The key is closed and opened again around
        // the key press, so that the second reading sees the value written by Alt+T.
        TRegistry registry(store, HKLM);
        ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Fennek"));
        EXPECT_EQ(registry.ReadString("miditreiber"), "A");
        registry.CloseKey();

        book.form->FormKeyDown(VK_T, ssAlt);
        ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Fennek"));
        EXPECT_EQ(registry.ReadString("miditreiber"), "B");
        EXPECT_EQ(book.dialogs.boxes.size(), 1u);
    }
}

// The chosen device has gone since it was stored: the message says so once,
// the first device that opens plays in its place and the help panel names
// it, and the stored choice stays for the next start. Alt+T moves on from
// the device in use and stores the new choice.
TEST(Setting, GoneDeviceIsReportedAndTheFirstWorkingOnePlaysForThisRun)
{
    struct Case {
        const char* name;
        MidiOutResult failOpen; // of device 0
        Strings calls;
        std::string inUse, next;
    } cases[] = {
        {"first device opens", MidiOutOk, {"open 0"}, "A", "B"},
        {"first device busy", MidiOutErrAllocated, {"open 1"}, "B", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Songbook book;
        book.Setting("Gone");
        // A row with MidiOutOk sets no failure, so both rows go through the same code. The failure
        // is bound to device 0, which leaves device 1 free to take over.
        book.midi.Fail.Open = {c.failOpen, 0};
        book.Start();
        EXPECT_EQ(book.Boxes(), Strings{"Tirilo: MIDI output Device Gone not installed."});
        EXPECT_EQ(book.DeviceCalls(), c.calls);
        EXPECT_TRUE(book.form->MidiOutput1.Opened());
        EXPECT_TRUE(book.form->Devices->DeviceOpen);
        EXPECT_EQ(book.form->Devices->DeviceName, c.inUse);
        EXPECT_EQ(book.Label11(), "' " + c.inUse + " '");
        EXPECT_EQ(book.Stored()->Text, "Gone");

        // The busy device is released and the first message cleared, so what follows shows Alt+T
        // alone. It counts from the device in use, not from the stored name: A leads to B, and B,
        // which stood in for A, leads to C.
        book.midi.Fail.Open = {};
        book.dialogs.boxes.clear();
        book.form->FormKeyDown(VK_T, ssAlt);
        EXPECT_EQ(book.form->Devices->DeviceName, c.next);
        EXPECT_EQ(book.Stored()->Text, c.next);
        EXPECT_EQ(book.Label11(), "' " + c.next + " '");
        EXPECT_TRUE(book.dialogs.boxes.empty());
    }
}

TEST(KeyCommands, AltTWhenTheChoiceCannotBeStored)
{
    Songbook readOnly;
    readOnly.Setting("A");
    readOnly.Start();
    // Set only after the start, so that the start runs normally and just the key press meets the
    // settings it cannot write.
    readOnly.settings.ReadOnly = true;
    readOnly.form->FormKeyDown(VK_T, ssAlt);
    EXPECT_EQ(readOnly.form->Devices->DeviceName, "B");
    EXPECT_EQ(readOnly.Stored()->Text, "A");
    EXPECT_EQ(readOnly.DeviceCalls().back(), "open 1");
    EXPECT_TRUE(readOnly.dialogs.boxes.empty());

    // A write that fails once the key is open is reported after the switch.
    Songbook full;
    full.Setting("A");
    full.Start();
    full.settings.FailSave = true;
    // FormKeyDown is called directly here, so the exception reaches the test; by then device 1 is
    // already open, and the old choice is still stored.
    EXPECT_THROW(full.form->FormKeyDown(VK_T, ssAlt), ERegistryException);
    EXPECT_EQ(full.DeviceCalls().back(), "open 1");
    EXPECT_EQ(full.Stored()->Text, "A");
}

TEST(KeyCommands, AltTMovesOnFromADeviceThatFailsOrHasGone)
{
    // Opening the chosen device fails: nothing is shown (there is nothing
    // the user could do about it), and Alt+T leads to the next one.
    Songbook refusing;
    // Stays in force for the whole case: device 0 would refuse again, and only moving on to device
    // 1 gets a port open.
    refusing.midi.Fail.Open = {MidiOutErrAllocated, 0};
    refusing.Start();
    EXPECT_FALSE(refusing.form->MidiOutput1.Opened());
    refusing.form->FormKeyDown(VK_T, ssAlt);
    EXPECT_TRUE(refusing.form->MidiOutput1.Opened());
    EXPECT_EQ(refusing.form->MidiOutput1.DeviceID(), 1);
    EXPECT_TRUE(refusing.dialogs.boxes.empty());

    // The open device is pulled out: Alt+T closes it and opens the next.
    Songbook pulled;
    pulled.Start();
    pulled.midi.Unplug(0);
    pulled.form->FormKeyDown(VK_T, ssAlt);
    // The old port is closed before the new one is opened, even though its device is gone;
    // otherwise it would stay open and the count of open ports would be 2.
    EXPECT_EQ(pulled.DeviceCalls(), (Strings{"open 0", "close 0", "open 1"}));
    EXPECT_EQ(pulled.midi.OpenPorts(), 1);
    EXPECT_TRUE(pulled.dialogs.boxes.empty());
}

// A Qt key passes through two steps: it becomes a virtual key code and a shift state, and these
// two together select the command. Alt must be held without Ctrl or AltGr. Shift is tolerated for
// plus alone, because a US keyboard needs it to type that sign.
TEST(KeyCommands, QtKeysMapOntoTheCommandsOnGermanAndUsKeyboards)
{
    const auto none = Qt::NoModifier;
    const auto alt = Qt::AltModifier;
    const auto pad = Qt::KeypadModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        TKeyCommand command;
    } cases[] = {
        {Qt::Key_T, alt, TKeyCommand::NextDevice},
        {Qt::Key_T, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_T, alt | Qt::ControlModifier, TKeyCommand::None},
        {Qt::Key_T, alt | Qt::GroupSwitchModifier, TKeyCommand::None}, // AltGr
        {Qt::Key_T, Qt::GroupSwitchModifier, TKeyCommand::None},
        {Qt::Key_T, none, TKeyCommand::None},
        {Qt::Key_Minus, alt, TKeyCommand::Quieter},
        {Qt::Key_Minus, alt | pad, TKeyCommand::Quieter},
        {Qt::Key_Plus, alt, TKeyCommand::Louder},       // German main keyboard
        {Qt::Key_Plus, alt | pad, TKeyCommand::Louder},
        {Qt::Key_Equal, alt, TKeyCommand::Louder},      // US "=+" key
        {Qt::Key_Plus, alt | Qt::ShiftModifier, TKeyCommand::Louder}, // US Shift+=
        {Qt::Key_Plus, alt | pad | Qt::ShiftModifier, TKeyCommand::Louder},
        {Qt::Key_Minus, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_Right, alt, TKeyCommand::KeyUp},
        {Qt::Key_Left, alt, TKeyCommand::KeyDown},
        {Qt::Key_Up, alt, TKeyCommand::Faster},
        {Qt::Key_Down, alt, TKeyCommand::Slower},
        {Qt::Key_M, alt, TKeyCommand::MelodyOnOff},
        {Qt::Key_W, alt, TKeyCommand::RepeatOnOff},
        {Qt::Key_0, alt, TKeyCommand::SongsOwn},
        {Qt::Key_0, alt | pad, TKeyCommand::None},
        {Qt::Key_Right, none, TKeyCommand::None},
        {Qt::Key_Right, alt | Qt::ControlModifier, TKeyCommand::None},
        {Qt::Key_Period, alt, TKeyCommand::SyllableLater},
        {Qt::Key_Comma, alt, TKeyCommand::SyllableEarlier},
        {Qt::Key_Period, none, TKeyCommand::None}, // a remote's "blank screen"
        {Qt::Key_Comma, alt | Qt::ControlModifier, TKeyCommand::None},
        // Openbox and LXDE move the window to another desktop with these.
        {Qt::Key_Right, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_Left, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_Up, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_Left, alt | Qt::ShiftModifier | Qt::ControlModifier, TKeyCommand::None},
        {Qt::Key_M, alt | Qt::GroupSwitchModifier, TKeyCommand::None},
        {Qt::Key_Asterisk, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_Underscore, alt | Qt::ShiftModifier, TKeyCommand::None},
        {Qt::Key_Minus, none, TKeyCommand::None},
        {Qt::Key_U, alt, TKeyCommand::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCommandOf(VirtualKeyOf(c.key, c.modifiers), ShiftStateOf(c.modifiers)), c.command)
            << QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString();
    // The keypad keeps codes of its own, although both codes for minus, and both for plus, end in
    // the same command. This is why Alt+0 can work on the main keyboard and do nothing on the
    // keypad.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Minus, pad), VK_SUBTRACT);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Minus, none), VK_OEM_MINUS);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Plus, pad), VK_ADD);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Plus, none), VK_OEM_PLUS);
}

TEST(KeyCommands, KeyPressesReachTheWindowFromAnyPageOnce)
{
    Songbook book;
    book.Setting("A");
    book.Start();
    // The volume holds two 16-bit halves, both at 0x8000 = 32768 here. Multiplying by 0x10001 puts
    // one number into both halves, so a step up gives 34768 twice. A press handled by the control
    // and again by the window would give 36768. The two steps down then end at 30768.
    book.midi.Volumes[0] = 0x80008000;
    // The event is delivered before sendEvent returns and stays owned by the caller, so it can
    // live on the stack.
    auto press = [&](QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &event);
    };
    // Sent to a control on a page, the press travels up to the window; the
    // command runs once.
    press(book.form->Pages.Label11, Qt::Key_Plus, Qt::AltModifier);
    EXPECT_EQ(book.midi.Volumes[0], (0x8000u + 2000) * 0x10001u);
    press(book.form->Pages.Lied1, Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier);
    press(book.form.get(), Qt::Key_Minus, Qt::AltModifier);
    EXPECT_EQ(book.midi.Volumes[0], (0x8000u - 2000) * 0x10001u);

    book.midi.ClearLog();
    press(book.form.get(), Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier);
    press(book.form.get(), Qt::Key_T, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(book.midi.Log().empty());
    press(book.form->Pages.Deckblatt, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(book.form->Devices->DeviceName, "B");
}

TEST(KeyCommands, VolumeStepsStopAtTheEndsAndFailuresAreShown)
{
    Songbook book;
    book.Start();
    // Both halves are at 65535, the top. A louder step must then cause no logged call, whichever
    // plus key is used, and the first step down gives 63535 in both.
    book.midi.Volumes[0] = 0xFFFFFFFF;
    book.midi.ClearLog();
    book.form->FormKeyDown(VK_OEM_PLUS, ssAlt);
    book.form->FormKeyDown(VK_ADD, ssAlt);
    EXPECT_TRUE(book.midi.Log().empty());
    book.form->FormKeyDown(VK_SUBTRACT, ssAlt);
    EXPECT_EQ(book.midi.Volumes[0], (65535u - 2000) * 0x10001u);

    // An exception that leaves the key handler is shown by the application.
    book.midi.Fail.GetVolume = {MidiOutErrInvalidParam, TMidiOutTestDouble::AnyDevice};
    // This recorder belongs to the application, not to the songbook, so it may hold boxes from
    // earlier. The press has to go through sendEvent, since only an exception that escapes from
    // event handling reaches the application.
    AppDialogs.boxes.clear();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Minus, Qt::AltModifier);
    QApplication::sendEvent(book.form.get(), &event);
    ASSERT_EQ(AppDialogs.boxes.size(), 1u);
    EXPECT_EQ(AppDialogs.boxes[0].caption, "Tirilo");
    EXPECT_EQ(AppDialogs.boxes[0].text, "An invalid parameter was passed to the MIDI output device.");
}

TEST(Shutdown, CloseReleasesTheListsAndAFailedCloseKeepsEverything)
{
    Songbook book;
    book.Start();
    book.midi.Fail.Close = {MidiOutErrStillPlaying, TMidiOutTestDouble::AnyDevice};
    // The window must be on screen first, or the check that it is still visible after the refused
    // close would say nothing.
    book.form->show();
    EXPECT_FALSE(book.form->close());
    EXPECT_EQ(book.Boxes(), Strings{"Tirilo: A long MIDI message is still being played."});
    EXPECT_TRUE(book.form->isVisible());
    EXPECT_TRUE(book.form->Devices);
    EXPECT_TRUE(book.form->Devices->DeviceOpen);
    EXPECT_EQ(book.terminations, 0);

    book.midi.Fail.Close = {};
    // The button takes the same way out as close(). Now that the device lets go, the device list
    // is released, the window shrinks to nothing and termination is asked for once. The earlier
    // failed attempt leaves no entry of its own, hence the single "close 0".
    QTest::mouseClick(book.form->Pages.beendenButton, Qt::LeftButton);
    EXPECT_FALSE(book.form->isVisible());
    EXPECT_FALSE(book.form->Devices);
    EXPECT_EQ(book.form->size(), QSize(0, 0));
    EXPECT_EQ(book.DeviceCalls(), (Strings{"open 0", "close 0"}));
    EXPECT_EQ(book.terminations, 1);
}

} // namespace tirilo
