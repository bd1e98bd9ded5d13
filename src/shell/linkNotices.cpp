#include "shell/linkNotices.h"

#include <cstdio>

#include "link/radio.h"
#include "shell/talvo.h"
#include "toolkit/colours.h"
#include "state/globals.h"
#include "toolkit/zBox.h"
#include "toolkit/zModal.h"
#include "toolkit/zNotice.h"

const char* const no_answer_text = " No answer from radio ...   Press <ESC> to abandon";
const char* const port_notice_keys = "Press <ESC> to give up, any other key to try again";

linkNotices link_notices;

MessageLine::~MessageLine() {
    if (!shown_) return;
    auto& video = pc::the_pc().video;
    for (int c = 0; c < pc::kCols; ++c) video.at(kNoAnswerRow, c) = saved_[c];
}

void MessageLine::show(const std::string& text) {
    auto& video = pc::the_pc().video;
    for (int c = 0; c < pc::kCols; ++c) {
        if (!shown_) saved_[c] = video.at(kNoAnswerRow, c);
        uint8_t ch = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
        video.put(kNoAnswerRow, c, ch, msg_atr[1]);
    }
    shown_ = true;
}

namespace {

// The box of the alignment protocol, at row 6, column 20, with its title.
std::unique_ptr<zBox> alignment_box() {
    auto box = std::make_unique<zBox>(6, 20, 9, 40, upload_atr, 1);
    box->rowcol(1, 3);
    box->puts("Q M - 4 4 0 0  A L I G N M E N T");
    return box;
}
}  // namespace

linkNotices::linkNotices() = default;
linkNotices::~linkNotices() = default;

linkUi::PortAnswer linkNotices::port_problem(const std::string& why) {
    std::string text = "Problem with COM port";
    if (!why.empty()) {
        text += '\n';
        text += wrap_words(why, kPortNoticeWidth);
    }
    // A lead remembered from Configure that is not there cannot be changed
    // from the band box that follows: say how to start on another line.
    if (serial_device.empty() && !serial_lead.empty() && !why.empty()) {
        text += '\n';
        text += wrap_words("The lead was chosen in Files/Configure; for another line start TALVO with -c1 or -d<device>.",
                     kPortNoticeWidth);
    }
    text += "\n\n";
    text += port_notice_keys;
    zNotice notice(8, 20, warning_atr, text.c_str(), 0);
    // Esc on the notice gives up the command, as Esc while waiting for the
    // radio does; any other key lets a repeated command try the port again.
    zEvent ev = notice.wait();
    return ev.type == pc::kKey && static_cast<uint16_t>(ev.code) == pc::key::Esc ? kGiveUp : kTryAgain;
}

void linkNotices::comm_error() {
    auto box = alignment_box();
    chirp();
    box->hilite();
    box->rowcol(3, 5);
    box->puts("   Communication Error  ");
    box->rowcol(5, 5);
    box->puts(" Press <ESC> to Continue");
    wait();
}

void linkNotices::no_answer(bool waiting) {
    if (waiting)
        no_answer_ = std::make_unique<MessageLine>(no_answer_text);
    else
        no_answer_.reset();
}

void linkNotices::other_radio(const char* on_line, const char* being_aligned) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "Another radio is on the line!\n"
                  "   On the line now:  %s\n"
                  "   Being aligned:    %s\n"
                  "\n"
                  "Nothing more is sent. TALVO starts again:\n"
                  "choose the band and connect this radio.\n"
                  "\n"
                  "             Press any key",
                  on_line, being_aligned);
    chirp();
    zNotice notice(8, 20, warning_atr, text, 0);
    notice.wait();
}

void linkNotices::connect_prompt(const std::string& port, const std::string& device) {
    connect_box_ = alignment_box();
    zBox& box = *connect_box_;
    box.hilite();
    box.rowcol(3, 2);
    box.puts(" Hold [MON] button while Power on ");
    box.rowcol(4, 2);
    box.puts(" Radio, then press [A] button     ");
    box.normal();
    box.rowcol(6, 2);
    box.puts("      Press <ESC> to Exit         ");
    // The device the radio is awaited on, named in full: the panel has room
    // for its short name only.  A long by-id path goes without the words
    // before it, and one longer than the line keeps its end.
    bool com = port.size() == 4 && port.rfind("COM", 0) == 0;
    std::string text = " Serial line" + (com ? " " + port : std::string()) + ": " + device;
    if (text.size() > static_cast<size_t>(pc::kCols)) text = device;
    if (text.size() > static_cast<size_t>(pc::kCols)) text = "~" + device.substr(device.size() - (pc::kCols - 1));
    connect_line_ = std::make_unique<MessageLine>(text);
}

void linkNotices::connect_greeting() {
    if (!connect_box_) return;
    connect_box_->rowcol(3, 2);
    connect_box_->putch(' ', 34);
    connect_box_->rowcol(4, 2);
    connect_box_->putch(' ', 34);
}

void linkNotices::connect_failed() {
    chirp();
    if (connect_box_) {
        connect_box_->hilite();
        connect_box_->rowcol(3, 5);
        connect_box_->puts("   Communication Error  ");
    }
    wait();
}

void linkNotices::connect_close() {
    connect_line_.reset();
    connect_box_.reset();
}

void linkNotices::kept_break() { kept_break_ = true; }

void linkNotices::exchanges_over() {
    if (!kept_break_) return;
    kept_break_ = false;
    warn_break();
}

void linkNotices::reset() {
    no_answer_.reset();
    connect_line_.reset();
    connect_box_.reset();
    kept_break_ = false;
}
