// pugixml's memory from chunks: what a document takes is given back when it goes, and a bank
// reads the same as it does from malloc.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "tools/bank/BankTool.hpp"
#include "tools/bank/ParserMemory.hpp"

namespace bank {
namespace {

// Each test puts pugixml on the chunks and back on malloc after it, for the other tests here.
class ParserMemoryTest : public ::testing::Test {
public:
    // The initialisers save pugixml's present pair before the body installs the chunks; the other
    // way round, the destructor would put the chunks back.
    ParserMemoryTest()
        : allocate_(pugi::get_memory_allocation_function()), deallocate_(pugi::get_memory_deallocation_function()) {
        UseChunksForParser();
    }
    // The pair is global to pugixml and a block must go back through the pair that gave it, so a
    // test's documents have to be gone by now.
    ~ParserMemoryTest() override { pugi::set_memory_management_functions(allocate_, deallocate_); }

private:
    pugi::allocation_function allocate_;
    pugi::deallocation_function deallocate_;
};

// Records count from 0, so the last of 2000 asks "Soalan 1999?".
std::string Bank(int records) {
    std::string xml = "<questions>";
    for (int r = 0; r < records; ++r) {
        xml += "<record><Question>Soalan " + std::to_string(r) +
               "?</Question><Bonus>100</Bonus><Time>10</Time><Answers><Answer correct=\"true\" picture=\"\">Ya</Answer>"
               "<Answer correct=\"false\" picture=\"\">Tidak</Answer></Answers></record>";
    }
    return xml + "</questions>";
}

TEST_F(ParserMemoryTest, DocumentsGiveTheirMemoryBackAndReadAsFromMalloc) {
    for (int records : {1, 2000, 20000}) {
        {
            // Scoped, so that its destructor has run before the count below is compared with 0.
            pugi::xml_document doc;
            const std::string xml = Bank(records);
            // load_buffer parses a copy of the text taken through the allocation function, so even
            // one record shows in the count.
            ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
            EXPECT_GT(ParserBytesInUse(), 0u);
            EXPECT_EQ(std::distance(doc.child("questions").begin(), doc.child("questions").end()), records);
            EXPECT_STREQ(doc.child("questions").last_child().child_value("Question"),
                         ("Soalan " + std::to_string(records - 1) + "?").c_str());
        }
        EXPECT_EQ(ParserBytesInUse(), 0u) << records << " records";
    }
}

TEST_F(ParserMemoryTest, BlocksOutlivingTheirChunkAndBlocksLargerThanOne) {
    pugi::allocation_function allocate = pugi::get_memory_allocation_function();
    pugi::deallocation_function deallocate = pugi::get_memory_deallocation_function();
    // 30 MiB blocks: the third starts a second chunk while the first two are held.
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
        void* b = allocate(std::size_t{30} << 20);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
        // Each block gets its own number in its first 64 bytes; reading byte 63 back later shows
        // that no other block or head was laid over it.
        std::memset(b, i, 64);
        blocks.push_back(b);
    }
    // Larger than a chunk, so it gets a mapping of its own and the current chunk stays current.
    void* huge = allocate(std::size_t{100} << 20);
    ASSERT_NE(huge, nullptr);
    static_cast<char*>(huge)[0] = 1;
    static_cast<char*>(huge)[(std::size_t{100} << 20) - 1] = 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[63], i);
    // The first chunk, no longer current, is still held by blocks[0] here and is unmapped with the
    // last call; blocks[2] empties the current chunk, which is kept.
    deallocate(blocks[1]);
    deallocate(huge);
    deallocate(blocks[2]);
    deallocate(blocks[0]);
    EXPECT_EQ(ParserBytesInUse(), 0u);
    // The chunk emptied is used again from its start.
    void* again = allocate(16);
    ASSERT_NE(again, nullptr);
    deallocate(again);
    deallocate(nullptr);
    EXPECT_EQ(ParserBytesInUse(), 0u);
}

TEST_F(ParserMemoryTest, ToolSaysTheSameOnChunks) {
    const std::string file = ::testing::TempDir() + "parser-memory-bank.xml";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string xml = Bank(300) + "<!-- end -->";
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
    }
    auto run = [&](const char* command) {
        std::ostringstream out, err;
        int code = bank::Run({command, file}, out, err);
        return std::to_string(code) + "\n" + out.str() + "\n" + err.str();
    };
    const std::string onChunks[] = {run("validate"), run("dump")};
    // Nothing may be left on the chunks before the switch: std::free could not take such a block.
    EXPECT_EQ(ParserBytesInUse(), 0u);
    pugi::set_memory_management_functions(std::malloc, std::free);
    EXPECT_EQ(onChunks[0], run("validate"));
    EXPECT_EQ(onChunks[1], run("dump"));
    // Two runs that failed alike would compare equal; the last of the 300 records shows that the
    // dump really read the bank.
    EXPECT_NE(onChunks[1].find("Soalan 299?"), std::string::npos) << onChunks[1].substr(0, 400);
    std::remove(file.c_str());
}

}  // namespace
}  // namespace bank
