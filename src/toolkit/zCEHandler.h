// Registration of the critical-error handler: device errors of the file
// services are handed to it; it returns 1 (retry) or 3 (fail).
#pragma once

#include <cstdint>

using zCEFunc = int16_t (*)(int16_t drive, int16_t ax, int16_t di);

class zCEHandler {
public:
    explicit zCEHandler(zCEFunc handler);
    ~zCEHandler();  // restores the previous handler
    zCEHandler(const zCEHandler&) = delete;
    zCEHandler& operator=(const zCEHandler&) = delete;
    zCEFunc previous() const { return previous_; }
    static zCEFunc current();

private:
    zCEFunc previous_;
};
