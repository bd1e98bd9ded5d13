/*
 * Shows the session's value changes from alignrecord as a scrolling list, or a notice when there
 * are none. change_line makes the text row for one change, show_changes lays the rows out as the
 * items of a BigMenu, and what is chosen there is ignored.
 */
#include "shell/record_view.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "toolkit/colours.h"
#include "toolkit/zNotice.h"
#include "toolkit/zScreenArea.h"
#include "toolkit/zTypes.h"
#include "widgets/BigMenu.h"

namespace {
constexpr int kListRow = 3;
constexpr int16_t kVisibleRows = 15;
const char kHint[] = " <Up/Down> <PgUp/PgDn> to look through the changes     <ESC> to close";
}  // namespace

std::string change_line(const recordChange& c) {
    static const char* const channels[] = {"", "High", "Mid", "Low"};
    // A channel outside 1 to 3 and a negative wide leave their columns blank.
    const char* channel = c.channel >= 1 && c.channel <= 3 ? channels[c.channel] : "";
    const char* band = c.wide < 0 ? "" : c.wide ? "Wide" : "Narrow";
    char line[96];
    // Fixed widths keep the columns in line: a row is 67 characters as long as neither value needs
    // more than three.
    std::snprintf(line, sizeof line, "%-17.17s %-15.15s %-4s %-6s %3d -> %3d  %-9s", c.screen.c_str(), c.name.c_str(),
                  channel, band, c.from, c.to, c.taken ? "taken" : "NOT taken");
    return line;
}

void show_changes() {
    const auto& changes = alignrecord.changes();
    if (changes.empty()) {
        zNotice notice(8, 20, warning_atr,
                       "No value has been changed\n"
                       "since the radio was connected.\n"
                       "\n"
                       "        Press any key",
                       0);
        notice.wait();
        return;
    }
    std::vector<std::string> lines;
    for (const auto& c : changes) lines.push_back(change_line(c));
    size_t width = lines.front().size();  // every row is as wide
    std::vector<const char*> items;
    // The items point into the strings of lines, so lines must stay unchanged while the list is
    // up.
    for (const auto& l : lines) items.push_back(l.c_str());
    int16_t n = static_cast<int16_t>(std::min<size_t>(items.size(), INT16_MAX));
    zMenuData data{n, items.data(), nullptr, nullptr};
    zBitVecX allowed(n);
    for (int i = 0; i < n; ++i) allowed.set(i);

    zScreenArea message(msg_spec, 1);
    message.normal();
    message.puts(kHint);
    message.cleareol();
    // Centres the list on 80 columns: rows of 67 give (80 - 71) / 2, so it starts at column 4.
    int col = (80 - (static_cast<int>(width) + 4)) / 2;
    BigMenu list(kListRow, col < 0 ? 0 : col, std::min(n, kVisibleRows), menu3_atr, allowed, data);
    list.title(" Changes ");
    // The latest change is highlighted first; any choice closes the list.
    list.select(n);
}

