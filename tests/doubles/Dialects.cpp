/*
 * Builds the instrument double that a dialect name stands for. make_instrument() matches exact
 * lower-case names and hands each double the caller's radio by reference, so the radio must
 * outlive what is returned.
 */
#include "Dialects.h"

#include "Cma180.h"
#include "GpibAdapter.h"
#include "Hp8903b.h"
#include "Hp8920.h"
#include "N1913a.h"
#include "N5181a.h"
#include "R8000.h"

namespace doubles {

const char kDialectNames[] = "hp8920, cma180, r8000, n1913a, n5181a, hp8903b";

// kDialectNames, this list and make_instrument() each spell the names out, so a new dialect has to
// be added to all three.
bool known_dialect(const std::string& name) {
    for (const char* d : {"hp8920", "cma180", "r8000", "n1913a", "n5181a", "hp8903b"})
        if (name == d) return true;
    return false;
}

std::unique_ptr<Instrument> make_instrument(const DialectOptions& o, Radio& radio) {
    // The HP-IB instruments are reached through a GPIB adapter on the socket.
    auto gpib = [&](std::unique_ptr<Instrument> i, int address) -> std::unique_ptr<Instrument> {
        // Address 0 can be chosen, as the test is for >= 0; -1 falls back to the family's own.
        return std::make_unique<GpibAdapter>(std::move(i), o.gpib_address >= 0 ? o.gpib_address : address);
    };
    const std::string& d = o.dialect;
    if (d == "hp8920") return gpib(std::make_unique<Hp8920>(radio), 14);
    if (d == "hp8903b") return gpib(std::make_unique<Hp8903b>(radio), 28);
    if (d == "cma180") return std::make_unique<Cma180>(radio);
    if (d == "r8000") return std::make_unique<R8000>(radio, o.busy_ms);
    if (d == "n1913a") return std::make_unique<N1913a>(radio, o.attenuator_db);
    if (d == "n5181a") return std::make_unique<N5181a>(radio);
    return nullptr;
}

}  // namespace doubles
