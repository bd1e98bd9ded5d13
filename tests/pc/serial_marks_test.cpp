// The line-status marks of a tty read with INPCK|PARMRK, decoded from byte
// arrays: a pseudo-terminal cannot produce a framing error or a break.
#include <gtest/gtest.h>

#include <deque>

#include "pc/pc.h"
#include "pc/serial_marks.h"

TEST(MarkedInput, MarksBecomeLineStatusBitsAndADoubledFfOneFf) {
    std::deque<pc::ReceivedByte> out;
    int state = 0;
    // Read in order: 41 is plain, FF FF is one data byte FF, FF 00 42 is 42 with a framing error,
    // FF 00 00 is a break and 06 is plain again, so ten bytes give five.
    const uint8_t in[] = {0x41, 0xFF, 0xFF, 0xFF, 0x00, 0x42, 0xFF, 0x00, 0x00, 0x06};
    pc::decode_marked(in, sizeof in, state, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].byte, 0x41);
    EXPECT_EQ(out[0].status, 0);
    EXPECT_EQ(out[1].byte, 0xFF);
    EXPECT_EQ(out[1].status, 0);
    EXPECT_EQ(out[2].byte, 0x42);
    EXPECT_EQ(out[2].status, pc::lsr::Framing);
    EXPECT_EQ(out[3].byte, 0x00);
    EXPECT_EQ(out[3].status, pc::lsr::Break | pc::lsr::Framing);
    EXPECT_EQ(out[4].byte, 0x06);
}

TEST(MarkedInput, AMarkSplitBetweenTwoReadsIsStillOne) {
    std::deque<pc::ReceivedByte> out;
    int state = 0;
    // The mark FF 00 55 is spread over three reads and the doubled FF over two. The unfinished
    // part is carried in state, so the same variable must go to each call.
    const uint8_t a[] = {0x10, 0xFF}, b[] = {0x00}, c[] = {0x55, 0xFF}, d[] = {0xFF};
    pc::decode_marked(a, 2, state, out);
    pc::decode_marked(b, 1, state, out);
    pc::decode_marked(c, 2, state, out);
    pc::decode_marked(d, 1, state, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].byte, 0x55);
    EXPECT_EQ(out[1].status, pc::lsr::Framing);
    EXPECT_EQ(out[2].byte, 0xFF);
    // Back at 0, as before the first read: no sequence is left half decoded.
    EXPECT_EQ(state, 0);
}
