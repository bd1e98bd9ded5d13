#include <vector>

#include "toolkit/zModal.h"
#include "toolkit_fixture.h"

namespace {
class ModalLoop : public TalvoTest {
protected:
    // A handler that notes every event it sees, ends with 50 on the event
    // under test and with 1 on Enter, and goes on otherwise.
    zModal::Handler noting(int16_t type, int16_t code) {
        return [this, type, code](const zEvent& ev) -> std::optional<int> {
            seen.push_back(ev);
            if (ev.type == type && (type != pc::kMouse || ev.code == code)) return 50;
            if (ev.type == pc::kKey && static_cast<uint16_t>(ev.code) == pc::key::Enter) return 1;
            return std::nullopt;
        };
    }
    std::vector<zEvent> seen;
};
}  // namespace

// Each of the shared events, under each rule: ending with the rule's result
// unseen by the handler, dropped unseen, or handed to the handler.
TEST_F(ModalLoop, TheRulesDecideTimerCtrlBreakAndTheRightButtonBeforeTheHandler) {
    // A shared event: the policy's rule for it and the input that brings it
    // (none for the timer, which the queue raises).
    struct Shared {
        zModal::Rule zModal::Policy::*rule;
        pc::Input input;
    };
    const Shared tick{&zModal::Policy::timer, {pc::kTimer, 0, 0, 0, 0}};
    const Shared brk{&zModal::Policy::ctrl_break, {pc::kBreak, 0, 0, 0, 0}};
    const Shared press{&zModal::Policy::right_press, {pc::kMouse, pc::kRightDown, 40, 12, 2}};
    const Shared release{&zModal::Policy::right_release, {pc::kMouse, pc::kRightUp, 40, 12, 0}};
    struct Case {
        const char* what;
        const Shared& event;
        zModal::Rule rule;
        int result;   // what run() returns
        size_t seen;  // events the handler saw
    } cases[] = {
        {"timer ends", tick, zModal::end(-3), -3, 0},
        {"timer ignored", tick, zModal::ignore(), 1, 1},
        {"timer handled", tick, zModal::handle(), 50, 1},
        {"Ctrl-Break ends", brk, zModal::end(-3), -3, 0},
        {"Ctrl-Break ignored", brk, zModal::ignore(), 1, 1},
        {"Ctrl-Break handled", brk, zModal::handle(), 50, 1},
        {"right press ends", press, zModal::end(-2), -2, 0},
        {"right press ignored", press, zModal::ignore(), 1, 1},
        {"right press handled", press, zModal::handle(), 50, 1},
        {"right release ends as Esc", release, zModal::end(pc::key::Esc), pc::key::Esc, 0},
        {"right release ignored", release, zModal::ignore(), 1, 1},
        {"right release handled", release, zModal::handle(), 50, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        seen.clear();
        zEQ.reset();
        zModal::Policy p{.timer = zModal::handle(),
                         .ctrl_break = zModal::handle(),
                         .right_press = zModal::handle(),
                         .right_release = zModal::handle()};
        p.*k.event.rule = k.rule;
        const pc::Input& in = k.event.input;
        if (in.type == pc::kTimer) {
            zEQ.set_timer(1);
            pc.key(pc::key::Enter, pc.clock() + 50);  // after the tick
        } else {
            pc.push(in);
            pc.key(pc::key::Enter);
        }
        zEvent last;
        EXPECT_EQ(zModal::run(p, &last, noting(in.type, in.code)), k.result);
        EXPECT_EQ(seen.size(), k.seen);
        // The event that ended the loop is the caller's to look at.
        EXPECT_EQ(last.type, k.result == 1 ? int16_t{pc::kKey} : in.type);
        // A loop that ends leaves what follows for the next wait.
        EXPECT_EQ(pc.script_left(), k.result == 1 ? 0u : 1u);
        pc.advance_ms(1000);
        for (pc::Input rest; pc.read_input(rest);) {
        }
    }
}

TEST_F(ModalLoop, TheHandlerSeesEverythingElseAndWaitsOnUntilItGivesAValue) {
    pc.mouse(pc::kMoved, 3, 3);
    pc.mouse(pc::kLeftDown, 3, 3, 1);
    pc.key(pc::key::Down);
    pc.key(pc::key::Enter, 400);
    int32_t start = pc.clock();
    zModal::Policy p{.timer = zModal::end(-3),
                     .ctrl_break = zModal::end(-3),
                     .right_press = zModal::end(-2),
                     .right_release = zModal::ignore()};
    EXPECT_EQ(zModal::run(p, noting(pc::kBreak, 0)), 1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].code, pc::kMoved);
    EXPECT_EQ(seen[1].code, pc::kLeftDown);
    EXPECT_EQ(seen[1].shift, 1);
    EXPECT_EQ(static_cast<uint16_t>(seen[2].code), pc::key::Down);
    // The late key was waited for in the one wait, not polled for.
    EXPECT_GE(pc.clock() - start, 400);
    EXPECT_LE(pc.waits, 2);
}

// A keyboard-only loop (the string editor's own keys, the critical-error
// box): the mouse and Ctrl-Break are dropped on the way, and a timer that is
// set neither ends it nor is lost for the next loop that waits for it.
TEST_F(ModalLoop, AKeysOnlyMaskDropsTheRestAndLeavesTheTimerSet) {
    zEQ.set_timer(1);
    pc.mouse(pc::kRightDown, 10, 10, 2);
    pc.ctrl_break();
    pc.key(pc::key::of_char('r'), pc.clock() + 100);
    zModal::Policy keys{.mask = pc::kKey,
                        .timer = zModal::end(-3),
                        .ctrl_break = zModal::end(-3),
                        .right_press = zModal::end(-2),
                        .right_release = zModal::ignore()};
    EXPECT_EQ(zModal::run(keys, [](const zEvent& ev) -> std::optional<int> { return ev.code & 0xFF; }), 'r');
    EXPECT_EQ(pc.script_left(), 0u);
    EXPECT_EQ(zEQ.get(255, 0).type, pc::kTimer);
}

// A handler may run a modal object of its own (the bar opens a pull-down):
// the inner loop ends by its policy and the outer one goes on by its own.
TEST_F(ModalLoop, ALoopInsideAHandlerEndsByItsOwnPolicy) {
    pc.key(pc::key::F10);
    pc.ctrl_break();
    pc.ctrl_break();
    zModal::Policy outer{.timer = zModal::ignore(),
                         .ctrl_break = zModal::end(7),
                         .right_press = zModal::handle(),
                         .right_release = zModal::handle()};
    zModal::Policy inner{.timer = zModal::ignore(),
                         .ctrl_break = zModal::end(-3),
                         .right_press = zModal::handle(),
                         .right_release = zModal::handle()};
    int inner_result = 0;
    int r = zModal::run(outer, [&](const zEvent&) -> std::optional<int> {
        inner_result = zModal::run(inner, [](const zEvent&) -> std::optional<int> { return std::nullopt; });
        return std::nullopt;
    });
    EXPECT_EQ(inner_result, -3);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(pc.script_left(), 0u);
}
