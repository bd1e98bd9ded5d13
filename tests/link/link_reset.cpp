// The link's globals back at their start values before every test.
#include <cstring>

#include "fixture.h"
#include "link/radio.h"

namespace {
testing_talvo::Reset reset_link([] {
    std::memset(commTransData, 0, sizeof commTransData);
    std::memset(eeprom_data, 0, sizeof eeprom_data);
    std::memset(serial_nr, 0, sizeof serial_nr);
    link_abandoned = false;
    break_in_wait = false;
    forget_radio();
});
}  // namespace
