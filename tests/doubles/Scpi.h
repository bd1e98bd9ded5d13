// What the SCPI doubles share: headers in their short or long form with
// optional nodes ("[SOURce:]POWer[:LEVel]"), a line's commands cut at ';'
// outside quotes (a header without ':' after a ';' is first looked for
// beside the previous one), parameters with their suffixes, the common
// commands (*IDN? *RST *CLS *OPC *OPC?) and a bounded error queue read by
// SYST:ERR?.  A line's query replies go out as one message joined by ';'.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Instrument.h"
#include "Words.h"

namespace doubles {

// How a family says its common things.
struct ScpiStyle {
    std::string idn;          // the *IDN? reply
    std::string opc = "1";    // the *OPC? reply
    bool plus = false;        // "+0,"No error"": codes with their sign
};


class Scpi : public Instrument {
public:
    static constexpr size_t kMaxErrors = 20;  // then the newest becomes -350

    void command(std::string_view line, int64_t now_ms) override;
    std::string talk(int64_t now_ms) override;
    void clear() override { out_.clear(); }

    // Queues an error by its code (-113, -222, ...).
    void error(int code);

protected:
    struct Node {
        const char* header;  // "[SOURce:]FREQuency[:CW]"; capitals: the short form
        int id;
        bool set;    // takes the form without '?'
        bool query;  // takes the form with '?'
    };
    enum class Unit { kNone, kHz, kDbm, kVolt, kDb };

    // A command's parameter text and the ways to read it; each queues the
    // error that fits and returns false when the text is not what is asked.
    class Params {
    public:
        Params(Scpi& owner, std::string_view text) : owner_(owner), text_(text) {}
        bool none();
        bool number(Unit unit, double& out);
        bool boolean(bool& out);
        // A quoted string, one of `allowed` (any case): out is the allowed spelling.
        bool quoted(std::initializer_list<const char*> allowed, std::string& out);
        // A word of character data, one of `allowed` in its short or long form.
        bool word(std::initializer_list<const char*> allowed, std::string& out);
        std::string_view text() const { return text_; }

    private:
        Scpi& owner_;
        std::string_view text_;
    };

    Scpi(ScpiStyle style, std::vector<Node> nodes);
    // Runs one of the family's nodes; a query sets `reply`.
    virtual void run(int id, bool query, Params& params, std::string& reply, int64_t now_ms) = 0;
    // `v` into `to` when it is from `lo` to `hi`; else -222 and `to` stays.
    bool take(double v, double lo, double hi, double& to);
    // What *RST sets, and power-on (a family's constructor calls it).
    virtual void defaults() = 0;
    // After *RST: the radio's generators as the instrument now has them.
    virtual void feed() {}

private:
    void one(std::string_view text, std::vector<std::string>& path, int64_t now, std::string& reply, bool& answered);
    ScpiStyle style_;
    std::vector<Node> nodes_;
    std::deque<int> errors_;
    std::string out_;
};

// Whether `given` (a header's mnemonic, any case) is the short or long form
// of the tree's `mnemonic` ("IGENerator1": IGEN1 or IGENERATOR1).
bool mnemonic_is(std::string_view mnemonic, std::string_view given);

}  // namespace doubles
