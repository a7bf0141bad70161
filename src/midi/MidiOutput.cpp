/*
 * Drives one MIDI output device: selects it by number or product name, opens and closes it, sends
 * short and long messages and steps its volume. Check records a result code and throws when it is
 * not success, while Open answers false instead. A long message is copied into a TMyMidiHdr that
 * stays in Pending while the device reads it. The device's callback posts a DoneEvent to the
 * Receiver, which has LongMessageDone free the copy on the receiver's own thread. Selecting a
 * device needs a closed port, PutEvent an open one.
 */
#include "midi/MidiOutput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <cstring>
#include <new>

namespace tirilo {

namespace {
// A device's report that it has finished a long message.
class DoneEvent : public QEvent {
public:
    // The number is registered on the first call and kept for the process, so sender and receiver
    // compare the same value. A local static is initialised thread-safely, which matters because a
    // device thread may be the first to get here.
    static QEvent::Type Kind()
    {
        static const QEvent::Type kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    explicit DoneEvent(MidiOutHeader* header) : QEvent(Kind()), Header(header) {}
    MidiOutHeader* Header;
};
} // namespace

// Lives on the UI thread; the devices' done callbacks, called on their own
// threads, post to it and touch nothing else.
class TMidiOutput::Receiver : public QObject {
public:
    explicit Receiver(TMidiOutput& owner) : Owner(owner) {}
    bool event(QEvent* e) override
    {
        // The type has to be tested before the cast, because Qt delivers other events here too;
        // those go on to QObject::event.
        if (e->type() == DoneEvent::Kind()) {
            Owner.LongMessageDone(static_cast<DoneEvent*>(e)->Header);
            return true;
        }
        return QObject::event(e);
    }

private:
    TMidiOutput& Owner;
};

TMidiOutput::TMidiOutput(IMidiOutSystem& system)
    : System(system), NotifyWindow(std::make_unique<Receiver>(*this))
{
    // Clamped before narrowing to 16 bits: a count of 70000 is stored as 65535, where a bare cast
    // would give 4464.
    NumDevices = static_cast<std::uint16_t>(std::min(System.NumDevs(), 65535u));
}

TMidiOutput::~TMidiOutput()
{
    if (Opened_) {
        try {
            Close();
        } catch (const std::exception&) {
            // A destructor cannot report; the port is closed below anyway.
        }
    }
    // Ports finish with their headers before they are gone, so what is
    // still pending afterwards is only waiting for the receiver.
    DeviceHandle.reset();
    // Goes only after the port, whose callback holds a raw pointer to it. Qt discards events still
    // posted to a destroyed QObject, so no DoneEvent can arrive for a header deleted in the loop
    // below.
    NotifyWindow.reset();
    for (TMyMidiHdr* hdr : Pending)
        delete hdr;
}

std::string TMidiOutput::ErrorText(MidiOutResult code)
{
    std::string text;
    if (System.ErrorText(code, text) && !text.empty())
        return text;
    return "Specified error number is out of range";
}

void TMidiOutput::Check(MidiOutResult result)
{
    // Stored before the throw, so the code can still be read after the exception has been caught.
    LastResult_ = result;
    if (result != MidiOutOk)
        throw EmidioutputError(ErrorText(result));
}

void TMidiOutput::SetDeviceID(int id)
{
    if (Opened_)
        throw EmidioutputError("Change to DeviceID while device was open");
    int n = static_cast<int>(System.NumDevs());
    if (id < -1 || id >= n)
        throw EmidioutputError("Invalid device ID");
    DeviceID_ = id;
    MidiOutCaps caps;
    Check(System.GetDevCaps(id, caps));
    ProductName_ = caps.ProductName;
}

void TMidiOutput::SetProductName(const std::string& name)
{
    if (Opened_)
        throw EmidioutputError("Change to ProductName while device was open");
    int n = static_cast<int>(System.NumDevs());
    int found = n;
    // Starting at -1 lets the mapper win over a numbered device of the same name. A device whose
    // caps cannot be read ends the search with an exception.
    for (int id = -1; id < n; ++id) {
        MidiOutCaps caps;
        Check(System.GetDevCaps(id, caps));
        if (caps.ProductName == name) {
            ProductName_ = name;
            found = id;
            break;
        }
    }
    if (ProductName_ != name)
        throw EmidioutputError("MIDI output Device " + name + " not installed");
    SetDeviceID(found);
}

bool TMidiOutput::Open()
{
    if (Opened_)
        return true;
    try {
        Receiver* receiver = NotifyWindow.get();
        std::unique_ptr<IMidiOutPort> port;
        // Assigned directly rather than through Check, so a refusal comes back as false with its
        // code kept. The port stays in a local until success is certain, leaving DeviceHandle
        // empty on failure.
        LastResult_ = System.Open(
            DeviceID_,
            [receiver](MidiOutHeader* header) { QCoreApplication::postEvent(receiver, new DoneEvent(header)); },
            port);
        if (LastResult_ != MidiOutOk || !port)
            return false;
        DeviceHandle = std::move(port);
        Opened_ = true;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TMidiOutput::Close()
{
    if (!Opened_)
        return false;
    // Throws on failure before the handle and flag are touched, so the port still counts as open
    // and Close can be called again.
    Check(DeviceHandle->Close());
    DeviceHandle.reset();
    Opened_ = false;
    return true;
}

void TMidiOutput::PutEvent(const TMyMidiEvent& event)
{
    if (!Opened_)
        throw EmidioutputError("MIDI Output device not open");
    if (!event.LongData)
        PutShort(event.Status, event.Data1, event.Data2);
    else
        PutLong(event.LongData.get(), event.LongLength);
}

void TMidiOutput::PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    if (!DeviceHandle)
        Check(MidiOutErrInvalidHandle);
    // Packs the bytes with the status lowest: 0x90, 60 and 100 become 0x643C90.
    Check(DeviceHandle->ShortMsg(status + data1 * 256u + data2 * 65536u));
}

void TMidiOutput::PutLong(const std::uint8_t* data, std::uint16_t length)
{
    if (!DeviceHandle)
        Check(MidiOutErrInvalidHandle);
    if (length == 0 || data == nullptr)
        Check(MidiOutErrInvalidParam);
    TMyMidiHdr* hdr = nullptr;
    try {
        hdr = new TMyMidiHdr(length);
    } catch (const std::bad_alloc&) {
        Check(MidiOutErrNoMemory);
    }
    std::memcpy(hdr->Buffer, data, length);
    hdr->Header->User = reinterpret_cast<std::uintptr_t>(hdr);
    // The device never reports a message done that it refused, so such a
    // header is released here.
    MidiOutResult r = DeviceHandle->PrepareHeader(*hdr->Header);
    if (r != MidiOutOk) {
        delete hdr;
        Check(r);
    }
    // Entered before sending, since the device may finish before LongMsg returns and
    // LongMessageDone ignores a header it does not find here.
    Pending.insert(hdr);
    r = DeviceHandle->LongMsg(*hdr->Header);
    if (r != MidiOutOk) {
        DeviceHandle->UnprepareHeader(*hdr->Header);
        Pending.erase(hdr);
        delete hdr;
        Check(r);
    }
    LastResult_ = r;
}

void TMidiOutput::LongMessageDone(MidiOutHeader* header)
{
    // Looked up among our own headers rather than trusting the address, so
    // a stray report cannot free anything.
    auto it = std::find_if(Pending.begin(), Pending.end(), [header](TMyMidiHdr* h) { return h->Header == header; });
    if (it == Pending.end())
        return;
    TMyMidiHdr* hdr = *it;
    Pending.erase(it);
    // A report can still be waiting in the event queue when the port has been closed; the header
    // is then freed without unpreparing it.
    if (DeviceHandle)
        DeviceHandle->UnprepareHeader(*header);
    delete hdr;
    if (Onmidioutput)
        Onmidioutput(this);
}

void TMidiOutput::StepVolume(std::uint16_t leftStep, std::uint16_t rightStep, bool up)
{
    std::uint32_t volume = 0;
    // A volume that cannot be read is not written either.
    Check(System.GetVolume(DeviceID_, volume));
    std::uint32_t left = volume & 0xFFFFu;
    std::uint32_t right = volume >> 16;
    std::uint32_t ls = leftStep, rs = rightStep;
    if (up) {
        if (left == 0xFFFFu && right == 0xFFFFu)
            return;
        // The step is cut to the room left, so the sum cannot spill into the other channel's half:
        // 65000 with a step of 1000 rises by 535 to 65535.
        left += std::min(ls, 0xFFFFu - left);
        right += std::min(rs, 0xFFFFu - right);
    } else {
        if (left == 0 && right == 0)
            return;
        left -= std::min(ls, left);
        right -= std::min(rs, right);
    }
    Check(System.SetVolume(DeviceID_, left | (right << 16)));
}

} // namespace tirilo
