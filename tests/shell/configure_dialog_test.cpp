/*
 * Runs the configuration dialog from scripted keys and checks its screen, the globals and the
 * files it leaves. A test queues its keys first, because configure() reads them until it is
 * closed; it returns 1 when the settings differ from those at the start and 0 when they do not.
 * The first fixture has no leads, so the port item has four values. The second adds devices in a
 * private directory, which lengthens that cycle and brings in the lead file beside TALVO.CFG.
 */
#include "fixture.h"
#include "tempdir.h"

#include <filesystem>

#include "shell/config.h"
#include "shell/lead.h"
#include "state/globals.h"
#include "toolkit/colours.h"

class ConfigureDialog : public TalvoTest {
protected:
    // read_config() runs after the base set-up and finds no file, so it creates one. Its bytes are
    // kept in `original` for the tests that expect no change.
    void SetUp() override {
        TalvoTest::SetUp();
        pc.keep_frames = true;
        read_config();  // a fresh monochrome TALVO.CFG on COM1
        original = TempDir::read("TALVO.CFG");
    }
    // Moves to the first item with Home or the last with End, then steps its value on once with
    // Enter. The closing Esc is left to the caller, which may want more keys before it.
    void choose(int item, int times) {
        for (int i = 0; i < times; ++i) {
            pc.key(item == 1 ? pc::key::Home : pc::key::End);
            pc.key(pc::key::Enter);
        }
    }
    // Must stand before `dev`, whose path is built from it: members are initialised in the order
    // they are declared.
    TempDir dir;
    DevDir dev{dir.path() + "/dev"};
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
    // Offset 3 is the second byte of the first colour set, after the two bytes of the type.
    EXPECT_EQ(file[2 + 1], 0x71) << "main_atr of the Color table";
    EXPECT_EQ(main_atr[1], 0x71);
}

TEST_F(ConfigureDialog, TheDialogKeepsItsColoursUntilTheScreenIsRebuilt) {
    // Taken before the dialog opens, since choosing Color replaces the sets in memory.
    const uint8_t mono_normal = menu1_atr[1], mono_hilite = menu1_atr[2], mono_msg = msg_atr[1];
    choose(1, 1);            // Color now
    pc.key(pc::key::End);    // onto COM Port: both items and its comment redrawn
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    EXPECT_EQ(seen(9, 22, 16), "VDU Type  Color ");
    const pc::Video& v = pc.last_frame();
    EXPECT_EQ(v.at(9, 22).attr, mono_normal);
    // End moved the bar here, so COM Port has the highlight and VDU Type the normal colour, both
    // still from the Mono sets.
    EXPECT_EQ(v.at(10, 22).attr, mono_hilite);
    EXPECT_EQ(v.text(24, 0, 28), "Set COM port to COM1 to COM4");
    EXPECT_EQ(v.at(24, 0).attr, mono_msg);
    EXPECT_EQ(menu1_atr[1], 0x3E) << "the Color sets are in memory for the rebuilt screen";
}

TEST_F(ConfigureDialog, ChoicesThatComeBackToTheStartWriteNothing) {
    struct Case {
        // Two steps lead from Mono to Color and back; four lead from COM1 through COM4 to COM1
        // again.
        int item, times;
    } cases[] = {{1, 2}, {2, 4}};
    for (auto c : cases) {
        // With the file removed, even a rewrite with the same bytes would be noticed.
        std::filesystem::remove("TALVO.CFG");
        choose(c.item, c.times);
        pc.key(pc::key::Esc);
        EXPECT_EQ(configure(), 0);
        EXPECT_FALSE(std::filesystem::exists("TALVO.CFG")) << "item " << c.item;
    }
    EXPECT_EQ(main_atr[1], 0x07) << "two VDU choices leave the Mono defaults in memory";
}

// Three steps from COM1 end at COM4, stored as 3 in the low byte at offset 62 with a zero high
// byte.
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
    // No Esc is queued, so configure() has to come back on Ctrl-Break, and with 0.
    pc.ctrl_break();
    EXPECT_EQ(configure(), 0);
    EXPECT_EQ(TempDir::read("TALVO.CFG"), original);
}

class ConfigureLeads : public ConfigureDialog {
protected:
    // ttyS0 is the port behind COM1. ttyUSB0 and ttyACM1 are leads, but only ttyUSB0 has a by-id
    // link, so one is offered by the link's name and the other by its device name.
    void SetUp() override {
        ConfigureDialog::SetUp();
        dev.device("ttyUSB0");
        dev.device("ttyACM1");
        dev.device("ttyS0");
        lead = dev.by_id("usb-TALVO_Lead_42-if00-port0", "ttyUSB0");
    }
    static std::string lead_file() {
        auto bytes = TempDir::read(kLeadFile);
        return {bytes.begin(), bytes.end()};
    }
    std::string lead;
};

