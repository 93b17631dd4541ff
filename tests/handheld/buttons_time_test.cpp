// The button word and the millisecond delay on the device stand-in.
#include <algorithm>
#include <string>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "ostrajoy.h"
#include "ostratime.h"
#include "standin.h"

namespace {

// Taken while the program starts, before any test runs.
const int JIOAtStart = JIO;
const uint32_t JBUFFAtStart = JBUFF;
const uint32_t TPSAtStart = TPS;
const uint32_t TickMSAtStart = TickMS;

class Buttons : public testing::Test {
  protected:
    void SetUp() override {
        standin_reset();
        JOY_Clean();
        JBUFF = 0;
    }
    void TearDown() override { JOY_Clean(); }
};

} // namespace

TEST(ButtonsStart, NoDeviceAndNoWordAtFirst) {
    EXPECT_EQ(JIOAtStart, -1);
    EXPECT_EQ(JBUFFAtStart, 0u);
}

TEST_F(Buttons, WithoutSetupNothingIsRead) {
    JBUFF = 0x40;
    EXPECT_EQ(JOY_Read(), 99u);
    EXPECT_EQ(JOY_Button(0x40), 1); // the last word, unchanged
    EXPECT_EQ(JOY_Clean(), 0);
    EXPECT_EQ(standin_buttonReads(), 0);
}

TEST_F(Buttons, SetupOpensTheDeviceReadWriteWithoutBlocking) {
    EXPECT_EQ(JOY_Setup(), 1);
    EXPECT_EQ(standin_openFlags("/dev/GPIO"), O_RDWR | O_NONBLOCK);
    EXPECT_GE(JIO, 0);
    EXPECT_EQ(standin_openDescriptors(), 1);
    // A second set-up does not leave the first descriptor open.
    EXPECT_EQ(JOY_Setup(), 1);
    EXPECT_EQ(standin_openDescriptors(), 1);
    EXPECT_EQ(JOY_Clean(), 0);
    EXPECT_EQ(standin_openDescriptors(), 0);
    EXPECT_EQ(JOY_Read(), 99u);
    EXPECT_EQ(standin_buttonReads(), 0);
}

TEST_F(Buttons, AMissingDeviceIsNamedAndGivesNoWord) {
    standin_breakDevice("/dev/GPIO", StandinCannotOpen);
    testing::internal::CaptureStderr();
    EXPECT_EQ(JOY_Setup(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("/dev/GPIO"), std::string::npos) << err;
    EXPECT_EQ(JIO, -1);
    EXPECT_EQ(JOY_Read(), 99u);
    EXPECT_EQ(standin_buttonReads(), 0);
}

TEST_F(Buttons, ReadGivesTheWordAndButtonTestsItsBits) {
    ASSERT_EQ(JOY_Setup(), 1);
    standin_setButtons(0x00041234);
    EXPECT_EQ(JOY_Read(), 0x00041234u);
    EXPECT_EQ(JBUFF, 0x00041234u);
    struct Case {
        uint32_t mask;
        int result;
    };
    for (Case c : {Case{0, 0}, Case{0xFFFFFFFF, 1}, Case{JoyA, 1}, Case{JoyUp, 0}, Case{JoyLeft, 1},
                   Case{JoyClick, 1}, Case{JoyB | JoyY, 0}, Case{JoyB | JoySelect | JoyY, 1},
                   Case{0x80000000, 0}})
        EXPECT_EQ(JOY_Button(c.mask), c.result) << "mask 0x" << std::hex << c.mask;

    // Buttons are tested against the word of the last read, not the device.
    standin_setButtons(0);
    EXPECT_EQ(JOY_Button(JoyA), 1);
    EXPECT_EQ(JOY_Read(), 0u);
    EXPECT_EQ(JOY_Button(0xFFFFFFFF), 0);
}

TEST_F(Buttons, AShortReadGives99AndKeepsWhatArrived) {
    ASSERT_EQ(JOY_Setup(), 1);
    standin_setButtons(0x11223344);
    ASSERT_EQ(JOY_Read(), 0x11223344u);
    struct Case {
        int bytes;
        uint32_t word;
    };
    // The word comes low byte first, so two bytes of 0xAABBCCDD replace the low half.
    for (Case c : {Case{0, 0x11223344}, Case{2, 0x1122CCDD}, Case{3, 0x11BBCCDD}}) {
        standin_setButtons(0x11223344);
        standin_setButtonReadBytes(4);
        JOY_Read();
        standin_setButtons(0xAABBCCDD);
        standin_setButtonReadBytes(c.bytes);
        EXPECT_EQ(JOY_Read(), 99u) << c.bytes << " bytes";
        EXPECT_EQ(JBUFF, c.word) << c.bytes << " bytes";
    }
}

TEST(Time, SetupReadsTheClockAndFixesTheRate) {
    EXPECT_EQ(TPSAtStart, 0u);
    EXPECT_EQ(TickMSAtStart, 0u);
    standin_reset();
    standin_setClock(4242, 1);
    TIME_Setup();
    EXPECT_EQ(CurrentTime, 4242u);
    EXPECT_EQ(TPS, 1000000u);
    EXPECT_EQ(TickMS, 1000u);
    EXPECT_EQ(PassedTime, 0u);
}

// Reads of the clock that one delay takes, the first being its start.
TEST(Time, DelayBusyWaitsTheTicksOnAControlledClock) {
    struct Case {
        const char* what;
        std::vector<uint32_t> readings;
        uint32_t step;
        int ms;
        int reads;
    };
    const Case cases[] = {
        // 20 ms are 20,000 ticks: 5000 to 25000 in steps of 1000, 21 readings.
        {"20 ms", {5000}, 1000, 20, 21},
        // 1000 ticks in steps of 3: the 334th step (1002 ticks) ends it.
        {"1 ms in small steps", {7}, 3, 1, 335},
        // Across the 32-bit wrap the elapsed time counts on: 4 steps of 256 pass 1000.
        {"across the wrap", {0xFFFFFC00u}, 0x100, 1, 5},
        // A clock that went back makes the elapsed time huge: the delay ends at once.
        {"clock went back", {10000, 9000}, 1, 1000, 2},
        // A clock that stands still keeps the start; 1000 ticks still have to pass after it.
        {"clock stood still", {10000, 10000, 10000}, 500, 1, 5},
        {"no delay", {10000}, 1, 0, 0},
        {"negative delay", {10000}, 1, -1, 0},
    };
    for (const Case& c : cases) {
        standin_reset();
        TIME_Setup();
        standin_setClockScript(c.readings.data(), int(c.readings.size()), c.step);
        TIME_Delay(c.ms);
        EXPECT_EQ(standin_clockReads(), c.reads) << c.what;
    }
}

TEST(Time, BeforeSetupADelayEndsAtOnce) {
    standin_reset();
    const uint32_t tickMS = TickMS;
    TickMS = 0; // as before TIME_Setup
    standin_setClock(0, 1);
    TIME_Delay(50);
    EXPECT_EQ(standin_clockReads(), 2); // the start and one reading
    TickMS = tickMS;
}
