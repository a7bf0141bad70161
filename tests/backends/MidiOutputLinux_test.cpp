/*
 * Drives the Linux MIDI outputs through TMidiOutput, the way a player would: pick a device by
 * number or name, open it, send messages, close it and read the result. Recording doubles stand in
 * where numbering and routing are checked, so no hardware is needed there, while the synthesizer
 * runs for real and writes WAV files into temporary folders. Those files are read after closing.
 * Failure cases expect a result code in LastResult and, for a short message, an exception as well.
 */
#include "backends/MidiOutAlsa.h"
#include "backends/MidiOutFluidSynth.h"
#include "backends/MidiOutLinux.h"
#include "midiout/MidiOutput.h"

#include "support/CoreApplication.h"
#include "support/MidiOutTestDouble.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tirilo {

namespace {

class MidiOutputLinuxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Completion of a long message is checked after QCoreApplication::processEvents, so an
        // application object has to exist before the tests run.
        EnsureCoreApplication();
    }
};

TEST_F(MidiOutputLinuxTest, AlsaNamesDropNumbersThatChange)
{
    // A bracketed group goes only when it holds numbers, and a space goes with it: "Keyboard
    // (20:0) MIDI 1" keeps a single space. Words in brackets and a bracket never closed stay, and
    // a name that is nothing but a number becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"FLUID Synth (4711)", "FLUID Synth"},
        {"Keyboard (20:0) MIDI 1", "Keyboard MIDI 1"},
        {"Midi Through Port-0", "Midi Through Port-0"},
        {"Synth (left)", "Synth (left)"},
        {"(12)", ""},
        {"Open (", "Open ("},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(TMidiOutAlsa::StableName(in), out) << in;
}

TEST_F(MidiOutputLinuxTest, DevicesOfSeveralSystemsAreNumberedInARow)
{
    auto first = std::make_unique<TMidiOutTestDouble>(std::vector<std::string>{"A"});
    auto second = std::make_unique<TMidiOutTestDouble>(std::vector<std::string>{"B", "C"});
    // Taken before the pointers move into the combined system, which then owns the doubles; the
    // references stay valid as long as `system` lives.
    TMidiOutTestDouble& a = *first;
    TMidiOutTestDouble& b = *second;
    std::vector<std::unique_ptr<IMidiOutSystem>> parts;
    parts.push_back(std::move(first));
    parts.push_back(std::move(second));
    TMidiOutSystems system(std::move(parts));

    TMidiOutput out(system);
    ASSERT_EQ(out.NumDevices, 3);
    std::vector<std::string> names;
    // Number -1 is the mapper, so three devices give four names, from -1 to 2.
    for (int id = -1; id < 3; ++id) {
        out.SetDeviceID(id);
        names.push_back(out.ProductName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{MidiMapperName, "A", "B", "C"}));

    // Choosing by name finds "C" at overall number 2. The first system has one device, so the
    // second one must see its own number 1 (2 - 1).
    out.SetProductName("C");
    ASSERT_TRUE(out.Open());
    out.PutShort(0x90, 60, 1);
    EXPECT_TRUE(out.Close());
    // Three entries: the opening, the one message and the closing. The message is packed with its
    // status in the low byte: 0x90, 60 (0x3C) and 1 give 0x013C90.
    ASSERT_EQ(b.Log().size(), 3u);
    EXPECT_EQ(b.Log()[0].Device, 1);
    EXPECT_EQ(b.ShortMessages(), std::vector<std::uint32_t>{0x013C90});

    // The mapper plays through device 0, volume included.
    out.SetDeviceID(-1);
    ASSERT_TRUE(out.Open());
    EXPECT_EQ(a.OpenPorts(), 1);
    EXPECT_TRUE(out.Close());
    // Starting from silence makes the sum exact: left 100 lands in the low 16 bits, right 200 in
    // the high 16.
    a.Volumes[0] = 0;
    out.StepVolume(100, 200, true);
    EXPECT_EQ(a.Volumes[0], 100u | (200u << 16));

    // Valid numbers here run from -1 to 2, so these are the first ones outside at either end.
    std::unique_ptr<IMidiOutPort> port;
    EXPECT_EQ(system.Open(3, nullptr, port), MidiOutErrBadDeviceId);
    EXPECT_EQ(system.Open(-2, nullptr, port), MidiOutErrBadDeviceId);
}

TEST_F(MidiOutputLinuxTest, LinuxDevicesListTheSynthesizerFirst)
{
    // Whatever the machine has in ALSA ports, listing neither fails nor hangs.
    auto system = CreateLinuxMidiOutSystem("");
    TMidiOutput out(*system);
    // Holds on a machine without ALSA ports too: the synthesizer alone makes one device, and the
    // loop below then has nothing to check.
    ASSERT_GE(out.NumDevices, 1);
    out.SetDeviceID(0);
    EXPECT_EQ(out.ProductName(), TMidiOutFluidSynth::Name);
    for (int id = 1; id < out.NumDevices; ++id) {
        out.SetDeviceID(id);
        EXPECT_FALSE(out.ProductName().empty());
    }
}

