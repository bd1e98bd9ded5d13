// What the radio link shows the technician and asks of them, behind one
// interface: the link calls it, the shell draws it (shell/linkNotices.h),
// a test puts its own in (link/recordingUi.h).
#pragma once

#include <string>

class linkUi {
public:
    // The technician's answer to the port notice.
    enum PortAnswer { kGiveUp, kTryAgain };

    virtual ~linkUi() = default;
    // The port could not be set up; `why` is the line's own reason (may be empty).
    virtual PortAnswer port_problem(const std::string& why) = 0;
    // A transfer failed: the communication error box, until any event.
    virtual void comm_error() = 0;
    // The radio has kept an exchange waiting kNoAnswerAfter (true); the wait
    // is over (false, only after true).
    virtual void no_answer(bool waiting) = 0;
    // Another radio is on the line: its serial number and the session's.
    virtual void other_radio(const char* on_line, const char* being_aligned) = 0;
    // The start-up's connection box: opened while the radio is awaited on
    // `device` (shown as `port`), its instructions cleared while the radio is
    // greeted, "Communication Error" until any event when that failed, closed.
    virtual void connect_prompt(const std::string& port, const std::string& device) = 0;
    virtual void connect_greeting() = 0;
    virtual void connect_failed() = 0;
    virtual void connect_close() = 0;
    // A Ctrl-Break pressed while the radio was awaited: the wait goes on, the
    // break is answered once the exchanges of the command are over.
    virtual void kept_break() = 0;
    virtual void exchanges_over() = 0;
};

// The link's UI, set once at start-up; nullptr (and the start) gives one that
// shows nothing and gives a port problem up.
void set_link_ui(linkUi* ui);
linkUi& link_ui();
