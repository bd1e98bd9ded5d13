// Registration of the critical-error handler: device errors of the file
// services are handed to it; it answers retry or fail.  Without one they
// fail at once.
#pragma once

#include "pc/dosfs.h"

using zCEFunc = dosfs::CritHandler;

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
