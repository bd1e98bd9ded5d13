// The searches against response tables: what the radio would read at each
// value, with the probes counted and checked against the value's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "alignment/search.h"

using namespace instrument;

namespace {

// A radio's response: the reading at each value, and every value probed.
struct Bench {
    // The limits default to a full byte; a test with fewer levels passes its own, and probe() then
    // checks against those.
    explicit Bench(std::function<double(int)> r, int low = 0, int high = 255)
        : response(std::move(r)), lo(low), hi(high) {}
    std::function<double(int)> response;
    int lo, hi;
    // Holds the values in the order they were asked for, repeats and the failed one included, so
    // its size is the number of probes made.
    std::vector<int> probed;
    int fail_at_step = -1;  // the probe that fails (from 0), or -1
    // The returned function keeps a pointer to this Bench, so the Bench has to outlive the search
    // and must not be moved while it runs.
    ProbeFn probe() {
        return [this](int v) {
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
            // The size before the push is the number of the current probe, counted from 0: with
            // fail_at_step 2 the third probe fails. It is recorded before returning, so a failed
            // probe counts as a step too.
            if (static_cast<int>(probed.size()) == fail_at_step) {
                probed.push_back(v);
                return Probe{false, 0, "MON answered \"garbage\""};
            }
            probed.push_back(v);
            return Probe{true, response(v), {}};
        };
    }
};

// Deterministic noise of +/- amplitude from the value.
double noise(int v, double amplitude) { return amplitude * std::sin(v * 12.9898 + 78.233); }

double power(int v) { return 80.0 * v / 255.0; }                                   // linear rise, 0..80 W
double saturating(int v) { return 80.0 * std::tanh(v / 90.0); }                    // steep, then flat
double decreasing(int v) { return 9.0 - 8.0 * v / 255.0; }                         // falls with the value
double with_dead_start(int v) { return v < 60 ? 0.0 : (v - 60) * 0.4; }            // nothing below 60

// One response with the value the search starts from and the reading it has to reach, within tol
// either way.
struct TargetCase {
    const char* name;
    std::function<double(int)> response;
    int start;
    double target, tol;
};

}  // namespace

TEST(TargetSearch, StepLimitIsCeilLog2OfTheRangePlusTwo) {
    // 256 values need 8 halvings, plus 2 makes 10. For 181 values log2 is about 7.5, which rounds
    // up to the same 8; 46 values need 6; a single value needs none, leaving the 2.
    EXPECT_EQ(target_step_limit(0, 255), 10);
    EXPECT_EQ(target_step_limit(0, 180), 10);  // 181 values
    EXPECT_EQ(target_step_limit(0, 45), 8);
    EXPECT_EQ(target_step_limit(0, 1), 3);
    EXPECT_EQ(target_step_limit(7, 7), 2);
}

TEST(TargetSearch, ReachesTheTargetWithinToleranceAndTheStepLimitOnEveryShapeOfResponse) {
    // Each target can be met by at least one whole value. The fine case is the tight one: a step
    // of the linear rise is about 0.31 W, so a tolerance of 0.2 W still covers the nearest value,
    // 106, which reads 33.25 W. The dead case starts at 10, where the response is flat at 0, and
    // has to get past 60 before a reading tells it anything; its target lies at 160.
    const TargetCase cases[] = {
        {"linear from the middle", power, 128, 50.0, 1.0},
        {"linear from the bottom", power, 0, 40.0, 1.0},
        {"linear from the top", power, 255, 70.0, 1.5},
        {"saturating", saturating, 20, 70.0, 1.5},
        {"decreasing", decreasing, 30, 2.5, 0.1},
        {"noisy", [](int v) { return power(v) + noise(v, 0.3); }, 128, 50.0, 1.0},
        {"dead below 60", with_dead_start, 10, 40.0, 1.0},
        {"fine tolerance", power, 200, 33.3, 0.2},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.response);
        SearchResult r = search_target(0, 255, c.start, c.target, c.tol, b.probe());
        EXPECT_TRUE(r.reached()) << r.reason;
        EXPECT_NEAR(r.reading, c.target, c.tol);
        // Value and reading must come from the same probe: the response at the returned value has
        // to give exactly the returned reading.
        EXPECT_DOUBLE_EQ(r.reading, c.response(r.value));
        EXPECT_LE(r.steps, 10);
        EXPECT_EQ(r.steps, static_cast<int>(b.probed.size()));
        // A set drops repeats, so equal sizes mean no value was probed twice. Each probe costs a
        // real measurement and counts toward the limit.
        EXPECT_EQ(std::set<int>(b.probed.begin(), b.probed.end()).size(), b.probed.size()) << "a value read twice";
    }
}

