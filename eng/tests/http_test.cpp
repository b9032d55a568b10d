/*
 * Tests the HTTP client in three stages: the pure helpers that need no network, then a helper
 * process in which libcurl does not load, then real requests and the worker pool against a Python
 * HTTPS server on loopback. The Https fixture makes its certificates and starts that server once
 * for the suite; its static members carry the port and any setup failure to the tests. The
 * authority file and the user agent outlast a single request, so a test that changes one puts it
 * back. Pool tests start, submit, then drain or poll to run callbacks on their own thread.
 */
#include "eng/http.h"

#include "eng/log.h"
#include "eng/files.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. SetUpTestSuite hands it to posix_spawnp so that
// python3 runs with the test's own environment.
extern char** environ;

namespace {

using namespace eng::net;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// [SECTION] URL gate, time-outs and header lines

TEST(CheckUrl, RefusesWhatIsNotAWellFormedWebAddress) {
    const char* bad[] = {
        "ftp://example.com/file", "https:example.com", "https:/example.com", "https://",
        "https:///path", "https://example.com:0/", "https://example.com:70000/",
        "https://example.com:http/", "https://example.com:/", "https://:443/", "HTTPS://example.com/",
        "https://[::1/", "https://[::1]:99999/", "", "example.com",
    };
    for (const char* url : bad) {
        std::string error = "untouched";
        EXPECT_FALSE(check_url(url, &error)) << url;
        EXPECT_EQ(error, std::string("not a web address: ") + url);
        // The error pointer is optional, and the verdict must be the same without it.
        EXPECT_FALSE(check_url(url)) << url;
    }
}

TEST(CheckUrl, PlainHttpOnlyToThisMachine) {
    const char* local[] = {
        "http://localhost:8080/v1/status", "http://localhost", "http://127.0.0.1",
        "http://127.0.0.1:27240/", "http://[::1]:8080/x", "http://[::1]", "http://127.1.2.3/",
        "http://127.255.255.255/", "http://127.0.0.0:1/",
    };
    for (const char* url : local) {
        // An accepted URL must leave the caller's string alone, so the marker has to survive the
        // call. A refused one replaces it, as the test above shows.
        std::string error = "untouched";
        EXPECT_TRUE(check_url(url, &error)) << url;
        EXPECT_EQ(error, "untouched");
    }
    const char* remote[] = {
        "http://LOCALHOST/", "http://10.0.0.1/", "http://example.com/", "http://localhost.example.com/",
        "http://[::2]:80/", "http://127/",
        // User information would send the request to the host after the '@'.
        "http://127.0.0.1@example.com/", "http://localhost:80@example.com:80/",
        "http://[::1]@example.com/",
        // Names that merely begin like a loopback address are looked up in
        // DNS and may point anywhere.
        "http://127.attacker.example/", "http://127.0.0.1.nip.io/", "http://127.0.0.1./",
        "http://localhost./", "http://127.example/",
        // Only four decimal parts: the resolver reads short forms and
        // leading zeros (octal) as other addresses.
        "http://127.1/", "http://127.0.1/", "http://127.0.0.1.1/", "http://0127.0.0.1/",
        "http://127.0.0.010/", "http://127.0.0.256/", "http://127.0.0.-1/", "http://127..0.1/",
        "http://127.0.0.0x1/", "http://2130706433/", "http://128.0.0.1/",
        "http://[::ffff:127.0.0.1]/", "http://[0::1]/", "http://[::1%25lo]/",
    };
    for (const char* url : remote) {
        std::string error;
        EXPECT_FALSE(check_url(url, &error)) << url;
        EXPECT_EQ(error, std::string("only https may be used off this machine: ") + url);
    }
}

// The loopback rule is for http alone. Under https a name, a private IPv4 address and a bracketed
// IPv6 address all pass.
TEST(CheckUrl, HttpsIsAcceptedAnywhereWithOrWithoutPortOrPath) {
    const char* good[] = {
        "https://example.com", "https://example.com/v1/x?y=1", "https://example.com:8443/",
        "https://[2001:db8::1]/v1", "https://[2001:db8::1]:443", "https://10.0.0.1/",
    };
    for (const char* url : good) EXPECT_TRUE(check_url(url)) << url;
}

// Seconds become whole milliseconds, cut and not rounded, within 1000 to 300000: 2.5009 s is
// 2500.9 ms and gives 2500. A value such as 1e300 has to be limited before it is converted,
// because a double outside the range of long has no defined result.
TEST(HttpTimeout, IsAtLeastOneSecondAndAtMostFiveMinutes) {
    struct Case {
        double seconds;
        long ms;
    } cases[] = {{0.2, 1000}, {0.0, 1000}, {-4.0, 1000}, {1.0, 1000}, {15.0, 15000},
                 {2.5009, 2500}, {299.9, 299900}, {1000.0, 300000}, {1e300, 300000}};
    for (const Case& c : cases) EXPECT_EQ(http_timeout_ms(c.seconds), c.ms) << c.seconds;
    // NaN compares false with every number, so a limit written as plain comparisons can let it
    // through. It must come out as the minimum.
    EXPECT_EQ(http_timeout_ms(std::numeric_limits<double>::quiet_NaN()), 1000);
}

TEST(HeaderLine, NameIsLowerCasedAndBothPartsTrimmed) {
    std::pair<std::string, std::string> f;
    ASSERT_TRUE(split_header_line("X-Spaced-Name :   spaced value  \r\n", f));
    EXPECT_EQ(f.first, "x-spaced-name");
    EXPECT_EQ(f.second, "spaced value");
    // The split is at the first colon; the later ones, in "https:" and "b:c", stay in the value.
    ASSERT_TRUE(split_header_line("Location: https://a.example/b:c\r\n", f));
    EXPECT_EQ(f.first, "location");
    EXPECT_EQ(f.second, "https://a.example/b:c");
    ASSERT_TRUE(split_header_line("Empty:\r\n", f));
    EXPECT_EQ(f.second, "");
    // The status line and the blank line that ends the headers have no colon and so are not
    // fields. "Empty:" above is one, with an empty value.
    EXPECT_FALSE(split_header_line("HTTP/1.1 200 OK\r\n", f));
    EXPECT_FALSE(split_header_line("\r\n", f));
}

TEST(HttpResponse, HeaderFindsTheFirstExactName) {
    HttpResponse r;
    r.headers = {{"x-a", "1"}, {"x-b", "2"}, {"x-a", "3"}};
    EXPECT_EQ(r.header("x-a"), "1");
    EXPECT_EQ(r.header("x-b"), "2");
    // The lookup compares exactly, and split_header_line stores names in lower case, so callers
    // must ask in lower case. A missing field gives an empty string, just like a field whose value
    // is empty.
    EXPECT_EQ(r.header("X-A"), "");
    EXPECT_EQ(r.header("x-c"), "");
}

// A status of 0 means that no answer came, and error then says why. For a refused URL the text is
// the same one check_url gives.
TEST(HttpRequest, RefusedUrlOrLineBreakInAFieldNeverReachesTheNetwork) {
    HttpRequest r;
    r.url = "ftp://example.com/";
    HttpResponse a = http_request(r);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.error, "not a web address: ftp://example.com/");

