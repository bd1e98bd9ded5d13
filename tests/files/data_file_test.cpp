/*
 * Checks both directions of the data file format: turning the data set in memory into text, and
 * reading text back into it. The tests work on the global allradiodata and on texts of the shipped
 * files, run the writer or the reader, and compare single lines or values. The writer fills a
 * value field just when that value is flagged as adjusted or recorded, and a successful read
 * clears the flags, so a test that wants values written sets them after its read. A failed read
 * shows a notice that waits for a key, so the key is queued before the call.
 */
#include "files_fixture.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "adjusted.h"

using namespace testing_talvo;

namespace {
// A data file whose value fields are all blank, frequencies and line 4 given.
std::string blank_file(const std::string& f1, const std::string& f2, const std::string& f3,
                       const std::string& line4 = "b420,00\n") {
    // The order of the lines is part of the format: 4 leading lines, 18 with three values, 7 with
    // one, 3 numbered b44f lines and 5 more with one, 37 in all. A key such as b44d stands twice,
    // first for the wide and then for the narrow values, so a line is known by its place and not
    // by its key.
    std::string s = "b411," + f1 + "\nb412," + f2 + "\nb413," + f3 + "\n" + line4;
    for (const char* k : {"c401", "c402", "c403", "b447", "b448", "b44d", "b454", "b443", "b444", "b457", "b446",
                          "b44d", "b454", "b443", "b444", "b457", "b446", "b451"})
        s += std::string(k) + ",  ,  ,  \n";
    // Two spaces stand for a missing value. They are as wide as two hex digits, so a line has the
    // same length with or without its values.
    for (const char* k : {"b44c", "b453", "b46c", "b473", "b45f", "b45e", "b450"}) s += std::string(k) + ",  \n";
    for (const char* k : {"01", "02", "03"}) s += std::string("b44f,") + k + ",  \n";
    for (const char* k : {"b455", "b475", "b44b", "b458", "b459"}) s += std::string(k) + ",  \n";
    return s;
}

// The text has to end in a line feed, as the data file texts do; the line feeds are dropped from
// the result. An empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        lines.push_back(text.substr(pos, lf - pos));
        pos = lf + 1;
    }
    return lines;
}

// Replaces line n (from 1) of a data file text.
std::string with_line(const std::string& text, int n, const std::string& line) {
    auto lines = lines_of(text);
    // The index is not checked, so n must lie between 1 and the number of lines.
    lines[static_cast<size_t>(n - 1)] = line;
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

// Sets every byte of the flag array, which makes the writer treat each value as recorded.
void set_all_valid(allRadioData& d) { std::memset(d.valid, 0xFF, sizeof d.valid); }
}  // namespace

using DataFileWriter = FilesTest;
using DataFileReader = FilesTest;

TEST_F(DataFileWriter, DataSetReadAndSavedWithoutAdjustmentHasOnlyFrequenciesAndLine4) {
    ASSERT_EQ(read_text(shipped(3)), 1);
    // The read has left all flags clear, so just the four leading lines hold anything. In hertz,
    // 0a5f0780 is 174,000,000, 09896800 is 160,000,000 and 08b3c880 is 146,000,000.
    EXPECT_EQ(data_file_text(allradiodata), blank_file("0a5f0780", "09896800", "08b3c880"));
}

TEST_F(DataFileWriter, EveryValueRecordedWritesTheShippedFileBackByteForByte) {
    for (int band = 0; band < 7; ++band) {
        ASSERT_EQ(read_text(shipped(band)), 1) << band_info(band).file;
        // Has to follow the read, which clears the flags; set earlier, they would be lost and the
        // value fields would come out blank.
        set_all_valid(allradiodata);
        EXPECT_EQ(data_file_text(allradiodata), shipped(band)) << band_info(band).file;
    }
}

// What a save cut short may have left in its temporary file is told from
// any other file: every start of what the writer writes, and nothing else.
TEST_F(DataFileWriter, TheStartOfAWrittenFileIsToldFromOtherFiles) {
    ASSERT_EQ(read_text(shipped(5)), 1);
    set_all_valid(allradiodata);
    std::string text = data_file_text(allradiodata);
    for (size_t n : {size_t{0}, size_t{3}, size_t{5}, size_t{77}, text.size()})
        EXPECT_TRUE(data_file_start(text.substr(0, n))) << n;
    // Taking the flags of one value away puts blanks between the digits, and a text with such
    // blanks must still count as written by the writer.
    clear_adjusted("TX Power");
    EXPECT_TRUE(data_file_start(data_file_text(allradiodata)));
    // The writer uses lower-case digits and plain line feeds, so upper case or a carriage return
    // tells another file here, although the reader accepts both.
    for (const char* other : {"b412,", "B411,", "b41x", "b411,08B3C880\n", "b411,\r\n", "shopping list"})
        EXPECT_FALSE(data_file_start(other)) << other;
    EXPECT_FALSE(data_file_start(text + text)) << "longer than any data file";
}

