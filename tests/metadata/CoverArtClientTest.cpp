#include "metadata/CoverArtClient.h"

#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/DiscLookup.h"
#include "support/LocalHttpServer.h"

using Reply = TLocalHttpServer::Reply;

TEST(CoverArtClient, FollowsTheRedirectToTheFrontImage) {
    TLocalHttpServer server;
    Reply jpeg = Reply::Status(200, std::string("\xFF\xD8\xFF\xE0 not really a picture", 25));
    jpeg.contentType = "image/jpeg";
    const std::string release = fixture::ReleaseId;
    server.Serve({{"/release/" + release + "/front", Reply::Redirect(307, server.BaseUrl() + "/img/front.jpg")},
                  {"/img/front.jpg", jpeg},
                  {"/release/loop/front", Reply::Redirect(307, "/release/loop/front")},
                  {"/release/html/front", Reply::Status(200, "<html>")},
                  {"/release/gone/front", Reply::Status(500)}});
    const net::HttpClient http(fixture::QuickHttp());
    const metadata::CoverArtClient client(server.BaseUrl(), http);

    const metadata::CoverResult front = client.FrontCover(release);
    ASSERT_TRUE(front.image) << front.problem;
    EXPECT_EQ(front.image->bytes, jpeg.body);
    EXPECT_EQ(front.image->mimeType, "image/jpeg");
    EXPECT_EQ(front.image->FileName(), "cover.jpg");

    // No front image is no problem; everything else is one.
    const metadata::CoverResult none = client.FrontCover("1a2b3c4d-0000-4000-8000-00000000abcd");
    EXPECT_FALSE(none.image);
    EXPECT_EQ(none.problem, "");
    for (const char* failing : {"loop", "html", "gone"}) {
        SCOPED_TRACE(failing);
        const metadata::CoverResult result = client.FrontCover(failing);
        EXPECT_FALSE(result.image);
        EXPECT_NE(result.problem, "");
    }
}

TEST(CoverArtClient, NoRequestForAReleaseWithoutAFrontImage) {
    TLocalHttpServer server;
    metadata::LookupSettings settings = metadata::DefaultLookupSettings();
    settings.coverArtUrl = server.BaseUrl();
    metadata::DiscMetadata release;
    release.source = metadata::Source::MusicBrainz;
    release.musicBrainzReleaseId = fixture::ReleaseId;
    release.hasFrontCover = false;
    EXPECT_FALSE(metadata::FetchFrontCover(release, settings).image);
    release.hasFrontCover = true;
    release.source = metadata::Source::Gnudb;
    EXPECT_FALSE(metadata::FetchFrontCover(release, settings).image);
    EXPECT_TRUE(server.Requests().empty());
}
