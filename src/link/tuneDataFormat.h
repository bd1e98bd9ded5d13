// The live tuning command: one short frame per value step.
#pragma once

#include <cstdint>

#include "link/radio.h"

class RadioLink;

// The live tuning command last made, and the commands that make it; they go
// out on `link`, whose record it is.
class tuneDataFormat {
public:
    explicit tuneDataFormat(RadioLink& link) : link_(link) {}

    int16_t command = 0;   // kSetValue a value or test channel, kSetPower a power level
    int16_t selector = 0;
    int16_t aux = 0;
    int16_t count = 0;
    int16_t value = 0;
    int16_t mode = 0;      // how the value becomes its byte: a kMode of state/radioValues.h

    void setTuneData(int16_t command, int16_t aux, int16_t count, int16_t selector, int16_t value);
    void setToCommonArea();
    // What became of the command (repeated while the radio does not take it).
    Outcome sendTuneData();
    Outcome setToChFreq();
    // The test frequencies of channels 1 and 3 that the radio lacks in
    // `band` (state/bands.h), nothing for a band that has its own.
    // kAcknowledged when the radio took both (or nothing was sent), else
    // what became of the first it did not take (the second is sent all the same).
    Outcome setFreq(int16_t band);

private:
    RadioLink& link_;
};
