/*
 * Runs one selected MIDI output device for the UI thread, with messages sent at once or with a due
 * time. Short messages go to the port as one packed number; long ones are copied and held in
 * pending_ until the device reports them done. That report crosses from the device's thread
 * through receiver_, and LongMessageDone then releases the copy and calls Onmidioutput. A time
 * line is remembered here, so it can be set before the port is opened. Failures are mostly raised
 * by Check, while Open returns false.
 */
#include "midiout/MidiOutput.h"

#include "base/PostedReceiver.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tirilo {

TMidiOutput::TMidiOutput(IMidiOutSystem& system)
    : system_(system),
      // The devices' done callbacks, called on their own threads, only post
      // the header's address to the UI thread.
      receiver_(std::make_unique<TPostedReceiver>([this](QEvent* e) {
          // The word carries the header's address as an integer; LongMessageDone only compares it
          // until a match in pending_ shows that the header still exists.
          LongMessageDone(reinterpret_cast<MidiOutHeader*>(static_cast<TPostedReceiver::Notification*>(e)->word));
      }))
{
    // Limits the count to what 16 bits hold; 65536 devices would otherwise be stored as 0.
    NumDevices = static_cast<std::uint16_t>(std::min(system_.NumDevs(), 65535u));
}

TMidiOutput::~TMidiOutput()
{
    if (opened_) {
        try {
            Close();
        } catch (const std::exception&) {
            // A destructor cannot report; the port is closed below anyway.
        }
    }
    // Ports finish with their headers before they are gone, so what is
    // still pending afterwards is only waiting for the receiver.
    deviceHandle_.reset();
    // The port has to be gone first, as its callback posts through a raw pointer to this receiver.
    // The headers follow last, once neither port nor receiver is left to use them.
    receiver_.reset();
    for (TMyMidiHdr* hdr : pending_)
        delete hdr;
}

std::string TMidiOutput::ErrorText(MidiOutResult code)
{
    std::string text;
    // An unknown code such as 99 has no text, so the fixed sentence below stands in and the
    // exception is not left with an empty message.
    if (system_.ErrorText(code, text) && !text.empty())
        return text;
    return "Specified error number is out of range";
}

void TMidiOutput::Check(MidiOutResult result)
{
    lastResult_ = result;
    if (result != MidiOutOk)
        throw EmidioutputError(ErrorText(result));
}

void TMidiOutput::SetDeviceID(int id)
{
    if (opened_)
        throw EmidioutputError("Change to DeviceID while device was open");
    int n = static_cast<int>(system_.NumDevs());
    if (id < -1 || id >= n)
        throw EmidioutputError("Invalid device ID");
    deviceId_ = id;
    MidiOutCaps caps;
    Check(system_.GetDevCaps(id, caps));
    productName_ = caps.ProductName;
}

void TMidiOutput::SetProductName(const std::string& name)
{
    if (opened_)
        throw EmidioutputError("Change to ProductName while device was open");
    int n = static_cast<int>(system_.NumDevs());
    // One past the last valid number means not found; SetDeviceID would refuse it.
    int found = n;
    for (int id = -1; id < n; ++id) {
        MidiOutCaps caps;
        Check(system_.GetDevCaps(id, caps));
        if (caps.ProductName == name) {
            productName_ = name;
            found = id;
            break;
        }
    }
    if (productName_ != name)
        throw EmidioutputError("MIDI output Device " + name + " not installed");
    // Goes through the normal selection, which checks the number against a fresh device count and
    // reads the name from the device again.
    SetDeviceID(found);
}

