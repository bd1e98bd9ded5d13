// The HP 8903B-type audio analyzer behind its GPIB adapter, byte for byte.
#include <gtest/gtest.h>

#include "doubles/Hp8903b.h"
#include "doubles/wire.h"

namespace {

class Hp8903bTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.listening());
        ASSERT_EQ(w.ask("++mode 1\n++addr 28\n"), "");
    }
    Wire w{{"hp8903b"}, kAdapterMarker, kAdapterReply};
};

}  // namespace

TEST(Hp8903bNumber, FiveDigitsAndAnExponent) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "+00000E+00"},      {12, "+12000E-03"},        {0.123456, "+12346E-05"},     {-3.5, "-35000E-04"},
        {0.001, "+10000E-07"},  {99999.6, "+10000E+01"},   {9.0096e9, "+90096E+05"},     {-6.0206, "-60206E-04"},
    };
    for (const Case& c : cases) EXPECT_EQ(doubles::hp8903_number(c.v), c.text) << c.v;
}

TEST_F(Hp8903bTest, InFreeRunEveryReadIsAFreshReadingInHoldOnlyATriggeredOneOnce) {
    EXPECT_EQ(w.ask("M1\n++read eoi\n"), "+50000E-05\r\n");  // 0.5 V: free run after power-on
    EXPECT_EQ(w.ask("++auto 1\nM2\n"), "+12500E-03\r\n");   // read after every line
    EXPECT_EQ(w.ask("T1\nM1LN\n++read eoi\n"), "");
    EXPECT_EQ(w.ask("T3\n++read eoi\n"), "+50000E-05\r\n");
    EXPECT_EQ(w.ask("M2 L1 H0 T3\n"), "+12500E-03\r\n");
    EXPECT_EQ(w.ask("m1lgt3\n"), "-60206E-04\r\n");  // dBV; codes in any case
    EXPECT_EQ(w.ask("S2,T2\n"), "+12500E-03\r\n");
}

TEST_F(Hp8903bTest, ItHasNoIdnOrOpcAndGivesErrorsAsLargeNumbers) {
    EXPECT_EQ(w.ask("++auto 1\nT1\n"), "");
    EXPECT_EQ(w.ask("*IDN?\n"), "+90021E+05\r\n");
    EXPECT_EQ(w.ask("*OPC?\n"), "+90021E+05\r\n");
    EXPECT_EQ(w.ask("M2Q7T3\n"), "+90021E+05\r\n");  // the rest of the line after a bad code is not taken
    EXPECT_EQ(w.ask("++read eoi\n"), "");
    w.radio.audio = 0;  // the squelch is closed: nothing to take a ratio of
    EXPECT_EQ(w.ask("M2T3\n"), "+90096E+05\r\n");
    EXPECT_EQ(w.ask("M1LNT3\n"), "+00000E+00\r\n");
    EXPECT_EQ(w.ask("M1LGT3\n"), "+90096E+05\r\n");
}