TEST(TargetSearch, ATargetAlreadyMetTakesOneReadingAndNoStep) {
    Bench b(power);
    // At 160 the response is 50.2 W, 0.2 off the target and so inside even the inner half of the
    // 1.0 W tolerance; no neighbour is tried.
    SearchResult r = search_target(0, 255, 160, 50.0, 1.0, b.probe());
    EXPECT_TRUE(r.reached());
    EXPECT_EQ(r.value, 160);
    EXPECT_EQ(b.probed, std::vector<int>{160});
}

// A 16-level signalling deviation, 0.42 kHz a level: level 6 reads 2.52, 7
// reads 2.94.  Started at 7, the edge of 2.5 +/- 0.45, the search comes a
// level nearer, so that the meter's noise cannot make a verify fail.
TEST(TargetSearch, AReadingInTheToleranceOuterHalfIsTakenNearerWhenAStepAllows) {
    Bench b([](int v) { return 0.42 * v; }, 0, 15);
    // Level 7 is 0.44 off, inside 0.45 but beyond half of it, 0.225. Both neighbours are therefore
    // read, and level 6, only 0.02 off, is taken.
    SearchResult r = search_target(0, 15, 7, 2.5, 0.45, b.probe());
    EXPECT_TRUE(r.reached()) << r.reason;
    EXPECT_EQ(r.value, 6);
    EXPECT_NEAR(r.reading, 2.52, 1e-9);
    EXPECT_EQ(b.probed, (std::vector<int>{7, 6, 8})) << "the value and its neighbours";
    // Already in the inner half: no more readings.
    Bench c([](int v) { return 0.42 * v; }, 0, 15);
    EXPECT_EQ(search_target(0, 15, 6, 2.5, 0.45, c.probe()).value, 6);
    EXPECT_EQ(c.probed, std::vector<int>{6});
}

