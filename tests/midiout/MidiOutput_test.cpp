/*
 * Drives a TMidiOutput against a scripted device system, so that ports, errors and messages can be
 * provoked and read back without MIDI hardware. A test arms a failure or a device state in the
 * double, calls the output, and then compares the exception text, the last result code and the
 * double's log. The output carries a device number, an open state and the long messages still held
 * by the device. Done reports for those arrive through the Qt event queue, so the tests that count
 * them pump it first.
 */
#include "midiout/MidiOutput.h"

#include "support/CoreApplication.h"
#include "support/MidiOutTestDouble.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

namespace tirilo {

namespace {

using Rec = TMidiOutTestDouble::Record;

// The done reports travel through the Qt event queue of this thread.
class MidiOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
    }

    // Two devices, numbered 0 and 1. gtest builds a new fixture for each test, so armed failures
    // and log entries do not carry over. As a member it also outlives the TMidiOutput in the test
    // body, which still closes its port here when destroyed.
    TMidiOutTestDouble System{{"Synth A", "Port B"}};
};

// Turns the raised error into its text, so one comparison checks both that the call failed and
// why. An exception of another type is not caught and fails the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EmidioutputError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(MidiOutputTest, DeviceIdAcceptsMapperAndDevicesOnly)
{
    TMidiOutput out(System);
    EXPECT_EQ(out.NumDevices, 2);
    for (int id : {-1, 0, 1}) {
        out.SetDeviceID(id);
        EXPECT_EQ(out.DeviceID(), id);
    }
    EXPECT_EQ(out.ProductName(), "Port B");
    out.SetDeviceID(-1);
    EXPECT_EQ(out.ProductName(), MidiMapperName);
    // One past each end of the accepted range, -1 to 1 with two devices. A refused number leaves
    // the previous -1 in place.
    for (int id : {2, -2}) {
        EXPECT_EQ(ErrorOf([&] { out.SetDeviceID(id); }), "Invalid device ID");
        EXPECT_EQ(out.DeviceID(), -1);
    }
    // A device that cannot report its name: the number changes, the name stays.
    System.Fail.Caps = {MidiOutErrNoMemory, 1};
    EXPECT_EQ(ErrorOf([&] { out.SetDeviceID(1); }), MidiOutErrorText(MidiOutErrNoMemory));
    EXPECT_EQ(out.DeviceID(), 1);
    EXPECT_EQ(out.ProductName(), MidiMapperName);
    EXPECT_EQ(out.LastResult(), MidiOutErrNoMemory);
}

TEST_F(MidiOutputTest, ProductNameSelectsFirstDeviceOfThatName)
{
    System.Names = {"Same", "Other", "Same"};
    TMidiOutput out(System);
    // Device 2 already bears the name, yet selecting by name moves to 0: the search gives no
    // preference to the current device.
    out.SetDeviceID(2);
    out.SetProductName("Same");
    EXPECT_EQ(out.DeviceID(), 0);
    out.SetProductName(MidiMapperName);
    EXPECT_EQ(out.DeviceID(), -1);
    // Case counts.
    EXPECT_EQ(ErrorOf([&] { out.SetProductName("other"); }), "MIDI output Device other not installed");
    EXPECT_EQ(ErrorOf([&] { out.SetProductName(""); }), "MIDI output Device  not installed");
    EXPECT_EQ(out.DeviceID(), -1);
    EXPECT_EQ(out.ProductName(), MidiMapperName);
    // The mapper wins over a device of the same name.
    System.MapperName = "Other";
    out.SetProductName("Other");
    EXPECT_EQ(out.DeviceID(), -1);
    // A device that cannot report its name stops the search with its error.
    System.Fail.Caps = {MidiOutErrUnspecified, 0};
    EXPECT_EQ(ErrorOf([&] { out.SetProductName("Same"); }), MidiOutErrorText(MidiOutErrUnspecified));
}

