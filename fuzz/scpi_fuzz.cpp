// What a client may send the simulated service monitor: any bytes, in any
// pieces, at any pace, with any of its faults.  Whatever comes, every reply
// message ends with LF and is taken whole in time order, the error queue
// stays within its size, the bytes waiting for the client are the bytes it
// is given, and a silent monitor says nothing.
#include <cstdint>
#include <cstring>
#include <string>

#include "ScpiMonitor.h"
#include "fuzz_support.h"

namespace {

class Bench : public sim::BenchPort {
public:
    int64_t settled_at = 0;
    void set_analyser_hz(double) override { settled_at += 50; }
    sim::Reading tx_power_w(int64_t now) override { return {4.5, now < settled_at}; }
    sim::Reading tx_deviation_hz(int64_t now) override { return {4100, now < settled_at}; }
    sim::Reading tx_carrier(int64_t now) override { return {1, now < settled_at}; }
    void set_af_hz(double) override { settled_at += 50; }
    void set_af_level_v(double) override { settled_at += 50; }
    void set_af_on(bool) override { settled_at += 50; }
    void set_rf_hz(double) override { settled_at += 50; }
    void set_rf_level_dbm(double) override { settled_at += 50; }
    void set_rf_on(bool) override { settled_at += 50; }
    sim::Reading rx_sinad_db(int64_t now) override { return {12, now < settled_at}; }
    sim::Reading rx_squelch_open(int64_t now) override { return {0, now < settled_at}; }
    sim::Reading rx_af_level_v(int64_t now) override { return {0.3, now < settled_at}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the faults, the second how often the rest is sent
    // (enough times to pass the line limit).
    sim::MonitorFaults faults;
    faults.silent = data[0] & 1;
    faults.garbage = data[0] & 2;
    faults.slow_ms = (data[0] & 4) ? 120 : 0;
    faults.drop_after = (data[0] & 8) ? data[0] >> 4 : -1;
    int repeats = 1 + data[1] % 4;
    data += 2, size -= 2;

    Bench bench;
    sim::ScpiMonitor monitor(bench, "QM440001", -10, faults);
    sim::ScpiSession session(monitor);
    int64_t now = 0;
    std::string out;
    for (int r = 0; r < repeats; ++r) {
        // Pieces cut at every 0x7F byte, each a little later than the last.
        size_t from = 0;
        while (from < size) {
            const void* cut = std::memchr(data + from, 0x7F, size - from);
            size_t to = cut ? static_cast<size_t>(static_cast<const uint8_t*>(cut) - data) + 1 : size;
            session.feed(reinterpret_cast<const char*>(data + from), to - from, now);
            now += 37;
            int64_t before = session.next_due();
            std::string got = session.take_due(now);
            fuzz::check(got.empty() || got.back() == '\n', "a reply message ends with LF");
            fuzz::check(before < 0 || before > now || !got.empty(), "a reply due is given");
            fuzz::check(session.next_due() < 0 || session.next_due() > now, "nothing due is kept back");
            out += got;
            from = to;
        }
        if (repeats > 1 && r == 0) session.feed("\n", 1, now);
    }
    size_t pending = session.pending();
    std::string last = session.take_due(now + 1000);
    fuzz::check(last.size() == pending, "the bytes waiting are the bytes given");
    fuzz::check(session.pending() == 0 && session.next_due() < 0, "nothing left after the last reply");
    out += last;
    fuzz::check(out.empty() || out.back() == '\n', "the last reply ends with LF");
    fuzz::check(monitor.errors() <= sim::ScpiMonitor::kMaxErrors, "the error queue within its size");
    fuzz::check(!faults.silent || out.empty(), "a silent monitor says nothing");
    fuzz::check(faults.drop_after < 0 || session.used_up() || out.size() < 1000000, "drop-after counts");
    return 0;
}
