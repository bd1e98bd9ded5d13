/*
 * Checks what the renderer sends to its sink when a video screen is flushed: the whole screen the
 * first time and after an invalidate, otherwise just the differences. The sink turns its calls
 * into lines of text, so a test can compare a sequence of calls, order included. The fixture uses
 * up the first full redraw during set-up, so its tests start from a screen the renderer already
 * knows. The tests expect flush to return true when something was sent and false when nothing
 * differed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/renderer.h"

namespace {

// Records what the renderer sends, one line per call.
class RecordingSink : public pc::RenderSink {
public:
    std::vector<std::string> calls;
    void clear() override { calls.push_back("clear"); }
    void put(int row, int col, const pc::Cell* cells, int count) override {
        std::string s = "put " + std::to_string(row) + "," + std::to_string(col) + " ";
        // The attribute is left out, so a blank cell whose colour alone changed reads as a space.
        for (int i = 0; i < count; ++i) s += static_cast<char>(cells[i].ch);
        calls.push_back(s);
        // Summed over the calls, so a full redraw can be checked however it is divided into puts.
        cells_put += count;
    }
    void cursor(int row, int col, bool visible, int shape) override {
        calls.push_back("cursor " + std::to_string(row) + "," + std::to_string(col) + (visible ? " on " : " off ") +
                        std::to_string(shape));
    }
    void refresh() override { calls.push_back("refresh"); }
    int cells_put = 0;
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        video.clear();
        // This flush draws the whole screen; its record is thrown away below so that a test sees
        // just its own changes.
        renderer.flush(video);
        sink.calls.clear();
        sink.cells_put = 0;
    }
    pc::Video video;
    RecordingSink sink;
    // Declared after the sink: members are built in this order and destroyed in reverse, so the
    // sink outlives the renderer using it.
    pc::Renderer renderer{sink};
};

TEST(Renderer, FirstFlushClearsAndDrawsEveryCellAndTheCursor) {
    pc::Video video;
    video.clear();
    RecordingSink sink;
    pc::Renderer renderer(sink);
    EXPECT_TRUE(renderer.flush(video));
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.front(), "clear");
    EXPECT_EQ(sink.cells_put, pc::kRows * pc::kCols);
    EXPECT_EQ(sink.calls[sink.calls.size() - 2], "cursor 0,0 on 0");
    EXPECT_EQ(sink.calls.back(), "refresh");
}

TEST_F(RendererTest, UnchangedScreenSendsNothing) {
    EXPECT_FALSE(renderer.flush(video));
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(RendererTest, OnlyTheChangedCellsAreSent) {
    video.put(3, 10, 'A', 0x07);
    video.put(3, 11, 'B', 0x07);
    video.put(3, 70, 'C', 0x07);
    video.put(24, 79, 'D', 0x07);
    video.put(5, 5, ' ', 0x70);  // same character, new colour
    renderer.flush(video);
    // The runs come in screen order, not the order of writing: 5,5 was written last but precedes
    // 24,79. A and B are neighbours and share a run; C is on the same row, but unchanged cells lie
    // between.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"put 3,10 AB", "put 3,70 C", "put 5,5  ", "put 24,79 D",
                                                     "refresh"}));
    sink.calls.clear();
    video.put(3, 11, 'B', 0x07);  // written again, the same
    EXPECT_FALSE(renderer.flush(video));
}

TEST_F(RendererTest, CellChangedAndChangedBackBeforeAFlushIsNotSent) {
    video.put(7, 7, 'X', 0x1F);
    video.put(7, 7, ' ', 0x07);
    EXPECT_FALSE(renderer.flush(video));
}

TEST_F(RendererTest, CursorIsSentOnlyWhenItChanges) {
    video.cursor_row = 4;
    video.cursor_col = 9;
    renderer.flush(video);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"cursor 4,9 on 0", "refresh"}));
    sink.calls.clear();
    video.cursor_shape = 1;
    renderer.flush(video);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"cursor 4,9 on 1", "refresh"}));
    sink.calls.clear();
    video.cursor_visible = false;
    renderer.flush(video);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"cursor 4,9 off 1", "refresh"}));
    sink.calls.clear();
    video.cursor_row = 10;  // moving a hidden cursor shows nothing
    EXPECT_FALSE(renderer.flush(video));
}

TEST_F(RendererTest, CursorParkedBelowTheScreenIsHidden) {
    // The last row is 24, so the cursor is sent as off although cursor_visible was not touched.
    video.cursor_row = 25;
    renderer.flush(video);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"cursor 25,0 off 0", "refresh"}));
}

TEST_F(RendererTest, InvalidateRedrawsEverythingFromTheCells) {
    video.put(0, 0, 'Z', 0x07);
    renderer.invalidate();
    renderer.flush(video);
    EXPECT_EQ(sink.calls.front(), "clear");
    EXPECT_EQ(sink.cells_put, pc::kRows * pc::kCols);
    // The first call is the clear, so the first run is at index 1; "put 0,0 " takes 8 characters
    // and the first three cells make up 11.
    EXPECT_EQ(sink.calls[1].substr(0, 11), "put 0,0 Z  ");
}

}  // namespace