    r.url = "http://example.com/";
    EXPECT_EQ(http_request(r).error, "only https may be used off this machine: http://example.com/");

    // This URL passes the gate, so the errors below can only come from the header and method
    // checks. A line break inside a value would otherwise begin a new header line in the request;
    // both "\r\n" and a lone "\n" are refused.
    r.url = "https://127.0.0.1:9/";
    r.headers = {{"X-Token", "abc\r\nX-Injected: 1"}};
    EXPECT_EQ(http_request(r).error, "a request header holds a line break");
    r.headers = {{"X-Bad\nName", "v"}};
    EXPECT_EQ(http_request(r).error, "a request header holds a line break");
    r.headers = {};
    r.method = "GET\r\nX: y";
    EXPECT_EQ(http_request(r).error, "the request method holds a line break");
}

// [SECTION] Without libcurl

struct HelperRun {
    // Stays -1 if popen fails. Otherwise it is the wait status from pclose, where 0 means a normal
    // exit with code 0.
    int status = -1;
    std::vector<std::string> lines;
};

// The loader settles once per process and the Https tests need a working libcurl in this one, so
// the helper runs separately. The library name goes into a shell command unquoted and must hold no
// spaces or shell characters.
HelperRun run_no_curl_helper(const std::string& library_name) {
    HelperRun run;
    std::string command = std::string(TLN_TEST_HELPER_DIR) + "/eng_http_no_curl " + library_name;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        // fgets keeps the line break, and a last line may come without one, so it is removed only
        // if present.
        if (!s.empty() && s.back() == '\n') s.pop_back();
        run.lines.push_back(s);
    }
    run.status = pclose(pipe);
    return run;
}

