// A serial line that writes every byte sent and received to a trace file:
// one burst a line, "<ms since start> <TX|RX> <hex bytes>", what a technician
// sends to support when a radio will not align.  A burst ends when the line
// changes direction or goes quiet, and its line is in the file from then on:
// a frame the radio never answers is there while the program still waits,
// and a burst cut short by a fatal signal or the terminal going away is
// written out before the program ends.
#pragma once

#include <csignal>
#include <cstddef>
#include <memory>
#include <string>

#include "pc/pc.h"

namespace pc {

class TracedSerial : public SerialLine {
public:
    // Takes the line to trace; the file is opened by open().
    explicit TracedSerial(std::unique_ptr<SerialLine> line);
    ~TracedSerial() override;
    TracedSerial(const TracedSerial&) = delete;
    TracedSerial& operator=(const TracedSerial&) = delete;

    // Opens (appends to) the trace file; false with errno set when it cannot.
    bool open(const std::string& path);

    bool setup() override;
    uint8_t status() override;
    uint8_t receive(uint8_t& byte) override;
    bool transmit(uint8_t byte) override;
    int poll_fd() const override { return line_->poll_fd(); }
    std::string error_text() const override { return line_->error_text(); }
    unsigned opens() const override { return line_->opens(); }
    // The burst being collected has ended once the line has been quiet this long.
    int32_t idle_due() const override;
    void idle() override;

    // Writes out the burst being collected.
    void flush_burst();

    // For tests: a clock other than the PC's (milliseconds).
    int32_t (*now_ms)() = nullptr;

private:
    void note(char dir, uint8_t byte);
    void note_event(const char* what);
    int32_t ms() const;
    // Writes out the burst from a fatal signal's handler: write() alone.
    static void last_words(int why);

    std::unique_ptr<SerialLine> line_;
    int fd_ = -1;
    char dir_ = 0;
    int32_t last_ms_ = 0;
    // The burst as its line will stand, without the line's end; the handler
    // of a fatal signal writes out the first text_len_ characters.
    char text_[4096];
    volatile std::sig_atomic_t text_len_ = 0;
};

}  // namespace pc
