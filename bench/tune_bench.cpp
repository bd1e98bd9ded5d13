// How long one live tuning command takes against a radio that answers at
// once, over a real pseudo-terminal, compared with what the protocol itself
// needs: 110 ms of set-up, six bytes of 11 bits at 9600 baud, 160 ms after
// the acknowledgement.  Also the length of the pause between the bytes of a
// command on this machine, and the processor used while the radio keeps the
// program waiting.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PollPc.h"
#include "PtyRadio.h"
#include "RadioEngine.h"
#include "state/allRadioData.h"
#include "link/radio.h"
#include "link/radio_link.h"
#include "link/tuneDataFormat.h"
#include "pc/serial_termios.h"
#include "state/globals.h"
#include "toolkit/colours.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double thread_cpu_s() {
    rusage ru;
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The program's start-up calibration: clock readings per hundredth.
void calibrate(pc::Pc& pc) {
    count_10ms = 0;
    int32_t t0 = pc.clock();
    while (pc.clock() - t0 < 1) {
    }
    t0 = pc.clock();
    while (pc.clock() - t0 < 11) ++count_10ms;
    count_10ms /= pc.clock() - t0;
}

}  // namespace

int main() {
    sim::RadioEngine engine;
    engine.announce_delay_ms = 3600 * 1000;  // no announcements in the way
    sim::PtyRadio pty(engine);
    std::string error;
    if (!pty.open(error)) {
        std::fprintf(stderr, "talvo_bench: %s\n", error.c_str());
        return 1;
    }
    volatile std::sig_atomic_t stop = 0;
    std::thread radio([&] { pty.run(stop); });

    pc::TermiosSerial line(pty.path());
    sim::PollPc pc(line);
    pc::set_pc(&pc);
    RadioLink link;
    set_link(&link);
    tuneDataFormat& tuneData = link.tuneData;
    set_colors(0);
    calibrate(pc);

    // busy_pause(30), as it comes out here.
    std::vector<double> pauses;
    for (int i = 0; i < 20; ++i) {
        auto t0 = Clock::now();
        busy_pause(30);
        pauses.push_back(seconds_since(t0) * 1000);
    }
    std::sort(pauses.begin(), pauses.end());

    tuneData.setTuneData(0xB4, 0, 3, 0x4D, 128);
    tuneData.mode = 4;
    (void)tuneData.sendTuneData();  // the first opens the device; only the later ones are timed
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        auto t0 = Clock::now();
        if (tuneData.sendTuneData() != Outcome::kAcknowledged) {
            std::fprintf(stderr, "talvo_bench: the radio did not acknowledge\n");
            return 1;
        }
        runs.push_back(seconds_since(t0) * 1000);
    }
    std::sort(runs.begin(), runs.end());
    const double floor_ms = 110.0 + 6 * 11 * 1000.0 / 9600 + 160.0;
    double median = runs[runs.size() / 2];

    // A radio that takes two seconds to acknowledge: first the whole command
    // (its busy pauses included), then the wait for the acknowledgement alone.
    engine.faults.late_ms = 2000;
    double cpu0 = thread_cpu_s();
    auto t0 = Clock::now();
    bool ok = tuneData.sendTuneData() == Outcome::kAcknowledged;
    double command_wall = seconds_since(t0);
    double command_cpu = thread_cpu_s() - cpu0;

    // The radio answers the frame late whatever the line did: the wait is what is timed.
    (void)link.setup_port();
    for (int i = 0; i < 6; ++i) (void)send_byte(link.commTransData[i]);
    cpu0 = thread_cpu_s();
    t0 = Clock::now();
    bool armed = false;
    for (;;) {
        uint8_t b = 0;
        if (wait_byte(b) != 0) break;
        if (b == 0x06) armed = true;
        if (armed && b == 0x17) break;
    }
    double wait_wall = seconds_since(t0);
    double wait_cpu = thread_cpu_s() - cpu0;

    stop = 1;
    radio.join();
    pc::set_pc(nullptr);
    set_link(nullptr);

    std::printf("live tuning command over %s (count_10ms = %d):\n", pty.path().c_str(), count_10ms);
    std::printf("  wall time        median %.1f ms, best %.1f ms, worst %.1f ms of %zu\n", median, runs.front(),
                runs.back(), runs.size());
    std::printf("  protocol floor   %.1f ms (110 set-up + 6 bytes at 9600 baud + 160)\n", floor_ms);
    std::printf("  ratio            %.3f (median / floor; at most 1.25)\n", median / floor_ms);
    std::printf("busy_pause(30)     median %.3f ms, max %.3f ms\n", pauses[pauses.size() / 2], pauses.back());
    std::printf("a late acknowledgement (2 s):\n");
    std::printf("  the whole command (%s)   %.1f ms of CPU in %.2f s = %.3f%% of one core\n",
                ok ? "acknowledged" : "failed", command_cpu * 1000, command_wall, 100 * command_cpu / command_wall);
    std::printf("  the wait alone              %.2f ms of CPU in %.2f s = %.3f%% of one core\n", wait_cpu * 1000,
                wait_wall, 100 * wait_cpu / wait_wall);
    return median / floor_ms <= 1.25 ? 0 : 1;
}
