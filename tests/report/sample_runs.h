// Runs of a whole-radio procedure for the certificate's tests.
#pragma once

#include <string>

#include "report/certificate.h"

namespace sample_runs {

// Three points of a UHF D alignment: a value aligned to its target, a
// maximum with a floor, the squelch; names from outside with quotes,
// backslashes, a control character and UTF-8.
inline report::Run three_points() {
    report::Run run;
    run.serial = "QM440001";
    run.band = "UHF D";
    run.kind = "align";
    run.started = "2027-01-05T10:00:00+01:00";
    run.ended = "2027-01-05T10:04:30+01:00";
    run.result = "fail";
    run.workshop = "Funk \"Süd\" \\ Werkstatt\t2";
    run.technician = "Jörg <b>&</b>";
    run.instruments = {{"lan:127.0.0.1:5025", "QM,SIM4400,0001,1.0", "Sim"}};
    report::Point power;
    power.screen = "power";
    power.row = "High Power";
    power.channel = "High";
    power.bandwidth = "Wide";
    power.frequency_mhz = 440.1;
    power.measure = "power";
    power.unit = "W";
    power.target = 50;
    power.tolerance = 1;
    power.value_before = 128;
    power.value_after = 137;
    power.reading_before = 46.3;
    power.reading_after = 50.2;
    power.steps = 2;
    power.result = "pass";
    power.readings = {{128, 46.3}, {135, 49.600000000000001}, {137, 50.2}};
    report::Point sinad;
    sinad.screen = "receive";
    sinad.row = "Receive Tune";
    sinad.channel = "Mid";
    sinad.bandwidth = "Narrow";
    sinad.frequency_mhz = 445.0125;
    sinad.measure = "sinad";
    sinad.unit = "dB";
    sinad.kind = report::Point::Kind::kMax;
    sinad.tolerance = 0.5;
    sinad.min = 12;
    sinad.value_before = 90;
    sinad.value_after = 92;
    sinad.reading_before = 10.5;
    sinad.reading_after = 11.75;
    sinad.steps = 3;
    sinad.result = "fail";
    sinad.readings = {{90, 10.5}, {91, 11.25}, {92, 11.75}, {93, 11}};
    report::Point squelch;
    squelch.screen = "receive";
    squelch.row = "Squelch";
    squelch.channel = "Mid";
    squelch.bandwidth = "Wide";
    squelch.frequency_mhz = 445;
    squelch.measure = "squelch";
    squelch.unit = "-";
    squelch.kind = report::Point::Kind::kOpen;
    squelch.value_before = 40;
    squelch.value_after = 44;
    squelch.reading_after = 1;
    squelch.steps = 4;
    squelch.result = "pass";
    squelch.readings = {{40, 0}, {42, 0}, {44, 1}};
    run.points = {power, sinad, squelch};
    run.planned = 3;
    return run;
}

// `count` points that passed, each a TX power on its own row.
inline report::Run passing(int count) {
    report::Run run = three_points();
    run.workshop = "Funkwerkstatt Nord";
    run.technician = "A. Jensen";
    run.result = "pass";
    report::Point model = run.points[0];
    run.points.clear();
    for (int i = 0; i < count; ++i) {
        report::Point p = model;
        p.row = "Row " + std::to_string(i + 1);
        p.value_after = 130 + i % 10;
        run.points.push_back(p);
    }
    run.planned = count;
    return run;
}

}  // namespace sample_runs
