// The families the doubles serve, by the name of their dialect.
#pragma once

#include <memory>
#include <string>

#include "Instrument.h"
#include "Radio.h"

namespace doubles {

struct DialectOptions {
    std::string dialect;    // hp8920 cma180 r8000 n1913a n5181a hp8903b
    int gpib_address = -1;  // -1: the family's own (14 for the hp8920, 28 for the hp8903b)
    double attenuator_db = 30;  // n1913a: between the radio and the sensor
    int busy_ms = 5000;         // r8000: after a change of mode or monitor frequency
};

extern const char kDialectNames[];  // "hp8920, cma180, ..." for the usage text

bool known_dialect(const std::string& name);

// One connection's instrument, or null for an unknown dialect.  It sets the
// radio's generators only when told to, never on being made.
std::unique_ptr<Instrument> make_instrument(const DialectOptions& options, Radio& radio);

}  // namespace doubles
