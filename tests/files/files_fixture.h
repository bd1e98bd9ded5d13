// What the data file tests share: the bench, a directory of their own, and
// the screen, band, patterns and dialog clicks at their start values.
#pragma once

#include "bench_fixture.h"
#include "tempdir.h"

#include <cstring>
#include <string>

#include "state/allRadioData.h"
#include "state/bands.h"
#include "files/FileSelect.h"
#include "files/files.h"
#include "pc/dosfs.h"
#include "state/globals.h"
#include "toolkit/colours.h"

class FilesTest : public BenchTest {
protected:
    void SetUp() override {
        BenchTest::SetUp();
        std::strcpy(save_pattern, "*.adj");
        std::strcpy(open_pattern, "*.def");
        FileSelect::forget_clicks();
    }
    // The shipped default file of a band, as bytes.
    static std::string shipped(int band) {
        auto bytes = TempDir::read(std::string(TALVO_DATA_BUILD_DIR) + "/" + band_info(band).file);
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string file_text(const std::string& name) {
        auto bytes = TempDir::read(name);
        return std::string(bytes.begin(), bytes.end());
    }
    // Reads a file written from text; 1 on success.
    int read_text(const std::string& text, const char* name = "in.adj") {
        TempDir::write(name, text);
        std::string n = name;
        return discRead(n.data());
    }
    TempDir dir;
};
