// The link's globals back at their start values before every test.
#include <cstring>

#include "fixture.h"
#include "link/radio.h"
#include "shell/linkNotices.h"

namespace {
testing_talvo::Reset reset_link([] {
    std::memset(commTransData, 0, sizeof commTransData);
    std::memset(eeprom_data, 0, sizeof eeprom_data);
    std::memset(serial_nr, 0, sizeof serial_nr);
    forget_radio();
    // The program's screens answer for the link unless a test puts in its own.
    link_notices.reset();
    set_link_ui(&link_notices);
});
}  // namespace