TEST(HttpWithoutCurl, EveryRequestOnEveryThreadFailsWithTheLoadText) {
    struct Case {
        const char* library;
        const char* error;
    } cases[] = {
        {"libtessaline-no-such-curl.so.0",
         "libcurl is not installed (the system package curl or libcurl4 provides it)"},
        // A real library, but not libcurl: the entry points are missing.
        {"libz.so.1", "this libcurl is missing functions the game needs"},
    };
    for (const Case& c : cases) {
        HelperRun run = run_no_curl_helper(c.library);
        ASSERT_EQ(run.status, 0) << c.library;
        std::vector<std::string> expected = {"loaded 0"};
        expected.insert(expected.end(), 7, c.error); // four threads, three pool jobs
        expected.push_back("gate 1");
        expected.push_back("done");
        // Comparing the whole list also proves that drain delivered all three pool jobs and that
        // the URL gate works without libcurl.
        EXPECT_EQ(run.lines, expected) << c.library;
    }
}

// [SECTION] Against a local HTTPS server

int free_port() {
    // Binding to port 0 lets the kernel choose an unused port, which getsockname then reads back.
    // The socket is closed again before returning, so nothing listens there, which is what
    // RefusedConnectionIsAnError needs. A result of 0 means failure.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) close(fd);
        return 0;
    }
    close(fd);
    return ntohs(addr.sin_port);
}

// One server per test suite: a CA and a second, untrusted CA, a certificate
// for 127.0.0.1 signed by the first, all made with openssl in a
// fresh temporary folder, and the Python server on a free port.
class Https : public ::testing::Test {
protected:
    static inline std::optional<engtest::TempFolder> folder;
    static inline std::string dir;
    // Must be -1 while no server runs. The teardown signals only a positive pid, because kill with
    // -1 goes to every process the caller may signal.
    static inline pid_t server = -1;
    static inline int port = 0;
    // SetUpTestSuite records its first failure here and returns; SetUp then fails each test with
    // that text.
    static inline std::string setup_error;

    static void SetUpTestSuite() {
        folder.emplace("http-test");
        if (folder->path.empty()) {
            setup_error = "no temporary folder";
            return;
        }
        dir = folder->path;
        // Shared by both authorities: a self-signed P-256 certificate valid for two days and
        // marked as allowed to sign others. -nodes leaves the key without a passphrase, so openssl
        // never stops to ask for one.
        std::string make_ca =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign ";
        // The steps are joined with && so that the first failure ends the chain. The doubled
        // backslashes leave \n in the shell text for printf to turn into line breaks. The
        // subjectAltName has to be an IP entry, because the tests connect by address and not by
        // name.
        std::string script =
            "cd '" + dir + "' && " +
            make_ca + "-keyout ca.key -out ca.crt -subj /CN=TessalineTestCA && " +
            make_ca + "-keyout other.key -out other.crt -subj /CN=UntrustedTestCA && "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key "
            "-out server.csr -subj /CN=127.0.0.1 && "
            "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n"
            "extendedKeyUsage=serverAuth\\n' > server.ext && "
            "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile server.ext -out server.crt";
        // The parentheses make the redirection cover the whole chain, so the output of every step
        // lands in the one log named in the error.
        std::string command = "(" + script + ") > '" + dir + "/openssl.log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            setup_error = "openssl failed, see " + dir + "/openssl.log";
            return;
        }

