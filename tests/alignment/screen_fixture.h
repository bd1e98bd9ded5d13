// The alignment screens driven as the technician drives them: keys spaced
// out so that each reaches the list or the editor (keys that arrive while a
// frame is on its way are dropped, as on the bench), the simulated radio on
// the serial line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "HeadlessRadio.h"
#include "RadioEngine.h"
#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/allRadioData.h"
#include "fixture.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/globals.h"
#include "state/colours.h"
#include "toolkit/zEventQueue.h"

class ScreenTest : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        set_colors(0);
        zEQ.reset();
    }

    // Keys, each well after the one before (ten seconds on the virtual clock).
    void press(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) pc.key(k, next_at());
    }
    void type(const std::string& text) {
        for (unsigned char c : text) pc.key(pc::key::of_char(c), next_at());
    }
    void click(int16_t code, int col, int row, int16_t buttons = 0) { pc.mouse(code, col, row, buttons, next_at()); }
    int32_t next_at() {
        at_ += 1000;
        return at_;
    }

    // The frames the radio received, as hex; forget() drops those so far.
    std::vector<std::string> frames() const {
        std::vector<std::string> f;
        auto all = engine.frames();
        for (size_t i = seen_; i < all.size(); ++i) f.push_back(sim::hex(all[i]));
        return f;
    }
    void forget() { seen_ = engine.frames().size(); }

public:
    // A frame as the radio receives it: the bytes and their checksum.
    static std::string frame(std::initializer_list<int> bytes) {
        std::vector<uint8_t> b;
        unsigned sum = 0;
        for (int x : bytes) {
            b.push_back(static_cast<uint8_t>(x));
            sum += static_cast<unsigned>(x);
        }
        b.push_back(static_cast<uint8_t>(sum));
        return sim::hex(b);
    }
    static std::string to_channel(int c, int wide) { return frame({0xB4, 0, 3, c, wide}); }
    static std::string value(int selector, int v) { return frame({0xB4, 0, 3, selector, v}); }

protected:
    sim::RadioEngine engine;
    sim::HeadlessRadio radio{engine, pc};

private:
    int32_t at_ = 0;
    size_t seen_ = 0;
};
