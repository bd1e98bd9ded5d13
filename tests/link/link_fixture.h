// Tests of the radio link: the headless PC with the simulated radio on its
// serial line, the link globals reset, the colour sets loaded.
#pragma once

#include <string>
#include <vector>

#include "HeadlessRadio.h"
#include "RadioEngine.h"
#include "state/allRadioData.h"
#include "fixture.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/colours.h"

using sim::hex;

class LinkTest : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        set_colors(0);
    }

    // The frames the radio received, as hex.
    std::vector<std::string> frames() const {
        std::vector<std::string> f;
        for (const auto& bytes : engine.frames()) f.push_back(hex(bytes));
        return f;
    }
    std::string frame_buffer(int len) const {
        return hex(std::vector<uint8_t>(commTransData, commTransData + len));
    }

    sim::RadioEngine engine;
    sim::HeadlessRadio radio{engine, pc};
};
