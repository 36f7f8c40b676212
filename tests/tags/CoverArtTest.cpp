// Cover images told apart by their bytes and measured for the FLAC picture.
#include <gtest/gtest.h>

#include <fstream>

#include "TaggedFile.h"
#include "support/ExpectMessage.h"

using namespace tag_test;

namespace {

TEST(CoverArt, JpegAndPngAreRecognisedAndMeasured) {
    for (const std::string extension : {"jpg", "png"}) {
        SCOPED_TRACE(extension);
        const std::shared_ptr<const TCoverArt> cover = SampleCover(extension);
        EXPECT_EQ(cover->MimeType, extension == "png" ? "image/png" : "image/jpeg");
        const TImageSize size = ImageSize(*cover);
        EXPECT_EQ(size.Width, 40u);
        EXPECT_EQ(size.Height, 30u);
        EXPECT_EQ(size.BitsPerPixel, 24u);
        EXPECT_EQ(CoverFileName(*cover), "cover." + extension);
    }
}

TEST(CoverArt, OtherFilesAreRefused) {
    TTestFolder folder("cover");
    const fs::path gif = folder.Path() / "cover.gif";
    std::ofstream(gif) << "GIF89a and the rest";
    EXPECT_THROW_MESSAGE(LoadCoverArt(gif), EACSException,
                         "The cover image " + gif.string() + " is neither a JPEG nor a PNG file.");
    EXPECT_THROW_MESSAGE(LoadCoverArt(folder.Path() / "none.jpg"), EACSException,
                         "Cannot read the cover image " + (folder.Path() / "none.jpg").string() + ".");
}

}  // namespace
