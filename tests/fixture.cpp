#include "fixture.h"

#include <vector>

#include "alignment/alignScreen.h"
#include "pc/dosfs.h"
#include "state/alignRecord.h"
#include "state/allRadioData.h"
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
    reset_globals();
    // The data set of program start.
    allradiodata = allRadioData();
    for (int16_t* a : {txPwrHighDef, maxWideDef, ctcssWideDef, dcsWideDef}) a[0] = a[1] = a[2] = 0;
    rxVolume = 0;
    alignrecord.reset();
    // No event or timer of one test may reach the next.
    zEQ.reset();
    dosfs::clear_faults();
    for (auto& fn : resets()) fn();
}
}  // namespace testing_talvo
