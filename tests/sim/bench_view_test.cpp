/*
 * A panel view is tested through its text and its keys: frames change the engine's state, the
 * model turns that into readings, and the view prints them as labelled lines. Key strings go the
 * other way, from the view into the PTT, tone and generator settings, whose effect is read back
 * from the panel or the model. The helper's clock stands still except when a line is fetched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BenchView.h"
#include "sim/frames.h"

namespace {

struct ViewBench {
    sim::RadioEngine engine;
    int64_t now = 0;
    sim::BenchModel model{engine.state, 3, *sim::find_band("UHF_D"), [this] { return now; }};
    bool quit = false;
    sim::BenchView view{model, engine, "/dev/pts/7", [this] { quit = true; }};
    ViewBench() { model.noise = false; }
    void frame(std::vector<uint8_t> bytes) {
        testing_sim::send_frame(engine, std::move(bytes), now);
        model.sync(now);
    }
    // The panel's line that starts with `label`, once everything has settled.
    std::string line(const std::string& label) {
        // Each call moves the clock on by a second, well past the settling time, so a test that
        // wants an unsettled reading has to ask the view's panel directly.
        now += 1000;
        for (const std::string& l : view.panel(now))
            if (l.rfind(" " + label, 0) == 0) return l;
        return "(no " + label + " line)";
    }
};

}  // namespace

TEST(BenchView, ThePanelShowsTheChannelPttMetersAndTheSignallingInUse) {
    ViewBench b;
    EXPECT_EQ(b.line("PTT"), " PTT        released");
    EXPECT_EQ(b.line("RF power"), " RF power     0.0 W   High level");
    b.frame({0xB4, 0x00, 0x03, 0x03, 0x00});  // channel 3, narrow
    b.frame({0xC4, 0x00, 0x03, 0x02, 0xB0});
    b.view.keys(" ");
    char want[64];
    std::snprintf(want, sizeof want, " RF power   %5.1f W   Mid level", b.model.unit().power_w(2, 3, 0xB0));
    EXPECT_EQ(b.line("RF power"), want);
    EXPECT_EQ(b.line("PTT"), " PTT        KEYED");
    EXPECT_EQ(b.line("Channel"), " Channel    3 Low   450.0000 MHz");
    EXPECT_EQ(b.line("Bandwidth"), " Bandwidth  narrow");
    // Within the settling time the meter still shows the old reading, and says so.
    b.frame({0xC4, 0x00, 0x03, 0x02, 0x20});
    auto p = b.view.panel(b.now + 10);
    // Only 10 ms have passed, so the line must still be the one for 0xB0, not 0x20, with the mark
    // added at its end.
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const std::string& l) { return l == std::string(want) + "  (settling)"; }));

    const std::pair<std::vector<uint8_t>, std::string> signalling[] = {
        {{0xB4, 0x00, 0x04, 0x82, 0x01, 0x12}, "CTCSS 123.0 Hz"},
        {{0xB4, 0x00, 0x04, 0x82, 0x03, 0x5A}, "DCS 627"},
        {{0xB4, 0x00, 0x04, 0x82, 0x04, 0xFF}, "none"},
    };
    for (const auto& [frame, shown] : signalling) {
        b.frame(frame);
        EXPECT_EQ(b.line("Signalling"), " Signalling " + shown);
    }
    b.frame({0xB4, 0x00, 0x03, 0x84, 0x00});
    // The three code bytes are shown as a DTMF key because the frame before this one set that
    // mode.
    b.frame({0xB4, 0x00, 0x05, 0x85, 0x13, 0x80, 0x04});
    EXPECT_EQ(b.line("Signalling"), " Signalling DTMF key 5");
    b.frame({0xB4, 0x00, 0x03, 0x84, 0x03});
    b.frame({0xB4, 0x00, 0x03, 0x83, 0x01});
    EXPECT_EQ(b.line("Signalling"), " Signalling FSK 2400");
}

TEST(BenchView, KeysWorkPttTheToneAndTheGeneratorWithinItsRange) {
    ViewBench b;
    // After the two letters come two Up keys and one Page Down, escape sequences of three and four
    // bytes that must each count as one key.
    b.view.keys("gt\033[A\033[A\033[6~");  // typed ahead: several keys in one read
    EXPECT_EQ(b.line("Generator"), " Generator   -68.0 dBm on");
    EXPECT_EQ(b.line("AF tone"), " AF tone    1000 Hz 50 mV on");
    b.view.keys("m");
    EXPECT_EQ(b.line("AF tone"), " AF tone    1000 Hz 20 mV on");
    for (int i = 0; i < 10; ++i) b.view.keys("\033[5~");
    EXPECT_EQ(b.line("Generator"), " Generator   -10.0 dBm on");  // never above the generator's top
    b.view.keys("p");
    EXPECT_TRUE(b.model.ptt());
    b.view.keys("p");
    EXPECT_FALSE(b.model.ptt());
    EXPECT_FALSE(b.quit);
    b.view.keys("q");
    EXPECT_TRUE(b.quit);
}