        int out[2];
        if (pipe(out) != 0) {
            setup_error = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's standard output becomes the pipe, over which it reports the port it listens
        // on.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script_path = std::string(TLN_SOURCE_DIR) + "/eng/tests/helpers/https_server.py";
        std::string cert = dir + "/server.crt", key = dir + "/server.key";
        char* argv[] = {const_cast<char*>("python3"), script_path.data(), cert.data(), key.data(), nullptr};
        int spawned = posix_spawnp(&server, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its own write end. While it stays open, a server that dies early
        // gives no end of file, and the read loop below would sit out its ten-second poll.
        close(out[1]);
        // posix_spawnp returns an error number and leaves the pid unspecified on failure, so
        // server is set back to -1 for the teardown.
        if (spawned != 0) {
            server = -1;
            close(out[0]);
            setup_error = "python3 did not start";
            return;
        }
        // Collects the port one character at a time. A line break, end of file or ten seconds of
        // silence ends the loop; an empty line becomes 0 through atoi and is reported as a missing
        // port.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        port = std::atoi(line.c_str());
        if (port <= 0) setup_error = "the server printed no port";
        set_authority_file(dir + "/ca.crt");
    }

    static void TearDownTestSuite() {
        set_authority_file("");
        if (server > 0) {
            // waitpid reaps the server, so it is gone before the folder with its certificate is
            // released.
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = -1;
        }
        folder.reset();
    }

    void SetUp() override {
        // A failed ASSERT here skips the test's body, so a broken setup shows its own reason and
        // not a row of connection errors.
        ASSERT_EQ(setup_error, "");
        ASSERT_TRUE(load_curl());
    }

    static std::string url(const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }

    static HttpResponse get(const std::string& path, double timeout = 15.0) {
        HttpRequest r;
        r.url = url(path);
        r.timeout = timeout;
        return http_request(r);
    }
};

TEST_F(Https, AnyStatusIsAnAnswerNotAnError) {
    for (int status : {200, 201, 404, 500, 503}) {
        HttpResponse r = get("/status/" + std::to_string(status));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.body, "status " + std::to_string(status));
    }
}

