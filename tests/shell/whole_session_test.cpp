// A whole session at the bench, and every frame the radio received in it,
// byte for byte and with its pause, against tests/data/whole_session.frames:
// the band box, the connection, each of the five alignment screens, a pick
// list, the test channel, Files/Save and the end of alignment.
//
// The file holds one frame a line under the step that sent it:
//   <hex>  +<ms>  <what the radio made of it>
// where ms is the time from the radio's last answer (or from the key, for the
// first frame after one) to the frame's first byte: the pauses of the
// protocol (the line set up again, 160 ms after an acknowledgement, ...).
// When a change of the frames is meant, TALVO_WRITE_FRAMES=1 writes the file
// anew from the session; read the difference before committing it.
#include "bench_fixture.h"
#include "tempdir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


using namespace pc::key;

namespace {

const std::string kFramesFile = std::string(TALVO_TEST_DATA_DIR) + "/whole_session.frames";
// A pause may move by a hundredth, the program's clock unit, and no more.
constexpr int64_t kPauseSlackMs = 10;

struct Sent {
    std::string step;
    std::string hex;
    int64_t pause_ms = 0;
    std::string note;
};

std::string text_of(const std::vector<Sent>& sent) {
    std::ostringstream out;
    std::string step;
    for (const Sent& s : sent) {
        if (s.step != step) out << "# " << (step = s.step) << "\n";
        std::string head = s.hex;
        head.resize(std::max<size_t>(head.size(), 28), ' ');
        out << head << "  +" << s.pause_ms << "  " << s.note << "\n";
    }
    return out.str();
}

std::vector<Sent> parse(std::istream& in) {
    std::vector<Sent> sent;
    std::string line, step;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.rfind("# ", 0) == 0) {
            step = line.substr(2);
            continue;
        }
        size_t plus = line.find("  +");
        if (plus == std::string::npos) continue;
        Sent s;
        s.step = step;
        s.hex = line.substr(0, line.find_last_not_of(' ', plus) + 1);
        size_t end = line.find(' ', plus + 3);
        s.pause_ms = std::atoll(line.substr(plus + 3, end - plus - 3).c_str());
        if (end != std::string::npos) s.note = line.substr(line.find_first_not_of(' ', end));
        sent.push_back(s);
    }
    return sent;
}

std::string line_of(const Sent& s) { return "[" + s.step + "] " + s.hex + "  +" + std::to_string(s.pause_ms); }

}  // namespace

class WholeSession : public BenchTest {
protected:
    WholeSession() : BenchTest("QM440777") {}

    // The keys of one step, spaced out as press() spaces them.
    void step(const std::string& name, std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) {
            int32_t at = next_at();
            pc.key(k, at);
            keys_.push_back({at * 10, name});
        }
    }
    void typed(const std::string& name, const std::string& text) {
        for (unsigned char c : text) step(name, {of_char(c)});
    }

    // Each frame the radio received, with the step of the key before it and
    // its pause after the radio's last answer or that key.
    std::vector<Sent> session_frames() const {
        std::vector<Sent> out;
        int64_t last = 0;
        for (const sim::LogEntry& e : engine.log()) {
            if (e.kind == sim::LogEntry::kFromRadio) last = e.end_ms;
            if (e.kind != sim::LogEntry::kToRadio) continue;
            Sent s;
            s.step = "start-up";
            int64_t from = last;
            for (const auto& [ms, name] : keys_) {
                if (ms > e.ms) break;
                s.step = name;
                from = std::max(from, ms);
            }
            s.hex = sim::hex(e.bytes);
            s.pause_ms = e.ms - from;
            s.note = e.note;
            out.push_back(s);
        }
        return out;
    }

    TempDir dir;

private:
    std::vector<std::pair<int64_t, std::string>> keys_;
};