TEST_F(MidiOutputTest, OpenAndCloseFollowTheStates)
{
    TMidiOutput out(System);
    TMyMidiEvent noteOn(0x90, 60, 100);
    // Closing an output that was never opened is no error: it returns false and does not reach the
    // device.
    EXPECT_FALSE(out.Close());
    EXPECT_TRUE(System.Log().empty());
    EXPECT_EQ(ErrorOf([&] { out.PutEvent(noteOn); }), "MIDI Output device not open");
    // PutShort does not check the state; the closed device refuses it.
    EXPECT_EQ(ErrorOf([&] { out.PutShort(0x90, 60, 100); }), MidiOutErrorText(MidiOutErrInvalidHandle));

    out.SetDeviceID(1);
    ASSERT_TRUE(out.Open());
    EXPECT_TRUE(out.Opened());
    EXPECT_TRUE(out.Open()); // already open: no second port
    EXPECT_EQ(System.OpenPorts(), 1);
    EXPECT_EQ(ErrorOf([&] { out.SetDeviceID(0); }), "Change to DeviceID while device was open");
    EXPECT_EQ(ErrorOf([&] { out.SetProductName("Synth A"); }), "Change to ProductName while device was open");
    EXPECT_EQ(out.DeviceID(), 1);
    out.PutEvent(noteOn);

    // A failed close raises and leaves the device open and usable.
    System.Fail.Close = {MidiOutErrStillPlaying};
    EXPECT_EQ(ErrorOf([&] { out.Close(); }), MidiOutErrorText(MidiOutErrStillPlaying));
    EXPECT_TRUE(out.Opened());
    out.PutEvent(noteOn);
    System.Fail.Close = {};
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.Opened());
    EXPECT_EQ(System.OpenPorts(), 0);
    out.SetDeviceID(0); // allowed again

    auto log = System.Log();
    // The open, one note before and one after the failed close, and the successful close. The
    // refused short message, the second Open and the failed close leave no entry.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].Kind, Rec::Open);
    EXPECT_EQ(log[0].Device, 1);
    EXPECT_EQ(log[1].Kind, Rec::Short);
    EXPECT_EQ(log[2].Kind, Rec::Short);
    EXPECT_EQ(log[3].Kind, Rec::Close);
}

// Open reports a device error by its return value, not by an exception, and leaves the code in
// LastResult. The output stays closed and can be opened once the cause is gone.
TEST_F(MidiOutputTest, FailedOpenOnlyReturnsFalse)
{
    TMidiOutput out(System);
    System.Fail.Open = {MidiOutErrNoDriver};
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.Opened());
    EXPECT_EQ(out.LastResult(), MidiOutErrNoDriver);
    EXPECT_FALSE(out.Close());
    System.Fail.Open = {};
    EXPECT_TRUE(out.Open());
}

TEST_F(MidiOutputTest, ShortMessagesArePackedLowByteFirst)
{
    TMidiOutput out(System);
    out.SetDeviceID(-1);
    ASSERT_TRUE(out.Open());
    // Status 176 is 0xB0 and 120 is 0x78; with the second data byte at 0 the packed word is
    // 0x0078B0, or 30896. The bytes E3, 01, 7F give 0x7F01E3.
    TMyMidiEvent allNotesOff;
    allNotesOff.Status = 176;
    allNotesOff.Data1 = 120;
    out.PutEvent(allNotesOff);
    out.PutShort(0xE3, 0x01, 0x7F);
    EXPECT_EQ(System.ShortMessages(), (std::vector<std::uint32_t>{30896, 0x7F01E3}));
    EXPECT_EQ(System.Log()[0].Device, -1);
}

// A due time reaches the device with its short message; a long message
// goes out at once, and a closed device refuses as without one.
TEST_F(MidiOutputTest, DueTimeTravelsWithShortMessagesOnly)
{
    TMidiOutput out(System);
    TMyMidiEvent noteOn(0x90, 60, 100);
    EXPECT_THROW(out.PutEvent(noteOn, 5.0), EmidioutputError);
    ASSERT_TRUE(out.Open());
    System.ClearLog();
    out.PutEvent(noteOn, 1234.5);
    out.PutEvent(noteOn);
    TMyMidiEvent sysex;
    const std::uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    sysex.SetLongData(bytes, sizeof bytes);
    out.PutEvent(sysex, 99.0);
    const auto log = System.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Value, 0x643C90u);
    EXPECT_EQ(log[0].DueMs, 1234.5);
    EXPECT_EQ(log[1].DueMs, -1);
    EXPECT_EQ(log[2].Kind, TMidiOutTestDouble::Record::Long);
}

