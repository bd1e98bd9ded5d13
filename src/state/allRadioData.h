// The alignment data set of the radio being worked on: plain data.  What is
// done with it is the link's (link/radio_link.h), the panel's (shell/params.h) and
// the screens' (alignment/screens.h); the facts of each value are in the
// table of radio values (state/radioValues.h).
#pragma once

#include <cstdint>

class allRadioData {
public:
    // Every field starts at zero but the test set-up a radio wakes up with;
    // constexpr, so that the session object is built by the compiler.
    constexpr allRadioData() = default;

    // Test set-up.
    int16_t channel = 2;    // 1 High, 2 Mid, 3 Low
    int16_t wide = 1;       // 1 wide, 0 narrow
    double chFreq[3] = {};  // MHz, channels 1..3
    int16_t setting20 = 0;
    int16_t txPwrHigh[3] = {};
    int16_t txPwrMid[3] = {};
    int16_t txPwrLow[3] = {};
    uint8_t valid[23] = {};  // adjusted flags
    int16_t micHigh[3] = {};
    int16_t micLow[3] = {};
    int16_t maxWide[3] = {};  // index into MaxDevData
    int16_t maxNarrow[3] = {};
    int16_t ctcssWide[3] = {};  // index into ToneDevData
    int16_t ctcssNarrow[3] = {};
    int16_t dcsWide[3] = {};
    int16_t dcsNarrow[3] = {};
    int16_t dtmfWide[3] = {};
    int16_t dtmfNarrow[3] = {};
    int16_t toneWide[3] = {};
    int16_t toneNarrow[3] = {};
    int16_t fskWide[3] = {};
    int16_t fskNarrow[3] = {};
    int16_t rxTune[3] = {};
    int16_t lineOutNarrow = 0;
    int16_t lineOutWide = 0;
    int16_t sqlNarrow = 0;
    int16_t sqlWide = 0;
    int16_t setting5F = 0;
    int16_t setting5E = 0;
    int16_t setting50 = 0;
    int16_t setting4F[3] = {};
    int16_t setting75 = 0;
    int16_t setting55 = 0;
    int16_t setting4B = 0;
    int16_t setting58 = 0;
    int16_t setting59 = 0;
    int16_t ctcssIdx = 0;
    int16_t dcsIdx = 0;
    double toneFreq = 1000.0;
    int16_t dtmfIdx = 0;
    int16_t fskIdx = 0;
    int16_t cursor = 0;

    // Clears the adjusted flags; a band that is always wide (Low VHF) is set wide.
    void init();
};

// The data set of the session (state/session.h).
extern allRadioData& allradiodata;

// Reference values of the data file read last (members of the session).
extern int16_t (&txPwrHighDef)[3], (&maxWideDef)[3], (&ctcssWideDef)[3], (&dcsWideDef)[3];

// Tables.
extern const uint8_t MaxDevData[181];
extern const uint8_t ToneDevData[46];
extern const char* const ctcss_tab[39];
extern const char* const dcs_tab[104];
extern const char* const dtmf_str[16];
extern const uint32_t DTMF_Freq[16];
extern const char* const fsk_str[3];
extern const char* const channel_names[3];