TEST_F(WholeSession, EveryFrameTheRadioReceivesStaysAsItWasWithItsPauses) {
    step("band box: VHF C", {Down, Down, Down, Enter});
    step("General Alignment opened", {AltG, of_char('g')});
    step("General Alignment: TX Power, Page Up", {PgUp});
    step("General Alignment: Max. Deviation, Page Down", {Down, PgDn});
    step("General Alignment: SQ Wide typed", {Down, Enter, CtrlEnd});
    typed("General Alignment: SQ Wide typed", "060");
    step("General Alignment: SQ Wide typed", {Enter});
    step("General Alignment left", {Esc});
    step("Tone Deviation opened", {AltG, of_char('t')});
    step("Tone Deviation: CTCSS Deviation, Page Up", {PgUp});
    step("Tone Deviation: DCS Deviation, Page Down", {Down, PgDn});
    step("Tone Deviation left", {Esc});
    step("TX Power opened", {AltA, of_char('t')});
    step("TX Power: High Power, Page Up", {PgUp});
    step("TX Power: Mid Power typed", {Down, Enter, CtrlEnd});
    typed("TX Power: Mid Power typed", "120");
    step("TX Power: Mid Power typed", {Enter});
    step("TX Power left", {Esc});
    step("TX Deviation opened", {AltA, of_char('d')});
    step("TX Deviation: CTCSS tone picked (71.9 Hz)", {Down, Enter, Down, Down, Enter});
    step("TX Deviation: CTCSS level typed", {CtrlEnd});
    typed("TX Deviation: CTCSS level typed", "12");
    step("TX Deviation: CTCSS level typed", {Enter});
    step("TX Deviation: DCS Deviation, Page Up", {Down, PgUp});
    step("TX Deviation left", {Esc});
    step("Receive opened", {AltA, of_char('r')});
    step("Receive: Tune, Page Up", {PgUp});
    step("Receive: Volume, Page Up", {Down, PgUp});
    step("Receive: Line Out typed", {Down, Enter, CtrlEnd});
    typed("Receive: Line Out typed", "12");
    step("Receive: Line Out typed", {Enter});
    step("Receive left", {Esc});
    step("main screen: test channel Mid to Low", {Down, Space});
    step("Files/Save as session.adj", {AltF, of_char('s'), AltN, Home, CtrlEnd});
    typed("Files/Save as session.adj", "session");
    step("Files/Save as session.adj", {Enter});
    step("Files/EXit, Quit and Save data to Radio", {AltF, of_char('x'), Enter});

    ASSERT_EQ(run(), 0);
    ASSERT_EQ(pc.script_left(), 0u);
    ASSERT_FALSE(TempDir::read("session.adj").empty()) << "the save went through";

    const std::vector<Sent> now = session_frames();
    if (std::getenv("TALVO_WRITE_FRAMES")) {
        std::ofstream(kFramesFile, std::ios::binary) << text_of(now);
        GTEST_SKIP() << "wrote " << kFramesFile;
    }
    std::ifstream file(kFramesFile);
    ASSERT_TRUE(file) << "no " << kFramesFile;
    const std::vector<Sent> before = parse(file);
    ASSERT_FALSE(before.empty());

    for (size_t i = 0; i < std::max(now.size(), before.size()); ++i) {
        if (i >= now.size()) FAIL() << "frame " << i + 1 << " is no longer sent: " << line_of(before[i]);
        if (i >= before.size()) FAIL() << "frame " << i + 1 << " is new: " << line_of(now[i]);
        const Sent& was = before[i];
        const Sent& is = now[i];
        bool same = was.step == is.step && was.hex == is.hex &&
                    std::abs(was.pause_ms - is.pause_ms) <= kPauseSlackMs;
        if (!same)
            FAIL() << "frame " << i + 1 << " differs (pauses may move by " << kPauseSlackMs << " ms)\n"
                   << "  was: " << line_of(was) << "  " << was.note << "\n"
                   << "  now: " << line_of(is) << "  " << is.note;
    }
}
