/*
 * Holds the one interface the link calls through, silent until another is set.
 */
#include "link/linkUi.h"

namespace {
// A program without screens: nothing is shown, nothing waits for a key.
class quietUi : public linkUi {
public:
    // Trying again would never end here: send_until_taken() does not count a port problem as an
    // attempt.
    PortAnswer port_problem(const std::string&) override { return kGiveUp; }
    void comm_error() override {}
    void no_answer(bool) override {}
    void other_radio(const char*, const char*) override {}
    void connect_prompt(const std::string&, const std::string&) override {}
    void connect_greeting() override {}
    void connect_failed() override {}
    void connect_close() override {}
    void kept_break() override {}
    void exchanges_over() override {}
};

quietUi quiet;
linkUi* current = &quiet;
}  // namespace

// Only the pointer is kept, so `ui` must outlive its use.
void set_link_ui(linkUi* ui) { current = ui ? ui : &quiet; }

linkUi& link_ui() { return *current; }