TEST(TargetSearch, AnUnreachableTargetStopsAtTheBestValueAtTheLimitWithTargetNotReached) {
    Bench b(power);  // at most 80 W
    SearchResult r = search_target(0, 255, 100, 95.0, 1.0, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    // The reading rises all the way, so the top of the range is the nearest to 95 W that can be
    // had. The value is still returned, with an outcome that tells the caller it missed.
    EXPECT_EQ(r.value, 255);
    EXPECT_DOUBLE_EQ(r.reading, 80.0);
    EXPECT_NE(r.reason.find("target not reached"), std::string::npos) << r.reason;
    EXPECT_LE(r.steps, 10);

    Bench low(decreasing);  // never below 1.0
    // On a falling response the lowest reading, 1.0, is also at 255, so the search has to learn
    // from its readings which way to go.
    r = search_target(0, 255, 100, 0.2, 0.05, low.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 255);
}

TEST(TargetSearch, BeforeTheTargetIsCrossedNoStepGoesFurtherThanAQuarterOfTheRange) {
    // Flat near both ends: the secant over a flat stretch points far away.
    for (double scale : {6.0, 12.0, 20.0}) {
        SCOPED_TRACE(scale);
        // Levels off at 60, so the target of 100 below is never crossed and the limit on the step
        // stays in force for the whole search. A smaller scale makes the middle steeper and the
        // ends flatter.
        auto s_curve = [scale](int v) { return 60.0 / (1.0 + std::exp(-(v - 128) / scale)); };
        Bench b(s_curve);
        SearchResult r = search_target(0, 255, 135, 100.0, 1.0, b.probe());
        EXPECT_EQ(r.outcome, Outcome::kNotReached);
        EXPECT_NE(r.reason.find("target not reached"), std::string::npos) << r.reason;
        EXPECT_GT(r.value, 200) << "the highest reading is near the top";
        // A quarter of the 256 values is 64. The distance is taken between successive probes, in
        // the order they were made.
        for (size_t i = 1; i < b.probed.size(); ++i)
            EXPECT_LE(std::abs(b.probed[i] - b.probed[i - 1]), 64) << b.probed[i - 1] << " to " << b.probed[i];
        // These targets lie on the curve and must be reached from either side and from the flat
        // ends. The narrowest is 30.0: at scale 6 the curve moves about 2.5 per value there, so
        // 128 is the only value within 1.0.
        for (auto [start, target] : {std::pair{135, 58.0}, {20, 58.0}, {240, 2.0}, {135, 30.0}, {10, 45.0}}) {
            SCOPED_TRACE(start);
            Bench reach(s_curve);
            r = search_target(0, 255, start, target, 1.0, reach.probe());
            EXPECT_TRUE(r.reached()) << r.reason;
            EXPECT_NEAR(r.reading, target, 1.0);
            EXPECT_LE(r.steps, target_step_limit(0, 255));
        }
    }
}

TEST(TargetSearch, ATargetBetweenTwoStepsIsNotReachedAndTheNearerStepIsKept) {
    // Steps of 10 W: 45 W lies between 40 (at 4) and 50 (at 5); 44 is nearer 40.
    Bench b([](int v) { return 10.0 * v; }, 0, 10);
    // No value reads within 1.0 of 44: 40 is off by 4 and 50 by 6. The search ends on 4, and the
    // 11 values allow it 4 + 2 = 6 steps.
    SearchResult r = search_target(0, 10, 0, 44.0, 1.0, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 4);
    EXPECT_LE(r.steps, target_step_limit(0, 10));
}

TEST(TargetSearch, ANonMonotoneResponseStaysInsideTheLimitsAndTheStepLimit) {
    // Rises, dips back and rises again: the target is met on the first rise or the second.
    auto wavy = [](int v) { return v * 0.3 + 12.0 * std::sin(v / 20.0); };
    for (int start : {0, 90, 200}) {
        Bench b(wavy);
        // The outcome is left open, since a response that turns back can mislead any search that
        // relies on its direction. What must hold is that probes stay in 0..255, which the Bench
        // checks, and that the steps stay within 10.
        SearchResult r = search_target(0, 255, start, 40.0, 1.0, b.probe());
        EXPECT_LE(r.steps, 10);
        if (r.reached()) {
            // Asks the response again at the returned value instead of trusting the reading that
            // came back with it.
            EXPECT_NEAR(wavy(r.value), 40.0, 1.0);
        } else {
            EXPECT_EQ(r.outcome, Outcome::kNotReached);
        }
    }
}

TEST(TargetSearch, AFailedReadingStopsTheSearchWithTheInstrumentsWords) {
    Bench b(power);
    b.fail_at_step = 2;
    // Two probes cannot be enough here: from 10, which reads 3.1 W, a step of at most 64 leads to
    // 74 and 23.2 W, far from 50. So the third probe does take place and fails.
    SearchResult r = search_target(0, 255, 10, 50.0, 1.0, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kFailed);
    EXPECT_EQ(r.reason, "MON answered \"garbage\"");
    // The failed probe is counted, and nothing is probed after it.
    EXPECT_EQ(r.steps, 3);
}

TEST(PeakSearch, FindsThePeakOfAPeakedResponseWithinTwiceTheStepLimit) {
    for (int peak : {37, 128, 201}) {
        SCOPED_TRACE(peak);
        // A parabola with its top of 20 at the peak. Two values away it has lost only 0.008, which
        // is why the test allows that much distance.
        auto sinad = [peak](int v) { return 20.0 - 0.002 * (v - peak) * (v - peak); };
        Bench b(sinad);
        SearchResult r = search_peak(0, 255, b.probe());
        EXPECT_TRUE(r.reached()) << r.reason;
        EXPECT_NEAR(r.value, peak, 2);
        // Twice the limit of 10 for 0..255. The peak search gets no starting value, so it has to
        // find the region by itself.
        EXPECT_LE(r.steps, 20);
    }
}

TEST(PeakSearch, ANoisyPeakEndsNearTheTop) {
    auto sinad = [](int v) { return 18.0 - 0.001 * (v - 150) * (v - 150) + noise(v, 0.2); };
    Bench b(sinad);
    SearchResult r = search_peak(0, 255, b.probe());
    EXPECT_LE(r.steps, 20);
    // Judges the value on the curve without noise. More than 17.0 means less than 1.0 below the
    // top, so any value from 119 to 181 passes. The outcome is not checked.
    EXPECT_GT(18.0 - 0.001 * (r.value - 150) * (r.value - 150), 17.0);
}

TEST(PeakSearch, AResponseStillRisingAtTheLimitIsNotReached) {
    Bench b(power);
    SearchResult r = search_peak(0, 255, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    // The best reading sits on the limit, so nothing shows that the response falls again beyond
    // it: the value is returned, but not as a peak.
    EXPECT_EQ(r.value, 255);
}

TEST(OpenSearch, FindsTheTightestValueAtWhichTheSquelchStillOpens) {
    // Higher values close the squelch: open up to 143.
    Bench b([](int v) { return v <= 143 ? 1.0 : 0.0; });
    // The start, 120, is open on both responses, so the search has to find out on which side the
    // squelch closes: above 143 in the first, below 77 in the second.
    SearchResult r = search_open(0, 255, 120, b.probe());
    EXPECT_TRUE(r.reached());
    EXPECT_EQ(r.value, 143);
    EXPECT_LE(r.steps, 20);
    // The other way round: open from 77 up.
    Bench rising([](int v) { return v >= 77 ? 1.0 : 0.0; });
    r = search_open(0, 255, 120, rising.probe());
    EXPECT_TRUE(r.reached());
    EXPECT_EQ(r.value, 77);
}

TEST(OpenSearch, ASquelchThatNeverOrAlwaysOpensIsNotReachedAndKeepsTheStartValue) {
    Bench never([](int) { return 0.0; });
    SearchResult r = search_open(0, 255, 120, never.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    // Without a change from open to closed there is no boundary to prefer, so the caller gets back
    // the value it came with and not an end of the range.
    EXPECT_EQ(r.value, 120);
    EXPECT_NE(r.reason.find("never opens"), std::string::npos);
    Bench always([](int) { return 1.0; });
    r = search_open(0, 255, 120, always.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 120);
}

namespace {

// A few values around the one the radio holds and what they read; any
// other value reads as nothing and is not expected to be probed.
std::function<double(int)> table(std::map<int, double> readings) {
    // The map is captured by copy, so the function stays valid after the argument is gone. A value
    // outside the map fails the test but reads as 0.0, so the run goes on to its end. This is how
    // the check tests prove which values are not probed.
    return [readings](int v) {
        auto it = readings.find(v);
        EXPECT_NE(it, readings.end()) << "probed " << v;
        return it == readings.end() ? 0.0 : it->second;
    };
}

using Points = std::vector<std::pair<int, double>>;

}  // namespace

TEST(PeakCheck, PassesWhenNoNeighbourReadsMoreThanTheNoiseAboveAndTheReadingMeetsTheLeast) {
    // Points are listed in the order of measuring: the value itself, then the lower neighbour,
    // then the upper. The limit counts as passing: 18.5 beside 18.0 with a noise of 0.5 is still
    // the peak, while 18.8 is not. In the case below the least, the neighbours are in order and
    // the minimum of 12 alone refuses it.
    struct Case {
        const char* name;
        int lo, value, hi;
        std::map<int, double> readings;
        double noise;
        bool has_min;
        double min;
        Outcome outcome;
        Points points;
        const char* reason;
    } cases[] = {
        {"the peak", 0, 128, 255, {{127, 17.5}, {128, 18.0}, {129, 17.8}}, 0.5, false, 0, Outcome::kReached,
         {{128, 18.0}, {127, 17.5}, {129, 17.8}}, "the peak"},
        {"a neighbour higher within the noise", 0, 128, 255, {{127, 18.4}, {128, 18.0}, {129, 18.5}}, 0.5, true, 12,
         Outcome::kReached, {{128, 18.0}, {127, 18.4}, {129, 18.5}}, "the peak"},
        {"the lower neighbour higher", 0, 128, 255, {{127, 18.8}, {128, 18.0}, {129, 17.0}}, 0.5, false, 0,
         Outcome::kNotReached, {{128, 18.0}, {127, 18.8}, {129, 17.0}}, "the neighbour reads 18.8 at 127, more than 0.5 above 18 at 128"},
        {"the upper neighbour higher", 0, 128, 255, {{127, 17.0}, {128, 18.0}, {129, 18.25}}, 0.2, false, 0,
         Outcome::kNotReached, {{128, 18.0}, {127, 17.0}, {129, 18.25}},
         "the neighbour reads 18.25 at 129, more than 0.2 above 18 at 128"},
        {"no noise: any higher neighbour", 0, 128, 255, {{127, 18.01}, {128, 18.0}, {129, 17.9}}, 0, false, 0,
         Outcome::kNotReached, {{128, 18.0}, {127, 18.01}, {129, 17.9}}, "the neighbour reads 18.01 at 127, more than 0 above 18 at 128"},
        {"no noise: an equal neighbour", 0, 128, 255, {{127, 18.0}, {128, 18.0}, {129, 18.0}}, 0, false, 0,
         Outcome::kReached, {{128, 18.0}, {127, 18.0}, {129, 18.0}}, "the peak"},
        {"below the least", 0, 128, 255, {{127, 10.4}, {128, 10.5}, {129, 10.6}}, 0.5, true, 12, Outcome::kNotReached,
         {{128, 10.5}, {127, 10.4}, {129, 10.6}},
         "the reading 10.5 is below the least 12"},
        {"at the bottom of the range", 0, 0, 255, {{0, 9.0}, {1, 8.0}}, 0.5, false, 0, Outcome::kReached,
         {{0, 9.0}, {1, 8.0}}, "the peak"},
        {"at the top of the range", 0, 45, 45, {{44, 8.0}, {45, 9.0}}, 0.5, false, 0, Outcome::kReached,
         {{45, 9.0}, {44, 8.0}}, "the peak"},
        {"outside the range", 0, 46, 45, {}, 0.5, false, 0, Outcome::kNotReached, {}, "46 lies outside 0..45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits go to the Bench as well, so at 0 or 45 a probe of the neighbour beyond the
        // range would fail the test.
        Bench b(table(c.readings), c.lo, c.hi);
        CheckResult r = check_peak(c.lo, c.hi, c.value, c.noise, c.has_min, c.min, b.probe());
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.points, c.points);
        EXPECT_EQ(r.reason, c.reason);
        // A value outside the range is refused before any probe, so there is no first point to
        // compare the reading with.
        if (!c.points.empty()) {
            EXPECT_EQ(r.reading, c.points[0].second);
        }
    }
}

TEST(OpenCheck, PassesWhenTheValueOpensAndOneStepTighterCloses) {
    // A reading of 0.5 counts as open and 0.4 as closed. The tables hold just the values that may
    // be probed: a closed value ends the check after one reading, and a lower neighbour that
    // closes makes the upper one unnecessary.
    struct Case {
        const char* name;
        int lo, value, hi;
        std::map<int, double> readings;
        Outcome outcome;
        Points points;
        const char* reason;
    } cases[] = {
        {"closed below", 0, 143, 255, {{142, 0.0}, {143, 1.0}}, Outcome::kReached, {{143, 1.0}, {142, 0.0}},
         "closed at 142: the boundary"},
        {"closed above", 0, 77, 255, {{76, 1.0}, {77, 1.0}, {78, 0.0}}, Outcome::kReached,
         {{77, 1.0}, {76, 1.0}, {78, 0.0}}, "closed at 78: the boundary"},
        {"closed at the value", 0, 143, 255, {{143, 0.4}}, Outcome::kNotReached, {{143, 0.4}}, "closed at 143"},
        {"open either side", 0, 143, 255, {{142, 1.0}, {143, 0.5}, {144, 1.0}}, Outcome::kNotReached,
         {{143, 0.5}, {142, 1.0}, {144, 1.0}}, "open at 142 and 144 as well: not at the boundary"},
        {"open below the top", 0, 255, 255, {{254, 1.0}, {255, 1.0}}, Outcome::kNotReached, {{255, 1.0}, {254, 1.0}},
         "open at 254 as well: not at the boundary"},
        {"no room beside it", 7, 7, 7, {{7, 1.0}}, Outcome::kNotReached, {{7, 1.0}}, "no value beside 7 to close at"},
        {"outside the range", 0, -1, 255, {}, Outcome::kNotReached, {}, "-1 lies outside 0..255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(table(c.readings), c.lo, c.hi);
        // Either neighbour may be the closed one, because the caller does not say whether higher
        // values tighten or loosen the squelch. With no neighbour inside the limits, as in 7..7,
        // the boundary cannot be shown.
        CheckResult r = check_open(c.lo, c.hi, c.value, b.probe());
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.points, c.points);
        EXPECT_EQ(r.reason, c.reason);
    }
}

TEST(Checks, AFailedReadingStopsTheCheckAtOnceWithTheInstrumentsWords) {
    // 0 fails the reading of the value itself, 1 that of the lower neighbour.
    for (int fail_at : {0, 1}) {
        SCOPED_TRACE(fail_at);
        Bench peak(table({{127, 1.0}, {128, 2.0}, {129, 1.0}}));
        peak.fail_at_step = fail_at;
        CheckResult r = check_peak(0, 255, 128, 0.5, false, 0, peak.probe());
        EXPECT_EQ(r.outcome, Outcome::kFailed);
        EXPECT_EQ(r.reason, "MON answered \"garbage\"");
        EXPECT_EQ(peak.probed.size(), static_cast<size_t>(fail_at + 1));
        // The failed probe is in probed but gives no point: failing at 1 leaves two probes and one
        // point.
        EXPECT_EQ(r.points.size(), static_cast<size_t>(fail_at));

        // 142 is open, so without a failure the check would go on to 144; two probes at most show
        // that it stopped.
        Bench open(table({{142, 1.0}, {143, 1.0}, {144, 0.0}}));
        open.fail_at_step = fail_at;
        r = check_open(0, 255, 143, open.probe());
        EXPECT_EQ(r.outcome, Outcome::kFailed);
        EXPECT_EQ(r.reason, "MON answered \"garbage\"");
        EXPECT_EQ(open.probed.size(), static_cast<size_t>(fail_at + 1));
    }
}
