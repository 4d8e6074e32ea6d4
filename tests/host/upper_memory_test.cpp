// Upper memory from DOS: the strategy and link state put back exactly whatever they were, the
// answers that mean no upper memory or too little, and where the low memory left behind starts.
#include <gtest/gtest.h>
#include <vector>
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/interrupt.h"
#include "resident/upper_memory.h"

namespace {
// A DOS with functions 48h, 49h, 52h and 58h: what the test sets it to answer, and every
// strategy and link state it was given.
class UpperMemoryTest : public ::testing::Test {
protected:
    uint16_t strategy = 0, link = 0;
    bool umbSupported = true;
    bool allocationFails = false;
    uint16_t allocated = 0xD001;
    std::vector<uint16_t> freed, strategies, links, requests;

    void SetUp() override {
        HostReset();
        strategy = link = 0;
        umbSupported = true;
        allocationFails = false;
        allocated = 0xD001;
        freed.clear();
        strategies.clear();
        links.clear();
        requests.clear();
        HostSetInterruptHandler(0x21, [this](Registers& r) {
            r.flags = 0;
            if (r.ax() == 0x5800) r.eax = strategy;
            if (r.ax() == 0x5801) strategies.push_back(strategy = r.bx());
            if (r.ax() == 0x5802) r.eax = link;
            if (r.ax() == 0x5803) {
                if (!umbSupported) { r.flags = 1; r.eax = 1; return; }
                links.push_back(link = r.bx());
            }
            if (r.ah() == 0x48) {
                requests.push_back(r.bx());
                if (allocationFails) { r.flags = 1; r.eax = 8; r.ebx = 0x0040; }
                else r.eax = allocated;
            }
            if (r.ah() == 0x49) freed.push_back(r.es);
            if (r.ah() == 0x52) { r.es = 0x0050; r.ebx = 0x0010; }
        });
    }
};

TEST_F(UpperMemoryTest, TheStrategyAndLinkStateGoBackExactly) {
    struct Case { uint16_t strategy; uint16_t link; } cases[] = {{0x0000, 0}, {0x0001, 1}, {0x0082, 0}, {0x0041, 1}};
    for (const Case& c : cases) {
        SetUp();
        strategy = c.strategy;
        link = c.link;
        UpperBlock block = AllocateUpperBlock(0x0110);
        EXPECT_EQ(block.state, UpperMemory::Given);
        EXPECT_EQ(block.segment, 0xD001);
        EXPECT_EQ(requests, (std::vector<uint16_t>{0x0110}));
        EXPECT_EQ(strategies.front(), 0x0041) << "high only, best fit, for the request";
        EXPECT_EQ(strategy, c.strategy) << std::hex << c.strategy;
        EXPECT_EQ(link, c.link) << std::hex << c.strategy;
    }
}

TEST_F(UpperMemoryTest, NoUpperMemoryTooLittleAndABlockBelow640K) {
    umbSupported = false;
    EXPECT_EQ(AllocateUpperBlock(0x0110).state, UpperMemory::None) << "DOS cannot link upper memory";
    EXPECT_TRUE(requests.empty()) << "nothing asked of it then";

    SetUp();
    allocationFails = true;
    strategy = 0x0002;
    EXPECT_EQ(AllocateUpperBlock(0x0110).state, UpperMemory::TooSmall);
    EXPECT_EQ(strategy, 0x0002);
    EXPECT_EQ(link, 0);

    SetUp();
    allocated = 0x2000;   // no upper block at all: DOS gave low memory
    EXPECT_EQ(AllocateUpperBlock(0x0110).state, UpperMemory::None);
    EXPECT_EQ(freed, (std::vector<uint16_t>{0x2000})) << "and it is given back";

    SetUp();
    EXPECT_EQ(UpperMemoryFor(0x0110), UpperMemory::Given);
    EXPECT_EQ(freed, (std::vector<uint16_t>{0xD001})) << "a question only: the block goes back";
}

// The chain from 0050:0000 (the first header's segment lies in the word before 0050:0010).
void Chain(std::initializer_list<std::pair<uint16_t, uint16_t>> blocks) {   // owner, paragraphs
    FarWrite16(MakeFar(0x0050, 0x000E), 0x0100);
    uint16_t header = 0x0100;
    size_t n = 0;
    for (auto [owner, paras] : blocks) {
        FarWrite8(MakeFar(header, 0), ++n == blocks.size() ? 'Z' : 'M');
        FarWrite16(MakeFar(header, 1), owner);
        FarWrite16(MakeFar(header, 3), paras);
        header = uint16_t(header + 1 + paras);
    }
}

TEST_F(UpperMemoryTest, TheLowMemoryLeftBehindStartsWithTheFreeAndOwnBlocksBeforeThePsp) {
    constexpr uint16_t Psp = 0x0100 + 1 + 8 + 1 + 9 + 1;   // after DOS's block and the environment
    Chain({{0x0008, 8}, {Psp, 9}, {Psp, 0x1000}});
    EXPECT_EQ(FirstParagraphLeftBehind(Psp), 0x010A) << "the environment below merges with it";
    Chain({{0x0008, 8}, {0x0000, 9}, {Psp, 0x1000}});
    EXPECT_EQ(FirstParagraphLeftBehind(Psp), 0x010A) << "and so does a free block";
    Chain({{0x0000, 8}, {0x0777, 9}, {Psp, 0x1000}});
    EXPECT_EQ(FirstParagraphLeftBehind(Psp), Psp) << "another program's block stops the run";
    FarWrite8(MakeFar(0x0100, 0), 'X');
    EXPECT_EQ(FirstParagraphLeftBehind(Psp), Psp) << "a damaged chain: the PSP's own block";
}

TEST_F(UpperMemoryTest, AFreedUpperBlockLosesItsNameAndIsMergedByDos) {
    FarPtr header = MakeFar(0xD000, 0);
    FarWrite16(FarAdvance(header, 1), 0xD001);
    OwnBlock(0xD001, "CHRONEX");
    EXPECT_EQ(FarRead8(FarAdvance(header, 8)), 'C');
    EXPECT_EQ(FarRead8(FarAdvance(header, 15)), 0);
    ForgetUpperBlock(0xD001);
    EXPECT_EQ(FarRead8(FarAdvance(header, 8)), 'C') << "still owned: left alone";
    FarWrite16(FarAdvance(header, 1), 0);
    allocationFails = true;
    ForgetUpperBlock(0xD001);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(FarRead8(FarAdvance(header, uint32_t(i))), 0);
    EXPECT_EQ(requests, (std::vector<uint16_t>{0xFFFF})) << "a request no block meets makes DOS merge";
}
}  // namespace
