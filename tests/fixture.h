// The fixture every test of the program uses: a fresh headless PC, a fresh
// link to the radio, and the globals at their start values.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "link/radio_link.h"
#include "pc/headless.h"

namespace testing_talvo {
// Resets every program global that a test may have changed.
void reset_program_state();
// A subsystem's tests register the reset of its own globals with a static
// Reset object: `static testing_talvo::Reset r([] { ... });`
struct Reset {
    explicit Reset(std::function<void()> fn);
};
}  // namespace testing_talvo

class TalvoTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::set_pc(&pc);
        set_link(&radio_link);
        testing_talvo::reset_program_state();
    }
    void TearDown() override {
        set_link(nullptr);
        pc::set_pc(nullptr);
    }

    // Text of a screen row from a column.
    std::string row_text(int row, int col = 0, int len = pc::kCols) const { return pc.video.text(row, col, len); }
    uint8_t attr_at(int row, int col) const { return pc.video.at(row, col).attr; }

    pc::HeadlessPc pc;
    // The link of the test, fresh: no radio greeted, nothing sent.
    RadioLink radio_link;
};