TEST_F(DataFileWriter, AdjustedFlagsChooseTheFieldsWritten) {
    // Storing a value does not flag it. The mark_adjusted calls below decide which of these
    // numbers reach the text.
    allradiodata.txPwrHigh[0] = 0x1f, allradiodata.txPwrHigh[1] = 0x44, allradiodata.txPwrHigh[2] = 0x20;
    allradiodata.txPwrMid[1] = 0x80;
    mark_adjusted("TX Power", "123");  // TX Power on the General screen moves all three channels
    mark_adjusted("Mid Power", "2");  // Mid Power on channel 2 alone
    // Both line out values are stored but just the wide one is flagged: 33 appears on the b44c
    // line, while the b46c line stays blank.
    allradiodata.lineOutWide = 0x33, allradiodata.lineOutNarrow = 0x44;
    mark_adjusted("Line Out", "1", kWide);
    allradiodata.setting4F[1] = 0xab;
    // The element at index 1 belongs to the line numbered 02, so the line numbered 01 stays blank.
    mark_adjusted(radio_value(valueId::setting4F2));
    auto lines = lines_of(data_file_text(allradiodata));
    ASSERT_EQ(lines.size(), 37u);
    EXPECT_EQ(lines[4], "c401,1f,44,20");
    EXPECT_EQ(lines[5], "c402,  ,80,  ");
    EXPECT_EQ(lines[6], "c403,  ,  ,  ");
    EXPECT_EQ(lines[22], "b44c,33");
    EXPECT_EQ(lines[24], "b46c,  ");
    EXPECT_EQ(lines[29], "b44f,01,  ");
    EXPECT_EQ(lines[30], "b44f,02,ab");
}

TEST_F(DataFileWriter, DeviationLinesCarryTheRadioCodesOfTheIndexes) {
    // The data set holds table indexes and the file holds the codes behind them: index 128 has
    // code 183, written as b7, and index 32 has code 47, written as 2f.
    allradiodata.maxWide[0] = 128;    // MaxDevData 183
    allradiodata.maxNarrow[2] = 165;  // 240
    allradiodata.ctcssWide[1] = 31;   // ToneDevData 31
    allradiodata.dcsNarrow[0] = 32;   // 47
    mark_adjusted("Max. Deviation", "1", kWide);
    mark_adjusted("Max. Deviation", "3", kNarrow);
    mark_adjusted("CTCSS Deviation", "2", kWide);
    mark_adjusted("DCS Deviation", "1", kNarrow);
    auto lines = lines_of(data_file_text(allradiodata));
    EXPECT_EQ(lines[9], "b44d,b7,  ,  ");
    // Same key as lines[9], but six lines further down, where the narrow values stand.
    EXPECT_EQ(lines[15], "b44d,  ,  ,f0");
    EXPECT_EQ(lines[10], "b454,  ,1f,  ");
    EXPECT_EQ(lines[17], "b443,2f,  ,  ");
}

TEST_F(DataFileWriter, FrequenciesAreWholeHertzInEightHexDigits) {
    allradiodata.chFreq[0] = 30.000011999999998;  // just below 30000012 Hz: the fraction is dropped
    allradiodata.chFreq[1] = 146.0;
    allradiodata.chFreq[2] = 512.0;
    auto lines = lines_of(data_file_text(allradiodata));
    // The value becomes 30000011 Hz, which is 01c9c38b; rounding to the nearest hertz would end in
    // 8c instead.
    EXPECT_EQ(lines[0], "b411,01c9c38b");
    EXPECT_EQ(lines[1], "b412,08b3c880");
    EXPECT_EQ(lines[2], "b413,1e848000");
}

TEST_F(DataFileWriter, Setting20RoundTripsInTwoHexDigits) {
    for (int16_t v : {0, 9, 10, 0x1f, 0xff}) {
        allradiodata.setting20 = v;
        std::string text = data_file_text(allradiodata);
        char want[16];
        // The precision pads to two digits: 9 is written as 09 and 10 as 0a.
        std::snprintf(want, sizeof want, "b420,%2.2x", v);
        EXPECT_EQ(lines_of(text)[3], want);
        // None of the tested values is -1, so the comparison after the read passes only if the
        // read stored the number.
        allradiodata.setting20 = -1;
        ASSERT_EQ(read_text(text), 1);
        EXPECT_EQ(allradiodata.setting20, v);
    }
}

