#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/LocalHttpServer.h"

using namespace std::chrono_literals;
using Reply = TLocalHttpServer::Reply;

namespace {

net::HttpOptions QuickOptions() {
    net::HttpOptions options;
    options.connectTimeout = 1000ms;
    options.totalTimeout = 1500ms;
    options.userAgent = "Lorvane-test/1.0 ( https://example.invalid/lorvane )";
    return options;
}

std::string ErrorOf(const net::HttpClient& client, const std::string& url) {
    try {
        client.Get(url);
    } catch (const net::HttpError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

TEST(HttpClient, ReturnsBodyStatusAndTypeAndSendsTheUserAgentAndHeaders) {
    TLocalHttpServer server;
    Reply json;
    json.body = R"({"releases": []})";
    json.contentType = "application/json";
    server.Serve({{"/ws/2/discid/abc?fmt=json", json}, {"/busy", Reply::Status(503, "slow down")}});
    net::HttpOptions options = QuickOptions();
    options.headers = {"Accept: application/json"};
    net::HttpClient client(options);

    const net::HttpResponse ok = client.Get(server.BaseUrl() + "/ws/2/discid/abc?fmt=json");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, json.body);
    EXPECT_EQ(ok.contentType, "application/json");

    // An HTTP error status is an answer for the caller to judge, not a transport failure.
    const net::HttpResponse busy = client.Get(server.BaseUrl() + "/busy");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, "slow down");
    EXPECT_EQ(client.Get(server.BaseUrl() + "/missing").status, 404);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("user-agent"), options.userAgent);
    EXPECT_EQ(requests[0].Header("accept"), "application/json");
}

TEST(HttpClient, FollowsRedirectsToTheFinalAnswerWithinTheLimit) {
    TLocalHttpServer server;
    Reply image;
    image.body = std::string("\xFF\xD8\xFF\xE0 jpeg", 9);
    image.contentType = "image/jpeg";
    server.Serve({{"/release/r1/front", Reply::Redirect(307, server.BaseUrl() + "/download/r1")},
                  {"/download/r1", Reply::Redirect(302, "/img/front.jpg")},
                  {"/img/front.jpg", image},
                  {"/loop", Reply::Redirect(302, "/loop")},
                  {"/elsewhere", Reply::Redirect(302, "file:///etc/passwd")}});
    net::HttpClient client(QuickOptions());

    const net::HttpResponse front = client.Get(server.BaseUrl() + "/release/r1/front");
    EXPECT_EQ(front.status, 200);
    EXPECT_EQ(front.body, image.body);
    EXPECT_EQ(front.contentType, "image/jpeg");
    EXPECT_EQ(front.finalUrl, server.BaseUrl() + "/img/front.jpg");

    EXPECT_NE(ErrorOf(client, server.BaseUrl() + "/loop").find("redirect"), std::string::npos);
    // A server cannot send us to a local file.
    EXPECT_NE(ErrorOf(client, server.BaseUrl() + "/elsewhere"), "(no error)");
}

TEST(HttpClient, TransportFailuresAreErrorsNamingTheAddress) {
    TLocalHttpServer server;
    Reply truncated;
    truncated.body = std::string(1000, 'x');
    truncated.cutBodyAt = 100;
    Reply large;
    large.body = std::string(2048, 'y');
    server.Serve({{"/hang", Reply::Hang()}, {"/truncated", truncated}, {"/large", large}});
    net::HttpOptions options = QuickOptions();
    options.totalTimeout = 300ms;
    options.maxBodyBytes = 1024;
    net::HttpClient client(options);

    const std::string hang = ErrorOf(client, server.BaseUrl() + "/hang");
    EXPECT_NE(hang.find("no answer in time"), std::string::npos) << hang;
    EXPECT_NE(hang.find("/hang"), std::string::npos) << hang;
    EXPECT_NE(ErrorOf(client, server.BaseUrl() + "/truncated"), "(no error)");
    EXPECT_NE(ErrorOf(client, server.BaseUrl() + "/large").find("larger than"), std::string::npos);

    // Nothing listens on a port the closed server held.
    std::string closedUrl;
    {
        TLocalHttpServer closed;
        closedUrl = closed.BaseUrl() + "/x";
    }
    EXPECT_NE(ErrorOf(client, closedUrl).find("Could not reach"), std::string::npos);
}

TEST(HttpClient, ARedirectFromHttpsStaysOnHttps) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://musicbrainz.org/ws/2/", "https"},
        {"HTTPS://coverartarchive.org/", "https"},
        {"http://127.0.0.1:8080/", "http,https"},
        {"http:", "http,https"},
    };
    for (const auto& [url, protocols] : cases) EXPECT_STREQ(net::RedirectProtocols(url), protocols) << url;
}

TEST(HttpClient, ADeadlineCutsTheExchangeAndStopsTheNext) {
    TLocalHttpServer server;
    server.Serve({{"/hang", Reply::Hang()}});
    net::HttpOptions options = QuickOptions();
    options.totalTimeout = 20s;
    options.deadline = std::chrono::steady_clock::now() + 300ms;
    net::HttpClient client(options);
    EXPECT_NE(ErrorOf(client, server.BaseUrl() + "/hang").find("no answer in time"), std::string::npos);
    EXPECT_EQ(ErrorOf(client, server.BaseUrl() + "/hang"), "No time was left to ask " + server.BaseUrl() + "/hang.");
    // The second ask never goes out. (The first may not have reached the
    // server either, on a machine slow enough to spend the deadline first.)
    EXPECT_LE(server.Requests().size(), 1u);
}

TEST(HttpClient, AskedToStopTheExchangeEndsWithoutWaitingForItsTimeOut) {
    TLocalHttpServer server;
    server.Serve({{"/hang", Reply::Hang()}});
    net::HttpOptions options = QuickOptions();
    options.totalTimeout = 60s;
    std::atomic<bool> stop{false};
    options.cancel = &stop;
    const net::HttpClient client(options);
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(200ms);
        stop = true;
    });
    EXPECT_EQ(ErrorOf(client, server.BaseUrl() + "/hang"), "The request to " + server.BaseUrl() + "/hang was stopped.");
    stopper.join();
}

TEST(HttpClient, EscapesQueryValues) {
    EXPECT_EQ(net::HttpClient::Escape("abc-._~XYZ019"), "abc-._~XYZ019");
    EXPECT_EQ(net::HttpClient::Escape("a b+c&d=é/"), "a%20b%2Bc%26d%3D%C3%A9%2F");
}
