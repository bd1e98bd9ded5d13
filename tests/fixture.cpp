#include "fixture.h"

#include <vector>

#include "state/globals.h"

namespace testing_talvo {
namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

Reset::Reset(std::function<void()> fn) { resets().push_back(std::move(fn)); }

void reset_program_state() {
    reset_globals();
    for (auto& fn : resets()) fn();
}
}  // namespace testing_talvo
