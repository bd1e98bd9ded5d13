/*
 * Walks the screens' tables to turn a screen and row label into target names, built from a value's
 * label and bandwidth, so that rows stepping the same value give the same name.
 */
#include "alignment/targetValues.h"

#include "alignment/alignScreen.h"
#include "alignment/screens.h"
#include "state/radioValues.h"

std::string target_value_name(const radioValue& v) {
    std::string s = v.name;
    if (v.wide >= 0) s += v.wide ? ", wide" : ", narrow";
    return s;
}

std::vector<std::string> target_values(const std::string& screen, const std::string& row, int bw) {
    std::vector<std::string> out;
    for (const screenTable* t : all_screens()) {
        if (screen != t->name) continue;
        for (const screenRow& r : t->rows) {
            if (row != rowLabel(r)) continue;
            // The value in each bandwidth the screen steps it in.
            for (int16_t wide : {1, 0}) {
                const radioValue& v = rowValue(r, t->on, wide);
                if (bw >= 0 && v.wide >= 0 && v.wide != bw) continue;
                std::string name = target_value_name(v);
                // A value without a bandwidth gives the same name in both passes and is kept once.
                if (out.empty() || out.back() != name) out.push_back(name);
            }
        }
    }
    return out;
}
