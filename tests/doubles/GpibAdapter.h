// A GPIB adapter on a socket (the ++ commands of the common LAN and USB
// adapters) with one instrument on its bus at `address`.  Until it is told
// ++mode 1 and ++addr of that instrument, what is not a ++ command goes to
// nobody and nothing answers.  With ++auto 1 the instrument is read after
// every line sent to it; with ++auto 0 only on ++read.  ++clr is a device
// clear, ++ver names the adapter; ++mode, ++addr and ++auto without a value
// say theirs; ++eoi, ++eos, ++eot_enable, ++eot_char, ++ifc, ++loc,
// ++read_tmo_ms and ++savecfg are taken and change nothing here; another ++
// command is answered "Unrecognized command".  Its own answers end with CR LF.
#pragma once

#include <memory>

#include "Instrument.h"

namespace doubles {

class GpibAdapter : public Instrument {
public:
    GpibAdapter(std::unique_ptr<Instrument> instrument, int address)
        : instrument_(std::move(instrument)), address_(address) {}
    void command(std::string_view line, int64_t now_ms) override;
    std::string talk(int64_t now_ms) override;

private:
    bool addressed() const { return mode_ == 1 && addr_ == address_; }
    void adapter(std::string_view name, std::string_view value, int64_t now);
    std::unique_ptr<Instrument> instrument_;
    int address_;
    int mode_ = 0, addr_ = -1;
    bool auto_ = false;
    std::string out_;
};

}  // namespace doubles
