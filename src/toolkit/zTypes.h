// The toolkit's plain records: events, screen specs, menu data, bit vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour attribute set: frame style, normal, highlight, barred, hot letter, 0.
using zAttr = uint8_t;
using zAttrSet = const uint8_t*;

struct zEvent {
    int16_t type = 0;   // pc::kMouse 1, pc::kKey 2, pc::kTimer 4, pc::kBreak 8
    int16_t code = 0;   // key: BIOS word (pc::key); mouse: pc::kMoved -1, pc::kLeftDown/kLeftUp -2/-3,
                        // pc::kRightDown/kRightUp -4/-5
    int16_t col = 0;
    int16_t row = 0;
    int16_t shift = 0;  // key: shift state; mouse: buttons held (bit 0 left, bit 1 right)
};

struct zScreenSpec {
    int16_t row, col, height, width;
    zAttrSet atr;
};

struct zScrollSpec {
    int16_t row, col, length;
    zAttrSet atr;
};

struct zMenuData {
    int16_t count;
    const char* const* items;
    const char* const* comments;  // may be null
    const int16_t* hot;           // letter low byte, position high byte; 0 = none; may be null
};

// Allowed items: bit i on lets item i+1 be chosen.
class zBitVec {
public:
    virtual ~zBitVec() = default;
    virtual bool test(int i) const = 0;
};

class zBitVec16 : public zBitVec {
public:
    explicit zBitVec16(uint16_t mask = 0) : mask_(mask) {}
    bool test(int i) const override { return i >= 0 && i < 16 && (mask_ >> i & 1); }
    void set(int i) { if (i >= 0 && i < 16) mask_ |= static_cast<uint16_t>(1u << i); }
    void clear(int i) { if (i >= 0 && i < 16) mask_ &= static_cast<uint16_t>(~(1u << i)); }
    uint16_t mask() const { return mask_; }

private:
    uint16_t mask_;
};

class zBitVecX : public zBitVec {
public:
    explicit zBitVecX(int n) : bits_(static_cast<size_t>(n > 0 ? n : 0), false) {}
    bool test(int i) const override { return i >= 0 && i < static_cast<int>(bits_.size()) && bits_[static_cast<size_t>(i)]; }
    void set(int i) { if (i >= 0 && i < static_cast<int>(bits_.size())) bits_[static_cast<size_t>(i)] = true; }
    void clear(int i) { if (i >= 0 && i < static_cast<int>(bits_.size())) bits_[static_cast<size_t>(i)] = false; }
    int size() const { return static_cast<int>(bits_.size()); }

private:
    std::vector<bool> bits_;
};

struct zMenSysSpec {
    zMenuData bar;               // titles
    zAttrSet atr;
    const zBitVec* const* accept;  // allowed items per menu, bar order
    const zMenuData* menus;        // pull-downs, bar order
    const uint16_t* initkeys;      // opening key per menu
    // The command of each item per menu, bar order (0 for a separator);
    // without them an item's command is menu x 256 + item.
    const int* const* commands = nullptr;
};
