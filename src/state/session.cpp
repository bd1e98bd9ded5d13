/*
 * Owns the one session object and binds the older global names to its members, so a write through
 * either is seen by both.
 */
#include "state/session.h"

#include "state/allRadioData.h"
#include "state/globals.h"

namespace {
// constinit: built by the compiler, before any constructor of the program runs.
constinit SessionValues session_values;
}  // namespace

SessionValues& the_session() { return session_values; }

// References are bound once and keep following the members when the whole object is assigned anew.
constinit allRadioData& allradiodata = session_values.data;
constinit int16_t (&txPwrHighDef)[3] = session_values.tx_pwr_high_def;
constinit int16_t (&maxWideDef)[3] = session_values.max_wide_def;
constinit int16_t (&ctcssWideDef)[3] = session_values.ctcss_wide_def;
constinit int16_t (&dcsWideDef)[3] = session_values.dcs_wide_def;
constinit int16_t& curr_band = session_values.band;
constinit char (&curr_file)[81] = session_values.file;
constinit int16_t& data_edited = session_values.data_edited;
constinit int16_t& rxVolume = session_values.rx_volume;
