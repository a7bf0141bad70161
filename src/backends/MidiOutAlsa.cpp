/*
 * Offers the sequencer ports of other clients as numbered MIDI outputs and delivers messages to
 * them. NumDevs fills the table of ports, and the device numbers taken by the other calls are
 * indexes into it, so it has to run before them. Each opened Port turns packed messages into
 * sequencer events and passes them to the owner's Send, which uses the one sequencer handle and
 * source port they share. The owner must therefore outlive its Ports.
 */
#include "backends/MidiOutAlsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>

namespace tirilo {

namespace {

// ALSA writes its own diagnostics to stderr; our result codes carry what
// matters.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Bytes of a short message by its status byte, 0 for none we send.
int ShortLength(int status)
{
    // Tested before the mask below: 0xF8 & 0xF0 is 0xF0, so a clock byte would otherwise end in
    // the inner switch and count as not sent.
    if (status >= 0xF8)
        return 1; // real-time
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 2;
    case 0xF0:
        switch (status) {
        case 0xF1:
        case 0xF3: return 2;
        case 0xF2: return 3;
        case 0xF6: return 1;
        default: return 0; // system exclusive goes as a long message
        }
    default: return 3;
    }
}

} // namespace

class TMidiOutAlsa::Port : public IMidiOutPort {
public:
    Port(TMidiOutAlsa& owner, int client, int port, MidiOutDoneCallback done)
        : owner_(owner), client_(client), portNo_(port), done_(std::move(done))
    {
        // On failure encoder_ stays null, which ShortMsg reports as lack of memory.
        snd_midi_event_new(16, &encoder_);
    }
    ~Port() override
    {
        if (encoder_)
            snd_midi_event_free(encoder_);
    }

    MidiOutResult Close() override
    {
        if (closed_)
            return MidiOutErrInvalidHandle;
        closed_ = true;
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override
    {
        if (closed_)
            return MidiOutErrInvalidHandle;
        if (!encoder_)
            return MidiOutErrNoMemory;
        // The status sits in the lowest byte: 0x007F3C90 gives 90 3C 7F.
        std::uint8_t bytes[3] = {std::uint8_t(message), std::uint8_t(message >> 8), std::uint8_t(message >> 16)};
        int length;
        if (bytes[0] >= 0x80) {
            length = ShortLength(bytes[0]);
            if (length == 0)
                return MidiOutOk;
        } else {
            length = 2; // running status: the encoder knows how many it needs
        }
        for (int i = 0; i < length; ++i) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            // The encoder gives 1 once a byte completes an event. Under a running status of 0xC0
            // the first data byte does so, and returning here leaves the second unused; under 0x90
            // both are needed.
            if (snd_midi_event_encode_byte(encoder_, bytes[i], &ev) == 1)
                return owner_.Send(client_, portNo_, &ev);
        }
        // Reached when the bytes complete no event, such as data bytes before any status; they
        // count as accepted.
        return MidiOutOk;
    }

    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (closed_)
            return MidiOutErrInvalidHandle;
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // The event only points at the caller's bytes, which must stay in place until Send
        // returns.
        snd_seq_ev_set_sysex(&ev, header.BufferLength, header.Data);
        MidiOutResult r = owner_.Send(client_, portNo_, &ev);
        if (r != MidiOutOk) {
            // A failed send takes the header out of the queue again and skips FinishLongMsg, the
            // one call given done_.
            header.Flags &= ~std::uint32_t(MidiHeaderInQueue);
            return r;
        }
        // Direct delivery: the sequencer has copied the bytes.
        FinishLongMsg(header, done_);
        return MidiOutOk;
    }

private:
    TMidiOutAlsa& owner_;
    int client_;
    int portNo_;
    MidiOutDoneCallback done_;
    snd_midi_event_t* encoder_ = nullptr; // keeps the running status
    bool closed_ = false;
};

TMidiOutAlsa::TMidiOutAlsa()
{
    snd_lib_error_set_handler(QuietAlsa);
    // Non-blocking, so that a stuck receiver can never hang the songbook.
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
        // With seq_ null, NumDevs finds no devices, and ownPort_ stays -1.
        seq_ = nullptr;
        return;
    }
    snd_seq_set_client_name(seq_, "Tirilo");
    ownPort_ = snd_seq_create_simple_port(seq_, "Tirilo output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

TMidiOutAlsa::~TMidiOutAlsa()
{
    if (seq_)
        snd_seq_close(seq_);
}

std::string TMidiOutAlsa::StableName(const std::string& name)
{
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] == '(') {
            std::size_t j = i + 1;
            bool digits = false;
            while (j < name.size() && (std::isdigit(static_cast<unsigned char>(name[j])) || name[j] == ':')) {
                // At least one digit is required, so "(4711)" and "(128:0)" are dropped while
                // "(:)" and "(USB 2)" stay.
                digits = digits || name[j] != ':';
                ++j;
            }
            if (digits && j < name.size() && name[j] == ')') {
                // Trimming before the bracket is skipped keeps single spacing: "Synth (4711) A"
                // becomes "Synth A".
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
                i = j + 1;
                continue;
            }
        }
        out += name[i++];
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

