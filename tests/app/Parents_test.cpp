// The grown-ups' controls: their texts, the remembered settings, the keys
// on the song page with their notice and markers, and the "Für Eltern" panel.
#include "AppTest.h"

#include "app/ParentsControls.h"
#include "app/SongSettings.h"
#include "app/TTirilo.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"

#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>

namespace tirilo {

namespace {

const TRegRoot HKLM = TRegRoot::LocalMachine;
constexpr const char* Key = "Software\\Fennek";

struct Book : TServiceDoubles {
    std::unique_ptr<TTirilo> form;
    explicit Book(TMemorySettingsStore* shared = nullptr) : store(shared ? *shared : settings) {}
    TMemorySettingsStore& store;

    TTirilo& Start()
    {
        form = std::make_unique<TTirilo>(TTiriloServices{midi, store, screen, dialogs, nullptr, [] {}, timer, clock,
                                                         priority, versePause, tempFiles});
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
    std::string PanelText(const char* name) const
    {
        return form->ParentsPanel->Layout.Label(name)->text().toStdString();
    }
};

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
    EXPECT_EQ(VolumeNotice(0x99999999), "Lautstärke 60 %");
    EXPECT_EQ(MarkersText({}), "");
    EXPECT_EQ(MarkersText({.Key = -2, .TempoPercent = 80, .Melody = false, .Repeat = true}),
              "Tonart −2  ·  Tempo 80 %  ·  ohne Melodie  ·  noch einmal");
}

TEST(ParentsKeys, CommandsStepWithinTheirRanges)
{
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
    EXPECT_EQ(CommandedPlayback(TKeyCommand::Louder, {}), std::nullopt);
    // The volume stops at an audible minimum, never at silence.
    EXPECT_EQ(SteppedVolume(0x40004000, false), 0x40004000u - 2000 * 0x10001u);
    EXPECT_EQ(SteppedVolume(TSongSettings::MinVolume * 0x10001u, false), TSongSettings::MinVolume * 0x10001u);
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
    EXPECT_EQ(settings.Set(1, chosen), "");
    EXPECT_EQ(settings.Set(2, {.TempoPercent = 130}), "");
    EXPECT_EQ(TSongSettings(store).For(1), chosen);
    EXPECT_EQ(TSongSettings(store).For(2), TPlaybackSettings{.TempoPercent = 130});
    EXPECT_EQ(store.Value(HKLM, Key, "lied1_tonart")->Number, static_cast<std::uint32_t>(-3));

    // Values out of range, or of another type, are not obeyed.
    store.Put(HKLM, Key, "lied3_tonart", Number(40));
    store.Put(HKLM, Key, "lied3_tempo", Number(-5));
    store.Put(HKLM, Key, "lied3_melodie", {TRegDataType::String, "aus", 0});
    EXPECT_EQ(settings.For(3), (TPlaybackSettings{.Key = 7, .TempoPercent = 50}));
    store.Put(HKLM, Key, "lautstaerke", Number(3));
    EXPECT_EQ(settings.Volume(), TSongSettings::MinVolume * 0x10001u);

    // Back to the song's own: its values go; the device's setting stays.
    store.Put(HKLM, Key, "miditreiber", {TRegDataType::String, "A", 0});
    EXPECT_EQ(settings.Set(1, {}), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied1_tonart"), nullptr);
    EXPECT_EQ(settings.For(2).TempoPercent, 130);
    EXPECT_EQ(settings.ResetAll(), "");
    EXPECT_EQ(store.Value(HKLM, Key, "lied2_tempo"), nullptr);
    EXPECT_NE(store.Value(HKLM, Key, "miditreiber"), nullptr);
    EXPECT_NE(store.Value(HKLM, Key, "lautstaerke"), nullptr);
}

TEST(SongSettings, UnreadableSettingsGiveDefaultsAndAreNeverWritten)
{
    TMemorySettingsStore store;
    TSongSettings settings(store);
    settings.Set(1, {.Key = 2});
    store.FailLoad = true;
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
    TSongSettings next(store);
    EXPECT_EQ(next.For(1).Key, 2);
    store.ReadOnly = true;
    EXPECT_NE(next.Set(1, {}), "");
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
        for (int i = 0; i < 10; ++i)
            book.form->FormKeyDown(VK_SUBTRACT, ssAlt);
        EXPECT_EQ(book.midi.Volumes[0], TSongSettings::MinVolume * 0x10001u);
        EXPECT_EQ(book.Notice(), "Lautstärke 10 %");
        book.form->FormKeyDown(VK_OEM_PLUS, ssAlt | ssShift); // Alt+Shift+= on a US keyboard
        EXPECT_EQ(book.Notice(), "Lautstärke 13 %");
    }
    Book again(&store);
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
        EXPECT_EQ(book.Notice(), "Rote Silbe +40 ms");
        EXPECT_DOUBLE_EQ(book.form->MidiOutput1.OutputDelayMs(), 40.0);
        EXPECT_DOUBLE_EQ(book.form->Song->OutputDelayMs(), 40.0);
        // The song's settings are not touched.
        EXPECT_EQ(book.Markers(), "");
        book.form->FormKeyDown(VK_OEM_COMMA, ssAlt);
        EXPECT_EQ(book.Notice(), "Rote Silbe +30 ms");

        book.form->FormKeyDown(VK_T, ssAlt); // the other device: its own, none yet
        EXPECT_DOUBLE_EQ(book.form->MidiOutput1.OffsetMs, 0.0);
        book.form->FormKeyDown(VK_OEM_COMMA, ssAlt);
        EXPECT_EQ(book.Notice(), "Rote Silbe +0 ms");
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

TEST(ParentsPanel, ThirdLinkOpensThePanelWithTheSongUnderThePointer)
{
    Book book;
    book.Start();
    TPages& pages = book.form->Pages;
    ASSERT_NE(pages.MyLabel21, nullptr);
    EXPECT_EQ(pages.MyLabel21->text(), "Für Eltern");
    EXPECT_EQ(pages.MyLabel21->geometry().right(), pages.MyLabel20->geometry().right());
    EXPECT_GT(pages.MyLabel21->geometry().top(), pages.MyLabel20->geometry().top());
    EXPECT_EQ(pages.ElternPanel->geometry(), pages.HilfePanel->geometry());

    book.form->mousedrueber(pages.Title(3));
    book.form->mousedrueber(pages.MyLabel21);
    EXPECT_FALSE(pages.ElternPanel->isHidden());
    EXPECT_EQ(book.PanelText("ElternLied"), "Backe backe Kuchen");
    EXPECT_EQ(book.PanelText("ElternGeraet"), "Synth");
    EXPECT_EQ(book.PanelText("ElternTonartWert"), "wie im Lied");
    EXPECT_EQ(book.PanelText("ElternSilbeWert"), "+0 ms");
    auto* later = book.form->ParentsPanel->Layout.HoverLabel("ElternSilbePlus");
    later->OnClick(later);
    EXPECT_EQ(book.PanelText("ElternSilbeWert"), "+10 ms");
    EXPECT_EQ(book.form->SongSettings.OffsetMs("Synth"), 10);

    // A click on "+" of the key: remembered for song 3 and shown.
    auto* plus = book.form->ParentsPanel->Layout.HoverLabel("ElternTonartPlus");
    plus->OnClick(plus);
    auto* melody = book.form->ParentsPanel->Layout.HoverLabel("ElternMelodie");
    melody->OnClick(melody);
    EXPECT_EQ(book.PanelText("ElternTonartWert"), "+1");
    EXPECT_EQ(book.PanelText("ElternMelodie"), "aus");
    EXPECT_EQ(book.form->SongSettings.For(3), (TPlaybackSettings{.Key = 1, .Melody = false}));
    auto* reset = book.form->ParentsPanel->Layout.HoverLabel("ElternZuruecksetzen");
    reset->OnClick(reset);
    EXPECT_EQ(book.form->SongSettings.For(3), TPlaybackSettings{});
    EXPECT_EQ(book.PanelText("ElternMelodie"), "an");

    // A title hides the panel again; help and about hide it too.
    book.form->mousedrueber(pages.MyLabel20);
    EXPECT_TRUE(pages.ElternPanel->isHidden());
}

TEST(ParentsPanel, EveryRowFitsThePanelWithoutOverlapAlsoWithTheLongestTitle)
{
    // Measured in the face the program registers (FreeSans, fonts-freefont-ttf).
    ASSERT_EQ(RegisterSongbookFonts(), SongbookFace);
    Book book;
    book.Start();
    TPages& pages = book.form->Pages;
    book.form->mousedrueber(pages.Title(19)); // "Weißt du, wieviel Sternlein stehen"
    book.form->mousedrueber(pages.MyLabel21);
    ASSERT_EQ(book.PanelText("ElternLied"), "Weißt du, wieviel Sternlein stehen");
    EXPECT_EQ(book.PanelText("ElternLiedblatt"), "Liedblatt drucken …");
    EXPECT_EQ(book.PanelText("ElternLiederheft"), "Liederheft drucken …");
    const QList<QLabel*> rows = pages.ElternPanel->findChildren<QLabel*>();
    ASSERT_GE(rows.size(), 20);
    for (const QLabel* row : rows) {
        const std::string name = row->objectName().toStdString();
        EXPECT_TRUE(pages.ElternPanel->rect().contains(row->geometry())) << name;
        EXPECT_LE(QFontMetrics(row->font()).horizontalAdvance(row->text()), row->width()) << name;
        for (const QLabel* other : rows) {
            if (other != row) {
                EXPECT_FALSE(row->geometry().intersects(other->geometry()))
                    << name << " and " << other->objectName().toStdString();
            }
        }
    }
}

} // namespace tirilo
