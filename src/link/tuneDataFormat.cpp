#include "link/tuneDataFormat.h"

#include "state/allRadioData.h"
#include "state/bands.h"
#include "state/radioValues.h"
#include "link/radio.h"

tuneDataFormat tuneData;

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
    commTransData[0] = static_cast<uint8_t>(command);
    commTransData[1] = static_cast<uint8_t>(aux);
    commTransData[2] = static_cast<uint8_t>(count);
    commTransData[3] = static_cast<uint8_t>(selector);
    commTransData[4] = static_cast<uint8_t>(value);
}

Outcome tuneDataFormat::sendTuneData() {
    setToCommonArea();
    // An index beyond its table would send a byte from elsewhere: keep to the last entry.
    uint8_t& byte = commTransData[4];
    if (mode == kModeMaxDev) byte = MaxDevData[byte < 181 ? byte : 180];
    if (mode == kModeToneDev) byte = ToneDevData[byte < 46 ? byte : 45];
    // The radio may miss a command; the technician can give up with Esc.
    return send_command(commTransData, kCommandBytes, kTuneAttempts);
}

Outcome tuneDataFormat::setToChFreq() {
    setTuneData(0xB4, 0, 3, allradiodata.channel, allradiodata.wide);
    setToCommonArea();
    return send_command(commTransData, kCommandBytes);
}

namespace {
Outcome send_test_frequency(uint8_t selector, uint32_t hz) {
    return send_command({0xB4, 0x00, 0x06, selector, static_cast<uint8_t>(hz >> 24), static_cast<uint8_t>(hz >> 16),
                  static_cast<uint8_t>(hz >> 8), static_cast<uint8_t>(hz)});
}
}  // namespace

Outcome tuneDataFormat::setFreq(int16_t band) {
    const bandInfo& b = band_info(band);
    if (!known_band(band) || !b.sets_test_frequencies()) return Outcome::kAcknowledged;
    Outcome first = send_test_frequency(0x11, b.test_hz[0]);
    Outcome second = send_test_frequency(0x13, b.test_hz[1]);
    return first != Outcome::kAcknowledged ? first : second;
}