unsigned TMidiOutAlsa::NumDevs()
{
    // Emptied even without a sequencer, so that every device number then fails the range checks.
    ports_.clear();
    if (!seq_)
        return 0;
    int own = snd_seq_client_id(seq_);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // -1 starts the query before client 0; the port query below starts over in the same way for
    // each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        int c = snd_seq_client_info_get_client(client);
        // The system client holds only the timer and the announcements.
        if (c == own || c == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, c);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            const unsigned need = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            if ((caps & need) != need || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            std::string name = StableName(snd_seq_client_info_get_name(client));
            std::string portName = StableName(snd_seq_port_info_get_name(port));
            ports_.push_back({c, snd_seq_port_info_get_port(port), name + ": " + portName});
        }
    }
    return static_cast<unsigned>(ports_.size());
}

MidiOutResult TMidiOutAlsa::GetDevCaps(int device, MidiOutCaps& caps)
{
    if (device < 0 || device >= static_cast<int>(ports_.size()))
        return MidiOutErrBadDeviceId;
    caps.ProductName = ports_[device].Name;
    return MidiOutOk;
}

bool TMidiOutAlsa::Exists(int client, int port)
{
    snd_seq_port_info_t* info;
    snd_seq_port_info_alloca(&info);
    // Needs an open seq_: callers get here with an address from ports_, which is filled only when
    // there is one.
    return snd_seq_get_any_port_info(seq_, client, port, info) >= 0;
}

MidiOutResult TMidiOutAlsa::Send(int client, int port, void* event)
{
    auto* ev = static_cast<snd_seq_event_t*>(event);
    snd_seq_ev_set_source(ev, ownPort_);
    snd_seq_ev_set_dest(ev, client, port);
    // Direct delivery bypasses the sequencer's queues and needs no subscription to the port.
    snd_seq_ev_set_direct(ev);
    int err = snd_seq_event_output_direct(seq_, ev);
    if (err >= 0)
        return MidiOutOk;
    // A port that still exists, for instance one whose receiver is full, gives a write failure;
    // only a vanished one counts as gone.
    return Exists(client, port) ? MidiOutErrWriteFailed : MidiOutErrDeviceGone;
}

MidiOutResult TMidiOutAlsa::Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port)
{
    if (device < 0 || device >= static_cast<int>(ports_.size()))
        return MidiOutErrBadDeviceId;
    if (ownPort_ < 0)
        return MidiOutErrNoDriver;
    const Address& a = ports_[device];
    if (!Exists(a.Client, a.Port))
        return MidiOutErrDeviceGone;
    // The Port keeps copies of the address numbers, so a later NumDevs may rebuild the table while
    // it is open.
    port = std::make_unique<Port>(*this, a.Client, a.Port, std::move(done));
    return MidiOutOk;
}

MidiOutResult TMidiOutAlsa::GetVolume(int device, std::uint32_t& volume)
{
    if (device < 0 || device >= static_cast<int>(ports_.size()))
        return MidiOutErrBadDeviceId;
    // Looked up by address instead of device number, so the value survives a renumbering; a port
    // never set reads as full on both sides.
    auto it = volumes_.find({ports_[device].Client, ports_[device].Port});
    volume = it == volumes_.end() ? 0xFFFFFFFFu : it->second;
    return MidiOutOk;
}

MidiOutResult TMidiOutAlsa::SetVolume(int device, std::uint32_t volume)
{
    if (device < 0 || device >= static_cast<int>(ports_.size()))
        return MidiOutErrBadDeviceId;
    if (ownPort_ < 0)
        return MidiOutErrNoDriver;
    const Address& a = ports_[device];
    // Master volume is 14 bits, least significant 7 bits first.
    unsigned mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2;
    // Drops 16 bits to 14. For 0x80008000 the mean is 32768 and the value 8192, sent as 00 40;
    // full volume gives 16383, sent as 7F 7F.
    unsigned value = mean >> 2;
    std::uint8_t sysex[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, std::uint8_t(value & 0x7F), std::uint8_t(value >> 7), 0xF7};
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_sysex(&ev, sizeof sysex, sysex);
    if (MidiOutResult r = Send(a.Client, a.Port, &ev))
        return r;
    // Stored only after a successful send, so a failure leaves the previous value to be read back.
    volumes_[{a.Client, a.Port}] = volume;
    return MidiOutOk;
}

} // namespace tirilo