TEST_F(Https, SendsMethodHeadersInOrderBodyAndUserAgent) {
    set_user_agent("Tessaline/1 (Linux)");
    HttpRequest r;
    r.method = "PUT";
    r.url = url("/echo");
    r.headers = {{"X-First", "1"}, {"X-Second", "two words"}};
    // The length is given because the body holds a zero byte, where a plain C string would end: 7
    // characters of JSON, the zero and the 4 of "tail" make 12.
    r.body = std::string("{\"a\":1}\0tail", 12);
    HttpResponse a = http_request(r);
    // Put back before the first ASSERT, which could leave the test early and carry the changed
    // name into later ones.
    set_user_agent("Tessaline");
    ASSERT_EQ(a.status, 200) << a.error;
    EXPECT_THAT(a.body, StartsWith("method: PUT\n"));
    EXPECT_THAT(a.body, HasSubstr("\nUser-Agent: Tessaline/1 (Linux)\n"));
    // The line break at the start of each pattern ties the match to a whole header line, not to
    // the tail of a longer one.
    size_t first = a.body.find("\nX-First: 1\n"), second = a.body.find("\nX-Second: two words\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(a.body.substr(a.body.find("\n\n") + 2), r.body);

    HttpResponse b = get("/echo");
    EXPECT_THAT(b.body, StartsWith("method: GET\n"));
    EXPECT_THAT(b.body, HasSubstr("\nUser-Agent: Tessaline\n"));
}

// A caller's own Content-Type is recognised in any letter case and sent as spelled. The POST with
// an empty body must carry none at all, which also rules out the form type libcurl adds to a POST
// by itself.
TEST_F(Https, JsonContentTypeIsAddedOnlyForABodyWithoutOne) {
    struct Case {
        const char* method;
        const char* body;
        HttpHeaders headers;
        std::vector<std::string> expected;  // the content-type lines the server saw
    } cases[] = {
        {"POST", "{}", {}, {"Content-Type: application/json"}},
        {"POST", "{}", {{"content-TYPE", "text/plain"}}, {"content-TYPE: text/plain"}},
        {"PATCH", "x", {{"Content-Type", "application/octet-stream"}}, {"Content-Type: application/octet-stream"}},
        {"GET", "", {}, {}},
        {"DELETE", "", {}, {}},
        {"POST", "", {}, {}},
    };
    for (const Case& c : cases) {
        HttpRequest r;
        r.method = c.method;
        r.url = url("/echo");
        r.body = c.body;
        r.headers = c.headers;
        HttpResponse a = http_request(r);
        ASSERT_EQ(a.status, 200) << a.error;
        EXPECT_THAT(a.body, StartsWith(std::string("method: ") + c.method + "\n"));
        std::vector<std::string> seen;
        // The blank line ends the headers. The last header's own line break is at end, so at
        // becomes end + 1 and the loop stops before the body.
        size_t at = 0, end = a.body.find("\n\n");
        while (at < end) {
            size_t nl = a.body.find('\n', at);
            std::string line = a.body.substr(at, nl - at);
            if (eng::starts_with_nocase(line, "content-type:")) seen.push_back(line);
            at = nl + 1;
        }
        EXPECT_EQ(seen, c.expected) << c.method << " " << c.body;
    }
}

TEST_F(Https, ReplyHeadersArriveLowerCasedTrimmedAndInOrder) {
    HttpResponse r = get("/headers");
    ASSERT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.header("x-spaced-name"), "spaced value");
    EXPECT_EQ(r.header("X-Spaced-Name"), "");
    EXPECT_EQ(r.header("second"), "two");
    EXPECT_EQ(r.header("content-length"), "2");
    auto index = [&](const char* name) {
        for (size_t i = 0; i < r.headers.size(); ++i)
            if (r.headers[i].first == name) return int(i);
        return -1;
    };
    // index gives -1 for a missing name, which would satisfy a bare "less than". Starting from 0
    // or more, the chain below also proves that the other two names are present.
    EXPECT_GE(index("content-length"), 0);
    EXPECT_LT(index("content-length"), index("x-spaced-name"));
    EXPECT_LT(index("x-spaced-name"), index("second"));
    for (const auto& [name, value] : r.headers) EXPECT_EQ(name.find("http/"), std::string::npos);
}

// The caller gets the 302 and its Location as sent, here a relative path, and has to request the
// target itself if it wants it.
TEST_F(Https, RedirectIsHandedBackNotFollowed) {
    HttpResponse r = get("/redirect");
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.header("location"), "/echo");
    EXPECT_EQ(r.body, "moved");
}

TEST_F(Https, BodyOfSixteenMebibytesIsTheMost) {
    HttpResponse full = get("/bytes/" + std::to_string(http_body_limit));
    EXPECT_EQ(full.status, 200) << full.error;
    EXPECT_EQ(full.error, "");
    EXPECT_EQ(full.body.size(), http_body_limit);

    // One byte past the limit fails the whole request with status 0; it does not pass as a
    // shortened success.
    HttpResponse over = get("/bytes/" + std::to_string(http_body_limit + 1));
    EXPECT_EQ(over.status, 0);
    EXPECT_THAT(over.error, HasSubstr("writing"));
    EXPECT_LE(over.body.size(), http_body_limit);
}

TEST_F(Https, SlowServerRunsIntoTheTimeOut) {
    HttpResponse r = get("/delay/4000", 1.5);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.error, HasSubstr("Timeout"));
}

