// The grown-ups' controls: their texts, the remembered settings, the keys
// on the song page with their notice and markers, and the "Für Eltern" panel.
#include "AppTest.h"

#include "app/ParentsControls.h"
#include "library/Catalogue.h"
#include "app/SongSettings.h"
#include "app/TTirilo.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"

#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <map>

namespace tirilo {

namespace {

// Root and path under which the tests read and plant values behind the back of TSongSettings; they
// have to match the place it writes to, or lookups such as the one for "lied1_tonart" would find
// nothing.
const TRegRoot HKLM = TRegRoot::LocalMachine;
constexpr const char* Key = "Software\\Fennek";

struct Book : TServiceDoubles {
    std::unique_ptr<TTirilo> form;
    explicit Book(TMemorySettingsStore* shared = nullptr) : store(shared ? *shared : settings) {}
    // Bound once, to the shared store or to the double's own settings. The window is a member and
    // the doubles are a base, so the window is destroyed while its services still exist.
    TMemorySettingsStore& store;

    TTirilo& Start(TSystemConfig classroom = {}, std::string classroomProblem = {})
    {
        TTiriloServices services{midi, store, screen, dialogs, nullptr, [] {}, timer, clock,
                                 priority, versePause, tempFiles};
        services.Classroom = classroom;
        services.ClassroomProblem = std::move(classroomProblem);
        form = std::make_unique<TTirilo>(std::move(services));
        return *form;
    }
    // Opens a song as a click on its title does, and lets its silent pass end.
    void Open(int song)
    {
        form->Liedstart(form->Pages.Title(song));
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            clock.value += 10;
            if (form->MidiFile1.Playing())
                form->MidiFile1.Tick();
        }
    }
    void Press(std::uint16_t key) { form->FormKeyDown(key, ssAlt); }
    std::string Notice() const
    {
        return form->Notice->Label->isHidden() ? "" : form->Notice->Label->text().toStdString();
    }
    std::string Markers() const { return form->Markers->isHidden() ? "" : form->Markers->text().toStdString(); }
};

// Integers are stored unsigned, so a negative number goes in as its two's complement: -5 becomes
// 4294967291, and the reader has to turn it back before it checks the range.
TRegValue Number(std::int32_t n)
{
    return {TRegDataType::Integer, "", static_cast<std::uint32_t>(n)};
}

} // namespace

TEST(ParentsTexts, NoticesAndMarkers)
{
    EXPECT_EQ(KeyNotice(2), "2 Halbtöne höher");
    EXPECT_EQ(KeyNotice(1), "1 Halbton höher");
    EXPECT_EQ(KeyNotice(-1), "1 Halbton tiefer");
    EXPECT_EQ(KeyNotice(-7), "7 Halbtöne tiefer");
    EXPECT_EQ(KeyNotice(0), "Tonart wie im Lied");
    EXPECT_EQ(TempoNotice(80), "Tempo 80 %");
    EXPECT_EQ(MelodyNotice(false), "Melodie aus — jetzt singt ihr allein!");
    EXPECT_EQ(RepeatNotice(true), "Noch einmal: an");
    // Both halves of the volume word hold 0x9999 = 39321, and 39321 / 65535 is 60 %.
    EXPECT_EQ(VolumeNotice(0x99999999), "Lautstärke 60 %");
    // Settings that equal the song's own give no marker at all; below, each deviation adds its own
    // part, in the order key, tempo, melody, repeat.
    EXPECT_EQ(MarkersText({}), "");
    EXPECT_EQ(MarkersText({.Key = -2, .TempoPercent = 80, .Melody = false, .Repeat = true}),
              "Tonart −2  ·  Tempo 80 %  ·  ohne Melodie  ·  noch einmal");
}

