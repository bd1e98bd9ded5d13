/*
 * Runs the program in-process and turns the radio's traffic into hex strings that tests can
 * compare. A Bench swaps in its own PC and link, and its destructor puts the earlier pair back, so
 * benches must end in reverse order of creation.
 */
#include "bench_fixture.h"

#include "shell/talvo.h"
#include "toolkit/colours.h"

namespace testing_talvo {

int run_talvo(std::vector<std::string> args) {
    args.insert(args.begin(), "talvo");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until talvo_run
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return talvo_run(static_cast<int>(args.size()), argv.data());
}

std::vector<std::string> hex_frames(const sim::RadioEngine& engine, size_t from) {
    std::vector<std::string> f;
    auto all = engine.frames();
    for (size_t i = from; i < all.size(); ++i) f.push_back(sim::hex(all[i]));
    return f;
}

std::string frame(std::initializer_list<int> bytes) {
    std::vector<uint8_t> b;
    unsigned sum = 0;
    for (int x : bytes) {
        b.push_back(static_cast<uint8_t>(x));
        sum += static_cast<unsigned>(x);
    }
    // The low byte of the sum: B4 00 03 84 03 adds up to 13E, so 3E is appended.
    b.push_back(static_cast<uint8_t>(sum));
    return sim::hex(b);
}

bool shown(const pc::HeadlessPc& pc, const std::string& text) {
    for (const auto& v : pc.frames)
        if (v.dump().find(text) != std::string::npos) return true;
    return false;
}

Bench::Bench(std::string serial)
    : engine(std::move(serial)), before_(&pc::the_pc()), link_before_(set_link(&radio_link)) {
    pc::set_pc(&pc);
    reset_program_state();
    pc.keep_frames = true;
}

Bench::~Bench() {
    pc::set_pc(before_);
    set_link(link_before_);
}

}  // namespace testing_talvo

void BenchTest::SetUp() {
    TalvoTest::SetUp();
    set_colors(0);
}

bool BenchTest::sent(const std::string& frame) const {
    for (const auto& f : frames())
        if (f == frame) return true;
    return false;
}