TEST_F(Https, TimeOutBelowOneSecondIsRaisedToOne) {
    // With 0.2 s taken literally the request would end before the server's 400 ms are over. It
    // succeeds because the limit is raised to 1000 ms.
    HttpResponse r = get("/delay/400", 0.2);
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.body, "slept");
}

TEST_F(Https, CertificateFromAnUntrustedAuthorityIsRefused) {
    // Once against another test authority, once against libcurl's own list.
    for (std::string authorities : {dir + "/other.crt", std::string()}) {
        set_authority_file(authorities);
        HttpResponse r = get("/status/200");
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.error, StartsWith("the server's certificate did not check out ("));
        EXPECT_EQ(r.error.back(), ')');
    }
    // The request after this shows that a changed authority file takes effect in a process that
    // has already made requests.
    set_authority_file(dir + "/ca.crt");
    EXPECT_EQ(get("/status/200").status, 200);
}

TEST_F(Https, HostNameIsChecked) {
    // The certificate names 127.0.0.1 only; "localhost" reaches the same
    // server under a name it does not carry.
    HttpRequest r;
    r.url = "https://localhost:" + std::to_string(port) + "/status/200";
    HttpResponse a = http_request(r);
    EXPECT_EQ(a.status, 0);
    EXPECT_THAT(a.error, StartsWith("the server's certificate did not check out ("));
}

TEST_F(Https, RefusedConnectionIsAnError) {
    int closed = free_port();
    ASSERT_GT(closed, 0);
    // Plain http to a loopback address passes the gate, so both schemes get as far as the
    // connection attempt.
    for (const char* scheme : {"https", "http"}) {
        HttpRequest r;
        r.url = std::string(scheme) + "://127.0.0.1:" + std::to_string(closed) + "/";
        HttpResponse a = http_request(r);
        EXPECT_EQ(a.status, 0);
        EXPECT_THAT(a.error, HasSubstr("connect")) << scheme;
    }
}

// [SECTION] Pool

TEST_F(Https, PoolDeliversOnlyWhenPolledAndOnThePollingThread) {
    HttpPool pool;
    pool.start(3);
    std::vector<std::thread::id> threads;
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i)
        pool.submit({"GET", url("/status/" + std::to_string(200 + i)), {}, "", 15.0}, [&](HttpResponse r) {
            threads.push_back(std::this_thread::get_id());
            statuses.push_back(r.status);
        });
    EXPECT_EQ(pool.busy_count(), 5u);
    // Long enough for five local requests; still nothing without a poll.
    eng::sleep_for(0.5);
    EXPECT_TRUE(statuses.empty());
    // A job counts as busy from submit until its callback has been delivered, so finished but
    // unpolled jobs are still included.
    EXPECT_EQ(pool.busy_count(), 5u);
    pool.drain(10.0);
    ASSERT_EQ(statuses.size(), 5u);
    // Three workers may finish the five requests in any order, so only the set of statuses is
    // compared.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{200, 201, 202, 203, 204}));
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(pool.busy_count(), 0u);
    pool.stop();
}

// A slow request submitted first and a fast one second: with one worker they
// finish, and are delivered, in that order; with two the fast one overtakes.
TEST_F(Https, PoolDeliversInTheOrderRequestsFinishedWithAtLeastOneWorker) {
    // Worker counts of 0 and -3 must behave like 1: the jobs still run, and in the order they were
    // submitted.
    struct Case {
        int workers;
        std::vector<int> order;
    } cases[] = {{1, {0, 1}}, {2, {1, 0}}, {0, {0, 1}}, {-3, {0, 1}}};
    for (const Case& c : cases) {
        HttpPool pool;
        pool.start(c.workers);
        std::vector<int> order;
        pool.submit({"GET", url("/delay/400"), {}, "", 15.0}, [&](HttpResponse) { order.push_back(0); });
        pool.submit({"GET", url("/status/200"), {}, "", 15.0}, [&](HttpResponse) { order.push_back(1); });
        pool.drain(10.0);
        EXPECT_EQ(order, c.order) << c.workers << " workers";
        pool.stop();
    }
}