TEST_F(DataFileReader, ReadsValuesIntoTheDataSetAndTheReferenceValues) {
    // A flag and the edited mark are set beforehand, so the zeros checked at the end are the work
    // of the read.
    mark_adjusted("MIC Sens. High", "123");
    data_edited = 1;
    ASSERT_EQ(read_text(shipped(5)), 1);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[0], 490.0);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 470.0);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[2], 450.0);
    EXPECT_EQ(curr_band, 5);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 0xb0);
    // Deviations are turned from the file's codes into indexes on the way in, while powers such as
    // b0 above are stored as they stand.
    EXPECT_EQ(allradiodata.maxWide[0], 90);
    EXPECT_EQ(allradiodata.ctcssNarrow[2], 12);
    EXPECT_EQ(allradiodata.rxTune[0], 0xa0);
    EXPECT_EQ(allradiodata.setting4F[2], 0x80);
    // The same read fills the reference values, and the deviations among them are indexes too.
    EXPECT_EQ(txPwrHighDef[2], 0xb0);
    EXPECT_EQ(maxWideDef[1], 90);
    EXPECT_EQ(ctcssWideDef[0], 23);
    EXPECT_EQ(dcsWideDef[2], 23);
    for (uint8_t v : allradiodata.valid) EXPECT_EQ(v, 0);
    EXPECT_EQ(data_edited, 0);
}

TEST_F(DataFileReader, BlankFieldsKeepTheValuesInMemory) {
    ASSERT_EQ(read_text(shipped(4)), 1);
    allRadioData before = allradiodata;
    ASSERT_EQ(read_text(blank_file("1d34ce80", "1c03a180", "1ad27480", "b420,3\n")), 1);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 470.0);
    EXPECT_EQ(allradiodata.setting20, 3);
    EXPECT_EQ(curr_band, 5);
    allradiodata.chFreq[0] = before.chFreq[0], allradiodata.chFreq[1] = before.chFreq[1];
    allradiodata.chFreq[2] = before.chFreq[2], allradiodata.setting20 = before.setting20;
    EXPECT_EQ(data_file_text(allradiodata), data_file_text(before));
    EXPECT_EQ(allradiodata.txPwrHigh[0], 0xb0);
    EXPECT_EQ(allradiodata.sqlNarrow, 0x80);
}

TEST_F(DataFileReader, BandComesFromTheMiddleFrequencyByTheOrderedRanges) {
    struct Case {
        const char* mid;
        int16_t band;
    } cases[] = {
        {"08bb6990", 2},  // 146.5 MHz: VHF A before VHF C
        {"093d1cc0", 3},  // 155.0
        {"1b1ed2c0", 4},  // 455.0: UHF A before UHF D
        {"02349340", 0},  // 37.0: Low VHF A before Low VHF B
        {"05f5e100", 6},  // 100.0: no band, stays as it was
    };
    for (auto& c : cases) {
        // Band 6 is put in before each read, so the last case shows a band left alone. The outer
        // frequencies are zero, which leaves the middle one to decide; 146.5 MHz lies in both 134
        // to 150 and 146 to 174, and the earlier range wins.
        curr_band = 6;
        ASSERT_EQ(read_text(blank_file("00000000", c.mid, "00000000")), 1) << c.mid;
        EXPECT_EQ(curr_band, c.band) << c.mid;
    }
}

TEST_F(DataFileReader, CarriageReturnsAndUpperCaseDigitsReadTheSame) {
    std::string text = shipped(2);
    std::string crlf, upper;
    for (char ch : text) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    ASSERT_EQ(read_text(crlf), 1);
    std::string from_crlf = data_file_text(allradiodata);
    // Emptied between the reads, so that no value checked below can be left over from the read
    // before.
    allradiodata = allRadioData();
    text = with_line(text, 5, "c401,B0,aF,Af");
    text = with_line(text, 1, "b411,08D24D00");
    ASSERT_EQ(read_text(text), 1);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 0xaf);
    EXPECT_EQ(allradiodata.txPwrHigh[2], 0xaf);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[0], 148.0);
    allradiodata = allRadioData();
    ASSERT_EQ(read_text(shipped(2)), 1);
    EXPECT_EQ(data_file_text(allradiodata), from_crlf);
}