bool TMidiOutput::Open()
{
    if (opened_)
        return true;
    try {
        TPostedReceiver* receiver = receiver_.get();
        std::unique_ptr<IMidiOutPort> port;
        lastResult_ = system_.Open(
            deviceId_,
            [receiver](MidiOutHeader* header) { receiver->Post(reinterpret_cast<quintptr>(header)); },
            port);
        // Success without a port also counts as failure, because opened_ promises the sending
        // methods a usable deviceHandle_.
        if (lastResult_ != MidiOutOk || !port)
            return false;
        deviceHandle_ = std::move(port);
        opened_ = true;
        // A time line given while closed reaches the new port here, before the caller can send it
        // anything.
        if (timelineSet_)
            deviceHandle_->SetTimeline(timelineStartMs_, timelineMsPerTick_);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TMidiOutput::Close()
{
    if (!opened_)
        return false;
    // A refused close throws here, leaving handle and flag unchanged. After a successful one, long
    // messages may remain in pending_ until their posted reports are handled.
    Check(deviceHandle_->Close());
    deviceHandle_.reset();
    opened_ = false;
    return true;
}

void TMidiOutput::PutEvent(const TMyMidiEvent& event)
{
    if (!opened_)
        throw EmidioutputError("MIDI Output device not open");
    if (!event.LongData)
        PutShort(event.Status, event.Data1, event.Data2);
    else
        PutLong(event.LongData.get(), event.LongLength);
}

void TMidiOutput::PutEvent(const TMyMidiEvent& event, double dueMs)
{
    if (!opened_)
        throw EmidioutputError("MIDI Output device not open");
    // The due time is passed on for short messages only; PutLong takes none, so long data is sent
    // immediately.
    if (!event.LongData)
        PutShortAt(event.Status, event.Data1, event.Data2, dueMs);
    else
        PutLong(event.LongData.get(), event.LongLength);
}

void TMidiOutput::SetTimeline(double startMs, double msPerTick)
{
    // Kept even when a port is open, so that closing and reopening hands the same values to the
    // next port. With a start of 1000 ms and 2 ms per tick, an event at tick 50 is due at 1100 ms.
    timelineSet_ = true;
    timelineStartMs_ = startMs;
    timelineMsPerTick_ = msPerTick;
    if (deviceHandle_)
        deviceHandle_->SetTimeline(startMs, msPerTick);
}

void TMidiOutput::PutShortAt(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double dueMs)
{
    // Check always throws for this code, so the null handle is never dereferenced below.
    if (!deviceHandle_)
        Check(MidiOutErrInvalidHandle);
    Check(deviceHandle_->ShortMsgAt(status + data1 * 256u + data2 * 65536u, dueMs));
}

void TMidiOutput::PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    if (!deviceHandle_)
        Check(MidiOutErrInvalidHandle);
    Check(deviceHandle_->ShortMsg(status + data1 * 256u + data2 * 65536u));
}

void TMidiOutput::PutLong(const std::uint8_t* data, std::uint16_t length)
{
    if (!deviceHandle_)
        Check(MidiOutErrInvalidHandle);
    if (length == 0 || data == nullptr)
        Check(MidiOutErrInvalidParam);
    TMyMidiHdr* hdr = nullptr;
    try {
        hdr = new TMyMidiHdr(length);
    } catch (const std::bad_alloc&) {
        // Throws, so the copy below is reached only with an allocated header.
        Check(MidiOutErrNoMemory);
    }
    std::memcpy(hdr->Buffer, data, length);
    hdr->Header->User = reinterpret_cast<std::uintptr_t>(hdr);
    // The device never reports a message done that it refused, so such a
    // header is released here.
    MidiOutResult r = deviceHandle_->PrepareHeader(*hdr->Header);
    if (r != MidiOutOk) {
        delete hdr;
        Check(r);
    }
    // Must precede LongMsg, which may call the done callback before it returns. If the device
    // refuses, the entry is taken out again before the header is deleted, so pending_ holds no
    // dangling pointer.
    pending_.insert(hdr);
    r = deviceHandle_->LongMsg(*hdr->Header);
    if (r != MidiOutOk) {
        deviceHandle_->UnprepareHeader(*hdr->Header);
        pending_.erase(hdr);
        delete hdr;
        Check(r);
    }
    lastResult_ = r;
}

void TMidiOutput::LongMessageDone(MidiOutHeader* header)
{
    // Looked up among our own headers rather than trusting the address, so
    // a stray report cannot free anything.
    auto it = std::find_if(pending_.begin(), pending_.end(), [header](TMyMidiHdr* h) { return h->Header == header; });
    if (it == pending_.end())
        return;
    TMyMidiHdr* hdr = *it;
    pending_.erase(it);
    if (deviceHandle_)
        deviceHandle_->UnprepareHeader(*header);
    delete hdr;
    // Called last, when the message has left pending_ and its memory is free, so the handler sees
    // the reduced count and may send the next long message.
    if (Onmidioutput)
        Onmidioutput(this);
}

void TMidiOutput::StepVolume(std::uint16_t leftStep, std::uint16_t rightStep, bool up)
{
    std::uint32_t volume = 0;
    // A volume that cannot be read is not written either.
    Check(system_.GetVolume(deviceId_, volume));
    std::uint32_t left = volume & 0xFFFFu;
    std::uint32_t right = volume >> 16;
    std::uint32_t ls = leftStep, rs = rightStep;
    if (up) {
        // With both channels at the limit nothing would change, so the device is not written to.
        // If only one is there, its step shrinks to 0 and the other still moves.
        if (left == 0xFFFFu && right == 0xFFFFu)
            return;
        left += std::min(ls, 0xFFFFu - left);
        right += std::min(rs, 0xFFFFu - right);
    } else {
        if (left == 0 && right == 0)
            return;
        // Unsigned values would wrap below zero, so the step is cut to what is left: 300 with a
        // step of 1000 falls by 300 to 0.
        left -= std::min(ls, left);
        right -= std::min(rs, right);
    }
    Check(system_.SetVolume(deviceId_, left | (right << 16)));
}

} // namespace tirilo