TEST(ParentsKeys, CommandsStepWithinTheirRanges)
{
    // Each row is one command with the settings before and after it. Rows that start at a limit,
    // such as key 7 or tempo 50, expect the same value back: a step past the end is dropped, not
    // wrapped.
    struct Case {
        TKeyCommand command;
        TPlaybackSettings before, after;
    } cases[] = {
        {TKeyCommand::KeyUp, {.Key = 6}, {.Key = 7}},
        {TKeyCommand::KeyUp, {.Key = 7}, {.Key = 7}},
        {TKeyCommand::KeyDown, {.Key = -7}, {.Key = -7}},
        {TKeyCommand::Faster, {.TempoPercent = 140}, {.TempoPercent = 150}},
        {TKeyCommand::Faster, {.TempoPercent = 150}, {.TempoPercent = 150}},
        {TKeyCommand::Slower, {.TempoPercent = 50}, {.TempoPercent = 50}},
        {TKeyCommand::MelodyOnOff, {}, {.Melody = false}},
        {TKeyCommand::RepeatOnOff, {.Repeat = true}, {}},
        {TKeyCommand::SongsOwn, {.Key = 3, .TempoPercent = 60, .Melody = false, .Repeat = true}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandedPlayback(c.command, c.before), c.after) << static_cast<int>(c.command);
    // Volume belongs to the device and not to a song, so a volume command yields no playback
    // settings; nullopt tells this apart from a command that changed nothing.
    EXPECT_EQ(CommandedPlayback(TKeyCommand::Louder, {}), std::nullopt);
    // The volume stops at an audible minimum, never at silence.
    EXPECT_EQ(SteppedVolume(0x40004000, false), 0x40004000u - 2000 * 0x10001u);
    // Multiplying by 0x10001 puts the same value into the left and right halves, so one 32-bit
    // number describes both channels.
    EXPECT_EQ(SteppedVolume(TSongSettings::MinVolume * 0x10001u, false), TSongSettings::MinVolume * 0x10001u);
    // Stepping down from 0 raises the volume to the minimum: the limit also applies to a start
    // below it, and the subtraction must not wrap round to a loud value.
    EXPECT_EQ(SteppedVolume(0, false), TSongSettings::MinVolume * 0x10001u);
    EXPECT_EQ(SteppedVolume(0xFFFFFFFF, true), 0xFFFFFFFFu);
}

TEST(SongSettings, RoundTripClampAndTheSongsOwnLeaveNoValues)
{
    TMemorySettingsStore store;
    TSongSettings settings(store);
    EXPECT_EQ(settings.For(1), TPlaybackSettings{});
    EXPECT_EQ(settings.Volume(), std::nullopt);
    const TPlaybackSettings chosen{.Key = -3, .TempoPercent = 70, .Melody = false, .Repeat = true};
    // An empty string means the write succeeded; a failure returns a non-empty text.
    EXPECT_EQ(settings.Set(1, chosen), "");
    EXPECT_EQ(settings.Set(2, {.TempoPercent = 130}), "");
    // A fresh object over the same store can only know what was really written, so this rules out
    // a value merely kept in memory by the first one.
    EXPECT_EQ(TSongSettings(store).For(1), chosen);
    EXPECT_EQ(TSongSettings(store).For(2), TPlaybackSettings{.TempoPercent = 130});
    EXPECT_EQ(store.Value(HKLM, Key, "lied1_tonart")->Number, static_cast<std::uint32_t>(-3));

    // Values out of range, or of another type, are not obeyed.
    store.Put(HKLM, Key, "lied3_tonart", Number(40));
    store.Put(HKLM, Key, "lied3_tempo", Number(-5));
    store.Put(HKLM, Key, "lied3_melodie", {TRegDataType::String, "aus", 0});
    // The key 40 is cut to 7 and the tempo -5 to 50, while the melody value has the wrong type and
    // is ignored, which leaves the melody on.
    EXPECT_EQ(settings.For(3), (TPlaybackSettings{.Key = 7, .TempoPercent = 50}));
    store.Put(HKLM, Key, "lautstaerke", Number(3));
    EXPECT_EQ(settings.Volume(), TSongSettings::MinVolume * 0x10001u);

    // Back to the song's own: its values go; the device's setting stays.
    store.Put(HKLM, Key, "miditreiber", {TRegDataType::String, "A", 0});
    // Setting the defaults deletes the song's values instead of writing them, so the lookup below
    // returns null.
    EXPECT_EQ(settings.Set(1, {}), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied1_tonart"), nullptr);
    EXPECT_EQ(settings.For(2).TempoPercent, 130);
    // Resetting covers the values of all songs but spares those of the device: the chosen driver
    // and the volume are still there afterwards.
    EXPECT_EQ(settings.ResetAll(), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied2_tempo"), nullptr);
    EXPECT_NE(store.Value(HKLM, Key, "miditreiber"), nullptr);
    EXPECT_NE(store.Value(HKLM, Key, "lautstaerke"), nullptr);
}

// An own song's settings are its own, under its id, apart from the built-in
// song of any number; setting every song back takes them too.
TEST(SongSettings, OwnSongsAreKeptByTheirIdApartFromTheBuiltInOnes)
{
    TMemorySettingsStore store;
    TSongSettings settings(store);
    const TSongId own("lied-1");
    EXPECT_EQ(settings.Set(own, {.Key = 2}), "");
    EXPECT_EQ(settings.Set(1, {.TempoPercent = 80}), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied_lied-1_tonart")->Number, 2u);
    EXPECT_EQ(TSongSettings(store).For(own), TPlaybackSettings{.Key = 2});
    EXPECT_EQ(TSongSettings(store).For(1), TPlaybackSettings{.TempoPercent = 80});
    EXPECT_EQ(TSongSettings(store).For(TSongId("lied-2")), TPlaybackSettings{});
    EXPECT_EQ(settings.ResetAll(), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied_lied-1_tonart"), nullptr);
    EXPECT_EQ(settings.For(own), TPlaybackSettings{});
}

TEST(SongSettings, UnreadableSettingsGiveDefaultsAndAreNeverWritten)
{
    TMemorySettingsStore store;
    TSongSettings settings(store);
    // Written while the store still loads, so that a later object has a key of 2 to find and the
    // refused writes in between can be shown to have left it alone.
    settings.Set(1, {.Key = 2});
    store.FailLoad = true;
    // Counted before the three refused calls. Saving after a failed load would put defaults in
    // place of settings that could not be read.
    const int saves = store.Saves;
    EXPECT_EQ(settings.For(1), TPlaybackSettings{});
    EXPECT_NE(settings.Set(1, {.Key = 5}), "");
    EXPECT_NE(settings.SetVolume(0x80008000), "");
    EXPECT_NE(settings.ResetAll(), "");
    EXPECT_EQ(store.Saves, saves);
    // Read once: the rest of the run keeps the defaults, so the damage is told once.
    const int loads = store.Loads;
    store.FailLoad = false;
    EXPECT_EQ(settings.For(1), TPlaybackSettings{});
    EXPECT_EQ(store.Loads, loads);
    // Only a new object, as in the next run, loads again; it finds the key 2 from before the
    // failure and not the refused 5.
    TSongSettings next(store);
    EXPECT_EQ(next.For(1).Key, 2);
    store.ReadOnly = true;
    EXPECT_NE(next.Set(1, {}), "");
    // A failed save leaves the old value in force, so what is shown and what is stored do not
    // drift apart.
    EXPECT_EQ(next.For(1).Key, 2);
}

TEST(ParentsKeys, SongKeysShowANoticeAndMarkersAndAreRememberedPerSong)
{
    TMemorySettingsStore store;
    {
        Book book(&store);
        book.Start();
        // On the contents page the song keys do nothing.
        book.Press(VK_RIGHT);
        EXPECT_EQ(book.Notice(), "");
        book.Open(1);
        // Two presses right raise the key to +2, two down take the tempo from 100 over 90 to 80;
        // the notice shows just the last change.
        for (std::uint16_t key : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN})
            book.Press(key);
        EXPECT_EQ(book.Notice(), "Tempo 80 %");
        book.Press(VK_M);
        EXPECT_EQ(book.Notice(), "Melodie aus — jetzt singt ihr allein!");
        EXPECT_EQ(book.Markers(), "Tonart +2  ·  Tempo 80 %  ·  ohne Melodie");
        EXPECT_EQ(book.form->Song->Playback(), (TPlaybackSettings{.Key = 2, .TempoPercent = 80, .Melody = false}));
        // At 80 % the song's quarter note (400000 µs) lasts 500000 µs.
        EXPECT_DOUBLE_EQ(book.form->MidiFile1.MicrosecondsPerTick(), 500000.0 / 192);
        book.form->Notice->Expire();
        EXPECT_EQ(book.Notice(), "");
        EXPECT_TRUE(book.dialogs.boxes.empty());

        // Another song plays as written.
        book.form->zurueckinhalt(nullptr);
        book.Open(2);
        EXPECT_EQ(book.form->Song->Playback(), TPlaybackSettings{});
        EXPECT_EQ(book.Markers(), "");
    }
    Book again(&store);
    again.Start();
    again.Open(1);
    EXPECT_EQ(again.form->Song->Playback(), (TPlaybackSettings{.Key = 2, .TempoPercent = 80, .Melody = false}));
    again.Press(VK_0);
    EXPECT_EQ(again.Notice(), "Alles wie im Lied");
    EXPECT_EQ(again.Markers(), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied1_tonart"), nullptr);
}

TEST(ParentsKeys, VolumeShowsANoticeStopsAudiblyAndIsRemembered)
{
    TMemorySettingsStore store;
    {
        Book book(&store);
        book.Start();
        book.midi.Volumes[0] = 0x20002000;
        // The first step already leads from 8192 to 6192, below the minimum, so the remaining
        // presses show that the volume stays there.
        for (int i = 0; i < 10; ++i)
            book.form->FormKeyDown(VK_SUBTRACT, ssAlt);
        EXPECT_EQ(book.midi.Volumes[0], TSongSettings::MinVolume * 0x10001u);
        EXPECT_EQ(book.Notice(), "Lautstärke 10 %");
        book.form->FormKeyDown(VK_OEM_PLUS, ssAlt | ssShift); // Alt+Shift+= on a US keyboard
        EXPECT_EQ(book.Notice(), "Lautstärke 13 %");
    }
    Book again(&store);
    // Full volume before the start: if the remembered value were not applied, the check at the end
    // would still find this one.
    again.midi.Volumes[0] = 0xFFFFFFFF;
    again.Start();
    again.Open(1); // the first use of the volume brings the remembered one
    EXPECT_EQ(again.midi.Volumes[0], (TSongSettings::MinVolume + 2000) * 0x10001u);
}

// Each device has its own offset, found by its name whatever bytes it
// holds; other values of the file stay as they are.
TEST(SongSettings, OffsetsArePerDeviceWithinTheirRange)
{
    TMemorySettingsStore store;
    TSongSettings settings(store);
    // Holds the tab and newline that divide the stored lines, further special characters and a
    // byte that is not valid UTF-8, so a name written without escaping would break the list.
    const std::string odd = "Port=1\t[x]\\ \xFF\nnext";
    EXPECT_EQ(settings.OffsetMs("A"), 0);
    EXPECT_EQ(settings.SetOffsetMs("A", 40), "");
    EXPECT_EQ(settings.SetOffsetMs(odd, 120), "");
    EXPECT_EQ(settings.SetOffsetMs("B", 9000), "");
    EXPECT_EQ(settings.Set(1, {.Key = 1}), "");
    TSongSettings read(store);
    EXPECT_EQ(read.OffsetMs("A"), 40);
    EXPECT_EQ(read.OffsetMs(odd), 120);
    EXPECT_EQ(read.OffsetMs("B"), TSongSettings::MaxOffsetMs);
    // A name that is just the beginning of a stored one must not match it.
    EXPECT_EQ(read.OffsetMs("Port=1"), 0);
    EXPECT_EQ(read.For(1).Key, 1);
    // Back to 0 the device's line goes; the last one takes the value along.
    for (const std::string& device : {std::string("A"), odd, std::string("B")})
        EXPECT_EQ(settings.SetOffsetMs(device, 0), "");
    EXPECT_EQ(store.Value(HKLM, Key, "versatz"), nullptr);
    // A value edited by hand: lines that are no offset are passed over.
    store.Put(HKLM, Key, "versatz", {TRegDataType::String, "x\tA\n-5\tB\n30\tC\n\n77777\tD\n", 0});
    EXPECT_EQ(settings.OffsetMs("A"), 0);
    EXPECT_EQ(settings.OffsetMs("B"), 0);
    EXPECT_EQ(settings.OffsetMs("C"), 30);
    // An offset above the range in a hand-edited line is passed over, whereas SetOffsetMs cuts
    // 9000 to the maximum.
    EXPECT_EQ(settings.OffsetMs("D"), 0);
    store.Put(HKLM, Key, "versatz", Number(30));
    EXPECT_EQ(settings.OffsetMs("C"), 0);
}

// Alt+. and Alt+, move the red syllable for the device in use, from the
// next syllable on, and each device keeps its own.
TEST(ParentsKeys, SyllableOffsetIsPerDeviceAndTakesEffectWhileSinging)
{
    TMemorySettingsStore store;
    {
        Book book(&store);
        book.midi.Names = {"Synth A", "Synth B"};
        book.Start();
        book.Open(1);
        book.form->midiplay(nullptr);
        for (int i = 0; i < 4; ++i)
            book.form->FormKeyDown(VK_OEM_PERIOD, ssAlt);
        EXPECT_EQ(book.Notice(), "Rote Silbe: +40 ms später");
        EXPECT_DOUBLE_EQ(book.form->MidiOutput1.OutputDelayMs(), 40.0);
        EXPECT_DOUBLE_EQ(book.form->Song->OutputDelayMs(), 40.0);
        // The song's settings are not touched.
        EXPECT_EQ(book.Markers(), "");
        book.form->FormKeyDown(VK_OEM_COMMA, ssAlt);
        EXPECT_EQ(book.Notice(), "Rote Silbe: +30 ms später");

        book.form->FormKeyDown(VK_T, ssAlt); // the other device: its own, none yet
        EXPECT_DOUBLE_EQ(book.form->MidiOutput1.OffsetMs, 0.0);
        book.form->FormKeyDown(VK_OEM_COMMA, ssAlt);
        EXPECT_EQ(book.Notice(), "Rote Silbe: genau mit dem Ton");
        book.form->FormKeyDown(VK_T, ssAlt);
        EXPECT_DOUBLE_EQ(book.form->MidiOutput1.OffsetMs, 30.0);
        EXPECT_TRUE(book.dialogs.boxes.empty());
    }
    Book again(&store);
    again.midi.Names = {"Synth A", "Synth B"};
    again.Start();
    again.Open(2);
    EXPECT_DOUBLE_EQ(again.form->MidiOutput1.OffsetMs, 30.0);
}

// Opened by a click for the song last opened, it names its song and keeps it
// while the pointer crosses the titles; changes go to that song; another
// song is chosen in it. It stays until it is closed, each of three ways.
TEST(ParentsPlace, OpensOnAClickKeepsItsSongAndClosesThreeWays)
{
    Book book;
    book.Start();
    book.form->SongSettings.SetAskSum(false);
    TPages& pages = book.form->Pages;
    book.Open(3);
    book.form->zurueckinhalt(nullptr);
    TParentsPlace& place = *book.form->ParentsPlace;
    book.form->mousedrueber(pages.MyLabel21);
    EXPECT_FALSE(place.IsOpen()) << "the pointer alone opens nothing";
    pages.MyLabel21->OnClick(pages.MyLabel21);
    ASSERT_TRUE(place.FormShown());
    EXPECT_EQ(place.SongChooser->currentText(), "Backe backe Kuchen");
    book.form->mousedrueber(pages.Title(5));
    EXPECT_EQ(place.Song(), 3);
    EXPECT_EQ(place.SongChooser->currentText(), "Backe backe Kuchen");
    EXPECT_EQ(place.Device->text(), "Synth");
    EXPECT_EQ(place.Key->Value->text(), "wie im Lied");
    EXPECT_EQ(place.Offset->Value->text(), "genau mit dem Ton");
    EXPECT_FALSE(place.Offset->Less->isEnabled());

    place.Offset->More->click();
    EXPECT_EQ(place.Offset->Value->text(), "+10 ms später");
    EXPECT_EQ(book.form->SongSettings.OffsetMs("Synth"), 10);
    place.Key->More->click();
    place.Melody->click();
    EXPECT_EQ(place.Key->Value->text(), "1 Halbton höher");
    EXPECT_FALSE(place.Melody->isChecked());
    EXPECT_EQ(book.form->SongSettings.For(3), (TPlaybackSettings{.Key = 1, .Melody = false}));
    EXPECT_EQ(book.Notice(), "") << "the place shows its values itself";

    // Another song, chosen in the place.
    place.SongChooser->setCurrentIndex(place.SongChooser->findText("Kuckuck"));
    emit place.SongChooser->activated(place.SongChooser->currentIndex());
    EXPECT_EQ(place.Song(), 15);
    EXPECT_TRUE(place.Melody->isChecked());
    place.Repeat->click();
    EXPECT_TRUE(book.form->SongSettings.For(15).Repeat);
    EXPECT_EQ(book.form->SongSettings.For(3).Key, 1);

    const std::function<void()> closings[] = {
        [&] { place.CloseButton->click(); },
        [&] { QTest::keyClick(place.SongChooser, Qt::Key_Escape); },
        [&] { QTest::mouseClick(place.Veil, Qt::LeftButton, {}, QPoint(3, 3)); },
        // On the page colour around the pages.
        [&] { QTest::mouseClick(book.form.get(), Qt::LeftButton, {}, QPoint(2, 2)); },
    };
    for (const auto& close : closings) {
        pages.MyLabel21->OnClick(pages.MyLabel21);
        ASSERT_TRUE(place.FormShown());
        QTest::mouseClick(place.Card, Qt::LeftButton, {}, QPoint(4, place.Card->height() / 2));
        ASSERT_TRUE(place.FormShown()) << "a click on the place keeps it";
        close();
        EXPECT_FALSE(place.IsOpen());
        EXPECT_FALSE(pages.Inhaltpanel->isHidden()) << "closing goes nowhere else";
    }
}

TEST(ParentsPlace, SettingEverySongBackAsksFirst)
{
    Book book;
    book.Start();
    book.form->SongSettings.SetAskSum(false);
    book.form->SongSettings.Set(4, {.Key = -2});
    book.form->Elternaufrufen();
    TParentsPlace& place = *book.form->ParentsPlace;
    ASSERT_TRUE(place.FormShown());
    for (const bool yes : {false, true}) {
        book.dialogs.answer = yes;
        book.dialogs.boxes.clear();
        place.ResetAll->click();
        ASSERT_EQ(book.dialogs.boxes.size(), 1u);
        const std::string& asked = book.dialogs.boxes[0].text;
        EXPECT_EQ(asked.rfind("Alle Lieder zurücksetzen?", 0), 0u) << asked;
        EXPECT_NE(asked.find("[Zurücksetzen] [Abbrechen]"), std::string::npos) << asked;
        EXPECT_EQ(book.form->SongSettings.For(4).Key, yes ? 0 : -2);
        EXPECT_EQ(!place.Said->isHidden(), yes);
        EXPECT_TRUE(place.FormShown());
    }
}

// The sum before the place: a wrong answer gives another; the right one
// opens it; grown-ups may switch it off, unless the machine fixes it.
TEST(ParentsPlace, ASumGuardsThePlaceUnlessSwitchedOffOrFixed)
{
    Book book;
    book.Start();
    TParentsPlace& place = *book.form->ParentsPlace;
    book.form->Elternaufrufen();
    ASSERT_TRUE(place.IsOpen());
    EXPECT_FALSE(place.FormShown());
    const auto [a, b] = place.Sum();
    EXPECT_TRUE(a >= 4 && a <= 9 && b >= 4 && b <= 9) << a << " + " << b;
    EXPECT_EQ(place.GateQuestion->text(), QString("%1 + %2 =").arg(a).arg(b));
    for (const QString& wrong : {QString::number(a + b + 1), QString(""), QString("x")}) {
        place.Answer(wrong);
        EXPECT_FALSE(place.FormShown()) << wrong.toStdString();
        EXPECT_FALSE(place.GateSaid->isHidden());
    }
    QTest::keyClicks(place.GateAnswer, QString::number(place.Sum().first + place.Sum().second));
    QTest::keyClick(place.GateAnswer, Qt::Key_Return);
    ASSERT_TRUE(place.FormShown());
    EXPECT_TRUE(place.Gate->isChecked());
    place.Gate->click();
    EXPECT_FALSE(book.form->SongSettings.AskSum());
    place.Close();
    book.form->Elternaufrufen();
    EXPECT_TRUE(place.FormShown()) << "no sum once switched off";

    for (const bool fixed : {true, false}) {
        Book classroom;
        classroom.Start(TSystemConfig{.AskSum = fixed});
        classroom.form->SongSettings.SetAskSum(!fixed);
        TParentsPlace& fixedPlace = *classroom.form->ParentsPlace;
        classroom.form->Elternaufrufen();
        EXPECT_EQ(fixedPlace.FormShown(), !fixed);
        if (fixed)
            fixedPlace.Answer(QString::number(fixedPlace.Sum().first + fixedPlace.Sum().second));
        EXPECT_EQ(fixedPlace.Gate->isChecked(), fixed);
        EXPECT_FALSE(fixedPlace.Gate->isEnabled());
    }
}

TEST(ParentsPlace, AClassroomHasNeitherClosingNorTheParentsPlace)
{
    Book book;
    book.Start(TSystemConfig{.Kiosk = true, .AskSum = std::nullopt}, "Die Einstellungen für alle Benutzer sind beschädigt");
    book.form->BuildPages();
    EXPECT_TRUE(book.form->Pages.beendenButton->isHidden());
    EXPECT_TRUE(book.form->Pages.MyLabel21->isHidden());
    book.form->Elternaufrufen();
    EXPECT_FALSE(book.form->ParentsPlace->IsOpen());
    ASSERT_EQ(book.dialogs.boxes.size(), 1u);
    EXPECT_EQ(book.dialogs.boxes[0].text, "Die Einstellungen für alle Benutzer sind beschädigt");

    Book home;
    home.Start();
    EXPECT_FALSE(home.form->Pages.beendenButton->isHidden());
    EXPECT_FALSE(home.form->Pages.MyLabel21->isHidden());
}

// A section added later (song lists, own songs) lies above the actions, in
// the place's look, and an action beside the printing ones.
TEST(ParentsPlace, FurtherSectionsAndActions)
{
    Book book;
    book.Start();
    book.form->show();
    book.form->SongSettings.SetAskSum(false);
    TParentsPlace& place = *book.form->ParentsPlace;
    QGridLayout* lists = place.AddSection("Liederlisten");
    auto* name = new QLabel("Abendlieder", place.Card);
    auto* play = new QPushButton("singen", place.Card);
    lists->addWidget(name, 1, 0);
    lists->addWidget(play, 1, 1);
    auto* add = new QPushButton("Lied hinzufügen …");
    place.AddAction(add);
    book.form->Elternaufrufen();
    ASSERT_TRUE(place.FormShown());
    book.form->BigScreen.Scaler.Apply(2.0, QPoint(0, 0), 1.0);
    EXPECT_EQ(QFontInfo(name->font()).pixelSize(), QFontInfo(place.Key->Value->font()).pixelSize());
    EXPECT_GT(name->mapTo(place.Card, QPoint(0, 0)).y(), place.Repeat->mapTo(place.Card, QPoint(0, 0)).y());
    EXPECT_LT(name->mapTo(place.Card, QPoint(0, 0)).y(), place.PrintSheet->mapTo(place.Card, QPoint(0, 0)).y());
    EXPECT_EQ(add->mapTo(place.Card, QPoint(0, 0)).y(), place.PrintSheet->mapTo(place.Card, QPoint(0, 0)).y());
    EXPECT_TRUE(place.Card->rect().contains(QRect(add->mapTo(place.Card, QPoint(0, 0)), add->size())));
}

TEST(ParentsPlace, ATidyFormOfLegibleRowsInsideThePageAtEveryScale)
{
    // Measured in the face the program registers (FreeSans, fonts-freefont-ttf).
    ASSERT_EQ(RegisterSongbookFonts(), SongbookFace);
    Book book;
    book.Start();
    book.form->SongSettings.SetAskSum(false);
    book.Open(19); // the longest title: "Weißt du, wieviel Sternlein stehen"
    book.form->zurueckinhalt(nullptr);
    book.form->show();
    book.form->Elternaufrufen();
    TParentsPlace& place = *book.form->ParentsPlace;
    ASSERT_TRUE(place.FormShown());
    for (const double scale : {1.0, 1080 / 570.0}) {
        SCOPED_TRACE(scale);
        book.form->BigScreen.Scaler.Apply(scale, QPoint(0, 0), 1.0);
        QWidget* page = book.form->Pages.Inhaltpanel;
        EXPECT_TRUE(page->rect().contains(place.Card->geometry()));
        std::vector<QWidget*> shown;
        for (QWidget* w : place.Card->findChildren<QWidget*>())
            if (w->isVisible() && !w->findChild<QWidget*>() && w->objectName() != "ElternTrennlinie")
                shown.push_back(w);
        ASSERT_GE(shown.size(), 25u);
        int leftColumn = -1;
        for (QWidget* w : shown) {
            const QRect at(w->mapTo(place.Card, QPoint(0, 0)), w->size());
            const std::string name = w->objectName().toStdString() + " " + w->accessibleName().toStdString();
            EXPECT_TRUE(place.Card->rect().contains(at)) << name;
            EXPECT_GE(QFontInfo(w->font()).pixelSize(), std::lround(15 * scale) - 1) << name;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << name;
                if (label->buddy() && at.left() < place.Card->width() / 3) {
                    if (leftColumn < 0)
                        leftColumn = at.left();
                    EXPECT_EQ(at.left(), leftColumn) << name << ": the names line up";
                }
            }
            for (QWidget* other : shown) {
                if (other != w && !w->isAncestorOf(other)) {
                    EXPECT_FALSE(at.intersects(QRect(other->mapTo(place.Card, QPoint(0, 0)), other->size())))
                        << name << " and " << other->objectName().toStdString();
                }
            }
        }
        // The steppers' values and buttons line up, one column each.
        for (TStepper* stepper : {place.Tempo, place.Key})
            EXPECT_EQ(stepper->Value->mapTo(place.Card, QPoint(0, 0)).x(),
                      place.Key->Value->mapTo(place.Card, QPoint(0, 0)).x());
        EXPECT_EQ(place.Volume->Value->width(), place.Key->Value->width());
    }
}

} // namespace tirilo

namespace tirilo {

namespace {

// German names by MIDI note, written out: the small octave plain (from the
// c below the middle c), then ¹ and ².
const std::map<int, std::string> NoteNames = {
    {52, "e"},   {53, "f"},   {54, "fis"},  {55, "g"},   {56, "gis"},  {57, "a"},   {58, "b"},   {59, "h"},
    {60, "c¹"},  {61, "cis¹"}, {62, "d¹"},  {63, "es¹"}, {64, "e¹"},   {65, "f¹"},  {66, "fis¹"}, {67, "g¹"},
    {68, "gis¹"}, {69, "a¹"}, {70, "b¹"},   {71, "h¹"},  {72, "c²"},   {73, "cis²"}, {74, "d²"},  {75, "es²"},
    {76, "e²"},  {77, "f²"},  {78, "fis²"}, {79, "g²"},  {80, "gis²"}, {81, "a²"},
};

// The black keys of a range moved up, and of one moved down.
const std::map<std::string, std::string> Sharps = {{"es", "dis"}, {"b", "ais"}};
const std::map<std::string, std::string> Flats = {{"cis", "des"}, {"fis", "ges"}, {"gis", "as"}};

} // namespace

TEST(ParentsTexts, GermanNoteNames)
{
    // The great octave in capitals, the one below it with a ₁.
    const std::pair<int, const char*> cases[] = {{24, "C₁"}, {35, "H₁"}, {36, "C"}, {47, "H"}, {48, "c"}, {57, "a"},
                                                  {60, "c¹"}, {70, "b¹"}, {76, "e²"}, {84, "c³"}, {96, "c⁴"}};
    for (const auto& [note, name] : cases)
        EXPECT_EQ(GermanNoteName(note), name) << note;
    EXPECT_EQ(GermanNoteName(70, 1), "ais¹");
    EXPECT_EQ(GermanNoteName(63, 1), "dis¹");
    EXPECT_EQ(GermanNoteName(66, -1), "ges¹");
    EXPECT_EQ(GermanNoteName(56, -1), "as");
    EXPECT_EQ(GermanNoteName(61, -1), "des¹");
}

// Every built-in song in every key: the range named in the parents' place
// and the key's notice, marked where it leaves c¹–e²; "Kinderstimme" puts
// it inside d¹–e² with one press.
TEST(ParentsPlace, TheRangeOfEverySongInEveryKeyAndTheChildrensKey)
{
    Book book;
    book.Start();
    book.form->SongSettings.SetAskSum(false);
    TParentsPlace& place = *book.form->ParentsPlace;
    for (const TCatalogueEntry& entry : Catalogue) {
        const std::optional<TNoteRange> melody = book.form->MelodyRange(entry.Number);
        ASSERT_TRUE(melody) << entry.Number;
        for (int key = TPlaybackSettings::MinKey; key <= TPlaybackSettings::MaxKey; ++key) {
            const int low = melody->Lowest + key, high = melody->Highest + key;
            // Spelt as the key moves the range: up with sharps, down with flats.
            auto name = [key](int note) {
                const std::string text = NoteNames.at(note);
                const std::size_t mark = std::min(text.find("¹"), text.find("²"));
                const std::string pitch = text.substr(0, mark);
                const std::string octave = mark == std::string::npos ? "" : text.substr(mark);
                const auto& respelt = key > 0 ? Sharps : Flats;
                const auto found = key == 0 ? respelt.end() : respelt.find(pitch);
                return found == respelt.end() ? text : found->second + octave;
            };
            std::string expected = "Tonumfang " + name(low) + " bis " + name(high);
            if (high > 76 || low < 60)
                expected += std::string(" · für Kinderstimmen ") + (high > 76 && low < 60 ? "hoch und tief"
                                                                    : high > 76               ? "hoch"
                                                                                              : "tief");
            EXPECT_EQ(RangeNotice(*melody, key), expected) << entry.Number << " " << key;
        }
    }

    // Song 1 (c¹ to a¹): "Kinderstimme" lifts it a whole tone, and the
    // place shows the new range; pressed again it changes nothing.
    book.form->Elternaufrufen();
    ASSERT_EQ(place.Song(), 1);
    EXPECT_EQ(place.Range->text(), "c¹ bis a¹");
    EXPECT_TRUE(place.ChildVoice->isEnabled());
    place.ChildVoice->click();
    EXPECT_EQ(book.form->SongSettings.For(1).Key, 2);
    EXPECT_EQ(place.Range->text(), "d¹ bis h¹");
    EXPECT_FALSE(place.ChildVoice->isEnabled());
    for (int i = 0; i < 5; ++i)
        place.Key->Less->click();
    EXPECT_EQ(place.Range->text(), "a bis ges¹ – für Kinderstimmen tief");
    EXPECT_TRUE(place.ChildVoice->isEnabled());

    // The song page's notice for Alt+→ and Alt+← names the range too.
    place.Close();
    book.Open(12);
    for (int i = 0; i < 3; ++i)
        book.Press(VK_LEFT);
    EXPECT_EQ(book.Notice(), "3 Halbtöne tiefer\nTonumfang h bis ges¹ · für Kinderstimmen tief");
}

} // namespace tirilo
