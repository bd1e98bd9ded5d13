// Every frame the program sends the radio, and every byte of the protocol,
// named here once.  A frame is a command byte, an aux byte (always 00), a
// count and the parameters; the count is that of the bytes after it, the
// checksum included, which the link adds when the frame goes out
// (RadioLink::send_command).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "state/radioValues.h"

namespace frames {

// The longest frame, checksum included; also the longest reply.
constexpr size_t kFrameMax = 20;

// What the radio sends of itself.
constexpr uint8_t kAck = 0x06, kAckEnd = 0x17;  // a command taken: 06, then 17 (other bytes may come between)
constexpr uint8_t kAnnounce = 0x21;             // in alignment mode, not yet greeted

// The command bytes.  A value, a test channel and every sub-command below go
// with kSetValue, a transmit power level with kSetPower (state/radioValues.h,
// whose table names each value's command).
constexpr uint8_t kAreYouThere = 0x21;  // the greeting's first request, answered with 7 bytes
constexpr uint8_t kRead = 0xB5;         // a request for what the radio holds
constexpr uint8_t kEnd = 0xD4;          // alignment mode ends, the values stored
constexpr uint8_t kSetValueCommand = static_cast<uint8_t>(kSetValue);
constexpr uint8_t kSetPowerCommand = static_cast<uint8_t>(kSetPower);

// The parameters of the two requests of the greeting.
constexpr uint8_t kHello = 0x2A;         // of kAreYouThere
constexpr uint8_t kSerialNumber = 0x81;  // of kRead: the eight characters of the serial number
// The replies' lengths: command, 00, count, payload, checksum.
constexpr int kHelloReply = 7, kSerialReply = 12;

// The sub-commands of kSetValue: its first parameter, where a value's
// selector stands.
constexpr uint8_t kTestFrequency1 = 0x11, kTestFrequency3 = 0x13;  // the test frequency of channel 1, 3 (Hz)
constexpr uint8_t kToneEncoder = 0x82;                             // the sub-tone encoder: kind, number
constexpr uint8_t kFskRate = 0x83;
constexpr uint8_t kSignalling = 0x84;                              // the signalling mode
constexpr uint8_t kCode = 0x85;                                    // the DTMF code or five-tone divider

// The live tuning command: the aux byte and the count of a value step (and
// of the channel switch, which is one).
constexpr uint8_t kTuneAux = 0x00, kTuneCount = 0x03;

// What the tone encoder sends; the number is that of the tone or code in
// its table (state/allRadioData.h), kNoTone when it is off.
enum class Encoder : uint8_t { kCtcss = 0x01, kDcs = 0x03, kOff = 0x04 };
constexpr uint8_t kNoTone = 0xFF;

// The signalling modes.
enum class Signalling : uint8_t { kDtmf = 0x00, kFiveTone = 0x02, kOff = 0x03 };

// One frame without its checksum.
class [[nodiscard]] Frame {
public:
    // command, 00, the count of the parameters and the checksum, the parameters.
    constexpr Frame(uint8_t command, std::initializer_list<uint8_t> params) {
        bytes_[0] = command;
        bytes_[1] = 0x00;
        size_t n = params.size() < kFrameMax - 4 ? params.size() : kFrameMax - 4;
        bytes_[2] = static_cast<uint8_t>(n + 1);
        size_t i = 3;
        for (uint8_t b : params) {
            if (i >= 3 + n) break;
            bytes_[i++] = b;
        }
        size_ = i;
    }
    constexpr const uint8_t* data() const { return bytes_.data(); }
    constexpr size_t size() const { return size_; }
    constexpr uint8_t operator[](size_t i) const { return bytes_[i]; }
    constexpr bool operator==(const Frame&) const = default;

private:
    std::array<uint8_t, kFrameMax> bytes_{};
    size_t size_ = 0;
};

// The greeting: "are you there", then the serial number.
constexpr Frame hello() { return Frame(kAreYouThere, {kHello}); }
constexpr Frame serial_request() { return Frame(kRead, {kSerialNumber}); }

// The end of alignment mode: the radio stores its values.
constexpr Frame end_alignment() { return Frame(kEnd, {}); }

// The live tuning command: a value by its selector (kSetValue) or a power
// level (kSetPower), with the value's byte.
constexpr Frame tune(uint8_t command, uint8_t selector, uint8_t value) {
    return Frame(command, {selector, value});
}

// The radio to test channel 1..3, wide (1) or narrow (0).
constexpr Frame channel(uint8_t channel, uint8_t wide) { return tune(kSetValueCommand, channel, wide); }

// The test frequency of channel 1 (kTestFrequency1) or 3 (kTestFrequency3),
// in Hz, the highest byte first.
constexpr Frame test_frequency(uint8_t which, uint32_t hz) {
    return Frame(kSetValueCommand, {which, static_cast<uint8_t>(hz >> 24), static_cast<uint8_t>(hz >> 16),
                                    static_cast<uint8_t>(hz >> 8), static_cast<uint8_t>(hz)});
}

// The tone encoder on a CTCSS tone or DCS code (its number), or off.
constexpr Frame encoder(Encoder kind, uint8_t number) {
    return Frame(kSetValueCommand, {kToneEncoder, static_cast<uint8_t>(kind), number});
}
constexpr Frame encoder_off() { return encoder(Encoder::kOff, kNoTone); }

// The signalling mode, or signalling off.
constexpr Frame signalling(Signalling mode) {
    return Frame(kSetValueCommand, {kSignalling, static_cast<uint8_t>(mode)});
}
constexpr Frame signalling_off() { return signalling(Signalling::kOff); }

// The FSK rate, as the radio numbers it.
constexpr Frame fsk_rate(uint8_t rate) { return Frame(kSetValueCommand, {kFskRate, rate}); }

// The code of a DTMF key (its three bytes, state/allRadioData.h's DTMF_Freq).
constexpr Frame dtmf_code(uint32_t code) {
    return Frame(kSetValueCommand, {kCode, static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8),
                                    static_cast<uint8_t>(code)});
}

// The five-tone test frequency, as the divider of 691.2 kHz less one that the
// radio takes (its two high bits, then its low byte); a frequency with no
// divider in range goes as divider 1.
constexpr Frame five_tone(double hz) {
    double q = 691200.0 / hz;
    unsigned n = (q >= 1.0 && q < 65536.0 ? static_cast<unsigned>(q) : 1u) - 1u;
    return Frame(kSetValueCommand,
                 {kCode, static_cast<uint8_t>((n & 0x300) >> 8), static_cast<uint8_t>(n & 0xFF), 0x00});
}

}  // namespace frames
