// The searches against response tables: what the radio would read at each
// value, with the probes counted and checked against the value's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "instrument/search.h"

using namespace instrument;

namespace {

// A radio's response: the reading at each value, and every value probed.
struct Bench {
    // Takes the response by value and moves it in, so a test can pass a plain function or a lambda
    // with captures. The limits default to the range of one byte, and a test with a smaller range
    // gives the same limits to the bench and to the search.
    explicit Bench(std::function<double(int)> r, int low = 0, int high = 255)
        : response(std::move(r)), lo(low), hi(high) {}
    std::function<double(int)> response;
    int lo, hi;
    std::vector<int> probed;
    int fail_at_step = -1;  // the probe that fails (from 0), or -1
    // The returned function holds a pointer to this bench, so the bench has to stay where it is
    // until the search has ended. Each call also checks the value against the limits, so a probe
    // outside them fails the test even if the search ends well.
    ProbeFn probe() {
        return [this](int v) {
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
            // The size before the push is the number of the current probe, counted from 0. With
            // fail_at_step = 2 two readings succeed and the third call fails; it is still
            // recorded, so the count of probes includes the failed one.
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

struct TargetCase {
    const char* name;
    std::function<double(int)> response;
    int start;
    double target, tol;
};

}  // namespace

// The limit goes by the number of values, both ends included: 256 values give 8 + 2 = 10, 181
// round up to 8 + 2 = 10, 46 give 6 + 2 = 8, two give 1 + 2 = 3, and a single value gives 0 + 2 =
// 2.
TEST(TargetSearch, StepLimitIsCeilLog2OfTheRangePlusTwo) {
    EXPECT_EQ(target_step_limit(0, 255), 10);
    EXPECT_EQ(target_step_limit(0, 180), 10);  // 181 values
    EXPECT_EQ(target_step_limit(0, 45), 8);
    EXPECT_EQ(target_step_limit(0, 1), 3);
    EXPECT_EQ(target_step_limit(7, 7), 2);
}

TEST(TargetSearch, ReachesTheTargetWithinToleranceAndTheStepLimitOnEveryShapeOfResponse) {
    // The starts lie on both sides of the solution and at both ends. In the dead case the start at
    // 10 reads 0 and has no slope to follow, while the target lies at 160. In the fine case only
    // 106 fits: it reads 33.25 W, and its neighbours are more than 0.2 W off.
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
        // The response depends on the value alone, noise included, so working it out again must
        // give exactly the reading returned. This catches a search that pairs the value of one
        // probe with the reading of another.
        EXPECT_DOUBLE_EQ(r.reading, c.response(r.value));
        // 10 is target_step_limit(0, 255), so no start or shape may cost more than the limit
        // promises.
        EXPECT_LE(r.steps, 10);
        EXPECT_EQ(r.steps, static_cast<int>(b.probed.size()));
        EXPECT_EQ(std::set<int>(b.probed.begin(), b.probed.end()).size(), b.probed.size()) << "a value read twice";
    }
}

TEST(TargetSearch, ATargetAlreadyMetTakesOneReadingAndNoStep) {
    Bench b(power);
    // 160 reads 80 * 160 / 255 = 50.2 W, already within 1 W of the target, so the start value must
    // be the only one probed.
    SearchResult r = search_target(0, 255, 160, 50.0, 1.0, b.probe());
    EXPECT_TRUE(r.reached());
    EXPECT_EQ(r.value, 160);
    EXPECT_EQ(b.probed, std::vector<int>{160});
}

TEST(TargetSearch, AnUnreachableTargetStopsAtTheBestValueAtTheLimitWithTargetNotReached) {
    Bench b(power);  // at most 80 W
    // The rise ends at exactly 80 W at 255, 15 W short of the target, so the limit itself is the
    // nearest value there is.
    SearchResult r = search_target(0, 255, 100, 95.0, 1.0, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 255);
    EXPECT_DOUBLE_EQ(r.reading, 80.0);
    EXPECT_NE(r.reason.find("target not reached"), std::string::npos) << r.reason;
    EXPECT_LE(r.steps, 10);

    Bench low(decreasing);  // never below 1.0
    // On a falling response the lowest reading, 1.0, is also at 255, so the search has to go up in
    // value to get down in reading.
    r = search_target(0, 255, 100, 0.2, 0.05, low.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 255);
}

TEST(TargetSearch, ATargetBetweenTwoStepsIsNotReachedAndTheNearerStepIsKept) {
    // Steps of 10 W: 45 W lies between 40 (at 4) and 50 (at 5); 44 is nearer 40.
    Bench b([](int v) { return 10.0 * v; }, 0, 10);
    // 40 W is 4 away from the target and 50 W is 6 away, both outside the tolerance of 1. The 11
    // values allow 4 + 2 = 6 steps.
    SearchResult r = search_target(0, 10, 0, 44.0, 1.0, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 4);
    EXPECT_LE(r.steps, target_step_limit(0, 10));
}

TEST(TargetSearch, ANonMonotoneResponseStaysInsideTheLimitsAndTheStepLimit) {
    // Rises, dips back and rises again: the target is met on the first rise or the second.
    auto wavy = [](int v) { return v * 0.3 + 12.0 * std::sin(v / 20.0); };
    // A start at 200 lies on a falling stretch, where the local slope points away from the only
    // way down to 40.
    for (int start : {0, 90, 200}) {
        Bench b(wavy);
        SearchResult r = search_target(0, 255, start, 40.0, 1.0, b.probe());
        EXPECT_LE(r.steps, 10);
        // Either outcome is accepted here, but a claimed success is checked against the response
        // itself and not against the reading reported.
        if (r.reached()) {
            EXPECT_NEAR(wavy(r.value), 40.0, 1.0);
        } else {
            EXPECT_EQ(r.outcome, Outcome::kNotReached);
        }
    }
}

TEST(TargetSearch, AFailedReadingStopsTheSearchWithTheInstrumentsWords) {
    Bench b(power);
    // The third probe fails, and the steps expected below count it along with the two good ones.
    b.fail_at_step = 2;
    SearchResult r = search_target(0, 255, 10, 50.0, 1.0, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kFailed);
    EXPECT_EQ(r.reason, "MON answered \"garbage\"");
    EXPECT_EQ(r.steps, 3);
}

TEST(PeakSearch, FindsThePeakOfAPeakedResponseWithinTwiceTheStepLimit) {
    // One peak on each side of the middle and one at the middle, so that a search leaning towards
    // one half would show.
    for (int peak : {37, 128, 201}) {
        SCOPED_TRACE(peak);
        auto sinad = [peak](int v) { return 20.0 - 0.002 * (v - peak) * (v - peak); };
        Bench b(sinad);
        SearchResult r = search_peak(0, 255, b.probe());
        EXPECT_TRUE(r.reached()) << r.reason;
        EXPECT_NEAR(r.value, peak, 2);
        // 20 is twice target_step_limit(0, 255).
        EXPECT_LE(r.steps, 20);
    }
}

TEST(PeakSearch, ANoisyPeakEndsNearTheTop) {
    auto sinad = [](int v) { return 18.0 - 0.001 * (v - 150) * (v - 150) + noise(v, 0.2); };
    Bench b(sinad);
    SearchResult r = search_peak(0, 255, b.probe());
    EXPECT_LE(r.steps, 20);
    // Judged on the curve without its noise, since the noise of 0.2 can move the highest reading
    // off the true top. Above 17.0 means less than 1 lost, which holds from 119 to 181.
    EXPECT_GT(18.0 - 0.001 * (r.value - 150) * (r.value - 150), 17.0);
}

TEST(PeakSearch, AResponseStillRisingAtTheLimitIsNotReached) {
    Bench b(power);
    // The highest reading is at 255 with nothing beyond it to show a fall, so the value is kept
    // but not called a peak.
    SearchResult r = search_peak(0, 255, b.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 255);
}

TEST(OpenSearch, FindsTheTightestValueAtWhichTheSquelchStillOpens) {
    // Higher values close the squelch: open up to 143.
    Bench b([](int v) { return v <= 143 ? 1.0 : 0.0; });
    // 120 is open in this response and in the next one, but the edge lies above it here and below
    // it there. The search therefore has to find out which way the squelch closes.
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
    // With the same answer at every value there is no edge to find, so the start value comes back
    // instead of whichever value was probed last.
    Bench never([](int) { return 0.0; });
    SearchResult r = search_open(0, 255, 120, never.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 120);
    EXPECT_NE(r.reason.find("never opens"), std::string::npos);
    Bench always([](int) { return 1.0; });
    r = search_open(0, 255, 120, always.probe());
    EXPECT_EQ(r.outcome, Outcome::kNotReached);
    EXPECT_EQ(r.value, 120);
}