TEST_F(ConfigureLeads, TheComPortItemStepsOnToEachLeadPresentAndBackToCom1) {
    pc.key(pc::key::End);
    // The cycle has six places: four ports and two leads. Six steps from COM1 therefore end on
    // COM1, and nothing counts as changed.
    for (int i = 0; i < 6; ++i) pc.key(pc::key::Enter);
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 0);
    // A frame for each key: before End, then after End and each Enter. The
    // values are padded to the widest, the box is as wide as that.
    std::vector<std::string> shown;
    // Frame 0 was drawn before End; the seven frames after it show the starting value and the six
    // steps.
    for (size_t i = 1; i < pc.frames.size(); ++i) shown.push_back(pc.frames[i].text(10, 22, 24));
    std::vector<std::string> want = {"COM Port  COM1          ", "COM Port  COM2          ",
                                     "COM Port  COM3          ", "COM Port  COM4          ",
                                     "COM Port  TALVO_Lead_42 ", "COM Port  ttyACM1       ",
                                     "COM Port  COM1          "};
    EXPECT_EQ(shown, want) << "ttyUSB0 is offered by its by-id link alone";
    EXPECT_EQ(seen(24, 0, 44), "Set COM port to COM1 to COM4 or a USB lead  ");
    EXPECT_FALSE(std::filesystem::exists(kLeadFile));
    EXPECT_EQ(TempDir::read("TALVO.CFG"), original);
}

TEST_F(ConfigureLeads, AChosenLeadIsRememberedBesideTheConfigurationWhichStaysAsItWas) {
    // COM2, COM3, COM4, then the first lead. com_port must not keep the 3 it would have at COM4.
    choose(2, 4);
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    EXPECT_EQ(lead_file(), lead + "\n");
    EXPECT_EQ(serial_device_path(), lead);
    EXPECT_EQ(TempDir::read("TALVO.CFG"), original) << "COM4, passed on the way, is not saved";
    EXPECT_EQ(com_port, 0);

    // The next start takes it up.
    serial_lead.clear();
    read_lead();
    EXPECT_EQ(serial_lead, lead);
}

TEST_F(ConfigureLeads, ChoosingAComPortAgainForgetsTheLead) {
    // COM3 is saved while a lead is in use. Going on to COM1 must therefore do two things: remove
    // the lead file and change the stored port from 2 to 0.
    com_port = 2;
    write_config();
    serial_lead = lead;
    TempDir::write(kLeadFile, lead + "\n");
    choose(2, 2);  // ttyACM1, COM1
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    EXPECT_FALSE(std::filesystem::exists(kLeadFile));
    EXPECT_EQ(TempDir::read("TALVO.CFG")[62], 0);
    EXPECT_EQ(serial_device_path(), dev.path() + "/ttyS0");
}

TEST_F(ConfigureLeads, ARoundBackToTheSameLeadWritesNothingAndKeepsTheCycle) {
    // Memory and file both hold the lead, as after a normal start, so a full round of six must
    // leave both alone.
    serial_lead = lead;
    TempDir::write(kLeadFile, lead + "\n");
    choose(2, 6);  // ttyACM1, COM1 .. COM4, the lead
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 0);
    EXPECT_EQ(seen(10, 22, 23), "COM Port  TALVO_Lead_42");
    EXPECT_EQ(lead_file(), lead + "\n");
    EXPECT_EQ(TempDir::read("TALVO.CFG"), original);
}

TEST_F(ConfigureLeads, ALeadRememberedButNotPluggedInIsShownAndSteppedOnFrom) {
    // A by-id path with no device behind it. Its short name is still shown, and one step goes to
    // the first lead that is present.
    serial_lead = dev.path() + "/serial/by-id/usb-Gone_7-if00-port0";
    choose(2, 1);
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 1);
    // Frame 1 stands after End and before Enter, while the missing lead is still the value.
    EXPECT_EQ(pc.frames[1].text(10, 22, 24), "COM Port  Gone_7        ");
    EXPECT_EQ(serial_lead, lead);
}

TEST_F(ConfigureLeads, WithADeviceGivenByDashDTheItemShowsItAndDoesNotStep) {
    // A device from the command line outranks port and lead, so three Enters must change neither
    // of them nor a file.
    serial_device = "/dev/ttyUSB7";
    choose(2, 3);
    pc.key(pc::key::Esc);
    EXPECT_EQ(configure(), 0);
    EXPECT_EQ(seen(10, 22, 17), "COM Port  ttyUSB7");
    EXPECT_EQ(seen(24, 0, 24), "Set by -d: /dev/ttyUSB7 ");
    EXPECT_EQ(com_port, 0);
    EXPECT_TRUE(serial_lead.empty());
    EXPECT_FALSE(std::filesystem::exists(kLeadFile));
    EXPECT_EQ(TempDir::read("TALVO.CFG"), original);
}

// A CR before the line end is dropped and the last line end may be missing. A name without a
// leading slash gives no lead, and neither does an empty first line, even with a path on the
// second.
TEST(RememberedLead, OnlyAFullPathOnTheFirstLineIsTaken) {
    TempDir dir;
    struct Case {
        const char* file;
        const char* lead;
    } cases[] = {
        {"/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0\n", "/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0"},
        {"/dev/ttyUSB3\r\n", "/dev/ttyUSB3"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"ttyUSB3\n", ""},
        {"\n/dev/ttyUSB3\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        TempDir::write(kLeadFile, std::string(c.file));
        // A value that no file holds, so an empty result proves that read_lead() cleared the old
        // lead.
        serial_lead = "before";
        read_lead();
        EXPECT_EQ(serial_lead, c.lead) << c.file;
    }
    std::filesystem::remove(kLeadFile);
    read_lead();
    EXPECT_EQ(serial_lead, "");
}

