/*
 * Opens a serial line and wraps it as a StreamTransport that works on the line's descriptor while
 * this class owns the line.
 */
#include "instrument/transports.h"
#include "pc/serial_stream.h"

namespace instrument {

namespace {

// RS-232: LF-terminated lines on the program's own serial line code.
class SerialTransport : public StreamTransport {
public:
    // The base is built before line_, so line->fd() is read while `line` still holds the stream;
    // the move comes after.
    SerialTransport(std::unique_ptr<pc::SerialStream> line, Waiter& w, const std::string& what)
        : StreamTransport(line->fd(), false, w, what), line_(std::move(line)) {}
    ~SerialTransport() override { close(); }
    void discard() override {
        StreamTransport::drain();
        line_->flush_input();
    }
    void close() override {
        line_->close();
        forget();
    }

private:
    std::unique_ptr<pc::SerialStream> line_;
};

}  // namespace

std::unique_ptr<Transport> open_serial(const Address& a, Waiter& waiter, std::string& error) {
    auto line = std::make_unique<pc::SerialStream>();
    if (!line->open(a.device, a.baud, error, a.flow)) return nullptr;
    return std::make_unique<SerialTransport>(std::move(line), waiter, a.text);
}

}  // namespace instrument
