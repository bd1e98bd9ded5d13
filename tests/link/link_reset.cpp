// The link's UI back at the program's before every test (the fixture makes
// each test a fresh link).
#include "fixture.h"
#include "link/linkUi.h"
#include "shell/linkNotices.h"

namespace {
testing_talvo::Reset reset_link([] {
    // The program's screens answer for the link unless a test puts in its own.
    link_notices.reset();
    set_link_ui(&link_notices);
});
}  // namespace
