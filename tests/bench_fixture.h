// The bench in the tests: the headless PC with the simulated radio on its
// serial line, the frames the radio received, keys spaced out as a
// technician presses them, and the program run with its arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "HeadlessRadio.h"
#include "RadioEngine.h"
#include "fixture.h"
#include "pc/headless.h"

namespace testing_talvo {

// The program run as `talvo ARGS...` on the PC in use: its exit status.
int run_talvo(std::vector<std::string> args = {});

// The frames an engine received, from the `from`th on, as hex.
std::vector<std::string> hex_frames(const sim::RadioEngine& engine, size_t from = 0);

// A frame as the radio receives it: the bytes and their checksum, as hex.
std::string frame(std::initializer_list<int> bytes);

// Whether a kept screen of `pc` shows `text` anywhere.
bool shown(const pc::HeadlessPc& pc, const std::string& text);

// A run of its own inside a test: a fresh headless PC that keeps its frames,
// with a radio on its line, made the program's PC with a fresh link and the
// globals reset.  The PC and the link in use before it are the program's
// again when it goes.
class Bench {
public:
    explicit Bench(std::string serial = "QM440001");
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::vector<std::string> frames() const { return hex_frames(engine); }

    pc::HeadlessPc pc;
    RadioLink radio_link;
    sim::RadioEngine engine;
    sim::HeadlessRadio radio{engine, pc};

private:
    pc::Pc* before_;
    RadioLink* link_before_;
};

}  // namespace testing_talvo

// The test's own PC with the simulated radio on its line and the colour sets loaded.
class BenchTest : public TalvoTest {
public:
    static std::string frame(std::initializer_list<int> bytes) { return testing_talvo::frame(bytes); }
    static std::string to_channel(int c, int wide) { return frame({0xB4, 0, 3, c, wide}); }
    static std::string value(int selector, int v) { return frame({0xB4, 0, 3, selector, v}); }

protected:
    explicit BenchTest(std::string serial = "QM440001") : engine(std::move(serial)) {}
    void SetUp() override;

    // Keys, each well after the one before (ten seconds on the virtual clock),
    // so that each reaches the list or the editor: keys that arrive while a
    // frame is on its way are dropped, as on the bench.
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
    std::vector<std::string> frames() const { return testing_talvo::hex_frames(engine, seen_); }
    void forget() { seen_ = engine.frames().size(); }
    bool sent(const std::string& frame) const;
    // Whether a kept screen shows `text` anywhere.
    bool shown(const std::string& text) const { return testing_talvo::shown(pc, text); }

    int run(std::vector<std::string> args = {}) { return testing_talvo::run_talvo(std::move(args)); }

    sim::RadioEngine engine;
    sim::HeadlessRadio radio{engine, pc};

private:
    int32_t at_ = 0;
    size_t seen_ = 0;
};
