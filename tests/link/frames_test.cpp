// The bytes of every frame the program sends, as the builders make them
// (the checksum is added on the way out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RadioEngine.h"
#include "link/frames.h"

namespace {
// Takes the frame's own bytes only, which is why the strings in the table end before the checksum.
std::string bytes_of(const frames::Frame& f) { return sim::hex(std::vector<uint8_t>(f.data(), f.data() + f.size())); }

struct FrameCase {
    const char* what;
    frames::Frame frame;
    const char* bytes;
};

using frames::Encoder;
using frames::Signalling;

// The third byte counts what follows it, with the checksum included although it is not there yet:
// a value step has two data bytes and so 03, the end of alignment has none and so 01. Frequencies
// go out as four bytes of Hz, highest first: 174000000 is 0x0A5F0780. Five-tone 3000 Hz gives
// 691200 / 3000 = 230.4, so divider 230, less one 0xE5.
const FrameCase kCases[] = {
    {"are you there", frames::hello(), "21 00 02 2A"},
    {"serial number", frames::serial_request(), "B5 00 02 81"},
    {"end of alignment", frames::end_alignment(), "D4 00 01"},
    {"a value step", frames::tune(frames::kSetValueCommand, 0x4D, 0xB7), "B4 00 03 4D B7"},
    {"a power level", frames::tune(frames::kSetPowerCommand, 1, 0x80), "C4 00 03 01 80"},
    {"channel 2 wide", frames::channel(2, 1), "B4 00 03 02 01"},
    {"channel 3 narrow", frames::channel(3, 0), "B4 00 03 03 00"},
    {"test frequency of channel 1", frames::test_frequency(frames::kTestFrequency1, 174000000), "B4 00 06 11 0A 5F 07 80"},
    {"test frequency of channel 3", frames::test_frequency(frames::kTestFrequency3, 450000000), "B4 00 06 13 1A D2 74 80"},
    {"CTCSS 123.0 Hz", frames::encoder(Encoder::kCtcss, 0x12), "B4 00 04 82 01 12"},
    {"DCS 627", frames::encoder(Encoder::kDcs, 0x5A), "B4 00 04 82 03 5A"},
    {"tone encoder off", frames::encoder_off(), "B4 00 04 82 04 FF"},
    {"DTMF signalling", frames::signalling(Signalling::kDtmf), "B4 00 03 84 00"},
    {"five-tone signalling", frames::signalling(Signalling::kFiveTone), "B4 00 03 84 02"},
    {"signalling off", frames::signalling_off(), "B4 00 03 84 03"},
    {"FSK rate", frames::fsk_rate(2), "B4 00 03 83 02"},
    {"DTMF key 1", frames::dtmf_code(0x12DD04), "B4 00 05 85 12 DD 04"},
    {"DTMF code of the top byte", frames::dtmf_code(0xFF0B2AD2), "B4 00 05 85 0B 2A D2"},
    // 691200 / 1000 = 691.2: divider 691, less one 0x2B2.
    {"five-tone 1000 Hz", frames::five_tone(1000.0), "B4 00 05 85 02 B2 00"},
    {"five-tone 3000 Hz", frames::five_tone(3000.0), "B4 00 05 85 00 E5 00"},
    // 2047 = 0x7FF: the radio takes the two bits of 0x300 only.
    {"five-tone 337.5 Hz", frames::five_tone(337.5), "B4 00 05 85 03 FF 00"},
    {"five-tone 0 Hz, no divider", frames::five_tone(0.0), "B4 00 05 85 00 00 00"},
    {"five-tone 5 Hz, a divider out of range", frames::five_tone(5.0), "B4 00 05 85 00 00 00"},
};
}  // namespace

TEST(Frames, EachFrameHasTheBytesOfTheProtocol) {
    for (const FrameCase& c : kCases) EXPECT_EQ(bytes_of(c.frame), c.bytes) << c.what;
}

TEST(Frames, AFrameKeepsToTheLongestTheRadioTakes) {
    // Eighteen data bytes are offered and sixteen are kept: 3 bytes of header, 16 of data and the
    // checksum make the 20 of kFrameMax.
    frames::Frame f(frames::kSetValueCommand, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    EXPECT_EQ(f.size() + 1, frames::kFrameMax);  // with its checksum
    // The count describes what was kept, 16 data bytes and the checksum making 17, not the 19 that
    // all eighteen would have given.
    EXPECT_EQ(f[2], frames::kFrameMax - 3);
    EXPECT_EQ(f[f.size() - 1], 16);
}
