// Whatever the far end of the lead sends: a request's reply or a command's
// acknowledgement ends with 1 or 0 and never hangs, the frame goes out as
// it stands, a failed exchange leaves the last payload alone, a good one
// leaves it zero-terminated, and the screen is as it was.
//
// Input: byte 0 picks the exchange (bit 0: 1 a command and its
// acknowledgement, 0 a request; bit 1 the request 21 or B5; bits 2..6 the
// reply length, 0 for the request's own) and how the radio ends (bit 7: 0 the
// line reports an error, as a lead pulled out does; 1 it falls silent); the
// rest is what the radio sends, one byte at a time.  Long after, Esc is
// pressed: it dismisses an error box or abandons the wait.
#include <cstdint>
#include <cstring>
#include <vector>

#include "state/allRadioData.h"
#include "fuzz_support.h"
#include "link/frames.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "pc/headless.h"
#include "shell/linkNotices.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zEventQueue.h"

namespace {

class FuzzRadio : public pc::SerialPeer {
public:
    FuzzRadio(const uint8_t* data, size_t size, bool silent) : data_(data), size_(size), silent_(silent) {}
    void from_pc(uint8_t byte, int32_t) override { heard.push_back(byte); }
    int32_t next_ready(int32_t now) override { return gone_ || (silent_ && next_ >= size_) ? -1 : now; }
    bool take(uint8_t& byte, uint8_t& status, int32_t) override {
        if (gone_) return false;
        if (next_ < size_) {
            byte = data_[next_++];
            status = 0;
        } else {
            if (silent_) return false;
            byte = 0;
            status = pc::lsr::Framing;
            gone_ = true;
        }
        return true;
    }
    std::vector<uint8_t> heard;

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
    bool silent_;
    bool gone_ = false;
};

// Whether 06 and, somewhere after it, 17 were sent.
bool acknowledges(const uint8_t* data, size_t size) {
    const void* ack = std::memchr(data, 0x06, size);
    if (!ack) return false;
    size_t from = static_cast<size_t>(static_cast<const uint8_t*>(ack) - data) + 1;
    return std::memchr(data + from, 0x17, size - from) != nullptr;
}

void put_frame(RadioLink& link, const frames::Frame& frame) {
    std::memset(link.commTransData, 0, sizeof link.commTransData);
    std::memcpy(link.commTransData, frame.data(), frame.size());
    link.gen_xsum();
}

constexpr uint8_t kOldPayload = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t mode = data[0];
    const uint8_t* line = data + 1;
    size_t line_size = size - 1;

    pc::HeadlessPc pc;
    pc::set_pc(&pc);
    RadioLink link;
    set_link(&link);
    reset_globals();
    zEQ.reset();
    set_colors(0);
    set_link_ui(&link_notices);
    bool silent = mode & 0x80;
    FuzzRadio radio(line, line_size, silent);
    pc.serial_line.attach(&radio);
    // Far beyond anything the bytes take: only a wait with nothing left to
    // come reaches it.
    pc.key(pc::key::Esc, 100000000);
    std::memset(link.eeprom_data, kOldPayload, sizeof link.eeprom_data);
    link.eeprom_data[sizeof link.eeprom_data - 1] = 0;
    uint8_t old_payload[sizeof link.eeprom_data];
    std::memcpy(old_payload, link.eeprom_data, sizeof link.eeprom_data);
    pc::Video before = pc.video;

    bool ack = mode & 1;
    int len = 0;
    if (ack) {
        put_frame(link, frames::signalling_off());
    } else if (mode & 2) {
        put_frame(link, frames::serial_request());
        len = frames::kSerialReply;
    } else {
        put_frame(link, frames::hello());
        len = frames::kHelloReply;
    }
    int len_bits = (mode >> 2) & 0x1F;
    if (!ack && len_bits != 0) len = 4 + len_bits % 17;
    std::vector<uint8_t> frame(link.commTransData, link.commTransData + link.commTransData[2] + 3);

    Outcome outcome = Outcome::kNotTaken;
    try {
        outcome = ack ? link.sendAck() : link.sendReceive(len);
    } catch (const pc::ScriptExhausted&) {
        fuzz::check(false, "the exchange waits for ever");
    }
    // Outside a session and with the line there, an exchange is taken, not
    // taken (shown), or given up with Esc.
    fuzz::check(outcome == Outcome::kAcknowledged || outcome == Outcome::kNotTaken || outcome == Outcome::kAbandoned,
                "an outcome no such exchange has");
    int result = outcome == Outcome::kAcknowledged ? 1 : 0;
    // A failure is shown (the error box took the key) or was Esc; success takes no key.
    fuzz::check(pc.script_left() == (result == 1 ? 1u : 0u), "a failure not shown, or a success that waited");
    fuzz::check(outcome != Outcome::kAbandoned || silent, "abandoned though nobody pressed Esc in time");
    fuzz::check(radio.heard == frame, "the frame did not go out as it stands");
    fuzz::check(std::memchr(link.eeprom_data, 0, sizeof link.eeprom_data) != nullptr, "payload not zero-terminated");
    if (ack) {
        fuzz::check(result == (acknowledges(line, line_size) ? 1 : 0), "acknowledgement misjudged");
    } else if (result == 1) {
        fuzz::check(link.eeprom_data[len - 4] == 0, "payload not terminated after its last byte");
    } else {
        fuzz::check(std::memcmp(link.eeprom_data, old_payload, sizeof link.eeprom_data) == 0,
                    "a failed reply changed the payload");
    }
    fuzz::check(std::memcmp(pc.video.cells, before.cells, sizeof before.cells) == 0,
                "the screen was not restored after the exchange");

    pc.serial_line.attach(nullptr);
    pc::set_pc(nullptr);
    set_link(nullptr);
    return 0;
}
