// The one loop every modal object waits in.  It fetches the next event from
// the event queue and settles the three events that every modal object must
// decide for itself -- the timer, Ctrl-Break and the right mouse button -- by
// the object's policy; every other event goes to the object's handler, which
// ends the loop by returning a value.
//
// The policy of each object is written beside its handler and names all four
// rules, e.g. a menu's: the timer and Ctrl-Break end it with -3, the right
// button's press cancels with -2, its release is the menu's to handle:
//   {.timer = end(-3), .ctrl_break = end(-3), .right_press = end(-2), .right_release = handle()}
#pragma once

#include <functional>
#include <optional>

#include "toolkit/zTypes.h"

namespace zModal {

// What the loop does with one of the shared events.
enum class On : uint8_t {
    kHandle,  // the handler sees it like any other event
    kIgnore,  // dropped: the object neither ends nor changes
    kEnd,     // the object ends with the rule's result
};

struct Rule {
    On on = On::kHandle;
    int result = 0;
};
constexpr Rule handle() { return {}; }
constexpr Rule ignore() { return {On::kIgnore, 0}; }
constexpr Rule end(int result) { return {On::kEnd, result}; }

struct Policy {
    // Event types waited for (zEventQueue::get); input of other types is
    // dropped on the way, a timer outside it never comes.
    int mask = 255;
    Rule timer;
    Rule ctrl_break;
    Rule right_press;    // mouse code -4
    Rule right_release;  // mouse code -5
};

// An object's handling of one event: a value ends the loop with it, nothing
// goes on waiting.
using Handler = std::function<std::optional<int>(const zEvent&)>;

// Waits (in the one wait, no polling) until the policy or the handler ends
// the loop; returns the result.
int run(const Policy& policy, const Handler& handler);
// The same; `last` receives every event as it is fetched, before the handler
// sees it, so after the return it holds the event that ended the loop unless
// the handler wrote it since.
int run(const Policy& policy, zEvent* last, const Handler& handler);

}  // namespace zModal

// Until any event but a movement of the mouse: a key, a button pressed or
// released, the timer or Ctrl-Break.
void wait();
