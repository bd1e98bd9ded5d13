#include "link/tuneDataFormat.h"

#include "state/allRadioData.h"
#include "state/bands.h"
#include "state/radioValues.h"
#include "link/frames.h"
#include "link/radio.h"
#include "link/radio_link.h"

namespace {
// The bytes setToCommonArea writes: command, aux, count, selector, value.
constexpr size_t kCommandBytes = 5;
}  // namespace

void tuneDataFormat::setTuneData(int16_t command_, int16_t aux_, int16_t count_, int16_t selector_, int16_t value_) {
    command = command_;
    aux = aux_;
    count = count_;
    selector = selector_;
    value = value_;
}

void tuneDataFormat::setToCommonArea() {
    link_.commTransData[0] = static_cast<uint8_t>(command);
    link_.commTransData[1] = static_cast<uint8_t>(aux);
    link_.commTransData[2] = static_cast<uint8_t>(count);
    link_.commTransData[3] = static_cast<uint8_t>(selector);
    link_.commTransData[4] = static_cast<uint8_t>(value);
}

Outcome tuneDataFormat::sendTuneData() {
    setToCommonArea();
    // An index beyond its table would send a byte from elsewhere: keep to the last entry.
    uint8_t& byte = link_.commTransData[4];
    if (mode == kModeMaxDev) byte = MaxDevData[byte < 181 ? byte : 180];
    if (mode == kModeToneDev) byte = ToneDevData[byte < 46 ? byte : 45];
    // The radio may miss a command; the technician can give up with Esc.
    return link_.send_command(link_.commTransData, kCommandBytes, kTuneAttempts);
}

Outcome tuneDataFormat::setToChFreq() {
    // The channel switch is the record's last command.
    setTuneData(kSetValue, frames::kTuneAux, frames::kTuneCount, allradiodata.channel, allradiodata.wide);
    return link_.send_command(frames::channel(static_cast<uint8_t>(allradiodata.channel),
                                        static_cast<uint8_t>(allradiodata.wide)));
}

Outcome tuneDataFormat::setFreq(int16_t band) {
    const bandInfo& b = band_info(band);
    if (!known_band(band) || !b.sets_test_frequencies()) return Outcome::kAcknowledged;
    Outcome first = link_.send_command(frames::test_frequency(frames::kTestFrequency1, b.test_hz[0]));
    Outcome second = link_.send_command(frames::test_frequency(frames::kTestFrequency3, b.test_hz[1]));
    return first != Outcome::kAcknowledged ? first : second;
}
