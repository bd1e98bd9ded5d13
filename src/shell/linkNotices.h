// What the radio link shows on the screen: the port notice, the
// communication error box, the no-answer message, the notice naming another
// radio, the start-up's connection box, and the warning for a Ctrl-Break
// pressed while the radio was awaited.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "link/linkUi.h"
#include "pc/pc.h"

class zBox;

// A line of text on the message line (row 24) until it goes out of scope;
// what it covered comes back then.
class MessageLine {
public:
    MessageLine() = default;
    explicit MessageLine(const std::string& text) { show(text); }
    ~MessageLine();
    MessageLine(const MessageLine&) = delete;
    MessageLine& operator=(const MessageLine&) = delete;
    bool shown() const { return shown_; }
    void show(const std::string& text);

private:
    bool shown_ = false;
    pc::Cell saved_[pc::kCols];
};

// The message line row and text while the radio keeps an exchange waiting.
constexpr int kNoAnswerRow = 24;
extern const char* const no_answer_text;
// Width of the lines that say why the port could not be used, and the line
// under them that tells the notice's keys.
constexpr size_t kPortNoticeWidth = 50;
extern const char* const port_notice_keys;

class linkNotices : public linkUi {
public:
    linkNotices();
    ~linkNotices() override;

    PortAnswer port_problem(const std::string& why) override;
    void comm_error() override;
    void no_answer(bool waiting) override;
    void other_radio(const char* on_line, const char* being_aligned) override;
    void connect_prompt(const std::string& port, const std::string& device) override;
    void connect_greeting() override;
    void connect_failed() override;
    void connect_close() override;
    void kept_break() override;
    void exchanges_over() override;

    // No break kept, nothing shown (a new run; tests begin afresh).
    void reset();

private:
    std::unique_ptr<MessageLine> no_answer_;
    std::unique_ptr<zBox> connect_box_;
    std::unique_ptr<MessageLine> connect_line_;
    bool kept_break_ = false;
};

// The program's, set as the link's UI at start-up.
extern linkNotices link_notices;
