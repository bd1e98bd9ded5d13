// The simulated radio on the headless PC's serial line, on its virtual clock.
#pragma once

#include "RadioEngine.h"
#include "pc/headless.h"

namespace sim {

class HeadlessRadio : public pc::SerialPeer {
public:
    // Attaches itself to the PC's serial line and switches the radio on.
    HeadlessRadio(RadioEngine& engine, pc::HeadlessPc& pc);
    ~HeadlessRadio() override;

    void from_pc(uint8_t byte, int32_t now) override;
    int32_t next_ready(int32_t now) override;
    bool take(uint8_t& byte, uint8_t& status, int32_t now) override;
    bool present() override;
    uint8_t setup_status() override;

    // Line-status bits to report at the next set-up (a break, a framing error).
    uint8_t setup_errors = 0;
    // Error bits for the next byte the PC takes (a radio being switched on).
    uint8_t next_byte_errors = 0;
    // False: the device is missing.
    bool plugged_in = true;

private:
    RadioEngine& engine_;
    pc::HeadlessPc& pc_;
};

}  // namespace sim
