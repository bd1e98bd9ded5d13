// The alignment screens driven as the technician drives them, on the bench:
// keys spaced out, the simulated radio on the serial line.
#pragma once

#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "bench_fixture.h"
#include "link/radio.h"
#include "link/tuneDataFormat.h"
#include "state/allRadioData.h"
#include "toolkit/colours.h"
#include "state/globals.h"
#include "toolkit/zEventQueue.h"

using ScreenTest = BenchTest;
