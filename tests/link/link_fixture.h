// Tests of the radio link on the bench: the headless PC with the simulated
// radio on its serial line, a fresh link, the colour sets loaded.
#pragma once

#include <string>
#include <vector>

#include "bench_fixture.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/allRadioData.h"
#include "toolkit/colours.h"

using sim::hex;

class LinkTest : public BenchTest {
protected:
    tuneDataFormat& tuneData = radio_link.tuneData;
    std::string frame_buffer(int len) const {
        return hex(std::vector<uint8_t>(radio_link.commTransData, radio_link.commTransData + len));
    }
};
