// The transports behind connect() (transport.h), one source each.
#pragma once

#include <memory>
#include <string>

#include "instrument/transport.h"

namespace instrument {

std::unique_ptr<Transport> connect_tcp(const Address& a, int timeout_ms, Waiter& waiter, std::string& error);
std::unique_ptr<Transport> connect_vxi11(const Address& a, int timeout_ms, Waiter& waiter, std::string& error);
std::unique_ptr<Transport> open_serial(const Address& a, Waiter& waiter, std::string& error);
std::unique_ptr<Transport> open_usbtmc(const Address& a, std::string& error);

// Lines over a byte stream on a descriptor (a socket or a serial line).
class StreamTransport : public Transport {
public:
    StreamTransport(int fd, bool socket, Waiter& waiter, std::string what)
        : fd_(fd), socket_(socket), waiter_(waiter), what_(std::move(what)) {}
    Io send(const std::string& command, int64_t deadline_ms) override;
    Io receive(std::string& reply, int64_t deadline_ms) override;
    int drain() override;

protected:
    // Without closing: the owner closes.
    void forget() { fd_ = -1; }
    Io gone(const std::string& why);
    int fd_;

private:
    bool socket_;
    Waiter& waiter_;
    std::string what_;  // the address, for messages
    LineFramer framer_;
};

}  // namespace instrument
