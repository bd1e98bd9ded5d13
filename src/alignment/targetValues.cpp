#include "alignment/targetValues.h"

#include <cstring>

#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/radioValues.h"
#include "toolkit/zTypes.h"

namespace {

struct Screen {
    const char* name;
    const zMenuData& rows;
    bool wideOnly;  // aligns the wide value of a pair; the narrow one follows it
};

const Screen kScreens[] = {
    {"general", genAlignMenu, true}, {"tone", toneAlignMenu, true},    {"power", advPwrMenu, false},
    {"deviation", advTxDevMenu, false}, {"receive", receiveMenu, false},
};

std::string label_of(const char* text) {
    std::string s(text, strnlen(text, alignScreen::kLabelWidth));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool labelled(const radioValue& v, const std::string& label) {
    return label == v.name || (v.alias && label == v.alias);
}

}  // namespace

std::string target_value_name(const radioValue& v) {
    std::string s = v.name;
    if (v.wide >= 0) s += v.wide ? ", wide" : ", narrow";
    return s;
}

std::vector<std::string> target_values(const std::string& screen, const std::string& row, int bw) {
    std::vector<std::string> out;
    for (const Screen& s : kScreens) {
        if (screen != s.name) continue;
        bool onScreen = false;
        for (int i = 0; i < s.rows.count; ++i) onScreen = onScreen || label_of(s.rows.items[i]) == row;
        if (!onScreen) return out;
        for (const radioValue& v : radio_values()) {
            if (!labelled(v, row)) continue;
            const radioValue& other = radio_value(v.other);
            // A narrow value whose wide twin has the same label is not this screen's.
            if (s.wideOnly && v.wide == 0 && &other != &v && labelled(other, row)) continue;
            if (bw >= 0 && v.wide >= 0 && v.wide != bw) continue;
            out.push_back(target_value_name(v));
        }
    }
    return out;
}
