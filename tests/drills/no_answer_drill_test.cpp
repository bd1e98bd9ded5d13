// Drill: a radio that keeps the line busy with other bytes but never
// acknowledges.  The technician must still be told, 2 s after the command,
// that the radio does not answer and that Esc abandons.
#include <cstdint>
#include <string>

#include "state/allRadioData.h"
#include "fixture.h"
#include "link/radio.h"
#include "toolkit/colours.h"

namespace {

// Sends 0x21 (a radio announcing itself after its alignment ended) every
// half second once the program has written to it; never 06 17.
class BabblingRadio : public pc::SerialPeer {
public:
    void from_pc(uint8_t, int32_t now) override {
        if (next_ < 0) next_ = now + 50;
    }
    int32_t next_ready(int32_t) override { return next_; }
    bool take(uint8_t& byte, uint8_t& status, int32_t now) override {
        if (next_ < 0 || now < next_) return false;
        byte = 0x21;
        status = 0;
        next_ += 50;
        return true;
    }

private:
    int32_t next_ = -1;
};

const std::string kNoAnswer = " No answer from radio ...   Press <ESC> to abandon";

class NoAnswerDrill : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        set_colors(0);
        pc.serial_line.attach(&radio);
    }
    BabblingRadio radio;
};

}  // namespace

TEST_F(NoAnswerDrill, StrayBytesWithoutAnAcknowledgementStillBringTheNoAnswerMessage) {
    const uint8_t end[] = {0xD4, 0x00, 0x01, 0xD5};
    for (int i = 0; i < 4; ++i) radio_link.commTransData[i] = end[i];
    bool shown = false;
    pc.on_second = [&] { shown = shown || row_text(24).rfind(kNoAnswer, 0) == 0; };
    pc.key(pc::key::Esc, 600);  // 6 s: the technician gives up
    EXPECT_EQ(radio_link.sendAck(), Outcome::kAbandoned);
    EXPECT_TRUE(shown) << "the no-answer message counts from the frame, not from each stray byte";
}
