#include "fixture.h"
#include "tempdir.h"

#include <filesystem>

#include "shell/config.h"
#include "state/globals.h"
#include "state/colours.h"

class ConfigureDialog : public TalvoTest {
protected:
    void SetUp() override {
        TalvoTest::SetUp();
        pc.keep_frames = true;
        read_config();  // a fresh monochrome TALVO.CFG on COM1
        original = TempDir::read("TALVO.CFG");
    }
    void choose(int item, int times) {
        for (int i = 0; i < times; ++i) {
            pc.key(item == 1 ? pc::key::Home : pc::key::End);
            pc.key(pc::key::Enter);
        }
    }
    TempDir dir;
    std::vector<uint8_t> original;
    // The dialog as it stood when it waited for the last key.
    std::string seen(int row, int col, int len) const { return pc.last_frame().text(row, col, len); }
};

TEST_F(ConfigureDialog, ShowsBothItemsWithTheirValuesAndTheComment) {
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 0);
    // The menu's box stands at row 8, column 20; the items inside it.
    EXPECT_NE(seen(8, 20, 40).find("Configuration"), std::string::npos);
    EXPECT_EQ(seen(9, 22, 16), "VDU Type  Mono  ");
    EXPECT_EQ(seen(10, 22, 14), "COM Port  COM1");
    EXPECT_EQ(seen(24, 0, 23), "Configure Screen Colors");
}

TEST_F(ConfigureDialog, ChangingTheVideoTypeRewritesTheFileInTheNewColours) {
    choose(1, 1);
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    EXPECT_EQ(vdu_type, 0);
    EXPECT_EQ(seen(9, 22, 16), "VDU Type  Color ");
    auto file = TempDir::read("TALVO.CFG");
    ASSERT_EQ(file.size(), 64u);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[2 + 1], 0x71) << "main_atr of the Color table";
    EXPECT_EQ(main_atr[1], 0x71);
}

TEST_F(ConfigureDialog, TheDialogKeepsItsColoursUntilTheScreenIsRebuilt) {
    const uint8_t mono_normal = menu1_atr[1], mono_hilite = menu1_atr[2], mono_msg = msg_atr[1];
    choose(1, 1);            // Color now
    pc.key(pc::key::End);    // onto COM Port: both items and its comment redrawn
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    EXPECT_EQ(seen(9, 22, 16), "VDU Type  Color ");
    const pc::Video& v = pc.last_frame();
    EXPECT_EQ(v.at(9, 22).attr, mono_normal);
    EXPECT_EQ(v.at(10, 22).attr, mono_hilite);
    EXPECT_EQ(v.text(24, 0, 28), "Set COM port to COM1 to COM4");
    EXPECT_EQ(v.at(24, 0).attr, mono_msg);
    EXPECT_EQ(menu1_atr[1], 0x3E) << "the Color sets are in memory for the rebuilt screen";
}

TEST_F(ConfigureDialog, ChoicesThatComeBackToTheStartWriteNothing) {
    struct Case {
        int item, times;
    } cases[] = {{1, 2}, {2, 4}};
    for (auto c : cases) {
        std::filesystem::remove("TALVO.CFG");
        choose(c.item, c.times);
        pc.key(pc::key::Esc);
        EXPECT_EQ(configure(), 0);
        EXPECT_FALSE(std::filesystem::exists("TALVO.CFG")) << "item " << c.item;
    }
    EXPECT_EQ(main_atr[1], 0x07) << "two VDU choices leave the Mono defaults in memory";
}

TEST_F(ConfigureDialog, ComPortStepsThroughCom4AndBackAndIsSaved) {
    choose(2, 3);
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    EXPECT_EQ(com_port, 3);
    EXPECT_EQ(seen(10, 22, 14), "COM Port  COM4");
    auto file = TempDir::read("TALVO.CFG");
    EXPECT_EQ(file[62], 3);
    EXPECT_EQ(file[63], 0);
}

TEST_F(ConfigureDialog, SpaceAndPageKeysChangeNothing) {
    pc.key(pc::key::Space);
    pc.key(pc::key::PgUp);
    pc.key(pc::key::F1);
    pc.ctrl_break();
    EXPECT_EQ(configure(), 0);
    EXPECT_EQ(TempDir::read("TALVO.CFG"), original);
}
