// Any file where an alignment data file is expected: the reader gives 1 or
// 0, a bad file gets its notice and changes nothing, a good one leaves byte
// values and table indexes in range and no adjusted flag set, and what the
// writer makes of it reads back the same.  The screen is as it was.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "state/allRadioData.h"
#include "state/bands.h"
#include "files/files.h"
#include "fuzz_support.h"
#include "pc/headless.h"
#include "state/globals.h"
#include "toolkit/colours.h"
#include "toolkit/zEventQueue.h"

namespace {

// Everything a read may change.
struct State {
    // Held as a raw byte image, padding included, because same() compares it with one memcmp.
    allRadioData data;
    int16_t band, edited;
    int16_t pwrDef[3], maxDef[3], ctcssDef[3], dcsDef[3];
};

State now() {
    State s;
    // A byte copy carries the padding over too; a member-wise copy need not, and then same() could
    // report a difference where no field differs.
    std::memcpy(static_cast<void*>(&s.data), &allradiodata, sizeof s.data);
    s.band = curr_band;
    s.edited = data_edited;
    std::memcpy(s.pwrDef, txPwrHighDef, sizeof s.pwrDef);
    std::memcpy(s.maxDef, maxWideDef, sizeof s.maxDef);
    std::memcpy(s.ctcssDef, ctcssWideDef, sizeof s.ctcssDef);
    std::memcpy(s.dcsDef, dcsWideDef, sizeof s.dcsDef);
    return s;
}

bool same(const State& a, const State& b) {
    return std::memcmp(&a.data, &b.data, sizeof a.data) == 0 && a.band == b.band && a.edited == b.edited &&
           std::memcmp(a.pwrDef, b.pwrDef, sizeof a.pwrDef) == 0 && std::memcmp(a.maxDef, b.maxDef, sizeof a.maxDef) == 0 &&
           std::memcmp(a.ctcssDef, b.ctcssDef, sizeof a.ctcssDef) == 0 &&
           std::memcmp(a.dcsDef, b.dcsDef, sizeof a.dcsDef) == 0;
}

// The values that hold one radio byte.
template <typename F>
void each_byte_value(allRadioData& d, F f) {
    // Thirteen arrays of three and thirteen single values make 52 calls, always in the same order.
    // The round trip below relies on both: it pairs values by position and stores them in arrays
    // of 64.
    for (int16_t* a : {d.txPwrHigh, d.txPwrMid, d.txPwrLow, d.micHigh, d.micLow, d.dtmfWide, d.dtmfNarrow,
                       d.toneWide, d.toneNarrow, d.fskWide, d.fskNarrow, d.rxTune, d.setting4F})
        for (int k = 0; k < 3; ++k) f(a[k]);
    for (int16_t* v : {&d.setting20, &d.lineOutNarrow, &d.lineOutWide, &d.sqlNarrow, &d.sqlWide, &d.setting5F,
                       &d.setting5E, &d.setting50, &d.setting75, &d.setting55, &d.setting4B, &d.setting58,
                       &d.setting59})
        f(*v);
}

// One row of three table indexes, with the table they point into and its length n; a valid index
// is 0..n-1. idx points into the data set itself, so that must outlive this.
struct Deviation {
    int16_t* idx;
    const uint8_t* table;
    int n;
};
void deviations(allRadioData& d, Deviation out[6]) {
    out[0] = {d.maxWide, MaxDevData, 181};
    out[1] = {d.maxNarrow, MaxDevData, 181};
    out[2] = {d.ctcssWide, ToneDevData, 46};
    out[3] = {d.ctcssNarrow, ToneDevData, 46};
    out[4] = {d.dcsWide, ToneDevData, 46};
    out[5] = {d.dcsNarrow, ToneDevData, 46};
}

// Reads `name`, one key ready for a notice; false when it showed one.
int read_file(const char* name, bool& noticed) {
    // The return value is discRead's own result; whether a notice appeared goes out through
    // `noticed`. The cast needs a HeadlessPc to be the installed machine.
    auto& pc = static_cast<pc::HeadlessPc&>(pc::the_pc());
    // This key is the probe: a notice that waits for a key uses it up, so an empty script after
    // the read means one was shown.
    pc.key(pc::key::Esc);
    pc::Video before = pc.video;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s", name);
    int result = -1;
    try {
        result = discRead(buf);
    } catch (const pc::ScriptExhausted&) {
        fuzz::check(false, "the reader waits for ever");
    }
    noticed = pc.script_left() == 0;
    if (!noticed) pc.key(pc::key::Esc);  // nothing took it: leave none behind
    // Drained so that the next call starts with exactly one key; a leftover would hide a notice,
    // since the script would not be empty.
    while (pc.script_left() > 0) {
        pc::Input ev;
        pc.read_input(ev);
    }
    fuzz::check(std::memcmp(pc.video.cells, before.cells, sizeof before.cells) == 0,
                "the screen was not restored after the read");
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::HeadlessPc pc;
    pc::set_pc(&pc);
    // Must exist before the write below, which uses a relative name; its destructor goes back to
    // the starting directory.
    fuzz::InPrivateDir dir;
    fuzz::InPrivateDir::write("FUZZ.DEF", data, size);
    reset_globals();
    zEQ.reset();
    set_colors(0);
    allradiodata = allRadioData();
    curr_band = 0;
    // This and the flag below start non-zero on purpose: a good read has to clear them, a bad one
    // has to leave them, and from zero neither would show. Both are set before the snapshot.
    data_edited = 1;
    allradiodata.valid[0] = 1;

    State before = now();
    bool noticed = false;
    int result = read_file("FUZZ.DEF", noticed);
    fuzz::check(result == 0 || result == 1, "result neither 0 nor 1");
    fuzz::check(noticed == (result == 0), "a bad file without its notice, or a good one with one");
    if (result == 0) {
        fuzz::check(same(now(), before), "a bad file changed the data set");
    } else {
        fuzz::check(data_edited == 0, "a good file left data_edited set");
        fuzz::check(known_band(curr_band), "a band outside the table");
        for (uint8_t v : allradiodata.valid) fuzz::check(v == 0, "an adjusted flag left set");
        each_byte_value(allradiodata, [](int16_t v) { fuzz::check(v >= 0 && v <= 255, "a value outside 0..255"); });
        Deviation dev[6];
        deviations(allradiodata, dev);
        for (const Deviation& d : dev)
            for (int k = 0; k < 3; ++k) fuzz::check(d.idx[k] >= 0 && d.idx[k] < d.n, "a deviation index off its table");
        // The limit is 2^32 - 1 hertz written in megahertz. A NaN fails as well, since both
        // comparisons are false for it.
        for (double f : allradiodata.chFreq) fuzz::check(f >= 0 && f <= 4294.967295, "a frequency beyond 32 bits of hertz");

        // Saved with every value recorded, it reads back the same.
        allRadioData first = allradiodata;
        std::memset(allradiodata.valid, 0xFF, sizeof allradiodata.valid);
        std::string text = data_file_text(allradiodata);
        fuzz::InPrivateDir::write("BACK.ADJ", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // Blanked so that a value the second read misses cannot pass by still being there from the
        // first.
        allradiodata = allRadioData();
        fuzz::check(read_file("BACK.ADJ", noticed) == 1 && !noticed, "a written file does not read back");
        allRadioData& back = allradiodata;
        int16_t a[64], b[64];
        int na = 0, nb = 0;
        each_byte_value(first, [&](int16_t v) { a[na++] = v; });
        each_byte_value(back, [&](int16_t v) { b[nb++] = v; });
        fuzz::check(na == nb && std::memcmp(a, b, sizeof a[0] * static_cast<size_t>(na)) == 0,
                    "a value does not read back as written");
        Deviation d1[6], d2[6];
        deviations(first, d1);
        deviations(back, d2);
        // Codes are compared, not indexes: where a table holds the same code twice, either index
        // stands for the same setting.
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 3; ++k)
                fuzz::check(d1[i].table[d1[i].idx[k]] == d2[i].table[d2[i].idx[k]],
                            "a deviation does not read back as its code");
        // The writer drops the fraction of a hertz, so a frequency may come back one hertz lower.
        for (int k = 0; k < 3; ++k) {
            // Rounded to whole hertz, as the product in floating point may fall just beside the
            // integer. With 446006250 Hz first, 446006249 passes; 446006251 and 446006248 do not.
            double hz1 = std::round(first.chFreq[k] * 1e6), hz2 = std::round(back.chFreq[k] * 1e6);
            fuzz::check(hz2 <= hz1 && hz1 - hz2 <= 1, "a frequency does not read back as written");
        }
    }
    // The installed machine is a local of this function, so the global pointer is cleared before
    // it goes.
    pc::set_pc(nullptr);
    return 0;
}