// Reads a little-endian field of a WAV header.
std::uint32_t Field(const QByteArray& b, int at, int size)
{
    // Goes from the highest byte down, so 44 AC is read as 0xAC, then 0xAC44 (44100). The cast to
    // unsigned keeps a byte of 0x80 or more from filling the upper bits with ones where char is
    // signed.
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

TEST_F(MidiOutputLinuxTest, SynthesizerRecordsIntoAWavFile)
{
    if (!QFile::exists(TMidiOutFluidSynth::DefaultSoundFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    QTemporaryDir dir;
    std::string wav = dir.filePath("song.wav").toStdString();
    TMidiOutFluidSynth system(TMidiOutFluidSynth::DefaultSoundFont, wav);
    TMidiOutput out(system);
    int done = 0;
    out.Onmidioutput = [&](TMidiOutput*) { ++done; };
    ASSERT_TRUE(out.Open());

    // One synthesizer, one user at a time.
    std::unique_ptr<IMidiOutPort> second;
    EXPECT_EQ(system.Open(0, nullptr, second), MidiOutErrAllocated);

    const std::uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    out.PutLong(gmOn, sizeof gmOn);
    out.PutShort(0xC0, 19, 0);
    out.PutShort(0x90, 60, 100);
    out.StepVolume(2000, 2000, false);
    std::uint32_t volume = 0;
    ASSERT_EQ(system.GetVolume(0, volume), MidiOutOk);
    // Multiplying by 0x10001 puts 2000 into both 16-bit halves, so one subtraction lowers left and
    // right alike.
    EXPECT_EQ(volume, TMidiOutFluidSynth::StartVolume - 2000u * 0x10001u);
    // The callback is counted after the event loop has run; one long message must give exactly one
    // call and leave none pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(out.PendingLongMessages(), 0u);
    EXPECT_TRUE(out.Close());

    QFile file(QString::fromStdString(wav));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both length fields must match the finished file: the RIFF length leaves out the first 8
    // bytes, the data length the whole 44-byte header.
    QByteArray b = file.readAll();
    ASSERT_GE(b.size(), 44);
    EXPECT_EQ(b.left(4), "RIFF");
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Field(b, 4, 4), static_cast<std::uint32_t>(b.size() - 8));
    EXPECT_EQ(Field(b, 22, 2), 2u);     // channels
    EXPECT_EQ(Field(b, 24, 4), 44100u); // frames per second
    EXPECT_EQ(Field(b, 34, 2), 16u);    // bits per sample
    EXPECT_EQ(b.mid(36, 4), "data");
    EXPECT_EQ(Field(b, 40, 4), static_cast<std::uint32_t>(b.size() - 44));

    // The synthesizer can be opened again after closing.
    ASSERT_TRUE(out.Open());
    EXPECT_TRUE(out.Close());
}

TEST_F(MidiOutputLinuxTest, SynthesizerThatCannotStartDoesNotOpen)
{
    QTemporaryDir dir;
    struct Case {
        std::string soundFont, wav;
        MidiOutResult result;
    };
    const Case cases[] = {
        {dir.filePath("missing.sf2").toStdString(), "", MidiOutErrNoSoundFont},
        {TMidiOutFluidSynth::DefaultSoundFont, dir.filePath("no/such/folder/x.wav").toStdString(),
         MidiOutErrWriteFailed},
    };
    for (const Case& c : cases) {
        // Asked per case, because the missing sound font can be tested on any machine; only the
        // unwritable WAV path needs a real font to get that far.
        if (c.result != MidiOutErrNoSoundFont && !QFile::exists(TMidiOutFluidSynth::DefaultSoundFont))
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
        TMidiOutFluidSynth system(c.soundFont, c.wav);
        TMidiOutput out(system);
        EXPECT_FALSE(out.Open());
        EXPECT_FALSE(out.Opened());
        EXPECT_EQ(out.LastResult(), c.result);
    }
}


// A file that starts like a sound font and is none: refused at Open, or,
// when the synthesizer loads later, by the first message that needs it;
// nothing crashes and the device still closes.
TEST_F(MidiOutputLinuxTest, DamagedSoundFontFailsAtOpenOrAtTheFirstMessage)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("damaged.sf2").toStdString();
    {
        // The block closes the file, so its bytes are on disk before a synthesizer reads them.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length 16 is given explicitly because the text contains zero bytes, at which a plain
        // C string would end.
        f.write(QByteArray("RIFF\x10\0\0\0sfbkLIST", 16) + QByteArray(64, '\x7f'));
    }
    const std::string wav = dir.filePath("out.wav").toStdString();
    {
        TMidiOutFluidSynth system(path, wav);
        TMidiOutput out(system);
        EXPECT_FALSE(out.Open());
        EXPECT_EQ(out.LastResult(), MidiOutErrNoSoundFont);
    }
    // With the third argument true the font loads after opening, so the same damaged file now lets
    // Open succeed and the error shows up later.
    TMidiOutFluidSynth system(path, wav, true);
    TMidiOutput out(system);
    ASSERT_TRUE(out.Open());
    const std::uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    out.PutLong(gmOn, sizeof gmOn); // waits for the load, which fails
    EXPECT_THROW(out.PutShort(0x90, 60, 100), EmidioutputError);
    EXPECT_EQ(out.LastResult(), MidiOutErrNoSoundFont);
    EXPECT_TRUE(out.Close());
}

} // namespace

} // namespace tirilo