// The song's time line reaches the open device, and a device opened later
// (another one chosen while a song plays) gets the latest one.
TEST_F(MidiOutputTest, TimelineReachesTheOpenDeviceAndOnesOpenedLater)
{
    TMidiOutput out(System);
    out.SetTimeline(100.0, 2.5);
    EXPECT_TRUE(System.Timelines().empty());
    ASSERT_TRUE(out.Open());
    out.SetTimeline(700.0, 3.0);
    ASSERT_TRUE(out.Close());
    out.SetDeviceID(1);
    ASSERT_TRUE(out.Open());
    const auto t = System.Timelines();
    // The first open passes on the remembered 100, the change while open sends 700, and opening
    // device 1 sends 700 again although SetTimeline was not called after the close.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ((std::vector<double>{t[0].StartMs, t[1].StartMs, t[2].StartMs}), (std::vector<double>{100, 700, 700}));
    EXPECT_EQ(t[2].MsPerTick, 3.0);
    EXPECT_EQ(t[2].Device, 1);
}

TEST_F(MidiOutputTest, DeviceErrorsRaiseTheirTexts)
{
    TMidiOutput out(System);
    ASSERT_TRUE(out.Open());
    System.Fail.Short = {MidiOutErrWriteFailed};
    EXPECT_EQ(ErrorOf([&] { out.PutShort(0x90, 1, 2); }), MidiOutErrorText(MidiOutErrWriteFailed));
    EXPECT_EQ(out.LastResult(), MidiOutErrWriteFailed);
    // A code without a text of its own still raises, with the general out-of-range text.
    System.Fail.Short = {999};
    EXPECT_EQ(ErrorOf([&] { out.PutShort(0x90, 1, 2); }), "Specified error number is out of range");
    System.Fail.Short = {};
    // A device that vanishes while open fails the next call with a clear error.
    System.Unplug(0);
    EXPECT_EQ(ErrorOf([&] { out.PutShort(0x90, 1, 2); }), MidiOutErrorText(MidiOutErrDeviceGone));
    // Closing succeeds even on a device that is gone, so the output gets back to the closed state;
    // the next Open then returns false and keeps the code.
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.Open());
    EXPECT_EQ(out.LastResult(), MidiOutErrDeviceGone);
}

TEST_F(MidiOutputTest, StepVolumeClampsEachChannel)
{
    struct Case {
        std::uint32_t before;
        bool up;
        bool written;
        std::uint32_t after;
    };
    // One 16-bit level per channel, l in the low half and r in the high half, each from 0 to
    // 65535.
    auto vol = [](std::uint32_t l, std::uint32_t r) { return l | (r << 16); };
    // Stepping 65000 up by 2000 stops at 65535 instead of carrying into the other channel, while
    // 40000 becomes 42000. Stepping 1500 down stops at 0. When neither channel can move, nothing
    // is written; when one can, the whole word is.
    const Case cases[] = {
        {vol(65000, 40000), true, true, vol(65535, 42000)},
        {vol(65535, 65535), true, false, 0},
        {vol(65535, 0), true, true, vol(65535, 2000)},
        {vol(1500, 30000), false, true, vol(0, 28000)},
        {vol(0, 0), false, false, 0},
        {vol(0, 1000), false, true, vol(0, 0)},
    };
    TMidiOutput out(System); // closed: the volume works on the device number
    out.SetDeviceID(1);
    for (const Case& c : cases) {
        System.ClearLog();
        System.Volumes[1] = c.before;
        out.StepVolume(2000, 2000, c.up);
        auto log = System.Log();
        if (c.written) {
            ASSERT_EQ(log.size(), 1u) << c.before;
            EXPECT_EQ(log[0].Kind, Rec::SetVolume);
            EXPECT_EQ(log[0].Device, 1);
            EXPECT_EQ(log[0].Value, c.after) << c.before;
        } else {
            EXPECT_TRUE(log.empty()) << c.before;
        }
    }
    System.Volumes[1] = vol(100, 100);
    System.Fail.SetVolume = {MidiOutErrUnspecified};
    EXPECT_EQ(ErrorOf([&] { out.StepVolume(2000, 2000, true); }), MidiOutErrorText(MidiOutErrUnspecified));
    // The write failure is still armed, so getting the text of the read failure shows that reading
    // comes first and that nothing is written once it fails.
    System.Fail.GetVolume = {MidiOutErrNoDriver};
    System.ClearLog();
    EXPECT_EQ(ErrorOf([&] { out.StepVolume(2000, 2000, true); }), MidiOutErrorText(MidiOutErrNoDriver));
    EXPECT_TRUE(System.Log().empty());
}

