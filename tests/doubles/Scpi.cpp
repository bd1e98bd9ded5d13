/*
 * Takes a line of SCPI commands apart, finds the table node that each header names and hands its
 * parameters to the derived class's run(). command() cuts the line, one() resolves each piece
 * against the built-in error query and nodes_, and Params reads the values, queueing an error code
 * when the text does not fit. The header path carries over from piece to piece within one line
 * only. Replies collect in out_ until talk() takes them, error codes in errors_ until they are
 * queried or cleared.
 */
#include "Scpi.h"

#include <cmath>

#include "ScpiMonitor.h"

namespace doubles {

namespace {

// The commands of a line: cut at each ';' that is not inside quotes.
std::vector<std::string_view> commands_of(std::string_view line) {
    std::vector<std::string_view> out;
    char quote = 0;
    size_t from = 0;
    // The loop runs one step past the end and sees a ';' there, which pushes the last command.
    // "FREQ 1;MODE 'A;B'" gives two pieces, as the second ';' is inside quotes.
    for (size_t i = 0; i <= line.size(); ++i) {
        char c = i < line.size() ? line[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.push_back(line.substr(from, i - from));
            from = i + 1;
        }
    }
    return out;
}

struct Segment {
    std::string_view mnemonic;
    bool optional;
};

// "[SOURce:]POWer[:LEVel]" as its mnemonics, the bracketed ones optional.
std::vector<Segment> segments(std::string_view header) {
    std::vector<Segment> out;
    bool optional = false;
    size_t start = 0;
    for (size_t i = 0; i <= header.size(); ++i) {
        char c = i < header.size() ? header[i] : ':';
        if (c != ':' && c != '[' && c != ']') continue;
        // A piece is pushed before the flag changes, so it gets the flag that held while it was
        // read. "[SOURce:]POWer[:LEVel]" gives SOURce (optional), POWer, LEVel (optional); the i >
        // start test skips the empty pieces between a bracket and its colon.
        if (i > start) out.push_back({header.substr(start, i - start), optional});
        if (c == '[') optional = true;
        if (c == ']') optional = false;
        start = i + 1;
    }
    return out;
}

// Both lists must be used up together. An optional node is first left out and, if that fails,
// matched: for "POW" against "[SOURce:]POWer[:LEVel]", SOURce is skipped, POWer matches and LEVel
// is skipped.
bool matches(const std::vector<Segment>& tree, size_t t, const std::vector<std::string_view>& given, size_t g) {
    if (t == tree.size()) return g == given.size();
    if (tree[t].optional && matches(tree, t + 1, given, g)) return true;
    return g < given.size() && mnemonic_is(tree[t].mnemonic, given[g]) && matches(tree, t + 1, given, g + 1);
}

}  // namespace

bool mnemonic_is(std::string_view mnemonic, std::string_view given) {
    size_t digits = mnemonic.size();
    while (digits > 0 && mnemonic[digits - 1] >= '0' && mnemonic[digits - 1] <= '9') --digits;
    // "IGENerator1" splits into base "IGENerator" and suffix "1". Given "IGEN1", the digit is
    // removed before the names are compared; "IGEN2" fails here.
    std::string_view suffix = mnemonic.substr(digits), base = mnemonic.substr(0, digits);
    bool given_digit = !given.empty() && given.back() >= '0' && given.back() <= '9';
    if (suffix == "1" && !given_digit) {
        // the suffix 1 may be left out: IGEN is IGEN1
    } else if (given.size() < suffix.size() || !iequal(given.substr(given.size() - suffix.size()), suffix)) {
        return false;
    } else {
        given.remove_suffix(suffix.size());
    }
    // The short form runs up to the first small letter, and nothing between the two forms is
    // accepted: "POWer" takes POW and POWER but not POWE.
    size_t capitals = 0;
    while (capitals < base.size() && !(base[capitals] >= 'a' && base[capitals] <= 'z')) ++capitals;
    return iequal(given, base.substr(0, capitals)) || iequal(given, base);
}

Scpi::Scpi(ScpiStyle style, std::vector<Node> nodes) : style_(std::move(style)), nodes_(std::move(nodes)) {}

void Scpi::error(int code) {
    if (errors_.size() >= kMaxErrors) {
        // The older codes stay as they are: a 21st error turns the 20th entry into -350, and
        // further ones change nothing until an entry is read or the queue is cleared.
        errors_.back() = -350;
        return;
    }
    errors_.push_back(code);
}

bool Scpi::take(double v, double lo, double hi, double& to) {
    if (v < lo || v > hi) return error(-222), false;
    to = v;
    return true;
}

std::string Scpi::talk(int64_t) {
    std::string out;
    // The swap leaves out_ empty, so a reply is handed out once.
    out.swap(out_);
    return out;
}

void Scpi::command(std::string_view line, int64_t now) {
    // Starts empty for each line, so a line's first header is looked up from the root whatever the
    // line before it held.
    std::vector<std::string> path;
    std::string replies;
    for (std::string_view part : commands_of(line)) {
        if (trimmed(part).empty()) continue;
        std::string reply;
        bool answered = false;
        one(trimmed(part), path, now, reply, answered);
        if (!answered) continue;
        if (!replies.empty()) replies += ';';
        replies += reply;
    }
    if (!replies.empty()) out_ += replies + "\n";
}

void Scpi::one(std::string_view text, std::vector<std::string>& path, int64_t now, std::string& reply,
               bool& answered) {
    size_t gap = text.find_first_of(" \t");
    std::string_view header = text.substr(0, gap);
    Params params(*this, gap == std::string_view::npos ? std::string_view() : trimmed(text.substr(gap)));
    bool query = !header.empty() && header.back() == '?';
    if (query) header.remove_suffix(1);

    if (!header.empty() && header.front() == '*') {
        // none() has already queued its error, so the command ends here without a reply.
        if (!params.none()) return;
        if (query && iequal(header, "*IDN")) {
            reply = style_.idn;
        } else if (query && iequal(header, "*OPC")) {
            reply = style_.opc;  // every operation is complete at once
        } else if (!query && iequal(header, "*RST")) {
            defaults();
            feed();
        } else if (!query && iequal(header, "*CLS")) {
            errors_.clear();
        } else if (!query && iequal(header, "*OPC")) {
        } else {
            error(-113);
        }
        answered = query && !reply.empty();
        return;
    }
    static const Node kError = {"SYSTem:ERRor[:NEXT]", -1, false, true};
    for (const auto& t : sim::scpi_header_paths(path, header)) {
        const Node* found = nullptr;
        // The error query is tested before the family's nodes and therefore wins over a node with
        // the same header; among the nodes, the first match in table order wins.
        if (matches(segments(kError.header), 0, t, 0)) found = &kError;
        for (const Node& n : nodes_)
            if (!found && matches(segments(n.header), 0, t, 0)) found = &n;
        if (!found) continue;
        // A known header in a form it does not take ends the search and gives -113; the remaining
        // candidate paths are not tried.
        if (query ? !found->query : !found->set) break;
        // Keeps the parents of the matched header for the next piece: after A:B:C the path is A,
        // B.
        path.assign(t.begin(), t.end() - 1);
        if (found == &kError) {
            if (!params.none()) return;
            int code = 0;
            // The oldest code comes out first, and an empty queue reads as 0, "No error". Negative
            // codes bring their own sign, so only the others get a '+'.
            if (!errors_.empty()) code = errors_.front(), errors_.pop_front();
            std::string number = std::to_string(code);
            if (style_.plus && code >= 0) number = "+" + number;
            reply = number + ",\"" + (code ? sim::scpi_error_text(code) : "No error") + "\"";
        } else {
            run(found->id, query, params, reply, now);
        }
        // A query whose run() left the reply empty, for instance after a parameter error, counts
        // as unanswered, and command() then adds no stray ';' for it.
        answered = query && !reply.empty();
        return;
    }
    error(-113);
}

bool Scpi::Params::none() {
    if (text_.empty()) return true;
    owner_.error(-108);
    return false;
}

bool Scpi::Params::boolean(bool& out) {
    if (text_.empty()) return owner_.error(-109), false;
    if (iequal(text_, "ON") || text_ == "1") return out = true, true;
    if (iequal(text_, "OFF") || text_ == "0") return out = false, true;
    owner_.error(-104);
    return false;
}

bool Scpi::Params::quoted(std::initializer_list<const char*> allowed, std::string& out) {
    if (text_.empty()) return owner_.error(-109), false;
    // The length test keeps a lone quote character from passing as both the opening and the
    // closing one.
    if (text_.size() < 2 || (text_[0] != '\'' && text_[0] != '"') || text_.back() != text_[0]) {
        owner_.error(-104);
        return false;
    }
    std::string_view inner = text_.substr(1, text_.size() - 2);
    for (const char* a : allowed)
        if (iequal(inner, a)) return out = a, true;
    owner_.error(-224);
    return false;
}

bool Scpi::Params::word(std::initializer_list<const char*> allowed, std::string& out) {
    if (text_.empty()) return owner_.error(-109), false;
    for (const char* a : allowed)
        if (mnemonic_is(a, text_)) return out = a, true;
    owner_.error(-224);
    return false;
}

bool Scpi::Params::number(Unit unit, double& out) {
    if (text_.empty()) return owner_.error(-109), false;
    double v = 0;
    std::string_view rest;
    bool is_number = leading_number(text_, v, rest);
    std::string_view suffix = trimmed(rest);
    bool letters = true;
    for (char c : suffix) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    // A rest that is not all letters, as in "10,5", is a wrong data type (-104); one made of
    // letters but unknown for this unit gets -131 below.
    if (!is_number || !letters) return owner_.error(-104), false;
    // Indexed by the value of Unit, so a new unit needs its letter at the same position or the
    // index runs past the end.
    static const char kDimensions[] = {' ', 'f', 'l', 'v', 'r'};  // as Unit is ordered
    double scale = sim::scpi_suffix_scale(kDimensions[static_cast<int>(unit)], suffix);
    if (scale == 0) return owner_.error(-131), false;
    out = v * scale;
    // "1e999" arrives here as infinity from leading_number and so counts as out of range. `out`
    // has been overwritten by then, so a caller must not use it after false.
    if (!std::isfinite(out)) return owner_.error(-222), false;
    return true;
}

}  // namespace doubles