TEST_F(DataFileReader, CodesTheTablesLackGiveTheFixedIndexes) {
    // Tone indexes 31 and 32 have the codes 1f and 2f, so 20 falls between them and gives the
    // fixed index 18, as 30 does on the third line. For the maximum deviation the fixed index is
    // 100, here reached by code 0b.
    std::string text = with_line(shipped(3), 10, "b44d,0b,00,ff");
    text = with_line(text, 11, "b454,20,2f,  ");
    text = with_line(text, 18, "b443,  ,30,1f");
    ASSERT_EQ(read_text(text), 1);
    EXPECT_EQ(allradiodata.maxWide[0], 100);
    EXPECT_EQ(allradiodata.maxWide[1], 0);
    EXPECT_EQ(allradiodata.maxWide[2], 180);
    EXPECT_EQ(allradiodata.ctcssWide[0], 18);
    EXPECT_EQ(allradiodata.ctcssWide[1], 32);
    EXPECT_EQ(allradiodata.dcsNarrow[1], 18);
    EXPECT_EQ(allradiodata.dcsNarrow[2], 31);
    EXPECT_EQ(maxWideDef[0], 100);
}

TEST_F(DataFileReader, AnyKeyWithFourSecondIsReadByPosition) {
    // The key is tested just for its second character; being the eighth line is what sends the
    // values to micHigh.
    ASSERT_EQ(read_text(with_line(shipped(3), 8, "x4zz,12,34,56")), 1);
    EXPECT_EQ(allradiodata.micHigh[0], 0x12);
    EXPECT_EQ(allradiodata.micHigh[2], 0x56);
}

TEST_F(DataFileReader, LineOverFourteenCharactersGoesOnAsTheNextLine) {
    // Lines 1 and 2 run together: the 14 characters are line 1, the rest line 2.
    std::string text = shipped(3);
    auto lines = lines_of(text);
    std::string joined = lines[0] + "0" + lines[1] + "\n";
    for (size_t i = 2; i < lines.size(); ++i) joined += lines[i] + "\n";
    ASSERT_EQ(read_text(joined), 1);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[0], 174.0);
    EXPECT_DOUBLE_EQ(allradiodata.chFreq[1], 160.0);
    EXPECT_EQ(allradiodata.setting58, 0x80);

    // A remainder that is no good line stops the read.
    pc.keys(" ");
    // The line has 16 characters. The first 14 are taken, and the remaining "40" is tried as the
    // next line; its second character is not 4, so the read fails.
    EXPECT_EQ(read_text(with_line(shipped(3), 20, "b457,40,40,40,40")), 0);
}

TEST_F(DataFileReader, ShortOrBadFileShowsItsNoticeAndChangesNothing) {
    ASSERT_EQ(read_text(shipped(1)), 1);
    // The flags, the value and the edited mark all differ from what a completed read leaves, so a
    // partial change would show in the checks below.
    mark_adjusted("TX Power", "13");
    allradiodata.txPwrHigh[0] = 0x11;
    data_edited = 1;
    curr_band = 1;
    std::string before = data_file_text(allradiodata);
    int16_t def_before = txPwrHighDef[0];

    std::string text = shipped(5);
    // A bad line may come after good ones: in the second case 19 good lines precede it, and none
    // of their values may reach the data set.
    std::string cases[] = {
        text.substr(0, text.rfind("b459")),  // 36 lines
        with_line(text, 20, "b557,40,40,40"),
        with_line(text, 2, "b412,0989"),  // digits missing
        "",
    };
    for (auto& c : cases) {
        pc.keys(" ");
        pc.keep_frames = true;
        EXPECT_EQ(read_text(c), 0);
        EXPECT_NE(pc.last_frame().dump().find("Problem reading from file"), std::string::npos);
        EXPECT_EQ(data_file_text(allradiodata), before);
        EXPECT_EQ(adjusted_channels("TX Power"), "13");
        EXPECT_EQ(curr_band, 1);
        EXPECT_EQ(txPwrHighDef[0], def_before);
        EXPECT_EQ(data_edited, 1);
    }
}

TEST_F(DataFileReader, MissingFileShowsItsNameInTheNotice) {
    // The notice is gone from the screen once the key is taken, so its text is checked in a kept
    // frame.
    pc.keep_frames = true;
    pc.keys(" ");
    char name[] = "nofile.adj";
    EXPECT_EQ(discRead(name), 0);
    const auto& screen = pc.last_frame();
    EXPECT_EQ(screen.text(9, 22, 20), "Problem opening file");
    EXPECT_EQ(screen.text(10, 22, 14), "    nofile.adj");
    EXPECT_EQ(screen.text(12, 22, 16), "   Press any key");
    EXPECT_EQ(pc.video.text(9, 22, 20), std::string(20, ' '));
}

