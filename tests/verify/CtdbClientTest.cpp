// The CUETools database client against a local server: the lookup's address
// and answers, every way an answer can fail, the parity file fetched a part
// at a time by Range requests, and a damaged rip repaired from a parity file
// made by our own encoder.
#include <gtest/gtest.h>

#include <random>

#include "CtdbFixture.h"
#include "support/LocalHttpServer.h"
#include "verify/Base64.h"
#include "verify/CtdbClient.h"
#include "verify/CtdbRepair.h"
#include "verify/CtdbResponseParser.h"

using namespace std::chrono_literals;
using Reply = TLocalHttpServer::Reply;

namespace {

using namespace verify;
using namespace ctdb_fixture;

const char* const kTocText = "0:400:1000";
const std::string kLookupTarget =
    "/lookup2.php?version=3&ctdb=1&fuzzy=1&metadata=none&toc=0%3A400%3A1000";

std::vector<uint16_t> Disc() {
    std::mt19937 random(2929);
    std::vector<uint16_t> words(1000 * 1176);
    for (uint16_t& word : words) word = static_cast<uint16_t>(random());
    return words;
}

std::string Hex(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string Entry(int id, uint32_t crc, const std::string& parityUrl, const std::string& syndrome) {
    return "<entry confidence=\"" + std::to_string(id) + "\" crc32=\"" + Hex(crc) + "\" id=\"" + std::to_string(id) +
           "\" npar=\"16\" stride=\"5880\"" + (parityUrl.empty() ? "" : " hasparity=\"" + parityUrl + "\"") +
           " syndrome=\"" + syndrome + "\" trackcrcs=\"0a0b0c0d 01020304\" toc=\"" + kTocText + "\"/>";
}

Reply Xml(const std::string& body) {
    Reply reply;
    reply.body = body;
    reply.contentType = "text/xml";
    return reply;
}

struct CtdbClientTest : ::testing::Test {
    TLocalHttpServer server;
    net::HttpClient http{[] {
        net::HttpOptions options = CtdbHttpOptions("Lorvane-test/1.0");
        options.totalTimeout = 2s;
        return options;
    }()};
    net::RequestPacer pacer{0s};
    CtdbClient client{http, server.BaseUrl(), pacer};
    CtdbToc toc = *CtdbToc::FromString(kTocText);
};

TEST_F(CtdbClientTest, ReadsTheEntriesOfAFoundDisc) {
    const std::string syndrome = "kGj9LSXupHpVRdJ2uGXC6QJcZs7YWw8frIIhakg2jrg=";
    server.Serve({{kLookupTarget, Xml(LookupDocument(Entry(7, 0xb175ab32, "/parity/7", syndrome) +
                                              Entry(9, 0x01, "http://p.example.org/9", "") +
                                              "<metadata source=\"musicbrainz\" artist=\"A\"><track name=\"t\"/></metadata>"))}});
    const CtdbLookup lookup = client.Lookup(toc);
    ASSERT_EQ(lookup.status, CtdbLookup::Status::Found) << lookup.reason;
    EXPECT_EQ(lookup.tocId, CtdbTocId(toc));
    ASSERT_EQ(lookup.entries.size(), 2u);
    const CtdbEntry& first = lookup.entries[0];
    EXPECT_EQ(first.id, 7);
    EXPECT_EQ(first.crc32, 0xb175ab32u);
    EXPECT_EQ(first.confidence, 7);
    EXPECT_EQ(first.parity, 16);
    EXPECT_EQ(first.stride, 5880);
    EXPECT_EQ(first.toc, toc);
    EXPECT_EQ(first.trackCrcs, (std::vector<uint32_t>{0x0a0b0c0d, 0x01020304}));
    ASSERT_EQ(first.syndromes.size(), 16u);
    EXPECT_EQ(first.syndromes[0], 0x6890);
    EXPECT_EQ(client.ParityUrl(first), server.BaseUrl() + "/parity/7");
    EXPECT_EQ(client.ParityUrl(lookup.entries[1]), "http://p.example.org/9");
    EXPECT_TRUE(lookup.entries[1].syndromes.empty());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("user-agent"), "Lorvane-test/1.0");
}

TEST_F(CtdbClientTest, EveryFailedAnswerSaysWhy) {
    struct Case {
        const char* name;
        Reply reply;
        CtdbLookup::Status status;
        const char* reason;  // the start of it
    };
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "<a>";
    for (int i = 0; i < 40; ++i) nested += "</a>";
    const std::vector<Case> cases{
        {"not in the database", Reply::Status(404), CtdbLookup::Status::NotInDatabase, ""},
        {"a server error", Reply::Status(500), CtdbLookup::Status::Failed, "The CUETools database answered HTTP 500"},
        {"not XML", Xml("<ctdb><entry"), CtdbLookup::Status::Failed, "The CUETools database's answer is damaged: it is not XML"},
        {"another document", Xml("<html/>"), CtdbLookup::Status::Failed, "The CUETools database's answer is damaged: its root"},
        {"nested too deeply", Xml(LookupDocument(nested)), CtdbLookup::Status::Failed, "The CUETools database's answer is damaged: it is nested"},
        {"an entry without its CRC", Xml(LookupDocument("<entry id=\"1\" confidence=\"1\" npar=\"8\" stride=\"5880\" toc=\"0:400:1000\"/>")),
         CtdbLookup::Status::Failed, "The CUETools database's answer is damaged: an entry has no crc32"},
        {"a malformed TOC", Xml(LookupDocument("<entry id=\"1\" crc32=\"00\" confidence=\"1\" npar=\"8\" stride=\"5880\" toc=\"0:x\"/>")),
         CtdbLookup::Status::Failed, "The CUETools database's answer is damaged: an entry's toc"},
        {"a too large answer", Xml(std::string(kMaxCtdbResponseBytes + 1, ' ')), CtdbLookup::Status::Failed, "The answer of"},
        {"no answer", Reply::Hang(), CtdbLookup::Status::Failed, "Could not reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve({{kLookupTarget, c.reply}});
        const CtdbLookup lookup = client.Lookup(toc);
        EXPECT_EQ(lookup.status, c.status);
        EXPECT_EQ(lookup.reason.rfind(c.reason, 0), 0u) << lookup.reason;
    }
}

TEST_F(CtdbClientTest, ParityComesInRangesAndMustBeTheEntrys) {
    const std::vector<uint16_t> disc = Disc();
    const std::string file = ParityFile(disc, 16);
    server.Serve({{"/parity/7", Reply::File(file)}});
    CtdbEntry entry;
    entry.parity = 16;
    entry.parityUrl = "/parity/7";
    for (int i = 0; i < 16; ++i) {
        entry.syndromes.push_back(static_cast<uint16_t>(static_cast<uint8_t>(file[2 * i * 11760]) |
                                                        static_cast<uint8_t>(file[2 * i * 11760 + 1]) << 8));
    }
    CtdbParityFetcher fetcher(client, entry);
    EXPECT_EQ(fetcher.Fetch(4).values.size(), 4u * 11760);
    EXPECT_EQ(fetcher.Fetch(8).values.size(), 8u * 11760);
    EXPECT_EQ(fetcher.Fetch(4).values.size(), 4u * 11760);  // already here
    const CtdbColumnSyndromes all = fetcher.Fetch(16);
    EXPECT_EQ(LittleEndian(all.values), file);
    std::vector<std::string> ranges;
    for (const auto& request : server.Requests()) ranges.push_back(request.Header("range"));
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-94079", "bytes=94080-188159", "bytes=188160-376319"}));

    // Another entry's file, a short one, and none at all.
    entry.syndromes[1] ^= 1;
    EXPECT_THROW(CtdbParityFetcher(client, entry).Fetch(4), CtdbParityError);
    entry.syndromes[1] ^= 1;
    server.Serve({{"/parity/7", Reply::File(file.substr(0, 1000))}});
    EXPECT_THROW(CtdbParityFetcher(client, entry).Fetch(4), CtdbParityError);
    server.Serve({});
    EXPECT_THROW(CtdbParityFetcher(client, entry).Fetch(4), CtdbParityError);
}

TEST_F(CtdbClientTest, RepairsADamagedRipFromTheServersParity) {
    const std::vector<uint16_t> disc = Disc();
    const std::string file = ParityFile(disc, 16);
    CtdbDiscChecksummer checksummer(toc);
    checksummer.Add(disc.data(), disc.size());
    std::string syndrome;
    for (int i = 0; i < 16; ++i) syndrome += file.substr(static_cast<std::size_t>(2 * i * 11760), 2);
    const std::string syndromeText = Base64Encode(reinterpret_cast<const uint8_t*>(syndrome.data()), syndrome.size());
    server.SetHandler([discCrc = checksummer.Result().DiscCrc(), file, syndromeText](const TLocalHttpServer::Request& request) {
        if (request.target == kLookupTarget) {
            return Xml(LookupDocument(Entry(5, discCrc, "/parity/5", syndromeText)));
        }
        if (request.target == "/parity/5") return Reply::File(file);
        return Reply::Status(404);
    });

    std::vector<uint16_t> rip = disc;
    for (std::size_t w = 600 * 1176; w < 620 * 1176; ++w) rip[w] = 0;  // 20 sectors read as silence
    const CtdbLookup lookup = client.Lookup(toc);
    ASSERT_EQ(lookup.status, CtdbLookup::Status::Found) << lookup.reason;
    const CtdbEntry& entry = lookup.entries.front();
    CtdbParityFetcher fetcher(client, entry);
    const CtdbRepair repair = RepairCtdbDiscAudio(
        toc, rip, entry, [&](int n) { return fetcher.Fetch(n); }, fetcher.MaxParity());
    ASSERT_EQ(repair.status, CtdbRepair::Status::Repaired) << repair.reason;
    EXPECT_EQ(rip, disc);
    EXPECT_EQ(repair.parityUsed, 4);
    EXPECT_EQ(fetcher.RequestsMade(), 1);
}

}  // namespace