TEST_F(Https, CallbackMaySubmitAndALaterPollCollectsIt) {
    HttpPool pool;
    pool.start(2);
    std::vector<std::string> bodies;
    pool.submit({"GET", url("/status/200"), {}, "", 15.0}, [&](HttpResponse r) {
        bodies.push_back(r.body);
        pool.submit({"GET", url("/status/201"), {}, "", 15.0}, [&](HttpResponse r2) { bodies.push_back(r2.body); });
    });
    // The callback submits a second job while this drain is delivering the first. That job belongs
    // to a later round, so the drain returns with one job still busy and the next drain collects
    // it.
    pool.drain(10.0);
    EXPECT_EQ(bodies, (std::vector<std::string>{"status 200"}));
    EXPECT_EQ(pool.busy_count(), 1u);
    pool.drain(10.0);
    EXPECT_EQ(bodies, (std::vector<std::string>{"status 200", "status 201"}));
    // A null callback is allowed: the request still runs, and draining takes it off the busy
    // count.
    pool.submit({"GET", url("/status/202"), {}, "", 15.0}, nullptr);  // no callback
    pool.drain(10.0);
    EXPECT_EQ(pool.busy_count(), 0u);
}

TEST_F(Https, DrainWaitsABoundedTimeAndUnpolledJobsDoNotProlongIt) {
    HttpPool pool;
    pool.start(1);
    int delivered = 0;
    pool.submit({"GET", url("/delay/800"), {}, "", 15.0}, [&](HttpResponse) { ++delivered; });
    // Giving up after 0.1 s does not cancel the 800 ms request; the next drain delivers it.
    pool.drain(0.1);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(pool.busy_count(), 1u);
    pool.drain(10.0);
    EXPECT_EQ(delivered, 1);

    // A finished job waiting for its poll is delivered at once, without the
    // wait running to its deadline.
    pool.submit({"GET", url("/status/200"), {}, "", 15.0}, [&](HttpResponse) { ++delivered; });
    eng::sleep_for(0.3);
    double before = eng::now();
    pool.drain(60.0);
    EXPECT_EQ(delivered, 2);
    // The bound is loose on purpose: 30 s tells an immediate return from one that waits out the 60
    // s, even on a slow machine.
    EXPECT_LT(eng::now() - before, 30.0);
    before = eng::now();
    pool.drain(60.0);  // nothing at all
    EXPECT_LT(eng::now() - before, 30.0);
    pool.stop();
}

TEST_F(Https, StopDropsQueuedAndUnpolledJobsWithoutTheirCallbacks) {
    HttpPool pool;
    pool.start(1);
    int delivered = 0;
    auto count = [&](HttpResponse) { ++delivered; };
    pool.submit({"GET", url("/status/200"), {}, "", 15.0}, count);
    eng::sleep_for(0.3);  // finished, not polled
    pool.submit({"GET", url("/delay/400"), {}, "", 15.0}, count);
    eng::sleep_for(0.1);  // running
    pool.submit({"GET", url("/status/201"), {}, "", 15.0}, count);
    pool.submit({"GET", url("/status/202"), {}, "", 15.0}, count);
    // One job is finished, one running and two queued, and all four count. stop must clear every
    // kind, and a poll after it is allowed and finds nothing.
    EXPECT_EQ(pool.busy_count(), 4u);
    pool.stop();
    pool.poll();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(pool.busy_count(), 0u);
}

