/*
 * Asks the policy first and the handler second for each event fetched, so a handler meets the
 * timer, Ctrl-Break or a right-button event just when its rule says handle. The free wait() at the
 * end is a small user of the same loop: four end rules and a handler that turns away mouse moves.
 */
#include "toolkit/zModal.h"

#include "pc/pc.h"
#include "toolkit/zEventQueue.h"

namespace zModal {

namespace {
// The policy's rule for an event, or none when the handler alone decides it.
const Rule* rule_for(const Policy& p, const zEvent& ev) {
    // Mouse codes other than the right button's get no rule, so a policy cannot drop or end on
    // them.
    switch (ev.type) {
        case pc::kTimer: return &p.timer;
        case pc::kBreak: return &p.ctrl_break;
        case pc::kMouse:
            if (ev.code == pc::kRightDown) return &p.right_press;
            if (ev.code == pc::kRightUp) return &p.right_release;
            return nullptr;
        default: return nullptr;
    }
}
}  // namespace

int run(const Policy& policy, const Handler& handler) { return run(policy, nullptr, handler); }

int run(const Policy& policy, zEvent* last, const Handler& handler) {
    for (;;) {
        zEvent ev = zEQ.get(policy.mask, 1);
        // Stored before the rule is looked up, so an ending that skips the handler still leaves
        // its event here.
        if (last) *last = ev;
        if (const Rule* rule = rule_for(policy, ev)) {
            if (rule->on == On::kEnd) return rule->result;
            if (rule->on == On::kIgnore) continue;
        }
        if (std::optional<int> r = handler(ev)) return *r;
    }
}

}  // namespace zModal

void wait() {
    // Anything but a move of the mouse.
    static constexpr zModal::Policy any_event{.timer = zModal::end(0),
                                              .ctrl_break = zModal::end(0),
                                              .right_press = zModal::end(0),
                                              .right_release = zModal::end(0)};
    zModal::run(any_event, [](const zEvent& ev) -> std::optional<int> {
        if (ev.type == pc::kMouse && ev.code == pc::kMoved) return std::nullopt;
        return 0;
    });
}
