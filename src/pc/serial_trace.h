// A serial line that writes every byte sent and received to a trace file:
// one burst a line, "<ms since start> <TX|RX> <hex bytes>", what a technician
// sends to support when a radio will not align.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

class TracedSerial : public SerialLine {
public:
    // Takes the line to trace; the file is opened by open().
    explicit TracedSerial(std::unique_ptr<SerialLine> line);
    ~TracedSerial() override;

    // Opens (appends to) the trace file; false with errno set when it cannot.
    bool open(const std::string& path);

    bool setup() override;
    uint8_t status() override;
    uint8_t receive(uint8_t& byte) override;
    bool transmit(uint8_t byte) override;
    int poll_fd() const override { return line_->poll_fd(); }
    std::string error_text() const override { return line_->error_text(); }

    // Writes out the burst being collected.
    void flush_burst();

    // For tests: a clock other than the PC's (milliseconds).
    int32_t (*now_ms)() = nullptr;

private:
    void note(char dir, uint8_t byte);
    void note_event(const char* what);
    int32_t ms() const;
    std::unique_ptr<SerialLine> line_;
    FILE* file_ = nullptr;
    char dir_ = 0;
    int32_t start_ms_ = 0;
    int32_t last_ms_ = 0;
    std::vector<uint8_t> burst_;
};

}  // namespace pc