// A service that never answers does not hold the pool's end: the requests
// under way are abandoned, whatever their time-out, and their callbacks
// never run. Also a lone request aborted from another thread.
TEST_F(Https, StopAbandonsRequestsUnderWayInsteadOfWaitingForThem) {
    HttpPool pool;
    pool.start(2);
    int delivered = 0;
    auto count = [&](HttpResponse) { ++delivered; };
    // The server's 60 s delay and the 120 s time-out both lie well past the 20 s bound below, so
    // only an abandoned request lets stop return in time.
    pool.submit({"GET", url("/delay/60000"), {}, "", 120.0}, count);
    pool.submit({"POST", url("/delay/60000"), {}, "{}", 120.0}, count);
    eng::sleep_for(0.5);  // both sent, both waiting
    const double before = eng::now();
    pool.stop();
    EXPECT_LT(eng::now() - before, 20.0);  // against the server's 60 s
    pool.poll();
    EXPECT_EQ(delivered, 0);

    HttpAbort abort;
    HttpResponse response;
    HttpRequest request{"GET", url("/delay/60000"), {}, "", 120.0};
    // The worker writes response and the test reads it only after join, which orders the two
    // accesses. The abort object is passed by address and has to outlive the call.
    std::thread worker([&] { response = http_request(request, &abort); });
    eng::sleep_for(0.5);
    const double asked = eng::now();
    abort.abort();
    worker.join();
    EXPECT_LT(eng::now() - asked, 20.0);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, http_aborted_text);

    // Aborted before it starts: it never reaches the network.
    HttpAbort early;
    early.abort();
    // The abort object remembers that it was triggered, so a request started with it afterwards
    // ends at once with the same text.
    EXPECT_EQ(http_request(request, &early).error, http_aborted_text);
}

// A program started while a request is open must not hold its connection.
TEST_F(Https, ConnectionIsNotInheritedByAStartedProgram) {
    HttpPool pool;
    pool.start(1);
    bool done = false;
    pool.submit({"GET", url("/delay/1500"), {}, "", 15.0}, [&](HttpResponse) { done = true; });
    eng::sleep_for(0.5);  // connected, waiting for the reply
    auto sockets_in_child = [] {
        engtest::TempFolder folder{"curlfds"};
        std::string listing = folder.path + "/fds.txt";
        // $$ is the shell's own process id, so the loop lists the descriptors the started program
        // holds. Linux shows a socket's link target as "socket:" and a number.
        eng::run_command({"sh", "-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + listing + "'"});
        std::string text = eng::fs::read_text(listing).value_or("");
        return text.find("socket:") != std::string::npos;
    };
    // Taken before the drain, while the 1500 ms reply is still outstanding and the connection is
    // therefore open. The result is checked only after the request has completed.
    bool socket_seen = sockets_in_child();
    pool.drain(10.0);
    EXPECT_TRUE(done);
    EXPECT_FALSE(socket_seen);
}

size_t thread_count() {
    // Linux lists each thread of the process as an entry in /proc/self/task, so counting entries
    // counts threads.
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST_F(Https, SecondStartKeepsTheWorkersAndTheQueue) {
    HttpPool pool;
    pool.start(2);
    // Counted after the first start: a sanitizer may add a thread of its own
    // when the first one is made.
    size_t running = thread_count();
    int delivered = 0;
    pool.submit({"GET", url("/delay/300"), {}, "", 15.0}, [&](HttpResponse r) { delivered += r.status == 200; });
    pool.submit({"GET", url("/status/200"), {}, "", 15.0}, [&](HttpResponse r) { delivered += r.status == 200; });
    pool.submit({"GET", url("/status/200"), {}, "", 15.0}, [&](HttpResponse r) { delivered += r.status == 200; });
    // Starting a running pool changes nothing: asked for 3 workers it keeps its 2, and the three
    // jobs already submitted are still delivered.
    pool.start(3);
    EXPECT_EQ(thread_count(), running);
    pool.drain(10.0);
    EXPECT_EQ(delivered, 3);
    pool.stop();
    EXPECT_EQ(thread_count(), running - 2);
}

TEST_F(Https, PoolGoneWithoutStopJoinsItsWorkers) {
    // Declared outside the block because the callback refers to it. The pool's destructor must end
    // the pending job without running that callback, so the count stays 0.
    int delivered = 0;
    {
        HttpPool pool;
        pool.start(2);
        pool.submit({"GET", url("/delay/200"), {}, "", 15.0}, [&](HttpResponse) { ++delivered; });
    }
    EXPECT_EQ(delivered, 0);
}

} // namespace
