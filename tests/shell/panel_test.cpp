/*
 * Feeds hand-made key and mouse events to param_panel and checks three outcomes: the text and
 * attributes on the emulated screen, the state in allradiodata and the curr_ globals, and the
 * frames sent to the radio. Handling an event and drawing are separate steps: send() only reports
 * whether a redraw is due, so a test that looks at a changed value calls disp_params() first. The
 * cursor is the exception, as it moves on the screen while the event is handled. The fixture gives
 * each channel its own frequency, so a value drawn from the wrong channel shows up as a wrong
 * text.
 */
#include "bench_fixture.h"

#include <cstring>

#include "state/allRadioData.h"
#include "link/radio.h"
#include "state/globals.h"
#include "shell/params.h"
#include "toolkit/colours.h"

class Panel : public BenchTest {
protected:
    void SetUp() override {
        BenchTest::SetUp();
        allradiodata.chFreq[0] = 174.0;
        allradiodata.chFreq[1] = 160.0;
        allradiodata.chFreq[2] = 146.0;
        std::strcpy(radio_link.serial_nr, "QM440123");
        std::strcpy(curr_file, "VHF_C.DEF");
        curr_band = 3;
    }
    // Type 2 marks a key event. Key codes are unsigned 16-bit values but the event's code field is
    // signed, hence the cast.
    zEvent key(uint16_t k) {
        zEvent ev;
        ev.type = 2;
        ev.code = static_cast<int16_t>(k);
        return ev;
    }
    zEvent click(int16_t code, int col, int row) {
        zEvent ev;
        ev.type = 1;
        ev.code = code;
        ev.col = static_cast<int16_t>(col);
        ev.row = static_cast<int16_t>(row);
        return ev;
    }
    // True when the panel is to be drawn again.
    bool send(zEvent ev) { return param_panel.process_event(ev); }
};

TEST_F(Panel, ValuesStandBesideTheirLabelsInTheirAttributes) {
    // The port number counts from zero while the label counts from one, so 1 is shown as COM2.
    com_port = 1;
    disp_params();
    struct Field {
        int row, col;
        const char* text;
        uint8_t attr;
    } fields[] = {
        {4, 39, "174.0MHz", main_atr[4]}, {5, 39, "160.0MHz", main_atr[4]}, {6, 39, "146.0MHz", main_atr[4]},
        {4, 66, "160.0MHz", main_atr[4]}, {5, 66, "Wide  ", main_atr[4]},
        {17, 61, "160.0MHz (Mid )", save_atr[2]}, {19, 61, "Wide    ", save_atr[2]},
        {15, 61, "VHF C   ", save_atr[2]},
        {4, 12, "QM440123", main_atr[4]}, {5, 12, "VHF_C.DEF     ", main_atr[4]}, {6, 12, "COM2", main_atr[4]},
    };
    for (const auto& f : fields) {
        // The length comes from the expected text, so its trailing blanks are compared too; the
        // attribute is checked on the first cell only.
        EXPECT_EQ(row_text(f.row, f.col, static_cast<int>(std::strlen(f.text))), f.text) << f.text;
        EXPECT_EQ(attr_at(f.row, f.col), f.attr) << f.text;
    }
}

