// The disc-ID table of the verification reference: plain discs, a pregap,
// enhanced and mixed-mode CDs, 99 tracks.
#include <gtest/gtest.h>

#include "verify/AccurateRipDiscId.h"

namespace {

using namespace verify;

// Audio tracks at `audio`, data tracks at `data` (both LBAs, numbered in disc order).
DiscToc Toc(std::vector<int32_t> audio, int32_t leadOut, std::vector<int32_t> data = {}) {
    DiscToc toc;
    for (int32_t lba : audio) toc.tracks.push_back({0, lba, true});
    for (int32_t lba : data) toc.tracks.push_back({0, lba, false});
    std::sort(toc.tracks.begin(), toc.tracks.end(), [](const TocTrack& a, const TocTrack& b) { return a.lba < b.lba; });
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) toc.tracks[i].number = static_cast<int>(i + 1);
    toc.leadOut = leadOut;
    return toc;
}

std::vector<int32_t> Rq99Tracks() {
    return {
        32, 4712, 21717, 43060, 51775, 75865, 94475, 94777, 95080, 95382, 95685, 95987,
        96290, 96592, 96895, 97197, 97500, 97802, 98105, 98407, 98710, 99012, 99315, 99617,
        99920, 100222, 100525, 100827, 101130, 101432, 101735, 102037, 102340, 102642, 102945, 103247,
        103550, 103852, 104155, 104457, 104760, 105062, 105365, 105667, 105970, 106272, 106575, 106877,
        107180, 107482, 107785, 108087, 108390, 108692, 108995, 109297, 109600, 109902, 110205, 110507,
        110810, 111112, 111415, 111717, 112020, 112322, 112625, 112927, 113230, 113532, 113835, 114137,
        114440, 114742, 115045, 115347, 115650, 115952, 116255, 116557, 116860, 117162, 117465, 117767,
        118070, 118372, 118675, 118977, 119280, 119582, 119885, 120187, 120490, 120792, 121095, 121397,
        121700, 122002, 146747,
    };
}

}  // namespace

TEST(AccurateRipDiscId, TableOfDiscs) {
    struct Case {
        const char* name;
        DiscToc toc;
        const char* id;
        const char* path;
    };
    const Case cases[] = {
        {"MBDOC", Toc({0, 15213, 32164, 46442, 63264, 80339}, 95312), "006-000513be-001b2231-3404f606", "e/b/3"},
        {"WHIPFIX2", Toc({0, 22365}, 39615), "002-0000f21c-00027ef8-05021002", "c/1/2"},
        {"ARVER1", Toc({0}, 279037), "001-000441fd-000883fb-020e8801", "d/f/1"},
        {"PREGAP1", Toc({32}, 143995), "001-0002329b-00046516-02077f01", "b/9/2"},
        {"LADYHAWKE enhanced",
         Toc({0, 15537, 31691, 50866, 66466, 81202, 99409, 115920, 133093, 149847, 161560, 177682}, 210385, {207106}),
         "012-0013bd5a-00b8d489-c60af50d", "a/5/d"},
        {"LIQUID enhanced",
         Toc({0, 12617, 40337, 63075, 93260, 117965, 151715, 184190, 215110, 247305}, 333651, {281585}),
         "010-00164419-00b9f6e2-9e11600b", "9/1/4"},
        {"MKT mixed",
         Toc({66578,  76352,  85813,  93610,  103898, 115916, 124593, 134056, 142766, 151702,
              160570, 169275, 178581, 188309, 196561, 206204, 214695, 223536, 225596, 226234,
              232518, 239297, 239781, 244839, 254114, 259916, 261072, 261524},
             261826, {0}),
         "028-00517a54-05a845d2-af0da31d", "4/5/a"},
        {"J2W mixed",
         Toc({123225, 131780, 140811, 149149, 168039, 177020, 187873, 199124, 208605, 218020, 227022,
              236795, 245688, 255373, 266624, 275002, 284153, 294053, 295851, 296466, 297222, 301673,
              302614, 306801, 307401, 308001, 308601, 313579, 314230, 314830, 315460, 316093, 316829,
              317429, 318029, 318694, 319294, 319914, 320557, 321157, 321757, 327754},
             333446, {0}),
         "042-00b15696-110290c9-b6115d2b", "6/9/6"},
        {"RQ99", Toc(Rq99Tracks(), 169782), "099-009fc8d0-224410e4-6308d763", "0/d/8"},
        {"SYN3", Toc({0, 12, 19}, 32), "003-0000003f-000000d2-06000003", "f/3/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccurateRipDiscId id = ComputeAccurateRipDiscId(c.toc);
        EXPECT_EQ(id.Text(), c.id);
        EXPECT_EQ(id.DatabasePath(), std::string(c.path) + "/dBAR-" + c.id + ".bin");
    }
    EXPECT_EQ(Rq99Tracks().size(), 99u);
}

TEST(AccurateRipDiscId, UrlAndRefusals) {
    const AccurateRipDiscId id = ComputeAccurateRipDiscId(Toc({0, 22365}, 39615));
    EXPECT_EQ(AccurateRipUrl(DefaultAccurateRipUrl, id),
              "http://www.accuraterip.com/accuraterip/c/1/2/dBAR-002-0000f21c-00027ef8-05021002.bin");
    EXPECT_EQ(AccurateRipUrl("http://127.0.0.1:8080/ar/", id),
              "http://127.0.0.1:8080/ar/c/1/2/dBAR-002-0000f21c-00027ef8-05021002.bin");
    EXPECT_THROW(ComputeAccurateRipDiscId(Toc({}, 1000, {0})), std::invalid_argument);
}
