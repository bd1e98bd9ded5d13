// A frame from the program to the simulated radio, its checksum added.
#pragma once

#include <cstdint>
#include <vector>

#include "RadioEngine.h"

namespace testing_sim {

inline void send_frame(sim::RadioEngine& engine, std::vector<uint8_t> bytes, int64_t now) {
    unsigned s = 0;
    for (uint8_t b : bytes) s += b;
    bytes.push_back(static_cast<uint8_t>(s));
    for (uint8_t b : bytes) engine.from_pc(b, now);
}

}  // namespace testing_sim
