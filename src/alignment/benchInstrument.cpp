/*
 * Ties the instruments on the bench to the PC's keyboard and message lines. While the code talks
 * to an instrument, its waits run through one shared key waiter, which ends at Esc and stores the
 * other keys until give_back_keys hands them to the event queue. Profiles have to be in place, by
 * load or set, before an instrument is opened, as each open is given them.
 */
#include "alignment/benchInstrument.h"

#include "alignment/targetValues.h"
#include "link/linkUi.h"
#include "pc/pc.h"
#include "toolkit/zEventQueue.h"

benchInstrument bench;

namespace {

// The instrument's waits block in the PC's one wait, so that the keyboard
// is read on the way: Esc ends the wait; other keys are kept for after the
// run (the technician may type ahead); Ctrl-Break is kept for later as in
// the radio's waits.
class KeyWaiter : public instrument::Waiter {
public:
    Woke wait(int fd, short events, int64_t deadline_ms) override {
        pc::Pc& pc = pc::the_pc();
        // Milliseconds become clock units of ten, rounded up so that the wait is not cut short: 25
        // ms left gives (25 + 9) / 10 = 3 units. A deadline already past gives 0.
        int64_t left = deadline_ms - instrument::now_ms();
        // On the PC's clock, so that a headless clock jumps a settling time.
        int32_t until = pc.clock() + static_cast<int32_t>(left <= 0 ? 0 : (left + 9) / 10);
        // The keyboard is read before the clock is compared, so an Esc wins over a timeout, even
        // when the deadline has passed on entry. A wake for a key or a break goes round again with
        // the same end time.
        for (;;) {
            if (esc()) return kCancelled;
            if (pc.clock() >= until) return kTimedOut;
            pc::Pc::Wake w = pc.wait(until, false, true, pc::Watch{fd, events});
            if (w == pc::Pc::kWatchReady) return kReady;
        }
    }
    // Reads what was typed: true at an Esc; keys before it are kept.
    bool esc() {
        // Reading stops at the first Esc, and whatever was typed after it stays unread in the PC's
        // input.
        pc::Input in;
        while (pc::the_pc().read_input(in)) {
            if (in.type == pc::kBreak) link_ui().kept_break();
            if (in.type != pc::kKey) continue;
            if (static_cast<uint16_t>(in.code) == pc::key::Esc) return true;
            zEvent ev;
            ev.type = in.type;
            ev.code = in.code;
            ev.shift = in.buttons;
            kept.push_back(ev);
        }
        return false;
    }
    std::vector<zEvent> kept;
};

KeyWaiter key_waiter;

}  // namespace

benchInstrument::benchInstrument() : instruments_(key_waiter), targets_(target_values) {}

bool benchInstrument::esc_pending() { return key_waiter.esc(); }

void benchInstrument::give_back_keys() {
    zEQ.give_back(key_waiter.kept);
    // Without this the next run would give the same keys back a second time.
    key_waiter.kept.clear();
}

instrument::Waiter& benchInstrument::waiter() { return key_waiter; }

void benchInstrument::load(const std::string& cfg_dir) {
    // Both loaders below add to the one list, so it is emptied once, before the first.
    problems_.clear();
    profiles_ = instrument::load_profiles(instrument::profile_dirs(cfg_dir), problems_);
    targets_.load(instrument::shipped_targets_path(), cfg_dir + "/targets.txt", problems_);
}

void benchInstrument::set(std::vector<instrument::Profile> profiles, instrument::Targets targets) {
    profiles_ = std::move(profiles);
    targets_ = std::move(targets);
}

std::vector<instrument::Status> benchInstrument::connect(const std::vector<std::string>& addresses) {
    instruments_.set_addresses(addresses);
    std::vector<instrument::Status> said;
    for (size_t i = 0; i < instruments_.size(); ++i) said.push_back(instruments_.open(i, profiles_));
    return said;
}

instrument::Status benchInstrument::open(size_t i) {
    if (i >= instruments_.size()) return {};
    return instruments_.open(i, profiles_);
}

instrument::Status benchInstrument::connect(const std::string& address) {
    std::vector<instrument::Status> said = connect(std::vector<std::string>{address});
    return said.empty() ? instrument::Status{} : said.front();
}

const std::string& benchInstrument::address() const {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::string none;
    return addresses().empty() ? none : addresses().front();
}

bool benchInstrument::ready(std::string& why) {
    why.clear();
    if (addresses().empty()) {
        why = "No instrument: start TALVO with -i<address> to align automatically";
        return false;
    }
    // A failure does not end the loop: with one of two instruments open the result is true, and
    // `why` still names the other.
    for (size_t i = 0; i < instruments_.size(); ++i) {
        if (instruments_.at(i).is_open()) continue;
        instrument::Status s = instruments_.open(i, profiles_);
        if (!s.ok()) why += (why.empty() ? "" : "; ") + std::string("Instrument ") + addresses()[i] + ": " + s.text;
    }
    return instruments_.open_count() > 0;
}

std::string benchInstrument::panel_name() const {
    constexpr size_t kWidth = 14;
    std::string first;
    size_t others = 0;
    for (size_t i = 0; i < instruments_.size(); ++i) {
        const instrument::Profile* p = instruments_.at(i).profile();
        if (!p) continue;
        if (first.empty())
            first = p->name;
        else
            ++others;
    }
    if (first.empty()) return "none";
    if (!others) return first.substr(0, kWidth);
    // The suffix takes its room from the name: " +1" is 3 characters, which leaves 11 of the 14.
    std::string more = " +" + std::to_string(others);
    return first.substr(0, kWidth - more.size()) + more;
}