TEST_F(MidiOutputTest, LongMessageLivesUntilDoneReachesTheUiThread)
{
    TMidiOutput out(System);
    int done = 0;
    std::vector<std::size_t> pendingInHandler; // each released before its handler
    out.Onmidioutput = [&](TMidiOutput* sender) {
        EXPECT_EQ(sender, &out);
        pendingInHandler.push_back(out.PendingLongMessages());
        ++done;
    };
    ASSERT_TRUE(out.Open());
    // Keeps both messages with the device until FinishLongMessages; otherwise the double reports
    // them done at once.
    System.HoldLongMessages = true;
    const std::uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    TMyMidiEvent sysex;
    sysex.SetLongData(gmOn, sizeof gmOn);
    out.PutEvent(sysex);
    out.PutLong(gmOn, 3);
    EXPECT_EQ(out.PendingLongMessages(), 2u);
    auto log = System.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].Bytes, std::vector<std::uint8_t>(gmOn, gmOn + 6));
    EXPECT_EQ(log[2].Bytes, std::vector<std::uint8_t>(gmOn, gmOn + 3));

    // The device cannot close while it holds them.
    EXPECT_EQ(ErrorOf([&] { out.Close(); }), MidiOutErrorText(MidiOutErrStillPlaying));

    // The device reports on its own thread; nothing happens until the UI
    // thread handles its events.
    std::thread device([&] { System.FinishLongMessages(); });
    device.join();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(out.PendingLongMessages(), 2u);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 2);
    // Of the two messages one is still pending in the first handler call and none in the second,
    // so a handler can rely on its own message being released already.
    EXPECT_EQ(pendingInHandler, (std::vector<std::size_t>{1, 0}));
    EXPECT_TRUE(out.Close());
}

// Refusal can come at the preparation, at the sending, or for a length of 0. In each case PutLong
// raises and keeps nothing, since no done report would arrive later to release the message.
TEST_F(MidiOutputTest, RefusedLongMessageIsReleasedAtOnce)
{
    TMidiOutput out(System);
    int done = 0;
    out.Onmidioutput = [&](TMidiOutput*) { ++done; };
    ASSERT_TRUE(out.Open());
    const std::uint8_t bytes[] = {0xF0, 0x43, 0xF7};
    System.Fail.Prepare = {MidiOutErrNoMemory};
    EXPECT_EQ(ErrorOf([&] { out.PutLong(bytes, 3); }), MidiOutErrorText(MidiOutErrNoMemory));
    System.Fail.Prepare = {};
    System.Fail.Long = {MidiOutErrWriteFailed};
    EXPECT_EQ(ErrorOf([&] { out.PutLong(bytes, 3); }), MidiOutErrorText(MidiOutErrWriteFailed));
    EXPECT_EQ(ErrorOf([&] { out.PutLong(bytes, 0); }), MidiOutErrorText(MidiOutErrInvalidParam));
    EXPECT_EQ(out.PendingLongMessages(), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
}

TEST_F(MidiOutputTest, DestroyedWithReportsQueuedReleasesEverything)
{
    auto out = std::make_unique<TMidiOutput>(System);
    int done = 0;
    out->Onmidioutput = [&](TMidiOutput*) { ++done; };
    ASSERT_TRUE(out->Open());
    const std::uint8_t bytes[] = {0xF0, 0x43, 0xF7};
    out->PutLong(bytes, 3); // reported done at once, handled later
    out.reset();
    // Destruction closes the port even with a report unhandled; the queued report must then
    // neither reach the dead output nor call its handler.
    EXPECT_EQ(System.OpenPorts(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
}

} // namespace

} // namespace tirilo
