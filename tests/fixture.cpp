#include "fixture.h"

#include <vector>

#include "pc/dosfs.h"
#include "state/alignRecord.h"
#include "state/globals.h"
#include "toolkit/zEventQueue.h"

namespace testing_talvo {
namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

Reset::Reset(std::function<void()> fn) { resets().push_back(std::move(fn)); }

void reset_program_state() {
    // The run's settings, and a fresh session: the data set, the file's
    // defaults, band, file, volume (state/session.h).
    reset_globals();
    alignrecord.reset();
    // No event or timer of one test may reach the next.
    zEQ.reset();
    dosfs::clear_faults();
    for (auto& fn : resets()) fn();
}
}  // namespace testing_talvo
