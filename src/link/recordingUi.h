// The link's UI that shows nothing and writes down what it was asked, one
// line a call ("comm error", "port problem: no such device"); the port
// notice is answered from `port_answers` in turn, then given up.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "link/linkUi.h"

class recordingUi : public linkUi {
public:
    std::vector<std::string> calls;
    std::deque<PortAnswer> port_answers;

    PortAnswer port_problem(const std::string& why) override {
        calls.push_back("port problem: " + why);
        if (port_answers.empty()) return kGiveUp;
        PortAnswer a = port_answers.front();
        port_answers.pop_front();
        return a;
    }
    void comm_error() override { calls.push_back("comm error"); }
    void no_answer(bool waiting) override { calls.push_back(waiting ? "no answer" : "answer over"); }
    void other_radio(const char* on_line, const char* being_aligned) override {
        calls.push_back(std::string("other radio ") + on_line + ", aligning " + being_aligned);
    }
    void connect_prompt(const std::string& port, const std::string& device) override {
        calls.push_back("connect " + port + " " + device);
    }
    void connect_greeting() override { calls.push_back("greeting"); }
    void connect_failed() override { calls.push_back("connect failed"); }
    void connect_close() override { calls.push_back("connect close"); }
    void kept_break() override { calls.push_back("kept break"); }
    void exchanges_over() override { calls.push_back("exchanges over"); }
};