TEST_F(DataFileReader, ShippedDefaultFilesReadBackIntoTheirOwnBands) {
    const double range[7][2] = {{29, 37}, {37, 50}, {134, 150}, {146, 174}, {400, 460}, {450, 490}, {480, 512}};
    for (int band = 0; band < 7; ++band) {
        // The starting band is three places away from the expected one, so the band checked below
        // must come from the file.
        curr_band = static_cast<int16_t>((band + 3) % 7);
        std::string name = std::string(band_info(band).file);  // found beside the program, not here
        ASSERT_EQ(discRead(name.data()), 1) << name;
        EXPECT_EQ(curr_band, band) << name;
        EXPECT_GT(allradiodata.chFreq[0], allradiodata.chFreq[1]);
        EXPECT_GT(allradiodata.chFreq[1], allradiodata.chFreq[2]);
        for (double f : allradiodata.chFreq) {
            EXPECT_GE(f, range[band][0]) << name;
            EXPECT_LE(f, range[band][1]) << name;
        }
    }
}

// A band's defaults must start every value inside the range its screen steps
// it in: a DTMF level of 128 would show as "Level 128" and jump to 0 at the
// first Page Up.
TEST_F(DataFileReader, ShippedDefaultFilesStartEveryValueInsideItsScreensRange) {
    for (int band = 0; band < 7; ++band) {
        ASSERT_EQ(read_text(shipped(band)), 1) << band_info(band).file;
        const allRadioData& d = allradiodata;
        // Tests n values from v against 0 to max, both ends included. A single value is passed by
        // its address with n as 1.
        auto within = [&](const int16_t* v, int n, int max, const char* what) {
            for (int k = 0; k < n; ++k) {
                EXPECT_GE(v[k], 0) << band_info(band).file << " " << what;
                EXPECT_LE(v[k], max) << band_info(band).file << " " << what;
            }
        };
        for (const int16_t* levels : {d.dtmfWide, d.dtmfNarrow, d.toneWide, d.toneNarrow, d.fskWide, d.fskNarrow})
            within(levels, 3, 15, "signalling level");
        within(&d.lineOutWide, 1, 15, "line out wide");
        within(&d.lineOutNarrow, 1, 15, "line out narrow");
        for (const int16_t* idx : {d.ctcssWide, d.ctcssNarrow, d.dcsWide, d.dcsNarrow})
            within(idx, 3, 45, "tone deviation");
        within(d.maxWide, 3, 180, "maximum deviation");
        within(d.maxNarrow, 3, 180, "maximum deviation");
    }
}

TEST_F(DataFileReader, DefaultFileInTheCurrentDirectoryComesFirstWithoutRegardToCase) {
    // The values differ from the shipped file of that name, so the 3 found below proves which of
    // the two was read.
    TempDir::write("vhf_c.def", with_line(shipped(3), 5, "c401,01,02,03"));
    char name[] = "VHF_C.DEF";
    ASSERT_EQ(discRead(name), 1);
    EXPECT_EQ(allradiodata.txPwrHigh[2], 3);
}

TEST_F(DataFileReader, PipeOrDeviceNamedAsAFileIsRefusedWithoutHanging) {
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so both
    // have to be refused at the opening stage.
    ASSERT_EQ(mkfifo("pipe.def", 0600), 0);
    for (std::string name : {"pipe.def", "/dev/zero"}) {
        pc.keep_frames = true;
        pc.keys(" ");
        EXPECT_EQ(discRead(name.data()), 0);
        EXPECT_EQ(pc.last_frame().text(9, 22, 20), "Problem opening file") << name;
    }
}

TEST_F(DataFileReader, FieldsCutOffAtTheLineEndReadAsBlanks) {
    ASSERT_EQ(read_text(shipped(3)), 1);
    // Three ways to be cut off: after the first value, after the comma before the value, and
    // straight after the key.
    std::string text = with_line(shipped(3), 5, "c401,1f");
    text = with_line(text, 30, "b44f,01,");
    text = with_line(text, 23, "b44c");
    allradiodata.txPwrHigh[1] = 0x55;
    allradiodata.setting4F[0] = 0x66;
    allradiodata.lineOutWide = 0x77;
    ASSERT_EQ(read_text(text), 1);
    EXPECT_EQ(allradiodata.txPwrHigh[0], 0x1f);
    EXPECT_EQ(allradiodata.txPwrHigh[1], 0x55);
    EXPECT_EQ(allradiodata.setting4F[0], 0x66);
    EXPECT_EQ(allradiodata.lineOutWide, 0x77);

    pc.keys(" ");
    EXPECT_EQ(read_text(with_line(shipped(3), 4, "b420,")), 0);  // line 4 without its value
}
