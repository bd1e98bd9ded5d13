/*
 * Hands the serial line's calls to the radio engine, with the PC's clock in milliseconds in place
 * of the line's own time argument, and adds error bits that are each reported once and then
 * cleared.
 */
#include "HeadlessRadio.h"

namespace sim {

HeadlessRadio::HeadlessRadio(RadioEngine& engine, pc::HeadlessPc& pc) : engine_(engine), pc_(pc) {
    pc_.serial_line.attach(this);
    engine_.power_on(pc_.now_ms());
}

HeadlessRadio::~HeadlessRadio() {
    // Another peer may have been attached since; that one is left in place.
    if (pc_.serial_line.peer() == this) pc_.serial_line.attach(nullptr);
}

void HeadlessRadio::from_pc(uint8_t byte, int32_t) { engine_.from_pc(byte, pc_.now_ms()); }

int32_t HeadlessRadio::next_ready(int32_t) {
    int64_t t = engine_.next_ready(pc_.now_ms());
    if (t < 0) return -1;
    // Rounded up, so the PC never looks too early: 1231 ms gives 124, 1230 gives 123.
    return static_cast<int32_t>((t + 9) / 10);  // the first hundredth at which it is there
}

bool HeadlessRadio::take(uint8_t& byte, uint8_t& status, int32_t) {
    if (!engine_.take(byte, status, pc_.now_ms())) return false;
    status |= next_byte_errors;
    next_byte_errors = 0;
    return true;
}

bool HeadlessRadio::present() { return plugged_in && !engine_.hung_up(); }

uint8_t HeadlessRadio::setup_status() {
    engine_.line_setup(pc_.now_ms());
    uint8_t s = setup_errors;
    setup_errors = 0;
    return s;
}

}  // namespace sim
