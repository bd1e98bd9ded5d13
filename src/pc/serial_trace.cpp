#include "pc/serial_trace.h"

namespace pc {

namespace {
// Bytes further apart than this start a new line even in the same direction.
constexpr int32_t kBurstGapMs = 30;
}

TracedSerial::TracedSerial(std::unique_ptr<SerialLine> line) : line_(std::move(line)) {}

TracedSerial::~TracedSerial() {
    flush_burst();
    if (file_) std::fclose(file_);
}

bool TracedSerial::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) return false;
    std::fprintf(file_, "# TALVO serial trace: ms since start, TX (to the radio) or RX (from it), bytes\n");
    std::fflush(file_);
    return true;
}

int32_t TracedSerial::ms() const {
    if (now_ms) return now_ms();
    return the_pc().clock() * 10;
}

void TracedSerial::flush_burst() {
    if (!file_ || burst_.empty()) return;
    std::fprintf(file_, "%8ld %s", static_cast<long>(start_ms_), dir_ == 'T' ? "TX" : "RX");
    for (uint8_t b : burst_) std::fprintf(file_, " %02X", b);
    std::fputc('\n', file_);
    std::fflush(file_);
    burst_.clear();
}

void TracedSerial::note(char dir, uint8_t byte) {
    if (!file_) return;
    int32_t t = ms();
    if (dir != dir_ || t - last_ms_ > kBurstGapMs) {
        flush_burst();
        dir_ = dir;
        start_ms_ = t;
    }
    last_ms_ = t;
    burst_.push_back(byte);
}

void TracedSerial::note_event(const char* what) {
    if (!file_) return;
    flush_burst();
    std::fprintf(file_, "%8ld -- %s\n", static_cast<long>(ms()), what);
    std::fflush(file_);
    dir_ = 0;
}

bool TracedSerial::setup() {
    bool ok = line_->setup();
    if (!ok) {
        std::string e = "set-up failed: " + line_->error_text();
        note_event(e.c_str());
    }
    return ok;
}

uint8_t TracedSerial::status() { return line_->status(); }

uint8_t TracedSerial::receive(uint8_t& byte) {
    uint8_t st = line_->receive(byte);
    if (!(st & lsr::Timeout)) note('R', byte);
    if (st & (lsr::Overrun | lsr::Parity | lsr::Framing | lsr::Break)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "line error, status %02X", st);
        note_event(buf);
    }
    return st;
}

bool TracedSerial::transmit(uint8_t byte) {
    bool ok = line_->transmit(byte);
    note('T', byte);
    if (!ok) note_event("transmit failed");
    return ok;
}

}  // namespace pc