// The sources have an order: a device given with -d wins over the remembered lead, and com_port
// counts only when both are empty. A by-id name loses its "usb-" and "-if00-port0" ends. What is
// still over 14 characters keeps its first 5 and last 8 around a "~": 5 + 1 + 8 = 14.
TEST_F(Panel, TheComPortFieldNamesTheDeviceInUseWithinItsFourteenColumns) {
    struct Case {
        const char* device;  // -d
        const char* lead;    // remembered
        int16_t port;
        const char* shown;
    } cases[] = {
        {"", "", 2, "COM3"},
        {"/dev/ttyUSB0", "", 0, "ttyUSB0"},
        {"/dev/ttyS1", "", 0, "COM2"},
        {"/dev/pts/5", "", 0, "pts/5"},
        {"", "/dev/serial/by-id/usb-TALVO_Lead_42-if00-port0", 0, "TALVO_Lead_42"},
        {"", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", 0, "FTDI_~A50285BI"},
        {"/tmp/bench/qm4400-simulated-radio", "/dev/ttyUSB1", 0, "qm440~ed-radio"},
    };
    for (const auto& c : cases) {
        serial_device = c.device;
        serial_lead = c.lead;
        com_port = c.port;
        // The screen is not cleared between cases, so "COM2" drawn after "ttyUSB0" also proves
        // that the rest of the longer name is blanked.
        disp_params();
        std::string field = c.shown;
        field.resize(16, ' ');  // blank to the field's end, and beyond it nothing
        EXPECT_EQ(row_text(6, 12, 16), field) << c.device << c.lead;
        EXPECT_EQ(attr_at(6, 12), main_atr[4]);
    }
}

TEST_F(Panel, BandNamesAreCutToEightCharacters) {
    struct Case {
        int16_t band;
        const char* shown;
    } cases[] = {{0, "Low VHF "}, {1, "Low VHF "}, {5, "UHF D   "}};
    for (auto c : cases) {
        curr_band = c.band;
        disp_params();
        // Nine columns are read for an eight-character name, so a ninth character spilling over
        // would fail. Bands 0 and 1 look the same once cut.
        EXPECT_EQ(row_text(15, 61, 9), std::string(c.shown) + " ");
    }
}

TEST_F(Panel, TheCursorStaysWithinTheThreeFields) {
    allradiodata.cursor = 0;
    EXPECT_FALSE(send(key(pc::key::Up))) << "a cursor move leaves the values as drawn";
    EXPECT_EQ(allradiodata.cursor, 0);
    EXPECT_EQ(pc.video.cursor_row, 15);
    EXPECT_EQ(pc.video.cursor_col, 61);
    // The fields lie on rows 15, 17 and 19, that is 15 + 2 * cursor. Three steps down from 0 stop
    // at 2 and do not wrap.
    send(key(pc::key::Down));
    send(key(pc::key::Down));
    send(key(pc::key::Down));
    EXPECT_EQ(allradiodata.cursor, 2);
    EXPECT_EQ(pc.video.cursor_row, 19);
    EXPECT_TRUE(frames().empty()) << "moving the cursor sends nothing";
}

TEST_F(Panel, SpaceOnTheChannelCyclesHighMidLowAndSendsEachTime) {
    // Cursor 1 is the channel field. The channel starts at 2 (Mid), so the presses give 3, 1, 2.
    // In the frame the fourth byte is the channel, the fifth the bandwidth, and the last the low
    // byte of the sum of the others: B4 + 00 + 03 + 03 + 01 = BB.
    allradiodata.cursor = 1;
    const char* shown[] = {"146.0MHz (Low )", "174.0MHz (High)", "160.0MHz (Mid )"};
    const char* sent[] = {"B4 00 03 03 01 BB", "B4 00 03 01 01 B9", "B4 00 03 02 01 BA"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(send(key(pc::key::Space)));
        disp_params();
        EXPECT_EQ(row_text(17, 61, 15), shown[i]);
        EXPECT_EQ(frames().back(), sent[i]);
    }
    // One frame for each press; the redraws between them add none.
    EXPECT_EQ(frames().size(), 3u);
}

TEST_F(Panel, LowVhfBandsStayWideButStillSendTheChannel) {
    allradiodata.cursor = 2;
    curr_band = 1;
    // Bandwidth is refused in this band, so wide stays 1, yet the frame still goes out with 01 in
    // its fifth byte.
    send(key(pc::key::Space));
    EXPECT_EQ(allradiodata.wide, 1);
    EXPECT_EQ(frames().back(), "B4 00 03 02 01 BA");
    // In band 4 the same key does switch: wide goes to 0, the fifth byte becomes 00 and the
    // checksum drops from BA to B9.
    curr_band = 4;
    send(key(pc::key::Space));
    EXPECT_EQ(allradiodata.wide, 0);
    disp_params();
    EXPECT_EQ(row_text(19, 61, 8), "Narrow  ");
    EXPECT_EQ(row_text(5, 66, 6), "Narrow");
    EXPECT_EQ(frames().back(), "B4 00 03 02 00 B9");
}

TEST_F(Panel, ALeftClickMovesTheCursorARightClickAlsoActs) {
    EXPECT_FALSE(send(click(pc::kLeftDown, 61, 17)));
    EXPECT_EQ(allradiodata.cursor, 1);
    EXPECT_EQ(allradiodata.channel, 2);
    EXPECT_EQ(pc.video.cursor_row, 17);
    // Column 68 is the last of the eight columns 61 to 68, so this click lands on the field's
    // edge. It both moves the cursor and toggles wide from 1 to 0.
    EXPECT_TRUE(send(click(pc::kRightDown, 68, 19)));
    EXPECT_EQ(allradiodata.cursor, 2);
    EXPECT_EQ(allradiodata.wide, 0);
    // The one frame is the right click's; the left click sent nothing.
    EXPECT_EQ(frames().size(), 1u);
}

TEST_F(Panel, ClicksBesideTheFieldsDoNothing) {
    allradiodata.cursor = 0;
    // The first three miss by one cell: column 69 is just past the field, row 16 lies between two
    // fields and column 60 is just before one. The last two are inside a field but are a button
    // release and a mouse move, which must not act.
    zEvent misses[] = {click(pc::kRightDown, 69, 17), click(pc::kRightDown, 61, 16), click(pc::kRightDown, 60, 19),
                       click(pc::kLeftUp, 61, 17), click(pc::kMoved, 61, 19)};
    for (auto ev : misses) EXPECT_FALSE(send(ev));
    EXPECT_EQ(allradiodata.cursor, 0);
    EXPECT_TRUE(frames().empty());
}

TEST_F(Panel, SpaceOnTheBandStepsToTheNextBandAndItsDefaultFile) {
    allradiodata.cursor = 0;
    // Band 6 is the last, so the step wraps round to 0 and the default file follows it.
    curr_band = 6;
    pc.key(pc::key::Space);  // should a notice come up, it goes
    EXPECT_TRUE(send(key(pc::key::Space)));
    EXPECT_EQ(curr_band, 0);
    EXPECT_STREQ(curr_file, "LVHF_A.DEF");
    EXPECT_TRUE(frames().empty()) << "a band step sends nothing to the radio";
}

TEST_F(Panel, ALongFileNameIsShortenedWithinItsFourteenColumns) {
    struct Case {
        const char* file;
        std::string shown;
    } cases[] = {
        {"ABCDEFGHIJ.adj", "ABCDEFGHIJ.adj"},
        {"ABCDEFGHIJKL.adj", std::string("ABCDEFGHIJKL.") + '\xAF'},
        {"a_name_of_forty_characters_and_then_some", std::string("a_name_of_for") + '\xAF'},
    };
    for (const auto& c : cases) {
        std::strcpy(curr_file, c.file);
        // Columns 26 and 27 lie just past the field's 12 to 25. The marks must survive the
        // drawing, which a name running over would not allow. A name of 14 characters fits whole;
        // a longer one keeps 13 and ends in the \xAF sign.
        pc.video.put(5, 26, '|', 0x07);
        pc.video.put(5, 27, '|', 0x07);
        disp_params();
        EXPECT_EQ(row_text(5, 12, 16), c.shown + "||") << c.file;
    }
}
