// A radio's record as anyone may have left it, read for the runs it holds
// (talvo -p): the reader ends, every run it gives has a certificate whose JSON
// reads back, and a run's lines written again read back as the same
// certificate.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "report/certificate.h"
#include "report/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const report::Run& run : report::runs_in_record(text)) {
        std::string json = report::to_json(run);
        fuzz::check(report::json::read(json).has_value(), "a certificate's JSON does not read back");
        (void)report::to_html(run);

        // Its lines as a run writes them give the same certificate.
        std::string again = "2027-01-05 10:00:00  procedure  " + report::begin_details(run) + "\n";
        int n = 0;
        for (const report::Point& p : run.points)
            again += "2027-01-05 10:00:01  point      " + report::point_details(p, ++n, run.planned) + "\n";
        again += "2027-01-05 10:00:02  procedure  " + report::end_details(run, "done") + "\n";
        auto back = report::runs_in_record(again);
        fuzz::check(back.size() == 1, "a run's lines written again are not one run");
        fuzz::check(report::to_json(back[0]) == json, "a run's lines written again give another certificate");
    }
    return 0;
}
